// Qt Multimedia 6.4 tears its PulseAudio connection down from an exit handler, and does so
// without the lock of the main loop whose thread still runs beside it: a server message
// arriving at that moment aborts the process in libpulse or crashes it, most often after a
// sink has sat idle a while. So once that connection may exist, the process ends at exit
// before the library's teardown. By then the program has closed everything of its own (the
// window, the crew database, the audio thread and its sink); what is skipped frees only what
// the system takes back anyway. Standard streams are still flushed and the exit status kept.
#pragma once

namespace sound {

// Call once the library has reached the sound server; later calls do nothing. Exit handlers
// registered before the first call are skipped, those registered after it still run.
void endProcessBeforeAudioTeardown();

} // namespace sound
