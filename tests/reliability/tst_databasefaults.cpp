// Faults of the crew database met through the window: saves that fail keep the edit and the
// file for a retry; a file that cannot serve as the crew table is reported and ends the
// program; fields of odd types are shown and saved. Every check on the file goes through
// a separate connection or its bytes.
#include "CrewFixture.h"
#include "FaultyVfs.h"
#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
using reliability::FaultyVfs;

namespace {

// The crew file's name inside the game folder. Each test creates it under this name in a temporary
// directory.
const QString Database = QStringLiteral("stshv11.avm");
// One line per row: the name and, after a bar, the photo as SQLite's upper-case hex, or "NULL"
// when there is none. Rows come in rowid order, so two results can be compared line by line.
const QString ContentsQuery = QStringLiteral("SELECT Nome || '|' || ifnull(hex(Foto), 'NULL') FROM Disponiveis ORDER BY rowid");

// Only Ana has a photo, an 8×8 picture; Bruno and Carla are given by name alone.
std::vector<FixtureRow> threeAstronauts()
{
    return {{QStringLiteral("Ana"), makeBmp(8, 8, 0x0000ff)}, {QStringLiteral("Bruno")}, {QStringLiteral("Carla")}};
}

// Unlike a helper that gives up when the window ends at start, this returns an ended window too,
// so tests can check ended() and exitCode(). It returns nullptr only when a window that goes on is
// shown but never exposed.
std::unique_ptr<app::ContactosISS> startWindow(const QString &directory)
{
    auto window = std::make_unique<app::ContactosISS>();
    window->start(directory);
    if (!window->ended()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

// Root writes through any mode bits; there the file is opened read-only the way SQLite
// opens it when the system refuses writing.
void writeProtect(const QString &path)
{
    // Takes every write bit away from owner, group and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // If writing is still allowed after the bits are taken away, the process writes through them.
    // The protection then has to come from FaultyVfs instead.
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        FaultyVfs::install().protect(path);
}

// The game folder write-protected. Root writes through any mode bits: there the test's thread
// acts on files as another user, who owns the folder and its files and cannot write in it either.
class ReadOnlyFolder
{
public:
    // The folder's mode is read and then set to 0555. m_saved is true only when both calls
    // succeed, and it is what lift() uses to know there is a mode to restore.
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        struct stat info {};
        m_saved = ::stat(QFile::encodeName(path).constData(), &info) == 0 && ::chmod(QFile::encodeName(path).constData(), 0555) == 0;
        // Only the permission bits (07777) are kept, so chmod in lift() gets back exactly what the
        // folder had, without the file-type bits.
        m_mode = info.st_mode & 07777;
        // The files are handed to Nobody first, and only then does the filesystem uid switch. Once
        // the uid is no longer 0, chown to another owner is refused. Once the owner is not root,
        // the folder's mode bits bind the thread.
        if (m_saved && ::geteuid() == 0) {
            giveTo(Nobody);
            ::setfsuid(Nobody);
            m_switched = true;
        }
    }
    ~ReadOnlyFolder() { lift(); }
    bool isProtected() const { return m_saved; }
    // Undoes the constructor in reverse order. The uid goes back to 0 first, because only root can
    // hand the files back to 0. The mode is restored last. Both flags are cleared, so the call
    // from the destructor after an explicit lift does nothing.
    void lift()
    {
        if (m_switched) {
            ::setfsuid(0);
            giveTo(0);
            m_switched = false;
        }
        if (m_saved)
            ::chmod(QFile::encodeName(m_path).constData(), m_mode);
        m_saved = false;
    }

private:
    // The uid the files are handed to and the thread acts as while the folder is protected.
    static constexpr uid_t Nobody = 65534;

    // Changes the owner of the folder and of each regular file in it, hidden ones included;
    // subfolders are not changed. A gid of -1 leaves the group as it is.
    void giveTo(uid_t user) const
    {
        ::chown(QFile::encodeName(m_path).constData(), user, gid_t(-1));
        for (const QString &name : QDir(m_path).entryList(QDir::Files | QDir::Hidden))
            ::chown(QFile::encodeName(QDir(m_path).filePath(name)).constData(), user, gid_t(-1));
    }

    QString m_path;
    mode_t m_mode = 0;
    bool m_saved = false;
    bool m_switched = false;
};

// Another process holding the file, as the running game does.
class LockHolder
{
public:
    // Runs the HOLD_LOCK helper on the file with the given mode, such as "write" or "exclusive".
    // The lock counts as held only if the helper prints "locked" within 10 seconds; otherwise
    // isLocked() is false and the test stops at its QVERIFY.
    LockHolder(const QString &path, const QString &mode)
    {
        m_process.start(QStringLiteral(HOLD_LOCK), {path, mode});
        m_locked = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "locked";
    }
    ~LockHolder() { release(); }
    bool isLocked() const { return m_locked; }
    // Returns early once the helper has ended, so a release() followed by the destructor's call,
    // or a helper that never started, does nothing.
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing the helper's input is the signal to let go. The wait for it to finish lasts up
        // to 10 seconds.
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

// A limit on the size of the files this process writes, as a disk that fills up while a file
// grows: the backup copy is written through its own descriptor, not through any SQLite file layer.
class FileSizeLimit
{
public:
    // Only the soft limit is lowered, and only after the old limits are read. If getrlimit fails,
    // m_set stays false and the destructor restores nothing.
    explicit FileSizeLimit(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        struct rlimit limit = m_previous;
        // For example, with a 40,000-byte database the limit is 20,000 bytes. A backup copy of the
        // whole file then fails halfway while the database itself is not grown.
        limit.rlim_cur = rlim_t(bytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
    }
    bool isSet() const { return m_set; }

private:
    struct rlimit m_previous {};
    bool m_set = false;
};

// Makes a chain of directories below root whose names are given as bytes, and enters the last;
// the current directory is restored when the object goes. Relative names reach what no path can.
class DeepFolder
{
public:
    // "." is opened as a descriptor before any chdir, so the destructor can return with fchdir
    // even when the way back is longer than any path the system accepts.
    DeepFolder(const QString &root, const QList<QByteArray> &names) : m_root(root)
    {
        m_previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_entered = m_previous >= 0 && ::chdir(QFile::encodeName(root).constData()) == 0;
        for (const QByteArray &name : names) {
            // Each folder is made and entered by its relative name, never by a full path. Once one
            // step fails, the && short-circuits, so no later folder is made and m_entered stays
            // false.
            m_entered = m_entered && ::mkdir(name.constData(), 0755) == 0 && ::chdir(name.constData()) == 0;
            // Counts each name plus its separator. For "d" and three 200-byte names that is 2 + 3
            // × 201 = 605 bytes below the root.
            m_depth += name.size() + 1;
        }
    }
    ~DeepFolder()
    {
        // Removes the chain only after returning to the old directory, always as the "d" below the
        // root. This is why the first name given must be "d".
        if (m_previous >= 0 && ::fchdir(m_previous) == 0)
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QDir(m_root).filePath(QStringLiteral("d"))});
        if (m_previous >= 0)
            ::close(m_previous);
    }
    bool isEntered() const { return m_entered; }
    // The byte length of the full path of the deepest folder. For 21 names of 200 bytes below "d",
    // that is the root's length plus 2 + 21 × 201 = 4,223 bytes.
    qsizetype pathSize() const { return QFile::encodeName(m_root).size() + m_depth; }

private:
    QString m_root;
    int m_previous = -1;
    bool m_entered = false;
    qsizetype m_depth = 0;
};

// The shape of the cursor the program puts over its windows, or -1 for none.
int overrideShape()
{
    // Reads the application-wide override cursor, not a widget's own. -1 means no override cursor
    // is set.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

} // namespace

// Each test meets one fault through the window or the record navigator and checks four things. It
// checks what is told, whether the program goes on, what is kept for a retry, and the file's bytes
// or its contents read by a separate connection.
class DatabaseFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void failedSaveKeepsTheEditAndTheFile_data();
    void failedSaveKeepsTheEditAndTheFile();
    void unusableFileIsReportedAndEnds_data();
    void unusableFileIsReportedAndEnds();
    void oddFieldTypesAreShownAndSaved_data();
    void oddFieldTypesAreShownAndSaved();
    void busyCursorWhileWaiting_data();
    void busyCursorWhileWaiting();
    void saveChangesOnlyTheRecordShown_data();
    void saveChangesOnlyTheRecordShown();
    void gameFolderAtAnyPath_data();
    void gameFolderAtAnyPath();
    void crewFileSwappedUnderTheEditor_data();
    void crewFileSwappedUnderTheEditor();
};

void DatabaseFaultsTest::initTestCase()
{
    app::setUpApplication();
    // FaultyVfs::install() is called at start, before any window opens the crew file.
    FaultyVfs::install();
}

void DatabaseFaultsTest::cleanup()
{
    // Runs after every row, including one that failed early, so a fault set by one row never
    // reaches the next.
    FaultyVfs::install().heal();
}

void DatabaseFaultsTest::failedSaveKeepsTheEditAndTheFile_data()
{
    // The fault to set, the number the message must hold, and a text it must also hold.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");
    // A backup copy lies beside the file afterwards: only one made earlier, since a copy made
    // for the write that failed goes with it.
    QTest::addColumn<bool>("backupLeft");

    QTest::newRow("read-only file") << "read-only" << 3027 << "stshv11.avm" << false;
    QTest::newRow("read-only folder") << "read-only folder" << 3051 << "Dê permissão de escrita na pasta" << false;
    QTest::newRow("read-only folder, a backup made earlier")
        << "read-only folder, backup" << 3051 << "Dê permissão de escrita na pasta" << true;
    QTest::newRow("locked by another process") << "locked" << 3218 << "stshv11.avm" << false;
    // This fault is a limit on file size set by FileSizeLimit, not one set through FaultyVfs,
    // because the backup copy is written outside SQLite.
    QTest::newRow("disk full while keeping the backup") << "full:backup" << 61 << "stshv11.avm.bak" << false;
    QTest::newRow("disk full while writing the journal") << "full:journal" << 61 << "stshv11.avm" << false;
    QTest::newRow("disk full while growing the database") << "full:database" << 61 << "stshv11.avm" << false;
    QTest::newRow("device fails writing the database") << "ioerror:database" << 3043 << "stshv11.avm" << false;
    // A trigger on the table makes SQLite abort the update. The save fails inside SQL while the
    // file is sound.
    QTest::newRow("field refuses the value") << "refused" << 3197 << "nome recusado" << false;
}

void DatabaseFaultsTest::failedSaveKeepsTheEditAndTheFile()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    QFETCH(QString, named);
    QFETCH(bool, backupLeft);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    QVERIFY(createCrewDatabase(path, threeAstronauts()));
    // The trigger is added through a separate connection before the window opens, so the window
    // meets it only on "Grava".
    if (fault == QLatin1String("refused"))
        QVERIFY(exec(path, QStringLiteral("CREATE TRIGGER Recusa BEFORE UPDATE OF Nome ON Disponiveis "
                                          "BEGIN SELECT RAISE(ABORT, 'nome recusado'); END")));
    const QStringList contentsBefore = query(path, ContentsQuery);
    // Only in this row is a backup lying beside the file before the window starts.
    if (fault == QLatin1String("read-only folder, backup"))
        QVERIFY(QFile::copy(path, path + QStringLiteral(".bak")));
    // Taken after the trigger or the earlier backup is in place and before any protection, so it
    // is the state the file must keep.
    const QByteArray bytesBefore = fileBytes(path);
    std::unique_ptr<ReadOnlyFolder> protectedFolder;
    // The file or folder is protected before the window opens. Opening must still succeed, and
    // only the save meets the protection.
    if (fault == QLatin1String("read-only"))
        writeProtect(path);
    else if (fault.startsWith(QLatin1String("read-only folder"))) {
        protectedFolder = std::make_unique<ReadOnlyFolder>(dir.path());
        QVERIFY(protectedFolder->isProtected());
    }

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    const app::WindowDesign &c = window->controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    // Big enough that the database must grow to hold it.
    const QByteArray picture = makeBmp(160, 120, 0x33cc66);
    QImage image;
    QVERIFY(image.loadFromData(picture));
    // The picture goes in together with its decoded image, as loading one from the browser would.
    window->putPicture(picture, image);
    const QString name = QStringLiteral("Núria Ferraz");
    c.Text3->setText(name);

