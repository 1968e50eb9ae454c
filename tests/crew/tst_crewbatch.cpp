// Whole-crew reading and saving: the stream walks every record in rowid order with each value
// as a label shows it; a batch saves many records in one transaction, all or none, with the
// rules of a single save. Checked through a separate connection.
#include "CrewFixture.h"
#include "crew/CrewBatch.h"
#include "crew/CrewStream.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/ExportedRecord.h"
#include "crew/RecordFingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <sqlite3.h>

// Registers crew::StoredField with the meta-type system so QTest can take it as a column type in
// exportedTextGivesBackTheFieldAsStored_data.
Q_DECLARE_METATYPE(crew::StoredField)

using namespace testing_support;

namespace {

// Names in rowid order, the order the expected lists below are written in.
const QString NamesQuery = QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid");

// The record as the table reads it now; one that is not there, by its row id alone.
crew::CrewRecord rowAt(crew::CrewTable &table, crew::Bookmark bookmark)
{
    std::optional<crew::CrewRecord> record;
    // A failed fetch and a missing row are treated alike: the caller gets a record whose only set
    // member is the bookmark, so the batch save, not this helper, has to refuse it, as the record
    // gone row of batchRefuses expects.
    if (table.fetch(crew::CrewTable::Seek::At, bookmark, &record) || !record) {
        crew::CrewRecord gone;
        gone.bookmark = bookmark;
        return gone;
    }
    return *record;
}

} // namespace

// Each slot starts from the three-row file init builds, and results are read back with query and
// fileBytes rather than through the objects under test.
class CrewBatchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void streamWalksRowidOrderWithLabelText();
    void streamOfEmptyTable();
    void streamSeeksAnyRecordBetweenSteps();
    void batchSavesAllOrNothing();
    void batchKeepsBackupBeforeFirstWriteOnly();
    void batchRefuses_data();
    void batchRefuses();
    void batchRefusesARowChangedSinceItWasRead_data();
    void batchRefusesARowChangedSinceItWasRead();
    void fingerprintFollowsItsDocumentedEncoding();
    void exportedTextGivesBackTheFieldAsStored_data();
    void exportedTextGivesBackTheFieldAsStored();
    void readingBatchCannotSave();
    void batchAddressesTheRealRowId();
    void batchRefusesAFileReplacedUnderIt_data();
    void batchRefusesAFileReplacedUnderIt();

private:
    QString m_path;
    // Replaced in every init, which destroys the previous directory and, by QTemporaryDir's
    // default auto-remove, the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CrewBatchTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("stshv11.avm"));
    // Rows with rowids 1 to 3, the first and third with photos made by makeBmp and the second with
    // none, which later slots rely on.
    QVERIFY(createCrewDatabase(m_path, {{QStringLiteral("Ana"), makeBmp(4, 4, 0xff0000)}, {QStringLiteral("Bruno")},
                                           {QStringLiteral("Carla"), makeBmp(2, 3, 0x00ff00)}}));
}

void CrewBatchTest::streamWalksRowidOrderWithLabelText()
{
    // A row below zero with values of several types, and a gap at rowid 2, so the walk must start
    // at -5 and step over the hole.
    QVERIFY(exec(m_path, QStringLiteral("INSERT INTO Disponiveis (rowid, Nome, Profissao, Valor, Saude, Fadiga) "
                                        "VALUES (-5, 'Zé', NULL, 3.0, 1e20, X'41'); DELETE FROM Disponiveis WHERE rowid = 2")));
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewStream stream(table);
    crew::Bookmark first = 0;
    crew::Bookmark last = 0;
    // bounds reports the lowest and highest rowid, here the added -5 and the untouched 3.
    QVERIFY(!stream.bounds(&first, &last));
    QCOMPARE(first, crew::Bookmark(-5));
    QCOMPARE(last, crew::Bookmark(3));

    QList<crew::Bookmark> seen;
    QList<QByteArray> valores;
    QList<QByteArray> photos;
    for (;;) {
        bool hasRow = false;
        QVERIFY(!stream.next(&hasRow));
        if (!hasRow)
            break;
        seen << stream.bookmark();
        // Fields joined with '/'; as the expectations show, the real 3.0 reads as 3, 1e20 as
        // 1e+20, NULL as empty, and the blob X'41' as the character A.
        valores << stream.text(crew::CrewStream::Valor).toByteArray() + '/' + stream.text(crew::CrewStream::Saude).toByteArray()
                       + '/' + stream.text(crew::CrewStream::Profissao).toByteArray() + '/'
                       + stream.text(crew::CrewStream::Fadiga).toByteArray() + '/' + stream.text(crew::CrewStream::Nome).toByteArray();
        photos << stream.foto().toByteArray();
    }
    QCOMPARE(seen, (QList<crew::Bookmark>{-5, 1, 3}));
    QCOMPARE(valores, (QList<QByteArray>{"3/1e+20//A/Zé", "1000/87.5/Piloto/40/Ana", "1000/87.5/Piloto/40/Carla"}));
    // The added row sets no Foto, so its photo reads as an empty byte array.
    QCOMPARE(photos, (QList<QByteArray>{QByteArray(), makeBmp(4, 4, 0xff0000), makeBmp(2, 3, 0x00ff00)}));

    // Once the stream has ended, no read lock is left behind.
    QVERIFY(exec(m_path, QStringLiteral("UPDATE Disponiveis SET Nome = 'Outra' WHERE rowid = 1")));
}

