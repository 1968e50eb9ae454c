// Hostile places for the photo browser, met through the window: odd file names, a directory of
// thousands of entries, symbolic link loops, a listed picture replaced by what is no picture. The
// window goes on and never waits; a picture that loads is the one selected, and "Grava" stores
// its exact bytes.
#include "CrewFixture.h"
#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/PictureBox.h"
#include "browser/DirectoryList.h"
#include "browser/DirectoryScan.h"
#include "browser/FileList.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

const QString NotFound = QStringLiteral("Não encontra o Ficheiro *.BMP");

// Writes a file under a name given as raw bytes, which need not be UTF-8.
bool writeRaw(const QByteArray &directory, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = directory + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Removes, when it goes, the files and then the folders made under raw names: QTemporaryDir
// names what it removes as text, and cannot remove a name that is not UTF-8.
class RawNames
{
public:
    RawNames() = default;
    ~RawNames()
    {
        for (const QByteArray &file : m_files)
            ::unlink(file.constData());
        for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder)
            ::rmdir(folder->constData());
    }
    RawNames(const RawNames &) = delete;
    RawNames &operator=(const RawNames &) = delete;

    bool writeFile(const QByteArray &directory, const QByteArray &name, const QByteArray &bytes)
    {
        m_files.append(directory + '/' + name);
        return writeRaw(directory, name, bytes);
    }
    bool makeFolder(const QByteArray &path)
    {
        m_folders.append(path);
        return ::mkdir(path.constData(), 0755) == 0;
    }

private:
    QByteArrayList m_files;
    QByteArrayList m_folders;
};

// The row of the file of that name, told by its bytes, not by how it shows.
int rowOf(const browser::FileList *list, const QByteArray &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->nameAt(row) == name)
            return row;
    }
    return -1;
}

// The row of the current directory's subdirectory of that name.
int subdirectoryRow(const browser::DirectoryList *list, const QByteArray &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->pathAt(row) == browser::childPath(list->path(), name))
            return row;
    }
    return -1;
}

void clickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Frees the window's thread should it ever wait in opening a FIFO, so that a hang fails the test
// instead of stopping it: once one step has gone on far longer than any step takes, it opens the
// FIFO for writing, which lets a reader waiting for a writer go on, and remembers that it had to.
class HangBreaker
{
public:
    explicit HangBreaker(const QString &fifo) : m_fifo(QFile::encodeName(fifo)), m_thread([this] { watch(); }) {}
    ~HangBreaker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    HangBreaker(const HangBreaker &) = delete;
    HangBreaker &operator=(const HangBreaker &) = delete;

    void stepBegins()
    {
        const std::lock_guard lock(m_mutex);
        m_stepBegan = std::chrono::steady_clock::now();
    }
    bool broke() const { return m_broke; }

private:
    static constexpr std::chrono::seconds LongestStep{5};

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() - m_stepBegan < LongestStep)
                continue;
            const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
                m_broke = true;
            }
        }
    }

    const QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_stepBegan = std::chrono::steady_clock::now();
    bool m_stop = false;
    std::atomic<bool> m_broke = false;
    std::thread m_thread;
};

} // namespace

class BadFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oddFileNames_data();
    void oddFileNames();
    void oddDirectoryNames_data();
    void oddDirectoryNames();
    void thousandsOfEntries();
    void symbolicLinkLoops();
    void listedPictureReplaced_data();
    void listedPictureReplaced();
    void gameFolderNamedInOtherBytes();

private:
    std::unique_ptr<app::ContactosISS> startIn(const QString &directory);
    void waitUntilListed(const app::ContactosISS &window);
};

void BadFilesTest::initTestCase()
{
    app::setUpApplication();
}

std::unique_ptr<app::ContactosISS> BadFilesTest::startIn(const QString &directory)
{
    if (!createCrewDatabase(directory + QStringLiteral("/stshv11.avm"), {{QStringLiteral("Ana"), makeBmp(3, 3, 0xff0000)}}))
        return nullptr;
    auto window = std::make_unique<app::ContactosISS>();
    window->start(directory);
    if (window->ended())
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void BadFilesTest::waitUntilListed(const app::ContactosISS &window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.controls().Dir1->isListing() && !window.controls().File1->isListing(), 20000);
}

