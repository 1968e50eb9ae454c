// Writes pictures as the exact bytes of BMP and ICO files.
#pragma once

#include <QByteArray>
#include <QImage>

namespace make_crew_db::PictureEncoder {

// An uncompressed 24-bit bottom-up bitmap with a BITMAPINFOHEADER.
QByteArray toBmp24(const QImage &image);

// An icon file holding one image of 4 bits (the 16 standard colours) or
// 32 bits (with alpha) per pixel, with its AND mask; at most 255 x 255.
QByteArray toIco(const QImage &image, int bitsPerPixel);

} // namespace make_crew_db::PictureEncoder
