#include "crew/CrewBatch.h"

#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

CrewBatch::CrewBatch(CrewTable *table) : m_table(table) {}

CrewBatch::~CrewBatch()
{
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
    rollback();
}

base::Error CrewBatch::fail(int resultCode) const
{
    return sqliteError(m_table->handle(), resultCode, m_table->filePath());
}

void CrewBatch::rollback()
{
    if (m_open && !sqlite3_get_autocommit(m_table->handle()))
        sqlite3_exec(m_table->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_open = false;
}

base::Error CrewBatch::begin(Intent intent)
{
    if (!m_table->isOpen())
        return base::makeError(base::NoCurrentRecord);
    const char *sql = intent == Intent::Writing ? "BEGIN IMMEDIATE" : "BEGIN";
    const int rc = sqlite3_exec(m_table->handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    m_open = true;
    m_writing = intent == Intent::Writing;
    return {};
}

base::Error CrewBatch::keepBackup()
{
    // The backup interface cannot read through a connection that holds the write lock; a
    // second connection can, since nothing has been written yet.
    sqlite3 *reader = nullptr;
    const QString path = m_table->filePath();
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(reader, CrewTable::BusyTimeoutMs);
    base::Error error = rc == SQLITE_OK ? DatabaseBackup::ensure(reader, path) : sqliteError(reader, rc, path);
    sqlite3_close(reader);
    return error;
}

base::Error CrewBatch::prepare(const QString *nome, const QByteArray *foto, sqlite3_stmt **statement)
{
    // RETURNING tells, in the same step, whether the field kept the name as written: a field
    // declared numeric turns "007" into 7. Compared as text, so that a database kept in UTF-16
    // compares like one in UTF-8.
    static const char *const sql[3] = {
        "UPDATE \"Disponiveis\" SET \"Nome\" = ?1 WHERE rowid = ?3 "
        "RETURNING typeof(\"Nome\") = 'text' AND \"Nome\" = ?1 COLLATE BINARY",
        "UPDATE \"Disponiveis\" SET \"Foto\" = ?2 WHERE rowid = ?3 RETURNING 1",
        "UPDATE \"Disponiveis\" SET \"Nome\" = ?1, \"Foto\" = ?2 WHERE rowid = ?3 "
        "RETURNING typeof(\"Nome\") = 'text' AND \"Nome\" = ?1 COLLATE BINARY",
    };
    const int kind = (nome ? 0 : 1) + (nome && foto ? 2 : 0);
    sqlite3_stmt *&slot = m_statements[kind];
    if (!slot) {
        const int rc = sqlite3_prepare_v3(m_table->handle(), sql[kind], -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            return fail(rc);
        }
    }
    *statement = slot;
    return {};
}

base::Error CrewBatch::save(Bookmark bookmark, const QString *nome, const QByteArray *foto)
{
    if (!m_open || !m_writing || sqlite3_get_autocommit(m_table->handle()))
        return base::makeError(base::NoCurrentRecord);
    if (!nome && !foto)
        return {};
    if (nome && nome->isEmpty())
        return base::makeError(base::ZeroLengthName);
    if (!m_backedUp) {
        if (const base::Error error = keepBackup())
            return error;
        m_backedUp = true;
    }

    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = prepare(nome, foto, &statement))
        return error;
    const QByteArray name = nome ? nome->toUtf8() : QByteArray();
    int rc = SQLITE_OK;
    if (nome)
        rc = sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK && foto) {
        rc = foto->isEmpty() ? sqlite3_bind_zeroblob(statement, 2, 0)
                             : sqlite3_bind_blob(statement, 2, foto->constData(), int(foto->size()), SQLITE_STATIC);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(statement, 3, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW;
    const bool kept = found && sqlite3_column_int(statement, 0) == 1;
    if (found)
        rc = sqlite3_step(statement);
    const base::Error error = rc == SQLITE_DONE ? base::Error{} : fail(rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (error)
        return error;
    if (!found)
        return base::makeError(base::RecordDeleted);
    if (!kept)
        return base::makeError(base::DatabaseFailure,
            {m_table->filePath(), QStringLiteral("o campo 'Nome' não guarda este nome tal como foi escrito.")});
    return {};
}

base::Error CrewBatch::commit()
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    const int rc = sqlite3_exec(m_table->handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const base::Error error = fail(rc);
        rollback();
        return error;
    }
    m_open = false;
    return {};
}

} // namespace crew
