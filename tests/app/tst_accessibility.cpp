// The window as assistive technology sees it, through Qt's accessibility interface on the
// offscreen platform: each control's name and role, the captions that label them, and the
// navigator's arrows as buttons that page the crew when pressed.
#include "CrewFixture.h"
#include "TextSamples.h"
#include "TestMain.h"
#include "app/Announcement.h"
#include "app/ApplicationSetup.h"
#include "app/CaptionFrame.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"
#include "app/WindowDesign.h"
#include "browser/DirectoryList.h"
#include "browser/DriveList.h"
#include "browser/FileList.h"
#include "MessageBoxWatcher.h"
#include "sound/SoundCues.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace testing_support;

// Lets the navigator's button enum be a QTest data column, so that the arrow rows can carry it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(app::NavigatorBar::Button)

namespace {

// One answer from a text query: the text returned and the start and end offsets it wrote back.
// Both offsets start at -1, so a query that leaves them untouched shows as -1.
struct TextPiece {
    QString text;
    int start = -1;
    int end = -1;
};

using TextQuery = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;

// The answer to one query, or none when it has not come within five seconds: a query that never
// returns is left running on its own thread, so that the test can say which one it was.
std::optional<TextPiece> askWithin5s(
    QAccessibleTextInterface *text, TextQuery query, int offset, QAccessible::TextBoundaryType boundary)
{
    // The promise is held by a shared pointer, and the detached thread keeps its own copy. If the
    // wait times out and this function returns, the thread can still set the value later without
    // touching a promise that has been destroyed.
    auto answer = std::make_shared<std::promise<TextPiece>>();
    std::future<TextPiece> future = answer->get_future();
    // Captures by value: the interface pointer, the member pointer, the offset, the boundary and
    // the shared promise. Nothing on this stack frame is referred to once the function has
    // returned.
    std::thread([=] {
        TextPiece piece;
        // Calls the chosen member of the text interface (textAtOffset, textBeforeOffset or
        // textAfterOffset) through its pointer, with the two offsets written straight into the
        // piece.
        piece.text = (text->*query)(offset, boundary, &piece.start, &piece.end);
        answer->set_value(piece);
    }).detach();
    // A hung query makes this return after five seconds, so the test can fail with a message
    // instead of blocking the whole run.
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

// One text query to make: which member to call, "at", "before" or "after" for the failure message,
// the boundary and the offset.
struct TextRequest {
    TextQuery query;
    const char *side;
    QAccessible::TextBoundaryType boundary;
    int offset;
};

// Each request at, before and after every offset from -2 (the caret) to two past the end, by
// every boundary.
std::vector<TextRequest> everyRequest(int length)
{
    // Six boundaries, times length + 5 offsets (-2 through length + 2), times three queries, gives
    // 18 × (length + 5) requests. A 20-character text makes 450 requests, and even an empty text
    // makes 90.
    std::vector<TextRequest> requests;
    for (const QAccessible::TextBoundaryType boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
             QAccessible::SentenceBoundary, QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
             QAccessible::NoBoundary}) {
        // Offsets run from two before the start to two past the end, so the caret's -2, the -1 and
        // the out-of-range offsets on both sides are all asked.
        for (int offset = -2; offset <= length + 2; ++offset) {
            requests.push_back({&QAccessibleTextInterface::textAtOffset, "at", boundary, offset});
            requests.push_back({&QAccessibleTextInterface::textBeforeOffset, "before", boundary, offset});
            requests.push_back({&QAccessibleTextInterface::textAfterOffset, "after", boundary, offset});
        }
    }
    return requests;
}

// The answers to every request, asked on a thread of its own; when they have not all come within
// ten seconds, the request still unanswered.
struct Answers {
    // One piece per request, in the order of the requests, filled only when every request was
    // answered in time.
    std::vector<TextPiece> pieces;
    std::optional<TextRequest> unanswered;
};

// All the requests run one after another on a single detached thread. The caller waits at most ten
// seconds in total, not ten seconds per request.
Answers askEveryRequestWithin10s(QAccessibleTextInterface *text, const std::vector<TextRequest> &requests)
{
    // Counts the requests answered so far. The worker increments it after each answer, and the
    // caller reads it after a timeout to name the request that is stuck.
    auto progress = std::make_shared<std::atomic<std::size_t>>(0);
    auto answer = std::make_shared<std::promise<std::vector<TextPiece>>>();
    std::future<std::vector<TextPiece>> future = answer->get_future();
    // As in askWithin5s, the shared promise and counter outlive this call if the worker is still
    // busy. The request list is copied into the lambda, so the caller's vector may go away.
    std::thread([=] {
        std::vector<TextPiece> pieces;
        for (const TextRequest &request : requests) {
            TextPiece piece;
            piece.text = (text->*request.query)(request.offset, request.boundary, &piece.start, &piece.end);
            pieces.push_back(piece);
            ++*progress;
        }
        answer->set_value(std::move(pieces));
    }).detach();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return {{}, requests[std::min(progress->load(), requests.size() - 1)]};
    return {future.get(), std::nullopt};
}

} // namespace

// QTest runs each private slot as a test. initTestCase runs once; init and cleanup run around
// every test function; each _data slot supplies the rows for the test of the same name.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsNamesAndRoles_data();
    void controlsNamesAndRoles();
    void everyFocusStopIsNamed();
    void noCaptionGainsAnAccessKey();
    void navigatorArrowsAreButtons_data();
    void navigatorArrowsAreButtons();
    void pressingAnArrowPagesTheCrew();
    void valueLabelsFollowTheRecord();
    void textBoundariesAnswer_data();
    void textBoundariesAnswer();
    void textBoxesAreTheOnesAsked();
    void everyTextBoxAnswersForEveryText_data();
    void everyTextBoxAnswersForEveryText();
    void oneAttributeRunCoversTheText();
    void windowIsAWindowWithItsTitleAsRead();
    void decorationsAreHidden_data();
    void decorationsAreHidden();
    void picturesFromDiskLieInTheFrame();
    void announcementsShowAsNotifications();
    void aceitoTakesTheFocusToTheNameBox();
    void listsTellTheirValue();
    void announcementsTellTheJob_data();
    void announcementsTellTheJob();
    void photoBoxesSayWhatTheyShow();
    void aPictureThatDoesNotLoadIsHeardByName();
    void typeAheadFindsAnEntry_data();
    void typeAheadFindsAnEntry();
    void listEntryWithTheFocusTellsItsPlace();

