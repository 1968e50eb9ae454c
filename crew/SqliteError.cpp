/*
 * Turns SQLite result codes into the catalogue's errors. A few extended codes are matched whole
 * first, then the low byte (the primary code) picks the family. Access decides between the reading
 * and writing wording, and sqliteCheckError adds the not-a-database case before handing over with
 * Access::Reading.
 */
#include "crew/SqliteError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace crew {

namespace {

// Why a database that is only to be read must be written first.
QString whyReadingWrites(int resultCode)
{
    // Only the three WAL-related read-only codes get the WAL text; every other code reaching here,
    // including plain SQLITE_READONLY and SQLITE_PERM, is told as an unfinished rollback journal.
    switch (resultCode) {
    case SQLITE_READONLY_DIRECTORY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
        return QStringLiteral("está em modo WAL e, para ser lida, precisa de criar ou escrever os ficheiros '-wal' e "
                              "'-shm' ao seu lado, mas a pasta do jogo, ou esses ficheiros, são só de leitura.");
    default:
        return QStringLiteral("uma gravação interrompida ficou por desfazer (ficheiro '-journal'), e não é possível "
                              "completá-la porque o ficheiro ou a pasta do jogo são só de leitura.");
    }
}

} // namespace

base::Error sqliteError(sqlite3 *db, int resultCode, const QString &fileName, Access access)
{
    // Without a connection, as when opening failed, only SQLite's generic text for the code is
    // available.
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    // Matched before masking because both are extended codes of SQLITE_CONSTRAINT; any other
    // constraint code falls through to DatabaseFailure.
    if (resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY)
        return base::makeError(base::DuplicateValue, {fileName, detail});
    // SQLite refuses to write a file that is no longer found under the name it was opened by.
    if (resultCode == SQLITE_READONLY_DBMOVED)
        return fileReplacedError(fileName);
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT (517) masks to 5, SQLITE_BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // While reading, another program holding the file is "in use"; while writing, the save was
        // blocked by a lock.
        return base::makeError(access == Access::Reading ? base::DatabaseInUse : base::DatabaseLocked, {fileName});
    case SQLITE_READONLY:
    case SQLITE_PERM:
        // Met while reading, as at start-up, it ends the program: the way out is no "Grava".
        if (access == Access::Reading)
            return base::makeError(base::DatabaseNeedsWriting, {fileName, whyReadingWrites(resultCode)});
        // The journal could not be made beside the file.
        if (resultCode == SQLITE_READONLY_DIRECTORY)
            return base::makeError(base::FolderReadOnly,
                {QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(fileName)).path())});
        // Every other read-only or permission code met while writing.
        return base::makeError(base::DatabaseReadOnly, {fileName});
    case SQLITE_FULL:
        return base::makeError(base::DiskFull, {fileName});
    case SQLITE_IOERR:
        return base::makeError(base::DiskIo, {fileName, detail});
    case SQLITE_NOMEM:
        // Names no file, since memory is not the file's fault.
        return base::makeError(base::OutOfMemory);
    default:
        return base::makeError(base::DatabaseFailure, {fileName, detail});
    }
}

base::Error sqliteCheckError(sqlite3 *db, int resultCode, const QString &filePath, const QString &directory)
{
    // A damaged file is told the same way as a file that is no database; only the file name part
    // of the path is shown, beside the directory.
    if ((resultCode & 0xff) == SQLITE_NOTADB || (resultCode & 0xff) == SQLITE_CORRUPT)
        return base::makeError(base::NotADatabase, {QFileInfo(QDir::fromNativeSeparators(filePath)).fileName(), directory});
    // Anything else is reported as met while reading.
    return sqliteError(db, resultCode, filePath, Access::Reading);
}

base::Error fileReplacedError(const QString &fileName)
{
    return base::makeError(base::DatabaseFailure,
        {fileName, QStringLiteral("o ficheiro foi substituído, mudado de nome ou apagado por outro programa depois de o "
                                  "editor o abrir, e nada foi gravado. Feche o editor e inicie-o de novo para trabalhar "
                                  "com o ficheiro que estiver agora na pasta.")});
}

base::Error nameNotKeptError(const QString &fileName)
{
    return base::makeError(base::DatabaseFailure, {fileName, QStringLiteral("o campo 'Nome' não guarda este nome tal como foi escrito.")});
}

} // namespace crew
