/*
 * Compares one cycle of first, next, last and previous moves through the whole window with the
 * four bare keyset queries on the same crew database, for three data sets. Both report four items
 * per iteration.
 */
#include "bench/MoveBenchmarks.h"

#include "app/ContactosISS.h"
#include "crew/CrewSchema.h"

#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>

namespace bench {

namespace {

constexpr int MovesPerCycle = 4;

void windowMoves(benchmark::State &state, const QString &directory)
{
    app::ContactosISS window;
    window.start(directory);
    // A window that has already ended after start is reported as having no crew database, and
    // nothing is timed.
    if (window.ended()) {
        state.SkipWithError("no crew database");
        return;
    }
    crew::RecordNavigator &navigator = window.navigator();
    for (auto _ : state) {
        // Each move returns something truthy on failure; || stops at the first one, so the moves
        // after a failure are not made.
        const bool failed = bool(navigator.moveFirst()) || bool(navigator.moveNext())
                            || bool(navigator.moveLast()) || bool(navigator.movePrevious());
        if (failed) {
            state.SkipWithError("a move failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * MovesPerCycle);
}

// The floor: the same four records through prepared statements, every column read in place.
void keysetQueries(benchmark::State &state, const QString &file)
{
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before
    // skipping; closing a null handle does nothing.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("no crew database");
        return;
    }
    const QByteArray select = crew::CrewSchema::select("rowid");
    // Each clause completes the shared SELECT, whose first column is the rowid, into one move;
    // next and previous compare against ?1.
    const std::array<const char *, MovesPerCycle> clauses = {
        "ORDER BY rowid LIMIT 1",
        "WHERE rowid > ?1 ORDER BY rowid LIMIT 1",
        "ORDER BY rowid DESC LIMIT 1",
        "WHERE rowid < ?1 ORDER BY rowid DESC LIMIT 1",
    };
    std::array<sqlite3_stmt *, MovesPerCycle> statements = {};
    for (int i = 0; i < MovesPerCycle; ++i) {
        const QByteArray sql = select + clauses[i];
        sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr);
    }
    for (auto _ : state) {
        // The rowid passes from one statement to the next: first sets it, next finds the row after
        // it, last replaces it, and previous finds the row before that.
        sqlite3_int64 rowid = 0;
        for (sqlite3_stmt *statement : statements) {
            sqlite3_bind_int64(statement, 1, rowid);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                rowid = sqlite3_column_int64(statement, 0);
                // Column 1 is read as text, column 2 as a blob with its length, and columns 3 to
                // 10 as text, so every column is fetched.
                benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, 2));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, 2));
                for (int column = 3; column <= 10; ++column)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            }
            // Resetting returns the statement to its start so that the next cycle can step it
            // again.
            sqlite3_reset(statement);
        }
    }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * MovesPerCycle);
}

} // namespace

void registerMoveBenchmarks(const QDir &data)
{
    for (const char *name : {"crew-10", "crew-1000000", "crew-10000-big"}) {
        const QString directory = data.filePath(QString::fromLatin1(name));
        benchmark::RegisterBenchmark((std::string("move_cycle/window/") + name).c_str(), windowMoves, directory)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("move_cycle/keyset/") + name).c_str(), keysetQueries,
                                     QDir(directory).filePath(QStringLiteral("stshv11.avm")))
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}

} // namespace bench
