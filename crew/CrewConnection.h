// The connection to the crew file "stshv11.avm" of a game folder: opened by its name in the
// folder (never created), with extended result codes and the busy timeout; the file's identity
// kept, so that a write can tell the file is still the one opened; the statements, the
// transactions around reading and writing (Transaction holds one for a scope), and every
// failure told through the one SQLite mapper (SqliteError).
#pragma once

#include "base/Error.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

struct sqlite3;
struct sqlite3_stmt;

namespace crew {

class CrewConnection
{
public:
    static constexpr int BusyTimeoutMs = 3000;

    CrewConnection() = default;
    ~CrewConnection();
    CrewConnection(const CrewConnection &) = delete;
    CrewConnection &operator=(const CrewConnection &) = delete;

    // Opens the crew file in directory for reading and writing. When directory is the current
    // directory, as for the editor started in the game folder, its path may be of any length
    // and bytes. The file's identity is taken by identifyFile(), once it has been read.
    base::Error open(const QString &directory);
    // The file SQLite has read by now is the one every write must find under its name.
    base::Error identifyFile();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_filePath; }
    const GameFolder &folder() const { return m_folder; }
    // Counts the connections made: statements prepared on an earlier one are to be prepared again.
    int generation() const { return m_generation; }

    // Whether the crew file in the folder is still the file that was opened, not one that
    // another program put in its place (fileReplacedError), nor gone.
    base::Error checkSameFile() const;

    // Opens a write transaction (BEGIN IMMEDIATE) on a connection that can write, once the file
    // is known to be the one opened: a busy game is met before anything is read for writing,
    // and no other program can change a row read from then on until the transaction ends.
    base::Error beginWriting();
    // Opens a read transaction: one state of the table, without keeping others from it.
    base::Error beginReading();
    // Commits, once a write transaction is known to be on the file that was opened; on failure
    // nothing is kept.
    base::Error commit();
    void rollback();
    bool inTransaction() const;
    bool isWriting() const { return m_writing && inTransaction(); }

    // Checks that the file holds the crew table with its fields (CrewSchema::check) and gives
    // the name that reaches its row id (CrewSchema::rowIdName).
    base::Error checkSchema(QByteArray *rowId) const;

    // A statement on the connection as it now is, prepared to be kept: StatementCache holds it
    // until the connection is renewed. A failure is told as met while access.
    base::Error prepare(const QByteArray &sql, Access access, sqlite3_stmt **statement) const;
    // Runs sql, statements that give no rows; a failure is told as met while access.
    base::Error execute(const char *sql, Access access = Access::Writing);

    // The connection itself, for SQLite's backup interface, which copies pages between two
    // connections (the backup copy and its restore); statements and transactions go through
    // the members above.
    sqlite3 *pageCopyHandle() const { return m_db; }

    // The catalogue's error for a failed SQLite call on this connection.
    base::Error fail(int resultCode, Access access = Access::Writing) const;

    // Opens fileName in the folder with flags as the crew file is opened: by its name there,
    // with extended result codes and the busy timeout, for one thread at a time. *db is to be
    // closed whatever the result.
    static int connect(const GameFolder &folder, const char *fileName, int flags, sqlite3 **db);

private:
    base::Error cannotOpen() const;
    base::Error reopenIfReadOnly();

    GameFolder m_folder;
    sqlite3 *m_db = nullptr;
    QString m_filePath;
    struct stat m_opened {}; // the file opened, as its name led to it
    int m_generation = 0;
    bool m_writing = false;
};

} // namespace crew
