// The browser's logic without a display: patterns, one directory's listing, the scanner's
// readings, ancestors, drives.
#include "DeepFolder.h"
#include "browser/DirectoryScan.h"
#include "browser/DirectoryScanner.h"
#include "browser/FilePattern.h"
#include "browser/MountTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the file at path, or empties one already there, and writes bytes into it. A failed open
// is recorded as a test failure, but QVERIFY2 returns only from this helper, so the caller goes
// on.
void touch(const QString &path, const QByteArray &bytes = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Counts the times one directory is opened, as the kernel reports them.
class OpenCount
{
public:
    // The inotify descriptor is non-blocking, so the read loop in value() ends when no events are
    // left instead of waiting. If inotify_init1 fails, m_watch is -1, isValid() reports false and
    // the watch below is not added.
    explicit OpenCount(const QString &path) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too: the kernel merges like events that follow each other unread.
        ::inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    // Copying is deleted so that exactly one object owns the descriptor and closes it once.
    ~OpenCount() { ::close(m_watch); }
    OpenCount(const OpenCount &) = delete;
    OpenCount &operator=(const OpenCount &) = delete;

    // Checked by callers before they rely on value(), since a failed init would otherwise just
    // read as zero opens.
    bool isValid() const { return m_watch >= 0; }

    // Drains every event queued since the last call and adds new opens of the directory to
    // m_opens. The count is running, not per call: two calls around one open return 1 and then
    // still 1.
    int value()
    {
        char buffer[4096];
        ssize_t size = 0;
        while ((size = ::read(m_watch, buffer, sizeof buffer)) > 0) {
            // A record is taken only while a whole fixed header fits in what was read. Each header
            // is copied into an aligned local, not cast in place, because a record can start at
            // any byte of the char buffer.
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= size;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if ((event.mask & IN_OPEN) && event.len == 0) // the directory itself, not an entry in it
                    ++m_opens;
                // Each record is the header followed by event.len bytes of entry name. An event on
                // the directory itself has len 0 and advances by the header alone.
                at += ssize_t(sizeof event + event.len);
            }
        }
        return m_opens;
    }

private:
    int m_watch;
    // Opens counted so far, kept across calls to value() because each read consumes the events it
    // reports.
    int m_opens = 0;
};

} // namespace

class DirectoryScanTest : public QObject
{
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void scanSortsAndFilters();
    void scanFailure_data();
    void scanFailure();
    void scanOfUnreadableDirectoryFails();
    void scanOfADirectoryDeeperThanAPath();
    void scannerReadings_data();
    void scannerReadings();
    void ancestors_data();
    void ancestors();
    void mountTable_data();
    void mountTable();
    void driveOf_data();
    void driveOf();
};

// One pattern string holds several masks split by ';'. The rows show matching ignores case and
// must cover the whole name: ".bmp" matches because '*' may match nothing, while "a.bmp.txt" and
// "a.icon" do not.
void DirectoryScanTest::pattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("as the pattern writes it") << "a.Bmp" << true;
    QTest::newRow("lower case") << "a.bmp" << true;
    QTest::newRow("upper case") << "A.BMP" << true;
    QTest::newRow("second pattern") << "drawing.wMF" << true;
    QTest::newRow("third pattern") << "icon.ico" << true;
    QTest::newRow("several dots") << "my.photo.v2.bmp" << true;
    QTest::newRow("spaces") << "my photo.bmp" << true;
    QTest::newRow("extension alone") << ".bmp" << true;
    QTest::newRow("longer extension") << "a.icon" << false;
    QTest::newRow("pattern word inside") << "a.bmp.txt" << false;
    QTest::newRow("no dot") << "bmp" << false;
    QTest::newRow("other picture kind") << "a.png" << false;
}

void DirectoryScanTest::pattern()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(browser::FilePattern("*.Bmp;*.Wmf;*.Ico").matches(name), matches);
}

