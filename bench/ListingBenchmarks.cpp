/*
 * Times how long FileList takes to list a directory, from setPath until it emits listed or
 * listingFailed, in a local event loop. A heartbeat timer set to one millisecond records the
 * longest gap between its ticks as the loop's worst stall.
 */
#include "bench/ListingBenchmarks.h"

#include "browser/FileList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace bench {

namespace {

constexpr int HeartbeatMs = 1;

void fileList(benchmark::State &state, const QString &directory)
{
    browser::FileList list;
    QEventLoop loop;
    QObject::connect(&list, &browser::FileList::listed, &loop, &QEventLoop::quit);
    QObject::connect(&list, &browser::FileList::listingFailed, &loop, &QEventLoop::quit);

    // A timer that should fire every millisecond: a longer gap is the loop being held.
    QElapsedTimer sinceBeat;
    // The gap is kept across all iterations, so the counter reports the worst stall of the whole
    // run.
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(HeartbeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        sinceBeat.start();
    });

    qint64 names = 0;
    for (auto _ : state) {
        sinceBeat.start();
        heartbeat.start();
        if (!list.setPath(QFile::encodeName(directory))) {
            state.SkipWithError("the directory cannot be listed");
            break;
        }
        loop.exec();
        // The stretch from the last tick to the end of the loop is counted too, in case that final
        // stretch held the loop.
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        heartbeat.stop();
        names = list.count();
    }
    state.counters["names"] = double(names);
    // The expected millisecond between ticks is taken off, so a longest gap of 3.5 ms reports a
    // stall of 2.5 ms.
    state.counters["longest_stall_ms"] = double(longestGapNs) / 1e6 - HeartbeatMs;
}

} // namespace

void registerListingBenchmarks(const QDir &data)
{
    benchmark::RegisterBenchmark("listing/file1", fileList, data.filePath(QStringLiteral("listing")))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace bench
