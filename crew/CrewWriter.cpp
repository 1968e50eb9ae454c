#include "crew/CrewWriter.h"

#include "crew/CrewConnection.h"
#include "crew/CrewReader.h"
#include "crew/CrewSchema.h"
#include "crew/DatabaseBackup.h"
#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

CrewWriter::CrewWriter(CrewConnection &connection, CrewReader &reader, const QByteArray &rowId)
    : m_connection(connection), m_reader(reader), m_rowId(rowId)
{
}

void CrewWriter::reset()
{
    m_statements.finalize();
    m_backedUp = false;
    m_madeBackup.reset();
}

void CrewWriter::kept()
{
    m_madeBackup.reset();
}

void CrewWriter::abandon()
{
    if (m_madeBackup)
        DatabaseBackup::takeBack(m_connection.folder(), *m_madeBackup);
    if (m_madeBackup)
        m_backedUp = false;
    m_madeBackup.reset();
}

base::Error CrewWriter::checkName(const QString *nome)
{
    if (nome && nome->isEmpty())
        return base::makeError(base::ZeroLengthName);
    return {};
}

base::Error CrewWriter::update(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved)
{
    if (!m_connection.isWriting())
        return base::makeError(base::NoCurrentRecord);
    if (const base::Error error = checkName(nome))
        return error;
    if (!nome && !foto) {
        if (saved)
            *saved = asRead;
        return {};
    }
    // A copy made here and not followed by a committed write is taken back (abandon).
    if (!m_backedUp) {
        if (const base::Error error = DatabaseBackup::ensure(m_connection, &m_madeBackup))
            return error;
        m_backedUp = true;
    }
    // Compared where SQLite holds the row: a batch checks every row it writes.
    bool found = false;
    bool unchanged = false;
    if (const base::Error error = m_reader.lookAt(asRead.bookmark, [&](sqlite3_stmt *row) { unchanged = holdsFields(row, 1, asRead.stored); }, &found))
        return error;
    if (!found || !unchanged)
        return base::makeError(base::DatabaseFailure,
            {m_connection.filePath(),
                QStringLiteral("outro programa alterou ou apagou este registo depois de ele ser mostrado, e nada foi gravado. "
                               "Passe para outro registo e volte a este para ver os dados actuais; depois carregue em "
                               "\"Aceito\" e grave de novo.")});

    // OR ABORT overrides a conflict clause of the table's own: REPLACE would delete the other row
    // that holds the same value. No RETURNING: SQLite gathers its rows in a temporary table of
    // their own on every run, which cost more than the read of the row that follows.
    static const char *const assignments[3] = {"\"Nome\" = ?1", "\"Foto\" = ?2", "\"Nome\" = ?1, \"Foto\" = ?2"};
    const int kind = (nome ? 1 : 0) + (foto ? 2 : 0) - 1;
    const auto sql = [&] {
        return "UPDATE OR ABORT " + CrewSchema::table() + " SET " + assignments[kind] + " WHERE " + m_rowId + " = ?3";
    };
    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = m_statements.get(kind, sql, Access::Writing, &statement))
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
        rc = sqlite3_bind_int64(statement, 3, asRead.bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool written = rc == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(statement)) > 0;
    const base::Error error = rc == SQLITE_DONE ? base::Error{} : m_connection.fail(rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (error)
        return error;
    if (!written)
        return base::makeError(base::RecordDeleted);

    // The row as the update left it, read in the same transaction. A field declared numeric
    // turns a name such as "007" into the number 7; such a save is refused rather than changing
    // what the user typed.
    bool kept = false;
    CrewRecord after;
    const auto look = [&](sqlite3_stmt *row) {
        if (saved)
            after = CrewReader::record(row);
        kept = !nome || (saved ? after.stored.front() == StoredField{SQLITE_TEXT, name} : holdsField(row, 1, StoredField{SQLITE_TEXT, name}));
    };
    if (const base::Error error = m_reader.lookAt(asRead.bookmark, look, &found))
        return error;
    if (!found)
        return base::makeError(base::RecordDeleted);
    if (!kept)
        return nameNotKeptError(m_connection.filePath());
    if (saved)
        *saved = std::move(after);
    return {};
}

} // namespace crew