// Besides the pattern, the scan is expected to do several things. It hides dot-names, both
// ".hidden.bmp" and ".git". It lists every directory whatever its name, so "pics.bmp" is a
// directory here. It follows symlinks to their target's kind and drops a broken link. It sorts
// without regard to case, putting upper case first on a tie, as with "A.bmp" before "a.bmp".
void DirectoryScanTest::scanSortsAndFilters()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *name : {"b.BMP", "a.bmp", "A.bmp", "C.ico", "d.wmf", "e.txt", ".hidden.bmp", "Bmp"})
        touch(root.filePath(name));
    for (const char *name : {"Zeta", "alpha", "Beta", ".git", "pics.bmp"})
        QVERIFY(root.mkdir(name));
    QVERIFY(QFile::link(root.filePath("alpha"), root.filePath("linked")));
    QVERIFY(QFile::link(root.filePath("a.bmp"), root.filePath("linked.bmp")));
    QVERIFY(QFile::link(root.filePath("gone"), root.filePath("broken.bmp")));
    // A named pipe whose name matches the pattern; the expected file list leaves it out, so only
    // regular files count.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("pipe.bmp")).constData(), 0600), 0);

    browser::DirectoryContents contents;
    const base::Error error = browser::scanDirectory(QFile::encodeName(dir.path()), browser::FilePattern("*.Bmp;*.Wmf;*.Ico"), &contents);
    QVERIFY2(!error, qPrintable(error.description));
    // "linked" is a symlink to a directory and is listed with the subdirectories, not dropped as a
    // link.
    QCOMPARE(contents.subdirectories, (QByteArrayList{"alpha", "Beta", "linked", "pics.bmp", "Zeta"}));
    QCOMPARE(contents.files, (QByteArrayList{"A.bmp", "a.bmp", "b.BMP", "C.ico", "d.wmf", "linked.bmp"}));
    QCOMPARE(contents.subdirectoryTexts, (QStringList{"alpha", "Beta", "linked", "pics.bmp", "Zeta"}));
    QCOMPARE(contents.fileTexts, (QStringList{"A.bmp", "a.bmp", "b.BMP", "C.ico", "d.wmf", "linked.bmp"}));
}

// The editor started in a folder deeper than the system takes in one path lists it.
void DirectoryScanTest::scanOfADirectoryDeeperThanAPath()
{
    // The folder's relative path alone exceeds 4096 bytes, so opening it by its full path in one
    // call would not work. The scan is still expected to list it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray deep = testing_support::makeDeepFolder(QFile::encodeName(dir.path()), "foto.bmp");
    QVERIFY(deep.size() > 4096);
    browser::DirectoryContents contents;
    const base::Error error = browser::scanDirectory(QFile::encodeName(dir.path()) + '/' + deep, browser::FilePattern("*.Bmp"), &contents);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(contents.files, QByteArrayList{"foto.bmp"});
    // Removes the deep tree with an external rm, and the test requires rm to exit with 0.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()}), 0);
}

// A missing name, a regular file and a path through a regular file are all expected to give the
// same error number.
void DirectoryScanTest::scanFailure_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<int>("number");

    QTest::newRow("missing directory") << "missing" << int(base::PathNotFound);
    QTest::newRow("a file, not a directory") << "file.bmp" << int(base::PathNotFound);
    QTest::newRow("below a file") << "file.bmp/inner" << int(base::PathNotFound);
}

void DirectoryScanTest::scanFailure()
{
    QFETCH(QString, relativePath);
    QFETCH(int, number);

    QTemporaryDir dir;
    touch(dir.filePath("file.bmp"));
    const QString path = dir.filePath(relativePath);
    // Prefilled, so the last check shows that a failed scan leaves the earlier listing untouched.
    browser::DirectoryContents contents{{"kept"}, {"kept.bmp"}};
    const base::Error error = browser::scanDirectory(QFile::encodeName(path), browser::FilePattern("*.bmp"), &contents);
    QCOMPARE(error.number, number);
    // The error's description must name the path that failed, not only the kind of error.
    QVERIFY2(error.description.contains(path), qPrintable(error.description));
    QCOMPARE(browser::checkDirectory(QFile::encodeName(path)).number, number);
    QCOMPARE(contents.files, QByteArrayList{"kept.bmp"});
}

