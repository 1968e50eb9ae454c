// The crew table "Disponiveis" of the game's database "stshv11.avm".
//
// Reads one record at a time with keyset queries on the rowid, so a move costs
// O(log n) and memory does not grow with the table. Holds no read transaction
// between calls, so the game can write while the editor is open. Writes only
// `Nome` and `Foto` of one row, in one transaction.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace crew {

class CrewTable
{
public:
    static constexpr char DatabaseName[] = "stshv11.avm";
    static constexpr char TableName[] = "Disponiveis";
    static constexpr std::array<const char *, 10> FieldNames = {
        "Nome", "Foto", "Profissao", "Valor", "StatusA", "StatusB", "Area", "Saude", "Stress", "Fadiga",
    };
    static constexpr int BusyTimeoutMs = 3000;
    // The start of a query for records: %1 stands for the row id's name, then come the ten
    // fields in FieldNames' order; the clause that picks the records follows.
    static constexpr char SelectColumns[] =
        "SELECT %1, \"Nome\", \"Foto\", \"Profissao\", \"Valor\", \"StatusA\", \"StatusB\", "
        "\"Area\", \"Saude\", \"Stress\", \"Fadiga\" FROM \"Disponiveis\" ";

    enum class Seek { First, Last, After, Before, At };

    CrewTable() = default;
    ~CrewTable();
    CrewTable(const CrewTable &) = delete;
    CrewTable &operator=(const CrewTable &) = delete;

    // Opens "stshv11.avm" in directory for reading and writing (never creates it) and checks
    // that the table and its ten fields are there. When directory is the current directory,
    // as for the editor started in the game folder, its path may be of any length and bytes.
    base::Error open(const QString &directory);
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_filePath; }
    const GameFolder &folder() const { return m_folder; }

    // Whether "stshv11.avm" in the folder is still the file that was opened, not one that
    // another program put in its place (fileReplacedError), nor gone.
    base::Error checkSameFile() const;

    // The name that reaches the row id in this table (_rowid_, rowid or oid: the first that no
    // column of the user's own has taken), for statements that address a record.
    const QByteArray &rowIdName() const { return m_rowId; }

    // Opens a write transaction (BEGIN IMMEDIATE) on a connection that can write, once the file
    // is known to be the one opened: a busy game is met before anything is read for writing,
    // and no other program can change a row read from then on until the transaction ends.
    base::Error beginWriting();

    // *record is empty when no record lies in that direction.
    base::Error fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record);
    // The place of the record at bookmark in the table's order, from 1, and the number of
    // records, read together.
    base::Error position(Bookmark bookmark, qint64 *place, qint64 *count);

    // Writes `Nome`, and `Foto` when foto is given, into the record's row; nothing else, and
    // nothing at all unless the row still holds the fields the record was read with, or if
    // the field would store the name changed (a numeric field turning "007" into 7). Once
    // saved, *record is the row as it now is.
    base::Error save(CrewRecord *record, const QString &nome, const QByteArray *foto);

    sqlite3 *handle() const { return m_db; }

    // Opens fileName in the folder with flags as the crew table opens its own file: by its
    // name there, with extended result codes and the busy timeout.
    static int connect(const GameFolder &folder, const char *fileName, int flags, sqlite3 **db);

    // Checks that the main database of db holds the crew table with its ten fields, and gives
    // the table's columns. filePath names the file in SQLite's errors; messages name its file
    // name and the directory as given, so that a file other than the open crew file can be checked.
    static base::Error checkSchema(sqlite3 *db, const QString &filePath, const QString &directory, QStringList *columns);

private:
    base::Error chooseRowId(const QStringList &columns);
    base::Error prepare(Seek seek, sqlite3_stmt **statement);
    base::Error cannotOpen() const;
    base::Error reopenIfReadOnly();
    base::Error fail(int resultCode, Access access = Access::Writing) const;
    void close();

    GameFolder m_folder;
    sqlite3 *m_db = nullptr;
    QString m_filePath;
    struct stat m_opened {}; // the file opened, as its name led to it
    QByteArray m_rowId; // the name that reaches the row id in this table
    sqlite3_stmt *m_statements[5] = {};
    sqlite3_stmt *m_position = nullptr;
};

} // namespace crew