void CrewBatchTest::streamOfEmptyTable()
{
    QVERIFY(exec(m_path, QStringLiteral("DELETE FROM Disponiveis")));
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewStream stream(table);
    crew::Bookmark first = -1;
    crew::Bookmark last = -1;
    QVERIFY(!stream.bounds(&first, &last));
    // With no rows both bounds come back as 0, overwriting the -1 they were given.
    QCOMPARE(first, crew::Bookmark(0));
    QCOMPARE(last, crew::Bookmark(0));
    bool hasRow = true;
    QVERIFY(!stream.next(&hasRow));
    QVERIFY(!hasRow);
}

void CrewBatchTest::streamSeeksAnyRecordBetweenSteps()
{
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewStream stream(table);
    bool hasRow = false;
    QVERIFY(!stream.next(&hasRow));
    QCOMPARE(stream.bookmark(), crew::Bookmark(1));

    bool found = false;
    // A seek reads the named row's fields into the stream's current values.
    QVERIFY(!stream.seek(3, &found));
    QVERIFY(found);
    QCOMPARE(stream.text(crew::CrewStream::Nome).toByteArray(), QByteArray("Carla"));
    QCOMPARE(stream.foto().toByteArray(), makeBmp(2, 3, 0x00ff00));
    // A rowid with no row is no error; only found comes back false.
    QVERIFY(!stream.seek(42, &found));
    QVERIFY(!found);

    // The ordered steps go on where they were.
    QVERIFY(!stream.next(&hasRow));
    QVERIFY(hasRow);
    QCOMPARE(stream.bookmark(), crew::Bookmark(2));
    QCOMPARE(stream.text(crew::CrewStream::Nome).toByteArray(), QByteArray("Bruno"));
    // The second row's NULL photo reads as empty.
    QVERIFY(stream.foto().isEmpty());
}

