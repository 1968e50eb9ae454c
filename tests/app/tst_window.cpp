// The window on the offscreen platform: its design, the navigator and the
// bound controls, "Saida", "Aceito" and "Grava", checked against the file.
#include "CrewFixture.h"
#include "MessageBoxWatcher.h"
#include "PhotoFixtures.h"
#include "RowDeletedAfterSave.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CaptionFrame.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"
#include "browser/FileList.h"
#include "pictures/PhotoFitting.h"
#include "pictures/PictureDecoder.h"
#include "pictures/writers/WmfWriter.h"
#include "sound/SoundCues.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <functional>
#include <memory>

#include <sqlite3.h>

using namespace testing_support;

namespace {

// How a test gives the window a picture: dropped onto a control, or put on the clipboard and
// pasted with Ctrl+V while a control has the focus.
enum class Giving { DropOnPhoto, DropOnFileList, PasteOnPhoto, PasteOnFileList, PasteInNameBox };

// Drags data over target and drops it there, as a file manager does: copying or moving allowed.
void drop(QWidget *target, const QMimeData *data)
{
    // Both events are aimed at the centre of the target's own rectangle, so the drop lands inside
    // whatever widget is passed, whatever its size.
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The enter event goes first because a widget normally sees a drop only after it has accepted
    // the drag entering it. The drop offers copy or move, and the check below requires the window
    // to pick copy, so the dragged file is never moved away.
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    QCOMPARE(dropped.dropAction(), Qt::CopyAction);
}

// data built by make, which is called again for the clipboard as it takes ownership.
void give(const app::WindowDesign &c, Giving how, const std::function<QMimeData *()> &make)
{
    // The drop cases hand make()'s data to a unique_ptr that deletes it when the drop returns. The
    // paste cases give the pointer to the clipboard, which takes ownership of mime data passed to
    // setMimeData.
    switch (how) {
    case Giving::DropOnPhoto:
    case Giving::DropOnFileList: {
        const std::unique_ptr<QMimeData> data(make());
        // A drop on the photo goes to Picture1 itself. A drop on the file list goes to File1's
        // viewport, the child that receives mouse and drag events for a list widget.
        drop(how == Giving::DropOnPhoto ? static_cast<QWidget *>(c.Picture1) : c.File1->viewport(), data.get());
        break;
    }
    // The default branch covers all three paste ways. PasteInNameBox falls through both
    // conditional tests to Text3.
    default: {
        QGuiApplication::clipboard()->setMimeData(make());
        QWidget *focus = how == Giving::PasteOnPhoto ? static_cast<QWidget *>(c.Picture1)
            : how == Giving::PasteOnFileList         ? static_cast<QWidget *>(c.File1)
                                                     : c.Text3;
        // Focus is set before the key press because Ctrl+V acts on the focused control. The paste
        // path never drops, so the data reaches the window only through the clipboard.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        break;
    }
    }
}

// Returns a new QMimeData the caller owns, holding the given URLs. Local files and remote
// addresses are both passed as URLs.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Returns a new QMimeData the caller owns, holding the image as image data rather than as a file.
QMimeData *imageData(const QImage &image)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    return data;
}

} // namespace

// Registers Giving with Qt's metatype system, so it can be a QTest data column, as the drop and
// paste tests use it.
Q_DECLARE_METATYPE(Giving)

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test, so every window created below shares one application set-up.
    void initTestCase();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionsColoursAndFonts_data();
    void captionsColoursAndFonts();
    void captionsFitTheirLabels();
    void windowCaptionPlaceAndStacking();
    void tabOrderStartsOnSaida();
    void enterOrSpaceOnSaidaEndsTheProgram_data();
    void enterOrSpaceOnSaidaEndsTheProgram();
    void arrowsMoveAndFillTheBoundControls();
    void everyRepositionPlaysTheCue();
    void changesAreDroppedOnMove();
    void damagedPhotoShowsNothingAndGoesOn();
    void startWithoutDatabaseReportsAndEnds();
    void gravaStartsDisabled();
    void acceptAndSave_data();
    void acceptAndSave();
    void emptyNameIsRefused();
    void acceptOnEmptyTableEndsTheProgram();
    void lockedSaveKeepsTheEditForARetry();
    void savedRecordDeletedBeforeItIsShownEndsTheProgram();
    void eventsDuringTheCueKeepThingsConsistent_data();
    void eventsDuringTheCueKeepThingsConsistent();
    void pictureFromDiskGoesThroughGrava();
    void pictureFromDiskDrawnForTheWindow();
    void droppedOrPastedPictureGoesThroughGrava_data();
    void droppedOrPastedPictureGoesThroughGrava();
    void dropOrPasteThatIsNoPictureChangesNothing_data();
    void dropOrPasteThatIsNoPictureChangesNothing();
    void pasteInTheNameBoxKeepsText();
    void gravaWaitsForThePictureBeingFitted_data();
    void gravaWaitsForThePictureBeingFitted();
    void saidaWhileEditingWritesNothing();
    void resizingMovesNothing();
    void shortcutsPageTheCrew_data();
    void shortcutsPageTheCrew();
    void textBoxMenuIsPortuguese_data();
    void textBoxMenuIsPortuguese();

private:
    // Writes a crew database into dir under the name the window looks for. It returns an empty
    // string when the fixture fails, which the tests check with isEmpty().
    QString makeGame(QTemporaryDir &dir, const std::vector<FixtureRow> &rows);
    // Returns the started window even when start() ended it, so tests can read ended() and
    // exitCode(). It returns null only when a window that should show never becomes exposed.
    std::unique_ptr<app::ContactosISS> startWindow(const QString &directory);
    // Clicks the centre of one of the navigator bar's arrow rectangles, the same rectangles the
    // bar reports through buttonRect.
    void clickArrow(app::ContactosISS &window, app::NavigatorBar::Button button);
};

void WindowTest::initTestCase()
{
    app::setUpApplication();
}

QString WindowTest::makeGame(QTemporaryDir &dir, const std::vector<FixtureRow> &rows)
{
    // startWithoutDatabaseReportsAndEnds expects this same file name in its error box, so the name
    // here must match what start() opens.
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    return createCrewDatabase(path, rows) ? path : QString();
}

