#include "crew/DatabaseBackup.h"

#include "base/FileDescriptor.h"
#include "base/InputFile.h"
#include "base/OutputFile.h"
#include "base/SystemError.h"
#include "crew/CrewConnection.h"
#include "crew/CrewSchema.h"
#include "crew/DescriptorVfs.h"
#include "crew/FieldText.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crew {

namespace {

const QByteArray BackupName = QByteArray(CrewSchema::DatabaseName) + ".bak";
const QByteArray PartName = BackupName + ".part";
const QByteArray CountRecords = "SELECT count(*) FROM " + CrewSchema::table();

base::Error inTheWay(const GameFolder &folder, const QByteArray &name, const QString &what)
{
    return base::makeError(base::FileAlreadyExists, {folder.displayName(name.constData()), QStringLiteral("já existe e ") + what});
}

// Why the database in the open file is not a sound copy of the crew, as DatabaseBackup::check
// tells it; {} when it is, and *records is then its number of records.
base::Error unsoundness(int descriptor, qint64 *records)
{
    const char *vfs = descriptorVfs();
    if (!vfs)
        return {base::FileAccess, QStringLiteral("não pôde ser lido")};
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(descriptorName(descriptor).constData(), &db, SQLITE_OPEN_READONLY, vfs);
    base::Error problem;
    const auto damage = [&] {
        return base::Error{base::NotADatabase, QStringLiteral("está danificado (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)))};
    };
    sqlite3_stmt *statement = nullptr;
    const auto step = [&](const char *sql) {
        sqlite3_finalize(statement);
        statement = nullptr;
        rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        return rc == SQLITE_OK ? (rc = sqlite3_step(statement)) : rc;
    };
    if (rc == SQLITE_OK && step("PRAGMA integrity_check") == SQLITE_ROW) {
        const QString verdict = fieldText(statement, 0);
        if (verdict != QLatin1String("ok"))
            problem = {base::NotADatabase, QStringLiteral("está danificado (%1)").arg(verdict)};
    } else {
        problem = (rc & 0xff) == SQLITE_NOTADB ? base::Error{base::NotADatabase, QStringLiteral("não é uma base de dados")} : damage();
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    if (!problem) {
        const base::Error schema = CrewSchema::check(db, QString(), QString(), nullptr);
        if (schema.number == base::TableNotFound || schema.number == base::FieldNotFound)
            problem = {schema.number, QStringLiteral("não tem a tabela '%1' com os seus campos").arg(QLatin1StringView(CrewSchema::TableName))};
        else if (schema)
            problem = damage();
    }
    if (!problem) {
        if (step(CountRecords.constData()) == SQLITE_ROW)
            *records = sqlite3_column_int64(statement, 0);
        else
            problem = damage();
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return problem;
}

// An existing ".bak" counts only if it is a sound copy of its own.
base::Error checkExisting(const GameFolder &folder)
{
    struct stat info {};
    if (!folder.status(BackupName.constData(), false, &info))
        return base::systemError(errno, folder.displayName(BackupName.constData()));
    if (const base::Error why = DatabaseBackup::checkCopy(folder, BackupName.constData()))
        return inTheWay(folder, BackupName, why.description);
    return {};
}

base::Error cannotCreatePart(const GameFolder &folder, const QByteArray &name, int error)
{
    switch (error) {
    case EEXIST: {
        struct stat info {};
        if (folder.status(PartName.constData(), false, &info) && !S_ISREG(info.st_mode))
            return inTheWay(folder, PartName, base::kindOfFile(info.st_mode));
        return inTheWay(folder, PartName, QStringLiteral("está a ser escrito por outro programa ou é de outro utilizador"));
    }
    case EACCES:
    case EPERM:
    case EROFS:
        return base::makeError(base::FolderReadOnly, {folder.displayPath()});
    case ENOSPC:
    case EDQUOT:
        return base::makeError(base::DiskFull, {folder.displayName(name.constData())});
    default:
        return base::systemError(error, folder.displayName(PartName.constData()));
    }
}

// The live file is what was copied: a copy that does not pass is a copy of a damaged file.
base::Error damaged(const CrewConnection &connection, const QString &why)
{
    return base::makeError(base::DatabaseFailure,
        {connection.filePath(), QStringLiteral("o ficheiro está vazio ou danificado (%1), por isso não foi feita a cópia de "
                                          "segurança e nada foi gravado. Reponha o ficheiro a partir de uma cópia, ou "
                                          "reinstale o jogo.").arg(why)});
}

// Copies the live database, read through live (the connection's own), as one snapshot, into the
// open part file; *records gets the live
// file's number of records in that snapshot.
base::Error copyInto(const CrewConnection &connection, sqlite3 *live, const QByteArray &name, int part, qint64 *records)
{
    const GameFolder &folder = connection.folder();
    const QString target = folder.displayName(name.constData());
    const char *vfs = descriptorVfs();
    if (!vfs)
        return base::makeError(base::FileAccess, {target});
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(descriptorName(part).constData(), &copy, SQLITE_OPEN_READWRITE, vfs);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const base::Error error = sqliteError(copy, rc, target);
        sqlite3_close(copy);
        return error;
    }

    // The backup interface cannot read through a connection that holds the write lock, as a
    // batch of saves does before its first write; a second connection to the file can, since
    // nothing has been written yet.
    sqlite3 *reader = nullptr;
    if (!sqlite3_get_autocommit(live)) {
        rc = CrewConnection::connect(folder, CrewSchema::DatabaseName, SQLITE_OPEN_READONLY, &reader);
        if (rc != SQLITE_OK) {
            const base::Error error = sqliteError(reader, rc, connection.filePath(), Access::Reading);
            sqlite3_close(reader);
            sqlite3_close(copy);
            return error;
        }
        live = reader;
    }
    // The count and the copy are read in one transaction, so they see the same records.
    rc = sqlite3_exec(live, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *count = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(live, CountRecords.constData(), -1, &count, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(count);
    base::Error error;
    // The second connection found the file by its name: it must be the one the connection opened.
    if (rc == SQLITE_ROW && reader)
        error = connection.checkSameFile();
    if (!error && rc == SQLITE_ROW) {
        *records = sqlite3_column_int64(count, 0);
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", live, "main");
        if (!backup) {
            error = sqliteError(copy, sqlite3_errcode(copy), target);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finish : rc;
            const int code = rc & 0xff;
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                error = sqliteError(live, rc, connection.filePath());
            else if (rc != SQLITE_OK)
                error = sqliteError(copy, rc, target);
        }
    } else if (!error) {
        const int code = rc & 0xff;
        error = code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_IOERR || code == SQLITE_NOMEM
            ? sqliteError(live, rc, connection.filePath())
            : damaged(connection, QString::fromUtf8(sqlite3_errmsg(live)));
    }
    sqlite3_finalize(count);
    if (!sqlite3_get_autocommit(live))
        sqlite3_exec(live, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    rc = sqlite3_close(copy);
    if (!error && rc != SQLITE_OK)
        error = sqliteError(nullptr, rc, target);
    return error;
}

// Writes a checked copy of the connection's database under name in its folder, never in an existing
// file's place; *taken tells that another file had the name by then.
base::Error writeCopy(const CrewConnection &connection, sqlite3 *live, const QByteArray &name, bool *taken)
{
    *taken = false;
    const GameFolder &folder = connection.folder();
    // Created here or not at all: an existing file or link of that name is never written.
    const int descriptor = base::OutputFile::createPart(folder.descriptor(), PartName.constData(), 0600);
    if (descriptor < 0)
        return cannotCreatePart(folder, name, errno);
    const base::FileDescriptor part(descriptor);
    // Held while the copy is written, so that another program's start (removeLeftover) tells
    // this part file from one an interrupted copy left.
    ::flock(part.get(), LOCK_EX | LOCK_NB);
    struct stat made {};
    const bool known = ::fstat(part.get(), &made) == 0;
    // Only the part file this call made is removed; another program's file of that name stays.
    const auto removePart = [&] {
        struct stat now {};
        if (known && folder.status(PartName.constData(), false, &now) && GameFolder::sameFile(now, made))
            ::unlinkat(folder.descriptor(), PartName.constData(), 0);
    };
    const auto discard = [&](const base::Error &error) {
        removePart();
        return error;
    };

    qint64 liveRecords = 0;
    if (const base::Error error = copyInto(connection, live, name, part.get(), &liveRecords))
        return discard(error);
    qint64 copyRecords = -1;
    if (const base::Error problem = unsoundness(part.get(), &copyRecords))
        return discard(damaged(connection, problem.description));
    if (copyRecords != liveRecords)
        return discard(damaged(connection, QStringLiteral("a cópia tem %1 registos e o ficheiro %2").arg(copyRecords).arg(liveRecords)));
    // Private while it was written; once whole, as readable as the file it copies.
    struct stat liveFile {};
    if (folder.status(CrewSchema::DatabaseName, true, &liveFile))
        ::fchmod(part.get(), liveFile.st_mode & 0666);
    if (::fsync(part.get()) != 0)
        return discard(base::makeError(base::DiskIo,
            {folder.displayName(PartName.constData()), QString::fromLocal8Bit(std::strerror(errno))}));

    const base::Error replaced = base::makeError(base::FileAlreadyExists,
        {folder.displayName(PartName.constData()),
            QStringLiteral("foi substituído ou apagado por outro programa durante a cópia (há outro programa a mexer na pasta do jogo?)")});
    struct stat named {};
    if (!known || !folder.status(PartName.constData(), false, &named) || !GameFolder::sameFile(named, made))
        return replaced;
    if (!folder.renameNoReplace(PartName.constData(), name.constData())) {
        const int error = errno;
        removePart();
        *taken = error == EEXIST;
        if (*taken)
            return inTheWay(folder, name, QStringLiteral("foi criado por outro programa durante a cópia"));
        return cannotCreatePart(folder, name, error);
    }
    // The name may have been given to another file between the look above and the rename: what
    // now bears it is checked, and taken back if it is not the copy.
    if (!folder.status(name.constData(), false, &named) || !GameFolder::sameFile(named, made)) {
        ::unlinkat(folder.descriptor(), name.constData(), 0);
        return replaced;
    }
    folder.syncEntries();
    return {};
}

} // namespace

QString DatabaseBackup::backupPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".bak");
}

void DatabaseBackup::removeLeftover(const GameFolder &folder)
{
    struct stat info {};
    if (!folder.status(PartName.constData(), false, &info) || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return;
    // A copy being written holds its part file locked: only one that nobody writes is left over.
    const base::FileDescriptor part(base::openForReading(folder.descriptor(), PartName.constData(), base::Links::Refuse));
    struct stat opened {};
    if (part.get() < 0 || ::fstat(part.get(), &opened) != 0 || !GameFolder::sameFile(opened, info)
        || ::flock(part.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(folder.descriptor(), PartName.constData(), 0);
}

base::Error DatabaseBackup::ensure(const CrewConnection &connection, std::optional<struct stat> *made)
{
    made->reset();
    if (const base::Error error = connection.checkSameFile())
        return error;
    const GameFolder &folder = connection.folder();
    struct stat info {};
    if (folder.status(BackupName.constData(), false, &info))
        return checkExisting(folder);
    if (errno != ENOENT)
        return base::systemError(errno, folder.displayName(BackupName.constData()));
    bool taken = false;
    const base::Error error = writeCopy(connection, connection.pageCopyHandle(), BackupName, &taken);
    // Another program made a ".bak" in the meantime: it counts if it is sound.
    if (taken)
        return checkExisting(folder);
    if (!error && folder.status(BackupName.constData(), false, &info))
        *made = info;
    return error;
}

void DatabaseBackup::takeBack(const GameFolder &folder, const struct stat &made)
{
    struct stat now {};
    if (folder.status(BackupName.constData(), false, &now) && GameFolder::sameFile(now, made)) {
        ::unlinkat(folder.descriptor(), BackupName.constData(), 0);
        folder.syncEntries();
    }
}

base::Error DatabaseBackup::keepCopy(const CrewConnection &connection, const char *fileName)
{
    if (const base::Error error = connection.checkSameFile())
        return error;
    bool taken = false;
    return writeCopy(connection, connection.pageCopyHandle(), fileName, &taken);
}

base::Error DatabaseBackup::checkCopy(const GameFolder &folder, const char *fileName)
{
    struct stat copy {};
    if (folder.status(fileName, false, &copy) && S_ISREG(copy.st_mode) && copy.st_nlink > 1) {
        // A write to the crew file, or to the other name, would change the copy with it.
        struct stat crewFile {};
        const QString told = folder.status(CrewSchema::DatabaseName, true, &crewFile) && GameFolder::sameFile(copy, crewFile)
            ? QStringLiteral("é o próprio ficheiro '%1' com outro nome (uma ligação física), não uma cópia: gravar mudá-lo-ia "
                             "também, e o original perdia-se")
                  .arg(QLatin1StringView(CrewSchema::DatabaseName))
            : QStringLiteral("é o mesmo ficheiro que outro nome (uma ligação física), não uma cópia só sua: o que se gravar "
                             "nesse outro nome mudá-lo-ia também");
        return {base::FileAlreadyExists, told + QStringLiteral("; com ele fora da pasta, a próxima gravação faz uma cópia verdadeira")};
    }
    return check(folder, fileName);
}

base::Error DatabaseBackup::check(const GameFolder &folder, const char *fileName, base::Links links)
{
    const auto unreadable = [] {
        const int number = errno;
        return base::Error{base::systemError(number, QString()).number,
            QStringLiteral("não pode ser lido (%1)").arg(QString::fromLocal8Bit(std::strerror(number)))};
    };
    struct stat info {};
    if (!folder.status(fileName, links == base::Links::Follow, &info))
        return unreadable();
    if (!S_ISREG(info.st_mode))
        return {base::NotADatabase, base::kindOfFile(info.st_mode)};
    // Non-blocking, so that a FIFO put in its place between the two looks cannot hold the program.
    const base::FileDescriptor file(base::openForReading(folder.descriptor(), fileName, links));
    if (file.get() < 0) {
        if (errno == ELOOP)
            return {base::NotADatabase, base::kindOfFile(S_IFLNK)};
        return unreadable();
    }
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {base::NotADatabase, base::kindOfFile(info.st_mode)};
    if (info.st_size == 0)
        return {base::NotADatabase, QStringLiteral("está vazio")};
    qint64 records = 0;
    return unsoundness(file.get(), &records);
}

} // namespace crew