void CrewBatchTest::batchSavesAllOrNothing()
{
    const QByteArray photo = makeBmp(3, 3, 0x0000ff);
    const QString ana = QStringLiteral("Ana Maria");
    const QString bruno = QStringLiteral("Bruno");
    {
        crew::CrewTable table;
        QVERIFY(!table.open(m_dir->path()));
        crew::CrewBatch batch(&table);
        QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
        // A null pointer leaves that field as stored: the first save changes only the name, the
        // second only the photo.
        QVERIFY(!batch.save(rowAt(table, 1), &ana, nullptr));
        QVERIFY(!batch.save(rowAt(table, 2), nullptr, &photo));
        // Dropped without a commit: nothing reaches the file.
    }
    QCOMPARE(query(m_path, NamesQuery), (QStringList{"Ana", "Bruno", "Carla"}));
    // quote shows the second row's Foto is still NULL, not an empty blob, after the dropped batch.
    QCOMPARE(query(m_path, QStringLiteral("SELECT quote(Foto) FROM Disponiveis WHERE rowid = 2")), QStringList{"NULL"});

    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewBatch batch(&table);
    QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
    QVERIFY(!batch.save(rowAt(table, 1), &ana, nullptr));
    // Passing the name the row already has, together with a new photo, still saves.
    QVERIFY(!batch.save(rowAt(table, 2), &bruno, &photo));
    QVERIFY(!batch.commit());
    QCOMPARE(query(m_path, NamesQuery), (QStringList{"Ana Maria", "Bruno", "Carla"}));
    // The first row's photo is unchanged because its save passed no photo; only the second row's
    // is new.
    QCOMPARE(query(m_path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis ORDER BY rowid")),
        (QStringList{QString::fromLatin1(makeBmp(4, 4, 0xff0000).toHex().toUpper()), QString::fromLatin1(photo.toHex().toUpper()),
            QString::fromLatin1(makeBmp(2, 3, 0x00ff00).toHex().toUpper())}));
    // Notas is a column no save writes; every row must still hold the value the file was built
    // with.
    QCOMPARE(query(m_path, QStringLiteral("SELECT Notas FROM Disponiveis")), (QStringList{"intacto", "intacto", "intacto"}));
}

void CrewBatchTest::batchKeepsBackupBeforeFirstWriteOnly()
{
    const QString backup = crew::DatabaseBackup::backupPath(m_path);
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    {
        // A writing batch that commits without any save must not leave a backup copy.
        crew::CrewBatch reading(&table);
        QVERIFY(!reading.begin(crew::CrewBatch::Intent::Writing));
        QVERIFY(!reading.commit());
    }
    QVERIFY(!QFile::exists(backup));

    const QString first = QStringLiteral("Primeira");
    const QString second = QStringLiteral("Segunda");
    crew::CrewBatch batch(&table);
    QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
    QVERIFY(!batch.save(rowAt(table, 1), &first, nullptr));
    QVERIFY(!batch.save(rowAt(table, 3), &second, nullptr));
    QVERIFY(!batch.commit());
    // The copy holds the file as it was before the batch's first save, not after it, although two
    // saves followed.
    QCOMPARE(query(backup, NamesQuery), (QStringList{"Ana", "Bruno", "Carla"}));
    QCOMPARE(query(m_path, NamesQuery), (QStringList{"Primeira", "Bruno", "Segunda"}));
}

// Columns: a schema that rebuilds the file when not empty, the name to save, the rowid to save it
// on, and the error number the save must give.
void CrewBatchTest::batchRefuses_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<int>("number");

    QTest::newRow("empty name") << QString() << QString() << qint64(2) << 3315;
    QTest::newRow("record gone") << QString() << QStringLiteral("Zé") << qint64(42) << 3197;
    // Row 1 is first renamed to this same name; under REPLACE the database would delete the row
    // holding it rather than fail, so the batch must refuse the second save itself.
    QTest::newRow("name another row holds, the field's conflict clause REPLACE")
        << QStringLiteral("CREATE TABLE Disponiveis (Nome TEXT UNIQUE ON CONFLICT REPLACE, Foto, Profissao, Valor, StatusA, "
                          "StatusB, Area, Saude, Stress, Fadiga); INSERT INTO Disponiveis (Nome) VALUES ('Ana'), ('Bruno')")
        << QStringLiteral("Ana Maria") << qint64(2) << 3022;
    // Nome INTEGER has numeric affinity, so the text 007 would be kept as the integer 7 and lose
    // its zeros; the save must be refused instead.
    QTest::newRow("numeric field would store 007 as 7")
        << QStringLiteral("CREATE TABLE Disponiveis (Nome INTEGER, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga);"
                          "INSERT INTO Disponiveis (Nome) VALUES ('Ana'), ('Bruno')")
        << QStringLiteral("007") << qint64(2) << 3197;
}

void CrewBatchTest::batchRefuses()
{
    QFETCH(QString, schema);
    QFETCH(QString, name);
    QFETCH(qint64, rowid);
    QFETCH(int, number);

    // A custom schema replaces the file init made, with only the rows its own INSERT adds.
    if (!schema.isEmpty())
        QVERIFY(createCrewDatabase(m_path, {}, schema));
    const QByteArray before = fileBytes(m_path);
    const QString good = QStringLiteral("Ana Maria");
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    {
        crew::CrewBatch batch(&table);
        QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
        QVERIFY(!batch.save(rowAt(table, 1), &good, nullptr));
        QCOMPARE(batch.save(rowAt(table, rowid), &name, nullptr).number, number);
    }
    // The first save in the batch succeeded, so an unchanged file shows that dropping the batch
    // after a refused save undoes that one as well.
    QCOMPARE(fileBytes(m_path), before);
}

