// The pictures of the program: a space station in orbit over a planet, painted without text.
// The upper-left part of the background stays dark, since the window's labels lie over it.
#pragma once

#include <QImage>

namespace make_resources {

class StationScene
{
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;

    // The window's icon is drawn on a 32 × 32 grid. Other sizes show the same drawing:
    // smaller ones reduced from it, larger ones drawn again at their scale.
    static constexpr int IconSize = 32;

    static QImage background();
    static QImage icon(int size = IconSize);
};

} // namespace make_resources
