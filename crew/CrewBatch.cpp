/*
 * begin opens a reading or writing transaction on the table's connection and empties that
 * connection's temporary claim table. save, claim and commit refuse to run unless it is open, and
 * the destructor rolls back one still open. claim runs two statements from a two-slot cache: slot
 * 0 tries the insert, and slot 1 reads the tag kept from before.
 */
#include "crew/CrewBatch.h"

#include "crew/CrewTable.h"

#include <sqlite3.h>

namespace crew {

CrewBatch::CrewBatch(CrewTable *table) : m_table(table), m_claims(table->connection(), 2) {}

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
        // The transaction has already begun, so it is rolled back here; otherwise it would stay
        // open with m_open false.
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
    return m_table->update(asRead, nome, foto, saved);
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
    // No RETURNING, which gathers its rows in a temporary table of their own on every run: the
    // tag kept is read only when the insert found the record claimed.
    const auto insert = [] {
        return QByteArray("INSERT INTO temp.zylcrew_claimed (bookmark, tag) VALUES (?1, ?2) ON CONFLICT (bookmark) DO NOTHING");
    };
    sqlite3_stmt *statement = nullptr;
    if (const base::Error error = m_claims.get(0, insert, Access::Reading, &statement))
        return error;
    int rc = sqlite3_bind_int64(statement, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(statement, 2, tag);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    // After SQLITE_DONE, a change count of zero means the conflict clause skipped the insert
    // because the bookmark was already claimed.
    const bool claimed = rc == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(statement)) > 0;
    // The reset runs on every outcome, so the cached statement can be stepped again on the next
    // call.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        return m_table->connection().fail(rc, Access::Reading);
    if (claimed)
        return {};

    const auto select = [] { return QByteArray("SELECT tag FROM temp.zylcrew_claimed WHERE bookmark = ?1"); };
    if (const base::Error error = m_claims.get(1, select, Access::Reading, &statement))
        return error;
    rc = sqlite3_bind_int64(statement, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const qint64 kept = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW)
        return m_table->connection().fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc, Access::Reading);
    // claim(b, 5) twice leaves *earlierTag at 0; a later claim(b, 7) sets it to 5.
    if (kept != tag)
        *earlierTag = kept;
    return {};
}

base::Error CrewBatch::commit()
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    // m_open is cleared before committing, so neither the destructor nor rollback() acts again,
    // whatever commit returns.
    m_open = false;
    return m_table->commit();
}

} // namespace crew
