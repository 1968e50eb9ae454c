// The crew table on disk: opening and its errors, keyset moves, values as
// text, and saves checked through a separate connection.
#include "CrewFixture.h"
#include "RowDeletedAfterSave.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/RecordNavigator.h"
#include "crew/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

#include <sqlite3.h>

using namespace testing_support;

// Every slot builds its own file in a fresh QTemporaryDir, so no slot sees another's changes.
class CrewTableTest : public QObject
{
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void acceptsFieldsOfAnyTypeAndCase();
    void movesWalkTheRowidOrderAndStopAtTheEnds();
    void emptyTableHasNoCurrentRecord();
    void valuesShownAsText_data();
    void valuesShownAsText();
    void saveWritesNameAndPhotoOnly_data();
    void saveWritesNameAndPhotoOnly();
    void saveAndRepositionReadsTheSavedRecordBack();
    void saveAndRepositionFailure_data();
    void saveAndRepositionFailure();
    void saveInUtf16Database();
    void saveKeepsOneBackupOfTheUntouchedFile();
    void lockedDatabaseWritesNothingAndCanBeRetried();
    void saveOnDeletedRecordReportsIt();
    void saveOnChangedRecordWaitsForItToBeShownAgain();
    void sqliteErrorsTellTheCause_data();
    void sqliteErrorsTellTheCause();

private:
    // Builds the crew file with the given rows under the name the table looks for, and returns an
    // empty string if that fails, which callers check.
    QString makeGame(QTemporaryDir &dir, const std::vector<FixtureRow> &rows);
};

QString CrewTableTest::makeGame(QTemporaryDir &dir, const std::vector<FixtureRow> &rows)
{
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    if (!createCrewDatabase(path, rows))
        return {};
    return path;
}

void CrewTableTest::openFailures_data()
{
    // setup is a keyword (none, text, directory, truncated) or else SQL to build the file with;
    // named is text the error description must contain.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");

    // none leaves the directory empty, so the file is missing.
    QTest::newRow("missing file names file and directory") << "none" << 3024 << "stshv11.avm";
    QTest::newRow("text file is not a database") << "text" << 3049 << "stshv11.avm";
    QTest::newRow("directory in its place") << "directory" << 3049 << "stshv11.avm";
    QTest::newRow("missing table") << "CREATE TABLE Outra (Nome TEXT)" << 3078 << "Disponiveis";
    QTest::newRow("missing field Fadiga")
        << "CREATE TABLE Disponiveis (Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress)" << 3265
        << "Fadiga";
    // Each field the window shows is required by its own name: any one left out, or spelled
    // otherwise, refuses the file.
    const QStringList fields = {QStringLiteral("Nome"), QStringLiteral("Foto"), QStringLiteral("Profissao"),
        QStringLiteral("Valor"), QStringLiteral("StatusA"), QStringLiteral("StatusB"), QStringLiteral("Area"),
        QStringLiteral("Saude"), QStringLiteral("Stress"), QStringLiteral("Fadiga")};
    // One row per remaining field, each a table with all ten fields but that one.
    for (const QString &field : fields) {
        if (field == QLatin1String("Fadiga"))
            continue; // the row above
        QStringList others = fields;
        others.removeOne(field);
        QTest::addRow("missing field %s", qPrintable(field))
            << QStringLiteral("CREATE TABLE Disponiveis (%1)").arg(others.join(u',')) << 3265 << field;
    }
    // A near spelling counts as missing, and the error names the field as expected.
    QTest::newRow("misspelled field Profisao")
        << "CREATE TABLE Disponiveis (Nome, Foto, Profisao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga)" << 3265
        << "Profissao";
    // The rows give the file content to lose before it is cut to 1000 bytes.
    QTest::newRow("truncated database") << "truncated" << 3049 << "stshv11.avm";
}

