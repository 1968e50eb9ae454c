/*
 * Reads crew records through three cached statements on the table's connection: one steps through
 * every row in row id order, one fetches a single row by row id, and one gives the lowest and
 * highest row id. m_current points at whichever statement holds the current row, and the accessors
 * read their columns from it. A seek's statement keeps its row until release resets it, while the
 * ordered statement is never reset between rows, so next carries on where it stopped.
 */
#include "crew/CrewStream.h"

#include "crew/CrewConnection.h"
#include "crew/CrewSchema.h"
#include "crew/CrewTable.h"
#include "crew/FieldText.h"

#include <sqlite3.h>

namespace crew {

namespace {

// The statement's column of a field: the rowid, then the fields in the table's order.
int columnOf(Field field)
{
    // Column 0 is the row id, so the third field (index 2) is column 3.
    return 1 + int(field);
}

enum Statement { Ordered, ByRowid, Bounds, StatementCount };

} // namespace

CrewStream::CrewStream(const CrewTable &table)
    : m_connection(table.connection()), m_rowId(table.rowIdName()), m_statements(m_connection, StatementCount)
{
}

QByteArray CrewStream::statement(const char *clause) const
{
    // With the row id name rowid, the clause "ORDER BY %1" becomes the select followed by "ORDER
    // BY rowid".
    return QByteArray(CrewSchema::select(m_rowId) + clause).replace("%1", m_rowId);
}

base::Error CrewStream::bounds(Bookmark *first, Bookmark *last)
{
    // Two subqueries, since SQLite reads min and max off the row id's order only one to a query.
    const auto sql = [&] {
        const QByteArray table = CrewSchema::table();
        return "SELECT (SELECT min(" + m_rowId + ") FROM " + table + "), (SELECT max(" + m_rowId + ") FROM " + table + ')';
    };
    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = m_statements.get(Bounds, sql, Access::Reading, &statement))
        return error;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        *first = sqlite3_column_int64(statement, 0);
        *last = sqlite3_column_int64(statement, 1);
    }
    sqlite3_reset(statement);
    // On an empty table min and max are NULL, which sqlite3_column_int64 reads as 0.
    return rc == SQLITE_ROW ? base::Error{} : m_connection.fail(rc, Access::Reading);
}

base::Error CrewStream::next(bool *hasRow)
{
    *hasRow = false;
    // A row held by seek is let go first; the ordered statement itself is not reset, so its next
    // step follows the last row it gave.
    release();
    m_current = nullptr;
    sqlite3_stmt *ordered = nullptr;
    if (const base::Error error = m_statements.get(Ordered, [&] { return statement("ORDER BY %1"); }, Access::Reading, &ordered))
        return error;
    const int rc = sqlite3_step(ordered);
    if (rc == SQLITE_ROW) {
        *hasRow = true;
        m_current = ordered;
        return {};
    }
    // Resetting ends the read transaction, at the end as after a failure.
    sqlite3_reset(ordered);
    return rc == SQLITE_DONE ? base::Error{} : m_connection.fail(rc, Access::Reading);
}

base::Error CrewStream::seek(Bookmark bookmark, bool *found)
{
    *found = false;
    release();
    sqlite3_stmt *byRowid = nullptr;
    if (const base::Error error = m_statements.get(ByRowid, [&] { return statement("WHERE %1 = ?1"); }, Access::Reading, &byRowid))
        return error;
    // A failed bind skips the step and its code is reported as a read failure.
    int rc = sqlite3_bind_int64(byRowid, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(byRowid);
    if (rc == SQLITE_ROW) {
        *found = true;
        m_current = byRowid;
        m_seeking = true;
        return {};
    }
    sqlite3_reset(byRowid);
    return rc == SQLITE_DONE ? base::Error{} : m_connection.fail(rc, Access::Reading);
}

void CrewStream::release()
{
    if (m_seeking) {
        // Only the seek's statement is reset here; the ordered statement keeps its place.
        sqlite3_reset(m_current);
        m_current = nullptr;
        m_seeking = false;
    }
}

Bookmark CrewStream::bookmark() const
{
    return sqlite3_column_int64(m_current, 0);
}

QByteArrayView CrewStream::text(Field field)
{
    const int column = columnOf(field);
    // The real's text goes into this field's own buffer, so the view returned stays valid until
    // text() is called again for the same field.
    if (sqlite3_column_type(m_current, column) == SQLITE_FLOAT) {
        QByteArray &text = m_realText[std::size_t(field)];
        text = realText(sqlite3_column_double(m_current, column)).toUtf8();
        return text;
    }
    // Integers come back in decimal, text as stored, NULL as nothing.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_current, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_current, column));
}

std::vector<StoredField> CrewStream::storedFields() const
{
    return crew::storedFields(m_current, 1, int(CrewFields.size()));
}

QByteArrayView CrewStream::foto() const
{
    const int column = columnOf(Field::Foto);
    const void *blob = sqlite3_column_blob(m_current, column);
    return QByteArrayView(static_cast<const char *>(blob), sqlite3_column_bytes(m_current, column));
}

} // namespace crew
