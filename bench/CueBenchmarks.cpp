#include "bench/CueBenchmarks.h"

#include "sound/SoundCues.h"
#include "sound/WavePlayer.h"

#include <QFile>
#include <QSet>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench {

namespace {

// The shared libraries mapped into the process.
QSet<QByteArray> mappedLibraries()
{
    QSet<QByteArray> libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            libraries.insert(line.mid(path));
    }
    return libraries;
}

// Returns once the audio thread has taken every cue handed to it before.
void waitForAudioThread()
{
    QObject context;
    context.moveToThread(sound::WavePlayer::instance().audioThread());
    QMetaObject::invokeMethod(&context, [] {}, Qt::BlockingQueuedConnection);
}

void playCue(benchmark::State &state)
{
    for (auto _ : state) {
        if (sound::SoundCues::PlaySoundResource(sound::SoundCues::ClickId)) {
            state.SkipWithError("no click cue");
            break;
        }
    }
}

// The process's first cue: what it costs the calling thread, and what the audio thread then
// loads to play it (the cue module and the libraries it brings in), named on stderr.
void firstCue(benchmark::State &state)
{
    const QSet<QByteArray> before = mappedLibraries();
    playCue(state);
    waitForAudioThread();
    const QSet<QByteArray> loaded = mappedLibraries() - before;
    for (const QByteArray &library : loaded)
        std::fprintf(stderr, "first cue loaded %s\n", library.constData());
    state.counters["libraries_loaded"] = double(loaded.size());
}

} // namespace

void registerCueBenchmarks()
{
    benchmark::RegisterBenchmark("cue/first", firstCue)->Iterations(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("cue/next", playCue)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace bench
