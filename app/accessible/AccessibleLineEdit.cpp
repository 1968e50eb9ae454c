/*
 * Builds a line edit's accessible interface over its text, caret, selection and edits. Text is
 * readable only with Normal echo. Other echo modes show the value as stars of the same length, or
 * nothing with NoEcho, and text ranges return empty. Every edit goes through QLineEdit::setText,
 * and a value set from outside must first pass the line edit's validator.
 */
#include "app/accessible/AccessibleLineEdit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace app {

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *lineEdit) : QAccessibleWidget(lineEdit, QAccessible::EditableText)
{
}

QLineEdit *AccessibleLineEdit::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

bool AccessibleLineEdit::textIsReadable() const
{
    return lineEdit()->echoMode() == QLineEdit::Normal;
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleLineEdit::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value) {
        if (textIsReadable())
            return lineEdit()->text();
        // Password modes give one star per character, so the length can still be heard; NoEcho
        // gives nothing at all.
        if (lineEdit()->echoMode() != QLineEdit::NoEcho)
            return QString(lineEdit()->text().size(), u'*');
        return {};
    }
    return QAccessibleWidget::text(type);
}

void AccessibleLineEdit::setText(QAccessible::Text type, const QString &text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    QString newText = text;
    int position = 0;
    // Anything less than Acceptable, Intermediate included, is refused and leaves the text as it
    // was. The validator may rewrite newText, and the rewritten text is what gets set.
    if (const QValidator *validator = lineEdit()->validator();
        validator && validator->validate(newText, position) != QValidator::Acceptable)
        return;
    lineEdit()->setText(newText);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (lineEdit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    // Every echo mode other than Normal counts as a password edit.
    state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only selection 0 exists; any other index gives the range 0 to 0.
    if (selectionIndex != 0)
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = *startOffset + lineEdit()->selectionLength();
}

int AccessibleLineEdit::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    // Masked text is never handed out by range, even though characterCount still gives its full
    // length.
    if (startOffset > endOffset || !textIsReadable())
        return {};
    return lineEdit()->text().mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const
{
    return int(lineEdit()->text().size());
}

// Measured from the caret, which the line edit places with its alignment and scrolling.
QRect AccessibleLineEdit::characterRect(int offset) const
{
    // displayText is used so that masked characters are measured as the stars actually drawn.
    const QString shown = lineEdit()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics(lineEdit()->font());
    const QRect caret = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The character's x is found from the caret's x by the width of the text between them: with
    // the caret at 3 and an offset of 1, it is caret.x + width("a") - width("abc").
    const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset))
        - metrics.horizontalAdvance(shown.left(lineEdit()->cursorPosition()));
    // A zero-width character still gets a rectangle one pixel wide.
    const int width = qMax(metrics.horizontalAdvance(shown.mid(offset, 1)), 1);
    return QRect(lineEdit()->mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height()));
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // The line edit scrolls to keep its caret in view, so moving the caret to the end and then to
    // the start brings the start into view last.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    // The edits rebuild the whole text and set it again, without asking the validator.
    lineEdit()->setText(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    lineEdit()->setText(lineEdit()->text().insert(offset, text));
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    lineEdit()->setText(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}

} // namespace app
