/*
 * Letters typed within the platform's keyboard interval of each other build one prefix, and the
 * list moves to the entry whose trimmed text begins with it, case-insensitively. findRow scans
 * every row once from a start row, wrapping round; search keeps the typed letters and the time of
 * the last one, and picks where findRow starts.
 */
#include "browser/TypeAhead.h"

#include <QApplication>
#include <QListWidget>

namespace browser {

int TypeAhead::findRow(const QListWidget *list, const QString &prefix, int start)
{
    const int count = list->count();
    if (prefix.isEmpty() || count == 0)
        return -1;
    // The start is clamped, not wrapped: with no current row, currentRow() is -1 and the scan
    // begins at row 0.
    start = qBound(0, start, count - 1);
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        if (list->item(row)->text().trimmed().startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

bool TypeAhead::search(QListWidget *list, const QString &typed)
{
    if (typed.isEmpty())
        return false;
    if (!m_sinceLast.isValid() || m_sinceLast.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceLast.start();
    const int current = list->currentRow();
    // The same letter again cycles through the entries that begin with it.
    const bool repeated = m_typed.size() == 1 && typed.compare(m_typed, Qt::CaseInsensitive) == 0;
    if (!repeated)
        m_typed += typed;
    // A new prefix, or a repeated single letter, starts after the current row so that it moves on.
    // A longer prefix starts at the current row, which may still match: with "a" on "Ana", typing
    // "n" quickly searches "an" from "Ana" and stays there.
    const bool fresh = repeated || m_typed.size() == typed.size();
    int row = findRow(list, m_typed, fresh ? current + 1 : current);
    if (row < 0 && !fresh) {
        // What was typed before matches nothing with this letter: start again from it.
        m_typed = typed;
        row = findRow(list, m_typed, current + 1);
    }
    if (row < 0)
        return false;
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    return true;
}

} // namespace browser
