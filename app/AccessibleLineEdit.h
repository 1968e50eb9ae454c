// A one-line text box as assistive technology sees it: its text, caret, selection and edits,
// with every text boundary answered at and past the end of the text. Qt 6.4's own answer for
// a word or sentence at the end of the text never returns (its boundary search loops there),
// and a screen reader asks for exactly that when the caret leaves the end by a word; its
// attribute runs are empty at every offset, which a screen reader joins short of the end.
// Qt's interface for a line edit is not exported, and the accessibility cache holds one
// interface per object, so this one stands in its place instead of wrapping it.
#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace app {

class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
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
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *lineEdit() const;
    // The text a screen reader may read: none of a password box's.
    bool textIsReadable() const;
    // An offset as the text interface takes it (-2 the caret, -1 the end) within 0 and the length.
    int clampedOffset(int offset) const;
};

} // namespace app