private:
    // Runs one step and returns every sentence the window's announced signal carried during it.
    QStringList announced(const std::function<void()> &step);
    void pick(const char *fileName);
    void openFolder(const char *folder);

    // Made anew by init for each test and destroyed by cleanup, so no test sees another's record
    // position, focus or announcements.
    std::unique_ptr<app::ContactosISS> m_window;
    // Shared by all the tests: it holds the crew database, which init rewrites before each test,
    // and the pictures and folders made once in initTestCase.
    QTemporaryDir m_dir;
};

void AccessibilityTest::initTestCase()
{
    // The application is set up before any window or picture is made.
    app::setUpApplication();
    // Pictures to pick, one that does not load, a folder of pictures and an empty one.
    QImage picture(21, 13, QImage::Format_RGB32);
    // A small solid picture that loads, which the tests pick from the file list as retrato.bmp.
    picture.fill(Qt::blue);
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("retrato.bmp")), "BMP"));
    QFile broken(m_dir.filePath(QStringLiteral("quebrada.bmp")));
    // A .bmp file whose bytes are not a picture, so loading it fails.
    // aPictureThatDoesNotLoadIsHeardByName relies on this.
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("BM not a picture") > 0);
    broken.close();
    // Fotos gets one picture and Vazia stays empty. These give the announcements "Pasta Fotos, 1
    // imagem" and "Pasta Vazia, nenhuma imagem".
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Fotos")) && QDir(m_dir.path()).mkpath(QStringLiteral("Vazia")));
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("Fotos/alfa.bmp")), "BMP"));
}

void AccessibilityTest::init()
{
    // A fresh crew for each test: some save.
    for (const char *file : {"stshv11.avm", "stshv11.avm.bak"})
        QFile::remove(m_dir.filePath(QString::fromLatin1(file)));
    // Three crew members in a fixed order: Ana, then Bruno, then Carla. Moves announce "n de 3",
    // and Ana's 1000 is the contract value the labels show.
    QVERIFY(createCrewDatabase(m_dir.filePath(QStringLiteral("stshv11.avm")),
        {{QStringLiteral("Ana"), {}, QStringLiteral("Piloto"), 1000},
            {QStringLiteral("Bruno"), {}, QStringLiteral("Médico"), 2500},
            {QStringLiteral("Carla"), {}, QStringLiteral("Geóloga"), 800}}));
    m_window = std::make_unique<app::ContactosISS>();
    // The window opens the temporary directory, so the database and the pictures made above are
    // what it lists and loads.
    m_window->start(m_dir.path());
    // A start that ended would leave no window to test.
    QVERIFY(!m_window->ended());
    m_window->setAnnouncingAlways(true);
    m_window->show();
    m_window->activateWindow();
    // Fails after the wait times out if the offscreen platform never makes the window active.
    // Focus and key tests below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The start's announcement made.
    QTRY_VERIFY(m_window->isActiveWindow() && !m_window->findChildren<app::Announcement *>().isEmpty());
}

void AccessibilityTest::cleanup()
{
    // Destroys the window before the next init deletes and rewrites the database it opened.
    m_window.reset();
}

void AccessibilityTest::controlsNamesAndRoles_data()
{
    // Each row names a control by object name, the role and accessible name it must have, and the
    // object name of its labelling QLabel.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // the label that labels it, if any

    // Names go through UTF-8 because many hold accented letters, while object names are plain
    // Latin-1. An empty caption means the row skips the label-relation check.
    const auto row = [](const char *control, QAccessible::Role role, const char *name, const char *caption = "") {
        QTest::newRow(control) << QString::fromLatin1(control) << role << QString::fromUtf8(name)
                               << QString::fromLatin1(caption);
    };
    row("Text3", QAccessible::EditableText, "Nome do Tripulante", "Label5");
    row("Picture1", QAccessible::Graphic, "Imagens em disco");
    row("Image1", QAccessible::Graphic, "Fotos em arquivo", "Label4");
    row("Drive1", QAccessible::ComboBox, "Unidades");
    row("Dir1", QAccessible::List, "Pastas");
    row("File1", QAccessible::List, "Ficheiros de imagem");
    row("Text1", QAccessible::EditableText, "Pasta aberta");
    row("cmdAdd", QAccessible::PushButton, "Aceito");
    row("cmdUpdate", QAccessible::PushButton, "Grava");
    row("BotaoFecha", QAccessible::PushButton, "Saida");
    row("Data1", QAccessible::ToolBar, "Ver Astronautas na Estação");
    // Its caption's middle dot is a pause to the ear ("ponto centrado" to a screen reader).
    row("PainelEntrada", QAccessible::Grouping, "zylcrew, editor da tripulação da ISS para o jogo ZYL");
    row("Label14", QAccessible::StaticText, "Profissão: Piloto", "Label6");
    row("Label12", QAccessible::StaticText, "Valor do Contrato: 1000", "Label2");
    row("Label15", QAccessible::StaticText, "Status A: 3", "Label9");
    row("Label16", QAccessible::StaticText, "Status B: Em órbita", "Label10");
    row("Label17", QAccessible::StaticText, "Area: Módulo Destiny", "Label13");
    row("Label18", QAccessible::StaticText, "Saude: 87.5", "Label7");
    row("Label19", QAccessible::StaticText, "Stress: 12", "Label8");
    row("Label20", QAccessible::StaticText, "Fadiga: 40", "Label11");
    row("Label5", QAccessible::StaticText, "Nome do Tripulante:");
    row("Label21", QAccessible::StaticText,
        "Personalize com esta aplicação o jogo ZYL mudando todas as fotos e nomes dos os Astronautas na ISS.");
}

void AccessibilityTest::controlsNamesAndRoles()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, caption);

    // Looked up by object name anywhere in the window, so a renamed control fails here with its
    // name in the message.
    auto *widget = m_window->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible && accessible->isValid());
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    QVERIFY(window);
    // Reachable from the window by walking down, as a screen reader finds it.
    bool reachable = false;
    // Walks up from the control to the window. At each step the parent must list the child, so the
    // same path can be walked down from the window. If the walk runs out of parents before
    // reaching the window, reachable stays false.
    for (QAccessibleInterface *up = accessible; up; up = up->parent()) {
        if (up == window) {
            reachable = true;
            break;
        }
        QVERIFY(up->parent() && up->parent()->indexOfChild(up) >= 0);
    }
    QVERIFY(reachable);

    if (caption.isEmpty())
        return;
    auto *label = m_window->findChild<QLabel *>(caption);
    QVERIFY(label);
    const auto labelledBy = accessible->relations(QAccessible::Label);
    // Exactly one label relation: a second labelling object would make a screen reader read two
    // captions.
    QCOMPARE(labelledBy.size(), 1);
    // The relation pairs hold the related interface first; its object must be the named QLabel
    // itself.
    QCOMPARE(labelledBy.first().first->object(), label);
}

