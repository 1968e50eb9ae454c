#include "crew/CrewTable.h"

#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace crew {

namespace {

// The names that reach a table's row id unless a column of the table has taken them.
constexpr std::array<const char *, 3> RowIdNames = {"_rowid_", "rowid", "oid"};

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

StoredField storedField(sqlite3_stmt *statement, int column)
{
    StoredField field;
    field.type = sqlite3_column_type(statement, column);
    switch (field.type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        field.bytes = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        field.bytes = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        field.bytes = QByteArray(text, sqlite3_column_bytes(statement, column));
        break;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        field.bytes = QByteArray(blob, sqlite3_column_bytes(statement, column));
        break;
    }
    default:
        break;
    }
    return field;
}

// The row the statement stands on: its row id, then the ten fields.
CrewRecord readRecord(sqlite3_stmt *statement)
{
    CrewRecord row;
    row.bookmark = sqlite3_column_int64(statement, 0);
    // Read before any conversion the texts below make, which would leave the types undefined.
    for (int column = 1; column <= int(CrewTable::FieldNames.size()); ++column)
        row.stored.push_back(storedField(statement, column));
    row.nome = fieldText(statement, 1);
    const StoredField &foto = row.stored[1];
    if (foto.type == SQLITE_BLOB || foto.type == SQLITE_TEXT) {
        row.foto = foto.bytes;
    } else if (foto.type != SQLITE_NULL) {
        const void *bytes = sqlite3_column_blob(statement, 2);
        row.foto = QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(statement, 2));
    }
    row.profissao = fieldText(statement, 3);
    row.valor = fieldText(statement, 4);
    row.statusA = fieldText(statement, 5);
    row.statusB = fieldText(statement, 6);
    row.area = fieldText(statement, 7);
    row.saude = fieldText(statement, 8);
    row.stress = fieldText(statement, 9);
    row.fadiga = fieldText(statement, 10);
    return row;
}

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
    sqlite3_finalize(m_position);
    m_position = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

base::Error CrewTable::fail(int resultCode, Access access) const
{
    // On a read-only file system no protection can be taken off the file: the way out is
    // a folder that can be written, as for a read-only folder.
    struct statvfs system {};
    if (access == Access::Writing && resultCode != SQLITE_READONLY_DBMOVED && (resultCode & 0xff) == SQLITE_READONLY
        && m_folder.descriptor() >= 0 && ::fstatvfs(m_folder.descriptor(), &system) == 0 && (system.f_flag & ST_RDONLY))
        return base::makeError(base::FolderReadOnly, {m_folder.displayPath()});
    return sqliteError(m_db, resultCode, m_filePath, access);
}

int CrewTable::connect(const GameFolder &folder, const char *fileName, int flags, sqlite3 **db)
{
    const int rc = sqlite3_open_v2(folder.sqliteName(fileName).constData(), db, flags, folder.sqliteVfs());
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(*db, 1);
        sqlite3_busy_timeout(*db, BusyTimeoutMs);
    }
    return rc;
}

