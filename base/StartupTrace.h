// The phases of the program's start, for the benchmarks. With the logging category
// "zylcrew.startup" on (QT_LOGGING_RULES="zylcrew.startup.debug=true"), each phase reached is
// written to standard error as "zylcrew.startup: PHASE NANOSECONDS", the time read on the
// monotonic clock, which the process timer that started the program reads too. Off, as it
// is unless asked for, a phase costs one check of the category.
#pragma once

class QObject;

namespace base::StartupTrace {

void mark(const char *phase);
// Marks "exposed" when WINDOW, a QWindow, is first exposed and "first frame" once the
// events queued by then, the expose and the painting it asked for among them, have run.
void watchFirstFrame(QObject *window);

} // namespace base::StartupTrace
