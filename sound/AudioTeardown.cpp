#include "sound/AudioTeardown.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ZYL_LEAK_CHECK_AT_EXIT 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ZYL_LEAK_CHECK_AT_EXIT 1
#endif

#ifdef ZYL_LEAK_CHECK_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

namespace sound {

namespace {

void endProcess(int status, void *)
{
#ifdef ZYL_LEAK_CHECK_AT_EXIT
    // The sanitizers look for leaks from an exit handler of their own, which is skipped here.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

void endProcessBeforeAudioTeardown()
{
    static std::once_flag registered;
    // Exit handlers run in the reverse order of their registration.
    std::call_once(registered, [] { on_exit(endProcess, nullptr); });
}

} // namespace sound