    std::unique_ptr<LockHolder> game;
    std::unique_ptr<FileSizeLimit> sizeLimit;
    // The lock, the size limit and the VFS faults are set only after the window opened and the
    // edit was made, so they meet the save alone.
    if (fault == QLatin1String("locked")) {
        game = std::make_unique<LockHolder>(path, QStringLiteral("write"));
        QVERIFY(game->isLocked());
    } else if (fault == QLatin1String("full:backup")) {
        // Half the file's size: the backup of the whole file cannot be finished, while the
        // database is not yet written.
        sizeLimit = std::make_unique<FileSizeLimit>(bytesBefore.size() / 2);
        QVERIFY(sizeLimit->isSet());
    } else if (fault.startsWith(QLatin1String("full:")) || fault.startsWith(QLatin1String("ioerror:"))) {
        // The part after the colon; "journal" picks the journal and anything else the database
        // file.
        const QString where = fault.section(u':', 1);
        const FaultyVfs::FileKind kind = where == QLatin1String("journal") ? FaultyVfs::FileKind::Journal
                                                                           : FaultyVfs::FileKind::Database;
        if (fault.startsWith(QLatin1String("full:")))
            FaultyVfs::install().fillDisk(kind);
        else
            FaultyVfs::install().breakWrites(kind);
    }