std::unique_ptr<app::ContactosISS> WindowTest::startWindow(const QString &directory)
{
    auto window = std::make_unique<app::ContactosISS>();
    // start() runs before show(). When it ends the program (for example with no database in the
    // directory), the window is never shown and the tests do not wait for an exposure that cannot
    // happen.
    window->start(directory);
    if (!window->ended()) {
        window->show();
        window->activateWindow();
        // On the offscreen platform exposure is still reported. Waiting for it makes geometry,
        // focus and painting settle before the tests read them.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

void WindowTest::clickArrow(app::ContactosISS &window, app::NavigatorBar::Button button)
{
    app::NavigatorBar *bar = window.controls().Data1;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->buttonRect(button).center());
}

void WindowTest::controlsAtTheirPlaces_data()
{
    // Each row gives a control's object name, its rectangle in twips and the object name of its
    // parent. An empty parent name marks a control placed directly on the window.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("container");

    // The default container is PainelEntrada, so only the panel itself and Picture1 pass an empty
    // string. They are the two direct children of the window.
    const auto row = [](const char *name, int l, int t, int w, int h, const char *container = "PainelEntrada") {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h) << QString::fromLatin1(container);
    };
    // The panel spans the whole client area: 12015/15 = 801 by 8535/15 = 569 pixels.
    row("PainelEntrada", 0, 0, 12015, 8535, "");
    // In pixels Picture1 is 152,400 and 117 by 118. The fitted pictures in the drop and paste
    // tests come out at that same 117 by 118.
    row("Picture1", 2280, 6000, 1755, 1770, "");
    // Data1 is 4335/15 = 289 pixels wide and 300/15 = 20 high. The arrow rectangles checked in
    // arrowsMoveAndFillTheBoundControls follow from these two numbers.
    row("Data1", 4200, 1320, 4335, 300);
    row("Text3", 4200, 960, 4335, 285);
    row("cmdUpdate", 9720, 960, 645, 285);
    row("cmdAdd", 9000, 960, 630, 300);
    row("Text1", 120, 7080, 1935, 285);
    row("Dir1", 120, 1080, 1935, 1830);
    row("Drive1", 120, 840, 1935, 315);
    row("File1", 120, 2835, 1935, 4155);
    row("BotaoFecha", 11040, 960, 600, 300);
    row("Label21", 120, 7920, 11655, 255);
    row("Label20", 3600, 4320, 2175, 255);
    row("Label19", 3600, 3960, 2175, 255);
    row("Label18", 3600, 3600, 2175, 255);
    row("Label17", 3600, 3240, 4335, 255);
    row("Label16", 3600, 2880, 2175, 255);
    row("Label15", 3600, 2520, 2175, 255);
    row("Label14", 4200, 1800, 4575, 255);
    row("Label12", 4200, 2160, 1095, 255);
    row("Label13", 2520, 3240, 1335, 255);
    row("Label11", 2520, 4320, 1335, 255);
    row("Label10", 2520, 2880, 1335, 255);
    row("Label9", 2520, 2520, 1335, 255);
    row("Label8", 2520, 3960, 1335, 255);
    row("Label7", 2520, 3600, 1335, 255);
    row("Label6", 2520, 1800, 1095, 255);
    row("Label5", 2520, 960, 1455, 255);
    row("Label2", 2520, 2160, 1335, 255);
    row("Label4", 8640, 1440, 1890, 255);
    row("Label3", 2280, 5520, 1770, 255);
    row("Image1", 8775, 1740, 1830, 1875);
    row("Label1", 120, 8160, 11655, 255);
    row("ImageFundo", 2160, 600, 9600, 7200);
}

void WindowTest::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, container);

    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    auto *control = window->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    // Integer division truncates, so a twips value that is not a multiple of 15 rounds down. For
    // example, Text3's height of 285 twips gives exactly 19 pixels, while Label2's left edge of
    // 2520 gives 168.
    QCOMPARE(control->geometry(),
        QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    // The window's own object name is expected to be empty. The next check confirms that an empty
    // container really means the window, not some other unnamed parent.
    QCOMPARE(control->parentWidget()->objectName(), container);
    if (container.isEmpty())
        QCOMPARE(control->parentWidget(), window.get());
}

void WindowTest::captionsColoursAndFonts_data()
{
    // An invalid colour in the text or background column means that colour is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("text");
    // For a label, an invalid background also means the label must not fill its background, as
    // checked below.
    QTest::addColumn<QColor>("background"); // invalid: transparent

    const QColor white(255, 255, 255);
    const QColor listText(0xC0, 0xFF, 0xFF); // &H00FFFFC0&
    const QColor fieldText(0xE0, 0xE0, 0xE0);
    const QColor none;
    // The navigator's caption keeps its leading spaces, which push the text along the bar. It is
    // compared exactly.
    QTest::newRow("Data1 caption") << "Data1" << "            Ver Astronautas na Estação" << listText << QColor(Qt::black);
    QTest::newRow("cmdUpdate") << "cmdUpdate" << "Grava" << QColor() << none;
    QTest::newRow("cmdAdd") << "cmdAdd" << "Aceito" << QColor() << none;
    QTest::newRow("BotaoFecha") << "BotaoFecha" << "Saida" << QColor() << none;
    // The file pattern box starts out showing the pattern that selects bitmaps, metafiles and
    // icons.
    QTest::newRow("Text1 initial") << "Text1" << "*.Bmp; *.Wmf; *.Ico" << white << QColor(Qt::black);
    // The name box shows the first record's name on a light grey field. Its text colour is not
    // checked.
    QTest::newRow("Text3 grey") << "Text3" << "Ana" << QColor() << QColor(0xE0, 0xE0, 0xE0);
    QTest::newRow("Label21 note") << "Label21"
                                  << "Personalize com esta aplicação o jogo ZYL mudando todas as fotos e nomes dos os Astronautas na ISS."
                                  << QColor(0xC0, 0xFF, 0xC0) << none;
    QTest::newRow("Label1 opaque") << "Label1"
                                   << "Para alterar e gravar uma foto ou nome active o botão [Aceito] e depois [Grava]."
                                   << white << QColor(Qt::black);
    QTest::newRow("Label13") << "Label13" << "Area:" << white << none;
    QTest::newRow("Label11") << "Label11" << "Fadiga:" << white << none;
    QTest::newRow("Label10") << "Label10" << "Status B:" << white << none;
    QTest::newRow("Label9") << "Label9" << "Status A:" << white << none;
    QTest::newRow("Label8") << "Label8" << "Stress:" << white << none;
    QTest::newRow("Label7") << "Label7" << "Saude:" << white << none;
    QTest::newRow("Label6") << "Label6" << "Profissão:" << white << none;
    QTest::newRow("Label5") << "Label5" << "Nome do Tripulante:" << white << none;
    QTest::newRow("Label2") << "Label2" << "Valor do Contrato:" << white << none;
    QTest::newRow("Label4") << "Label4" << "Fotos em arquivo." << white << none;
    QTest::newRow("Label3") << "Label3" << "Imagens em disco." << white << none;
    // The bound labels show the first record's fields. The fixture row gives only a name, so these
    // values come from the rest of that record as the database holds it.
    QTest::newRow("Label14 bound") << "Label14" << "Piloto" << fieldText << none;
    QTest::newRow("Label20 bound") << "Label20" << "40" << fieldText << none;
}

void WindowTest::captionsColoursAndFonts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QColor, text);
    QFETCH(QColor, background);

    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    auto *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QString shown;
    // How the caption is read depends on the widget's type. Labels must also draw plain text only,
    // so a caption with markup characters shows as typed.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        shown = label->text();
        QCOMPARE(label->autoFillBackground(), background.isValid());
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        shown = edit->text();
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        shown = button->text();
        // The caption must contain no '&'. In a button caption, '&' would mark the next letter as
        // a keyboard accelerator.
        QVERIFY2(!shown.contains(u'&'), "no caption defines an access key");
    } else if (auto *bar = qobject_cast<app::NavigatorBar *>(control)) {
        shown = bar->caption();
    }
    QCOMPARE(shown, caption);
    // Line edits colour their text and field with the Text and Base roles. Every other control
    // uses WindowText and Window.
    const bool editable = qobject_cast<QLineEdit *>(control);
    if (text.isValid())
        QCOMPARE(control->palette().color(editable ? QPalette::Text : QPalette::WindowText), text);
    if (background.isValid())
        QCOMPARE(control->palette().color(editable ? QPalette::Base : QPalette::Window), background);
    // Only the long note at the top is checked for its font: Arial at a fractional 8.25 points.
    if (name == QLatin1String("Label21")) {
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().pointSizeF(), 8.25);
    }
    if (name == QLatin1String("Text3"))
        QCOMPARE(static_cast<QLineEdit *>(control)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void WindowTest::captionsFitTheirLabels()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    // Every label with text must fit on one line within its contents width, measured with its own
    // font. The object name of the first label too narrow is printed.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const int room = label->contentsRect().width();
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room, qPrintable(label->objectName()));
    }
}

