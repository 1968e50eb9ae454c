// The browser's lists and handlers on a temporary directory tree, on the offscreen platform.
#include "browser/DirectoryList.h"
#include "browser/DirectoryScanner.h"
#include "browser/DriveList.h"
#include "browser/FileList.h"
#include "browser/PhotoBrowser.h"
#include "pictures/writers/BmpWriter.h"
#include "pictures/writers/IcoWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <utility>

using namespace pictures::writers;

namespace {

// Starting text of the pattern box; tests that expect the box to stay untouched compare against
// it, while driveChangeRunsHandlersInOrder shows the box taking the new path.
const QString InitialText = QStringLiteral("*.Bmp; *.Wmf; *.Ico");

// Writes the bytes to a new or truncated file; QVERIFY2 returns only from this helper, so a failed
// open is recorded with the path but the calling test carries on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// A 2×2, 24-bit bitmap: each row has 6 pixel bytes padded to 8, so the two rows need exactly the
// 16 bytes given.
QByteArray smallBitmap()
{
    return bmpFile(infoHeader({2, 2, 24}), {}, QByteArray(16, '\x55'));
}

// A 4×4 icon holding one 32-bit image in a single opaque colour; fileClickLoadsThePicture checks
// this 4×4 size after loading.
QByteArray smallIcon()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    return iconFile({iconImage32(image)});
}

// Row texts of a list widget, trimmed so comparisons ignore leading and trailing whitespace in
// item text.
QStringList texts(const QListWidget *list)
{
    QStringList all;
    for (int row = 0; row < list->count(); ++row)
        all << list->item(row)->text().trimmed();
    return all;
}

// The full native path behind each row of the directory list, whereas texts gives only what a row
// shows, the last name.
QByteArrayList paths(const browser::DirectoryList *list)
{
    QByteArrayList all;
    for (int row = 0; row < list->count(); ++row)
        all << list->pathAt(row);
    return all;
}

// Converts a path to the local 8-bit file-name encoding, the form in which the lists take and
// report paths as QByteArray.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

class PhotoBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsCarryTheirNamesAndColours();
    void directoryListShowsAncestorsThenSubdirectories();
    void directoryListOpensOnDoubleClickOrEnterOnly();
    void fileListFiltersAndSorts();
    void fileListReportsMouseAndKeyboardSelection();
    void manyFilesFillInCompletely();
    void fileListFollowsItsDirectory_data();
    void fileListFollowsItsDirectory();
    void changeWhileFillingIsNotLost();

    void startRunsNoHandler();
    void driveChangeRunsHandlersInOrder();
    void oneReadingFillsBothLists();
    void fileClickLoadsThePicture();
    void fileClickFailure_data();
    void fileClickFailure();
    void fileInRootGetsDoubledSeparator();
    void unreadablePlaceKeepsTheLastPath_data();
    void unreadablePlaceKeepsTheLastPath();
    void unreadableDirectoryKeepsTheLastPath();
    void vanishedDirectoryIsReportedOnce();

private:
    void waitUntilListed();

    // Made in init and deleted in cleanup, so every test function starts on a fresh tree.
    QTemporaryDir *m_tree = nullptr;
    // Parent of every widget below and of the browser, so deleting it in cleanup removes them all
    // at once.
    QWidget *m_window = nullptr;
    browser::DriveList *m_drive1 = nullptr;
    browser::DirectoryList *m_dir1 = nullptr;
    browser::FileList *m_file1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    // Joins the three lists and the pattern box; tests drive it through start and through the
    // lists' signals.
    browser::PhotoBrowser *m_browser = nullptr;
};