void CrewTableTest::openFailures()
{
    QFETCH(QString, setup);
    QFETCH(int, number);
    QFETCH(QString, named);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    if (setup == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (setup == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("stshv11.avm")));
    } else if (setup == QLatin1String("truncated")) {
        std::vector<FixtureRow> rows(50, FixtureRow{QStringLiteral("Ana"), makeBmp(40, 40, 0x336699)});
        QVERIFY(createCrewDatabase(path, rows));
        QVERIFY(QFile::resize(path, 1000));
    } else if (setup != QLatin1String("none")) {
        QVERIFY(createCrewDatabase(path, {}, setup));
    }
    // Taken before open, so the end of the slot can show the failed open changed nothing on disk.
    const QByteArray before = fileBytes(path);

    crew::CrewTable table;
    const base::Error error = table.open(dir.path());
    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(named), qPrintable(error.description));
    // For these two numbers the description must also give the directory with native separators.
    if (number == 3024 || number == 3049)
        QVERIFY2(error.description.contains(QDir::toNativeSeparators(dir.path())), qPrintable(error.description));
    QVERIFY(!table.isOpen());
    QCOMPARE(fileBytes(path), before);
    // With no file to start with, the failed open must not create one.
    QVERIFY(setup != QLatin1String("none") || !QFile::exists(path));
}

// An extra first column, names in other cases and declared types such as VARCHAR, IMAGE and MONEY:
// the fields are still found by name.
void CrewTableTest::acceptsFieldsOfAnyTypeAndCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    QVERIFY(createCrewDatabase(path, {},
        QStringLiteral("CREATE TABLE Disponiveis (Extra BLOB, nome VARCHAR(40), FOTO IMAGE, Profissao, Valor MONEY, "
                       "StatusA, StatusB, Area, Saude, Stress, Fadiga)")));
    QVERIFY(exec(path, QStringLiteral("INSERT INTO Disponiveis VALUES (x'00ff', 'Zé', NULL, 'Piloto', 12.5, 1, 2, 3, 4, 5, 6)")));
    crew::CrewTable table;
    QVERIFY(!table.open(dir.path()));
    std::optional<crew::CrewRecord> record;
    QVERIFY(!table.fetch(crew::CrewTable::Seek::First, 0, &record));
    QVERIFY(record);
    QCOMPARE(record->nome, QStringLiteral("Zé"));
    // Valor, declared MONEY, holds the real 12.5 and shows it as such.
    QCOMPARE(record->valor, QStringLiteral("12.5"));
    QVERIFY(!table.save(&*record, QStringLiteral("Zeca"), nullptr));
    // The save writes the name through its lower-case column and leaves the extra column's bytes
    // as they were.
    QCOMPARE(query(path, QStringLiteral("SELECT hex(Extra) || '|' || nome FROM Disponiveis")),
        QStringList{QStringLiteral("00FF|Zeca")});
}

