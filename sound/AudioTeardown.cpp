#include "sound/AudioTeardown.h"

#include "app/ProcessEnd.h"

#include <cstdlib>
#include <mutex>

namespace sound {

namespace {

void endProcess(int status, void *)
{
    app::endProcessNow(status);
}

} // namespace

void endProcessBeforeAudioTeardown()
{
    static std::once_flag registered;
    // Exit handlers run in the reverse order of their registration.
    std::call_once(registered, [] { on_exit(endProcess, nullptr); });
}

} // namespace sound