void WindowTest::windowCaptionPlaceAndStacking()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const QString caption = window->windowTitle();
    // The title is 106 characters: 40 leading spaces, a text starting "Aplicação desenvolvida",
    // and a single trailing space after "[CE]".
    QCOMPARE(caption.size(), 106);
    QVERIFY(caption.startsWith(QString(40, u' ') + QStringLiteral("Aplicação desenvolvida")));
    QVERIFY(caption.endsWith(QStringLiteral("ou [CE] ")));
    // The outer frame is placed at 2,22 and is 795 by 571.
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(2, 22));
    QCOMPARE(window->frameGeometry().size(), QSize(795, 571));
    QVERIFY(!window->windowIcon().isNull());

    // The background image is 640 by 480, while the ImageFundo control is 9600/15 = 640 by 7200/15
    // = 480 pixels.
    const QImage background = window->controls().ImageFundo->picture();
    QCOMPARE(background.size(), QSize(640, 480));

    // Lower in the child list is further back.
    const QObjectList stack = window->controls().PainelEntrada->children();
    // Returns a child's index in the panel's list, or -1 when no child has that name.
    const auto depth = [&stack](const char *name) {
        for (int i = 0; i < stack.size(); ++i) {
            if (stack[i]->objectName() == QLatin1String(name))
                return i;
        }
        return -1;
    };
    for (const char *painted : {"Label21", "Label20", "Label13", "Label1", "Image1"}) {
        // The background must come before every painted label and image, so it stays behind them.
        // Each of those must come before every control that takes input, so they can never cover
        // one.
        QVERIFY(depth("ImageFundo") < depth(painted));
        for (const char *windowed : {"Data1", "Text3", "cmdUpdate", "cmdAdd", "Text1", "Dir1", "Drive1", "File1", "BotaoFecha"})
            QVERIFY2(depth(painted) < depth(windowed), painted);
    }
    const QObjectList top = window->children();
    // Picture1 sits directly on the window after the panel, so it is drawn above the panel and its
    // background.
    QVERIFY(top.indexOf(window->controls().PainelEntrada) < top.indexOf(window->controls().Picture1));
}

void WindowTest::tabOrderStartsOnSaida()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    // QTRY_COMPARE is used because the initial focus is settled by events after the window is
    // shown, not at once.
    QTRY_COMPARE(QApplication::focusWidget(), window->controls().BotaoFecha);
    window->controls().cmdUpdate->setEnabled(true); // a disabled button is skipped, like any
    QStringList order;
    // Nine Tab presses record nine names. The check after the list shows that a ninth press wraps
    // back to Saida, so the cycle is exactly these nine controls.
    for (int i = 0; i < 9; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"BotaoFecha", "File1", "Drive1", "Dir1", "Text1", "cmdAdd", "cmdUpdate", "Picture1", "Text3"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BotaoFecha"));
}

void WindowTest::enterOrSpaceOnSaidaEndsTheProgram_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void WindowTest::enterOrSpaceOnSaidaEndsTheProgram()
{
    // Return, keypad Enter and Space are each sent to the focused Saida button.
    QFETCH(int, key);
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QTRY_COMPARE(QApplication::focusWidget(), window->controls().BotaoFecha);
    QTest::keyClick(window->controls().BotaoFecha, Qt::Key(key));
    // Ending may happen after the key event returns, hence the retry. An exit code of 0 means an
    // ordinary exit.
    QTRY_VERIFY(window->ended());
    QCOMPARE(window->exitCode(), 0);
}

void WindowTest::arrowsMoveAndFillTheBoundControls()
{
    QTemporaryDir dir;
    // Each row is name, photo bytes, profession, then contract value. The second row has no photo
    // and a null contract, so it shows an empty value and no pictures.
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), makeBmp(30, 20, 0x00ff00), QStringLiteral("Piloto"), 12.5},
        {QStringLiteral("Bruno"), {}, QStringLiteral("Médico"), QVariant()},
        {QStringLiteral("Carla"), makeBmp(10, 10, 0x0000ff), QStringLiteral("Geóloga"), 700}});
    QVERIFY(!path.isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Collects the name, profession, contract value, and the widths of the stored image (Image1)
    // and the shown photo (Picture1). For example, "30x30" means both show the 30-pixel-wide
    // bitmap.
    const auto shown = [&c] {
        return QStringList{c.Text3->text(), c.Label14->text(), c.Label12->text(),
            QStringLiteral("%1x%2").arg(c.Image1->picture().width()).arg(c.Picture1->picture().width())};
    };
    QCOMPARE(shown(), (QStringList{"Ana", "Piloto", "12.5", "30x30"}));
    // The first record's remaining bound labels show the values the fixture gives the columns not
    // passed in the row.
    QCOMPARE(c.Label15->text(), QStringLiteral("3"));
    QCOMPARE(c.Label16->text(), QStringLiteral("Em órbita"));
    QCOMPARE(c.Label17->text(), QStringLiteral("Módulo Destiny"));
    QCOMPARE(c.Label18->text(), QStringLiteral("87.5"));
    QCOMPARE(c.Label19->text(), QStringLiteral("12"));
    QCOMPARE(c.Label20->text(), QStringLiteral("40"));

    clickArrow(*window, app::NavigatorBar::Next);
    QCOMPARE(shown(), (QStringList{"Bruno", "Médico", "", "0x0"}));
    clickArrow(*window, app::NavigatorBar::Last);
    QCOMPARE(shown(), (QStringList{"Carla", "Geóloga", "700", "10x10"}));
    // Next on the last record and Previous on the first stay where they are. They show no error
    // and do not end the program, as the check that the window has not ended confirms.
    clickArrow(*window, app::NavigatorBar::Next);
    QCOMPARE(shown().first(), QStringLiteral("Carla"));
    clickArrow(*window, app::NavigatorBar::Previous);
    QCOMPARE(shown().first(), QStringLiteral("Bruno"));
    clickArrow(*window, app::NavigatorBar::First);
    QCOMPARE(shown().first(), QStringLiteral("Ana"));
    clickArrow(*window, app::NavigatorBar::Previous);
    QCOMPARE(shown().first(), QStringLiteral("Ana"));
    QVERIFY(!window->ended());

    // The arrows are square, as tall as the bar, two at each end.
    app::NavigatorBar *bar = c.Data1;
    // With the bar 289 by 20, each arrow is 20 by 20. Previous starts at 20, Next at 289 - 40 =
    // 249 and Last at 289 - 20 = 269.
    QCOMPARE(bar->buttonRect(app::NavigatorBar::First), QRect(0, 0, 20, 20));
    QCOMPARE(bar->buttonRect(app::NavigatorBar::Previous), QRect(20, 0, 20, 20));
    QCOMPARE(bar->buttonRect(app::NavigatorBar::Next), QRect(249, 0, 20, 20));
    QCOMPARE(bar->buttonRect(app::NavigatorBar::Last), QRect(269, 0, 20, 20));
    // The bar never takes focus, which is why it is missing from the tab order.
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
}