base::Error CrewTable::open(const QString &directory)
{
    close();
    const QString database = QString::fromLatin1(DatabaseName);
    if (const base::Error error = m_folder.open(directory))
        return error.number == base::PathNotFound ? base::makeError(base::DatabaseFileNotFound, {database, m_folder.displayPath()})
                                                  : error;
    const QString nativeDirectory = m_folder.displayPath();
    m_filePath = m_folder.displayName(DatabaseName);
    struct stat info {};
    if (!m_folder.status(DatabaseName, true, &info)) {
        if (errno == EACCES)
            return base::makeError(base::PermissionDenied, {m_filePath});
        return base::makeError(base::DatabaseFileNotFound, {database, nativeDirectory});
    }
    if (!S_ISREG(info.st_mode))
        return base::makeError(base::NotADatabase, {database, nativeDirectory});

    // sqlite3_open_v2 may hand back a handle even on failure; close() releases it.
    const int rc = connect(m_folder, DatabaseName, SQLITE_OPEN_READWRITE, &m_db);
    if (rc != SQLITE_OK) {
        const base::Error error = (rc & 0xff) == SQLITE_CANTOPEN ? cannotOpen() : fail(rc, Access::Reading);
        close();
        return error;
    }

    QStringList columns;
    base::Error error = checkSchema(m_db, m_filePath, nativeDirectory, &columns);
    if (!error)
        error = chooseRowId(columns);
    if (error) {
        close();
        return error;
    }
    // The file SQLite has read by now; its name is looked up again before every write.
    if (!m_folder.status(DatabaseName, true, &info)) {
        close();
        return base::makeError(base::DatabaseFileNotFound, {database, nativeDirectory});
    }
    m_opened = info;
    return {};
}

base::Error CrewTable::checkSameFile() const
{
    struct stat info {};
    if (!m_folder.status(DatabaseName, true, &info) || !GameFolder::sameFile(info, m_opened))
        return fileReplacedError(m_filePath);
    return {};
}

base::Error CrewTable::cannotOpen() const
{
    // SQLite names the journal after the file, so it refuses a name that leaves no room for "-journal".
    const sqlite3_vfs *vfs = sqlite3_vfs_find(m_folder.sqliteVfs());
    const int limit = vfs ? vfs->mxPathname : 512;
    QByteArray name = m_folder.sqliteName(DatabaseName);
    struct stat link {};
    if (m_folder.status(DatabaseName, false, &link) && S_ISLNK(link.st_mode)) {
        // SQLite opens the file a link leads to by that file's own path.
        char *resolved = ::realpath(name.constData(), nullptr);
        if (resolved)
            name = resolved;
        std::free(resolved);
    }
    if (name.size() + 8 > limit)
        return base::makeError(base::PathTooLong,
            {m_filePath, QStringLiteral("tem %1 bytes, e a base de dados só abre caminhos até %2").arg(name.size()).arg(limit - 8)});
    if (::faccessat(m_folder.descriptor(), DatabaseName, R_OK, AT_EACCESS) != 0)
        return base::makeError(base::PermissionDenied, {m_filePath});
    const int systemError = sqlite3_system_errno(m_db);
    return base::makeError(base::DatabaseFailure,
        {m_filePath, QString::fromUtf8(sqlite3_errmsg(m_db))
                + (systemError ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError))) : QString())});
}

base::Error CrewTable::checkSchema(sqlite3 *db, const QString &filePath, const QString &directory, QStringList *columns)
{
    const QString database = QFileInfo(QDir::fromNativeSeparators(filePath)).fileName();
    const QString table = QString::fromLatin1(TableName);
    const auto failed = [&](int rc) {
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            return base::makeError(base::NotADatabase, {database, directory});
        return sqliteError(db, rc, filePath, Access::Reading);
    };
    sqlite3_stmt *statement = nullptr;
    // table_info answers with no rows for a missing table, and NOTADB for a file that is no database.
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Disponiveis')", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return failed(rc);
    }
    QStringList found;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        found << fieldText(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return failed(rc);
    if (found.isEmpty())
        return base::makeError(base::TableNotFound, {table, database, directory});
    for (const char *field : FieldNames) {
        if (!found.contains(QString::fromLatin1(field), Qt::CaseInsensitive))
            return base::makeError(base::FieldNotFound, {QString::fromLatin1(field), table, database, directory});
    }
    if (columns)
        *columns = std::move(found);
    return {};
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

    *record = readRecord(statement);
    return {};
}