    // A single click on "Grava" must meet the fault and come back, because every check below runs
    // right after it.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);

    // Told: one warning with the number and a description naming the file or the cause.
    QCOMPARE(watcher.boxes().size(), 1);
    const ShownBox box = watcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("zylcrew"));
    QVERIFY2(box.text.contains(QString::number(number)), qPrintable(box.text));
    // The description names either the file, the backup, a cause in Portuguese, or the trigger's
    // own message, as the rows give.
    QVERIFY2(box.text.contains(named), qPrintable(box.text));
    // Goes on, with the edit kept for a retry.
    QVERIFY(!window->ended());
    QVERIFY(c.cmdUpdate->isEnabled());
    QCOMPARE(c.Text3->text(), name);
    QCOMPARE(c.Picture1->picture().size(), QSize(160, 120));

    // The fault goes away: the player frees space, closes the game, lifts the protection.
    FaultyVfs::install().heal();
    sizeLimit.reset();
    protectedFolder.reset();
    if (game)
        game->release();
    // Restores the owner's write bit, which the read-only row took away. In the other rows the
    // file already has this mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Dropping the trigger writes to the file, so for this row the bytes cannot be compared. The
    // checks of integrity and contents still hold.
    if (fault == QLatin1String("refused"))
        QVERIFY(exec(path, QStringLiteral("DROP TRIGGER Recusa")));
    else
        QCOMPARE(fileBytes(path), bytesBefore);
    // The failed save must leave neither a damaged file nor a changed row, whichever fault stopped
    // it.
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(query(path, ContentsQuery), contentsBefore);
    // A backup made for the failed write must be gone. Only the one copied beforehand in its row
    // stays.
    QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), backupLeft);
    // No unfinished copy of the backup may be left behind.
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak.part")));

    // "Grava" again saves.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    // The count stays at the one warning from the failed save, so the retry told nothing.
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY(!c.cmdUpdate->isEnabled());
    // Only the first row changes: Ana's name and photo become the typed name and the new picture.
    QStringList contentsAfter = contentsBefore;
    // The picture's hex is made upper-case to match SQLite's hex() in ContentsQuery.
    contentsAfter[0] = name + u'|' + QString::fromLatin1(picture.toHex().toUpper());
    QCOMPARE(query(path, ContentsQuery), contentsAfter);
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    // The backup made by this save holds the rows as they were before it.
    QCOMPARE(query(path + QStringLiteral(".bak"), ContentsQuery), contentsBefore);
    // A finished save leaves no rollback journal beside the file.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void DatabaseFaultsTest::unusableFileIsReportedAndEnds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");

    // The file and error tables below are chosen so that starting must fail. Each row gives the
    // file's kind, the number, and a text naming what is wrong.
    QTest::newRow("table lacks a field") << "lacks Fadiga" << 3265 << "Fadiga";
    QTest::newRow("no crew table") << "no table" << 3078 << "Disponiveis";
    QTest::newRow("empty file") << "empty" << 3078 << "Disponiveis";
    QTest::newRow("not a database") << "text" << 3049 << "stshv11.avm";
    QTest::newRow("truncated database") << "truncated" << 3049 << "stshv11.avm";
    QTest::newRow("header cut short") << "header" << 3049 << "stshv11.avm";
    QTest::newRow("held exclusively by another process") << "exclusive" << 3045 << "stshv11.avm";
    // Both the shadowed and the missing row id end with the same number and the name "_rowid_".
    QTest::newRow("columns named rowid, _rowid_ and oid") << "row id shadowed" << 3197 << "_rowid_";
    QTest::newRow("table without rowid") << "without rowid" << 3197 << "_rowid_";
    // The only row whose file is sound: it is in WAL mode, and the folder does not let the files
    // WAL needs be made.
    QTest::newRow("WAL database in a read-only folder") << "WAL, read-only folder" << 3050 << "modo WAL";
}