void AccessibilityTest::everyFocusStopIsNamed()
{
    // Counts only the controls that were checked, so the total below also catches a control added
    // to or dropped from the tab order.
    int stops = 0;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        // The bitwise test accepts any policy that includes Tab focus, such as StrongFocus.
        // Widgets with a focus proxy pass their focus on, and widgets hidden within the window are
        // skipped.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isVisibleTo(m_window.get()))
            continue;
        // Parts of Qt's own controls (the lists' viewports, the combo box's line) answer to their control.
        if (!widget->objectName().startsWith(QLatin1String("qt_"))) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            // Trimmed, so a name of only spaces counts as no name. The description must also be
            // non-empty, though it may be blank.
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(widget->objectName()));
            ++stops;
        }
    }
    QCOMPARE(stops, 9); // the tab order's nine controls
}

void AccessibilityTest::noCaptionGainsAnAccessKey()
{
    // QKeySequence::mnemonic returns the Alt shortcut made by an ampersand in the text. Empty
    // means the caption has no access key.
    for (const QLabel *label : m_window->findChildren<QLabel *>())
        QVERIFY2(QKeySequence::mnemonic(label->text()).isEmpty(), qPrintable(label->objectName()));
    for (const QPushButton *button : m_window->findChildren<QPushButton *>())
        QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->objectName()));
    // Alt with the first letter of a caption reaches nothing: the focus stays on "Saida".
    QCOMPARE(QApplication::focusWidget(), m_window->controls().BotaoFecha);
    for (Qt::Key letter : {Qt::Key_N, Qt::Key_P, Qt::Key_I, Qt::Key_F, Qt::Key_A, Qt::Key_G})
        QTest::keyClick(m_window.get(), letter, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->controls().BotaoFecha);
}

void AccessibilityTest::navigatorArrowsAreButtons_data()
{
    QTest::addColumn<app::NavigatorBar::Button>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("key");

    // Each arrow's data: its accessible name and the shortcut its press action must list. Every
    // key is Ctrl with a navigation key.
    QTest::newRow("first") << app::NavigatorBar::First << "Primeiro" << QKeySequence(Qt::CTRL | Qt::Key_Home);
    QTest::newRow("previous") << app::NavigatorBar::Previous << "Anterior" << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    QTest::newRow("next") << app::NavigatorBar::Next << "Seguinte" << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    QTest::newRow("last") << app::NavigatorBar::Last << "Último" << QKeySequence(Qt::CTRL | Qt::Key_End);
}

void AccessibilityTest::navigatorArrowsAreButtons()
{
    QFETCH(app::NavigatorBar::Button, button);
    QFETCH(QString, name);
    QFETCH(QKeySequence, key);

    app::NavigatorBar *bar = m_window->controls().Data1;
    QAccessibleInterface *accessibleBar = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(accessibleBar);
    QCOMPARE(accessibleBar->childCount(), 4);
    // The enum value is the child index: asking for child int(button) among the four children
    // gives that arrow.
    QAccessibleInterface *arrow = accessibleBar->child(int(button));
    QVERIFY(arrow && arrow->isValid());
    QCOMPARE(arrow->role(), QAccessible::PushButton);
    QCOMPARE(arrow->text(QAccessible::Name), name);
    QCOMPARE(arrow->parent(), accessibleBar);
    QCOMPARE(accessibleBar->indexOfChild(arrow), int(button));
    // Asked twice, the bar gives back the same interface pointer, so a screen reader holding it
    // keeps a valid object.
    QCOMPARE(accessibleBar->child(int(button)), arrow); // the same interface each time

    // Where it is painted, and found there.
    const QRect painted = bar->buttonRect(button);
    // The accessible rect is in screen coordinates: the painted rect's corner is mapped from the
    // bar's coordinates to global ones, and the size is kept.
    QCOMPARE(arrow->rect(), QRect(bar->mapToGlobal(painted.topLeft()), painted.size()));
    const QPoint centre = arrow->rect().center();
    // childAt takes screen coordinates too, so the arrow's own centre must hit the arrow.
    QCOMPARE(accessibleBar->childAt(centre.x(), centre.y()), arrow);
    QVERIFY(!arrow->state().disabled && !arrow->state().invisible);

    QAccessibleActionInterface *actions = arrow->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Key bindings are compared in native text, the form a screen reader would read aloud.
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{key.toString(QKeySequence::NativeText)});
    // The shortcut the accessible action lists must be the one the bar itself uses.
    QCOMPARE(app::NavigatorBar::shortcut(button), key);
}

