/*
 * Reports a control as both invisible and offscreen, on top of whatever state QAccessibleWidget
 * gives it.
 */
#include "app/accessible/AccessibleDecoration.h"

namespace app {

AccessibleDecoration::AccessibleDecoration(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
{
}

QAccessible::State AccessibleDecoration::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    state.offscreen = true;
    return state;
}

} // namespace app