// QtTest runs this before each test function; later tests rely on the exact names made here and on
// their sorted order.
void PhotoBrowserTest::init()
{
    // tree/Pics: pictures and others; tree/Pics/{alpha,Beta,.hidden}; tree/Other
    m_tree = new QTemporaryDir;
    QVERIFY(m_tree->isValid());
    const QDir root(m_tree->path());
    // All four directories must exist; the hidden one checks that dot-directories stay out of the
    // directory list.
    QVERIFY(root.mkpath("Pics/alpha") && root.mkpath("Pics/Beta") && root.mkpath("Pics/.hidden") && root.mkpath("Other"));
    write(root.filePath("Pics/b.BMP"), smallBitmap());
    write(root.filePath("Pics/a.bmp"), smallBitmap());
    write(root.filePath("Pics/C.Ico"), smallIcon());
    // Matches *.Wmf by name but is not a metafile; fileClickFailure expects InvalidPicture when it
    // is clicked.
    write(root.filePath("Pics/junk.wmf"), "not a metafile");
    write(root.filePath("Pics/notes.txt"), "text");
    // Hidden, so it must be left out although its extension matches.
    write(root.filePath("Pics/.secret.bmp"), smallBitmap());
    write(root.filePath("Other/z.ico"), smallIcon());

    m_window = new QWidget;
    m_drive1 = new browser::DriveList(m_window);
    m_dir1 = new browser::DirectoryList(m_window);
    m_file1 = new browser::FileList(m_window);
    m_text1 = new QLineEdit(InitialText, m_window);
    // Fixed sizes give every item a visible rectangle for the mouse clicks to aim at.
    m_dir1->setGeometry(0, 0, 200, 400);
    m_file1->setGeometry(200, 0, 200, 400);
    m_browser = new browser::PhotoBrowser(m_drive1, m_dir1, m_file1, m_text1, m_window);
    m_window->show();
    // Mouse and key events need a shown, exposed window, also on the offscreen platform.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// QtTest runs this after each test function, also after a failed one.
void PhotoBrowserTest::cleanup()
{
    // The lists and the browser go first, before the tree they point at is removed.
    delete m_window;
    // Restores the bits unreadableDirectoryKeepsTheLastPath took away, so QTemporaryDir can delete
    // the directory; in other tests it does not exist and the call just fails.
    if (m_tree)
        QFile::setPermissions(m_tree->filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    delete m_tree;
    m_tree = nullptr;
}

// Listing runs through the event loop; QTRY_VERIFY keeps spinning it until both lists report they
// are done, failing after its default timeout.
void PhotoBrowserTest::waitUntilListed()
{
    QTRY_VERIFY(!m_dir1->isListing() && !m_file1->isListing());
}

// Both the colours and the object names are checked on all three lists.
void PhotoBrowserTest::listsCarryTheirNamesAndColours()
{
    const QColor text(0xC0, 0xFF, 0xFF);
    for (QWidget *list : std::initializer_list<QWidget *>{m_drive1, m_dir1, m_file1}) {
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(list->palette().color(QPalette::Text), text);
    }
    QCOMPARE(m_drive1->objectName(), "Drive1");
    QCOMPARE(m_dir1->objectName(), "Dir1");
    QCOMPARE(m_file1->objectName(), "File1");
}

// ancestorsOf(pics) ends with pics itself, which is why the last three shown names are Pics,
// alpha, Beta; the children follow in case-insensitive order, alpha before Beta though 'B' sorts
// before 'a' by byte, and .hidden is left out.
void PhotoBrowserTest::directoryListShowsAncestorsThenSubdirectories()
{
    const QByteArray pics = native(m_tree->filePath("Pics"));
    QVERIFY(m_dir1->setPath(pics));
    waitUntilListed();
    QByteArrayList expected = browser::ancestorsOf(pics);
    expected << pics + "/alpha" << pics + "/Beta";
    QCOMPARE(paths(m_dir1), expected);
    QCOMPARE(texts(m_dir1).mid(expected.size() - 3), (QStringList{"Pics", "alpha", "Beta"}));
    // The current row is the path itself, not one of its children.
    QCOMPARE(m_dir1->pathAt(m_dir1->currentRow()), pics);

    // Every row has its folder picture: an open folder for the path, a closed one below it.
    const auto picture = [this](int row) { return m_dir1->item(row)->icon().pixmap(16, 16).toImage(); };
    // With n ancestors, Pics included, expected has n + 2 entries, so alpha sits at n and Pics at
    // n - 1.
    const int firstChild = int(expected.size()) - 2;
    for (int row = 0; row < m_dir1->count(); ++row)
        QVERIFY2(!picture(row).isNull() && picture(row).pixelColor(8, 10).alpha() == 255, qPrintable(QString::number(row)));
    // The root row and the Pics row share the open picture; the two children share the closed one.
    QCOMPARE(picture(0), picture(firstChild - 1));
    QCOMPARE(picture(firstChild), picture(firstChild + 1));
    QVERIFY(picture(0) != picture(firstChild));
}

// A single click only moves the current row; opening takes a double click or Return, and each
// emits pathChanged once.
void PhotoBrowserTest::directoryListOpensOnDoubleClickOrEnterOnly()
{
    const QByteArray pics = native(m_tree->filePath("Pics"));
    QVERIFY(m_dir1->setPath(pics));
    waitUntilListed();
    QSignalSpy changes(m_dir1, &browser::DirectoryList::pathChanged);
    // Children follow the ancestors, so the first child, alpha, sits at the index equal to the
    // number of ancestors.
    const int alpha = int(browser::ancestorsOf(pics).size());

    const QPoint alphaCentre = m_dir1->visualItemRect(m_dir1->item(alpha)).center();
    QTest::mouseClick(m_dir1->viewport(), Qt::LeftButton, {}, alphaCentre);
    QCOMPARE(m_dir1->currentRow(), alpha);
    QCOMPARE(m_dir1->path(), pics);
    QCOMPARE(changes.count(), 0);

    QTest::mouseDClick(m_dir1->viewport(), Qt::LeftButton, {}, alphaCentre);
    QCOMPARE(m_dir1->path(), pics + "/alpha");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().at(0).toByteArray(), pics + "/alpha");

    // Opening alpha started a new listing, which must end before its rows can be used.
    waitUntilListed();
    // The ancestors of alpha are those of Pics plus alpha, so alpha keeps its index and Pics sits
    // one row above.
    m_dir1->setCurrentRow(alpha - 1); // the parent, Pics
    QTest::keyClick(m_dir1, Qt::Key_Return);
    QCOMPARE(m_dir1->path(), pics);
    QCOMPARE(changes.count(), 2);
}

// The file list alone keeps only a.bmp, b.BMP, C.Ico and junk.wmf: extension case does not matter,
// notes.txt and the hidden .secret.bmp are dropped, and names sort case-insensitively.
void PhotoBrowserTest::fileListFiltersAndSorts()
{
    QVERIFY(m_file1->setPath(native(m_tree->filePath("Pics"))));
    waitUntilListed();
    QCOMPARE(texts(m_file1), (QStringList{"a.bmp", "b.BMP", "C.Ico", "junk.wmf"}));
}

// fileClicked fires on each change of selection, by mouse or keyboard, carrying the bare file
// name.
void PhotoBrowserTest::fileListReportsMouseAndKeyboardSelection()
{
    QVERIFY(m_file1->setPath(native(m_tree->filePath("Pics"))));
    waitUntilListed();
    QSignalSpy clicks(m_file1, &browser::FileList::fileClicked);

    // Row 1 of the sorted list is b.BMP.
    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, m_file1->visualItemRect(m_file1->item(1)).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.last().at(0).toByteArray(), "b.BMP");

    QTest::keyClick(m_file1, Qt::Key_Down);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.last().at(0).toByteArray(), "C.Ico");
    QCOMPARE(m_file1->fileName(), "C.Ico");

    // End moves from C.Ico to junk.wmf, the third signal; the count proves the extra Down at the
    // end emits nothing.
    QTest::keyClick(m_file1, Qt::Key_End);
    QTest::keyClick(m_file1, Qt::Key_Down); // already at the end: nothing new is selected
    QCOMPARE(clicks.count(), 3);
    QCOMPARE(clicks.last().at(0).toByteArray(), "junk.wmf");
}

