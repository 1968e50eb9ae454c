// The launcher's choice of game folder: what an argument names, and the folder remembered;
// and zylcrew-open itself, beside a stand-in for the editor that tells which folder it was
// started in, entering folders that are not named in UTF-8 or lie deeper than 4,096 bytes.
#include "DeepFolder.h"
#include "base/Error.h"
#include "launcher/GameFolderArgument.h"
#include "launcher/LastFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The device and inode of a folder, opened a name at a time from base.
QByteArray identity(const QByteArray &base, const QByteArray &relative)
{
    // Opening one name at a time with openat keeps every path handed to the kernel to a single
    // component, so the folder deeper than 4,096 bytes is reached where one whole path would fail
    // with ENAMETOOLONG.
    int folder = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &name : relative.split('/')) {
        // Empty names come from a leading, doubled or trailing slash; "game/" splits into "game"
        // and "", and the second is skipped.
        if (name.isEmpty())
            continue;
        // Once any step fails, folder is -1 and every later openat with a relative name fails too,
        // so the loop ends at -1 rather than at some other folder.
        const int inner = ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
    }
    struct stat status {};
    const bool known = folder >= 0 && ::fstat(folder, &status) == 0;
    ::close(folder);
    // A device of 2049 and an inode of 131 give "2049:131", the same form the editor script prints
    // with stat -c '%d:%i', so the two can be compared as bytes.
    return known ? QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino)) : QByteArray();
}

} // namespace

// The fixture is one temporary folder shared by all test functions, and init refills it before
// each one.
class LauncherTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void resolvesArgument_data();
    void resolvesArgument();
    void holdsCrewOnlyWithTheDatabaseFile();
    void remembersTheLastFolder();
    void rememberingIntoAnUnwritableFolderIsHarmless();
    void startsTheEditorInTheFolderGiven_data();
    void startsTheEditorInTheFolderGiven();

private:
    // The temporary folder's name is encoded to local 8-bit bytes and relative is appended
    // unchanged, so a name that is not UTF-8 never passes through QString.
    QByteArray path(const QByteArray &relative) const { return QFile::encodeName(m_dir.path()) + '/' + relative; }
    // A row's "deep" stands for the folder deeper than 4,096 bytes.
    QByteArray deepened(QByteArray relative) const { return relative.replace("deep", m_deep); }

    // The folder lives as long as the test object, so what init and earlier tests create stays for
    // later tests.
    QTemporaryDir m_dir;
    QByteArray m_deep; // relative to m_dir, over 4,096 bytes, with a crew database
};

// Every step tolerates what an earlier run left behind: mkpath, EEXIST, and O_CREAT without
// O_EXCL.
void LauncherTest::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("game")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pasta com espaços")));
    // The folder is made with mkdir from raw bytes, since its name is not UTF-8 and could not be
    // given to QDir as text.
    QVERIFY(::mkdir(path("jogo \xe9").constData(), 0700) == 0 || errno == EEXIST);
    // Both spellings of the database name must exist side by side, which needs a case-sensitive
    // file system; outra.avm is a database with the wrong name.
    for (const char *file : {"game/stshv11.avm", "game/STSHV11.AVM", "game/outra.avm",
                             "pasta com espaços/stshv11.avm", "jogo \xe9/stshv11.avm"}) {
        const int database = ::open(path(file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(database >= 0);
        ::close(database);
    }
    // Only the first init builds the deep folder; later calls reuse the name kept in m_deep.
    if (m_deep.isEmpty())
        m_deep = testing_support::makeDeepFolder(QFile::encodeName(m_dir.path()), "stshv11.avm");
    QVERIFY(m_deep.size() > 4096);
}

void LauncherTest::cleanupTestCase()
{
    // Deeper than QDir removes.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir.path()}), 0);
}

// errorNumber holds a base error as an int so it can be compared with error.number; folder is
// relative to the temporary folder.
void LauncherTest::resolvesArgument_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QByteArray>("folder");

    QTest::newRow("a folder") << QByteArray("game") << int(base::NoError) << QByteArray("game");
    QTest::newRow("a folder named with a trailing slash") << QByteArray("game/") << int(base::NoError) << QByteArray("game");
    QTest::newRow("the crew database in a folder") << QByteArray("game/stshv11.avm") << int(base::NoError) << QByteArray("game");
    QTest::newRow("the crew database in a folder with spaces and accents")
        << QByteArray("pasta com espaços/stshv11.avm") << int(base::NoError) << QByteArray("pasta com espaços");
    QTest::newRow("a folder named in Latin-1, not UTF-8") << QByteArray("jogo \xe9") << int(base::NoError) << QByteArray("jogo \xe9");
    QTest::newRow("the crew database in a folder named in Latin-1")
        << QByteArray("jogo \xe9/stshv11.avm") << int(base::NoError) << QByteArray("jogo \xe9");
    QTest::newRow("a folder deeper than 4,096 bytes") << QByteArray("deep") << int(base::NoError) << QByteArray("deep");
    QTest::newRow("the crew database deeper than 4,096 bytes")
        << QByteArray("deep/stshv11.avm") << int(base::NoError) << QByteArray("deep");
    // "pasta com espaços/.." leads back to the temporary folder, which has no database; the empty
    // folder makes path() yield that folder with a trailing slash.
    QTest::newRow("a folder without a crew database, for the editor to report")
        << QByteArray("pasta com espaços/..") << int(base::NoError) << QByteArray("");
    // STSHV11.AVM exists on disk, yet the name must match byte for byte.
    QTest::newRow("the name in capitals, which the editor would not open")
        << QByteArray("game/STSHV11.AVM") << int(base::BadFileName) << QByteArray();
    QTest::newRow("another file") << QByteArray("game/outra.avm") << int(base::BadFileName) << QByteArray();
    QTest::newRow("a missing file in a folder") << QByteArray("game/nada.avm") << int(base::FileNotFound) << QByteArray();
    QTest::newRow("a missing folder") << QByteArray("nenhuma/stshv11.avm") << int(base::PathNotFound) << QByteArray();
}

