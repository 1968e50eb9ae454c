#include "companion/CrewRestore.h"

#include "base/SystemError.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace companion {

namespace {

// A connection to a file of the game folder, opened by its name there as the crew table's is.
class Connection
{
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int open(const crew::GameFolder &folder, const char *fileName, int flags)
    {
        return crew::CrewTable::connect(folder, fileName, flags, &m_db);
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
// writing, is met here, before anything has changed. A read-only file passes, since it is only
// to be read; then a read transaction is kept open, so that no other program can write the
// file until the connection lets go of it.
int lockForReading(const Connection &connection, bool readOnlyPasses)
{
    int rc = connection.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        connection.exec("ROLLBACK");
    else if (readOnlyPasses && isReadOnly(rc))
        rc = SQLITE_OK;
    if (rc == SQLITE_OK)
        rc = connection.exec("BEGIN");
    if (rc == SQLITE_OK)
        rc = connection.exec("SELECT count(*) FROM sqlite_schema");
    return rc;
}

// The first "stshv11.avm.N.bak" that no file holds yet.
QByteArray freeKeptName(const crew::GameFolder &folder)
{
    for (int n = 1;; ++n) {
        const QByteArray name = QFile::encodeName(
            crew::DatabaseBackup::backupPath(QStringLiteral("%1.%2").arg(QLatin1StringView(crew::CrewTable::DatabaseName)).arg(n)));
        struct stat info {};
        if (!folder.status(name.constData(), false, &info) && errno == ENOENT)
            return name;
    }
}

} // namespace

base::Error restoreCrew(const QString &gameDirectory, QString *keptName)
{
    keptName->clear();
    crew::GameFolder folder;
    if (const base::Error error = folder.open(gameDirectory))
        return error;
    // As the editor does at start-up: a part file of an interrupted copy is in the way.
    crew::DatabaseBackup::removeLeftover(folder);
    const char *database = crew::CrewTable::DatabaseName;
    const QString databasePath = folder.displayName(database);
    const QByteArray copyName = QFile::encodeName(crew::DatabaseBackup::backupPath(QString::fromLatin1(database)));
    const QString copyPath = folder.displayName(copyName.constData());

    // The copy, held for reading until it has been put back, so that it cannot change meanwhile.
    struct stat info {};
    if (!folder.status(copyName.constData(), false, &info))
        return base::makeError(errno == ENOENT ? base::FileNotFound : base::FileAccess, {copyPath});
    Connection copy;
    if (S_ISREG(info.st_mode)) {
        int rc = copy.open(folder, copyName.constData(), SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = lockForReading(copy, true);
        if (rc != SQLITE_OK && !isDamaged(rc))
            return crew::sqliteError(copy.get(), rc, copyPath);
    }
    if (const base::Error why = crew::DatabaseBackup::check(folder, copyName.constData()))
        return base::Error{why.number, QStringLiteral("O ficheiro '%1' %2, por isso a cópia não pode ser reposta.").arg(copyPath, why.description)};

    // The current file, if any, held for reading while it is looked at and kept.
    Connection current;
    const bool exists = folder.status(database, false, &info);
    if (!exists && errno != ENOENT)
        return base::systemError(errno, databasePath);
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return base::wrongKindOfFile(databasePath, info.st_mode);
    bool sound = false;
    if (exists) {
        int rc = current.open(folder, database, SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = lockForReading(current, false);
        if (rc != SQLITE_OK && !isDamaged(rc))
            return crew::sqliteError(current.get(), rc, databasePath);
        sound = rc == SQLITE_OK && !crew::DatabaseBackup::check(folder, database);
    }

    crew::CrewTable table;
    Connection created;
    sqlite3 *target = nullptr;
    QByteArray kept;
    bool movedAside = false;
    // A file moved aside goes back to its name, in place of the one made for the copy.
    const auto putBack = [&](const base::Error &error) {
        if (movedAside) {
            created.close();
            ::unlinkat(folder.descriptor(), database, 0);
            if (folder.renameNoReplace(kept.constData(), database))
                keptName->clear();
        }
        return error;
    };
    if (sound) {
        if (const base::Error error = table.open(gameDirectory))
            return error;
        kept = freeKeptName(folder);
        if (const base::Error error = crew::DatabaseBackup::keepCopy(table, kept.constData()))
            return error;
        *keptName = folder.displayName(kept.constData());
        current.close();
        if (const base::Error error = table.checkSameFile())
            return error;
        target = table.handle();
    } else {
        // Not a sound crew file: moved aside whole, byte for byte, once no connection holds it.
        current.close();
        if (exists) {
            kept = freeKeptName(folder);
            if (!folder.renameNoReplace(database, kept.constData()))
                return base::makeError(base::FileAccess, {databasePath});
            movedAside = true;
            *keptName = folder.displayName(kept.constData());
        }
        const int rc = created.open(folder, database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (rc != SQLITE_OK)
            return putBack(crew::sqliteError(created.get(), rc, databasePath));
        target = created.get();
    }

    // One step copies every page in one write transaction: the game sees the old crew or the
    // restored one, never a mixture.
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", copy.get(), "main");
    if (!backup)
        return putBack(crew::sqliteError(target, sqlite3_errcode(target), databasePath));
    int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    rc = rc == SQLITE_DONE ? finished : rc;
    if (rc != SQLITE_OK)
        return putBack(crew::sqliteError(target, rc, databasePath));
    copy.exec("COMMIT");
    return {};
}

} // namespace companion
