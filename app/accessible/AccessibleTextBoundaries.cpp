/*
 * Each boundary query builds a TextBoundarySearch over the whole text and asks it for one side,
 * passing the cursor position for offset -2. Unreadable text gets nothing, and attributes give one
 * run over everything.
 */
#include "app/accessible/AccessibleTextBoundaries.h"

namespace app {

QString AccessibleTextBoundaries::find(TextBoundarySearch::Side side, int offset,
    QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // The offsets are already -1 here, so unreadable text answers an empty string at (-1, -1), as
    // an offset below -2 does.
    if (!textIsReadable())
        return {};
    // A fresh search is built on each call and nothing is kept between calls, so each query sees
    // the current text and cursor position.
    const TextBoundarySearch::Piece piece =
        TextBoundarySearch(text(0, characterCount()), boundaryType).find(side, offset, cursorPosition());
    *startOffset = piece.start;
    *endOffset = piece.end;
    return piece.text;
}

QString AccessibleTextBoundaries::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    return find(TextBoundarySearch::Side::At, offset, boundaryType, startOffset, endOffset);
}

QString AccessibleTextBoundaries::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    return find(TextBoundarySearch::Side::Before, offset, boundaryType, startOffset, endOffset);
}

QString AccessibleTextBoundaries::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    return find(TextBoundarySearch::Side::After, offset, boundaryType, startOffset, endOffset);
}

QString AccessibleTextBoundaries::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace app
