#include "crew/CrewStream.h"

#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

namespace {

constexpr int FotoColumn = 2;

// The statement's column of a field: rowid, Nome, Foto, then the rest.
int columnOf(CrewStream::Field field)
{
    return field == CrewStream::Nome ? 1 : int(field) + 2;
}

} // namespace

CrewStream::CrewStream(sqlite3 *db, const QString &filePath) : m_db(db), m_filePath(filePath) {}

CrewStream::~CrewStream()
{
    sqlite3_finalize(m_statement);
}

const char *CrewStream::fieldName(Field field)
{
    static const char *const names[FieldCount] = {
        "Nome", "Profissao", "Valor", "StatusA", "StatusB", "Area", "Saude", "Stress", "Fadiga",
    };
    return names[field];
}

base::Error CrewStream::fail(int resultCode) const
{
    return sqliteError(m_db, resultCode, m_filePath, Access::Reading);
}

base::Error CrewStream::bounds(Bookmark *first, Bookmark *last)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT min(rowid), max(rowid) FROM \"Disponiveis\"", -1, &statement, nullptr);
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
    if (!m_statement) {
        const int rc = sqlite3_prepare_v2(m_db,
            "SELECT rowid, \"Nome\", \"Foto\", \"Profissao\", \"Valor\", \"StatusA\", \"StatusB\", "
            "\"Area\", \"Saude\", \"Stress\", \"Fadiga\" FROM \"Disponiveis\" ORDER BY rowid",
            -1, &m_statement, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        *hasRow = true;
        return {};
    }
    // Resetting ends the read transaction, at the end as after a failure.
    sqlite3_reset(m_statement);
    return rc == SQLITE_DONE ? base::Error{} : fail(rc);
}

Bookmark CrewStream::bookmark() const
{
    return sqlite3_column_int64(m_statement, 0);
}

QByteArrayView CrewStream::text(Field field)
{
    const int column = columnOf(field);
    if (sqlite3_column_type(m_statement, column) == SQLITE_FLOAT) {
        m_realText[field] = realText(sqlite3_column_double(m_statement, column)).toUtf8();
        return m_realText[field];
    }
    // Integers come back in decimal, text as stored, NULL as nothing.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView CrewStream::foto() const
{
    const void *blob = sqlite3_column_blob(m_statement, FotoColumn);
    return QByteArrayView(static_cast<const char *>(blob), sqlite3_column_bytes(m_statement, FotoColumn));
}

} // namespace crew
