/*
 * Encodes a picture as an uncompressed 24-bit BMP: it converts the image to RGB888, writes the
 * 14-byte file header and the 40-byte info header, then the rows from bottom to top, with each
 * pixel's bytes reversed to blue, green, red order and each row padded with zeros.
 */
#include "BitmapFile.h"

#include "ByteWriter.h"

namespace make_resources {

QByteArray BitmapFile::encode24(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rounds the row length up to a multiple of four: a width of 10 gives 30 bytes, padded to 32.
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = stride * height;
    constexpr quint32 HeaderSize = 14 + 40;

    ByteWriter file;
    file.u8('B');
    file.u8('M');
    file.u32(quint32(HeaderSize + pixelBytes));
    file.u32(0);
    file.u32(HeaderSize);

    file.u32(40);
    file.i32(width);
    file.i32(height);
    file.u16(1);
    file.u16(24);
    file.u32(0); // BI_RGB
    file.u32(quint32(pixelBytes));
    file.i32(3780); // 96 dots per inch, in dots per metre
    file.i32(3780);
    file.u32(0);
    file.u32(0);

    for (int y = height - 1; y >= 0; --y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            file.u8(line[3 * x + 2]);
            file.u8(line[3 * x + 1]);
            file.u8(line[3 * x]);
        }
        file.zeros(stride - qsizetype(width) * 3);
    }
    return file.data();
}

} // namespace make_resources
