/*
 * Builds the main window's accessible interface, which lists its widget children except those a
 * captioned frame holds; those are reached through the frame instead. Count, child and index are
 * all derived from one filtered list that is rebuilt on every call.
 */
#include "app/accessible/AccessibleMainWindow.h"

#include "app/CaptionFrame.h"

namespace app {

AccessibleMainWindow::AccessibleMainWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
{
}

QList<QAccessibleInterface *> AccessibleMainWindow::children() const
{
    QList<QAccessibleInterface *> shown;
    for (int index = 0; index < QAccessibleWidget::childCount(); ++index) {
        QAccessibleInterface *child = QAccessibleWidget::child(index);
        const auto *control = child ? qobject_cast<const QWidget *>(child->object()) : nullptr;
        // Null children are skipped, along with any widget that a caption frame holds.
        if (child && !(control && CaptionFrame::holderOf(control)))
            shown.append(child);
    }
    return shown;
}

int AccessibleMainWindow::childCount() const
{
    return int(children().size());
}

QAccessibleInterface *AccessibleMainWindow::child(int index) const
{
    const QList<QAccessibleInterface *> shown = children();
    return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
}

int AccessibleMainWindow::indexOfChild(const QAccessibleInterface *child) const
{
    // A held child, or any other child not in the list, gives -1.
    return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
}

} // namespace app
