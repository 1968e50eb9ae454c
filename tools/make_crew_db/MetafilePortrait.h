// Writes an astronaut's portrait as a placeable Windows metafile: a helmet, a
// face and a suit drawn with brushes, pens, ellipses, a rectangle and polygons.
#pragma once

#include "Random.h"

#include <QByteArray>

namespace make_crew_db {

class MetafilePortrait {
public:
    explicit MetafilePortrait(std::uint64_t seed);

    // The file's bytes; its picture is width x height pixels at 96 dots per inch.
    QByteArray write(int width, int height);

private:
    Random m_random;
};

} // namespace make_crew_db
