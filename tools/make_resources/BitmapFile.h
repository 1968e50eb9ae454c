// Writes a picture as an uncompressed 24-bit BMP file (bottom-up rows padded to four bytes).
#pragma once

#include <QByteArray>
#include <QImage>

namespace make_resources {

class BitmapFile
{
public:
    static QByteArray encode24(const QImage &picture);
};

} // namespace make_resources