// An owner-write-only directory cannot be listed. Both scanDirectory and checkDirectory must
// report it as PermissionDenied, not as PathNotFound.
void DirectoryScanTest::scanOfUnreadableDirectoryFails()
{
    // The superuser reads the directory despite its mode, so the expected failure could not occur.
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    browser::DirectoryContents contents;
    QCOMPARE(browser::scanDirectory(QFile::encodeName(locked), browser::FilePattern("*"), &contents).number, int(base::PermissionDenied));
    QCOMPARE(browser::checkDirectory(QFile::encodeName(locked)).number, int(base::PermissionDenied));
    // Gives read and search rights back so that the temporary directory can be removed afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void DirectoryScanTest::scannerReadings_data()
{
    // Paths asked for in turn; "reading begun" lets the scanner start reading what was asked so
    // far and waits until it has opened "a", without delivering any answer.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("readingsOfA");

    // A second request for a path still waiting is merged into the first, even with another path
    // asked for in between, as in the second row.
    QTest::newRow("one path twice before the event loop runs: one reading")
        << QStringList{"a", "a"} << 1;
    QTest::newRow("two paths before the event loop runs: one reading each")
        << QStringList{"a", "b", "a"} << 1;
    // Here "a" is opened twice, yet the scanner emits only one answer for it, carrying the second
    // reading.
    QTest::newRow("asked again once its reading has begun: read again, the newer reading answers")
        << QStringList{"a", "reading begun", "a"} << 2;
}

void DirectoryScanTest::scannerReadings()
{
    QFETCH(QStringList, requests);
    QFETCH(int, readingsOfA);

    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath("a/sub") && root.mkpath("b") && root.mkpath("last"));
    touch(root.filePath("a/one.bmp"));
    touch(root.filePath("a/two.txt"));
    // Watching starts before the scanner exists, so every open of "a" by the scanner is counted.
    OpenCount opensOfA(root.filePath("a"));
    QVERIFY(opensOfA.isValid());
    browser::DirectoryScanner scanner(browser::FilePattern("*.bmp"));
    QSignalSpy answers(&scanner, &browser::DirectoryScanner::scanned);

    for (const QString &request : requests) {
        if (request != QLatin1String("reading begun")) {
            scanner.scan(QFile::encodeName(root.filePath(request)));
            continue;
        }
        // Delivers the queued calls already posted to the scanner, which hands it the requests
        // made so far. The loop then polls for up to ten seconds until "a" has been opened once.
        QCoreApplication::sendPostedEvents(&scanner, QEvent::MetaCall);
        const QDeadlineTimer deadline(10000);
        while (opensOfA.value() == 0 && !deadline.hasExpired())
            QThread::msleep(1);
        // Exactly one open at this point shows that the merged earlier requests caused a single
        // reading.
        QCOMPARE(opensOfA.value(), 1);
    }
    // One worker reads in order: once "last" is answered, every reading asked for before it is done.
    scanner.scan(QFile::encodeName(root.filePath("last")));
    // QTRY keeps the event loop running until the last answer belongs to "last". By the ordering
    // noted above, every earlier reading has then been answered or dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty() && answers.last().at(0).toByteArray() == QFile::encodeName(root.filePath("last")), 10000);

    QList<QList<QVariant>> answersForA;
    for (const QList<QVariant> &answer : answers) {
        if (answer.at(0).toByteArray() == QFile::encodeName(root.filePath("a")))
            answersForA << answer;
    }
    // Whatever the number of readings, only one answer for "a" may arrive. Its contents must match
    // the files on disk: "two.txt" is filtered out and "sub" is listed.
    QCOMPARE(answersForA.size(), 1);
    const auto contents = answersForA.first().at(1).value<browser::DirectoryContents>();
    QCOMPARE(contents.subdirectories, QByteArrayList{"sub"});
    QCOMPARE(contents.files, QByteArrayList{"one.bmp"});
    // Opens counted by the kernel equal the readings the row expects, 1 or 2.
    QCOMPARE(opensOfA.value(), readingsOfA);
}

void DirectoryScanTest::ancestors_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArrayList>("ancestors");

    QTest::newRow("root") << QByteArray("/") << QByteArrayList{"/"};
    QTest::newRow("two levels") << QByteArray("/a/b") << QByteArrayList{"/", "/a", "/a/b"};
    QTest::newRow("trailing separator") << QByteArray("/a/b/") << QByteArrayList{"/", "/a", "/a/b"};
    // Ancestors are worked out from the text alone. "//a//b/../c" collapses its doubled separators
    // and lets ".." remove "b", giving "/", "/a", "/a/c".
    QTest::newRow("doubled separators and dots") << QByteArray("//a//b/../c") << QByteArrayList{"/", "/a", "/a/c"};
}

void DirectoryScanTest::ancestors()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArrayList, ancestors);
    QCOMPARE(browser::ancestorsOf(path), ancestors);
}

