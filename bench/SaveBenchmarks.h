#pragma once

class QDir;

namespace bench {

// "Grava" of a name and a 900 KB bitmap, durable, through the navigator. Its
// baseline, the same UPDATE through the sqlite3 command-line tool, is a whole
// process and is timed by scripts/bench.
void registerSaveBenchmarks(const QDir &data);

} // namespace bench