// 3000 matching files interleaved with 3000 that do not match; five-digit zero padding makes name
// order equal creation order, so expected is already sorted, and the alternating BMP and ico
// endings check that case is ignored.
void PhotoBrowserTest::manyFilesFillInCompletely()
{
    const QDir many(m_tree->filePath("Many"));
    QVERIFY(many.mkpath("."));
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QString name = QString("p%1.%2").arg(i, 5, 10, QChar('0')).arg(i % 2 ? "BMP" : "ico");
        write(many.filePath(name), {});
        expected << name;
        write(many.filePath(QString("skip%1.txt").arg(i)), {});
    }
    QVERIFY(m_file1->setPath(native(many.path())));
    // The spy is made after setPath, so the test relies on listed arriving only through the event
    // loop, which wait runs for up to ten seconds.
    QSignalSpy listed(m_file1, &browser::FileList::listed);
    QVERIFY(listed.wait(10000));
    QCOMPARE(texts(m_file1), expected);
}

// An empty created, removed or renamedFrom skips that step; an empty selectedAfter means nothing
// stays selected once the selected file is gone or no longer matches.
void PhotoBrowserTest::fileListFollowsItsDirectory_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("renamedFrom");
    QTest::addColumn<QString>("renamedTo");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("selectedAfter");

    QTest::newRow("added") << "b.BMP" << "d.ico" << "" << "" << ""
                           << QStringList{"a.bmp", "b.BMP", "C.Ico", "d.ico", "junk.wmf"} << "b.BMP";
    // 0.wmf sorts first and shifts every row down, so keeping junk.wmf selected shows the
    // selection follows the name, not the row.
    QTest::newRow("added before the selection") << "junk.wmf" << "0.wmf" << "" << "" << ""
                                                << QStringList{"0.wmf", "a.bmp", "b.BMP", "C.Ico", "junk.wmf"} << "junk.wmf";
    QTest::newRow("another removed") << "C.Ico" << "" << "a.bmp" << "" << "" << QStringList{"b.BMP", "C.Ico", "junk.wmf"}
                                     << "C.Ico";
    QTest::newRow("the selected removed") << "b.BMP" << "" << "b.BMP" << "" << ""
                                          << QStringList{"a.bmp", "C.Ico", "junk.wmf"} << "";
    QTest::newRow("renamed") << "junk.wmf" << "" << "" << "C.Ico" << "aa.ico"
                             << QStringList{"a.bmp", "aa.ico", "b.BMP", "junk.wmf"} << "junk.wmf";
    // Renaming to .txt takes the file out of the list like a removal, and its selection with it.
    QTest::newRow("renamed out of the pattern") << "a.bmp" << "" << "" << "a.bmp" << "a.txt"
                                                << QStringList{"b.BMP", "C.Ico", "junk.wmf"} << "";
    QTest::newRow("renamed into the pattern") << "a.bmp" << "" << "" << "notes.txt" << "notes.ico"
                                              << QStringList{"a.bmp", "b.BMP", "C.Ico", "junk.wmf", "notes.ico"} << "a.bmp";
}