void AccessibilityTest::pressingAnArrowPagesTheCrew()
{
    const app::WindowDesign &c = m_window->controls();
    QAccessibleInterface *accessibleBar = QAccessible::queryAccessibleInterface(c.Data1);
    QVERIFY(accessibleBar);
    // Presses an arrow through its accessible action, as assistive technology would, rather than
    // by a mouse click.
    const auto press = [&](app::NavigatorBar::Button button) {
        accessibleBar->child(int(button))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    // The arrows' own path: the record moves, then the reposition plays the cue.
    const std::pair<app::NavigatorBar::Button, const char *> steps[] = {{app::NavigatorBar::Next, "Bruno"},
        {app::NavigatorBar::Last, "Carla"}, {app::NavigatorBar::Previous, "Bruno"}, {app::NavigatorBar::First, "Ana"}};
    // From Ana: Next gives Bruno, Last gives Carla, Previous gives Bruno, and First gives Ana.
    // Each step starts from where the one before left off.
    for (const auto &[button, name] : steps) {
        // Emptied before each press, so the check after the press proves that this press queued a
        // cue.
        sound::SoundCues::SoundData.clear();
        press(button);
        // Polls, by default for up to five seconds, because the record may move after the press
        // returns.
        QTRY_COMPARE(c.Text3->text(), QString::fromUtf8(name));
        QVERIFY(!sound::SoundCues::SoundData.isEmpty());
    }
}

void AccessibilityTest::valueLabelsFollowTheRecord()
{
    // The same interface is kept across the move below, so its texts must follow the record
    // without being fetched again.
    QAccessibleInterface *profession = QAccessible::queryAccessibleInterface(m_window->controls().Label14);
    QVERIFY(profession);
    QCOMPARE(profession->text(QAccessible::Name), QStringLiteral("Profissão: Piloto"));
    // The name joins caption and value, while Value carries the value alone.
    QCOMPARE(profession->text(QAccessible::Value), QStringLiteral("Piloto"));
    // Moves to Bruno, whose profession is Médico.
    m_window->controls().Data1->click(app::NavigatorBar::Next);
    QCOMPARE(profession->text(QAccessible::Name), QStringLiteral("Profissão: Médico"));
    QCOMPARE(profession->text(QAccessible::Value), QStringLiteral("Médico"));
}

// Every boundary at the start, inside, at the end of "Pedro Martins Soares" (20 characters) and
// past it: the item at the offset, and an answer for the items before and after it, as a screen
// reader asks when the caret moves by a character, a word or a line.
void AccessibilityTest::textBoundariesAnswer_data()
{
    // Offsets in "Pedro Martins Soares": "Pedro" is 0..5, a space at 5, "Martins" 6..13, a space
    // at 13, and "Soares" 14..20. Offset 10 is the "i" of "Martins".
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const auto row = [](const char *name, QAccessible::TextBoundaryType boundary, int offset, const char *text,
                         int start, int end) {
        QTest::newRow(name) << boundary << offset << QString::fromLatin1(text) << start << end;
    };
    const char *whole = "Pedro Martins Soares";
    row("char at 0", QAccessible::CharBoundary, 0, "P", 0, 1);
    row("char inside", QAccessible::CharBoundary, 10, "i", 10, 11);
    // At the end there is no character: empty text with both offsets at 20. Past the end, the row
    // expects the answer to clamp to the same empty 20..20 range.
    row("char at the end", QAccessible::CharBoundary, 20, "", 20, 20);
    row("char past the end", QAccessible::CharBoundary, 25, "", 20, 20);
    row("word at 0", QAccessible::WordBoundary, 0, "Pedro", 0, 5);
    row("word inside", QAccessible::WordBoundary, 10, "Martins", 6, 13);
    row("word at the end", QAccessible::WordBoundary, 20, "Soares", 14, 20);
    row("word past the end", QAccessible::WordBoundary, 25, "Soares", 14, 20);
    // The row expects offset -1 to be answered as the text's end, giving the last word.
    row("word at the caret's end (-1)", QAccessible::WordBoundary, -1, "Soares", 14, 20);
    // A name with no sentence or line breaks is one sentence and one line, so every such boundary
    // gives the whole 0..20 range.
    row("sentence at 0", QAccessible::SentenceBoundary, 0, whole, 0, 20);
    row("sentence inside", QAccessible::SentenceBoundary, 10, whole, 0, 20);
    row("sentence at the end", QAccessible::SentenceBoundary, 20, whole, 0, 20);
    row("sentence past the end", QAccessible::SentenceBoundary, 25, whole, 0, 20);
    row("line at 0", QAccessible::LineBoundary, 0, whole, 0, 20);
    row("line inside", QAccessible::LineBoundary, 10, whole, 0, 20);
    row("line at the end", QAccessible::LineBoundary, 20, whole, 0, 20);
    row("line past the end", QAccessible::LineBoundary, 25, whole, 0, 20);
    row("paragraph at the end", QAccessible::ParagraphBoundary, 20, whole, 0, 20);
    row("whole text past the end", QAccessible::NoBoundary, 25, whole, 0, 20);
}

void AccessibilityTest::textBoundariesAnswer()
{
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);

    QLineEdit *nameBox = m_window->controls().Text3;
    const QString name = QStringLiteral("Pedro Martins Soares");
    // The value is set directly on the name box, replacing Ana's name for this test only; init
    // builds a fresh window for the next test.
    nameBox->setText(name);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(nameBox);
    QVERIFY(accessible && accessible->textInterface());
    QAccessibleTextInterface *textInterface = accessible->textInterface();

    // Asked off the window's thread with a five-second limit, so a query that loops forever fails
    // this row with a message instead of hanging.
    const std::optional<TextPiece> at = askWithin5s(textInterface, &QAccessibleTextInterface::textAtOffset, offset, boundary);
    QVERIFY2(at, "no answer for the item at the offset");
    QCOMPARE(at->text, text);
    QCOMPARE(at->start, start);
    QCOMPARE(at->end, end);
    // No exact answer is fixed for the neighbouring items, only that each one is a true slice of
    // the text.
    for (const TextQuery query : {&QAccessibleTextInterface::textBeforeOffset, &QAccessibleTextInterface::textAfterOffset}) {
        const std::optional<TextPiece> beside = askWithin5s(textInterface, query, offset, boundary);
        QVERIFY2(beside, "no answer for the item before or after the offset");
        // A start of -1 means there is no such item, and then the text must be empty; otherwise
        // the range must lie within the name, with start at most end.
        QVERIFY(beside->start >= -1 && beside->start <= beside->end && beside->end <= name.size());
        QCOMPARE(beside->text, beside->start < 0 ? QString() : name.mid(beside->start, beside->end - beside->start));
    }
    // Still answering on the window's thread.
    QCOMPARE(textInterface->characterCount(), int(name.size()));
}

// Every interface in the window that offers text is one that everyTextBoxAnswersForEveryText asks,
// so that a text box added later is asked too.
void AccessibilityTest::textBoxesAreTheOnesAsked()
{
    // Waits for the folder list to finish listing, so its children do not change during the walk.
    QTRY_VERIFY(!m_window->controls().Dir1->isListing());
    QStringList offeringText;
    // A breadth-first walk over every accessible node reachable by children from the window.
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(m_window.get())};
    // The cap of 10000 nodes bounds the walk if the tree is cyclic or keeps growing. The check
    // after the loop fails if the cap was hit.
    for (int visited = 0; !pending.isEmpty() && visited < 10000; ++visited) {
        QAccessibleInterface *node = pending.takeFirst();
        if (node->textInterface())
            offeringText << (node->object() ? node->object()->objectName() : node->text(QAccessible::Name));
        for (int index = 0; index < node->childCount(); ++index) {
            if (QAccessibleInterface *child = node->child(index))
                pending << child;
        }
    }
    QVERIFY(pending.isEmpty());
    offeringText.sort();
    // Sorted, so the comparison does not depend on tree order. A new text box changes this list
    // and so must be added to everyTextBoxAnswersForEveryText's table.
    QCOMPARE(offeringText, (QStringList{QStringLiteral("Drive1"), QStringLiteral("Text1"), QStringLiteral("Text3")}));
}

