/*
 * Builds the navigator bar's accessible interface, a tool bar with one child per arrow. The button
 * interfaces are created and registered with the accessibility cache only when first asked for,
 * and their ids are kept. The destructor removes them from the cache, and child, indexOfChild and
 * childAt all go through the same ids.
 */
#include "app/accessible/AccessibleNavigatorBar.h"

#include "app/accessible/AccessibleNavigatorButton.h"
#include "app/NavigatorBar.h"

namespace app {

AccessibleNavigatorBar::AccessibleNavigatorBar(NavigatorBar *bar) : QAccessibleWidget(bar, QAccessible::ToolBar)
{
}

AccessibleNavigatorBar::~AccessibleNavigatorBar()
{
    for (QAccessible::Id id : m_buttons) {
        // Id 0 marks an arrow whose interface was never made.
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
    if (!id)
        id = QAccessible::registerAccessibleInterface(new AccessibleNavigatorButton(bar(), NavigatorBar::Button(index)));
    return QAccessible::accessibleInterface(id);
}

int AccessibleNavigatorBar::indexOfChild(const QAccessibleInterface *child) const
{
    for (int index = 0; index < childCount(); ++index) {
        const QAccessible::Id id = m_buttons[size_t(index)];
        // An arrow whose interface has not been made cannot be the child asked about.
        if (id && QAccessible::accessibleInterface(id) == child)
            return index;
    }
    return -1;
}

QAccessibleInterface *AccessibleNavigatorBar::childAt(int x, int y) const
{
    // Screen coordinates are mapped into the bar before the hit test; a point on no arrow gives
    // null.
    const NavigatorBar::Button button = bar()->buttonAt(bar()->mapFromGlobal(QPoint(x, y)));
    return button == NavigatorBar::None ? nullptr : child(button);
}

} // namespace app