void WindowTest::everyRepositionPlaysTheCue()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}, {QStringLiteral("Bruno")}}).isEmpty());
    // The cue's recorded id and data are static, so they are reset before the window starts, and
    // earlier tests cannot leave a value behind.
    sound::SoundCues::SoundId = 0;
    sound::SoundCues::SoundData.clear();
    // The window is built directly rather than with startWindow, so the spy is connected before
    // start() makes the first move.
    app::ContactosISS window;
    QSignalSpy repositioned(&window.navigator(), &crew::RecordNavigator::repositioned);
    window.start(dir.path());
    // start() positions on the first record once, and that first move already plays cue 10, with
    // bytes equal to the resource of that name.
    QCOMPARE(repositioned.count(), 1);
    QCOMPARE(sound::SoundCues::SoundId, qint16(10));
    QFile resource(QStringLiteral(":/ATM_SOUND/10"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(sound::SoundCues::SoundData, resource.readAll());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sound::SoundCues::SoundData.clear();
    // The data is cleared before the click so the size check sees only the cue played by this one
    // move.
    clickArrow(window, app::NavigatorBar::Next);
    QCOMPARE(repositioned.count(), 2);
    QCOMPARE(sound::SoundCues::SoundData.size(), 20352);
}

void WindowTest::changesAreDroppedOnMove()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}, {QStringLiteral("Bruno")}});
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Aceito opens the record for editing. The name and picture below are changed without being
    // saved.
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(QStringLiteral("Alterado"));
    window->putPicture(makeBmp(5, 5, 0xffffff), QImage(5, 5, QImage::Format_RGB32));
    clickArrow(*window, app::NavigatorBar::Next);
    // Leaving and returning reloads the record from the table, so the typed name is gone. The
    // fixture row has no photo, so the pasted picture is gone too.
    QCOMPARE(c.Text3->text(), QStringLiteral("Bruno"));
    clickArrow(*window, app::NavigatorBar::Previous);
    QCOMPARE(c.Text3->text(), QStringLiteral("Ana"));
    QVERIFY(c.Picture1->picture().isNull());
    // Grava stays enabled after the moves, yet the table is unchanged and no .bak copy exists.
    // acceptAndSave shows that a save writes that copy.
    QVERIFY(c.cmdUpdate->isEnabled()); // moving leaves "Grava" as it was
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || quote(Foto) FROM Disponiveis ORDER BY rowid")),
        (QStringList{"AnaNULL", "BrunoNULL"}));
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
}

void WindowTest::damagedPhotoShowsNothingAndGoesOn()
{
    QTemporaryDir dir;
    QByteArray damaged = makeBmp(50, 50, 0x123456);
    // Cutting the bitmap to 60 bytes keeps its start but loses most of the pixel data. The second
    // row holds bytes that are no picture at all.
    damaged.truncate(60);
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana"), damaged}, {QStringLiteral("Bruno"), QByteArray("not a picture")}}).isEmpty());
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    // Neither a damaged photo nor a non-picture photo brings up a message box. The image controls
    // stay empty and moving on works.
    QVERIFY(window->controls().Image1->picture().isNull());
    clickArrow(*window, app::NavigatorBar::Next);
    QCOMPARE(window->controls().Text3->text(), QStringLiteral("Bruno"));
    QVERIFY(window->controls().Picture1->picture().isNull());
    QVERIFY(watcher.boxes().isEmpty());
}

void WindowTest::startWithoutDatabaseReportsAndEnds()
{
    // The temporary directory holds no database file at all.
    QTemporaryDir dir;
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(window->ended());
    // The program ends with exit code 1 after exactly one box titled "zylcrew". The box text must
    // contain 3024 and the file name.
    QCOMPARE(window->exitCode(), 1);
    QCOMPARE(watcher.boxes().size(), 1);
    const ShownBox box = watcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("zylcrew"));
    QVERIFY2(box.text.contains(QStringLiteral("3024")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("stshv11.avm")), qPrintable(box.text));
    // The failed open must not create the database file.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("stshv11.avm"))));
}

void WindowTest::gravaStartsDisabled()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}});
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->controls().cmdUpdate->isEnabled());
    // Clicking a disabled button delivers no click, so the table still holds the original name.
    QTest::mouseClick(window->controls().cmdUpdate, Qt::LeftButton);
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{"Ana"});
}

void WindowTest::acceptAndSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("acceptClicks");

    // Each row gives the name typed, whether a new picture is put in first, and how many times
    // Aceito is clicked before Grava.
    QTest::newRow("new name") << "Beatriz Sá" << false << 1;
    QTest::newRow("new name and picture") << "Beatriz Sá" << true << 1;
    // Three spaces are a name: they are stored as typed, not trimmed and refused as empty.
    QTest::newRow("spaces are saved as typed") << "   " << false << 1;
    QTest::newRow("Aceito twice, one save") << "Duplo" << true << 2;
    QTest::newRow("unicode name") << "Ωμέγα 航天员" << false << 1;
}

void WindowTest::acceptAndSave()
{
    QFETCH(QString, name);
    QFETCH(bool, withPicture);
    QFETCH(int, acceptClicks);

    QTemporaryDir dir;
    const QByteArray oldPhoto = makeBmp(20, 20, 0x0000ff);
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), oldPhoto}, {QStringLiteral("Bruno"), oldPhoto}});
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Moving to the second record first makes the save target bookmark 2. The spy starts after
    // this move, so it counts only the jump back that the save makes.
    clickArrow(*window, app::NavigatorBar::Next);
    QSignalSpy repositioned(&window->navigator(), &crew::RecordNavigator::repositioned);

    for (int i = 0; i < acceptClicks; ++i)
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    QVERIFY(c.cmdUpdate->isEnabled());
    const QByteArray picture = makeBmp(33, 17, 0x00ff00);
    if (withPicture) {
        QImage image;
        QVERIFY(image.loadFromData(picture));
        // putPicture receives the file bytes and the decoded image. The bytes are what Grava must
        // store unchanged.
        window->putPicture(picture, image);
    }
    c.Text3->setText(name);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);

    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(!window->ended());
    QVERIFY(!c.cmdUpdate->isEnabled());
    // Exactly one reposition follows the save, even when Aceito was clicked twice.
    QCOMPARE(repositioned.count(), 1); // the jump back to the saved record
    QCOMPARE(window->navigator().current()->bookmark, crew::Bookmark(2));
    QCOMPARE(c.Text3->text(), name);
    const QByteArray stored = withPicture ? picture : oldPhoto;
    // Only the second row changes. Without a new picture its photo keeps the old bytes exactly.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), (QStringList{"Ana", name}));
    QCOMPARE(query(path, QStringLiteral("SELECT Foto FROM Disponiveis ORDER BY rowid")),
        (QStringList{QString::fromLatin1(oldPhoto.toHex()), QString::fromLatin1(stored.toHex())}));
    // The stored picture is shown again in both image controls: 33 by 17 when one was put in,
    // otherwise the old 20 by 20.
    QCOMPARE(c.Image1->picture().size(), withPicture ? QSize(33, 17) : QSize(20, 20));
    QCOMPARE(c.Picture1->picture().size(), c.Image1->picture().size());
    // The .bak copy holds the table as it was before this save, with both original names.
    QCOMPARE(query(path + QStringLiteral(".bak"), QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")),
        (QStringList{"Ana", "Bruno"}));
}

