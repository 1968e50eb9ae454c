// The one way a crew record is written, by the editor's "Grava" and by each row of an import:
// inside a write transaction, the row as it was read checked against the row as it is now, the
// backup copy made before the first write, the update overriding the table's conflict clauses
// (a value another row holds is refused, never deleting that row), an empty name refused, and a
// name that the field would store changed writing nothing.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"
#include "crew/StatementCache.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

struct sqlite3_stmt;

namespace crew {

class CrewConnection;
class CrewReader;

class CrewWriter
{
public:
    // Writes through connection, reads the row back through reader, addresses records by rowId;
    // all must outlive the writer.
    CrewWriter(CrewConnection &connection, CrewReader &reader, const QByteArray &rowId);
    CrewWriter(const CrewWriter &) = delete;
    CrewWriter &operator=(const CrewWriter &) = delete;

    // The name's own rule, to be told before a write is begun: a name, where given, is not empty.
    static base::Error checkName(const QString *nome);

    // Within a write transaction of the connection: writes nome and foto, where given, into the
    // row asRead was read from (its bookmark and stored fields are what count), and nothing else; nothing at all unless that row still holds
    // every stored field asRead holds (another program may have changed it, or deleted it and
    // given its row id to another astronaut), nor when checkName refuses the name or the field
    // would store it changed. *saved, where given, is then the row as it now is.
    base::Error update(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved);

    // For a file opened anew: the statements let go of, and the backup copy to be looked at again.
    void reset();

    // The write transaction the updates were made in was committed: the copy made for it stays.
    void kept();
    // It was rolled back: a backup copy made for it is taken back (DatabaseBackup::takeBack),
    // so that a copy is left only by a write that happened.
    void abandon();

private:
    CrewConnection &m_connection;
    CrewReader &m_reader;
    const QByteArray &m_rowId;
    StatementCache m_statements{m_connection, 3}; // Nome, Foto, or both
    bool m_backedUp = false;
    std::optional<struct stat> m_madeBackup; // the copy made in the current write transaction
};

} // namespace crew
