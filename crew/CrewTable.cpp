#include "crew/CrewTable.h"

#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>

namespace crew {

namespace {

constexpr std::array<const char *, 10> FieldNames = {
    "Nome", "Foto", "Profissao", "Valor", "StatusA", "StatusB", "Area", "Saude", "Stress", "Fadiga",
};

// The names that reach a table's row id unless a column of the table has taken them.
constexpr std::array<const char *, 3> RowIdNames = {"_rowid_", "rowid", "oid"};

constexpr char SelectColumns[] =
    "SELECT %1, \"Nome\", \"Foto\", \"Profissao\", \"Valor\", \"StatusA\", \"StatusB\", "
    "\"Area\", \"Saude\", \"Stress\", \"Fadiga\" FROM \"Disponiveis\" ";

const char *seekClause(CrewTable::Seek seek)
{
    switch (seek) {
    case CrewTable::Seek::First:
        return "ORDER BY %1 LIMIT 1";
    case CrewTable::Seek::Last:
        return "ORDER BY %1 DESC LIMIT 1";
    case CrewTable::Seek::After:
        return "WHERE %1 > ?1 ORDER BY %1 LIMIT 1";
    case CrewTable::Seek::Before:
        return "WHERE %1 < ?1 ORDER BY %1 DESC LIMIT 1";
    case CrewTable::Seek::At:
        return "WHERE %1 = ?1";
    }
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

CrewTable::~CrewTable()
{
    close();
}

void CrewTable::close()
{
    for (sqlite3_stmt *&statement : m_statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

base::Error CrewTable::fail(int resultCode, Access access) const
{
    return sqliteError(m_db, resultCode, m_filePath, access);
}

int CrewTable::connect(sqlite3 **db) const
{
    const int rc = sqlite3_open_v2(m_filePath.toUtf8().constData(), db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(*db, 1);
        sqlite3_busy_timeout(*db, BusyTimeoutMs);
    }
    return rc;
}

base::Error CrewTable::open(const QString &directory)
{
    close();
    const QString nativeDirectory = QDir::toNativeSeparators(directory);
    m_filePath = QDir(directory).filePath(QString::fromLatin1(DatabaseName));
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return base::makeError(base::DatabaseFileNotFound, {QString::fromLatin1(DatabaseName), nativeDirectory});
    if (!info.isFile())
        return base::makeError(base::NotADatabase, {QString::fromLatin1(DatabaseName), nativeDirectory});

    // sqlite3_open_v2 may hand back a handle even on failure; close() releases it.
    const int rc = connect(&m_db);
    if (rc != SQLITE_OK) {
        const base::Error error = rc == SQLITE_CANTOPEN
            ? base::makeError(base::NotADatabase, {QString::fromLatin1(DatabaseName), nativeDirectory})
            : fail(rc, Access::Reading);
        close();
        return error;
    }

    if (const base::Error error = checkSchema(nativeDirectory)) {
        close();
        return error;
    }
    return {};
}

base::Error CrewTable::checkSchema(const QString &directory)
{
    const QString database = QString::fromLatin1(DatabaseName);
    const QString table = QString::fromLatin1(TableName);
    sqlite3_stmt *statement = nullptr;
    // table_info answers with no rows for a missing table, and NOTADB for a file that is no database.
    int rc = sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info('Disponiveis')", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            return base::makeError(base::NotADatabase, {database, directory});
        return fail(rc, Access::Reading);
    }
    QStringList columns;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        columns << fieldText(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            return base::makeError(base::NotADatabase, {database, directory});
        return fail(rc, Access::Reading);
    }
    if (columns.isEmpty())
        return base::makeError(base::TableNotFound, {table, database, directory});
    for (const char *field : FieldNames) {
        if (!columns.contains(QString::fromLatin1(field), Qt::CaseInsensitive))
            return base::makeError(base::FieldNotFound, {QString::fromLatin1(field), table, database, directory});
    }
    return chooseRowId(columns);
}

base::Error CrewTable::chooseRowId(const QStringList &columns)
{
    // A column of the user's own called "rowid" holds whatever the user put in it; the record
    // is addressed by the first name for the row id that no column has taken.
    m_rowId.clear();
    for (const char *name : RowIdNames) {
        if (!columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
            m_rowId = name;
            break;
        }
    }
    sqlite3_stmt *statement = nullptr;
    // A view, or a table made WITHOUT ROWID, has no row id to reach.
    const QByteArray probe = "SELECT " + m_rowId + " FROM \"Disponiveis\" LIMIT 0";
    const int rc = m_rowId.isEmpty() ? SQLITE_ERROR : sqlite3_prepare_v2(m_db, probe.constData(), -1, &statement, nullptr);
    sqlite3_finalize(statement);
    if (rc == SQLITE_OK)
        return {};
    if ((rc & 0xff) != SQLITE_ERROR)
        return fail(rc, Access::Reading);
    return base::makeError(base::DatabaseFailure,
        {m_filePath, QStringLiteral("a tabela 'Disponiveis' não tem um identificador de linha que o editor possa usar "
                                    "(tem colunas chamadas rowid, _rowid_ e oid, ou foi criada sem rowid), por isso o "
                                    "editor não consegue distinguir os astronautas. Mude o nome de uma dessas colunas "
                                    "e inicie este programa de novo.")});
}

base::Error CrewTable::prepare(Seek seek, sqlite3_stmt **statement)
{
    sqlite3_stmt *&slot = m_statements[static_cast<int>(seek)];
    if (!slot) {
        QByteArray sql = QByteArray(SelectColumns) + seekClause(seek);
        sql.replace("%1", m_rowId);
        const int rc = sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            return fail(rc, Access::Reading);
        }
    }
    *statement = slot;
    return {};
}

base::Error CrewTable::fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record)
{
    record->reset();
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = prepare(seek, &statement))
        return error;
    const StatementGuard guard(statement);
    if (seek == Seek::After || seek == Seek::Before || seek == Seek::At) {
        const int rc = sqlite3_bind_int64(statement, 1, from);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        return fail(rc, Access::Reading);

    CrewRecord row;
    row.bookmark = sqlite3_column_int64(statement, 0);
    row.nome = fieldText(statement, 1);
    if (sqlite3_column_type(statement, 2) != SQLITE_NULL) {
        const void *blob = sqlite3_column_blob(statement, 2);
        row.foto = QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(statement, 2));
    }
    row.profissao = fieldText(statement, 3);
    row.valor = fieldText(statement, 4);
    row.statusA = fieldText(statement, 5);
    row.statusB = fieldText(statement, 6);
    row.area = fieldText(statement, 7);
    row.saude = fieldText(statement, 8);
    row.stress = fieldText(statement, 9);
    row.fadiga = fieldText(statement, 10);
    *record = std::move(row);
    return {};
}

base::Error CrewTable::reopenIfReadOnly()
{
    // A file that was write-protected when it was opened stays read-only on that connection;
    // once the player has lifted the protection, only a new connection can write.
    if (sqlite3_db_readonly(m_db, "main") != 1)
        return {};
    sqlite3 *db = nullptr;
    const int rc = connect(&db);
    if (rc != SQLITE_OK) {
        const base::Error error = sqliteError(db, rc, m_filePath);
        sqlite3_close(db);
        return error;
    }
    close();
    m_db = db;
    return {};
}

base::Error CrewTable::checkNameKept(Bookmark bookmark, const QByteArray &name)
{
    // A field declared numeric turns a name such as "007" into the number 7; such a save is
    // refused rather than changing what the user typed.
    sqlite3_stmt *statement = nullptr;
    // Compared as text, so that a database kept in UTF-16 compares like one in UTF-8.
    const QByteArray sql = "SELECT typeof(\"Nome\") = 'text' AND \"Nome\" = ?1 COLLATE BINARY FROM \"Disponiveis\" WHERE "
        + m_rowId + " = ?2";
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(statement, 2, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool kept = rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    const base::Error error = rc == SQLITE_ROW ? base::Error{} : fail(rc);
    sqlite3_finalize(statement);
    if (error)
        return error;
    if (!kept)
        return base::makeError(base::DatabaseFailure,
            {m_filePath, QStringLiteral("o campo 'Nome' não guarda este nome tal como foi escrito.")});
    return {};
}

base::Error CrewTable::save(Bookmark bookmark, const QString &nome, const QByteArray *foto)
{
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    if (const base::Error error = reopenIfReadOnly())
        return error;

    // IMMEDIATE takes the write lock first, so a busy game is seen before anything is written.
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);

    const auto rollback = [this](const base::Error &error) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    };

    // OR ABORT overrides a conflict clause of the table's own: REPLACE would delete the other
    // row that holds the same value.
    const QByteArray sql = QByteArray(foto ? "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1, \"Foto\" = ?2 WHERE "
                                           : "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1 WHERE ")
        + m_rowId + " = ?3";
    sqlite3_stmt *statement = nullptr;
    rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rollback(fail(rc));
    }
    const QByteArray name = nome.toUtf8();
    rc = sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK && foto) {
        rc = foto->isEmpty() ? sqlite3_bind_zeroblob(statement, 2, 0)
                             : sqlite3_bind_blob(statement, 2, foto->constData(), int(foto->size()), SQLITE_TRANSIENT);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(statement, 3, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const base::Error stepError = rc == SQLITE_DONE ? base::Error{} : fail(rc);
    sqlite3_finalize(statement);
    if (stepError)
        return rollback(stepError);
    if (sqlite3_changes(m_db) == 0)
        return rollback(base::makeError(base::RecordDeleted));
    if (const base::Error error = checkNameKept(bookmark, name))
        return rollback(error);

    rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rollback(fail(rc));
    return {};
}

} // namespace crew
