/*
 * Keeps one crew record current over a CrewTable: every move asks CrewTable::fetch for a record
 * relative to the current bookmark, and makeCurrent replaces the held record, clears editing and
 * emits repositioned. Editing is only a flag: edit() sets it, and a successful save or any move
 * clears it. Saves go through CrewTable::save on the held record, so open() must have succeeded
 * before any move or save reaches the table.
 */
#include "crew/RecordNavigator.h"

#include "crew/DatabaseBackup.h"

namespace crew {

RecordNavigator::RecordNavigator(QObject *parent) : QObject(parent) {}

base::Error RecordNavigator::open(const QString &directory)
{
    // Cleared before the table is opened, so a failed open leaves no record of an earlier file
    // current.
    m_current.reset();
    m_editing = false;
    if (const base::Error error = m_table.open(directory))
        return error;
    // Needs the table open first, since the folder it cleans is the one the table found.
    DatabaseBackup::removeLeftover(m_table.folder());
    return move(CrewTable::Seek::First);
}

base::Error RecordNavigator::position(qint64 *place, qint64 *count)
{
    // With nothing current, both outputs are zeroed so the caller never reads stale numbers.
    if (!m_current) {
        *place = *count = 0;
        return base::makeError(base::NoCurrentRecord);
    }
    return m_table.position(m_current->bookmark, place, count);
}

base::Error RecordNavigator::moveFirst()
{
    return move(CrewTable::Seek::First);
}

base::Error RecordNavigator::moveLast()
{
    return move(CrewTable::Seek::Last);
}

base::Error RecordNavigator::moveNext()
{
    // With nothing current, next starts at the first record and previous (below) at the last.
    if (!m_current)
        return move(CrewTable::Seek::First);
    return move(CrewTable::Seek::After);
}

base::Error RecordNavigator::movePrevious()
{
    if (!m_current)
        return move(CrewTable::Seek::Last);
    return move(CrewTable::Seek::Before);
}

base::Error RecordNavigator::move(CrewTable::Seek seek)
{
    // Bookmark 0 stands for "none"; the First and Last seeks are not relative to any record.
    const Bookmark from = m_current ? m_current->bookmark : 0;
    std::optional<CrewRecord> record;
    if (const base::Error error = m_table.fetch(seek, from, &record))
        return error;
    // Past either end the current record stays current (and is read again,
    // which drops the controls' changes like any move).
    if (!record && m_current && (seek == CrewTable::Seek::After || seek == CrewTable::Seek::Before)) {
        // Re-reading the current record by its bookmark also finds out whether another program
        // deleted it.
        if (const base::Error error = m_table.fetch(CrewTable::Seek::At, from, &record))
            return error;
        if (!record) {
            // The current record is gone, so the move lands on the end it was heading for: next
            // past a deleted last record shows the new last one.
            const CrewTable::Seek back = seek == CrewTable::Seek::After ? CrewTable::Seek::Last : CrewTable::Seek::First;
            if (const base::Error error = m_table.fetch(back, 0, &record))
                return error;
        }
    }
    // An empty table yields no record; current then becomes empty and repositioned is still
    // raised.
    makeCurrent(std::move(record));
    return {};
}

void RecordNavigator::makeCurrent(std::optional<CrewRecord> record)
{
    m_current = std::move(record);
    m_editing = false;
    emit repositioned();
}

base::Error RecordNavigator::edit()
{
    if (!m_current)
        return base::makeError(base::NoCurrentRecord);
    m_editing = true;
    return {};
}

base::Error RecordNavigator::saveBoundFields(const QString &nome, const QByteArray *foto)
{
    if (!m_current)
        return base::makeError(base::NoCurrentRecord);
    // Editing stays set when the save fails, so the same call can be repeated.
    if (const base::Error error = m_table.save(&*m_current, nome, foto))
        return error;
    m_editing = false;
    return {};
}

base::Error RecordNavigator::saveAndReposition(const QString &nome, const QByteArray *foto)
{
    if (const base::Error error = saveBoundFields(nome, foto))
        return error;
    std::optional<CrewRecord> record;
    // The save already stands and editing is cleared; a failure here only leaves the old copy
    // current.
    if (const base::Error error = m_table.fetch(CrewTable::Seek::At, m_current->bookmark, &record))
        return error;
    if (!record)
        return base::makeError(base::RecordDeleted);
    makeCurrent(std::move(record));
    return {};
}

} // namespace crew
