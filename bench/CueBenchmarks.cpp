#include "bench/CueBenchmarks.h"

#include "sound/SoundCues.h"

#include <benchmark/benchmark.h>

namespace bench {

namespace {

void playCue(benchmark::State &state)
{
    for (auto _ : state) {
        if (sound::SoundCues::PlaySoundResource(sound::SoundCues::ClickId)) {
            state.SkipWithError("no click cue");
            break;
        }
    }
}

} // namespace

void registerCueBenchmarks()
{
    benchmark::RegisterBenchmark("cue/first", playCue)->Iterations(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("cue/next", playCue)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace bench
