/*
 * Builds the accessible interface for one painted arrow of the navigator bar. It has no QObject
 * and no children, and it reaches everything through a guarded pointer to its bar. Once the bar is
 * gone it reports itself invalid, with an empty rectangle and no parent or window, and its press
 * action does nothing. Its name and accelerator come from NavigatorBar's static tables, and its
 * state follows the bar's enabled and visible state. Pressing goes through the event loop to
 * NavigatorBar::click.
 */
#include "app/accessible/AccessibleNavigatorButton.h"

#include <QMetaObject>

namespace app {

AccessibleNavigatorButton::AccessibleNavigatorButton(NavigatorBar *bar, NavigatorBar::Button button)
    : m_bar(bar), m_button(button)
{
}

void *AccessibleNavigatorButton::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered; there is no base interface to fall back to.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool AccessibleNavigatorButton::isValid() const
{
    return !m_bar.isNull();
}

// A painted part of its bar, with no object of its own.
QObject *AccessibleNavigatorButton::object() const
{
    return nullptr;
}

// The window is taken from the bar's interface, since the arrow has no widget of its own.
QWindow *AccessibleNavigatorButton::window() const
{
    const QAccessibleInterface *bar = parent();
    return bar ? bar->window() : nullptr;
}

QAccessibleInterface *AccessibleNavigatorButton::parent() const
{
    return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
}

QAccessibleInterface *AccessibleNavigatorButton::child(int) const
{
    return nullptr;
}

int AccessibleNavigatorButton::childCount() const
{
    return 0;
}

int AccessibleNavigatorButton::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *AccessibleNavigatorButton::childAt(int, int) const
{
    return nullptr;
}

QString AccessibleNavigatorButton::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return NavigatorBar::buttonName(m_button);
    case QAccessible::Accelerator:
        return NavigatorBar::shortcut(m_button).toString(QKeySequence::NativeText);
    default:
        return {};
    }
}

// The arrow's texts are fixed, so any attempt to set them is ignored.
void AccessibleNavigatorButton::setText(QAccessible::Text, const QString &)
{
}

QRect AccessibleNavigatorButton::rect() const
{
    if (!m_bar)
        return {};
    const QRect area = m_bar->buttonRect(m_button);
    // The bar gives the arrow's area in its own coordinates, and assistive technology expects
    // screen coordinates.
    return QRect(m_bar->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::Role AccessibleNavigatorButton::role() const
{
    return QAccessible::PushButton;
}

QAccessible::State AccessibleNavigatorButton::state() const
{
    QAccessible::State state;
    if (!m_bar) {
        state.invalid = true;
        return state;
    }
    state.disabled = !m_bar->isEnabled();
    state.invisible = !m_bar->isVisible();
    return state;
}

QStringList AccessibleNavigatorButton::actionNames() const
{
    return {pressAction()};
}

void AccessibleNavigatorButton::doAction(const QString &actionName)
{
    // A disabled bar or a gone bar refuses the press, as would any other action name.
    if (actionName != pressAction() || !m_bar || !m_bar->isEnabled())
        return;
    // Later, from the event loop: the move plays the cue and may show a message box, and the
    // assistive technology that asked waits for its answer meanwhile.
    QMetaObject::invokeMethod(
        m_bar.data(), [bar = m_bar, button = m_button] {
            // The pointer is checked again when the call runs, since the bar may be gone by the
            // time the event loop gets to it.
            if (bar)
                bar->click(button);
        },
        Qt::QueuedConnection);
}

QStringList AccessibleNavigatorButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != pressAction())
        return {};
    // The same shortcut is also reported as the accelerator text.
    return {NavigatorBar::shortcut(m_button).toString(QKeySequence::NativeText)};
}

} // namespace app
