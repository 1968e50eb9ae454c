#pragma once

class QDir;

namespace bench {

// Listing a directory of 100,000 files, 1,000 of them pictures, into File1 until
// it is full, with the longest stall of the event loop while it fills. Its
// baseline, ls -f through a pattern filter, is timed by scripts/bench.
void registerListingBenchmarks(const QDir &data);

} // namespace bench