void DatabaseFaultsTest::unusableFileIsReportedAndEnds()
{
    QFETCH(QString, file);
    QFETCH(int, number);
    QFETCH(QString, named);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    // Two hundred rows, each with a 16×16 picture, make the file span many pages. Cutting it to a
    // third then leaves a header that promises more than the file holds.
    std::vector<FixtureRow> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({QStringLiteral("Astronauta %1").arg(i), makeBmp(16, 16, quint32(i) * 997)});
    if (file == QLatin1String("lacks Fadiga")) {
        // The crew table has nine fields, all but Fadiga, and one row.
        QVERIFY(createCrewDatabase(path, {},
            QStringLiteral("CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao TEXT, Valor INTEGER, "
                           "StatusA INTEGER, StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER)")));
        QVERIFY(exec(path, QStringLiteral("INSERT INTO Disponiveis (Nome) VALUES ('Ana')")));
    } else if (file == QLatin1String("row id shadowed") || file == QLatin1String("without rowid")) {
        // With columns named rowid, _rowid_ and oid, SQLite's own names for the row id are hidden.
        // A WITHOUT ROWID table has no row id at all. Both tables carry Fadiga and a row.
        const bool shadowed = file == QLatin1String("row id shadowed");
        QVERIFY(createCrewDatabase(path, {},
            QStringLiteral("CREATE TABLE Disponiveis (%1Nome TEXT PRIMARY KEY, Foto BLOB, Profissao TEXT, Valor INTEGER, "
                           "StatusA INTEGER, StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER, Fadiga INTEGER)%2; "
                           "INSERT INTO Disponiveis (Nome) VALUES ('Ana')")
                .arg(shadowed ? QStringLiteral("rowid, _rowid_, oid, ") : QString(),
                    shadowed ? QString() : QStringLiteral(" WITHOUT ROWID"))));
    } else if (file == QLatin1String("no table")) {
        QVERIFY(createCrewDatabase(path, {}, QStringLiteral("CREATE TABLE Tripulantes (Nome TEXT)")));
    } else if (file == QLatin1String("empty") || file == QLatin1String("text")) {
        // Opened for writing and closed, the file has 0 bytes for "empty". For "text" it holds a
        // few lines that are not a database.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (file == QLatin1String("text"))
            out.write("Nome;Foto\nAna;\n");
    } else {
        QVERIFY(createCrewDatabase(path, many));
        // "header" cuts the file to 60 bytes, short of SQLite's 100-byte header. "truncated" keeps
        // a third of the file.
        if (file != QLatin1String("exclusive") && file != QLatin1String("WAL, read-only folder")) {
            QFile out(path);
            QVERIFY(out.resize(file == QLatin1String("header") ? 60 : out.size() / 3));
        }
    }
    std::unique_ptr<ReadOnlyFolder> protectedFolder;
    if (file == QLatin1String("WAL, read-only folder")) {
        // The switch to WAL is made through a separate connection before the folder is protected,
        // so the file on disk is in WAL mode when the window opens it.
        QVERIFY(exec(path, QStringLiteral("PRAGMA journal_mode = WAL")));
        protectedFolder = std::make_unique<ReadOnlyFolder>(dir.path());
        QVERIFY(protectedFolder->isProtected());
    }
    std::unique_ptr<LockHolder> game;
    if (file == QLatin1String("exclusive")) {
        game = std::make_unique<LockHolder>(path, QStringLiteral("exclusive"));
        QVERIFY(game->isLocked());
    }
    // Taken with the lock held and the folder protected, so it is what the window sees at start.
    const QByteArray bytesBefore = fileBytes(path);

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(window->ended());
    // Ends with 1 after a single warning, before any window work.
    QCOMPARE(window->exitCode(), 1);
    QCOMPARE(watcher.boxes().size(), 1);
    const ShownBox box = watcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("zylcrew"));
    QVERIFY2(box.text.contains(QString::number(number)), qPrintable(box.text));
    QVERIFY2(box.text.contains(named), qPrintable(box.text));
    // Nothing was being saved, so the message must not send the user to "Grava".
    QVERIFY2(!box.text.contains(QStringLiteral("Grava")), qPrintable(box.text));

    if (game)
        game->release();
    protectedFolder.reset();
    // Opening a file it cannot use must not write to it, even in the cases where the file is not
    // damaged.
    QCOMPARE(fileBytes(path), bytesBefore);
    // Nothing may be left beside the file: no backup, journal, WAL or shared-memory file.
    const QStringList leftBehind = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftBehind, QStringList{Database});
}

void DatabaseFaultsTest::oddFieldTypesAreShownAndSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");

    QTest::newRow("a name") << "Rui Gomes" << true;
    QTest::newRow("digits among letters") << "Agente 007" << true;
    // The numeric field would keep 7 and 1000 (spaces around digits too): refused, told, the edit kept.
    QTest::newRow("digits with a space") << "007 " << false;
    QTest::newRow("digits with leading zeros") << "007" << false;
    QTest::newRow("a name like a number") << "1e3" << false;
}

