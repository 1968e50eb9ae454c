// The program's icon: a 32 × 32 picture as a one-image, 16-colour (4 bits per pixel) ICO file.
#pragma once

#include <QByteArray>
#include <QImage>

namespace make_resources {

class IconFile
{
public:
    static constexpr int Size = 32;

    // Masked pixels become transparent; the others take the nearest of the standard colours,
    // nearest as the eye judges it (green weighs most, blue least).
    static QByteArray encode16Colours(const QImage &picture);
};

} // namespace make_resources
