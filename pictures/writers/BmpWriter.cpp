/*
 * Assembles BMP files by putting the 14-byte file header in front of an info header, a colour
 * table and pixel rows. bmp24 builds those parts with DibWriter's helpers.
 */
#include "pictures/writers/BmpWriter.h"

#include "pictures/writers/ByteWriter.h"
#include "pictures/writers/DibWriter.h"

namespace pictures::writers {

QByteArray bmpFile(const QByteArray &infoHeader, const QByteArray &colours, const QByteArray &pixels)
{
    // Pixels start after the file header, the info header and the colour table; a 40-byte header
    // with no colours gives an offset of 54.
    const qsizetype pixelOffset = 14 + infoHeader.size() + colours.size();
    ByteWriter out;
    out.u8('B').u8('M');
    out.u32(quint32(pixelOffset + pixels.size()));
    out.u32(0); // reserved
    out.u32(quint32(pixelOffset));
    out.bytes(infoHeader).bytes(colours).bytes(pixels);
    return out.data();
}

QByteArray bmp24(const QImage &picture)
{
    const QByteArray pixels = rows24(picture);
    const QByteArray header = infoHeader({.width = picture.width(),
                                          .height = picture.height(),
                                          .bitsPerPixel = 24,
                                          .imageSize = quint32(pixels.size())});
    return bmpFile(header, {}, pixels);
}

} // namespace pictures::writers
