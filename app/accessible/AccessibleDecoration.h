// A control that only decorates, as assistive technology sees it: neither shown nor showing, so
// that a screen reader passes it by (a background picture; a caption whose value label already
// reads it out, which flat review would otherwise say twice).
#pragma once

#include <QAccessibleWidget>

namespace app {

class AccessibleDecoration : public QAccessibleWidget
{
public:
    AccessibleDecoration(QWidget *widget, QAccessible::Role role);

    QAccessible::State state() const override;
};

} // namespace app
