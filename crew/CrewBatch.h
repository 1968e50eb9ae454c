// Saves into many records of the crew table in one transaction: all of them reach the
// database or none does. Keeps the rules of a single save: the file is the one opened, the
// write lock is taken before anything is read for writing, the record is addressed by its
// real row id, the backup copy is made before the first write, the update overrides the
// table's conflict clauses (a value another row holds is refused, never deleting that row), an
// empty name is refused, and a name that the field would store changed writes nothing.
//
// A save checks no record against an earlier reading, as a single save does: rows read through
// the table's connection after begin(Intent::Writing) cannot change until the batch ends.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"

#include <QByteArray>
#include <QString>

struct sqlite3_stmt;

namespace crew {

class CrewTable;

class CrewBatch
{
public:
    enum class Intent { Reading, Writing };

    explicit CrewBatch(CrewTable *table);
    ~CrewBatch(); // rolls back whatever was not committed
    CrewBatch(const CrewBatch &) = delete;
    CrewBatch &operator=(const CrewBatch &) = delete;

    // Opens the transaction. Reading sees one state of the table without keeping others from
    // it; Writing takes the write lock at once, so a busy game is met before any row is read.
    base::Error begin(Intent intent);

    // Writes nome and foto, where given, into the record; nothing else. Only with Intent::Writing.
    base::Error save(Bookmark bookmark, const QString *nome, const QByteArray *foto);

    base::Error commit();

private:
    base::Error fail(int resultCode) const;
    base::Error prepare(const QString *nome, const QByteArray *foto, sqlite3_stmt **statement);
    void finalize();
    void rollback();

    CrewTable *m_table;
    sqlite3_stmt *m_statements[3] = {};
    bool m_open = false;
    bool m_writing = false;
    bool m_backedUp = false;
};

} // namespace crew
