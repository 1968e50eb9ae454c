// The process's own memory as the system counts it (/proc/self/status), for the benchmarks
// and the tests that bound it.
#pragma once

#include <QtGlobal>

namespace base::ProcessMemory {

// Resident memory now (VmRSS), in kB; -1 where it cannot be read.
qint64 residentKb();
// The most resident memory so far (VmHWM), in kB; -1 where it cannot be read.
qint64 peakResidentKb();

} // namespace base::ProcessMemory
