// Saves into many records of the crew table in one transaction: all of them reach the
// database or none does. Each record is written by the one rule of a save (CrewWriter).
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"
#include "crew/StatementCache.h"

#include <QByteArray>
#include <QString>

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

    // Writes nome and foto, where given, into the row asRead was read from; nothing else.
    // Only with Intent::Writing. *saved, where given, is the row as it now is.
    base::Error save(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved = nullptr);

    // Remembers that the batch was given the record, with tag (the import's line); *earlierTag
    // is the tag it was given with before, or 0 the first time. Kept in a temporary table of
    // the connection, so that memory does not grow with the batch.
    base::Error claim(Bookmark bookmark, qint64 tag, qint64 *earlierTag);

    base::Error commit();
    // Nothing of the batch reaches the database, nor a backup copy made for it.
    void rollback();

private:
    CrewTable *m_table;
    StatementCache m_claims;
    bool m_open = false;
};

} // namespace crew