void AccessibilityTest::everyTextBoxAnswersForEveryText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // The shared table of sample texts; an empty table would make a test with no rows that passes
    // without asking anything.
    const QList<testing_support::TextSample> samples = testing_support::textSamples();
    QVERIFY2(!samples.isEmpty(), "no texts in the table");
    const std::pair<const char *, const char *> boxes[] = {
        {"Text3", "name box"}, {"Text1", "Pasta aberta"}, {"Drive1", "drive box"}};
    // One row per box and sample, named "box: sample", so a failure names both.
    for (const auto &[box, boxName] : boxes) {
        for (const testing_support::TextSample &sample : samples)
            QTest::addRow("%s: %s", boxName, qPrintable(sample.name)) << QString::fromLatin1(box) << sample.text;
    }
}

// Every text box holding each text answers every boundary at, before and after every offset, with
// a piece of its text; the window goes on answering afterwards.
void AccessibilityTest::everyTextBoxAnswersForEveryText()
{
    QFETCH(QString, box);
    QFETCH(QString, text);

    QWidget *widget = m_window->findChild<QWidget *>(box);
    QVERIFY(widget);
    // Line edits take the text directly; the check after it fails if the box changed what was set.
    if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
        lineEdit->setText(text);
        QCOMPARE(lineEdit->text(), text);
    } else {
        // The drive box shows the current drive's name.
        auto *comboBox = qobject_cast<QComboBox *>(widget);
        QVERIFY(comboBox);
        // With no current item there is no text to set, so an empty entry is added and made
        // current first.
        if (comboBox->currentIndex() < 0) {
            comboBox->addItem(QString());
            comboBox->setCurrentIndex(comboBox->count() - 1);
        }
        comboBox->setItemText(comboBox->currentIndex(), text);
        QCOMPARE(comboBox->currentText(), text);
    }
    QAccessibleTextInterface *textInterface = QAccessible::queryAccessibleInterface(widget)->textInterface();
    QVERIFY(textInterface);
    const int length = textInterface->characterCount();
    // characterCount is compared with QString::size, which counts UTF-16 units, so texts outside
    // the basic plane count two per character.
    QCOMPARE(length, int(text.size()));

    // All 18 × (length + 5) requests are built for this text's length.
    const std::vector<TextRequest> requests = everyRequest(length);
    const Answers answers = askEveryRequestWithin10s(textInterface, requests);
    // The boundary is printed as its enum number; side and offset name the stuck query.
    if (answers.unanswered) {
        QFAIL(qPrintable(QStringLiteral("no answer for the %1 of boundary %2 at offset %3")
                             .arg(QLatin1String(answers.unanswered->side))
                             .arg(answers.unanswered->boundary)
                             .arg(answers.unanswered->offset)));
    }
    for (std::size_t index = 0; index < requests.size(); ++index) {
        const TextPiece &piece = answers.pieces[index];
        // Stricter than textBoundariesAnswer: a start of -1 fails here, so every request, even
        // before the start or past the end, must give a range within the text and its exact slice.
        if (0 <= piece.start && piece.start <= piece.end && piece.end <= length
            && piece.text == text.mid(piece.start, piece.end - piece.start))
            continue;
        QFAIL(qPrintable(QStringLiteral("%1 of boundary %2 at offset %3: '%4' %5..%6")
                             .arg(QLatin1String(requests[index].side))
                             .arg(requests[index].boundary)
                             .arg(requests[index].offset)
                             .arg(piece.text)
                             .arg(piece.start)
                             .arg(piece.end)));
    }
    // Still answering on the window's thread.
    QCOMPARE(textInterface->text(0, length), text);
}

// A screen reader reads a line by its attribute runs; one run ending short of the text's end
// would drop its last letters.
void AccessibilityTest::oneAttributeRunCoversTheText()
{
    // Both line edits must already hold text when the window starts, or the length check below
    // fails.
    for (QLineEdit *box : {m_window->controls().Text3, m_window->controls().Text1}) {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
        QVERIFY(text);
        const int length = text->characterCount();
        QVERIFY(length > 0);
        // The first character, the middle, the last character and the end: for a length of 5,
        // offsets 0, 2, 4 and 5.
        for (int offset : {0, length / 2, length - 1, length}) {
            int start = -1;
            int end = -1;
            // attributes() writes the bounds of the run holding the offset; each must be the whole
            // text.
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, length);
        }
    }
}

void AccessibilityTest::windowIsAWindowWithItsTitleAsRead()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    // The accessible name is this sentence, while the window title starts with 40 spaces, so what
    // is read is not the raw title.
    QCOMPARE(window->text(QAccessible::Name),
        QStringLiteral("Aplicação desenvolvida para o Jogo ZYL ver.: 1.1 - 1.2 ou CE"));
    // To the eye the title is as designed.
    QCOMPARE(m_window->windowTitle(), app::WindowDesign::windowCaption());
    QVERIFY(m_window->windowTitle().startsWith(QString(40, u' ')));
}

