#include "crew/DatabaseBackup.h"

#include "crew/SqliteError.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace crew {

QString DatabaseBackup::backupPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".bak");
}

base::Error DatabaseBackup::ensure(sqlite3 *db, const QString &databasePath)
{
    const QString target = backupPath(databasePath);
    if (QFileInfo::exists(target))
        return {};
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);

    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(partial.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", db, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finish : rc;
        }
    }
    const bool sourceBusy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    const base::Error error = rc == SQLITE_OK ? base::Error{} : sqliteError(copy, rc, sourceBusy ? databasePath : target);
    const int closed = sqlite3_close(copy);
    if (error || closed != SQLITE_OK) {
        QFile::remove(partial);
        return error ? error : sqliteError(nullptr, closed, target);
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return base::makeError(base::FileAccess, {target});
    }
    return {};
}

} // namespace crew