void CrewTableTest::movesWalkTheRowidOrderAndStopAtTheEnds()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}, {QStringLiteral("D")}});
    QVERIFY(!path.isEmpty());
    // Gaps in the rowids, as left by deleted records, must not stop a move.
    QVERIFY(exec(path, QStringLiteral("DELETE FROM Disponiveis WHERE Nome = 'B'")));
    QVERIFY(exec(path, QStringLiteral("UPDATE Disponiveis SET rowid = 90 WHERE Nome = 'D'")));

    crew::RecordNavigator navigator;
    QSignalSpy repositioned(&navigator, &crew::RecordNavigator::repositioned);
    QVERIFY(!navigator.open(dir.path()));
    // Opening itself announces one repositioning.
    QCOMPARE(repositioned.count(), 1);
    const auto name = [&navigator] { return navigator.current() ? navigator.current()->nome : QStringLiteral("<none>"); };
    QCOMPARE(name(), QStringLiteral("A"));

    // Each record's place in the rowid order, and the crew's size, as a move announces them.
    const auto place = [&navigator] {
        qint64 place = -1;
        qint64 count = -1;
        // Any error from position shows as -1, -1, which no expected pair matches.
        return navigator.position(&place, &count) ? std::pair<qint64, qint64>{-1, -1} : std::pair{place, count};
    };
    QCOMPARE(place(), (std::pair<qint64, qint64>{1, 3}));

    // Each step: the move, the name then current and its place out of 3; a move past either end
    // stays put without error.
    const QList<std::tuple<base::Error (crew::RecordNavigator::*)(), QString, qint64>> steps = {
        {&crew::RecordNavigator::movePrevious, QStringLiteral("A"), 1},
        {&crew::RecordNavigator::moveNext, QStringLiteral("C"), 2},
        {&crew::RecordNavigator::moveNext, QStringLiteral("D"), 3},
        {&crew::RecordNavigator::moveNext, QStringLiteral("D"), 3},
        {&crew::RecordNavigator::moveFirst, QStringLiteral("A"), 1},
        {&crew::RecordNavigator::moveLast, QStringLiteral("D"), 3},
        {&crew::RecordNavigator::movePrevious, QStringLiteral("C"), 2},
    };
    for (const auto &[step, expected, expectedPlace] : steps) {
        QVERIFY(!(navigator.*step)());
        QCOMPARE(name(), expected);
        QCOMPARE(place(), (std::pair<qint64, qint64>{expectedPlace, 3}));
    }
    // Every move in the table emits repositioned once, even those that could not go further.
    QCOMPARE(repositioned.count(), 1 + steps.size());

    // A current record deleted by another program: the next move still finds its neighbours.
    QVERIFY(exec(path, QStringLiteral("DELETE FROM Disponiveis WHERE Nome = 'C'")));
    QVERIFY(!navigator.moveNext());
    QCOMPARE(name(), QStringLiteral("D"));
    // With C gone, D is now second of two.
    QCOMPARE(place(), (std::pair<qint64, qint64>{2, 2}));
}

void CrewTableTest::emptyTableHasNoCurrentRecord()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {}).isEmpty());
    crew::RecordNavigator navigator;
    QSignalSpy repositioned(&navigator, &crew::RecordNavigator::repositioned);
    QVERIFY(!navigator.open(dir.path()));
    QCOMPARE(repositioned.count(), 1);
    QVERIFY(!navigator.current());
    // Moving in an empty table is no error and still leaves no record.
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.current());
    // Editing and saving both refuse while there is no record.
    QCOMPARE(navigator.edit().number, int(base::NoCurrentRecord));
    QCOMPARE(navigator.saveBoundFields(QStringLiteral("X"), nullptr).number, int(base::NoCurrentRecord));
}

void CrewTableTest::valuesShownAsText_data()
{
    // literal is SQL put into the eight shown fields besides Nome and Foto; shown is the text each
    // must read as.
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("shown");

    QTest::newRow("null is empty") << "NULL" << "";
    QTest::newRow("integer") << "1250000" << "1250000";
    QTest::newRow("negative integer") << "-42" << "-42";
    // 2^53 + 1, which no double holds, so the exact digits show the integer does not pass through
    // a double.
    QTest::newRow("64-bit integer") << "9007199254740993" << "9007199254740993";
    QTest::newRow("real without trailing .0") << "3.0" << "3";
    QTest::newRow("real shortest form") << "0.1" << "0.1";
    QTest::newRow("real with fraction") << "87.25" << "87.25";
    // Spaces at either end and accented letters are kept as stored.
    QTest::newRow("text as stored") << "'  Módulo Ñ  '" << "  Módulo Ñ  ";
    // Quoted, so stored as text; the leading zeros must stay.
    QTest::newRow("number kept as text") << "'007'" << "007";
}

