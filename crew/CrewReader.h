// Reads the crew table one record at a time with keyset queries on the row id, so a move costs
// O(log n) and memory does not grow with the table. Holds no read transaction between calls,
// so the game can write while the editor is open.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"
#include "crew/StatementCache.h"

#include <QByteArray>

#include <functional>
#include <optional>

struct sqlite3_stmt;

namespace crew {

class CrewConnection;

class CrewReader
{
public:
    enum class Seek { First, Last, After, Before, At };

    // Reads through connection, addressing records by rowId (see CrewSchema::rowIdName); both
    // must outlive the reader.
    CrewReader(const CrewConnection &connection, const QByteArray &rowId);
    CrewReader(const CrewReader &) = delete;
    CrewReader &operator=(const CrewReader &) = delete;

    // *record is empty when no record lies in that direction.
    base::Error fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record);

    // Hands the row with that rowid, if there is one, to look while the statement stands on it,
    // without making a record of it: its columns are CrewSchema::Columns.
    base::Error lookAt(Bookmark bookmark, const std::function<void(sqlite3_stmt *)> &look, bool *found);

    // The place of the record at bookmark in the table's order, from 1, and the number of
    // records, read together.
    base::Error position(Bookmark bookmark, qint64 *place, qint64 *count);

    // The row a statement stands on, whose columns are CrewSchema::columns: its row id, then
    // every field, as read and as shown.
    static CrewRecord record(sqlite3_stmt *statement);

    // Lets go of the statements, which belong to the connection they were prepared on.
    void finalize();

private:
    const CrewConnection &m_connection;
    const QByteArray &m_rowId;
    StatementCache m_statements{m_connection, 6}; // one for each Seek, then the position
};

} // namespace crew
