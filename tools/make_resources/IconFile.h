// Writes a 32 × 32 picture as a one-image, 16-colour (4 bits per pixel) ICO file:
// the classic 16-colour palette, the colour (XOR) bitmap, then the transparency (AND) mask.
#pragma once

#include <QByteArray>
#include <QImage>

namespace make_resources {

class IconFile
{
public:
    static constexpr int Size = 32;

    // Pixels with alpha below one half become transparent; the others take the nearest palette colour.
    static QByteArray encode16Colours(const QImage &picture);
};

} // namespace make_resources
