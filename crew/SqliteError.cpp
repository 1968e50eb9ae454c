#include "crew/SqliteError.h"

#include <sqlite3.h>

namespace crew {

base::Error sqliteError(sqlite3 *db, int resultCode, const QString &fileName, Access access)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    if (resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY)
        return base::makeError(base::DuplicateValue, {fileName, detail});
    // SQLite refuses to write a file that is no longer found under the name it was opened by.
    if (resultCode == SQLITE_READONLY_DBMOVED)
        return fileReplacedError(fileName);
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return base::makeError(access == Access::Reading ? base::DatabaseInUse : base::DatabaseLocked, {fileName});
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return base::makeError(base::DatabaseReadOnly, {fileName});
    case SQLITE_FULL:
        return base::makeError(base::DiskFull, {fileName});
    case SQLITE_IOERR:
        return base::makeError(base::DiskIo, {fileName, detail});
    case SQLITE_NOMEM:
        return base::makeError(base::OutOfMemory);
    default:
        return base::makeError(base::DatabaseFailure, {fileName, detail});
    }
}

base::Error fileReplacedError(const QString &fileName)
{
    return base::makeError(base::DatabaseFailure,
        {fileName, QStringLiteral("o ficheiro foi substituído, mudado de nome ou apagado por outro programa depois de o "
                                  "editor o abrir, e nada foi gravado. Feche o editor e inicie-o de novo para trabalhar "
                                  "com o ficheiro que estiver agora na pasta.")});
}

} // namespace crew
