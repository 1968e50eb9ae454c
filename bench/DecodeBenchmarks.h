#pragma once

class QDir;

namespace bench {

// A 640 x 480 24-bit bitmap and a multi-image icon through the program's
// loader, beside QImageReader on the same bytes; and each metafile in the
// data directory's wmf/, whose baseline (wmf2gd) is timed by scripts/bench.
void registerDecodeBenchmarks(const QDir &data);

} // namespace bench
