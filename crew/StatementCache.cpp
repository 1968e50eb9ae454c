/*
 * Keeps one prepared statement per index, prepared only on the first get() that needs it through
 * CrewConnection::prepare. Each get() compares the connection's generation with the one last seen;
 * on a change, every slot is finalized first, so no statement outlives the connection it was
 * prepared on.
 */
#include "crew/StatementCache.h"

#include "crew/CrewConnection.h"

#include <sqlite3.h>

namespace crew {

StatementCache::StatementCache(const CrewConnection &connection, int size) : m_connection(connection), m_statements(size, nullptr) {}

StatementCache::~StatementCache()
{
    finalize();
}

void StatementCache::finalize()
{
    for (sqlite3_stmt *&statement : m_statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

base::Error StatementCache::get(int index, const std::function<QByteArray()> &sql, Access access, sqlite3_stmt **statement)
{
    // m_generation starts at -1, so the first get() passes here and finalizes slots that are still
    // empty.
    if (m_generation != m_connection.generation()) {
        finalize();
        m_generation = m_connection.generation();
    }
    sqlite3_stmt *&slot = m_statements[index];
    // sql() is called only when the slot is empty, so building the text costs nothing on reuse.
    if (!slot) {
        if (const base::Error error = m_connection.prepare(sql(), access, &slot))
            return error;
    }
    *statement = slot;
    return {};
}

} // namespace crew