void BadFilesTest::oddFileNames_data()
{
    // A name, and the name of another picture put beside it (or none).
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("neighbour");

    QTest::newRow("spaces") << QByteArray("  a picture  with spaces .bmp") << QByteArray();
    QTest::newRow("quotes") << QByteArray("O'Neil \"Buzz\" `x`.bmp") << QByteArray();
    QTest::newRow("newline and tab") << QByteArray("line\none\ttab.bmp") << QByteArray();
    QTest::newRow("wildcards and separators") << QByteArray("*?[a]\\back;.bmp") << QByteArray();
    QTest::newRow("percent and dollar") << QByteArray("%1 %s $HOME.bmp") << QByteArray();
    QTest::newRow("accents and CJK in UTF-8") << QByteArray("João 航天员 🚀.Bmp") << QByteArray();
    QTest::newRow("leading dash") << QByteArray("-rf.bmp") << QByteArray();
    QTest::newRow("Latin-1 bytes, not UTF-8") << QByteArray("Jo\xe3o.bmp") << QByteArray();
    QTest::newRow("stray continuation bytes") << QByteArray("bad\x80\xff\xfe.bmp") << QByteArray();
    // Both show as "m_\uFFFD.bmp": only the bytes tell them apart.
    QTest::newRow("not UTF-8, beside a file named as it shows")
        << QByteArray("m_\xff.bmp") << QByteArray("m_\xef\xbf\xbd.bmp");
    QTest::newRow("named as a name that is not UTF-8 shows, beside that one")
        << QByteArray("m_\xef\xbf\xbd.bmp") << QByteArray("m_\xff.bmp");
}

void BadFilesTest::oddFileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, neighbour);

    QTemporaryDir dir;
    RawNames made;
    const QByteArray picture = makeBmp(7, 5, 0x00ff00);
    QVERIFY(made.writeFile(QFile::encodeName(dir.path()), name, picture));
    if (!neighbour.isEmpty())
        QVERIFY(made.writeFile(QFile::encodeName(dir.path()), neighbour, makeBmp(9, 4, 0xff00ff)));
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();
    const int row = rowOf(c.File1, name);
    QVERIFY2(row >= 0, "the file is listed");
    QCOMPARE(c.File1->item(row)->text(), QFile::decodeName(name));
    QCOMPARE(c.File1->count(), neighbour.isEmpty() ? 1 : 2);

    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    clickRow(c.File1, row);
    QVERIFY(!window->ended());
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(c.Picture1->picture().size(), QSize(7, 5));
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(query(dir.filePath(QStringLiteral("stshv11.avm")), QStringLiteral("SELECT Foto FROM Disponiveis")),
        QStringList{QString::fromLatin1(picture.toHex())});
}

void BadFilesTest::oddDirectoryNames_data()
{
    // A folder's name, and the name of another folder put beside it (or none); each holds a
    // "foto.bmp" of its own.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("neighbour");

    QTest::newRow("Latin-1 bytes, not UTF-8") << QByteArray("Fot\xf5s") << QByteArray();
    QTest::newRow("not UTF-8, beside a folder named as it shows") << QByteArray("m_\xff") << QByteArray("m_\xef\xbf\xbd");
    QTest::newRow("named as a name that is not UTF-8 shows, beside that one") << QByteArray("m_\xef\xbf\xbd") << QByteArray("m_\xff");
}

void BadFilesTest::oddDirectoryNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, neighbour);

    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    RawNames made;
    const QByteArray picture = makeBmp(7, 5, 0x00ff00);
    QVERIFY(made.makeFolder(root + '/' + name));
    QVERIFY(made.writeFile(root + '/' + name, "foto.bmp", picture));
    if (!neighbour.isEmpty()) {
        QVERIFY(made.makeFolder(root + '/' + neighbour));
        QVERIFY(made.writeFile(root + '/' + neighbour, "foto.bmp", makeBmp(9, 4, 0xff00ff)));
    }
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();
    const int row = subdirectoryRow(c.Dir1, name);
    QVERIFY2(row >= 0, "the folder is listed");
    QCOMPARE(c.Dir1->item(row)->text().trimmed(), QFile::decodeName(name));

    clickRow(c.Dir1, row);
    QTest::keyClick(c.Dir1, Qt::Key_Return);
    waitUntilListed(*window);
    QCOMPARE(c.Dir1->path(), root + '/' + name);
    QCOMPARE(c.File1->path(), root + '/' + name);
    QCOMPARE(c.Text1->text(), QFile::decodeName(root + '/' + name));
    QCOMPARE(c.File1->count(), 1);
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    clickRow(c.File1, rowOf(c.File1, "foto.bmp"));
    QCOMPARE(c.Picture1->picture().size(), QSize(7, 5));
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(!window->ended());
    QCOMPARE(query(dir.filePath(QStringLiteral("stshv11.avm")), QStringLiteral("SELECT Foto FROM Disponiveis")),
        QStringList{QString::fromLatin1(picture.toHex())});
}

