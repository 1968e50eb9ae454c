// A combo box as assistive technology sees it, named by the name the design gives it and
// valued by its current text, which it also offers as read-only text: a screen reader reads a
// closed combo box's value from its text, or from the entry selected in its list through a
// selection interface that Qt 6.4 does not offer. Qt names a combo box on Linux by its current
// text, expecting a label beside it to name it; the drive list has no label beside it.
#pragma once

#include "app/accessible/AccessibleTextBoundaries.h"

#include <QAccessibleWidget>

class QComboBox;

namespace app {

class AccessibleComboBox : public QAccessibleWidget, public AccessibleTextBoundaries
{
public:
    explicit AccessibleComboBox(QComboBox *comboBox);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // QAccessibleTextInterface, over the current text: no caret, nothing to select.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    QComboBox *comboBox() const;
};

} // namespace app