void CrewTableTest::valuesShownAsText()
{
    QFETCH(QString, literal);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    // Columns without a declared type keep each value as written.
    QVERIFY(createCrewDatabase(path, {},
        QStringLiteral("CREATE TABLE Disponiveis (Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga)")));
    // The same literal goes into all eight columns.
    QVERIFY(exec(path, QStringLiteral("INSERT INTO Disponiveis VALUES ('N', NULL, %1, %1, %1, %1, %1, %1, %1, %1)").arg(literal)));
    crew::CrewTable table;
    QVERIFY(!table.open(dir.path()));
    std::optional<crew::CrewRecord> record;
    QVERIFY(!table.fetch(crew::CrewTable::Seek::First, 0, &record));
    QVERIFY(record);
    for (const QString &value : {record->profissao, record->valor, record->statusA, record->statusB, record->area,
             record->saude, record->stress, record->fadiga})
        QCOMPARE(value, shown);
}

void CrewTableTest::saveWritesNameAndPhotoOnly_data()
{
    // name is what gets saved; withPhoto chooses a new photo, or none, which keeps the old one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withPhoto");

    QTest::newRow("plain name, no photo") << "Joana Vasconcelos" << false;
    QTest::newRow("name and photo") << "Inês Brandão" << true;
    QTest::newRow("spaces only are a name") << "   " << false;
    QTest::newRow("any unicode text") << "Łukasz 宇宙飛行士 🚀 \u202eRTL" << true;
    // Bound as text, so the quotes and statement end up as the name and the table survives, as the
    // checks below show.
    QTest::newRow("quotes and SQL are only text") << "O'Neil\"); DROP TABLE Disponiveis; --" << false;
    QTest::newRow("control characters") << QString::fromUtf8("a\tb\nc\x01") << false;
    QTest::newRow("ten thousand characters") << QString(10000, u'ç') << true;
}

void CrewTableTest::saveWritesNameAndPhotoOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, withPhoto);

    QTemporaryDir dir;
    const QByteArray oldPhoto = makeBmp(8, 8, 0x112233);
    const QString path = makeGame(dir, {{QStringLiteral("Um"), oldPhoto}, {QStringLiteral("Dois"), oldPhoto}});
    // Every column the save must not touch, Notas included, quoted so NULL and types are told
    // apart.
    const QString otherColumns = QStringLiteral(
        "SELECT quote(Profissao) || quote(Valor) || quote(StatusA) || quote(StatusB) || quote(Area) || quote(Saude) "
        "|| quote(Stress) || quote(Fadiga) || quote(Notas) FROM Disponiveis ORDER BY rowid");
    const QStringList othersBefore = query(path, otherColumns);

    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    // The second row is the one edited, leaving the first as a control.
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.edit());
    const QByteArray newPhoto = makeBmp(16, 9, 0xc0ffee);
    QVERIFY(!navigator.saveAndReposition(name, withPhoto ? &newPhoto : nullptr));
    // Saving keeps the navigator on the same record.
    QCOMPARE(navigator.current()->bookmark, crew::Bookmark(2));

    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")),
        (QStringList{QStringLiteral("Um"), name}));
    // The first row's photo never changes; the second's changes only when a new one is passed.
    QCOMPARE(query(path, QStringLiteral("SELECT Foto FROM Disponiveis ORDER BY rowid")),
        (QStringList{QString::fromLatin1(oldPhoto.toHex()), QString::fromLatin1((withPhoto ? newPhoto : oldPhoto).toHex())}));
    QCOMPARE(query(path, otherColumns), othersBefore);
    // The file must still pass SQLite's integrity check after the save.
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

void CrewTableTest::saveAndRepositionReadsTheSavedRecordBack()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Um")}, {QStringLiteral("Dois"), makeBmp(8, 8, 0x112233)}});
    // What the game's own rules make of a save shows only in the record as read back.
    QVERIFY(exec(path, QStringLiteral("CREATE TRIGGER Promove AFTER UPDATE OF Nome ON Disponiveis "
                                      "BEGIN UPDATE Disponiveis SET Profissao = 'Comandante' WHERE rowid = NEW.rowid; END")));
    // The Promove trigger above changes Profissao whenever Nome is updated, a change the save
    // itself never asked for.
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.edit());
    QSignalSpy repositioned(&navigator, &crew::RecordNavigator::repositioned);
    const QByteArray photo = makeBmp(3, 5, 0xc0ffee);

    QVERIFY(!navigator.saveAndReposition(QStringLiteral("Duas"), &photo));
    // Save and read-back together announce one repositioning.
    QCOMPARE(repositioned.count(), 1);
    QVERIFY(!navigator.isEditing());
    QCOMPARE(navigator.current()->bookmark, crew::Bookmark(2));
    QCOMPARE(navigator.current()->nome, QStringLiteral("Duas"));
    QCOMPARE(navigator.current()->foto, photo);
    // Shows the record was read back from the file after the trigger ran.
    QCOMPARE(navigator.current()->profissao, QStringLiteral("Comandante"));
}

