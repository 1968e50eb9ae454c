#include "crew/CrewRestore.h"

#include "base/SystemError.h"
#include "crew/CrewConnection.h"
#include "crew/CrewSchema.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "crew/FieldText.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace crew {

namespace {

// A connection to a file of the game folder, opened by its name there as the crew file's is.
class Connection
{
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int open(const GameFolder &folder, const char *fileName, int flags)
    {
        return CrewConnection::connect(folder, fileName, flags, &m_db);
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

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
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

// The text of a one-value pragma, empty when it cannot be read.
QString pragma(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = fieldText(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The first "stshv11.avm.N.bak" that no file holds yet.
QByteArray freeKeptName(const GameFolder &folder)
{
    for (int n = 1;; ++n) {
        const QByteArray name = QFile::encodeName(
            DatabaseBackup::backupPath(QStringLiteral("%1.%2").arg(QLatin1StringView(CrewSchema::DatabaseName)).arg(n)));
        struct stat info {};
        if (!folder.status(name.constData(), false, &info) && errno == ENOENT)
            return name;
    }
}

// Another program keeps the restore from going on; why, after the file's name: "está a ser lida".
base::Error held(const QString &databasePath, const QString &why)
{
    return base::Error{base::DatabaseLocked,
        QStringLiteral("Não foi possível repor a cópia: a base de dados '%1' %2 Feche esse programa e corra o comando de novo.")
            .arg(databasePath, why)};
}

// Writes every page of copy into target in one step, and so in one write transaction: the game
// sees the old crew or the restored one, never a mixture.
base::Error backupInto(sqlite3 *copy, sqlite3 *target, const QString &databasePath)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", copy, "main");
    if (!backup)
        return sqliteError(target, sqlite3_errcode(target), databasePath);
    int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    rc = rc == SQLITE_DONE ? finished : rc;
    if (isBusy(rc))
        return held(databasePath, QStringLiteral("está a ser usada por outro programa (o jogo está aberto?)."));
    return rc == SQLITE_OK ? base::Error{} : sqliteError(target, rc, databasePath);
}

// As backupInto. SQLite cannot give a file in WAL mode pages of another size: such a file leaves
// WAL mode for the copy, which needs that no other program has it open, and goes back to it
// after, whether the copy was written or not.
base::Error copyPages(sqlite3 *copy, sqlite3 *target, const QString &databasePath)
{
    const bool wal = pragma(target, "PRAGMA main.journal_mode") == QLatin1String("wal");
    if (!wal || pragma(target, "PRAGMA main.page_size") == pragma(copy, "PRAGMA main.page_size"))
        return backupInto(copy, target, databasePath);
    const int rc = sqlite3_exec(target, "PRAGMA main.journal_mode = DELETE", nullptr, nullptr, nullptr);
    if (isBusy(rc) || (rc == SQLITE_OK && pragma(target, "PRAGMA main.journal_mode") == QLatin1String("wal")))
        return held(databasePath, QStringLiteral("está em modo WAL, com páginas de outro tamanho que as da cópia, e só muda de "
                                                 "tamanho se nenhum outro programa a tiver aberta; outro programa tem-na aberta "
                                                 "(o jogo está aberto?)."));
    if (rc != SQLITE_OK)
        return sqliteError(target, rc, databasePath);
    const base::Error error = backupInto(copy, target, databasePath);
    // The file is sound either way; one left in rollback-journal mode opens as well.
    (void)sqlite3_exec(target, "PRAGMA main.journal_mode = WAL", nullptr, nullptr, nullptr);
    return error;
}

} // namespace

base::Error CrewRestore::restore(const QString &gameDirectory, QString *keptName, EmptyCopy emptyCopy)
{
    keptName->clear();
    GameFolder folder;
    if (const base::Error error = folder.open(gameDirectory))
        return error;
    const char *database = CrewSchema::DatabaseName;
    const QString databasePath = folder.displayName(database);
    if (!folder.lockAgainstOtherWriters())
        return GameFolder::otherWriterError(databasePath);
    // As the editor does at start-up: a part file of an interrupted copy is in the way.
    DatabaseBackup::removeLeftover(folder);
    const QByteArray copyName = QFile::encodeName(DatabaseBackup::backupPath(QString::fromLatin1(database)));
    const QString copyPath = folder.displayName(copyName.constData());

    // The copy, held for reading until it has been put back, so that it cannot change meanwhile.
    struct stat info {};
    if (!folder.status(copyName.constData(), false, &info))
        return base::systemError(errno, copyPath);
    Connection copy;
    if (S_ISREG(info.st_mode)) {
        int rc = copy.open(folder, copyName.constData(), SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = lockForReading(copy, true);
        if (rc != SQLITE_OK && !isDamaged(rc))
            return sqliteError(copy.get(), rc, copyPath);
    }
    if (const base::Error why = DatabaseBackup::checkCopy(folder, copyName.constData()))
        return base::Error{why.number, QStringLiteral("O ficheiro '%1' %2, por isso a cópia não pode ser reposta.").arg(copyPath, why.description)};
    // A sound file with no astronaut in it is more likely a mistake than the crew wanted.
    if (emptyCopy == EmptyCopy::Refuse && pragma(copy.get(), "SELECT count(*) FROM \"Disponiveis\"") == QLatin1String("0"))
        return base::Error{base::NoCurrentRecord,
            QStringLiteral("A cópia '%1' não tem nenhum astronauta (a tabela 'Disponiveis' está vazia), por isso não foi reposta: "
                           "o jogo ficaria sem tripulação. Para a repor mesmo assim, corra o comando com --aceitar-vazia.")
                .arg(copyPath)};

    // The current file, if any, held for reading while it is looked at.
    Connection current;
    const bool exists = folder.status(database, false, &info);
    if (!exists && errno != ENOENT)
        return base::systemError(errno, databasePath);
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return base::wrongKindOfFile(databasePath, info.st_mode);
    // A link is followed, as the editor and the game follow it: the copy goes into the file it
    // leads to, and the link stays.
    const bool link = exists && S_ISLNK(info.st_mode);
    bool sound = false;
    if (exists) {
        int rc = current.open(folder, database, SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = lockForReading(current, false);
        if (rc != SQLITE_OK && !isDamaged(rc))
            return sqliteError(current.get(), rc, databasePath);
        sound = rc == SQLITE_OK && !DatabaseBackup::check(folder, database, link ? base::Links::Follow : base::Links::Refuse);
    }
    current.close();
    // What a link leads to lies outside what this command may move aside or make anew.
    if (link && !sound)
        return base::Error{base::NotADatabase,
            QStringLiteral("Não foi possível repor a cópia: '%1' é uma ligação simbólica para um ficheiro que não é uma base de "
                           "dados da tripulação sã. Tire a ligação da pasta do jogo (a cópia é então reposta no seu lugar), ou "
                           "reponha esse ficheiro à mão.")
                .arg(databasePath)};

    if (!sound) {
        // Not a sound crew file: moved aside whole, byte for byte, and put back if the copy fails.
        QByteArray kept;
        if (exists) {
            kept = freeKeptName(folder);
            if (!folder.renameNoReplace(database, kept.constData()))
                return base::systemError(errno, databasePath);
        }
        Connection created;
        int rc = created.open(folder, database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        base::Error error = rc == SQLITE_OK ? copyPages(copy.get(), created.get(), databasePath)
                                            : sqliteError(created.get(), rc, databasePath);
        if (error) {
            // The file made for the copy goes, and the one moved aside takes its name back.
            created.close();
            ::unlinkat(folder.descriptor(), database, 0);
            if (exists)
                folder.renameNoReplace(kept.constData(), database);
            return error;
        }
        if (exists)
            *keptName = folder.displayName(kept.constData());
        copy.exec("COMMIT");
        return {};
    }

    CrewTable table;
    if (const base::Error error = table.open(gameDirectory))
        return error;
    CrewConnection &connection = table.connection();
    // A program reading a file in rollback-journal mode keeps any write from ending: met before
    // anything is made. (In WAL mode readers do not hold a writer up.)
    if (pragma(connection.pageCopyHandle(), "PRAGMA main.journal_mode") != QLatin1String("wal")) {
        const int rc = sqlite3_exec(connection.pageCopyHandle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            connection.rollback();
        else if (isBusy(rc))
            return held(databasePath, QStringLiteral("está a ser lida por outro programa (o jogo está aberto?)."));
        else
            return connection.fail(rc);
    }
    const QByteArray kept = freeKeptName(folder);
    if (const base::Error error = DatabaseBackup::keepCopy(connection, kept.constData()))
        return error;
    struct stat keptFile {};
    const bool keptKnown = folder.status(kept.constData(), false, &keptFile);
    base::Error error = connection.checkSameFile();
    if (!error)
        error = copyPages(copy.get(), connection.pageCopyHandle(), databasePath);
    if (error) {
        // Only the kept copy made here is taken back; a file another program put there stays.
        struct stat now {};
        if (keptKnown && folder.status(kept.constData(), false, &now) && GameFolder::sameFile(now, keptFile))
            ::unlinkat(folder.descriptor(), kept.constData(), 0);
        return error;
    }
    *keptName = folder.displayName(kept.constData());
    copy.exec("COMMIT");
    return {};
}

} // namespace crew
