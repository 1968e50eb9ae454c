// The window as assistive technology sees it, through Qt's accessibility interface on the
// offscreen platform: each control's name and role, the captions that label them, and the
// navigator's arrows as buttons that page the crew when pressed.
#include "CrewFixture.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"
#include "app/NavigatorBar.h"
#include "sound/SoundCues.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

Q_DECLARE_METATYPE(app::NavigatorBar::Button)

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

private:
    std::unique_ptr<app::ContactosISS> m_window;
    QTemporaryDir m_dir;
};

void AccessibilityTest::initTestCase()
{
    app::setUpApplication();
    QVERIFY(createCrewDatabase(m_dir.filePath(QStringLiteral("stshv11.avm")),
        {{QStringLiteral("Ana"), {}, QStringLiteral("Piloto"), 1000},
            {QStringLiteral("Bruno"), {}, QStringLiteral("Médico"), 2500},
            {QStringLiteral("Carla"), {}, QStringLiteral("Geóloga"), 800}}));
}

void AccessibilityTest::init()
{
    m_window = std::make_unique<app::ContactosISS>();
    m_window->start(m_dir.path());
    QVERIFY(!m_window->ended());
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void AccessibilityTest::cleanup()
{
    m_window.reset();
}

void AccessibilityTest::controlsNamesAndRoles_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // the label that labels it, if any

    const auto row = [](const char *control, QAccessible::Role role, const char *name, const char *caption = "") {
        QTest::newRow(control) << QString::fromLatin1(control) << role << QString::fromUtf8(name)
                               << QString::fromLatin1(caption);
    };
    row("Text3", QAccessible::EditableText, "Nome do Tripulante", "Label5");
    row("Picture1", QAccessible::Graphic, "Imagens em disco");
    row("Image1", QAccessible::Graphic, "Fotos em arquivo", "Label4");
    row("ImageFundo", QAccessible::Graphic, "Imagem de fundo");
    row("Drive1", QAccessible::ComboBox, "Unidades");
    row("Dir1", QAccessible::List, "Pastas");
    row("File1", QAccessible::List, "Ficheiros de imagem");
    row("Text1", QAccessible::EditableText, "Pasta aberta");
    row("cmdAdd", QAccessible::PushButton, "Aceito");
    row("cmdUpdate", QAccessible::PushButton, "Grava");
    row("BotaoFecha", QAccessible::PushButton, "Saida");
    row("Data1", QAccessible::ToolBar, "Ver Astronautas na Estação");
    row("PainelEntrada", QAccessible::Grouping, "zylcrew · editor da tripulação da ISS para o jogo ZYL");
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
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first().first->object(), label);
}

void AccessibilityTest::everyFocusStopIsNamed()
{
    int stops = 0;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isVisibleTo(m_window.get()))
            continue;
        // Parts of Qt's own controls (the lists' viewports, the combo box's line) answer to their control.
        if (!widget->objectName().startsWith(QLatin1String("qt_"))) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(widget->objectName()));
            ++stops;
        }
    }
    QCOMPARE(stops, 9); // the tab order's nine controls
}

void AccessibilityTest::noCaptionGainsAnAccessKey()
{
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
    QAccessibleInterface *arrow = accessibleBar->child(int(button));
    QVERIFY(arrow && arrow->isValid());
    QCOMPARE(arrow->role(), QAccessible::PushButton);
    QCOMPARE(arrow->text(QAccessible::Name), name);
    QCOMPARE(arrow->parent(), accessibleBar);
    QCOMPARE(accessibleBar->indexOfChild(arrow), int(button));
    QCOMPARE(accessibleBar->child(int(button)), arrow); // the same interface each time

    // Where it is painted, and found there.
    const QRect painted = bar->buttonRect(button);
    QCOMPARE(arrow->rect(), QRect(bar->mapToGlobal(painted.topLeft()), painted.size()));
    const QPoint centre = arrow->rect().center();
    QCOMPARE(accessibleBar->childAt(centre.x(), centre.y()), arrow);
    QVERIFY(!arrow->state().disabled && !arrow->state().invisible);

    QAccessibleActionInterface *actions = arrow->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{key.toString(QKeySequence::NativeText)});
    QCOMPARE(app::NavigatorBar::shortcut(button), key);
}

void AccessibilityTest::pressingAnArrowPagesTheCrew()
{
    const app::WindowDesign &c = m_window->controls();
    QAccessibleInterface *accessibleBar = QAccessible::queryAccessibleInterface(c.Data1);
    QVERIFY(accessibleBar);
    const auto press = [&](app::NavigatorBar::Button button) {
        accessibleBar->child(int(button))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    // The arrows' own path: the record moves, then the reposition plays the cue.
    const std::pair<app::NavigatorBar::Button, const char *> steps[] = {{app::NavigatorBar::Next, "Bruno"},
        {app::NavigatorBar::Last, "Carla"}, {app::NavigatorBar::Previous, "Bruno"}, {app::NavigatorBar::First, "Ana"}};
    for (const auto &[button, name] : steps) {
        sound::SoundCues::SoundData.clear();
        press(button);
        QTRY_COMPARE(c.Text3->text(), QString::fromUtf8(name));
        QVERIFY(!sound::SoundCues::SoundData.isEmpty());
    }
}

void AccessibilityTest::valueLabelsFollowTheRecord()
{
    QAccessibleInterface *profession = QAccessible::queryAccessibleInterface(m_window->controls().Label14);
    QVERIFY(profession);
    QCOMPARE(profession->text(QAccessible::Name), QStringLiteral("Profissão: Piloto"));
    QCOMPARE(profession->text(QAccessible::Value), QStringLiteral("Piloto"));
    m_window->controls().Data1->click(app::NavigatorBar::Next);
    QCOMPARE(profession->text(QAccessible::Name), QStringLiteral("Profissão: Médico"));
    QCOMPARE(profession->text(QAccessible::Value), QStringLiteral("Médico"));
}

ZYL_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
