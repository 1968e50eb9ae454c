#include "crew/CrewBatch.h"

#include "crew/CrewTable.h"

#include <sqlite3.h>

namespace crew {

CrewBatch::CrewBatch(CrewTable *table) : m_table(table), m_claims(table->connection(), 1) {}

CrewBatch::~CrewBatch()
{
    if (m_open)
        m_table->rollback();
}

base::Error CrewBatch::begin(Intent intent)
{
    if (!m_table->isOpen())
        return base::makeError(base::NoCurrentRecord);
    CrewConnection &connection = m_table->connection();
    if (const base::Error error = intent == Intent::Writing ? connection.beginWriting() : connection.beginReading())
        return error;
    m_open = true;
    // The temporary database is the connection's own: writing it takes no lock on the crew file.
    if (const base::Error error = connection.execute(
            "CREATE TEMP TABLE IF NOT EXISTS zylcrew_claimed (bookmark INTEGER PRIMARY KEY, tag INTEGER NOT NULL); "
            "DELETE FROM temp.zylcrew_claimed")) {
        connection.rollback();
        m_open = false;
        return error;
    }
    return {};
}

base::Error CrewBatch::save(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved)
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    CrewRecord after;
    return m_table->update(asRead, nome, foto, saved ? saved : &after);
}

void CrewBatch::rollback()
{
    if (m_open)
        m_table->rollback();
    m_open = false;
}

base::Error CrewBatch::claim(Bookmark bookmark, qint64 tag, qint64 *earlierTag)
{
    *earlierTag = 0;
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    // On a conflict the row keeps its tag, which RETURNING gives back.
    const auto sql = [] {
        return QByteArray("INSERT INTO temp.zylcrew_claimed (bookmark, tag) VALUES (?1, ?2) "
                          "ON CONFLICT (bookmark) DO UPDATE SET tag = tag RETURNING tag");
    };
    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = m_claims.get(0, sql, Access::Reading, &statement))
        return error;
    int rc = sqlite3_bind_int64(statement, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(statement, 2, tag);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    qint64 kept = tag;
    if (rc == SQLITE_ROW) {
        kept = sqlite3_column_int64(statement, 0);
        rc = sqlite3_step(statement);
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        return m_table->connection().fail(rc, Access::Reading);
    if (kept != tag)
        *earlierTag = kept;
    return {};
}

base::Error CrewBatch::commit()
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    m_open = false;
    return m_table->commit();
}

} // namespace crew