void CrewBatchTest::batchRefusesARowChangedSinceItWasRead_data()
{
    QTest::addColumn<QString>("change"); // what another program does after the row was read

    QTest::newRow("renamed") << QStringLiteral("UPDATE Disponiveis SET Nome = 'Outro' WHERE rowid = 2");
    QTest::newRow("photo changed") << QStringLiteral("UPDATE Disponiveis SET Foto = X'00' WHERE rowid = 2");
    // Even a column the batch never writes counts as a change, so the check covers the whole row
    // as read, not only name and photo.
    QTest::newRow("a field the batch never writes") << QStringLiteral("UPDATE Disponiveis SET Fadiga = 99 WHERE rowid = 2");
    // With row 2 gone, VACUUM may give row 3 the rowid 2, so the same bookmark then names another
    // record.
    QTest::newRow("deleted, VACUUM renumbers the next") << QStringLiteral("DELETE FROM Disponiveis WHERE rowid = 2; VACUUM");
}

void CrewBatchTest::batchRefusesARowChangedSinceItWasRead()
{
    QFETCH(QString, change);

    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    const crew::CrewRecord asRead = rowAt(table, 2);
    // The read must have filled stored, the row's values as they were before the change below.
    QVERIFY(!asRead.stored.empty());
    QVERIFY(exec(m_path, change));
    // Taken after the change, so the comparison at the end shows only that the refused save wrote
    // nothing.
    const QByteArray before = fileBytes(m_path);
    const QString name = QStringLiteral("Zé");
    {
        crew::CrewBatch batch(&table);
        QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
        const base::Error error = batch.save(asRead, &name, nullptr);
        QCOMPARE(error.number, int(base::DatabaseFailure));
        QVERIFY2(error.description.contains(QStringLiteral("outro programa alterou ou apagou")), qPrintable(error.description));
    }
    QCOMPARE(fileBytes(m_path), before);
}

void CrewBatchTest::fingerprintFollowsItsDocumentedEncoding()
{
    // Ten columns in table order, one value per kind: text with a non-ASCII letter, blob, NULL,
    // negative integer, real, empty text, empty blob, zero, one-letter text and a large real.
    QVERIFY(createCrewDatabase(m_path, {},
        QStringLiteral("CREATE TABLE Disponiveis (Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga);"
                       "INSERT INTO Disponiveis VALUES ('Zé', X'0102', NULL, -2, 2.5, '', X'', 0, 'x', 1e300)")));
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    // Each field: its type, its length in 8 bytes big-endian, its value (numbers big-endian).
    const auto field = [](char type, const QByteArray &value) {
        QByteArray length(8, '\0');
        qToBigEndian(quint64(value.size()), length.data());
        return type + length + value;
    };
    // Copies the 8 bytes of a qint64 or double into a 64-bit integer and writes that big-endian,
    // so a real is encoded by its IEEE bits, e.g. 2.5 as 40 04 00 00 00 00 00 00.
    const auto number = [](auto value) {
        QByteArray bytes(8, '\0');
        quint64 raw = 0;
        std::memcpy(&raw, &value, sizeof raw);
        qToBigEndian(raw, bytes.data());
        return bytes;
    };
    // Type bytes are SQLite's storage classes, 1 integer, 2 real, 3 text, 4 blob, 5 NULL; empty
    // text and empty blob keep their own types with length 0, and NULL carries no value bytes.
    const QByteArray encoded = field(3, "Z\xc3\xa9") + field(4, "\x01\x02") + field(5, {}) + field(1, number(qint64(-2)))
        + field(2, number(2.5)) + field(3, {}) + field(4, {}) + field(1, number(qint64(0))) + field(3, "x")
        + field(2, number(1e300));
    // The fingerprint is the lowercase hex of the BLAKE2b-256 hash of that concatenation, taken
    // over the fields in column order.
    QCOMPARE(crew::recordFingerprint(rowAt(table, 1).stored),
        QCryptographicHash::hash(encoded, QCryptographicHash::Blake2b_256).toHex());
}

