/*
 * Creates a new SQLite file and fills the crew table through one prepared insert inside one
 * transaction. The constructor deletes any old file, creates the table from crew::CrewFields,
 * opens the transaction and prepares the insert. add binds one member and steps the statement.
 * commit finalizes the statement, commits and closes. Each SQLite call goes through check, which
 * throws std::runtime_error carrying the library's message.
 */
#include "CrewDatabaseWriter.h"

#include "crew/CrewFields.h"
#include "crew/CrewSchema.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace make_crew_db {

namespace {

// The insert's parameter for a field: the fields in the table's order.
int column(crew::Field field)
{
    // SQLite numbers parameters from 1, so the field whose enum value is 0 is parameter 1. This
    // works only while Field lists the fields in the same order as CrewFields, which builds the
    // insert's column list.
    return 1 + int(field);
}

} // namespace

CrewDatabaseWriter::CrewDatabaseWriter(const std::string &path)
{
    // A leftover journal, WAL or shared-memory file next to an old database could be applied to
    // the new one, so these files are removed too. Removing a name that does not exist is not an
    // error.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);

    const int opened = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can return a handle even when it fails, so that handle's message is used
    // first and the handle must still be closed.
    if (opened != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot create " + path + ": " + message);
    }
    // A generated file needs no crash safety while it is being written.
    execute("PRAGMA journal_mode=MEMORY");
    execute("PRAGMA synchronous=OFF");
    // The table as the game declares it.
    QByteArray create = "CREATE TABLE " + crew::CrewSchema::table() + " (";
    QByteArray insert = "INSERT INTO " + crew::CrewSchema::table() + " (";
    QByteArray values;
    const char *separator = "";
    for (const crew::FieldDescription &field : crew::CrewFields) {
        create += separator + QByteArray(field.name) + ' ' + field.sqlType;
        insert += separator + QByteArray(field.name);
        values += separator + QByteArray("?");
        separator = ", ";
    }
    // The table is created before the transaction starts, so even if no row is ever committed the
    // file still holds the empty table.
    execute((create + ')').constData());
    // Every add runs inside this transaction until commit. Without it, each insert would be a
    // transaction of its own.
    execute("BEGIN");
    check(sqlite3_prepare_v2(m_db, (insert + ") VALUES (" + values + ')').constData(), -1, &m_insert, nullptr),
          SQLITE_OK, "prepare insert");
}

CrewDatabaseWriter::~CrewDatabaseWriter()
{
    // Nothing to report from here: an unfinished file is simply incomplete.
    sqlite3_finalize(m_insert);
    // Closing while the transaction is still open rolls back every row added so far. After commit
    // both handles are null, and these calls do nothing.
    sqlite3_close(m_db);
}

void CrewDatabaseWriter::add(const CrewMember &member, const QByteArray &photo)
{
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds here
    // because step and reset both run before add returns, while member and photo are still alive.
    auto text = [this](int index, const std::string &value) {
        check(sqlite3_bind_text(m_insert, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC),
              SQLITE_OK, "bind text");
    };
    auto integer = [this](int index, sqlite3_int64 value) {
        check(sqlite3_bind_int64(m_insert, index, value), SQLITE_OK, "bind integer");
    };

    text(column(crew::Field::Nome), member.nome);
    if (photo.isNull())
        check(sqlite3_bind_null(m_insert, column(crew::Field::Foto)), SQLITE_OK, "bind null");
    else
        check(sqlite3_bind_blob(m_insert, column(crew::Field::Foto), photo.constData(), static_cast<int>(photo.size()), SQLITE_STATIC),
              SQLITE_OK, "bind blob");
    text(column(crew::Field::Profissao), member.profissao);
    integer(column(crew::Field::Valor), member.valor);
    integer(column(crew::Field::StatusA), member.statusA);
    text(column(crew::Field::StatusB), member.statusB);
    text(column(crew::Field::Area), member.area);
    check(sqlite3_bind_double(m_insert, column(crew::Field::Saude), member.saude), SQLITE_OK, "bind real");
    integer(column(crew::Field::Stress), member.stress);
    integer(column(crew::Field::Fadiga), member.fadiga);

    check(sqlite3_step(m_insert), SQLITE_DONE, "insert");
    // Resetting lets the same prepared insert serve the next add.
    check(sqlite3_reset(m_insert), SQLITE_OK, "reset");
}

void CrewDatabaseWriter::commit()
{
    // The statement is finalized first because sqlite3_close refuses to close a connection that
    // still has unfinalized statements.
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
    // `what` is the name of the step, or, for execute, the SQL text itself.
    if (code != expected)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

} // namespace make_crew_db
