/*
 * Answers text boundaries for a one-line text by clamping every offset into 0 to the length and
 * handing offsets within the text to Qt's default search, while offsets at the end are answered
 * here. The class that derives from it supplies characterCount, cursorPosition and textIsReadable.
 * Unreadable text, or an offset below -2, gives empty text with both offsets -1.
 */
#include "app/AccessibleTextBoundaries.h"

namespace app {

int AccessibleTextBoundaries::clampedOffset(int offset) const
{
    if (offset == -2)
        return cursorPosition();
    const int length = characterCount();
    // For example, offset 9 or -1 in "abc" becomes 3.
    if (offset == -1 || offset > length)
        return length;
    return qMax(offset, 0);
}

// Within the text, Qt's own search over the text answers; at the end, the item before the end
// is the one at it, and nothing comes after it.
QString AccessibleTextBoundaries::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // Refused requests leave both offsets at -1.
    if (!textIsReadable() || offset < -2)
        return {};
    const int length = characterCount();
    offset = clampedOffset(offset);
    if (offset < length)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    switch (boundaryType) {
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        // For example, in "ab cd" (length 5) a word at offset 5 is asked at 4, giving "cd" from 3
        // to 5.
        if (length > 0)
            return QAccessibleTextInterface::textAtOffset(length - 1, boundaryType, startOffset, endOffset);
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::NoBoundary:
        // Lines, paragraphs and the whole text are asked of Qt at the length itself.
        return QAccessibleTextInterface::textAtOffset(length, boundaryType, startOffset, endOffset);
    // No character lies at the end.
    case QAccessible::CharBoundary:
        break;
    }
    *startOffset = *endOffset = length;
    return {};
}

QString AccessibleTextBoundaries::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!textIsReadable() || offset < -2)
        return {};
    // Before the end there is always text to search back through, so the clamped offset goes
    // straight to Qt.
    return QAccessibleTextInterface::textBeforeOffset(clampedOffset(offset), boundaryType, startOffset, endOffset);
}

QString AccessibleTextBoundaries::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!textIsReadable() || offset < -2)
        return {};
    const int length = characterCount();
    offset = clampedOffset(offset);
    if (offset < length)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = length;
    return {};
}

QString AccessibleTextBoundaries::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace app