void AccessibilityTest::decorationsAreHidden_data()
{
    QTest::addColumn<QString>("control");
    // The background picture and the caption labels that label the value labels (Label6 for
    // Label14, Label2 for Label12, and so on), whose words the value labels already carry in their
    // names.
    for (const char *control : {"ImageFundo", "Label6", "Label2", "Label9", "Label10", "Label13", "Label7", "Label8", "Label11"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

// The background and the captions that a value label reads out with its value are neither
// shown nor showing to assistive technology, so flat review passes them by.
void AccessibilityTest::decorationsAreHidden()
{
    QFETCH(QString, control);
    auto *widget = m_window->findChild<QWidget *>(control);
    // Shown on screen: the hiding checked below applies only to assistive technology.
    QVERIFY(widget && widget->isVisible());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // Both flags are required, so both the invisible and the offscreen tests skip these controls.
    QVERIFY(accessible->state().invisible);
    QVERIFY(accessible->state().offscreen);
}

// "Imagens em disco" is laid over the frame from the window; for assistive technology it lies
// in the frame with its caption, so that Tab from it to the name box stays in the frame.
void AccessibilityTest::picturesFromDiskLieInTheFrame()
{
    const app::WindowDesign &c = m_window->controls();
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(c.Picture1);
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(c.PainelEntrada);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    // Its accessible parent is the frame, the same parent as the name box, whatever its widget
    // parent is.
    QCOMPARE(picture->parent(), frame);
    QCOMPARE(QAccessible::queryAccessibleInterface(c.Text3)->parent(), frame);
    const int index = frame->indexOfChild(picture);
    QVERIFY(index >= 0);
    QCOMPARE(frame->child(index), picture);
    // It is the frame's last accessible child, so it comes after the frame's other children.
    QCOMPARE(frame->childCount(), index + 1);
    // The window must not also list it, or it would be reached twice.
    QCOMPARE(window->indexOfChild(picture), -1);
    for (int child = 0; child < window->childCount(); ++child) {
        QVERIFY(window->child(child) != picture);
        // Every child the window lists maps back to its own index, so removing the picture leaves
        // no gap in the window's children.
        QCOMPARE(window->indexOfChild(window->child(child)), child);
    }
}

// What the window announces, wherever the focus is, reaches assistive technology as a
// notification that shows with the sentence as its name, which Orca speaks as it shows; the focus
// stays where it was and nothing is shown to the eye. (The showing itself is an event, and a move
// announces, only while assistive technology is active, which it never is on the offscreen
// platform: e2e.screen_reader_events hears them.)
void AccessibilityTest::announcementsShowAsNotifications()
{
    const app::WindowDesign &c = m_window->controls();
    // The name box holds the focus throughout, and the check after the loop shows that no
    // announcement took it.
    c.Text3->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), c.Text3);
    for (const char *sentence : {"Bruno, 2 de 3", "Carla, 3 de 3"}) {
        // Each announcement is a child of the window on the stack, destroyed at the end of its
        // iteration.
        app::Announcement announcement(QString::fromLatin1(sentence), m_window.get());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&announcement);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Notification);
        QCOMPARE(accessible->text(QAccessible::Name), QString::fromLatin1(sentence));
        QVERIFY(!accessible->state().invisible);
        QCOMPARE(accessible->parent(), QAccessible::queryAccessibleInterface(m_window.get()));
        // A zero size means nothing is drawn, though its accessible state is not invisible.
        QVERIFY(announcement.size().isEmpty());
        QCOMPARE(announcement.focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(QApplication::focusWidget(), c.Text3);
}

void AccessibilityTest::aceitoTakesTheFocusToTheNameBox()
{
    const app::WindowDesign &c = m_window->controls();
    c.cmdAdd->setFocus();
    // Space on a focused push button clicks it, as a keyboard user would.
    QTest::keyClick(c.cmdAdd, Qt::Key_Space);
    QTRY_COMPARE(QApplication::focusWidget(), c.Text3);
    // After Aceito, Grava is enabled.
    QVERIFY(c.cmdUpdate->isEnabled());
}

// The drive box's value is the entry selected in its list and its text, and the folder list
// names the open folder as open.
void AccessibilityTest::listsTellTheirValue()
{
    const app::WindowDesign &c = m_window->controls();
    QTRY_VERIFY(!c.Dir1->isListing());
    QAccessibleInterface *drives = QAccessible::queryAccessibleInterface(c.Drive1);
    // A combo box's first accessible child is its drop-down list; its entries carry the selected
    // state.
    QAccessibleInterface *list = drives->child(0);
    QVERIFY(list);
    QStringList selected;
    for (int index = 0; index < list->childCount(); ++index) {
        if (list->child(index)->state().selected)
            selected << list->child(index)->text(QAccessible::Name);
    }
    // Exactly one selected entry, and it is the current text.
    QCOMPARE(selected, QStringList{c.Drive1->currentText()});
    // Offered as its text too, where a screen reader reads a closed combo box's value.
    QAccessibleTextInterface *value = drives->textInterface();
    QVERIFY(value);
    const int length = value->characterCount();
    QCOMPARE(value->text(0, length), c.Drive1->currentText());
    const std::optional<TextPiece> lastWord =
        askWithin5s(value, &QAccessibleTextInterface::textAtOffset, length, QAccessible::WordBoundary);
    QVERIFY2(lastWord, "no answer for the word at the end of the drive box's text");
    QCOMPARE(lastWord->end, length);

    QAccessibleInterface *folders = QAccessible::queryAccessibleInterface(c.Dir1);
    QStringList open;
    for (int index = 0; index < folders->childCount(); ++index) {
        // The open folder is the one entry whose name ends with ", pasta aberta".
        if (folders->child(index)->text(QAccessible::Name).endsWith(QLatin1String(", pasta aberta")))
            open << folders->child(index)->text(QAccessible::Name);
    }
    // Only the temporary directory, which the window started in, is named as open.
    QCOMPARE(open, QStringList{QDir(m_dir.path()).dirName() + QStringLiteral(", pasta aberta")});
}


QStringList AccessibilityTest::announced(const std::function<void()> &step)
{
    QStringList sentences;
    // Collects by reference into the local list; the connection is removed before returning, so
    // the lambda never outlives the list.
    const QMetaObject::Connection heard =
        connect(m_window.get(), &app::ContactosISS::announced, this, [&](const QString &sentence) { sentences << sentence; });
    step();
    // Delivers events posted during the step, so announcements made from the event loop after it
    // are caught too.
    QCoreApplication::processEvents();
    disconnect(heard);
    return sentences;
}

void AccessibilityTest::pick(const char *fileName)
{
    browser::FileList *list = m_window->controls().File1;
    // Waits until the list is filled, so the file to pick is there.
    QTRY_VERIFY(!list->isListing() && list->count() > 0);
    const QList<QListWidgetItem *> found = list->findItems(QString::fromLatin1(fileName), Qt::MatchExactly);
    // Exactly one entry must match, so the click goes to the named file and not to a namesake.
    QCOMPARE(found.size(), 1);
    // visualItemRect is in the viewport's coordinates, so the click goes to the viewport at the
    // item's centre.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
}

void AccessibilityTest::openFolder(const char *folder)
{
    browser::DirectoryList *list = m_window->controls().Dir1;
    QTRY_VERIFY(!list->isListing());
    // Entries are indented by depth (see typeAheadFindsAnEntry_data), so the match is on how the
    // text ends and not on the whole text.
    const QList<QListWidgetItem *> found = list->findItems(QString::fromLatin1(folder), Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    list->setFocus();
    list->setCurrentItem(found.first());
    // Return on the current entry opens it.
    QTest::keyClick(list, Qt::Key_Return);
}

// What the player hears at each step of the job, wherever the focus is: the words of the
// announcement each step makes.
void AccessibilityTest::announcementsTellTheJob_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("heard");

    // Each row names a step and the words that must appear in the last sentence the step
    // announces.
    const auto row = [](const char *step, QStringList heard) { QTest::newRow(step) << QString::fromLatin1(step) << heard; };
    row("details key from the name box",
        {"Ana, 1 de 3. Profissão: Piloto. Valor do Contrato: 1000. Status A: 3. Status B: Em órbita. "
         "Area: Módulo Destiny. Saude: 87.5. Stress: 12. Fadiga: 40."});
    row("details key from the file list", {"Ana, 1 de 3. Profissão: Piloto."});
    row("details key with a name typed", {"Ana, 1 de 3. Profissão: Piloto.", "Ficou por gravar em Ana: o nome Rita Nova."});
    row("aceito", {"A editar o nome e a foto de Ana; Grava guarda."});
    row("grava", {"Gravado: Ana Sousa"});
    row("empty name refused", {"Nome do Tripulante vazio"});
    row("move", {"Bruno, 2 de 3"});
    row("move with a name typed", {"Bruno, 2 de 3. Ficou por gravar em Ana: o nome Rita Nova."});
    row("move with the name cleared", {"Bruno, 2 de 3. Ficou por gravar em Ana: o nome apagado."});
    row("move with a picture picked", {"Bruno, 2 de 3. Ficou por gravar em Ana: a foto retrato.bmp."});
    row("move after a save", {"Bruno, 2 de 3"});
    row("picture picked", {"Imagem escolhida: retrato.bmp"});
    row("folder opened", {"Pasta Fotos, 1 imagem"});
    row("empty folder opened", {"Pasta Vazia, nenhuma imagem"});
    row("empty file list focused", {"Ficheiros de imagem: lista vazia"});
}

void AccessibilityTest::announcementsTellTheJob()
{
    QFETCH(QString, step);
    QFETCH(QStringList, heard);

    const app::WindowDesign &c = m_window->controls();
    // Answers any message box with OK, so a refusal's box does not block the step; it also records
    // the box for the count below.
    MessageBoxWatcher watcher;
    // Clicks the navigator's Next arrow directly, moving from Ana to Bruno.
    const auto next = [&c] { c.Data1->click(app::NavigatorBar::Next); };
    const auto details = [](QWidget *from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_I, Qt::ControlModifier);
    };
    QStringList sentences;
    if (step == QLatin1String("details key from the name box")) {
        sentences = announced([&] { details(c.Text3); });
    } else if (step == QLatin1String("details key from the file list")) {
        sentences = announced([&] { details(c.File1); });
    } else if (step == QLatin1String("details key with a name typed")) {
        // Typed but not saved, so the details or the move report it as left unsaved in Ana.
        c.Text3->setText(QStringLiteral("Rita Nova"));
        sentences = announced([&] { details(c.Text3); });
    } else if (step == QLatin1String("aceito")) {
        sentences = announced([&] { QTest::mouseClick(c.cmdAdd, Qt::LeftButton); });
    } else if (step == QLatin1String("grava")) {
        // Aceito first, so that Grava saves the name typed after it.
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
        c.Text3->setText(QStringLiteral("Ana Sousa"));
        sentences = announced([&] { QTest::mouseClick(c.cmdUpdate, Qt::LeftButton); });
    } else if (step == QLatin1String("empty name refused")) {
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
        c.Text3->clear();
        sentences = announced([&] { QTest::mouseClick(c.cmdUpdate, Qt::LeftButton); });
        // An empty name shows exactly one message box, and the focus returns to the name box.
        QCOMPARE(watcher.boxes().size(), 1);
        QCOMPARE(m_window->focusWidget(), c.Text3);
    } else if (step == QLatin1String("move")) {
        sentences = announced(next);
    } else if (step == QLatin1String("move with a name typed")) {
        c.Text3->setText(QStringLiteral("Rita Nova"));
        sentences = announced(next);
    } else if (step == QLatin1String("move with the name cleared")) {
        c.Text3->clear();
        sentences = announced(next);
    } else if (step == QLatin1String("move with a picture picked")) {
        pick("retrato.bmp");
        sentences = announced(next);
    } else if (step == QLatin1String("move after a save")) {
        // Aceito, pick and Grava save the picture. Grava is then disabled, and the move has
        // nothing unsaved to report.
        QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
        pick("retrato.bmp");
        QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
        QVERIFY(!c.cmdUpdate->isEnabled());
        sentences = announced(next);
    } else if (step == QLatin1String("picture picked")) {
        sentences = announced([&] { pick("retrato.bmp"); });
    } else if (step == QLatin1String("folder opened") || step == QLatin1String("empty folder opened")) {
        // Both folder rows share this branch; the row name picks the folder.
        const char *folder = step.startsWith(QLatin1String("empty")) ? "Vazia" : "Fotos";
        // Said once the folder's pictures have been listed.
        sentences = announced([&] {
            openFolder(folder);
            // Waiting for the file list is inside the step, so the announcement made after listing
            // arrives before the signal is disconnected.
            QVERIFY(QTest::qWaitFor([&] { return !c.File1->isListing(); }));
        });
    } else if (step == QLatin1String("empty file list focused")) {
        openFolder("Vazia");
        QTRY_VERIFY(!c.File1->isListing());
        // The focus starts elsewhere, so that the focus reaching the list happens inside the step.
        c.Text3->setFocus();
        sentences = announced([&] {
            c.File1->setFocus();
            QCoreApplication::processEvents();
        });
    } else {
        QFAIL("no such step");
    }
    QVERIFY2(!sentences.isEmpty(), "nothing announced");
    // Only the last sentence is checked, because earlier steps such as pick may also announce.
    const QString last = sentences.last();
    for (const QString &words : heard)
        QVERIFY2(last.contains(words), qPrintable(QStringLiteral("'%1' not in '%2'").arg(words, last)));
    // A move that leaves nothing behind says no more than who and where.
    if (step == QLatin1String("move") || step == QLatin1String("move after a save"))
        QCOMPARE(last, heard.first());
    // One announcement shows at a time; those before are hidden.
    int shown = 0;
    // Earlier announcements stay as children but hidden, so exactly one is visible.
    for (const app::Announcement *made : m_window->findChildren<app::Announcement *>())
        shown += made->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
}