void DatabaseFaultsTest::oddFieldTypesAreShownAndSaved()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    // Types the editor never declares: numbers for names, text for photos, blobs for numbers.
    QVERIFY(createCrewDatabase(path, {},
        QStringLiteral("CREATE TABLE Disponiveis (Nome INTEGER, Foto TEXT, Profissao BLOB, Valor TEXT, "
                       "StatusA REAL, StatusB DATETIME, Area NUMERIC, Saude VARCHAR(3), Stress BOOLEAN, Fadiga)")));
    // With these declared types, SQLite keeps 42 as an integer in Nome and the photo as text.
    // Profissao is a blob, which the window shows as text, and Valor is the text '1.5e3'.
    QVERIFY(exec(path, QStringLiteral("INSERT INTO Disponiveis VALUES (42, 'sem foto', x'4d6564', '1.5e3', 2, "
                                      "'2024-01-01', 'Zarya', 99.5, 1, NULL)")));
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    const app::WindowDesign &c = window->controls();
    // The integer is shown as its digits.
    QCOMPARE(c.Text3->text(), QStringLiteral("42"));
    // Text in the photo field is not a picture, so no picture is shown and nothing fails.
    QVERIFY(c.Image1->picture().isNull());
    QCOMPARE(c.Label14->text(), QStringLiteral("Med"));
    QCOMPARE(c.Label12->text(), QStringLiteral("1.5e3"));

    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(name);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(!window->ended());
    QCOMPARE(c.Text3->text(), name);
    // A save of the name alone must not write the untouched photo back in another type.
    QCOMPARE(query(path, QStringLiteral("SELECT Foto FROM Disponiveis")), QStringList{"sem foto"});
    if (saved) {
        QVERIFY(watcher.boxes().isEmpty());
        QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{name});
        return;
    }
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes().first().text.contains(QStringLiteral("3197")), qPrintable(watcher.boxes().first().text));
    QVERIFY(c.cmdUpdate->isEnabled());
    // The refused name leaves the integer as it was.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{"42"});
}

void DatabaseFaultsTest::busyCursorWhileWaiting_data()
{
    QTest::addColumn<QString>("action");  // "save" or "move"
    QTest::addColumn<bool>("released");   // the other program lets go during the wait
    QTest::addColumn<int>("number");      // what is told once the wait is over; 0 for nothing

    QTest::newRow("save waits on another program's lock, let go during the wait") << "save" << true << 0;
    QTest::newRow("save waits on another program's lock, held past the wait") << "save" << false << 3218;
    QTest::newRow("move waits on another program's writing, done during the wait") << "move" << true << 0;
}

void DatabaseFaultsTest::busyCursorWhileWaiting()
{
    QFETCH(QString, action);
    QFETCH(bool, released);
    QFETCH(int, number);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    QVERIFY(createCrewDatabase(path, threeAstronauts()));
    QList<int> shapesUnderBoxes;
    // Records the override cursor at the moment each box appears, so the test can tell a box shown
    // during the wait from one shown after it.
    MessageBoxWatcher watcher([&](const ShownBox &) { shapesUnderBoxes << overrideShape(); });
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    const app::WindowDesign &c = window->controls();
    const QString name = QStringLiteral("Núria Ferraz");
    if (action == QLatin1String("save")) {
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
        c.Text3->setText(name);
    }

    // Writing, the game keeps other writers waiting; committing, readers too.
    LockHolder game(path, action == QLatin1String("save") ? QStringLiteral("write") : QStringLiteral("exclusive"));
    // The game's lock is taken after the edit, so the edit itself never waits.
    QVERIFY(game.isLocked());
    QList<int> shapesWhileWaiting;
    // The callback runs while the window waits on the lock and records the cursor then. In the
    // rows marked released it also frees the lock from inside the wait, so the window's retry gets
    // through.
    FaultyVfs::install().watchWaits([&] {
        shapesWhileWaiting << overrideShape();
        if (released)
            game.release();
    });
    // "move" clicks the Next button of the navigator bar at the centre of its rectangle, as a user
    // would.
    if (action == QLatin1String("save"))
        QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    else
        QTest::mouseClick(c.Data1, Qt::LeftButton, {}, c.Data1->buttonRect(app::NavigatorBar::Next).center());
    // The watch is removed before the lock is freed, so releasing records no further shape. A
    // second release does nothing.
    FaultyVfs::install().heal();
    game.release();

    // The window must have waited at least once, or the checks below prove nothing.
    QVERIFY(!shapesWhileWaiting.isEmpty());
    // Every shape seen during the wait is the wait cursor, whichever the row.
    QCOMPARE(shapesWhileWaiting, QList<int>(shapesWhileWaiting.size(), int(Qt::WaitCursor)));
    // Once the click returns, no override cursor is left.
    QCOMPARE(overrideShape(), -1);
    QVERIFY(!window->ended());
    if (number != 0) {
        QCOMPARE(watcher.boxes().size(), 1);
        QVERIFY2(watcher.boxes().first().text.contains(QString::number(number)), qPrintable(watcher.boxes().first().text));
        // The message comes once the wait is over, under the ordinary cursor.
        QCOMPARE(shapesUnderBoxes, QList<int>{-1});
        // The failed save keeps "Grava" enabled for a retry.
        QVERIFY(c.cmdUpdate->isEnabled());
        return;
    }
    QVERIFY(watcher.boxes().isEmpty());
    // A save that got through changes the first row. A move that got through shows the second
    // astronaut.
    if (action == QLatin1String("save"))
        QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), (QStringList{name, "Bruno", "Carla"}));
    else
        QCOMPARE(c.Text3->text(), QStringLiteral("Bruno"));
}

