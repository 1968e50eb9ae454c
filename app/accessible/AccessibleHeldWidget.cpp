/*
 * Puts a widget held by a captioned frame under that frame in the accessible tree, matching the
 * frame's child list.
 */
#include "app/accessible/AccessibleHeldWidget.h"

#include "app/CaptionFrame.h"

namespace app {

AccessibleHeldWidget::AccessibleHeldWidget(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
{
}

QAccessibleInterface *AccessibleHeldWidget::parent() const
{
    if (CaptionFrame *frame = CaptionFrame::holderOf(widget()))
        return QAccessible::queryAccessibleInterface(frame);
    // A widget no frame holds keeps its usual widget parent.
    return QAccessibleWidget::parent();
}

} // namespace app
