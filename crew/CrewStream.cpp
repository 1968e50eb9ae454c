#include "crew/CrewStream.h"

#include "crew/CrewSchema.h"
#include "crew/CrewTable.h"
#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

namespace {

// The statement's column of a field: the rowid, then the fields in the table's order.
int columnOf(Field field)
{
    return 1 + int(field);
}

} // namespace

CrewStream::CrewStream(const CrewTable &table)
    : m_db(table.connection().handle()), m_filePath(table.filePath()), m_rowId(table.rowIdName())
{
}

CrewStream::~CrewStream()
{
    sqlite3_finalize(m_ordered);
    sqlite3_finalize(m_byRowid);
}

QByteArray CrewStream::statement(const char *clause) const
{
    return QByteArray(CrewSchema::select(m_rowId) + clause).replace("%1", m_rowId);
}

base::Error CrewStream::fail(int resultCode) const
{
    return sqliteError(m_db, resultCode, m_filePath, Access::Reading);
}

base::Error CrewStream::bounds(Bookmark *first, Bookmark *last)
{
    sqlite3_stmt *statement = nullptr;
    // Two subqueries, since SQLite reads min and max off the row id's order only one to a query.
    const QByteArray table = CrewSchema::table();
    const QByteArray sql = "SELECT (SELECT min(" + m_rowId + ") FROM " + table + "), (SELECT max(" + m_rowId + ") FROM " + table + ')';
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        *first = sqlite3_column_int64(statement, 0);
        *last = sqlite3_column_int64(statement, 1);
    }
    const base::Error error = rc == SQLITE_ROW ? base::Error{} : fail(rc);
    sqlite3_finalize(statement);
    return error;
}

base::Error CrewStream::next(bool *hasRow)
{
    *hasRow = false;
    release();
    m_current = nullptr;
    if (!m_ordered) {
        const QByteArray sql = statement("ORDER BY %1");
        const int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_ordered, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    const int rc = sqlite3_step(m_ordered);
    if (rc == SQLITE_ROW) {
        *hasRow = true;
        m_current = m_ordered;
        return {};
    }
    // Resetting ends the read transaction, at the end as after a failure.
    sqlite3_reset(m_ordered);
    return rc == SQLITE_DONE ? base::Error{} : fail(rc);
}

base::Error CrewStream::seek(Bookmark bookmark, bool *found)
{
    *found = false;
    release();
    if (!m_byRowid) {
        const QByteArray sql = statement("WHERE %1 = ?1");
        const int rc = sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_byRowid, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    int rc = sqlite3_bind_int64(m_byRowid, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(m_byRowid);
    if (rc == SQLITE_ROW) {
        *found = true;
        m_current = m_byRowid;
        return {};
    }
    sqlite3_reset(m_byRowid);
    return rc == SQLITE_DONE ? base::Error{} : fail(rc);
}

void CrewStream::release()
{
    if (m_current && m_current == m_byRowid) {
        sqlite3_reset(m_byRowid);
        m_current = nullptr;
    }
}

Bookmark CrewStream::bookmark() const
{
    return sqlite3_column_int64(m_current, 0);
}

QByteArrayView CrewStream::text(Field field)
{
    const int column = columnOf(field);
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
