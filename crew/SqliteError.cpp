#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

app::Error sqliteError(sqlite3 *db, int resultCode, const QString &fileName, Access access)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return app::makeError(access == Access::Reading ? app::DatabaseInUse : app::DatabaseLocked, {fileName});
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return app::makeError(app::DatabaseReadOnly, {fileName});
    case SQLITE_FULL:
        return app::makeError(app::DiskFull, {fileName});
    case SQLITE_IOERR:
        return app::makeError(app::DiskIo, {fileName, detail});
    case SQLITE_NOMEM:
        return app::makeError(app::OutOfMemory);
    default:
        return app::makeError(app::DatabaseFailure, {fileName, detail});
    }
}

} // namespace crew