// The selection is made by mouse before the spies exist, so they count only what the file-system
// change causes: the list must update with no clicks, loads or failures, and keep its path.
void PhotoBrowserTest::fileListFollowsItsDirectory()
{
    QFETCH(QString, selected);
    QFETCH(QString, created);
    QFETCH(QString, removed);
    QFETCH(QString, renamedFrom);
    QFETCH(QString, renamedTo);
    QFETCH(QStringList, files);
    QFETCH(QString, selectedAfter);

    const QDir pics(m_tree->filePath("Pics"));
    m_browser->start(native(pics.path()), {{pics.path(), "pics"}});
    waitUntilListed();
    const int row = int(texts(m_file1).indexOf(selected));
    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, m_file1->visualItemRect(m_file1->item(row)).center());
    QCOMPARE(m_file1->fileName(), selected.toUtf8());
    QSignalSpy clicks(m_file1, &browser::FileList::fileClicked);
    QSignalSpy failures(m_browser, &browser::PhotoBrowser::browseFailed);
    QSignalSpy loads(m_browser, &browser::PhotoBrowser::pictureLoaded);

    if (!created.isEmpty())
        write(pics.filePath(created), smallIcon());
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(pics.filePath(removed)));
    if (!renamedFrom.isEmpty())
        QVERIFY(QFile::rename(pics.filePath(renamedFrom), pics.filePath(renamedTo)));
    // Waits for the watcher to bring the change in; once any relisting has ended the comparison is
    // repeated, so a later refill cannot silently undo it.
    QTRY_COMPARE(texts(m_file1), files);
    waitUntilListed();
    QCOMPARE(texts(m_file1), files);
    QCOMPARE(m_file1->fileName(), selectedAfter.toUtf8());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(loads.count(), 0);
    QCOMPARE(failures.count(), 0);
    QCOMPARE(m_file1->path(), native(pics.path()));
}

