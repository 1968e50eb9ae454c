#pragma once

namespace bench {

// How long PlaySoundResource keeps the calling thread: the process's first cue
// (which opens the audio output) and the cues after it; and how many libraries the
// first cue has the audio thread load. Run them in a process of their own, before
// anything else has played.
void registerCueBenchmarks();

} // namespace bench
