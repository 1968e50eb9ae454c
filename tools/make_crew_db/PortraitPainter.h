// Draws an astronaut's portrait: a face in an open helmet, no text.
#pragma once

#include "Random.h"

#include <QImage>

namespace make_crew_db {

class PortraitPainter {
public:
    explicit PortraitPainter(std::uint64_t seed);

    // A portrait of the given size; with a transparent background when asked,
    // otherwise over a starfield.
    QImage paint(QSize size, bool transparentBackground);

private:
    Random m_random;
};

} // namespace make_crew_db
