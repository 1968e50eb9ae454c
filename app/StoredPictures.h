// The window's pictures stored in the program: the background and the window's icon,
// each decoded once, on whichever thread asks first (the others wait for that one).
#pragma once

#include <QImage>

namespace app {

class StoredPictures
{
public:
    static const QImage &background();
    static const QImage &windowIcon();
};

} // namespace app
