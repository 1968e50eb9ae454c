#include "crew/CrewBatch.h"

#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

CrewBatch::CrewBatch(CrewTable *table) : m_table(table) {}

CrewBatch::~CrewBatch()
{
    finalize();
    rollback();
}

base::Error CrewBatch::fail(int resultCode) const
{
    return sqliteError(m_table->handle(), resultCode, m_table->filePath());
}

void CrewBatch::finalize()
{
    for (sqlite3_stmt *&statement : m_statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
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
    // Statements of an earlier batch belong to the connection, which beginWriting may renew.
    finalize();
    if (intent == Intent::Writing) {
        if (const base::Error error = m_table->beginWriting())
            return error;
    } else {
        const int rc = sqlite3_exec(m_table->handle(), "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return sqliteError(m_table->handle(), rc, m_table->filePath(), Access::Reading);
    }
    m_open = true;
    m_writing = intent == Intent::Writing;
    return {};
}

base::Error CrewBatch::prepare(const QString *nome, const QByteArray *foto, sqlite3_stmt **statement)
{
    // OR ABORT overrides a conflict clause of the table's own: REPLACE would delete the other
    // row that holds the same value. RETURNING tells, in the same step, whether the field kept
    // the name as written: a field declared numeric turns "007" into 7. Compared as text, so
    // that a database kept in UTF-16 compares like one in UTF-8.
    static const char *const sql[3] = {
        "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1 WHERE %1 = ?3 "
        "RETURNING typeof(\"Nome\") = 'text' AND \"Nome\" = ?1 COLLATE BINARY",
        "UPDATE OR ABORT \"Disponiveis\" SET \"Foto\" = ?2 WHERE %1 = ?3 RETURNING 1",
        "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1, \"Foto\" = ?2 WHERE %1 = ?3 "
        "RETURNING typeof(\"Nome\") = 'text' AND \"Nome\" = ?1 COLLATE BINARY",
    };
    const int kind = (nome ? 0 : 1) + (nome && foto ? 2 : 0);
    sqlite3_stmt *&slot = m_statements[kind];
    if (!slot) {
        const QByteArray text = QByteArray(sql[kind]).replace("%1", m_table->rowIdName());
        const int rc = sqlite3_prepare_v3(m_table->handle(), text.constData(), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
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
        if (const base::Error error = DatabaseBackup::ensure(*m_table))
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
        return nameNotKeptError(m_table->filePath());
    return {};
}

base::Error CrewBatch::commit()
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    // The file's name may have been given to another file since the batch began.
    if (m_writing) {
        if (const base::Error error = m_table->checkSameFile()) {
            rollback();
            return error;
        }
    }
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
