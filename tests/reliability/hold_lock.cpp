// Another program holding the crew database, as the running game does: takes the lock named by
// its second argument ("read", "write" or "exclusive"), says "locked" and holds it until its input
// closes.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    // A read transaction holds its lock from its first read.
    const char *begin = std::strcmp(argv[2], "exclusive") == 0 ? "BEGIN EXCLUSIVE"
        : std::strcmp(argv[2], "read") == 0                  ? "BEGIN; SELECT count(*) FROM sqlite_schema"
                                                             : "BEGIN IMMEDIATE";
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