// Success is checked by device and inode, not by text, so a resolved path spelled without the
// trailing slash, "..", or the file name still matches.
void LauncherTest::resolvesArgument()
{
    QFETCH(QByteArray, argument);
    QFETCH(int, errorNumber);
    QFETCH(QByteArray, folder);
    argument = deepened(argument);
    folder = deepened(folder);

    QByteArray resolved;
    const base::Error error = launcher::GameFolderArgument::resolve(path(argument), &resolved);
    QCOMPARE(error.number, errorNumber);
    if (error) {
        QVERIFY(resolved.isEmpty());
        // The description names what was given, so that the player sees which path is at fault.
        QVERIFY2(error.description.contains(QFile::decodeName(path(argument))), qPrintable(error.description));
        return;
    }
    QVERIFY(resolved.startsWith('/'));
    const QByteArray root("/");
    // Both sides are walked from the root with the leading slash dropped, because the deep paths
    // are too long to open in one call.
    QCOMPARE(identity(root, resolved.sliced(1)), identity(root, path(folder).sliced(1)));
    // Every successful row must name a folder holding the database, except the row whose folder is
    // empty.
    QVERIFY(launcher::GameFolderArgument::holdsCrew(resolved) || folder.isEmpty());
}

void LauncherTest::holdsCrewOnlyWithTheDatabaseFile()
{
    QVERIFY(launcher::GameFolderArgument::holdsCrew(path("game")));
    QVERIFY(!launcher::GameFolderArgument::holdsCrew(QFile::encodeName(m_dir.path())));
    // This makes "sub" with a folder named stshv11.avm inside it, so only the name matches and the
    // entry is not a file.
    QVERIFY(QDir(QFile::decodeName(path("game"))).mkpath(QStringLiteral("sub/stshv11.avm")));
    QVERIFY2(!launcher::GameFolderArgument::holdsCrew(path("game/sub")), "a folder is no database");
}