// Five astronauts, for the tables below whose schema is their own.
const char FiveAstronauts[] =
    "INSERT INTO Disponiveis (Nome, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga) VALUES "
    "('Ana', 'Piloto', 1, 1, 'a', 'Zarya', 90, 10, 1), ('Bruno', 'Piloto', 2, 1, 'a', 'Zarya', 90, 10, 1), "
    "('Carla', 'Piloto', 3, 1, 'a', 'Zarya', 90, 10, 1), ('Duarte', 'Piloto', 4, 1, 'a', 'Zarya', 90, 10, 1), "
    "('Eva', 'Piloto', 5, 1, 'a', 'Zarya', 90, 10, 1)";
// The names in insertion order, so FiveNames.at(n) is the record reached after n moves from the
// first.
const QStringList FiveNames = {"Ana", "Bruno", "Carla", "Duarte", "Eva"};

void DatabaseFaultsTest::saveChangesOnlyTheRecordShown_data()
{
    QTest::addColumn<QString>("extraColumns"); // of the crew table, before the ten fields
    QTest::addColumn<QString>("nomeConstraint");
    QTest::addColumn<QString>("prepare"); // run before the window opens
    QTest::addColumn<int>("shown"); // moves to the next record from the first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("otherProgram"); // run between "Aceito" and "Grava"
    QTest::addColumn<int>("number"); // 0: saved
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("names"); // afterwards, in the order the rows were inserted

    // Typing Carla over Ana's record would let REPLACE delete Carla's row. The save must be
    // refused instead and keep all five names.
    QTest::newRow("name held by another astronaut, the field's conflict clause REPLACE")
        << "" << "UNIQUE ON CONFLICT REPLACE" << "" << 0 << "Carla" << "" << 3022 << "Disponiveis.Nome" << FiveNames;
    // Another program changed the table between "Aceito" and "Grava": only the record as shown is saved.
    const QString newcomer = QStringLiteral("INSERT INTO Disponiveis (Nome, Profissao, Valor, StatusA, StatusB, Area, Saude, "
                                            "Stress, Fadiga) VALUES ('Novato', 'Piloto', 5, 1, 'a', 'Zarya', 90, 10, 1)");
    const QString moveAway = QStringLiteral("Passe para outro registo e volte");
    // Eva is the fifth row. Once she is deleted, the largest row id left is 4, so SQLite gives the
    // newcomer row id 5, the one the window still holds for the shown record.
    QTest::newRow("shown record deleted, a newcomer given its row id")
        << "" << "" << "" << 4 << "Ester" << "DELETE FROM Disponiveis WHERE Nome = 'Eva'; " + newcomer << 3197 << moveAway
        << QStringList{"Ana", "Bruno", "Carla", "Duarte", "Novato"};
    // The table has no INTEGER PRIMARY KEY, so VACUUM may renumber the rows. The row id of Duarte,
    // shown at index 3, may then name another row.
    QTest::newRow("a neighbour deleted, VACUUM renumbers the rows")
        << "" << "" << "" << 3 << "Dinis" << "DELETE FROM Disponiveis WHERE Nome = 'Bruno'; VACUUM" << 3197 << moveAway
        << QStringList{"Ana", "Carla", "Duarte", "Eva"};
    QTest::newRow("shown record deleted") << "" << "" << "" << 1 << "Bento" << "DELETE FROM Disponiveis WHERE Nome = 'Bruno'"
                                          << 3197 << moveAway << QStringList{"Ana", "Carla", "Duarte", "Eva"};
    QTest::newRow("a field of the shown record changed")
        << "" << "" << "" << 2 << "Clara" << "UPDATE Disponiveis SET Stress = 99 WHERE Nome = 'Carla'" << 3197 << moveAway
        << FiveNames;
    // Stress is already 10, so the record still reads as shown, and the save goes through.
    QTest::newRow("a field of the shown record written with its own value")
        << "" << "" << "" << 2 << "Clara" << "UPDATE Disponiveis SET Stress = 10 WHERE Nome = 'Carla'" << 0 << ""
        << QStringList{"Ana", "Bruno", "Clara", "Duarte", "Eva"};
    // A column the window never shows may change without stopping the save.
    QTest::newRow("a column the window does not show changed")
        << "Notas TEXT" << "" << "" << 2 << "Clara" << "UPDATE Disponiveis SET Notas = 'x' WHERE Nome = 'Carla'" << 0 << ""
        << QStringList{"Ana", "Bruno", "Clara", "Duarte", "Eva"};
    // The user's own columns named like the row id hold anything; the record is still the one shown.
    QTest::newRow("column named rowid, the same value in every row")
        << "rowid INTEGER" << "" << "UPDATE Disponiveis SET rowid = 1" << 2 << "Catarina" << "" << 0 << ""
        << QStringList{"Ana", "Bruno", "Catarina", "Duarte", "Eva"};
    // The user's rowid column is left NULL for every row, so the record is still found by SQLite's
    // own row id.
    QTest::newRow("column named rowid, NULL") << "rowid INTEGER" << "" << "" << 1 << "Bernardo" << "" << 0 << ""
                                              << QStringList{"Ana", "Bernardo", "Carla", "Duarte", "Eva"};
    // The column is declared in capitals and filled with text such as "n.Eva". Row id names are
    // matched without regard to case.
    QTest::newRow("column named ROWID, text") << "ROWID TEXT" << "" << "UPDATE Disponiveis SET rowid = 'n.' || Nome" << 4
                                              << "Ema" << "" << 0 << "" << QStringList{"Ana", "Bruno", "Carla", "Duarte", "Ema"};
    // Both shadowed names hold values of their own, and only oid is left as SQLite's row id.
    QTest::newRow("columns named rowid and _rowid_")
        << "rowid INTEGER, _rowid_ TEXT" << "" << "UPDATE Disponiveis SET rowid = 7, _rowid_ = 'a'" << 3 << "Diogo" << ""
        << 0 << "" << QStringList{"Ana", "Bruno", "Carla", "Diogo", "Eva"};
}

