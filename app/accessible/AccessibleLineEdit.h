// A one-line text box as assistive technology sees it: its text, caret, selection and edits,
// its boundaries found over its text (AccessibleTextBoundaries). Qt's interface for a
// line edit is not exported, and the accessibility cache holds one interface per object, so
// this one stands in its place instead of wrapping it.
#pragma once

#include "app/accessible/AccessibleTextBoundaries.h"

#include <QAccessibleWidget>

class QLineEdit;

namespace app {

class AccessibleLineEdit : public QAccessibleWidget,
                           public AccessibleTextBoundaries,
                           public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleLineEdit(QLineEdit *lineEdit);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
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

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *lineEdit() const;
    bool textIsReadable() const override;
};

} // namespace app