namespace {

crew::StoredField integerField(qint64 value)
{
    // The value's eight bytes in the machine's own order, the form the rows below expect
    // fieldFromText to give for numbers.
    return {SQLITE_INTEGER, QByteArray(reinterpret_cast<const char *>(&value), sizeof value)};
}

crew::StoredField realField(double value)
{
    return {SQLITE_FLOAT, QByteArray(reinterpret_cast<const char *>(&value), sizeof value)};
}

crew::StoredField textField(const QByteArray &text)
{
    return {SQLITE_TEXT, text};
}

} // namespace

// fieldFromText gets the exported text and the field as it stands now, with the text it shows now;
// exported is what it must give back.
void CrewBatchTest::exportedTextGivesBackTheFieldAsStored_data()
{
    QTest::addColumn<QByteArray>("text"); // as the export wrote it, or a spreadsheet saved it
    QTest::addColumn<crew::StoredField>("now");
    QTest::addColumn<QByteArray>("nowText");
    QTest::addColumn<crew::StoredField>("exported"); // what the field held when it was exported

    QTest::newRow("unchanged text") << QByteArray("Piloto") << textField("Piloto") << QByteArray("Piloto") << textField("Piloto");
    QTest::newRow("text changed since") << QByteArray("Destiny") << textField("Zarya") << QByteArray("Zarya") << textField("Destiny");
    // Digits stay text when the field is text now.
    QTest::newRow("digits in a text field") << QByteArray("1000") << textField("x") << QByteArray("x") << textField("1000");
    QTest::newRow("an integer changed since") << QByteArray("12") << integerField(99) << QByteArray("99") << integerField(12);
    QTest::newRow("a negative integer") << QByteArray("-3") << integerField(1) << QByteArray("1") << integerField(-3);
    QTest::newRow("a real changed since") << QByteArray("87.5") << realField(50.25) << QByteArray("50.25") << realField(87.5);
    // The comma form gives the same double as 87.5, here while the field holds another value and
    // in the next row while it holds that one.
    QTest::newRow("a real with a decimal comma") << QByteArray("87,5") << realField(50.25) << QByteArray("50.25") << realField(87.5);
    QTest::newRow("the same real with a decimal comma") << QByteArray("87,5") << realField(87.5) << QByteArray("87.5") << realField(87.5);
    // Bytes are compared below, so 0.1 must come back as the exact double 0.1, not a neighbour.
    QTest::newRow("the shortest exact form of a real") << QByteArray("0.1") << realField(0.2) << QByteArray("0.2") << realField(0.1);
    // With NULL stored now, digits come back as an integer.
    QTest::newRow("a number, NULL now") << QByteArray("7") << crew::StoredField{SQLITE_NULL, {}} << QByteArray() << integerField(7);
    // Empty text over a NULL field stays NULL.
    QTest::newRow("empty, NULL now") << QByteArray() << crew::StoredField{SQLITE_NULL, {}} << QByteArray()
                                     << crew::StoredField{SQLITE_NULL, {}};
    // Text that is no number stays text although the field holds an integer now.
    QTest::newRow("text where a number is now") << QByteArray("em órbita") << integerField(3) << QByteArray("3")
                                                << textField("em órbita");
}

void CrewBatchTest::exportedTextGivesBackTheFieldAsStored()
{
    QFETCH(QByteArray, text);
    QFETCH(crew::StoredField, now);
    QFETCH(QByteArray, nowText);
    QFETCH(crew::StoredField, exported);

    const crew::StoredField field = crew::fieldFromText(text, now, nowText);
    QCOMPARE(field.type, exported.type);
    QCOMPARE(field.bytes, exported.bytes);

    // A photo: the bytes of its file, or none.
    const QByteArray bytes("BM\x01\x02");
    // photoFromFile as checked here: with no bytes, a NULL or empty blob is kept as it is and a
    // blob with bytes becomes NULL; with bytes, a blob takes them and a text field is left as it
    // was.
    QCOMPARE(crew::photoFromFile(nullptr, crew::StoredField{SQLITE_NULL, {}}).type, SQLITE_NULL);
    QCOMPARE(crew::photoFromFile(nullptr, crew::StoredField{SQLITE_BLOB, {}}).type, SQLITE_BLOB);
    QCOMPARE(crew::photoFromFile(nullptr, crew::StoredField{SQLITE_BLOB, bytes}).type, SQLITE_NULL);
    QCOMPARE(crew::photoFromFile(&bytes, crew::StoredField{SQLITE_BLOB, "x"}), (crew::StoredField{SQLITE_BLOB, bytes}));
    QCOMPARE(crew::photoFromFile(&bytes, crew::StoredField{SQLITE_TEXT, bytes}), (crew::StoredField{SQLITE_TEXT, bytes}));
}

