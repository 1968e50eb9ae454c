// The text interface's boundaries and attribute runs for a one-line text, answered by our own
// search over the text (TextBoundarySearch) at, before and after every offset, past the end too.
// Qt's own search never returns for some texts (one that begins with punctuation or spaces, the
// item at the end), which stops the program while a screen reader waits for the answer; Qt's line
// edit reports an empty attribute run at every offset, which a screen reader joins short of the
// end, dropping the last letter.
#pragma once

#include "app/accessible/TextBoundarySearch.h"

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
    QString find(TextBoundarySearch::Side side, int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const;
};

} // namespace app