void BadFilesTest::thousandsOfEntries()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QByteArray picture = makeBmp(4, 9, 0x0000ff);
    constexpr int Files = 6000;
    constexpr int Directories = 3000;
    for (int i = 0; i < Files; ++i)
        QVERIFY(writeRaw(QFile::encodeName(dir.path()), QStringLiteral("foto %1.bmp").arg(i, 5, 10, QLatin1Char('0')).toUtf8(), picture));
    for (int i = 0; i < Directories; ++i)
        QVERIFY(root.mkdir(QStringLiteral("pasta %1").arg(i, 5, 10, QLatin1Char('0'))));
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();
    QCOMPARE(c.File1->count(), Files);
    QCOMPARE(c.Dir1->count(), QDir(dir.path()).absolutePath().count(u'/') + 1 + Directories);

    clickRow(c.File1, Files - 1);
    QCOMPARE(c.Picture1->picture().size(), QSize(4, 9));
    // Into the last subdirectory and back: each listing is whole again.
    const int last = c.Dir1->count() - 1;
    clickRow(c.Dir1, last);
    QTest::keyClick(c.Dir1, Qt::Key_Return);
    waitUntilListed(*window);
    QCOMPARE(c.File1->count(), 0);
    QCOMPARE(c.Text1->text(), QDir(dir.path()).absoluteFilePath(QStringLiteral("pasta 02999")));
    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(!window->ended());
}

void BadFilesTest::symbolicLinkLoops()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // "again" leads back to its own directory; "ping" and "pong" lead to each other, as do two pictures.
    QVERIFY(QFile::link(QStringLiteral("."), root.filePath(QStringLiteral("again"))));
    QVERIFY(QFile::link(QStringLiteral("pong"), root.filePath(QStringLiteral("ping"))));
    QVERIFY(QFile::link(QStringLiteral("ping"), root.filePath(QStringLiteral("pong"))));
    QVERIFY(QFile::link(QStringLiteral("y.bmp"), root.filePath(QStringLiteral("x.bmp"))));
    QVERIFY(QFile::link(QStringLiteral("x.bmp"), root.filePath(QStringLiteral("y.bmp"))));
    QVERIFY(writeRaw(QFile::encodeName(dir.path()), "real.bmp", makeBmp(5, 5, 0x123456)));
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();

    // Round and round the loop: every turn lists the same files under a longer path, until the
    // system refuses to follow so many links; that is reported and the lists stay where they were.
    QByteArray deepest;
    for (int turn = 0; turn < 45 && watcher.boxes().isEmpty(); ++turn) {
        const int again = subdirectoryRow(c.Dir1, QByteArray("again"));
        QVERIFY(again >= 0);
        deepest = c.Dir1->path();
        clickRow(c.Dir1, again);
        QTest::keyClick(c.Dir1, Qt::Key_Return);
        waitUntilListed(*window);
        QVERIFY(!window->ended());
        QVERIFY(rowOf(c.File1, QByteArray("real.bmp")) >= 0);
    }
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes().first().text.startsWith(QStringLiteral("Erro 75:")), qPrintable(watcher.boxes().first().text));
    QCOMPARE(c.Dir1->path(), deepest);
    QCOMPARE(c.File1->path(), deepest);
    QCOMPARE(c.Text1->text(), QFile::decodeName(deepest));

    // Links that lead only to each other name nothing: they are left out of both lists.
    QCOMPARE(subdirectoryRow(c.Dir1, QByteArray("ping")), -1);
    QCOMPARE(subdirectoryRow(c.Dir1, QByteArray("pong")), -1);
    QCOMPARE(rowOf(c.File1, QByteArray("x.bmp")), -1);
    QCOMPARE(rowOf(c.File1, QByteArray("y.bmp")), -1);
    clickRow(c.File1, rowOf(c.File1, QByteArray("real.bmp")));
    QCOMPARE(c.Picture1->picture().size(), QSize(5, 5));
    QVERIFY(!window->ended());
}

void BadFilesTest::listedPictureReplaced_data()
{
    // What takes the place of "foto.bmp" once it is listed: "pipe" is a FIFO beside it, and
    // "elsewhere/real.bmp" a picture like the one listed.
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("loads");

    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a link to a FIFO") << "link to fifo" << false;
    QTest::newRow("a directory") << "directory" << false;
    QTest::newRow("a link to a device") << "link to device" << false;
    QTest::newRow("a link to a picture elsewhere") << "link to picture" << true;
    QTest::newRow("a FIFO and a picture by turns, by another program") << "swap loop" << true;
}