// The photo boxes keep their names and say in their descriptions what they show.
void AccessibilityTest::photoBoxesSayWhatTheyShow()
{
    const app::WindowDesign &c = m_window->controls();
    QAccessibleInterface *fromDisk = QAccessible::queryAccessibleInterface(c.Picture1);
    QAccessibleInterface *stored = QAccessible::queryAccessibleInterface(c.Image1);
    // Before anything is picked, the disk box's description starts "Sem imagem.", and Ana has no
    // stored photo.
    QVERIFY2(fromDisk->text(QAccessible::Description).startsWith(QLatin1String("Sem imagem.")),
        qPrintable(fromDisk->text(QAccessible::Description)));
    QCOMPARE(stored->text(QAccessible::Description), QStringLiteral("Ana não tem foto guardada."));

    // Aceito, then pick: the disk box shows the file, while the stored photo stays unchanged until
    // it is saved.
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    pick("retrato.bmp");
    QVERIFY2(fromDisk->text(QAccessible::Description).startsWith(QLatin1String("Mostra retrato.bmp")),
        qPrintable(fromDisk->text(QAccessible::Description)));
    QCOMPARE(stored->text(QAccessible::Description), QStringLiteral("Ana não tem foto guardada."));

    // After Grava, the disk box shows the saved photo and the stored box describes Ana's photo.
    // The accessible names stay fixed throughout.
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
    QVERIFY2(fromDisk->text(QAccessible::Description).startsWith(QLatin1String("Mostra a foto guardada")),
        qPrintable(fromDisk->text(QAccessible::Description)));
    QCOMPARE(stored->text(QAccessible::Description), QStringLiteral("A foto guardada de Ana."));
    QCOMPARE(fromDisk->text(QAccessible::Name), QStringLiteral("Imagens em disco"));
    QCOMPARE(stored->text(QAccessible::Name), QStringLiteral("Fotos em arquivo"));
}