void WindowTest::emptyNameIsRefused()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}});
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    // An empty box is refused, while a box of spaces is accepted.
    c.Text3->clear();
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QCOMPARE(watcher.boxes().size(), 1);
    const ShownBox box = watcher.boxes().first();
    // The refusal is an information box titled "Info." with only an OK button and no icon.
    QCOMPARE(box.text, QStringLiteral("Têm de dar algum nome ao Astronauta"));
    QCOMPARE(box.title, QStringLiteral("Info."));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Focus goes back to the name box, and Grava stays enabled, so the user can type a name and
    // try again.
    QTRY_COMPARE(window->focusWidget(), c.Text3);
    QVERIFY(c.cmdUpdate->isEnabled());
    QVERIFY(!window->ended());
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis")), QStringList{"Ana"});
}

void WindowTest::acceptOnEmptyTableEndsTheProgram()
{
    QTemporaryDir dir;
    // A database with the table but no rows: starting succeeds and the window stays open.
    QVERIFY(!makeGame(dir, {}).isEmpty());
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    // Aceito with no current record ends the program with code 1 and one box whose text contains
    // 3021.
    QTest::mouseClick(window->controls().cmdAdd, Qt::LeftButton);
    QVERIFY(window->ended());
    QCOMPARE(window->exitCode(), 1);
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY(watcher.boxes().first().text.contains(QStringLiteral("3021")));
}

void WindowTest::lockedSaveKeepsTheEditForARetry()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}});
    // A second connection to the same file, opened by the test, is used to hold the write lock.
    sqlite3 *game = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &game), SQLITE_OK);

    // The watcher runs this callback when a box appears. Rolling back then frees the lock, so the
    // second Grava below can write.
    MessageBoxWatcher watcher([game](const ShownBox &) { sqlite3_exec(game, "ROLLBACK", nullptr, nullptr, nullptr); });
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    const QByteArray picture = makeBmp(9, 9, 0xabcdef);
    QImage image;
    QVERIFY(image.loadFromData(picture));
    window->putPicture(picture, image);
    c.Text3->setText(QStringLiteral("Nova"));

    // BEGIN IMMEDIATE takes the database's write lock at once. The window's save then fails while
    // the lock is held.
    QCOMPARE(sqlite3_exec(game, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    // The failed save shows one box containing 3218. Grava stays enabled and the typed name and
    // pasted picture are kept.
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes().first().text.contains(QStringLiteral("3218")), qPrintable(watcher.boxes().first().text));
    QVERIFY(!window->ended());
    QVERIFY(c.cmdUpdate->isEnabled());
    QCOMPARE(c.Text3->text(), QStringLiteral("Nova"));
    QCOMPARE(c.Picture1->picture().size(), QSize(9, 9));
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || quote(Foto) FROM Disponiveis")), QStringList{"AnaNULL"});

    // The lock was released while the box was shown, so this retry saves with no further box. It
    // stores the kept name and the exact picture bytes.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY(!c.cmdUpdate->isEnabled());
    // SQLite's hex() gives uppercase digits, hence toUpper on the expected bytes.
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || '|' || hex(Foto) FROM Disponiveis")),
        QStringList{QStringLiteral("Nova|") + QString::fromLatin1(picture.toHex().toUpper())});
    sqlite3_close(game);
}

void WindowTest::savedRecordDeletedBeforeItIsShownEndsTheProgram()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}, {QStringLiteral("Bruno")}});
    // The helper is given the database path and 1. deleted(), checked below, shows that it removed
    // the row.
    RowDeletedAfterSave game(path, 1);
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(QStringLiteral("Nova"));
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);

    QVERIFY(game.deleted());
    QVERIFY(window->ended());
    QCOMPARE(window->exitCode(), 1);
    QCOMPARE(watcher.boxes().size(), 1);
    // The program ends with exit code 1 after one critical box containing 3167.
    QCOMPARE(watcher.boxes().first().icon, QMessageBox::Critical);
    QVERIFY2(watcher.boxes().first().text.contains(QStringLiteral("3167")), qPrintable(watcher.boxes().first().text));
}

