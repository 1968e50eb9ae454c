#include "companion/CrewRestore.h"

#include "crew/CrewSchema.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace companion {

namespace {

class Connection
{
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int open(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, crew::CrewTable::BusyTimeoutMs);
        }
        return rc;
    }
    void close()
    {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *get() const { return m_db; }
    int exec(const char *sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

bool isDamaged(int rc)
{
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

bool isReadOnly(int rc)
{
    return (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_PERM;
}

// Takes the write lock and gives it back at once: a program that holds the file, reading or
// writing, is met here, before anything has changed.
int probeWriteLock(const Connection &connection)
{
    const int rc = connection.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        connection.exec("ROLLBACK");
    return rc;
}

// PRAGMA integrity_check answers one row, "ok", for a sound database.
int checkIntegrity(const Connection &connection, bool *sound)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(connection.get(), "PRAGMA integrity_check(1)", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    *sound = rc == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") == 0;
    if (rc == SQLITE_ROW)
        rc = SQLITE_OK;
    sqlite3_finalize(statement);
    return rc;
}

// The first "stshv11.avm.N.bak" that no file holds yet.
QString freeKeptPath(const QString &databasePath, QString *stem)
{
    for (int n = 1;; ++n) {
        *stem = QStringLiteral("%1.%2").arg(databasePath).arg(n);
        const QString path = crew::DatabaseBackup::backupPath(*stem);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

} // namespace

base::Error restoreCrew(const QString &gameDirectory, QString *keptPath)
{
    keptPath->clear();
    const QString directory = QDir::toNativeSeparators(gameDirectory);
    const QString databasePath = QDir(gameDirectory).filePath(QString::fromLatin1(crew::CrewTable::DatabaseName));
    const QString copyPath = crew::DatabaseBackup::backupPath(databasePath);
    const QString copyName = QFileInfo(copyPath).fileName();
    if (!QFileInfo(copyPath).isFile())
        return base::makeError(base::FileNotFound, {QDir::toNativeSeparators(copyPath)});

    // The copy must be sound and hold the crew table, and no other program may be at it. Its
    // read transaction stays open until it has been put back, so it cannot change meanwhile.
    Connection copy;
    int rc = copy.open(copyPath, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) {
        rc = probeWriteLock(copy);
        if (isReadOnly(rc))
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK)
        rc = copy.exec("BEGIN");
    bool sound = false;
    if (rc == SQLITE_OK)
        rc = checkIntegrity(copy, &sound);
    if (isDamaged(rc) || (rc == SQLITE_OK && !sound))
        return base::makeError(base::NotADatabase, {copyName, directory});
    if (rc != SQLITE_OK)
        return crew::sqliteError(copy.get(), rc, copyPath);
    if (const base::Error error = crew::checkCrewSchema(copy.get(), copyPath, directory))
        return error;

    // The current file, if any: held by another program, it is left alone; not a database at
    // all, it is moved aside whole rather than copied.
    Connection current;
    const bool exists = QFileInfo::exists(databasePath);
    bool readable = false;
    if (exists) {
        rc = current.open(databasePath, SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = probeWriteLock(current);
        readable = rc == SQLITE_OK;
        if (!readable && !isDamaged(rc))
            return crew::sqliteError(current.get(), rc, databasePath);
    }
    if (exists) {
        QString stem;
        const QString kept = freeKeptPath(databasePath, &stem);
        if (readable) {
            if (const base::Error error = crew::DatabaseBackup::ensure(current.get(), stem))
                return error;
        } else {
            current.close();
            if (!QFile::rename(databasePath, kept))
                return base::makeError(base::FileAccess, {QDir::toNativeSeparators(databasePath)});
            rc = current.open(databasePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (rc != SQLITE_OK)
                return crew::sqliteError(current.get(), rc, databasePath);
        }
        *keptPath = kept;
    } else {
        rc = current.open(databasePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (rc != SQLITE_OK)
            return crew::sqliteError(current.get(), rc, databasePath);
    }

    // One step copies every page in one write transaction: the game sees the old crew or the
    // restored one, never a mixture.
    sqlite3_backup *backup = sqlite3_backup_init(current.get(), "main", copy.get(), "main");
    if (!backup)
        return crew::sqliteError(current.get(), sqlite3_errcode(current.get()), databasePath);
    rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    rc = rc == SQLITE_DONE ? finished : rc;
    if (rc != SQLITE_OK)
        return crew::sqliteError(current.get(), rc, databasePath);
    copy.exec("COMMIT");
    return {};
}

} // namespace companion
