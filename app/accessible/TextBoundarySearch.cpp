#include "app/accessible/TextBoundarySearch.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace app {

namespace {

constexpr QChar LineFeed = u'\n';

} // namespace

TextBoundarySearch::TextBoundarySearch(const QString &text, QAccessible::TextBoundaryType boundary)
    : m_text(text), m_boundary(boundary)
{
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        type = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        type = QTextBoundaryFinder::Sentence;
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::NoBoundary:
        return;
    }
    m_edges.append(0);
    if (m_text.isEmpty())
        return;
    // Each position is looked at once, so the search ends whatever the finder makes of the text.
    QTextBoundaryFinder finder(type, m_text);
    const auto startsOrEndsItem = [&finder](int position) {
        finder.setPosition(position);
        return bool(finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
    };
    for (int position = 1; position < length(); ++position) {
        if (startsOrEndsItem(position))
            m_edges.append(position);
    }
    m_edges.append(length());
    m_itemEndsAtTheEnd = startsOrEndsItem(length());
}

TextBoundarySearch::Piece TextBoundarySearch::find(Side side, int offset, int caret) const
{
    if (offset < -2)
        return {};
    if (offset == -2)
        offset = caret;
    if (offset == -1 || offset > length())
        offset = length();
    offset = std::max(offset, 0);
    switch (side) {
    case Side::Before:
        return before(offset);
    case Side::At:
        return at(offset);
    case Side::After:
        return after(offset);
    }
    return {};
}

bool TextBoundarySearch::byLines() const
{
    return m_boundary == QAccessible::LineBoundary || m_boundary == QAccessible::ParagraphBoundary;
}

TextBoundarySearch::Piece TextBoundarySearch::piece(int start, int end) const
{
    return {start, end, m_text.mid(start, end - start)};
}

int TextBoundarySearch::lineStart(int offset) const
{
    return offset > 0 ? int(m_text.lastIndexOf(LineFeed, offset - 1)) + 1 : 0;
}

int TextBoundarySearch::lineEnd(int offset) const
{
    const qsizetype lineFeed = m_text.indexOf(LineFeed, offset);
    return lineFeed < 0 ? length() : int(lineFeed) + 1;
}

// At the end, the last item, which a screen reader asks for when the caret is there; a character
// there is none.
TextBoundarySearch::Piece TextBoundarySearch::at(int offset) const
{
    if (m_boundary == QAccessible::NoBoundary)
        return piece(0, length());
    if (byLines())
        return piece(lineStart(offset), offset < length() ? lineEnd(offset) : length());
    if (offset == length()) {
        if (m_boundary == QAccessible::CharBoundary || offset == 0)
            return piece(offset, offset);
        --offset;
    }
    const auto next = std::upper_bound(m_edges.cbegin(), m_edges.cend(), offset);
    return piece(*(next - 1), *next);
}

// The item that ends where the one at the offset starts; for characters, words and sentences,
// as Qt has it, the last one ending at or before the offset, so that the item before the end is
// the last one, or the last word before the spaces that end the text.
TextBoundarySearch::Piece TextBoundarySearch::before(int offset) const
{
    if (m_boundary == QAccessible::NoBoundary)
        return piece(0, 0);
    if (byLines()) {
        const int start = lineStart(offset);
        return start == 0 ? piece(0, 0) : piece(lineStart(start - 1), start);
    }
    auto end = std::upper_bound(m_edges.cbegin(), m_edges.cend(), offset) - 1;
    if (*end == length() && !m_itemEndsAtTheEnd && end != m_edges.cbegin())
        --end;
    if (*end == 0)
        return piece(0, 0);
    return piece(*(end - 1), *end);
}

TextBoundarySearch::Piece TextBoundarySearch::after(int offset) const
{
    const Piece nothing = piece(length(), length());
    if (m_boundary == QAccessible::NoBoundary || offset >= length())
        return nothing;
    if (byLines()) {
        const qsizetype lineFeed = m_text.indexOf(LineFeed, offset);
        if (lineFeed < 0 || lineFeed + 1 == length())
            return nothing;
        return piece(int(lineFeed) + 1, lineEnd(int(lineFeed) + 1));
    }
    const auto start = std::upper_bound(m_edges.cbegin(), m_edges.cend(), offset);
    if (*start == length())
        return nothing;
    return piece(*start, *(start + 1));
}

} // namespace app
