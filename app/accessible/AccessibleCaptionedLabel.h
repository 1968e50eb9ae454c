// A label that shows a value beside a caption label whose buddy it is, as assistive technology
// sees it: named by the caption and the value together ("Profissão: Piloto"), so that the value
// is never heard without what it is.
#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace app {

class AccessibleCaptionedLabel : public QAccessibleWidget
{
public:
    explicit AccessibleCaptionedLabel(QLabel *label);

    // The caption label beside label, the one whose buddy it is, or null.
    static QLabel *captionOf(const QLabel *label);

    QString text(QAccessible::Text type) const override;
};

} // namespace app
