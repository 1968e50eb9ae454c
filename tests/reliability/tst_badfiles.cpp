// Hostile places for the photo browser, met through the window: odd file names, a directory of
// thousands of entries, symbolic link loops. The window goes on; a picture that loads is the
// one selected, and "Grava" stores its exact bytes.
#include "CrewFixture.h"
#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/PictureBox.h"
#include "browser/DirectoryList.h"
#include "browser/FileList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace testing_support;

namespace {

const QString NotFound = QStringLiteral("Não encontra o Ficheiro *.BMP");

// Writes a file under a name given as raw bytes, which need not be UTF-8.
bool writeRaw(const QString &directory, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(directory) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

int rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}

// The row of the current directory's subdirectory of that name.
int subdirectoryRow(const browser::DirectoryList *list, const QString &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->pathAt(row) == list->path() + u'/' + name)
            return row;
    }
    return -1;
}

void clickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

class BadFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oddFileNames_data();
    void oddFileNames();
    void thousandsOfEntries();
    void symbolicLinkLoops();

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
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("loads");

    QTest::newRow("spaces") << QByteArray("  a picture  with spaces .bmp") << true;
    QTest::newRow("quotes") << QByteArray("O'Neil \"Buzz\" `x`.bmp") << true;
    QTest::newRow("newline and tab") << QByteArray("line\none\ttab.bmp") << true;
    QTest::newRow("wildcards and separators") << QByteArray("*?[a]\\back;.bmp") << true;
    QTest::newRow("percent and dollar") << QByteArray("%1 %s $HOME.bmp") << true;
    QTest::newRow("accents and CJK in UTF-8") << QByteArray("João 航天员 🚀.Bmp") << true;
    QTest::newRow("leading dash") << QByteArray("-rf.bmp") << true;
    // Qt reads file names as UTF-8; one that is not cannot be named again to open it.
    QTest::newRow("Latin-1 bytes, not UTF-8") << QByteArray("Jo\xe3o.bmp") << false;
    QTest::newRow("stray continuation bytes") << QByteArray("bad\x80\xff\xfe.bmp") << false;
}

void BadFilesTest::oddFileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, loads);

    QTemporaryDir dir;
    const QByteArray picture = makeBmp(7, 5, 0x00ff00);
    QVERIFY(writeRaw(dir.path(), name, picture));
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();
    const int row = rowOf(c.File1, QFile::decodeName(name));
    QVERIFY2(row >= 0, "the file is listed");

    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    clickRow(c.File1, row);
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

void BadFilesTest::thousandsOfEntries()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QByteArray picture = makeBmp(4, 9, 0x0000ff);
    constexpr int Files = 6000;
    constexpr int Directories = 3000;
    for (int i = 0; i < Files; ++i)
        QVERIFY(writeRaw(dir.path(), QStringLiteral("foto %1.bmp").arg(i, 5, 10, QLatin1Char('0')).toUtf8(), picture));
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
    QVERIFY(writeRaw(dir.path(), "real.bmp", makeBmp(5, 5, 0x123456)));
    MessageBoxWatcher watcher;
    auto window = startIn(dir.path());
    QVERIFY(window);
    waitUntilListed(*window);
    const app::WindowDesign &c = window->controls();

    // Round and round the loop: every turn lists the same files under a longer path, until the
    // system refuses to follow so many links; that is reported and the lists stay where they were.
    QString deepest;
    for (int turn = 0; turn < 45 && watcher.boxes().isEmpty(); ++turn) {
        const int again = subdirectoryRow(c.Dir1, QStringLiteral("again"));
        QVERIFY(again >= 0);
        deepest = c.Dir1->path();
        clickRow(c.Dir1, again);
        QTest::keyClick(c.Dir1, Qt::Key_Return);
        waitUntilListed(*window);
        QVERIFY(!window->ended());
        QVERIFY(rowOf(c.File1, QStringLiteral("real.bmp")) >= 0);
    }
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes().first().text.startsWith(QStringLiteral("Erro 75:")), qPrintable(watcher.boxes().first().text));
    QCOMPARE(c.Dir1->path(), deepest);
    QCOMPARE(c.File1->path(), deepest);
    QCOMPARE(c.Text1->text(), QDir::toNativeSeparators(deepest));

    // Links that lead only to each other name nothing: they are left out of both lists.
    QCOMPARE(subdirectoryRow(c.Dir1, QStringLiteral("ping")), -1);
    QCOMPARE(subdirectoryRow(c.Dir1, QStringLiteral("pong")), -1);
    QCOMPARE(rowOf(c.File1, QStringLiteral("x.bmp")), -1);
    QCOMPARE(rowOf(c.File1, QStringLiteral("y.bmp")), -1);
    clickRow(c.File1, rowOf(c.File1, QStringLiteral("real.bmp")));
    QCOMPARE(c.Picture1->picture().size(), QSize(5, 5));
    QVERIFY(!window->ended());
}

ZYL_TEST_MAIN(BadFilesTest)
#include "tst_badfiles.moc"
