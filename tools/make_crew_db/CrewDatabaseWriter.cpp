#include "CrewDatabaseWriter.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace make_crew_db {

CrewDatabaseWriter::CrewDatabaseWriter(const std::string &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);

    const int opened = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot create " + path + ": " + message);
    }
    // A generated file needs no crash safety while it is being written.
    execute("PRAGMA journal_mode=MEMORY");
    execute("PRAGMA synchronous=OFF");
    execute("CREATE TABLE Disponiveis ("
            "Nome TEXT, Foto BLOB, Profissao TEXT, Valor INTEGER, StatusA INTEGER, StatusB TEXT, "
            "Area TEXT, Saude REAL, Stress INTEGER, Fadiga INTEGER)");
    execute("BEGIN");
    check(sqlite3_prepare_v2(m_db,
                             "INSERT INTO Disponiveis "
                             "(Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             -1, &m_insert, nullptr),
          SQLITE_OK, "prepare insert");
}

CrewDatabaseWriter::~CrewDatabaseWriter()
{
    // Nothing to report from here: an unfinished file is simply incomplete.
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
}

void CrewDatabaseWriter::add(const CrewMember &member, const QByteArray &photo)
{
    auto text = [this](int index, const std::string &value) {
        check(sqlite3_bind_text(m_insert, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC),
              SQLITE_OK, "bind text");
    };
    auto integer = [this](int index, sqlite3_int64 value) {
        check(sqlite3_bind_int64(m_insert, index, value), SQLITE_OK, "bind integer");
    };

    text(1, member.nome);
    if (photo.isNull())
        check(sqlite3_bind_null(m_insert, 2), SQLITE_OK, "bind null");
    else
        check(sqlite3_bind_blob(m_insert, 2, photo.constData(), static_cast<int>(photo.size()), SQLITE_STATIC),
              SQLITE_OK, "bind blob");
    text(3, member.profissao);
    integer(4, member.valor);
    integer(5, member.statusA);
    text(6, member.statusB);
    text(7, member.area);
    check(sqlite3_bind_double(m_insert, 8, member.saude), SQLITE_OK, "bind real");
    integer(9, member.stress);
    integer(10, member.fadiga);

    check(sqlite3_step(m_insert), SQLITE_DONE, "insert");
    check(sqlite3_reset(m_insert), SQLITE_OK, "reset");
}

void CrewDatabaseWriter::commit()
{
    check(sqlite3_finalize(m_insert), SQLITE_OK, "finalize");
    m_insert = nullptr;
    execute("COMMIT");
    check(sqlite3_close(m_db), SQLITE_OK, "close");
    m_db = nullptr;
}

void CrewDatabaseWriter::execute(const char *sql)
{
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK, sql);
}

void CrewDatabaseWriter::check(int code, int expected, const char *what)
{
    if (code != expected)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

} // namespace make_crew_db