void BadFilesTest::listedPictureReplaced()
{
    QFETCH(QString, replacement);
    QFETCH(bool, loads);

    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString listed = root.filePath(QStringLiteral("foto.bmp"));
    const QString pipe = root.filePath(QStringLiteral("pipe"));
    const QByteArray picture = makeBmp(7, 5, 0x00ff00);
    QVERIFY(writeRaw(QFile::encodeName(dir.path()), "foto.bmp", picture));
    QVERIFY(root.mkdir(QStringLiteral("elsewhere")));
    QVERIFY(writeRaw(QFile::encodeName(root.filePath(QStringLiteral("elsewhere"))), "real.bmp", picture));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();
    const int row = rowOf(c.File1, QByteArray("foto.bmp"));
    QVERIFY(row >= 0);
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);

    HangBreaker breaker(pipe);
    if (replacement == QLatin1String("swap loop")) {
        QProcess swapper;
        swapper.start(QStringLiteral(SWAP_LOOP), {dir.path(), QStringLiteral("foto.bmp"), root.filePath(QStringLiteral("elsewhere/real.bmp"))});
        QVERIFY(swapper.waitForReadyRead(10000) && swapper.readLine().trimmed() == "swapping");
        // Selected over and over: a window that checks the name and then opens it blindly meets
        // the FIFO in between within a few hundred turns.
        constexpr int Selections = 2000;
        int refused = 0;
        int loaded = 0;
        const QDeadlineTimer deadline(20000);
        while (refused + loaded < Selections && !deadline.hasExpired() && !breaker.broke()) {
            // The list follows the folder, so the name is looked up for each click, as a person
            // would; while the name is the FIFO the list may leave it out.
            const int at = rowOf(c.File1, QByteArray("foto.bmp"));
            if (at < 0) {
                QCoreApplication::processEvents();
                continue;
            }
            const qsizetype boxes = watcher.boxes().size();
            breaker.stepBegins();
            clickRow(c.File1, at);
            if (watcher.boxes().size() > boxes)
                ++refused;
            else
                ++loaded;
        }
        swapper.closeWriteChannel();
        QVERIFY(swapper.waitForFinished(10000));
        QCOMPARE(swapper.exitCode(), 0);
        QVERIFY2(!breaker.broke(), "the window waited in opening the FIFO");
        QVERIFY2(refused > 0 && loaded > 0, qPrintable(QStringLiteral("%1 refused, %2 loaded").arg(refused).arg(loaded)));
        for (const ShownBox &box : watcher.boxes())
            QCOMPARE(box.text, NotFound);
        QCOMPARE(c.Picture1->picture().size(), QSize(7, 5));
        QVERIFY(!window->ended());
        return;
    }

    QVERIFY(QFile::remove(listed));
    if (replacement == QLatin1String("fifo"))
        QCOMPARE(::link(QFile::encodeName(pipe).constData(), QFile::encodeName(listed).constData()), 0);
    else if (replacement == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(QStringLiteral("pipe"), listed));
    else if (replacement == QLatin1String("directory"))
        QVERIFY(root.mkdir(QStringLiteral("foto.bmp")));
    else if (replacement == QLatin1String("link to device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), listed));
    else
        QVERIFY(QFile::link(QStringLiteral("elsewhere/real.bmp"), listed));
    clickRow(c.File1, row);
    QVERIFY2(!breaker.broke(), "the window waited in opening the FIFO");
    QVERIFY(!window->ended());
    if (!loads) {
        QCOMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes().first().text, NotFound);
        QCOMPARE(c.Picture1->picture().size(), QSize(3, 3));
        return;
    }
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(c.Picture1->picture().size(), QSize(7, 5));
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(query(dir.filePath(QStringLiteral("stshv11.avm")), QStringLiteral("SELECT Foto FROM Disponiveis")),
        QStringList{QString::fromLatin1(picture.toHex())});
}

ZYL_TEST_MAIN(BadFilesTest)
// Started inside a game folder whose name is not UTF-8, the window lists that folder's pictures,
// as the system names it, without a message: the path Qt gives for the current directory has
// lost the byte.
void BadFilesTest::gameFolderNamedInOtherBytes()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/jogo\xff";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QVERIFY(createCrewDatabase(dir.filePath(QStringLiteral("stshv11.avm")), {{QStringLiteral("Ana"), makeBmp(3, 3, 0xff0000)}}));
    QCOMPARE(::rename(QFile::encodeName(dir.filePath(QStringLiteral("stshv11.avm"))).constData(), (folder + "/stshv11.avm").constData()), 0);
    QVERIFY(writeRaw(folder, "foto.bmp", makeBmp(7, 5, 0x00ff00)));
    const QString before = QDir::currentPath();
    QCOMPARE(::chdir(folder.constData()), 0);

    MessageBoxWatcher watcher;
    app::ContactosISS window;
    window.start(QDir::currentPath());
    const bool ended = window.ended();
    window.show();
    if (!ended)
        waitUntilListed(window);
    const int row = rowOf(window.controls().File1, QByteArray("foto.bmp"));
    window.close();
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(!ended);
    QCOMPARE(watcher.boxes().size(), 0);
    QVERIFY(row >= 0);
}

#include "tst_badfiles.moc"