// Each value is read back by a fresh LastFolder, so the value must come from the file and not from
// the instance that wrote it.
void LauncherTest::remembersTheLastFolder()
{
    const QString config = QFile::decodeName(path("config"));
    const launcher::LastFolder last(config);
    QCOMPARE(last.fileName(), QDir(config).filePath(QStringLiteral("zylcrew/zylcrew-open.conf")));
    QVERIFY(last.read().isEmpty());

    for (const QByteArray &game : {path("pasta com espaços"), path("game"), path("jogo \xe9"), path(m_deep)}) {
        last.write(game);
        QVERIFY(QFileInfo(last.fileName()).isFile());
        QCOMPARE(launcher::LastFolder(config).read(), game);
    }

    // A value with an encoded NUL is no path: not the folder named by the bytes before it.
    QFile file(last.fileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The path is percent-encoded with '/' kept, so spaces and non-UTF-8 bytes are written as
    // escapes; %00 then puts a NUL inside the value.
    file.write("lastGameFolder=" + path("game").toPercentEncoding("/") + "%00/../elsewhere\n");
    file.close();
    QVERIFY(launcher::LastFolder(config).read().isEmpty());
}

// No zylcrew folder can be made inside a regular file, so the write must leave no settings file
// and must not replace the blocker.
void LauncherTest::rememberingIntoAnUnwritableFolderIsHarmless()
{
    // The configuration folder is a file: nothing can be kept, and nothing is read back.
    QFile blocker(QFile::decodeName(path("config-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const launcher::LastFolder last(blocker.fileName());
    last.write(path("game"));
    QVERIFY(!QFileInfo::exists(last.fileName()));
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

// An empty argument runs the launcher with no argument, leaving only the remembered folder;
// settings is empty for no file, "fifo" for a FIFO, or else a folder to remember.
void LauncherTest::startsTheEditorInTheFolderGiven_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("settings"); // what the remembered folder's file is
    QTest::addColumn<QByteArray>("folder");

    QTest::newRow("a folder named in Latin-1") << QByteArray("jogo \xe9") << QByteArray() << QByteArray("jogo \xe9");
    QTest::newRow("the crew database in a folder named in Latin-1")
        << QByteArray("jogo \xe9/stshv11.avm") << QByteArray() << QByteArray("jogo \xe9");
    QTest::newRow("a folder deeper than 4,096 bytes") << QByteArray("deep") << QByteArray() << QByteArray("deep");
    QTest::newRow("remembered: a folder deeper than 4,096 bytes") << QByteArray() << QByteArray("deep") << QByteArray("deep");
    QTest::newRow("remembered: a folder named in Latin-1")
        << QByteArray() << QByteArray("jogo \xe9") << QByteArray("jogo \xe9");
    // Opening a FIFO with no writer blocks, so this row passes only if the launcher finishes
    // within the wait and leaves the FIFO in place.
    QTest::newRow("the settings file a FIFO") << QByteArray("game") << QByteArray("fifo") << QByteArray("game");
}

void LauncherTest::startsTheEditorInTheFolderGiven()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, folder);
    argument = deepened(argument);
    folder = deepened(folder);

    // The launcher starts the "zylcrew" beside it: here, a script that tells the folder it is in.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    const QString launcherCopy = QFile::decodeName(path("bin/zylcrew-open"));
    // The copy is made only once and persists, because each row reuses the same temporary folder.
    QVERIFY(QFileInfo::exists(launcherCopy) || QFile::copy(QStringLiteral(ZYLCREW_OPEN), launcherCopy));
    const QString marker = QFile::decodeName(path("started-in"));
    QFile editor(QFile::decodeName(path("bin/zylcrew")));
    QVERIFY(editor.open(QIODevice::WriteOnly));
    // The script writes the device and inode of its working folder to $MARKER, in the form
    // identity returns.
    editor.write("#!/bin/sh\nexec stat -L -c '%d:%i' . > \"$MARKER\"\n");
    editor.close();
    QVERIFY(editor.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    const QString config = QFile::decodeName(path("config"));
    QVERIFY(QDir(config).mkpath(QStringLiteral("zylcrew")));
    const QByteArray settingsFile = path("config/zylcrew/zylcrew-open.conf");
    // A settings file from an earlier row is removed; the result is ignored since there may be
    // none.
    QFile::remove(QFile::decodeName(settingsFile));
    if (settings == "fifo")
        QCOMPARE(::mkfifo(settingsFile.constData(), 0600), 0);
    else if (!settings.isEmpty())
        launcher::LastFolder(config).write(path(deepened(settings)));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME points LastFolder at the test's config folder; the display variables are
    // removed so no graphical session from the environment is available.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("MARKER"), marker);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir.path());
    // The argument goes as its bytes, which need not be text, through the shell and a file.
    QFile argumentFile(QFile::decodeName(path("argument")));
    QVERIFY(argumentFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    argumentFile.write(argument);
    argumentFile.close();
    // The launcher copy is passed as $0, and the quoted "$(cat argument)" makes the argument's
    // bytes one word; an empty argument runs the launcher with no argument at all.
    const QString command = argument.isEmpty() ? QStringLiteral("exec \"$0\"") : QStringLiteral("exec \"$0\" \"$(cat argument)\"");
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, launcherCopy});
    // A timeout returns false; the process is then killed so it does not outlive the test.
    const bool finished = process.waitForFinished(20000);
    if (!finished)
        process.kill();
    QVERIFY2(finished, "the launcher is still waiting");
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll().trimmed(), identity(QFile::encodeName(m_dir.path()), folder));
    if (settings == "fifo") {
        struct stat status {};
        // lstat is used so the entry itself is checked; the FIFO must still be there and not
        // replaced by a regular file.
        QVERIFY(::lstat(settingsFile.constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    }
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(LauncherTest)
#include "tst_launcher.moc"