// 20000 names so the list is still being filled when the first rows arrive; a file made at that
// moment must still end up listed.
void PhotoBrowserTest::changeWhileFillingIsNotLost()
{
    const QDir many(m_tree->filePath("Many"));
    QVERIFY(many.mkpath("."));
    QStringList expected;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QString("p%1.bmp").arg(i, 5, 10, QChar('0'));
        write(many.filePath(name), {});
        expected << name;
    }
    // Written as the first names come in, while the rest are still to be added.
    bool written = false;
    // Fires at the first inserted rows; std::exchange sets the flag and returns its old value, so
    // the file is written only once.
    connect(m_file1->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (!std::exchange(written, true))
            write(many.filePath("zz.ico"), {});
    });
    QVERIFY(m_file1->setPath(native(many.path())));
    // zz.ico sorts after every p-number name, so it belongs at the very end.
    expected << "zz.ico";
    // Counting rows first gives the long fill up to 20 seconds; the full comparison follows once
    // listing has stopped.
    QTRY_COMPARE_WITH_TIMEOUT(m_file1->count(), int(expected.size()), 20000);
    waitUntilListed();
    QCOMPARE(texts(m_file1), expected);
}

// start fills the directory list, the file list and the drive entry, yet the pattern box keeps its
// text because no change handler runs.
void PhotoBrowserTest::startRunsNoHandler()
{
    const QString pics = m_tree->filePath("Pics");
    m_browser->start(native(pics), {{m_tree->path(), "tree"}, {pics, "pics"}});
    waitUntilListed();
    QCOMPARE(m_dir1->path(), native(pics));
    QCOMPARE(m_file1->path(), native(pics));
    QCOMPARE(m_drive1->drive(), pics);
    QCOMPARE(m_text1->text(), InitialText);
}

// Drive activation sets Dir1 first, while File1 and Text1 still hold the old values; the box then
// takes the new path as its text, by which time File1 already points there.
void PhotoBrowserTest::driveChangeRunsHandlersInOrder()
{
    const QString pics = m_tree->filePath("Pics");
    const QString other = m_tree->filePath("Other");
    // Connected ahead of the browser, so each entry shows the state as its handler finds it.
    QStringList steps;
    connect(m_dir1, &browser::DirectoryList::pathChanged, this, [&](const QByteArray &path) {
        steps << "Dir1 " + QFile::decodeName(path) + ", File1 " + QFile::decodeName(m_file1->path()) + ", Text1 " + m_text1->text();
    });
    connect(m_text1, &QLineEdit::textChanged, this, [&](const QString &text) {
        steps << "Text1 " + text + ", File1 " + QFile::decodeName(m_file1->path());
    });
    m_browser->start(native(pics), {{pics, "pics"}, {other, "other"}});
    waitUntilListed();
    // Drops anything start itself recorded, so only the activation is counted.
    steps.clear();

    emit m_drive1->activated(1);
    QCOMPARE(steps, (QStringList{"Dir1 " + other + ", File1 " + pics + ", Text1 " + InitialText,
                                 "Text1 " + other + ", File1 " + other}));
    waitUntilListed();
    QCOMPARE(texts(m_file1), QStringList{"z.ico"});

    emit m_drive1->activated(1); // the same drive again changes nothing
    QCOMPARE(steps.size(), 2);
}