base::Error CrewTable::position(Bookmark bookmark, qint64 *place, qint64 *count)
{
    *place = *count = 0;
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    if (!m_position) {
        QByteArray sql("SELECT (SELECT count(*) FROM \"Disponiveis\" WHERE %1 <= ?1), (SELECT count(*) FROM \"Disponiveis\")");
        sql.replace("%1", m_rowId);
        const int rc = sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_position, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_position);
            m_position = nullptr;
            return fail(rc, Access::Reading);
        }
    }
    const StatementGuard guard(m_position);
    int rc = sqlite3_bind_int64(m_position, 1, bookmark);
    if (rc != SQLITE_OK)
        return fail(rc);
    rc = sqlite3_step(m_position);
    if (rc != SQLITE_ROW)
        return fail(rc, Access::Reading);
    *place = sqlite3_column_int64(m_position, 0);
    *count = sqlite3_column_int64(m_position, 1);
    return {};
}

base::Error CrewTable::reopenIfReadOnly()
{
    // A file that was write-protected when it was opened stays read-only on that connection;
    // once the player has lifted the protection, only a new connection can write.
    if (sqlite3_db_readonly(m_db, "main") != 1)
        return {};
    sqlite3 *db = nullptr;
    const int rc = connect(m_folder, DatabaseName, SQLITE_OPEN_READWRITE, &db);
    if (rc != SQLITE_OK) {
        const base::Error error = sqliteError(db, rc, m_filePath);
        sqlite3_close(db);
        return error;
    }
    close();
    m_db = db;
    return {};
}

base::Error CrewTable::beginWriting()
{
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    // Before a new connection could open whatever file now has the name.
    if (const base::Error error = checkSameFile())
        return error;
    if (const base::Error error = reopenIfReadOnly())
        return error;

    // IMMEDIATE takes the write lock first, so a busy game is seen before anything is written,
    // and nobody can change a row between its reading and its update.
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    if (const base::Error error = checkSameFile()) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    return {};
}

base::Error CrewTable::save(CrewRecord *record, const QString &nome, const QByteArray *foto)
{
    if (const base::Error error = beginWriting())
        return error;
    const auto rollback = [this](const base::Error &error) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    };

    // Another program may have changed the row, or deleted it and given its row id to another
    // astronaut (a new record, or a VACUUM that renumbers): only the row as it was shown is saved.
    std::optional<CrewRecord> now;
    if (const base::Error error = fetch(Seek::At, record->bookmark, &now))
        return rollback(error);
    if (!now || now->stored != record->stored)
        return rollback(base::makeError(base::DatabaseFailure,
            {m_filePath, QStringLiteral("outro programa alterou ou apagou este registo depois de ele ser mostrado, e "
                                        "nada foi gravado. Passe para outro registo e volte a este para ver os dados "
                                        "actuais; depois carregue em \"Aceito\" e grave de novo.")}));

    // OR ABORT overrides a conflict clause of the table's own: REPLACE would delete the other
    // row that holds the same value.
    const QByteArray sql = QByteArray(foto ? "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1, \"Foto\" = ?2 WHERE "
                                           : "UPDATE OR ABORT \"Disponiveis\" SET \"Nome\" = ?1 WHERE ")
        + m_rowId + " = ?3";
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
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
        rc = sqlite3_bind_int64(statement, 3, record->bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const base::Error stepError = rc == SQLITE_DONE ? base::Error{} : fail(rc);
    sqlite3_finalize(statement);
    if (stepError)
        return rollback(stepError);

    std::optional<CrewRecord> saved;
    if (const base::Error error = fetch(Seek::At, record->bookmark, &saved))
        return rollback(error);
    if (!saved)
        return rollback(base::makeError(base::RecordDeleted));
    // A field declared numeric turns a name such as "007" into the number 7; such a save is
    // refused rather than changing what the user typed.
    const StoredField &kept = saved->stored.front();
    if (kept.type != SQLITE_TEXT || kept.bytes != name)
        return rollback(nameNotKeptError(m_filePath));

    rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rollback(fail(rc));
    *record = std::move(*saved);
    return {};
}

} // namespace crew
