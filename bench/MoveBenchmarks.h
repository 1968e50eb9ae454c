#pragma once

class QDir;

namespace bench {

// One move of each kind (first, next, last, previous) through the window, with
// the photo decoded and the bound controls filled, beside the bare keyset
// queries that fetch the same records. Times are per cycle of four moves.
void registerMoveBenchmarks(const QDir &data);

} // namespace bench
