#include "crew/CrewWriter.h"

#include "crew/CrewConnection.h"
#include "crew/CrewReader.h"
#include "crew/CrewSchema.h"
#include "crew/DatabaseBackup.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

#include <optional>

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
        *saved = asRead;
        return {};
    }
    // A copy made here and not followed by a committed write is taken back (abandon).
    if (!m_backedUp) {
        if (const base::Error error = DatabaseBackup::ensure(m_connection, &m_madeBackup))
            return error;
        m_backedUp = true;
    }
    std::optional<CrewRecord> now;
    if (const base::Error error = m_reader.fetch(CrewReader::Seek::At, asRead.bookmark, &now))
        return error;
    if (!now || now->stored != asRead.stored)
        return base::makeError(base::DatabaseFailure,
            {m_connection.filePath(),
                QStringLiteral("outro programa alterou ou apagou este registo depois de ele ser mostrado, e nada foi gravado. "
                               "Passe para outro registo e volte a este para ver os dados actuais; depois carregue em "
                               "\"Aceito\" e grave de novo.")});

    // OR ABORT overrides a conflict clause of the table's own: REPLACE would delete the other row
    // that holds the same value. RETURNING gives the row as the update left it, in the same step.
    static const char *const assignments[3] = {"\"Nome\" = ?1", "\"Foto\" = ?2", "\"Nome\" = ?1, \"Foto\" = ?2"};
    const int kind = (nome ? 1 : 0) + (foto ? 2 : 0) - 1;
    const auto sql = [&] {
        return "UPDATE OR ABORT " + CrewSchema::table() + " SET " + assignments[kind] + " WHERE " + m_rowId + " = ?3 RETURNING "
            + CrewSchema::columns(m_rowId);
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
    const bool found = rc == SQLITE_ROW;
    CrewRecord after;
    if (found) {
        after = CrewReader::record(statement);
        rc = sqlite3_step(statement);
    }
    const base::Error error = rc == SQLITE_DONE ? base::Error{} : m_connection.fail(rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (error)
        return error;
    if (!found)
        return base::makeError(base::RecordDeleted);
    // A field declared numeric turns a name such as "007" into the number 7; such a save is
    // refused rather than changing what the user typed.
    const StoredField &kept = after.stored.front();
    if (nome && (kept.type != SQLITE_TEXT || kept.bytes != name))
        return nameNotKeptError(m_connection.filePath());
    *saved = std::move(after);
    return {};
}

} // namespace crew
