// Writes a new crew database: the crew table, filled in one transaction.
// Every failure throws std::runtime_error naming the SQLite error.
#pragma once

#include "CrewGenerator.h"

#include <QByteArray>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace make_crew_db {

class CrewDatabaseWriter {
public:
    // Replaces any file at `path`.
    explicit CrewDatabaseWriter(const std::string &path);
    ~CrewDatabaseWriter();
    CrewDatabaseWriter(const CrewDatabaseWriter &) = delete;
    CrewDatabaseWriter &operator=(const CrewDatabaseWriter &) = delete;

    // `photo` null: Foto is NULL.
    void add(const CrewMember &member, const QByteArray &photo);
    void commit();

private:
    void execute(const char *sql);
    void check(int code, int expected, const char *what);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

} // namespace make_crew_db
