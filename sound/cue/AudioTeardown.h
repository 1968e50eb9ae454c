// Qt Multimedia 6.4 tears its PulseAudio connection down from an exit handler, and does so
// without the lock of the main loop whose thread still runs beside it: a server message
// arriving at that moment aborts the process in libpulse or crashes it, most often after a
// sink has sat idle a while. So once that connection may exist, the process ends at exit
// before the library's teardown (app/ProcessEnd.h). The editor ends that way from main in any
// case; this guards every other program that plays cues (tests, benchmarks, tools), which by
// exit have closed everything of their own. Standard streams are still flushed and the exit
// status kept.
#pragma once

namespace sound {

// Call once the library has reached the sound server; later calls do nothing. Exit handlers
// registered before the first call are skipped, those registered after it still run.
void endProcessBeforeAudioTeardown();

} // namespace sound
