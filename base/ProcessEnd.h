// Ending the process at once, without the teardown that returning from main or exit() runs.
// That teardown frees only what the system takes back anyway (memory, descriptors, the
// display and sound server connections) and takes several milliseconds (the font
// configuration, the display connection, every library's static objects). Qt Multimedia
// 6.4's exit handler, which a test that asks Qt Multimedia about the sound output still
// loads, is unsafe too: it tears its PulseAudio connection down without the lock of the main
// loop whose thread still runs beside it, and a server message arriving then aborts the
// process. So every program that may have played a cue ends here, from its main; no library
// installs an exit hook. Call it once the program has closed its files.
// Standard streams are flushed and the status kept; under AddressSanitizer or LeakSanitizer
// the leak check that exit() would have run runs first.
#pragma once

#include <cstdio>
#include <cstdlib>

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

namespace base {

[[noreturn]] inline void endProcessNow(int status)
{
#ifdef ZYL_LEAK_CHECK_AT_EXIT
    // The sanitizers look for leaks from an exit handler of their own, which is skipped here.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace base

#undef ZYL_LEAK_CHECK_AT_EXIT
