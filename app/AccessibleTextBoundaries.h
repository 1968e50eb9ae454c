// The text interface's boundaries and attribute runs for a one-line text, answered at and past
// the end of the text too. Qt 6.4's own answer for a word or sentence at the end never returns
// (its boundary search loops there), and a screen reader asks for exactly that when the caret
// leaves the end by a word; Qt's line edit reports an empty attribute run at every offset, which
// a screen reader joins short of the end, dropping the last letter.
#pragma once

#include <QAccessibleInterface>

namespace app {

class AccessibleTextBoundaries : public QAccessibleTextInterface
{
public:
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    // One run of no attributes over the whole text: it has one look.
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    // Whether the text may be read out at all (none of a password box's).
    virtual bool textIsReadable() const { return true; }

private:
    // An offset as the text interface takes it (-2 the caret, -1 the end) within 0 and the length.
    int clampedOffset(int offset) const;
};

} // namespace app