// The browser owns exactly one DirectoryScanner, and one scanned answer per path change fills both
// lists rather than one reading each.
void PhotoBrowserTest::oneReadingFillsBothLists()
{
    const QString pics = m_tree->filePath("Pics");
    const QString other = m_tree->filePath("Other");
    const QList<browser::DirectoryScanner *> scanners = m_window->findChildren<browser::DirectoryScanner *>();
    QCOMPARE(scanners.size(), 1);
    QSignalSpy answers(scanners.first(), &browser::DirectoryScanner::scanned);

    m_browser->start(native(pics), {{pics, "pics"}, {other, "other"}});
    waitUntilListed();
    QCOMPARE(answers.count(), 1);
    // The answer carries the path that was scanned.
    QCOMPARE(answers.last().at(0).toByteArray(), native(pics));

    emit m_drive1->activated(1);
    waitUntilListed();
    QCOMPARE(answers.count(), 2);
    QCOMPARE(answers.last().at(0).toByteArray(), native(other));
    // Other has no subdirectories, so the directory list holds only its ancestors, ending with
    // Other itself.
    QCOMPARE(paths(m_dir1), browser::ancestorsOf(native(other)));
    QCOMPARE(texts(m_file1), QStringList{"z.ico"});
    // The drive change reuses the same scanner; none is added.
    QCOMPARE(m_window->findChildren<browser::DirectoryScanner *>(), scanners);
}

// start with no drive entries still opens the path; clicking row 2, C.Ico, emits pictureLoaded at
// once with the raw file bytes and the decoded 4×4 image.
void PhotoBrowserTest::fileClickLoadsThePicture()
{
    m_browser->start(native(m_tree->filePath("Pics")), {});
    waitUntilListed();
    QSignalSpy loaded(m_browser, &browser::PhotoBrowser::pictureLoaded);
    QSignalSpy failed(m_browser, &browser::PhotoBrowser::pictureLoadFailed);

    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, m_file1->visualItemRect(m_file1->item(2)).center());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(loaded.count(), 1);
    const auto picture = loaded.last().at(0).value<pictures::PictureFile>();
    QFile file(m_tree->filePath("Pics/C.Ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(picture.bytes, file.readAll());
    QCOMPARE(picture.image.size(), QSize(4, 4));
}

// Both rows delete a.bmp after listing; only the first one clicks it.
void PhotoBrowserTest::fileClickFailure_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("number");

    QTest::newRow("file deleted after listing") << "a.bmp" << int(base::FileNotFound);
    QTest::newRow("not a picture of its kind") << "junk.wmf" << int(base::InvalidPicture);
}

// The failure carries the full path, made of directory, platform separator and name, plus a
// base::Error whose number tells a missing file from a bad picture.
void PhotoBrowserTest::fileClickFailure()
{
    QFETCH(QString, fileName);
    QFETCH(int, number);

    const QString pics = m_tree->filePath("Pics");
    m_browser->start(native(pics), {});
    waitUntilListed();
    QVERIFY(QFile::remove(m_tree->filePath("Pics/a.bmp")));
    QSignalSpy loaded(m_browser, &browser::PhotoBrowser::pictureLoaded);
    QSignalSpy failed(m_browser, &browser::PhotoBrowser::pictureLoadFailed);

    // No event loop has run since the removal, so findItems still finds the row for a.bmp.
    const QList<QListWidgetItem *> items = m_file1->findItems(fileName, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, m_file1->visualItemRect(items[0]).center());
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.last().at(0).toString(), pics + QDir::separator() + fileName);
    QCOMPARE(failed.last().at(1).value<base::Error>().number, number);
}

// The file list is pointed at the root while the browser stays elsewhere; the browser adds a
// separator even after one already ending the path, so the failed path starts with two slashes.
void PhotoBrowserTest::fileInRootGetsDoubledSeparator()
{
    m_browser->start(native(m_tree->filePath("Pics")), {});
    QVERIFY(m_file1->setPath("/"));
    QSignalSpy failed(m_browser, &browser::PhotoBrowser::pictureLoadFailed);
    // Emitted by hand, so no row or listing is needed.
    emit m_file1->fileClicked("zylcrew-no-such-picture.bmp");
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.last().at(0).toString(), QDir::rootPath() + QDir::separator() + "zylcrew-no-such-picture.bmp");
    QVERIFY(failed.last().at(0).toString().startsWith("//"));
}

// unmounted is never created, so its drive entry leads nowhere; Pics/alpha exists at start and is
// removed before it is opened. Both must give PathNotFound.
void PhotoBrowserTest::unreadablePlaceKeepsTheLastPath_data()
{
    QTest::addColumn<QString>("place"); // relative to the tree
    QTest::addColumn<bool>("asDrive");
    QTest::addColumn<int>("number");

    QTest::newRow("drive without a medium") << "unmounted" << true << int(base::PathNotFound);
    QTest::newRow("directory vanished before opening") << "Pics/alpha" << false << int(base::PathNotFound);
}