void CrewTableTest::saveAndRepositionFailure_data()
{
    // fault picks how the save fails; stillEditing is whether edit mode survives; stored is the
    // names left in rowid order.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("stillEditing");
    QTest::addColumn<QStringList>("stored");

    // A BEFORE trigger raises ABORT on any name change, so the update fails and nothing is
    // written.
    QTest::newRow("save refused: nothing written, still editing")
        << "refused" << int(base::DatabaseFailure) << true << QStringList{"Um", "Dois"};
    // RowDeletedAfterSave deletes row 2 right after the save's commit, before it can be read back.
    QTest::newRow("saved record deleted before it is read back: editing has ended")
        << "deleted" << int(base::RecordDeleted) << false << QStringList{"Um"};
}

void CrewTableTest::saveAndRepositionFailure()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    QFETCH(bool, stillEditing);
    QFETCH(QStringList, stored);

    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Um")}, {QStringLiteral("Dois")}});
    if (fault == QLatin1String("refused"))
        QVERIFY(exec(path, QStringLiteral("CREATE TRIGGER Recusa BEFORE UPDATE OF Nome ON Disponiveis "
                                          "BEGIN SELECT RAISE(ABORT, 'nome recusado'); END")));
    // Created before the navigator opens, since only connections opened while it lives are
    // watched.
    std::optional<RowDeletedAfterSave> game;
    if (fault == QLatin1String("deleted"))
        game.emplace(path, 2);
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.edit());
    QSignalSpy repositioned(&navigator, &crew::RecordNavigator::repositioned);

    QCOMPARE(navigator.saveAndReposition(QStringLiteral("Duas"), nullptr).number, number);
    // Neither failure announces a repositioning.
    QCOMPARE(repositioned.count(), 0);
    // A refused save leaves the record in edit; once the save committed and the record vanished,
    // editing has ended.
    QCOMPARE(navigator.isEditing(), stillEditing);
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), stored);
    // deleted confirms the row really went through the hook.
    if (game)
        QVERIFY(game->deleted());
}

void CrewTableTest::saveInUtf16Database()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    // UTF-16le must be set before the table exists to take effect; the check below confirms it
    // did.
    QVERIFY(createCrewDatabase(path, {},
        QStringLiteral("PRAGMA encoding = 'UTF-16le'; CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao, Valor, "
                       "StatusA, StatusB, Area, Saude, Stress, Fadiga)")));
    QVERIFY(exec(path, QStringLiteral("INSERT INTO Disponiveis (Nome) VALUES ('Ana')")));
    QCOMPARE(query(path, QStringLiteral("PRAGMA encoding")), QStringList{QStringLiteral("UTF-16le")});
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    // No move: the navigator edits the record open put it on.
    QVERIFY(!navigator.edit());
    const base::Error error = navigator.saveBoundFields(QStringLiteral("Conceição 航天"), nullptr);
    QVERIFY2(!error, qPrintable(error.description));
    // Non-ASCII text must round-trip through the UTF-16 file unchanged.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{QStringLiteral("Conceição 航天")});
}

