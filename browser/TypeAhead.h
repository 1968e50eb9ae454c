// Type-ahead in a list: letters typed in quick succession move to the next entry whose text,
// leading spaces aside, begins with them, as in a file manager's lists. The same letter typed
// again goes on to the next entry that begins with it.
#pragma once

#include <QElapsedTimer>
#include <QString>

class QListWidget;

namespace browser {

class TypeAhead
{
public:
    // Adds typed to what was typed before, unless the pause since has been longer than the
    // platform's keyboard input interval, and makes the matching entry current. False, with
    // nothing moved, when no entry matches.
    bool search(QListWidget *list, const QString &typed);

    // The row whose entry matches prefix, looking from start onward and wrapping round; -1 if none.
    static int findRow(const QListWidget *list, const QString &prefix, int start);

private:
    QString m_typed;
    QElapsedTimer m_sinceLast;
};

} // namespace browser
