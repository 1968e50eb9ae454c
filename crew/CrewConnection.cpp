#include "crew/CrewConnection.h"

#include "crew/CrewSchema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace crew {

CrewConnection::~CrewConnection()
{
    close();
}

void CrewConnection::close()
{
    // _v2: a statement not yet finalized keeps the connection until it is.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_writing = false;
    ++m_generation;
}

int CrewConnection::connect(const GameFolder &folder, const char *fileName, int flags, sqlite3 **db)
{
    // Each connection is used by the thread that made it, one call at a time: SQLite need not
    // lock it around every call (a batch makes millions of them).
    int rc = sqlite3_open_v2(folder.sqliteName(fileName).constData(), db, flags | SQLITE_OPEN_NOMUTEX, folder.sqliteVfs());
    if (rc == SQLITE_OK)
        rc = sqlite3_extended_result_codes(*db, 1);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(*db, BusyTimeoutMs);
    return rc;
}

base::Error CrewConnection::fail(int resultCode, Access access) const
{
    // On a read-only file system no protection can be taken off the file: the way out is
    // a folder that can be written, as for a read-only folder.
    struct statvfs system {};
    if (access == Access::Writing && resultCode != SQLITE_READONLY_DBMOVED && (resultCode & 0xff) == SQLITE_READONLY
        && m_folder.descriptor() >= 0 && ::fstatvfs(m_folder.descriptor(), &system) == 0 && (system.f_flag & ST_RDONLY))
        return base::makeError(base::FolderReadOnly, {m_folder.displayPath()});
    return sqliteError(m_db, resultCode, m_filePath, access);
}

base::Error CrewConnection::checkSchema(QByteArray *rowId) const
{
    QStringList columns;
    if (const base::Error error = CrewSchema::check(m_db, m_filePath, m_folder.displayPath(), &columns))
        return error;
    return CrewSchema::rowIdName(m_db, columns, m_filePath, rowId);
}

base::Error CrewConnection::prepare(const QByteArray &sql, Access access, sqlite3_stmt **statement) const
{
    *statement = nullptr;
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc == SQLITE_OK)
        return {};
    sqlite3_finalize(*statement);
    *statement = nullptr;
    return fail(rc, access);
}

base::Error CrewConnection::execute(const char *sql, Access access)
{
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? base::Error{} : fail(rc, access);
}

base::Error CrewConnection::open(const QString &directory)
{
    close();
    const QString database = QString::fromLatin1(CrewSchema::DatabaseName);
    if (const base::Error error = m_folder.open(directory))
        return error.number == base::PathNotFound ? base::makeError(base::DatabaseFileNotFound, {database, m_folder.displayPath()})
                                                  : error;
    m_filePath = m_folder.displayName(CrewSchema::DatabaseName);
    struct stat info {};
    if (!m_folder.status(CrewSchema::DatabaseName, true, &info)) {
        if (errno == EACCES)
            return base::makeError(base::PermissionDenied, {m_filePath});
        return base::makeError(base::DatabaseFileNotFound, {database, m_folder.displayPath()});
    }
    if (!S_ISREG(info.st_mode))
        return base::makeError(base::NotADatabase, {database, m_folder.displayPath()});

    // sqlite3_open_v2 may hand back a handle even on failure; close() releases it.
    const int rc = connect(m_folder, CrewSchema::DatabaseName, SQLITE_OPEN_READWRITE, &m_db);
    if (rc != SQLITE_OK) {
        const base::Error error = (rc & 0xff) == SQLITE_CANTOPEN ? cannotOpen() : fail(rc, Access::Reading);
        close();
        return error;
    }
    return {};
}

base::Error CrewConnection::identifyFile()
{
    struct stat info {};
    if (!m_folder.status(CrewSchema::DatabaseName, true, &info))
        return base::makeError(base::DatabaseFileNotFound, {QString::fromLatin1(CrewSchema::DatabaseName), m_folder.displayPath()});
    m_opened = info;
    return {};
}

base::Error CrewConnection::checkSameFile() const
{
    struct stat info {};
    if (!m_folder.status(CrewSchema::DatabaseName, true, &info) || !GameFolder::sameFile(info, m_opened))
        return fileReplacedError(m_filePath);
    return {};
}

base::Error CrewConnection::cannotOpen() const
{
    // SQLite names the journal after the file, so it refuses a name that leaves no room for "-journal".
    const sqlite3_vfs *vfs = sqlite3_vfs_find(m_folder.sqliteVfs());
    const int limit = vfs ? vfs->mxPathname : 512;
    QByteArray name = m_folder.sqliteName(CrewSchema::DatabaseName);
    struct stat link {};
    if (m_folder.status(CrewSchema::DatabaseName, false, &link) && S_ISLNK(link.st_mode)) {
        // SQLite opens the file a link leads to by that file's own path.
        char *resolved = ::realpath(name.constData(), nullptr);
        if (resolved)
            name = resolved;
        std::free(resolved);
    }
    if (name.size() + 8 > limit)
        return base::makeError(base::PathTooLong,
            {m_filePath, QStringLiteral("tem %1 bytes, e a base de dados só abre caminhos até %2").arg(name.size()).arg(limit - 8)});
    if (::faccessat(m_folder.descriptor(), CrewSchema::DatabaseName, R_OK, AT_EACCESS) != 0)
        return base::makeError(base::PermissionDenied, {m_filePath});
    const int systemError = sqlite3_system_errno(m_db);
    return base::makeError(base::DatabaseFailure,
        {m_filePath, QString::fromUtf8(sqlite3_errmsg(m_db))
                + (systemError ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError))) : QString())});
}

base::Error CrewConnection::reopenIfReadOnly()
{
    // A file that was write-protected when it was opened stays read-only on that connection;
    // once the player has lifted the protection, only a new connection can write.
    if (sqlite3_db_readonly(m_db, "main") != 1)
        return {};
    sqlite3 *db = nullptr;
    const int rc = connect(m_folder, CrewSchema::DatabaseName, SQLITE_OPEN_READWRITE, &db);
    if (rc != SQLITE_OK) {
        const base::Error error = sqliteError(db, rc, m_filePath);
        sqlite3_close(db);
        return error;
    }
    sqlite3_close_v2(m_db);
    m_db = db;
    ++m_generation;
    return {};
}

bool CrewConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

base::Error CrewConnection::beginWriting()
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
    m_writing = true;
    if (const base::Error error = checkSameFile()) {
        rollback();
        return error;
    }
    return {};
}

base::Error CrewConnection::beginReading()
{
    if (!m_db)
        return base::makeError(base::NoCurrentRecord);
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, Access::Reading);
    m_writing = false;
    return {};
}

base::Error CrewConnection::commit()
{
    if (!inTransaction())
        return base::makeError(base::NoCurrentRecord);
    // The file's name may have been given to another file since the transaction began.
    if (m_writing) {
        if (const base::Error error = checkSameFile()) {
            rollback();
            return error;
        }
    }
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const base::Error error = fail(rc, m_writing ? Access::Writing : Access::Reading);
        rollback();
        return error;
    }
    m_writing = false;
    return {};
}

void CrewConnection::rollback()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_writing = false;
}

} // namespace crew