void CrewTableTest::saveKeepsOneBackupOfTheUntouchedFile()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Original")}});
    const QString backup = crew::DatabaseBackup::backupPath(path);
    // The backup sits next to the file with .bak appended.
    QCOMPARE(backup, path + QStringLiteral(".bak"));
    {
        crew::RecordNavigator navigator;
        QVERIFY(!navigator.open(dir.path()));
        // Opening alone makes no copy.
        QVERIFY(!QFile::exists(backup));
        QVERIFY(!navigator.edit());
        QVERIFY(!navigator.saveBoundFields(QStringLiteral("Primeiro"), nullptr));
        // Two saves in one run still leave one copy, of the file before the first save.
        QVERIFY(!navigator.saveBoundFields(QStringLiteral("Segundo"), nullptr));
    }
    QCOMPARE(query(backup, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{QStringLiteral("Original")});
    QCOMPARE(query(backup, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    // No temporary .part file is left behind once the copy is done.
    QVERIFY(!QFile::exists(backup + QStringLiteral(".part")));

    // A later run leaves the first copy alone.
    crew::RecordNavigator again;
    QVERIFY(!again.open(dir.path()));
    QVERIFY(!again.edit());
    QVERIFY(!again.saveBoundFields(QStringLiteral("Terceiro"), nullptr));
    // The copy still holds the original name though the file has been saved three times.
    QCOMPARE(query(backup, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{QStringLiteral("Original")});
}

void CrewTableTest::lockedDatabaseWritesNothingAndCanBeRetried()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Antes")}});
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    QVERIFY(!navigator.edit());

    sqlite3 *game = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &game), SQLITE_OK);
    // BEGIN IMMEDIATE plus an uncommitted write keeps this connection holding the write lock until
    // its ROLLBACK.
    QCOMPARE(sqlite3_exec(game, "BEGIN IMMEDIATE; UPDATE Disponiveis SET Notas = 'jogo'", nullptr, nullptr, nullptr), SQLITE_OK);

    const QByteArray photo = makeBmp(4, 4, 0xff0000);
    const base::Error locked = navigator.saveBoundFields(QStringLiteral("Depois"), &photo);
    // The save fails as locked, its text names Grava, and the record stays in edit so it can be
    // retried.
    QCOMPARE(locked.number, int(base::DatabaseLocked));
    QVERIFY2(locked.description.contains(QStringLiteral("Grava")), qPrintable(locked.description));
    QVERIFY(navigator.isEditing());

    QCOMPARE(sqlite3_exec(game, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    // After the rollback the name is unchanged: the locked save wrote nothing.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{QStringLiteral("Antes")});

    // The same call, retried once the lock is gone, writes name and photo.
    QVERIFY(!navigator.saveBoundFields(QStringLiteral("Depois"), &photo));
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || '|' || hex(Foto) FROM Disponiveis")),
        QStringList{QStringLiteral("Depois|") + QString::fromLatin1(photo.toHex().toUpper())});
    // No transaction is left open: the game can write again at once.
    QCOMPARE(sqlite3_exec(game, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(game);
}

void CrewTableTest::saveOnDeletedRecordReportsIt()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Um")}, {QStringLiteral("Dois")}});
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    QVERIFY(!navigator.edit());
    // Another connection deletes the record after edit began.
    QVERIFY(exec(path, QStringLiteral("DELETE FROM Disponiveis WHERE rowid = 1")));
    // Another program's doing, like any change to the record since it was shown.
    const base::Error error = navigator.saveBoundFields(QStringLiteral("Fantasma"), nullptr);
    // A database failure, not the RecordDeleted that saveAndRepositionFailure expects when the row
    // goes only after the save committed.
    QCOMPARE(error.number, int(base::DatabaseFailure));
    QVERIFY2(error.description.contains(QStringLiteral("apagou")), qPrintable(error.description));
    // The other row is left as it was and the deleted one does not come back.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{QStringLiteral("Dois")});
}

void CrewTableTest::saveOnChangedRecordWaitsForItToBeShownAgain()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Um")}, {QStringLiteral("Dois")}});
    crew::RecordNavigator navigator;
    QVERIFY(!navigator.open(dir.path()));
    QVERIFY(!navigator.edit());
    // Only Valor changes, a field the editor never writes, yet it makes the save refuse.
    QVERIFY(exec(path, QStringLiteral("UPDATE Disponiveis SET Valor = 5 WHERE rowid = 1")));
    QCOMPARE(navigator.saveBoundFields(QStringLiteral("Novo"), nullptr).number, int(base::DatabaseFailure));
    QVERIFY(navigator.isEditing());
    // Row 1 keeps the other program's Valor 5 and its old name.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || Valor FROM Disponiveis")), (QStringList{"Um5", "Dois1000"}));

    // Shown again, the record as it now is can be saved, twice in a row.
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.movePrevious());
    // The move back re-read the record, so the change made elsewhere now shows.
    QCOMPARE(navigator.current()->valor, QStringLiteral("5"));
    QVERIFY(!navigator.edit());
    QVERIFY(!navigator.saveBoundFields(QStringLiteral("Novo"), nullptr));
    // A second save straight after the first must also succeed, with no move in between.
    QVERIFY(!navigator.saveBoundFields(QStringLiteral("Novíssimo"), nullptr));
    QCOMPARE(navigator.current()->nome, QStringLiteral("Novíssimo"));
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || Valor FROM Disponiveis")), (QStringList{"Novíssimo5", "Dois1000"}));
}