void DatabaseFaultsTest::saveChangesOnlyTheRecordShown()
{
    QFETCH(QString, extraColumns);
    QFETCH(QString, nomeConstraint);
    QFETCH(QString, prepare);
    QFETCH(int, shown);
    QFETCH(QString, typed);
    QFETCH(QString, otherProgram);
    QFETCH(int, number);
    QFETCH(QString, told);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    // %1 puts the extra columns, with their comma, before Nome. %2 puts the constraint after
    // Nome's type, or nothing.
    const QString schema = QStringLiteral("CREATE TABLE Disponiveis (%1Nome TEXT %2, Foto BLOB, Profissao TEXT, Valor INTEGER, "
                                          "StatusA INTEGER, StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER, Fadiga INTEGER); ")
                               .arg(extraColumns.isEmpty() ? QString() : extraColumns + QStringLiteral(", "), nomeConstraint);
    // The schema and the five rows are created in a single step.
    QVERIFY(createCrewDatabase(path, {}, schema + QLatin1String(FiveAstronauts)));
    if (!prepare.isEmpty())
        QVERIFY(exec(path, prepare));
    // The insertion order, whatever the user's own columns are called.
    const QString namesQuery = QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY oid");

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    const app::WindowDesign &c = window->controls();
    // moveNext() returns an error that tests false when there is none, so each move must succeed.
    for (int i = 0; i < shown; ++i)
        QVERIFY(!window->navigator().moveNext());
    // Confirms the record reached is the one the row means to edit.
    QCOMPARE(c.Text3->text(), FiveNames.at(shown));
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(typed);
    // The other program's change runs through a separate connection, while the window holds the
    // edit.
    if (!otherProgram.isEmpty())
        QVERIFY(exec(path, otherProgram));
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(!window->ended());
    // The names in the file are checked whatever the outcome, because a refused save must write
    // nothing.
    QCOMPARE(query(path, namesQuery), names);
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    if (number == 0) {
        QVERIFY(watcher.boxes().isEmpty());
        QVERIFY(!c.cmdUpdate->isEnabled());
        QCOMPARE(c.Text3->text(), typed);
        return;
    }
    // Told, with the edit kept for the player to see; pressed again, still nothing is written.
    for (int press = 1; press <= 2; ++press) {
        // The count of boxes equals the number of presses. The second press brings its own warning
        // with the same number and text, and the edit stays.
        QCOMPARE(watcher.boxes().size(), press);
        const QString text = watcher.boxes().last().text;
        QVERIFY2(text.contains(QString::number(number)), qPrintable(text));
        QVERIFY2(text.contains(told), qPrintable(text));
        QVERIFY(c.cmdUpdate->isEnabled());
        QCOMPARE(c.Text3->text(), typed);
        if (press == 1)
            QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    }
    // After both presses the rows are still as the row expects.
    QCOMPARE(query(path, namesQuery), names);
}

void DatabaseFaultsTest::gameFolderAtAnyPath_data()
{
    QTest::addColumn<QList<QByteArray>>("folders"); // below a temporary directory, the first always "d"
    QTest::addColumn<qsizetype>("longerThan");
    QTest::addColumn<bool>("startedInside");
    QTest::addColumn<int>("number"); // 0: opens and saves

    // One folder name of 200 bytes, used several times below.
    const QByteArray name(200, 'p');
    // "d" and three 200-byte names come to 605 bytes below the root, over 600 and over SQLite's
    // 512.
    QTest::newRow("over SQLite's 512 bytes, started inside")
        << QList<QByteArray>{"d", name, name, name} << qsizetype(600) << true << 0;
    QTest::newRow("over SQLite's 512 bytes, named by its path")
        << QList<QByteArray>{"d", name, name, name} << qsizetype(600) << false << 3044;
    // longerThan is 0 here, so only entering the folder is checked, not its length.
    QTest::newRow("a byte that is not UTF-8, started inside") << QList<QByteArray>{"d", "jogo\xff\xfe"} << qsizetype(0) << true << 0;
    // "d" and 21 names of 200 bytes come to 4,223 bytes below the root, over 4,200.
    QList<QByteArray> deep{"d"};
    for (int i = 0; i < 21; ++i)
        deep << name;
    QTest::newRow("over the system's 4096 bytes, started inside") << deep << qsizetype(4200) << true << 0;
}

