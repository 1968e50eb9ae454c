/*
 * Presents the navigator bar as a toolbar whose children are its First, Previous, Next and Last
 * buttons, in that order. child() makes and registers a button's interface the first time it is
 * asked for and keeps its id in m_buttons; the destructor unregisters those ids. indexOfChild
 * finds only buttons already made, while childAt makes the one it hits.
 */
#include "app/AccessibleNavigatorBar.h"

#include "app/AccessibleNavigatorButton.h"
#include "app/NavigatorBar.h"

namespace app {

namespace {

// Index i of m_buttons and of the children stands for Buttons[i].
constexpr NavigatorBar::Button Buttons[] = {
    NavigatorBar::First, NavigatorBar::Previous, NavigatorBar::Next, NavigatorBar::Last};

} // namespace

AccessibleNavigatorBar::AccessibleNavigatorBar(NavigatorBar *bar) : QAccessibleWidget(bar, QAccessible::ToolBar)
{
}

AccessibleNavigatorBar::~AccessibleNavigatorBar()
{
    for (QAccessible::Id id : m_buttons) {
        // An id of zero is a button never asked for, with nothing to delete.
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

NavigatorBar *AccessibleNavigatorBar::bar() const
{
    return static_cast<NavigatorBar *>(widget());
}

QString AccessibleNavigatorBar::text(QAccessible::Text type) const
{
    // The caption, trimmed, names the bar only when the design gives it no accessible name.
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
        return bar()->caption().trimmed();
    return QAccessibleWidget::text(type);
}

int AccessibleNavigatorBar::childCount() const
{
    return int(m_buttons.size());
}

QAccessibleInterface *AccessibleNavigatorBar::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    QAccessible::Id &id = m_buttons[size_t(index)];
    // Made once; later calls return the same registered interface.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new AccessibleNavigatorButton(bar(), Buttons[index]));
    return QAccessible::accessibleInterface(id);
}

int AccessibleNavigatorBar::indexOfChild(const QAccessibleInterface *child) const
{
    for (int index = 0; index < childCount(); ++index) {
        const QAccessible::Id id = m_buttons[size_t(index)];
        // A button not yet made has id 0 and cannot match, so an interface not made here gives -1.
        if (id && QAccessible::accessibleInterface(id) == child)
            return index;
    }
    return -1;
}

QAccessibleInterface *AccessibleNavigatorBar::childAt(int x, int y) const
{
    // Assistive technology gives screen coordinates; buttonRect is in the bar's own.
    const QPoint point = bar()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        // The first button whose rectangle holds the point; child() makes its interface if needed.
        if (bar()->buttonRect(Buttons[index]).contains(point))
            return child(index);
    }
    return nullptr;
}

} // namespace app
