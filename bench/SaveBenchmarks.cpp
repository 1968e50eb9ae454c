/*
 * Times repeated edit-and-save cycles of a crew record's bound fields through RecordNavigator,
 * alternating two names with the same bitmap, after a first save that is not timed.
 */
#include "bench/SaveBenchmarks.h"

#include "crew/RecordNavigator.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace bench {

namespace {

void grava(benchmark::State &state, const QString &directory, const QString &bitmapPath)
{
    QFile file(bitmapPath);
    const QByteArray bitmap = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    crew::RecordNavigator navigator;
    // An unreadable bitmap reads as empty, and a truthy result from open means failure; either one
    // skips the benchmark.
    if (bitmap.isEmpty() || navigator.open(directory)) {
        state.SkipWithError("no crew database or no bitmap");
        return;
    }
    // The first save of a session also keeps a backup of the database; that is not this figure.
    if (navigator.edit() || navigator.saveBoundFields(QStringLiteral("Backup"), &bitmap)) {
        state.SkipWithError("the first save failed");
        return;
    }
    const QString names[] = {QStringLiteral("Ana Quaresma"), QStringLiteral("Rui Fagundes")};
    qint64 saves = 0;
    for (auto _ : state) {
        // Alternating the names makes every save change the record: saves++ % 2 picks 0, 1, 0, 1
        // across the iterations.
        if (navigator.edit() || navigator.saveBoundFields(names[saves++ % 2], &bitmap)) {
            state.SkipWithError("a save failed");
            break;
        }
    }
}

} // namespace

void registerSaveBenchmarks(const QDir &data)
{
    benchmark::RegisterBenchmark("grava/navigator", grava, data.filePath(QStringLiteral("grava")),
                                 data.filePath(QStringLiteral("big.bmp")))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace bench