void PhotoBrowserTest::unreadablePlaceKeepsTheLastPath()
{
    QFETCH(QString, place);
    QFETCH(bool, asDrive);
    QFETCH(int, number);

    const QString pics = m_tree->filePath("Pics");
    // For the drive row the target is the second drive entry; for the other row it is a child
    // listed in Dir1.
    const QString target = m_tree->filePath(place);
    m_browser->start(native(pics), {{pics, "pics"}, {target, "gone"}});
    waitUntilListed();
    const QStringList filesBefore = texts(m_file1);
    const QByteArrayList directoriesBefore = paths(m_dir1);
    // Removes the target only where it exists, so the unmounted row passes without a directory.
    QVERIFY(!QDir(target).exists() || QDir(target).removeRecursively());
    QSignalSpy failures(m_browser, &browser::PhotoBrowser::browseFailed);

    if (asDrive) {
        emit m_drive1->activated(1);
    } else {
        // Only the directory row gets here, and alpha is a listed child of Pics.
        m_dir1->setCurrentRow(int(directoriesBefore.indexOf(native(target))));
        QTest::keyClick(m_dir1, Qt::Key_Return);
    }
    // Exactly one browseFailed naming the target, while the paths, the drive, the box and both
    // listings stay exactly as they were before.
    QCOMPARE(failures.count(), 1);
    const auto error = failures.last().at(0).value<base::Error>();
    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(target), qPrintable(error.description));
    QCOMPARE(m_dir1->path(), native(pics));
    QCOMPARE(m_file1->path(), native(pics));
    QCOMPARE(m_drive1->drive(), pics);
    QCOMPARE(m_text1->text(), InitialText);
    QCOMPARE(paths(m_dir1), directoriesBefore);
    QCOMPARE(texts(m_file1), filesBefore);
}

// A directory with only the owner's write bit cannot be listed, so choosing it as a drive must
// fail with PermissionDenied and leave the browser in Other.
void PhotoBrowserTest::unreadableDirectoryKeepsTheLastPath()
{
    // The superuser can list the directory whatever its bits, so no failure would come.
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    const QString locked = m_tree->filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const QString other = m_tree->filePath("Other");
    m_browser->start(native(other), {{other, "other"}, {locked, "locked"}});
    waitUntilListed();
    QSignalSpy failures(m_browser, &browser::PhotoBrowser::browseFailed);

    emit m_drive1->activated(1);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.last().at(0).value<base::Error>().number, int(base::PermissionDenied));
    QCOMPARE(m_dir1->path(), native(other));
    QCOMPARE(m_drive1->drive(), other);
    QCOMPARE(texts(m_file1), QStringList{"z.ico"});
}

// Deleting the directory on show raises one PathNotFound through the watcher, waited for by
// polling.
void PhotoBrowserTest::vanishedDirectoryIsReportedOnce()
{
    // As a directory that cannot be read is when opened: the error, and the lists stay as they are.
    const QString other = m_tree->filePath("Other");
    m_browser->start(native(other), {{other, "other"}});
    waitUntilListed();
    QSignalSpy failures(m_browser, &browser::PhotoBrowser::browseFailed);
    QVERIFY(QDir(other).removeRecursively());
    QTRY_COMPARE(failures.count(), 1);
    const auto error = failures.last().at(0).value<base::Error>();
    QCOMPARE(error.number, int(base::PathNotFound));
    QVERIFY2(error.description.contains(other), qPrintable(error.description));
    // Made again and changed: no longer followed, so nothing more is said.
    QVERIFY(QDir().mkdir(other));
    write(other + "/y.ico", smallIcon());
    // Gives the watcher time to react; a second report or a relisting would show up in the checks
    // below.
    QTest::qWait(300);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(m_file1->path(), native(other));
    QCOMPARE(m_dir1->path(), native(other));
    // The list still shows the file from before the deletion, not y.ico.
    QCOMPARE(texts(m_file1), QStringList{"z.ico"});
}

QTEST_MAIN(PhotoBrowserTest)
#include "tst_photobrowser.moc"
