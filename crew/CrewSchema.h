// The crew table as the game defines it: the file's name, the table's, the statements' names for
// its fields (CrewFields), and the checks that a database holds them with a row id that tells the
// records apart.
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace crew {

class CrewSchema
{
public:
    static constexpr char DatabaseName[] = "stshv11.avm";
    static constexpr char TableName[] = "Disponiveis";
    // The table's name as a statement names it.
    static QByteArray table();
    // The columns of a record as every query of the crew layer reads them: the row id by the
    // name rowId, then every field in the table's order (CrewFields).
    static QByteArray columns(const QByteArray &rowId);

    // The start of a query for records: columns(rowId) from the table; the clause that picks
    // the records follows.
    static QByteArray select(const QByteArray &rowId);

    // Checks that the main database of db holds the crew table with its ten fields, and gives
    // the table's columns. filePath names the file in SQLite's errors; messages name its file
    // name and the directory as given, so that a file other than the open crew file can be checked.
    static base::Error check(sqlite3 *db, const QString &filePath, const QString &directory, QStringList *columns);

    // The name that reaches the row id in the table (_rowid_, rowid or oid: the first that none
    // of columns has taken), for statements that address a record; refused when there is none.
    static base::Error rowIdName(sqlite3 *db, const QStringList &columns, const QString &filePath, QByteArray *rowId);
};

} // namespace crew
