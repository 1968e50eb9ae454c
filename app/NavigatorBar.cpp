/*
 * Draws the record navigator's four arrow buttons and its caption, and turns both mouse clicks and
 * the buttons' keys into one of four signals through click(). All geometry comes from the bar's
 * height: each button is a square of that side, and the caption fills the gap between the two
 * pairs. A press records which button it hit, and moves track whether the pointer is still over
 * that button so it can be drawn sunken. A release fires the button only if the pointer is still
 * inside it. eventFilter lets a text box give the four keys up to the window's shortcuts.
 */
#include "app/NavigatorBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStyleOptionButton>

namespace app {

NavigatorBar::NavigatorBar(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    // Because the bar never holds the focus, each key below is a WindowShortcut, so it fires
    // whichever control in the window has the focus.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle with the window colour first, so Qt need not clear the
    // background beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (Button button : {First, Previous, Next, Last}) {
        // Each shortcut is a child of the bar, so it is destroyed together with the bar.
        auto *key = new QShortcut(shortcut(button), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, button] { click(button); });
    }
}

QString NavigatorBar::buttonName(Button button)
{
    switch (button) {
    case First:
        return QStringLiteral("Primeiro");
    case Previous:
        return QStringLiteral("Anterior");
    case Next:
        return QStringLiteral("Seguinte");
    case Last:
        return QStringLiteral("Último");
    case None:
        break;
    }
    // None, or any value outside the four buttons, gives an empty name.
    return {};
}

// The keys of record navigation in database forms, which documents and browser tabs share:
// Ctrl+Home and Ctrl+End to either end, Ctrl+PgUp and Ctrl+PgDown one step.
QKeySequence NavigatorBar::shortcut(Button button)
{
    switch (button) {
    case First:
        return QKeySequence(Qt::CTRL | Qt::Key_Home);
    case Previous:
        return QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    case Next:
        return QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    case Last:
        return QKeySequence(Qt::CTRL | Qt::Key_End);
    case None:
        break;
    }
    // None gives an empty sequence, which eventFilter never compares against because it loops over
    // the four real buttons only.
    return {};
}

void NavigatorBar::click(Button button)
{
    switch (button) {
    case First:
        emit firstClicked();
        break;
    case Previous:
        emit previousClicked();
        break;
    case Next:
        emit nextClicked();
        break;
    case Last:
        emit lastClicked();
        break;
    // A release that slid off its button arrives here as None, so it emits nothing.
    case None:
        break;
    }
}

void NavigatorBar::takeKeysFrom(QWidget *control)
{
    control->installEventFilter(this);
}

bool NavigatorBar::eventFilter(QObject *watched, QEvent *event)
{
    // Left unaccepted, the override lets the window's shortcut have the key.
    if (event->type() == QEvent::ShortcutOverride) {
        // Key and modifiers are combined so that, for example, Ctrl+Home compares equal to
        // shortcut(First).
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (Button button : {First, Previous, Next, Last}) {
            // Filtering the event keeps the text box from accepting it for its own Ctrl+Home or
            // Ctrl+End.
            if (pressed == shortcut(button))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// For a 300×20 bar, First spans x 0–19, Previous 20–39, Next 260–279 and Last 280–299. Below four
// heights wide the pairs overlap, and buttonAt then picks the first match in order.
QRect NavigatorBar::buttonRect(Button button) const
{
    const int side = height();
    switch (button) {
    case First:
        return QRect(0, 0, side, side);
    case Previous:
        return QRect(side, 0, side, side);
    case Next:
        return QRect(width() - 2 * side, 0, side, side);
    case Last:
        return QRect(width() - side, 0, side, side);
    case None:
        break;
    }
    return {};
}

NavigatorBar::Button NavigatorBar::buttonAt(const QPoint &point) const
{
    for (Button button : {First, Previous, Next, Last}) {
        if (buttonRect(button).contains(point))
            return button;
    }
    return None;
}

void NavigatorBar::drawButton(QPainter &painter, Button button) const
{
    const QRect area = buttonRect(button);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = area;
    option.state |= QStyle::State_Raised;
    // A button is drawn sunken only while the pointer that pressed it is still over it.
    if (m_pressed == button && m_pressedInside)
        option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // A triangle pointing the way of the move; first and last add a bar at the end they reach.
    const QPointF centre = QRectF(area).center();
    // For a button 20 pixels high, half is 4: the triangle is 8 pixels tall, its tip 4 pixels from
    // the centre.
    const qreal half = area.height() / 5.0;
    const bool left = button == First || button == Previous;
    const qreal tip = left ? -half : half;
    QPainterPath arrow;
    arrow.moveTo(centre.x() + tip, centre.y());
    arrow.lineTo(centre.x() - tip, centre.y() - half);
    arrow.lineTo(centre.x() - tip, centre.y() + half);
    arrow.closeSubpath();
    const QColor ink = isEnabled() ? Qt::black : Qt::gray;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The arrow is shifted one pixel against its tip, leaving room for the end bar drawn at the
    // tip.
    painter.fillPath(arrow.translated(left ? 1 : -1, 0), ink);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (button == First || button == Last) {
        // The bar stands just beyond the tip: at centre − half − 2 on the left, at centre + half +
        // 1 on the right.
        const qreal x = centre.x() + (left ? -half - 2 : half + 1);
        painter.fillRect(QRectF(x, centre.y() - half, 1.5, 2 * half + 1), ink);
    }
}

void NavigatorBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // For a 300×20 bar the caption runs from x 40 and is 220 pixels wide. The clip keeps long text
    // off the buttons.
    const QRect captionArea(2 * height(), 0, width() - 4 * height(), height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(captionArea);
    painter.drawText(captionArea.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    painter.setClipping(false);
    for (Button button : {First, Previous, Next, Last})
        drawButton(painter, button);
}

void NavigatorBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press outside every button gives None, which the move and release handlers then ignore.
    m_pressed = buttonAt(event->position().toPoint());
    m_pressedInside = m_pressed != None;
    update();
}

void NavigatorBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed == None)
        return;
    const bool inside = buttonRect(m_pressed).contains(event->position().toPoint());
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void NavigatorBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed == None)
        return;
    // The pressed state is cleared and a repaint queued before click(), so the bar returns to its
    // idle look whatever the connected slot does.
    const Button released = buttonRect(m_pressed).contains(event->position().toPoint()) ? m_pressed : None;
    m_pressed = None;
    m_pressedInside = false;
    update();
    click(released);
}

} // namespace app