void CrewTableTest::sqliteErrorsTellTheCause_data()
{
    // code is a SQLite result code given directly, with no connection; reading picks the access;
    // told is text the description must contain.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reading"); // as at start-up and on a move, which end the program
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("told");

    // Both constraint codes give the same number and the same message.
    QTest::newRow("a value another row holds") << SQLITE_CONSTRAINT_UNIQUE << false << 3022 << "não admite valores repetidos";
    QTest::newRow("a key another row holds") << SQLITE_CONSTRAINT_PRIMARYKEY << false << 3022 << "não admite valores repetidos";
    QTest::newRow("the file moved under the editor") << SQLITE_READONLY_DBMOVED << false << 3197 << "substituído, mudado de nome ou apagado";
    // The message names the folder taken from the path passed in, here /jogo.
    QTest::newRow("no journal in a read-only folder") << SQLITE_READONLY_DIRECTORY << false << 3051 << "a pasta '/jogo' do jogo é só de leitura";
    QTest::newRow("a write-protected file") << SQLITE_READONLY << false << 3027 << "Retire a protecção contra escrita";
    // The same code gives a different number and message when reading than when writing.
    QTest::newRow("WAL in a read-only folder, reading") << SQLITE_READONLY_DIRECTORY << true << 3050 << "modo WAL";
    QTest::newRow("WAL files read-only, reading") << SQLITE_READONLY_CANTINIT << true << 3050 << "modo WAL";
    QTest::newRow("a journal to roll back, reading") << SQLITE_READONLY_ROLLBACK << true << 3050 << "gravação interrompida";
    // Busy while reading and busy while writing differ in number and advice.
    QTest::newRow("locked, reading") << SQLITE_BUSY << true << 3045 << "inicie este programa de novo";
    QTest::newRow("locked, writing") << SQLITE_BUSY << false << 3218 << "carregue em \"Grava\" de novo";
}

void CrewTableTest::sqliteErrorsTellTheCause()
{
    QFETCH(int, code);
    QFETCH(bool, reading);
    QFETCH(int, number);
    QFETCH(QString, told);

    // No connection is passed, so the result rests on the code, the path and the access alone.
    const base::Error error = crew::sqliteError(nullptr, code, QStringLiteral("/jogo/stshv11.avm"),
        reading ? crew::Access::Reading : crew::Access::Writing);
    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(told), qPrintable(error.description));
    // A failure met while reading ends the program: no "press Grava" there.
    QVERIFY2(!reading || !error.description.contains(QStringLiteral("Grava")), qPrintable(error.description));
}

QTEST_GUILESS_MAIN(CrewTableTest)
#include "tst_crewtable.moc"
