/*
 * Reads single crew records through statements kept in a StatementCache, one slot per Seek plus
 * one for the position query. fetch and lookAt join CrewSchema::select with a seek clause whose %1
 * becomes the row id name, bind the bookmark where the clause needs it, and step once. A
 * StatementGuard resets each statement when the call returns, so no read lock outlasts it.
 * record() turns the row a statement stands on into a CrewRecord.
 */
#include "crew/CrewReader.h"

#include "crew/CrewConnection.h"
#include "crew/CrewFields.h"
#include "crew/CrewSchema.h"
#include "crew/FieldText.h"

#include <sqlite3.h>

namespace crew {

namespace {

// The Seek values take slots 0 to 4, so the position query uses slot 5 of the six the cache holds.
constexpr int PositionStatement = 5; // after one for each Seek

// ?1 is the bookmark; with After and bookmark 7 the query gives the smallest row id above 7, and
// with Before the largest below it.
const char *seekClause(CrewReader::Seek seek)
{
    switch (seek) {
    case CrewReader::Seek::First:
        return "ORDER BY %1 LIMIT 1";
    case CrewReader::Seek::Last:
        return "ORDER BY %1 DESC LIMIT 1";
    case CrewReader::Seek::After:
        return "WHERE %1 > ?1 ORDER BY %1 LIMIT 1";
    case CrewReader::Seek::Before:
        return "WHERE %1 < ?1 ORDER BY %1 DESC LIMIT 1";
    case CrewReader::Seek::At:
        return "WHERE %1 = ?1";
    }
    // Reached only for a value outside the five Seeks; the query then has no clause, and the first
    // row stepped is taken.
    return "";
}

// Resets the statement whatever happens, so no read lock outlives the call.
class StatementGuard
{
public:
    explicit StatementGuard(sqlite3_stmt *statement) : m_statement(statement) {}
    ~StatementGuard()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementGuard(const StatementGuard &) = delete;
    StatementGuard &operator=(const StatementGuard &) = delete;

private:
    sqlite3_stmt *m_statement;
};

} // namespace

CrewReader::CrewReader(const CrewConnection &connection, const QByteArray &rowId) : m_connection(connection), m_rowId(rowId) {}

void CrewReader::finalize()
{
    m_statements.finalize();
}

CrewRecord CrewReader::record(sqlite3_stmt *statement)
{
    CrewRecord row;
    row.bookmark = sqlite3_column_int64(statement, 0);
    // Read before any conversion the texts below make, which would leave the types undefined.
    row.stored = storedFields(statement, 1, int(CrewFields.size()));
    for (const FieldDescription &field : CrewFields) {
        // Column 0 is the row id, and fields follow in CrewFields order, so Saude (index 7) is
        // column 8.
        const int column = 1 + int(field.field);
        if (field.text) {
            row.*field.text = fieldText(statement, column);
            continue;
        }
        const StoredField &stored = row.stored[std::size_t(field.field)];
        // The picture keeps the stored bytes of a blob or text; any other non-NULL value takes
        // SQLite's blob form of it, and NULL leaves foto empty.
        if (stored.type == SQLITE_BLOB || stored.type == SQLITE_TEXT) {
            row.*field.bytes = stored.bytes;
        } else if (stored.type != SQLITE_NULL) {
            const void *bytes = sqlite3_column_blob(statement, column);
            row.*field.bytes = QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(statement, column));
        }
    }
    return row;
}

base::Error CrewReader::fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record)
{
    // Cleared first, so a caller sees no record after any failure.
    record->reset();
    if (!m_connection.isOpen())
        return base::makeError(base::NoCurrentRecord);
    sqlite3_stmt *statement = nullptr;
    const auto sql = [&] { return QByteArray(CrewSchema::select(m_rowId) + seekClause(seek)).replace("%1", m_rowId); };
    if (const base::Error error = m_statements.get(int(seek), sql, Access::Reading, &statement))
        return error;
    const StatementGuard guard(statement);
    if (seek == Seek::After || seek == Seek::Before || seek == Seek::At) {
        const int rc = sqlite3_bind_int64(statement, 1, from);
        if (rc != SQLITE_OK)
            return m_connection.fail(rc);
    }
    const int rc = sqlite3_step(statement);
    // No row in that direction is not an error: After on the last bookmark gives success with
    // *record empty.
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        return m_connection.fail(rc, Access::Reading);

    *record = CrewReader::record(statement);
    return {};
}

base::Error CrewReader::lookAt(Bookmark bookmark, const std::function<void(sqlite3_stmt *)> &look, bool *found)
{
    *found = false;
    if (!m_connection.isOpen())
        return base::makeError(base::NoCurrentRecord);
    sqlite3_stmt *statement = nullptr;
    const auto sql = [&] { return QByteArray(CrewSchema::select(m_rowId) + seekClause(Seek::At)).replace("%1", m_rowId); };
    if (const base::Error error = m_statements.get(int(Seek::At), sql, Access::Reading, &statement))
        return error;
    const StatementGuard guard(statement);
    int rc = sqlite3_bind_int64(statement, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        return m_connection.fail(rc, Access::Reading);
    *found = true;
    // The columns are valid only while look runs; the guard resets the statement once this call
    // returns.
    look(statement);
    return {};
}

base::Error CrewReader::position(Bookmark bookmark, qint64 *place, qint64 *count)
{
    *place = *count = 0;
    if (!m_connection.isOpen())
        return base::makeError(base::NoCurrentRecord);
    sqlite3_stmt *statement = nullptr;
    const auto sql = [&] {
        const QByteArray table = CrewSchema::table();
        // Both counts come from one statement and so from one state of the table: with row ids 1,
        // 2, 3, 5 and bookmark 3, place is 3 and count 4.
        return "SELECT (SELECT count(*) FROM " + table + " WHERE " + m_rowId + " <= ?1), (SELECT count(*) FROM " + table + ')';
    };
    if (const base::Error error = m_statements.get(PositionStatement, sql, Access::Reading, &statement))
        return error;
    const StatementGuard guard(statement);
    int rc = sqlite3_bind_int64(statement, 1, bookmark);
    if (rc != SQLITE_OK)
        return m_connection.fail(rc);
    rc = sqlite3_step(statement);
    // A count always yields one row, so any other result is a failure.
    if (rc != SQLITE_ROW)
        return m_connection.fail(rc, Access::Reading);
    *place = sqlite3_column_int64(statement, 0);
    *count = sqlite3_column_int64(statement, 1);
    return {};
}

} // namespace crew