namespace {

// Queues a click that runs only when someone lets waiting events run.
void postClick(QWidget *target, QPoint position)
{
    // Mouse events carry both the local position and its global screen position.
    const QPointF global = target->mapToGlobal(QPointF(position));
    // Posted events are only queued. They run when the event loop processes events, so the click
    // can arrive while another action is still under way.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(position), global,
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The release reports no buttons still held, since the left button is the one being released.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(position), global,
                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

void WindowTest::eventsDuringTheCueKeepThingsConsistent_data()
{
    // Each row gives the control that receives the queued click, the control clicked at once, the
    // number of rows updated, and the names expected afterwards.
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("double click on Grava saves once") << "cmdUpdate" << "cmdUpdate" << 1 << QStringList{"Nova", "Bruno"};
    QTest::newRow("double click on Aceito, then Grava") << "cmdAdd" << "cmdAdd" << 1 << QStringList{"Nova", "Bruno"};
    QTest::newRow("move while Grava waits on its cue") << "Data1" << "cmdUpdate" << 1 << QStringList{"Ana", "Bruno"};
}

void WindowTest::eventsDuringTheCueKeepThingsConsistent()
{
    QFETCH(QString, queued);
    QFETCH(QString, clicked);
    QFETCH(int, saves);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}, {QStringLiteral("Bruno")}});
    // The trigger adds a row to Saves for each row updated in Disponiveis, so the count of Saves
    // rows shows how many were written.
    QVERIFY(exec(path, QStringLiteral("CREATE TABLE Saves (n); CREATE TRIGGER Counted AFTER UPDATE ON Disponiveis "
                                      "BEGIN INSERT INTO Saves VALUES (1); END;")));
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // When Aceito itself is under test, the test does not click it in advance, so the direct and
    // queued Aceito clicks are the only ones.
    if (clicked != QLatin1String("cmdAdd"))
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(QStringLiteral("Nova"));

    auto *target = window->findChild<QWidget *>(queued);
    // A click queued on the navigator bar is aimed at its Next arrow. Any other target is clicked
    // at its centre.
    const QPoint position = queued == QLatin1String("Data1") ? c.Data1->buttonRect(app::NavigatorBar::Next).center()
                                                             : target->rect().center();
    postClick(target, position);
    QTest::mouseClick(window->findChild<QWidget *>(clicked), Qt::LeftButton);
    if (clicked == QLatin1String("cmdAdd")) {
        QVERIFY(c.cmdUpdate->isEnabled());
        QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    }
    // Runs any queued click still waiting, so its effect is included in the checks below.
    QCoreApplication::processEvents();

    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(!window->ended());
    QVERIFY(!c.cmdUpdate->isEnabled());
    QCOMPARE(query(path, QStringLiteral("SELECT count(*) FROM Saves")), QStringList{QString::number(saves)});
    QCOMPARE(query(path, QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")), names);
    // Whatever happened, the name box must show the name of the navigator's current record.
    QCOMPARE(c.Text3->text(), window->navigator().current()->nome);
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

void WindowTest::pictureFromDiskGoesThroughGrava()
{
    QTemporaryDir dir;
    const QByteArray oldPhoto = makeBmp(12, 12, 0x0000ff);
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), oldPhoto}});
    const QByteArray picture = makeBmp(21, 13, 0x00ff00);
    // The "a" and "b" prefixes fix the two files' order in the list. The uppercase ".BMP" must
    // still match the pattern.
    for (const auto &[name, bytes] : {std::pair{"a retrato.BMP", picture}, std::pair{"b estragado.bmp", QByteArray("BM junk")}}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    QCOMPARE(c.Text1->text(), QStringLiteral("*.Bmp; *.Wmf; *.Ico"));
    // The list fills in after start-up, so its count is awaited.
    QTRY_COMPARE(c.File1->count(), 2);
    const auto select = [&c](int row) {
        QListWidget *list = c.File1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    };

    select(1);
    QCOMPARE(watcher.boxes().size(), 1);
    // The damaged file brings up a box with no icon, and the shown photo stays the stored 12 by
    // 12.
    QCOMPARE(watcher.boxes().first().text, QStringLiteral("Não encontra o Ficheiro *.BMP"));
    QCOMPARE(watcher.boxes().first().title, QStringLiteral("zylcrew"));
    QCOMPARE(watcher.boxes().first().icon, QMessageBox::NoIcon);
    QCOMPARE(c.Picture1->picture().size(), QSize(12, 12));

    // The good file shows at its own 21 by 13 in Picture1 only. Image1 and the table keep the
    // stored photo until Aceito and Grava.
    select(0);
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(c.Picture1->picture().size(), QSize(21, 13));
    QCOMPARE(c.Image1->picture().size(), QSize(12, 12));
    QCOMPARE(query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis")), QStringList{QString::fromLatin1(oldPhoto.toHex().toUpper())});

    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    // Grava stores the file's bytes exactly as they were on disk, and both image controls then
    // show them.
    QCOMPARE(query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis")), QStringList{QString::fromLatin1(picture.toHex().toUpper())});
    QCOMPARE(c.Image1->picture().size(), QSize(21, 13));
    QCOMPARE(c.Picture1->picture().size(), QSize(21, 13));
}

void WindowTest::pictureFromDiskDrawnForTheWindow()
{
    // Runs at the offscreen screen's ratio of 1 and again under QT_SCALE_FACTOR=2 (CMakeLists.txt).
    const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), makeBmp(12, 12, 0x0000ff)}});
    // A metafile is drawn anew for each ratio, its curves smoothed at that density.
    const QByteArray drawing = pictures::writers::WmfWriter::placeable(QRect(0, 0, 30, 20)).window(0, 0, 30, 20)
                                   .pen(5, 0, 0).select(0).brush(0, qRgb(0, 160, 0)).select(1).ellipse(2, 2, 28, 18).bytes();
    QFile file(dir.filePath(QStringLiteral("desenho.wmf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(drawing);
    file.close();
    QImage expected;
    // A false result from decodePicture is the outcome the test requires. The expected image is
    // decoded at the window's device pixel ratio.
    QVERIFY(!pictures::decodePicture(drawing, &expected, ratio));
    QCOMPARE(expected.size(), QSize(30, 20) * ratio);

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QCOMPARE(window->devicePixelRatioF(), ratio);
    const app::WindowDesign &c = window->controls();
    QTRY_COMPARE(c.File1->count(), 1);
    QTest::mouseClick(c.File1->viewport(), Qt::LeftButton, Qt::NoModifier, c.File1->visualItemRect(c.File1->item(0)).center());
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(c.Picture1->picture().devicePixelRatio(), ratio);
    // The shown image must equal the one decoded at the same ratio, pixel for pixel.
    QCOMPARE(c.Picture1->picture(), expected);

    // The saved record, read back and drawn for the same window, shows the very same image.
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    // The metafile's bytes are stored unchanged. The record read back gives the same image in both
    // controls.
    QCOMPARE(query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis")), QStringList{QString::fromLatin1(drawing.toHex().toUpper())});
    QCOMPARE(c.Image1->picture().devicePixelRatio(), ratio);
    QCOMPARE(c.Image1->picture(), expected);
    QCOMPARE(c.Picture1->picture(), expected);
}

void WindowTest::droppedOrPastedPictureGoesThroughGrava_data()
{
    QTest::addColumn<Giving>("how");
    // Every way of giving is paired with every kind, fifteen rows in all, each named "kind, way".
    QTest::addColumn<QString>("kind"); // "png": a PNG file; "bmp": a BMP file; "image": image data

    const std::pair<const char *, Giving> ways[] = {{"dropped on the photo", Giving::DropOnPhoto},
        {"dropped on the file list", Giving::DropOnFileList}, {"pasted on the photo", Giving::PasteOnPhoto},
        {"pasted on the file list", Giving::PasteOnFileList}, {"pasted in the name box", Giving::PasteInNameBox}};
    for (const auto &[name, how] : ways) {
        for (const char *kind : {"png", "bmp", "image"})
            QTest::addRow("%s, %s", kind, name) << how << QString::fromLatin1(kind);
    }
}

void WindowTest::droppedOrPastedPictureGoesThroughGrava()
{
    QFETCH(Giving, how);
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QByteArray oldPhoto = makeBmp(12, 12, 0x0000ff);
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), oldPhoto}});
    // A wide photo: filling the box keeps its middle, green.
    QImage photo(640, 200, QImage::Format_RGB32);
    photo.fill(phototest::Red);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 220; x < 420; ++x)
            photo.setPixelColor(x, y, phototest::Green);
    }
    const QByteArray bmp = makeBmp(21, 13, 0x00ff00);
    // Named for no kind, as a download may be: the bytes tell.
    const QString file = dir.filePath(QStringLiteral("retrato sem extensão"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file is written only for the bmp and png kinds. The image kind gives the photo
        // itself as image data.
        out.write(kind == QLatin1StringView("bmp") ? bmp : phototest::encoded(photo, "png"));
    }

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    QVERIFY(c.Picture1->accessibleDescription().contains(QStringLiteral("largada ou colada (Ctrl+V) aqui")));
    // The name box takes a paste as text when the clipboard holds any.
    QGuiApplication::clipboard()->clear();
    give(c, how, [&] { return kind == QLatin1StringView("image") ? imageData(photo) : urlData({QUrl::fromLocalFile(file)}); });
    // Fitting may finish after the key press or drop returns, so the test waits for the shown
    // picture to change.
    QTRY_VERIFY(c.Picture1->picture().size() != QSize(12, 12));
    QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.boxes().value(0).text));
    QCOMPARE(c.Text3->text(), QStringLiteral("Ana"));
    // Giving a picture changes only what is shown. The name and stored photo stay until Aceito and
    // Grava.
    QCOMPARE(query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis")), QStringList{QString::fromLatin1(oldPhoto.toHex().toUpper())});

    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY(watcher.boxes().isEmpty());
    const QByteArray stored = QByteArray::fromHex(query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis")).value(0).toLatin1());
    // A BMP file is stored byte for byte and shown at its own 21 by 13, not fitted.
    if (kind == QLatin1StringView("bmp")) {
        QCOMPARE(stored, bmp);
        QCOMPARE(c.Picture1->picture().size(), QSize(21, 13));
        return;
    }
    // In a BMP the bits-per-pixel field sits at byte 28, after the 14-byte file header and 14
    // bytes into the info header. A fitted picture is stored as a 24-bit bitmap.
    QCOMPARE(qFromLittleEndian<quint16>(stored.constData() + 28), quint16(24));
    QImage saved;
    QVERIFY(!pictures::decodePicture(stored, &saved));
    // Filling 117 by 118 scales the height by 118/200 = 0.59. The 200-pixel green band becomes
    // about 118 wide and centred, so it covers all 117 kept columns; corners and centre must be
    // green.
    QCOMPARE(saved.size(), QSize(117, 118));
    for (const QPoint at : {QPoint(0, 0), QPoint(58, 59), QPoint(116, 117)}) {
        const QColor colour = saved.pixelColor(at);
        // The tolerances allow for colours mixed by resampling, with green within 8 and red kept
        // low.
        QVERIFY2(qAbs(colour.green() - phototest::Green.green()) <= 8 && colour.red() < 80, qPrintable(colour.name()));
    }
    QCOMPARE(c.Image1->picture().size(), QSize(117, 118));
}

void WindowTest::dropOrPasteThatIsNoPictureChangesNothing_data()
{
    QTest::addColumn<Giving>("how");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("said");

    // Each row gives the way of giving, what is given and the start of the expected message. %1
    // marks where the given path appears.
    const QString notTaken = QStringLiteral("Erro 460:\n\nO que foi largado ou colado não pode ser a foto: ");
    // Three ways times five cases, plus one paste of plain text on the photo: sixteen rows.
    const std::pair<const char *, Giving> ways[] = {
        {"dropped", Giving::DropOnPhoto}, {"dropped on the file list", Giving::DropOnFileList}, {"pasted", Giving::PasteOnPhoto}};
    for (const auto &[name, how] : ways) {
        QTest::addRow("remote address, %s", name) << how << QStringLiteral("remote") << notTaken + QStringLiteral("'https://example.com/ana.jpg' não é um ficheiro deste computador");
        QTest::addRow("folder, %s", name) << how << QStringLiteral("folder") << notTaken + QStringLiteral("'%1' é uma pasta");
        QTest::addRow("two files, %s", name) << how << QStringLiteral("two") << notTaken + QStringLiteral("são 2 ficheiros");
        QTest::addRow("text file, %s", name) << how << QStringLiteral("text") << QStringLiteral("Erro 481:\n\n'%1': Imagem inválida.");
        QTest::addRow("missing file, %s", name) << how << QStringLiteral("missing") << QStringLiteral("Erro 53:\n\n'%1': Ficheiro não encontrado");
    }
    QTest::newRow("text alone, pasted on the photo") << Giving::PasteOnPhoto << QStringLiteral("plain") << notTaken + QStringLiteral("não é uma imagem nem um ficheiro de imagem.");
}

void WindowTest::dropOrPasteThatIsNoPictureChangesNothing()
{
    QFETCH(Giving, how);
    QFETCH(QString, what);
    QFETCH(QString, said);

    QTemporaryDir dir;
    const QByteArray oldPhoto = makeBmp(12, 12, 0x0000ff);
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), oldPhoto}});
    const QString notes = dir.filePath(QStringLiteral("notas.txt"));
    const QString folder = dir.filePath(QStringLiteral("Fotos"));
    QFile text(notes);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("só texto\n") > 0);
    text.close();
    QVERIFY(QDir().mkdir(folder));
    const QString picture = dir.filePath(QStringLiteral("a.bmp"));
    QFile bmp(picture);
    QVERIFY(bmp.open(QIODevice::WriteOnly) && bmp.write(makeBmp(21, 13, 0x00ff00)) > 0);
    bmp.close();

    // make() records here the path that the expected message quotes, so %1 can be filled in once
    // the data has been built.
    QString named;
    const std::function<QMimeData *()> make = [&]() -> QMimeData * {
        if (what == QLatin1StringView("remote"))
            return urlData({QUrl(QStringLiteral("https://example.com/ana.jpg"))});
        if (what == QLatin1StringView("folder"))
            return urlData({QUrl::fromLocalFile(named = folder)});
        if (what == QLatin1StringView("two"))
            return urlData({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(picture)});
        if (what == QLatin1StringView("text"))
            return urlData({QUrl::fromLocalFile(named = notes)});
        if (what == QLatin1StringView("missing"))
            return urlData({QUrl::fromLocalFile(named = dir.filePath(QStringLiteral("apagada.png")))});
        auto *data = new QMimeData;
        data->setText(QStringLiteral("Ana"));
        return data;
    };

    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Aceito comes first, so Grava is enabled later and can show that nothing was left waiting.
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    give(c, how, make);
    QTRY_COMPARE(watcher.boxes().size(), 1);
    // Only messages containing %1 take the path. startsWith allows more text after the part
    // checked.
    const QString expected = said.contains(QLatin1StringView("%1")) ? said.arg(named) : said;
    QVERIFY2(watcher.boxes().first().text.startsWith(expected), qPrintable(watcher.boxes().first().text));
    QCOMPARE(watcher.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(!window->ended());
    // A rejected drop or paste shows a warning, keeps the program running and leaves the shown
    // photo at 12 by 12.
    QCOMPARE(c.Picture1->picture().size(), QSize(12, 12));

    // Nothing waits for "Grava": the photo stored stays.
    c.Text3->setText(QStringLiteral("Bia"));
    // Grava stores the new name with the old photo's exact bytes, because the rejected picture was
    // never taken.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QCOMPARE(query(path, QStringLiteral("SELECT Nome || ' ' || hex(Foto) FROM Disponiveis")),
        QStringList{QStringLiteral("Bia ") + QString::fromLatin1(oldPhoto.toHex().toUpper())});
}

