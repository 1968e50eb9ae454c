// The record navigator over the crew table: keeps one record current, moves
// with the four arrows, and raises `repositioned` each time a record has
// become current (at open, after each move, after a save that shows the
// saved record again).
//
// Bound controls belong to the window; the navigator only tells it what is
// current. A move drops whatever the controls held: nothing reaches the
// database except through saveBoundFields().
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"
#include "crew/CrewTable.h"

#include <QObject>

#include <optional>

namespace crew {

class RecordNavigator : public QObject
{
    Q_OBJECT

public:
    explicit RecordNavigator(QObject *parent = nullptr);

    // Opens the database in directory, makes the first record current. A part file left by
    // a backup copy that was interrupted is removed.
    base::Error open(const QString &directory);

    const std::optional<CrewRecord> &current() const { return m_current; }
    bool isEditing() const { return m_editing; }
    QString filePath() const { return m_table.filePath(); }

    // The current record's place in the crew, from 1, and the crew's size.
    base::Error position(qint64 *place, qint64 *count);

    base::Error moveFirst();
    base::Error movePrevious();
    base::Error moveNext();
    base::Error moveLast();

    // Puts the current record into editing; again on an edited record is fine.
    base::Error edit();

    // Writes nome, and foto when given, into the record being edited and saves
    // it. On failure nothing is written and the record stays in editing, so
    // the same call may be retried.
    base::Error saveBoundFields(const QString &nome, const QByteArray *foto);

    // Saves like saveBoundFields(), then reads the saved record back and makes
    // it current, like any move. When the save fails, nothing is written and
    // the record stays in editing; when only the reading back fails, the save
    // stands and the record is no longer in editing.
    base::Error saveAndReposition(const QString &nome, const QByteArray *foto);

signals:
    void repositioned();

private:
    base::Error move(CrewTable::Seek seek);
    void makeCurrent(std::optional<CrewRecord> record);

    CrewTable m_table;
    std::optional<CrewRecord> m_current;
    bool m_editing = false;
};

} // namespace crew
