// The crew table of the game's database (CrewSchema, CrewFields): its connection, its
// schema checked, its records read one at a time and written one way (CrewConnection,
// CrewSchema, CrewReader, CrewWriter). Writes only `Nome` and `Foto` of a row.
#pragma once

#include "base/Error.h"
#include "crew/CrewConnection.h"
#include "crew/CrewReader.h"
#include "crew/CrewRecord.h"
#include "crew/CrewSchema.h"
#include "crew/CrewWriter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace crew {

class CrewTable
{
public:
    static constexpr const char *DatabaseName = CrewSchema::DatabaseName;
    using Seek = CrewReader::Seek;

    CrewTable() = default;
    CrewTable(const CrewTable &) = delete;
    CrewTable &operator=(const CrewTable &) = delete;

    // Opens "stshv11.avm" in directory for reading and writing (never creates it) and checks
    // that the table and its ten fields are there (CrewConnection::open).
    base::Error open(const QString &directory);
    bool isOpen() const { return m_connection.isOpen(); }
    QString filePath() const { return m_connection.filePath(); }
    const GameFolder &folder() const { return m_connection.folder(); }
    CrewConnection &connection() { return m_connection; }
    const CrewConnection &connection() const { return m_connection; }

    // *record is empty when no record lies in that direction.
    base::Error fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record);
    // The place of the record at bookmark in the table's order, from 1, and the number of
    // records, read together.
    base::Error position(Bookmark bookmark, qint64 *place, qint64 *count);

    // Saves `Nome`, and `Foto` when foto is given, into the record's row in a transaction of
    // its own, by CrewWriter's rules. Once saved, *record is the row as it now is.
    base::Error save(CrewRecord *record, const QString &nome, const QByteArray *foto);

    // Saves into the row asRead was read from, by CrewWriter's rules, within the write
    // transaction the caller has begun on connection().
    base::Error update(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved);

    // Ends the write transaction begun on connection(): committed, or rolled back; either
    // way a backup copy made for writes that did not reach the file is taken back.
    base::Error commit();
    void rollback();

    // The name that reaches the row id (CrewSchema::rowIdName).
    const QByteArray &rowIdName() const { return m_rowId; }

private:
    CrewConnection m_connection;
    QByteArray m_rowId;
    CrewReader m_reader{m_connection, m_rowId};
    CrewWriter m_writer{m_connection, m_reader, m_rowId};
};

} // namespace crew