void CrewBatchTest::readingBatchCannotSave()
{
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewBatch batch(&table);
    QVERIFY(!batch.begin(crew::CrewBatch::Intent::Reading));
    const QString name = QStringLiteral("Zé");
    // Saving in a reading batch gives an error, yet the commit still succeeds and no name changes.
    QVERIFY(batch.save(rowAt(table, 1), &name, nullptr));
    QVERIFY(!batch.commit());
    QCOMPARE(query(m_path, NamesQuery), (QStringList{"Ana", "Bruno", "Carla"}));
}

void CrewBatchTest::batchAddressesTheRealRowId()
{
    // The user's own column named rowid holds the same value in every row.
    QVERIFY(createCrewDatabase(m_path, {},
        QStringLiteral("CREATE TABLE Disponiveis (rowid INTEGER, Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, "
                       "Stress, Fadiga); INSERT INTO Disponiveis (rowid, Nome) VALUES (7, 'Ana'), (7, 'Bruno'), (7, 'Carla')")));
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewBatch batch(&table);
    QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
    crew::CrewStream stream(table);
    QList<crew::Bookmark> seen;
    // The walk gives the real rowids 1 to 3, not the 7 every row holds in the column named rowid.
    for (bool hasRow = true; hasRow;) {
        QVERIFY(!stream.next(&hasRow));
        if (hasRow)
            seen << stream.bookmark();
    }
    QCOMPARE(seen, (QList<crew::Bookmark>{1, 2, 3}));
    bool found = false;
    QVERIFY(!stream.seek(2, &found));
    QVERIFY(found);
    QCOMPARE(stream.text(crew::CrewStream::Nome).toByteArray(), QByteArray("Bruno"));
    // The seek left the stream on a row, so it is released before the batch saves.
    stream.release();

    const QString name = QStringLiteral("Bruna");
    QVERIFY(!batch.save(rowAt(table, 2), &name, nullptr));
    QVERIFY(!batch.commit());
    // oid still names the real rowid when a column takes the name rowid; only the second row's
    // name changes and every rowid column keeps 7.
    QCOMPARE(query(m_path, QStringLiteral("SELECT rowid || Nome FROM Disponiveis ORDER BY oid")), (QStringList{"7Ana", "7Bruna", "7Carla"}));
}

void CrewBatchTest::batchRefusesAFileReplacedUnderIt_data()
{
    QTest::addColumn<bool>("beforeBegin"); // else between the save and the commit

    QTest::newRow("before the batch begins") << true;
    QTest::newRow("before the batch commits") << false;
}

void CrewBatchTest::batchRefusesAFileReplacedUnderIt()
{
    QFETCH(bool, beforeBegin);

    // Renamed over the crew file, as another program replaces it.
    const QString other = m_dir->filePath(QStringLiteral("outra.avm"));
    // Another valid crew file with one row, whose bytes the crew file must end up holding.
    QVERIFY(createCrewDatabase(other, {{QStringLiteral("Outra")}}));
    const QByteArray otherBytes = fileBytes(other);
    crew::CrewTable table;
    QVERIFY(!table.open(m_dir->path()));
    crew::CrewBatch batch(&table);
    const QString name = QStringLiteral("Zé");
    base::Error error;
    if (beforeBegin) {
        // The crew file is replaced before the batch starts, so begin itself must refuse.
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()) == 0);
        error = batch.begin(crew::CrewBatch::Intent::Writing);
    } else {
        QVERIFY(!batch.begin(crew::CrewBatch::Intent::Writing));
        QVERIFY(!batch.save(rowAt(table, 1), &name, nullptr));
        // Here the replacement falls after a save has gone into the open batch, so the commit must
        // refuse.
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()) == 0);
        error = batch.commit();
    }
    QCOMPARE(error.number, int(base::DatabaseFailure));
    QVERIFY2(error.description.contains(QStringLiteral("substituído")), qPrintable(error.description));
    // The file holds the other file's bytes unchanged: the refused batch wrote none of its save
    // into it.
    QCOMPARE(fileBytes(m_path), otherBytes);
}

QTEST_GUILESS_MAIN(CrewBatchTest)
#include "tst_crewbatch.moc"
