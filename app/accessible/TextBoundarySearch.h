// The character, word, sentence or line of a one-line text at, before or after an offset, as
// assistive technology asks for it through the text interface. Items are delimited by the
// boundaries QTextBoundaryFinder flags as the start or end of an item (grapheme clusters, words,
// sentences) and by the text's own ends, lines by line feeds; each answer is found among them
// in a number of steps bounded by the text's length, for any text. Qt's own search over the
// same boundaries never returns for a text that does not begin with an item (punctuation,
// spaces) and for the item at the end.
//
// Offsets are the text interface's: -2 is the caret, -1 and any offset past the end are the end.
// The item at the end is the last one (nothing for a character); there is nothing before the
// start or after the end, which is an empty piece there. An offset below -2 has no piece at all
// (-1, -1).
#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

namespace app {

class TextBoundarySearch
{
public:
    enum class Side { Before, At, After };

    struct Piece {
        int start = -1;
        int end = -1;
        QString text;
    };

    TextBoundarySearch(const QString &text, QAccessible::TextBoundaryType boundary);

    Piece find(Side side, int offset, int caret) const;

private:
    Piece at(int offset) const;
    Piece before(int offset) const;
    Piece after(int offset) const;
    Piece piece(int start, int end) const;
    int length() const { return int(m_text.size()); }
    bool byLines() const;
    // The start of the line holding offset, and the end of that line past its line feed.
    int lineStart(int offset) const;
    int lineEnd(int offset) const;

    QString m_text;
    QAccessible::TextBoundaryType m_boundary;
    // Where items start or end, in order, from 0 to the length; for characters, words and sentences.
    QList<int> m_edges;
    // Whether an item ends at the end of the text (not so for words when the text ends in a space).
    bool m_itemEndsAtTheEnd = true;
};

} // namespace app