void DatabaseFaultsTest::gameFolderAtAnyPath()
{
    QFETCH(QList<QByteArray>, folders);
    QFETCH(qsizetype, longerThan);
    QFETCH(bool, startedInside);
    QFETCH(int, number);

    QTemporaryDir root;
    const QString source = root.filePath(Database);
    QVERIFY(createCrewDatabase(source, threeAstronauts()));
    const QByteArray bytes = fileBytes(source);
    // Builds the chain below the root and leaves the process inside the deepest folder.
    DeepFolder folder(root.path(), folders);
    QVERIFY(folder.isEntered());
    // Checks the path reached is as long as the row needs, before anything relies on it.
    QVERIFY(folder.pathSize() > longerThan);
    {
        // The copy of the crew file is written by its relative name into the deepest folder.
        QFile copy(Database); // relative: reached at any depth
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(bytes), bytes.size());
    }
    // Started inside, the folder is given as the current path Qt reports. Otherwise the full path
    // is built from the root and the names, and the process goes back to the root, so only that
    // long path leads to the file.
    QString directory = QDir::currentPath();
    if (!startedInside) {
        directory = root.path() + u'/' + QString::fromLatin1(folders.join('/'));
        QVERIFY(QDir::setCurrent(root.path()));
    }

    // The navigator is used without any window, so the error comes back as a value instead of a
    // box.
    crew::RecordNavigator navigator;
    // Opens the crew file in the given folder and returns the error met, which tests false when
    // there is none.
    const base::Error opened = navigator.open(directory);
    if (number != 0) {
        QCOMPARE(opened.number, number);
        // The description tells the user to start the program inside the folder.
        QVERIFY2(opened.description.contains(QStringLiteral("inicie o programa dentro dela")), qPrintable(opened.description));
        QVERIFY2(!opened.description.contains(QStringLiteral("Grava")), qPrintable(opened.description));
        return;
    }
    QVERIFY2(!opened, qPrintable(opened.description));
    // After opening, the first record is current.
    QCOMPARE(navigator.current()->nome, QStringLiteral("Ana"));
    // Moves to the second record and starts an edit, so the save below writes Bruno's row.
    QVERIFY(!navigator.moveNext());
    QVERIFY(!navigator.edit());
    // Saves "Berta" with a null second argument, in the folder reached only by relative names.
    const base::Error saved = navigator.saveBoundFields(QStringLiteral("Berta"), nullptr);
    QVERIFY2(!saved, qPrintable(saved.description));

    // Read through copies at a short path by a separate connection.
    QFile::remove(source);
    // Copied by its relative name to a short path, so a separate connection can read it there.
    QVERIFY(QFile::copy(Database, source));
    QCOMPARE(query(source, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), (QStringList{"Ana", "Berta", "Carla"}));
    QFile::remove(source);
    // The backup made by the save holds Bruno, the rows as they were before.
    QVERIFY(QFile::copy(Database + QStringLiteral(".bak"), source));
    QCOMPARE(query(source, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), (QStringList{"Ana", "Bruno", "Carla"}));
    // No unfinished backup copy is left beside the file.
    QVERIFY(!QFile::exists(Database + QStringLiteral(".bak.part")));
}

void DatabaseFaultsTest::crewFileSwappedUnderTheEditor_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("savedBefore"); // a first save made the backup before the swap

    QTest::newRow("another database renamed over it, after a first save") << "replaced" << true;
    QTest::newRow("deleted, after a first save") << "deleted" << true;
    QTest::newRow("renamed away, after a first save") << "renamed" << true;
    QTest::newRow("another database renamed over it, no backup yet") << "replaced" << false;
    QTest::newRow("deleted, no backup yet") << "deleted" << false;
}

void DatabaseFaultsTest::crewFileSwappedUnderTheEditor()
{
    QFETCH(QString, swap);
    QFETCH(bool, savedBefore);

    QTemporaryDir dir;
    const QString path = dir.filePath(Database);
    // A hard link to the opened file, so its bytes can still be read after the crew file's name is
    // replaced, deleted or renamed.
    const QString kept = dir.filePath(QStringLiteral("original.avm")); // a second name for the file opened
    const QString other = dir.filePath(QStringLiteral("other.avm"));
    QVERIFY(createCrewDatabase(path, threeAstronauts()));
    QVERIFY(createCrewDatabase(other, {{QStringLiteral("Outra")}}));
    // Made before the window opens, so both names point to the file the window opens.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0);

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // A first save that goes through. It makes the backup and leaves "Grava" disabled, and the
    // next cmdAdd starts a new edit.
    if (savedBefore) {
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
        c.Text3->setText(QStringLiteral("Primeira"));
        QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
        QVERIFY(watcher.boxes().isEmpty());
    }
    // Read once the first save is done, or before any save in the rows without one.
    const QByteArray backupBefore = fileBytes(path + QStringLiteral(".bak"));
    const QByteArray keptBefore = fileBytes(kept);
    const QByteArray otherBefore = fileBytes(other);
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(QStringLiteral("Segunda"));

    // The swap happens between the edit and "Grava", while the window still holds the file it
    // opened.
    if (swap == QLatin1String("replaced"))
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    else if (swap == QLatin1String("deleted"))
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(QFile::rename(path, path + QStringLiteral(".old")));
    // The save must notice that the name no longer leads to the file it opened.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);

    // Told what happened and what to do, not that the file is write-protected.
    QCOMPARE(watcher.boxes().size(), 1);
    const QString text = watcher.boxes().first().text;
    QVERIFY2(text.contains(QStringLiteral("3197")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("substituído, mudado de nome ou apagado")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("inicie-o de novo")), qPrintable(text));
    QVERIFY(!window->ended());
    QVERIFY(c.cmdUpdate->isEnabled());
    QCOMPARE(c.Text3->text(), QStringLiteral("Segunda"));
    // Nothing written: not to the file opened, not to the one now in its place, no backup of either.
    QCOMPARE(fileBytes(kept), keptBefore);
    // The database renamed into the crew file's place keeps its own bytes.
    if (swap == QLatin1String("replaced"))
        QCOMPARE(fileBytes(path), otherBefore);
    // The backup is not remade from either file.
    QCOMPARE(fileBytes(path + QStringLiteral(".bak")), backupBefore);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak.part")));
    // The opened file still holds the first save's name, or Ana when no save came before.
    QCOMPARE(query(kept, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")).first(),
        savedBefore ? QStringLiteral("Primeira") : QStringLiteral("Ana"));
}

ZYL_TEST_MAIN(DatabaseFaultsTest)
#include "tst_databasefaults.moc"
