#include "sound/cue/AudioTeardown.h"

#include "base/ProcessEnd.h"

#include <cstdlib>
#include <mutex>

namespace sound {

namespace {

void endProcess(int status, void *)
{
    base::endProcessNow(status);
}

} // namespace

void endProcessBeforeAudioTeardown()
{
    static std::once_flag registered;
    // Exit handlers run in the reverse order of their registration.
    std::call_once(registered, [] { on_exit(endProcess, nullptr); });
}

} // namespace sound
