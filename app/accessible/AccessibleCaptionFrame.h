// The captioned frame as assistive technology sees it: a group named by its caption, holding its
// own controls and those the design lays over it from the window (CaptionFrame::hold), so that
// moving between them never leaves the group and a screen reader does not present it again.
#pragma once

#include <QAccessibleWidget>

namespace app {

class CaptionFrame;

class AccessibleCaptionFrame : public QAccessibleWidget
{
public:
    explicit AccessibleCaptionFrame(CaptionFrame *frame);

    // The caption as it is read out.
    static QString spokenCaption(const QString &caption);

    // Named by its caption as read out, unless given a name.
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    CaptionFrame *frame() const;
};

} // namespace app