void WindowTest::pasteInTheNameBoxKeepsText()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), makeBmp(12, 12, 0x0000ff)}});
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Text beside an image, as a browser copies a picture with its address.
    auto *data = imageData(phototest::quarters({200, 200}));
    data->setText(QStringLiteral(" Maria"));
    QGuiApplication::clipboard()->setMimeData(data);
    c.Text3->setFocus();
    // end(false) moves the cursor to the end without selecting, so the paste adds its text after
    // the existing name.
    c.Text3->end(false);
    QTest::keyClick(c.Text3, Qt::Key_V, Qt::ControlModifier);
    // In the name box the text wins: " Maria" is appended and the photo is untouched.
    QCOMPARE(c.Text3->text(), QStringLiteral("Ana Maria"));
    QCOMPARE(c.Picture1->picture().size(), QSize(12, 12));
    QVERIFY(watcher.boxes().isEmpty());

    // Elsewhere the same clipboard gives its image.
    c.Picture1->setFocus();
    QTest::keyClick(c.Picture1, Qt::Key_V, Qt::ControlModifier);
    // With focus on the photo, the same clipboard gives its image, fitted to the box's 117 by 118.
    QTRY_COMPARE(c.Picture1->picture().size(), QSize(117, 118));
    QCOMPARE(c.Text3->text(), QStringLiteral("Ana Maria"));
}

