// The program's window as assistive technology sees it: a window, named by its title as it is
// read (WindowDesign::spokenCaption), whose children are its controls but those a captioned frame
// holds (CaptionFrame::hold).
#pragma once

#include <QAccessibleWidget>

namespace app {

class AccessibleMainWindow : public QAccessibleWidget
{
public:
    explicit AccessibleMainWindow(QWidget *window);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QAccessibleInterface *> children() const;
};

} // namespace app