// The box shows the design's words; what is heard of it names the file and why.
void AccessibilityTest::aPictureThatDoesNotLoadIsHeardByName()
{
    QString shownText;
    QString heardText;
    QTimer look;
    // Its own timer, instead of MessageBoxWatcher, because it also reads the accessible name of
    // the box's text label, found by Qt's object name for it.
    connect(&look, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shownText = box->text();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            heardText = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        box->button(QMessageBox::Ok)->click();
    });
    // Checks every 10 ms for an active, visible message box.
    look.start(10);
    // Picking the file that is not a picture raises the box while pick runs, and the timer answers
    // it.
    pick("quebrada.bmp");
    QCOMPARE(shownText, QStringLiteral("Não encontra o Ficheiro *.BMP"));
    // What is heard starts with the shown text and then names the file and the reason.
    QVERIFY2(heardText.startsWith(QStringLiteral("Não encontra o Ficheiro *.BMP quebrada.bmp não abre.")), qPrintable(heardText));
}

void AccessibilityTest::typeAheadFindsAnEntry_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");

    // The folders are indented by their depth.
    QTest::newRow("folder by its first letter") << "Dir1" << "V" << "Vazia";
    // A lower-case letter still finds "Fotos", so the match ignores case.
    QTest::newRow("folder in lower case") << "Dir1" << "f" << "Fotos";
    QTest::newRow("folder by more letters") << "Dir1" << "Vaz" << "Vazia";
    QTest::newRow("file by its first letter") << "File1" << "r" << "retrato.bmp";
    // "x" matches no entry, so the current row must stay where it was.
    QTest::newRow("no match moves nothing") << "Dir1" << "x" << "";
}

void AccessibilityTest::typeAheadFindsAnEntry()
{
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(QString, found);

    auto *view = m_window->findChild<QListWidget *>(list);
    QVERIFY(view);
    // Both lists must have finished listing, or typing could land on a list that is still
    // changing.
    QTRY_VERIFY(m_window->controls().Dir1->count() > 0 && !m_window->controls().Dir1->isListing());
    QTRY_VERIFY(!m_window->controls().File1->isListing());
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // Kept for the no-match row, which compares the row after typing with this one.
    const int before = view->currentRow();
    // Records any message box; the check after typing requires that typing raised none.
    MessageBoxWatcher watcher;
    QTest::keyClicks(view, typed);
    if (found.isEmpty()) {
        QCOMPARE(view->currentRow(), before);
        return;
    }
    QVERIFY(view->currentItem());
    // Trimmed, because folder entries carry indentation.
    QCOMPARE(view->currentItem()->text().trimmed(), found);
    QVERIFY(watcher.boxes().isEmpty());
}

// While the list has the focus its current entry is named with its place ("Fotos, 5 de 6");
// the entry left and, once the focus has gone, the current one, by their names alone.
void AccessibilityTest::listEntryWithTheFocusTellsItsPlace()
{
    browser::DirectoryList *folders = m_window->controls().Dir1;
    QTRY_VERIFY(!folders->isListing());
    const int open = folders->currentRow();
    const int count = folders->count();
    // The open folder must not be the last entry, so Down has an entry to move to.
    QVERIFY(open >= 0 && open + 1 < count);
    const auto nameOf = [folders](int row) {
        return QAccessible::queryAccessibleInterface(folders)->child(row)->text(QAccessible::Name);
    };
    const QString openName = QDir(m_dir.path()).dirName() + QStringLiteral(", pasta aberta");
    QCOMPARE(nameOf(open), openName);
    folders->setFocus();
    QTRY_VERIFY(folders->hasFocus());
    // With the focus in the list, the place is added with a 1-based position: row 4 of 6 reads "…,
    // 5 de 6".
    QCOMPARE(nameOf(open), QStringLiteral("%1, %2 de %3").arg(openName).arg(open + 1).arg(count));
    QTest::keyClick(folders, Qt::Key_Down);
    QCOMPARE(folders->currentRow(), open + 1);
    // The entry moved to, by its trimmed text; it was not opened, so it carries no "pasta aberta".
    const QString next = folders->item(open + 1)->text().trimmed();
    QCOMPARE(nameOf(open + 1), QStringLiteral("%1, %2 de %3").arg(next).arg(open + 2).arg(count));
    // The entry left drops its place and goes back to its plain open-folder name.
    QCOMPARE(nameOf(open), openName);
    m_window->controls().Text3->setFocus();
    QTRY_VERIFY(!folders->hasFocus());
    // Once the focus is on the name box, the current entry is named by its text alone.
    QCOMPARE(nameOf(open + 1), next);
}

ZYL_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