void WindowTest::gravaWaitsForThePictureBeingFitted_data()
{
    QTest::addColumn<bool>("moveFirst");
    QTest::newRow("Grava at once: the pasted picture stored") << false;
    QTest::newRow("a move first: the pasted picture dropped") << true;
}

void WindowTest::gravaWaitsForThePictureBeingFitted()
{
    QFETCH(bool, moveFirst);

    QTemporaryDir dir;
    const QByteArray anaPhoto = makeBmp(12, 12, 0x0000ff);
    const QByteArray biaPhoto = makeBmp(10, 10, 0x00ff00);
    const QString path = makeGame(dir, {{QStringLiteral("Ana"), anaPhoto}, {QStringLiteral("Bia"), biaPhoto}});
    MessageBoxWatcher watcher;
    auto window = startWindow(dir.path());
    QVERIFY(window);
    const app::WindowDesign &c = window->controls();
    // Large enough to take a moment to fit: the window's thread goes on meanwhile.
    const QByteArray png = phototest::encoded(phototest::quarters({3000, 2000}), "png");
    auto *data = new QMimeData;
    // The bytes are offered only as image/png data, with no file or URL.
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    c.Picture1->setFocus();
    QTest::keyClick(c.Picture1, Qt::Key_V, Qt::ControlModifier);
    if (moveFirst)
        QVERIFY(!window->navigator().moveNext());
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    // Without a move, Grava waits for the fitting and stores its result. With a move, it saves the
    // second record with that record's own photo.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.boxes().value(0).text));
    pictures::PictureFile expected;
    // takePhoto produces the bytes Grava is expected to store. As with decodePicture, a false
    // result is the outcome required.
    QVERIFY(!pictures::takePhoto(png, &expected));
    const QStringList stored = query(path, QStringLiteral("SELECT hex(Foto) FROM Disponiveis ORDER BY rowid"));
    const auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); };
    if (moveFirst) {
        // Nothing arrives later either.
        QTest::qWait(2000);
        QCOMPARE(c.Picture1->picture().size(), QSize(10, 10));
        QCOMPARE(stored, (QStringList{hex(anaPhoto), hex(biaPhoto)}));
        return;
    }
    QCOMPARE(stored, (QStringList{hex(expected.bytes), hex(biaPhoto)}));
}

void WindowTest::saidaWhileEditingWritesNothing()
{
    QTemporaryDir dir;
    const QString path = makeGame(dir, {{QStringLiteral("Ana")}});
    // The whole file's bytes are kept, so the check below catches any write at all, not only
    // changed rows.
    const QByteArray before = fileBytes(path);
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QTest::mouseClick(window->controls().cmdAdd, Qt::LeftButton);
    window->controls().Text3->setText(QStringLiteral("Perdido"));
    // Saida during an edit ends the program with code 0 and leaves the file exactly as it was.
    QTest::mouseClick(window->controls().BotaoFecha, Qt::LeftButton);
    QVERIFY(window->ended());
    QCOMPARE(window->exitCode(), 0);
    QCOMPARE(fileBytes(path), before);
}

void WindowTest::resizingMovesNothing()
{
    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    QHash<QString, QRect> before;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // Only named widgets are recorded, skipping Qt's internal children whose names start with
        // "qt_". Requiring more than 30 proves the design's controls were found.
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            before.insert(child->objectName(), child->geometry());
    }
    QVERIFY(before.size() > 30);
    // The window is made smaller and then larger. The short waits let resize events run before the
    // geometries are read again.
    window->resize(300, 200);
    QTest::qWait(10);
    window->resize(1000, 700);
    QTest::qWait(10);
    for (auto control = before.cbegin(); control != before.cend(); ++control)
        QCOMPARE(window->findChild<QWidget *>(control.key())->geometry(), control.value());
}

void WindowTest::shortcutsPageTheCrew_data()
{
    QTest::addColumn<QString>("focus");
    // The shortcuts must work whichever of these eight controls has the focus.
    for (const char *control : {"BotaoFecha", "Text3", "Text1", "File1", "Dir1", "Drive1", "Picture1", "cmdAdd"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void WindowTest::shortcutsPageTheCrew()
{
    QFETCH(QString, focus);

    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}, {QStringLiteral("Bruno")}, {QStringLiteral("Carla")}, {QStringLiteral("Dora")}})
                 .isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    // The test waits for the window to become active, because Qt delivers window shortcuts only to
    // the active window.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const app::WindowDesign &c = window->controls();
    auto *control = window->findChild<QWidget *>(focus);
    QVERIFY(control);
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    QSignalSpy repositioned(&window->navigator(), &crew::RecordNavigator::repositioned);

    // key, then the record current after it; each move plays the cue, as the arrows' moves do
    const std::pair<QKeySequence, const char *> steps[] = {{Qt::CTRL | Qt::Key_PageDown, "Bruno"},
        {Qt::CTRL | Qt::Key_End, "Dora"}, {Qt::CTRL | Qt::Key_PageUp, "Carla"}, {Qt::CTRL | Qt::Key_Home, "Ana"},
        {Qt::CTRL | Qt::Key_PageDown, "Bruno"}};
    int moves = 0;
    for (const auto &[key, name] : steps) {
        sound::SoundCues::SoundData.clear();
        QTest::keySequence(QApplication::focusWidget(), key);
        // Each key makes exactly one move, plays a cue, and leaves the focus on the control chosen
        // for the row.
        QCOMPARE(repositioned.count(), ++moves);
        QCOMPARE(c.Text3->text(), QString::fromLatin1(name));
        QVERIFY2(!sound::SoundCues::SoundData.isEmpty(), "the move played no cue");
        QCOMPARE(QApplication::focusWidget(), control);
    }
    // Paging only moves between records. The table keeps all four names in order.
    QCOMPARE(query(dir.filePath(QStringLiteral("stshv11.avm")), QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid")),
        (QStringList{"Ana", "Bruno", "Carla", "Dora"}));
}

// Runs again with an English desktop (tests/app/CMakeLists.txt): Qt's texts follow the program's language.
void WindowTest::textBoxMenuIsPortuguese_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Text3") << "Text3";
    QTest::newRow("Text1") << "Text1";
}

void WindowTest::textBoxMenuIsPortuguese()
{
    QFETCH(QString, box);

    QTemporaryDir dir;
    QVERIFY(!makeGame(dir, {{QStringLiteral("Ana")}}).isEmpty());
    auto window = startWindow(dir.path());
    QVERIFY(window);
    auto *edit = window->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    // The context menu is requested with a mouse-reason event at the box's centre, as a right
    // click would send.
    QContextMenuEvent event(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
    QApplication::sendEvent(edit, &event);
    // The menu opens as the active popup, and the test waits for that before reading it.
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = static_cast<QMenu *>(QApplication::activePopupWidget());
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text().section(u'\t', 0, 0); // the key after a tab, where one is shown
    }
    // The menu is closed before comparing, so a failed comparison does not leave a popup open for
    // later tests.
    menu->close();
    QCOMPARE(entries, (QStringList{"&Desfazer", "&Refazer", "Cor&tar", "&Copiar", "Co&lar", "Apagar", "Seleccionar Tudo"}));
}

ZYL_TEST_MAIN(WindowTest)
#include "tst_window.moc"