// Each row gives a mountinfo text and the drives expected from it, in order. The labels come from
// the device-to-label map passed in at parse, or else from the mount's source field.
void DirectoryScanTest::mountTable_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QStringList>("mountPoints");
    QTest::addColumn<QStringList>("labels");

    const QByteArray desktop =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "22 27 0:21 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
        "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=100k\n"
        "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
        "26 23 0:24 / /dev/pts rw,relatime - devpts devpts rw,mode=600\n"
        "40 22 0:37 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n"
        "41 27 0:40 / /run rw,nosuid - tmpfs tmpfs rw,mode=755\n"
        "42 41 0:41 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw,mode=700\n"
        "50 27 8:3 / /home rw,relatime shared:30 - ext4 /dev/sda3 rw\n"
        "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
        "60 27 8:17 / /media/user/My\\040Photos rw,nosuid master:5 - vfat /dev/sdb1 rw,uid=1000\n"
        "61 42 0:50 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "62 27 0:51 / /tmp rw - tmpfs tmpfs rw\n";
    // "/proc", "/sys", "/dev", "/run" and everything below them are absent, while a tmpfs on
    // "/tmp" stays. "\040" in the mount point becomes a space. The list comes out sorted with "/"
    // first, although the root line sits in the middle of the text. "/dev/sda3" has no entry in
    // the label map, so its source is its label.
    QTest::newRow("desktop with a stick, root first")
        << desktop << QStringList{"/", "/home", "/media/user/My Photos", "/tmp"}
        << QStringList{"ROOT", "/dev/sda3", "PHOTOS", "tmpfs"};

    const QByteArray container =
        "100 90 0:60 / / rw,relatime - overlay overlay rw,lowerdir=/a:/b\n"
        "101 100 0:61 / /proc rw - proc proc rw\n"
        "102 100 254:0 /data /work rw - ext4 /dev/vda rw\n"
        "103 100 254:0 /x /work rw - ext4 /dev/vdb rw\n";
    // "/work" appears twice and yields one drive, labelled from the later line's source
    // "/dev/vdb". The overlay root has no mapped label, so its source "overlay" is used.
    QTest::newRow("container: overlay root, a place mounted twice")
        << container << QStringList{"/", "/work"} << QStringList{"overlay", "/dev/vdb"};
    // These lines are skipped: a word alone, an empty line, a line that ends after the filesystem
    // type with no source, and a line of too few fields. Only the complete root line is kept.
    QTest::newRow("broken lines are skipped")
        << QByteArray("garbage\n\n27 1 8:2 / / rw - ext4\n1 2 3 4\n27 1 8:2 / / rw - ext4 /dev/sda2 rw\n")
        << QStringList{"/"} << QStringList{"ROOT"};
}

void DirectoryScanTest::mountTable()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QStringList, mountPoints);
    QFETCH(QStringList, labels);

    const QList<browser::Drive> drives = browser::MountTable::parse(mountInfo, {{"/dev/sda2", "ROOT"}, {"/dev/sdb1", "PHOTOS"}});
    QStringList actualMountPoints;
    QStringList actualLabels;
    for (const browser::Drive &drive : drives)
        actualMountPoints << drive.mountPoint, actualLabels << drive.label;
    QCOMPARE(actualMountPoints, mountPoints);
    QCOMPARE(actualLabels, labels);
}

// The drive is the mount point that equals the path or is followed in it by a separator. The
// longest such match wins, so "/media/usb/dcim" gives "/media/usb" rather than "/media".
// "/homework" falls back to "/".
void DirectoryScanTest::driveOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("inside a mount") << "/home/user/pics" << "/home";
    QTest::newRow("the mount point itself") << "/home" << "/home";
    QTest::newRow("a name that only starts like a mount") << "/homework" << "/";
    QTest::newRow("nested mount wins") << "/media/usb/dcim" << "/media/usb";
    QTest::newRow("root") << "/" << "/";
}

void DirectoryScanTest::driveOf()
{
    QFETCH(QString, path);
    QFETCH(QString, mountPoint);
    const QList<browser::Drive> drives{{"/", "a"}, {"/home", "b"}, {"/media", "c"}, {"/media/usb", "d"}};
    QCOMPARE(browser::MountTable::driveOf(path, drives).mountPoint, mountPoint);
}

QTEST_GUILESS_MAIN(DirectoryScanTest)
#include "tst_directoryscan.moc"
