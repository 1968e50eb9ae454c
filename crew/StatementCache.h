// Statements prepared on the crew file's connection and kept for reuse; let go of once the
// connection they were prepared on has been renewed (CrewConnection::generation).
#pragma once

#include "base/Error.h"
#include "crew/SqliteError.h"

#include <QByteArray>

#include <functional>
#include <vector>

struct sqlite3_stmt;

namespace crew {

class CrewConnection;

class StatementCache
{
public:
    // Keeps size statements on connection, which must outlive the cache.
    StatementCache(const CrewConnection &connection, int size);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement kept at index, prepared from sql() when there is none yet on the connection
    // as it now is; a failure is told as met while access.
    base::Error get(int index, const std::function<QByteArray()> &sql, Access access, sqlite3_stmt **statement);

    void finalize();

private:
    const CrewConnection &m_connection;
    std::vector<sqlite3_stmt *> m_statements;
    int m_generation = -1;
};

} // namespace crew
