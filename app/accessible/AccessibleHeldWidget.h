// A control of the window that a captioned frame holds for assistive technology
// (CaptionFrame::hold): its parent is that frame.
#pragma once

#include <QAccessibleWidget>

namespace app {

class AccessibleHeldWidget : public QAccessibleWidget
{
public:
    AccessibleHeldWidget(QWidget *widget, QAccessible::Role role);

    QAccessibleInterface *parent() const override;
};

} // namespace app
