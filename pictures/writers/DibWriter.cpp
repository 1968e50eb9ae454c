/*
 * Produces the parts of a device-independent bitmap: a little-endian info header, a colour table,
 * and pixel rows at 24, 32, 4 or 1 bits a pixel. Each row encoder converts the image to a known
 * format and passes a per-row lambda to bottomUp. bottomUp walks the scan lines from last to first
 * and pads each row with zeros to rowBytes.
 */
#include "pictures/writers/DibWriter.h"

#include "pictures/writers/ByteWriter.h"

namespace pictures::writers {

namespace {

// Appends each row, bottom row first, through writeRow(scanLine, row), then pads it.
template <typename WriteRow>
QByteArray bottomUp(const QImage &image, int bitsPerPixel, WriteRow writeRow)
{
    const qsizetype stride = rowBytes(image.width(), bitsPerPixel);
    QByteArray rows;
    rows.reserve(stride * image.height());
    for (int y = image.height() - 1; y >= 0; --y) {
        const qsizetype start = rows.size();
        writeRow(image.constScanLine(y), rows);
        // The row writer emits only pixel bytes, and zeros fill the rest of the stride; width 5 at
        // 24 bits writes 15 bytes and pads one.
        rows.append(stride - (rows.size() - start), '\0');
    }
    return rows;
}

} // namespace

QByteArray infoHeader(const InfoHeaderFields &fields)
{
    ByteWriter out;
    // Planes is always 1, and the vertical resolution repeats the horizontal one.
    out.u32(fields.headerSize)
        .i32(fields.width)
        .i32(fields.height)
        .u16(1) // planes
        .u16(fields.bitsPerPixel)
        .u32(fields.compression)
        .u32(fields.imageSize)
        .i32(fields.pixelsPerMetre)
        .i32(fields.pixelsPerMetre)
        .u32(fields.coloursUsed)
        .u32(0); // important colours: all
    QByteArray header = out.data();
    header.resize(fields.headerSize, '\0');
    return header;
}

QByteArray palette(const QList<QRgb> &colours)
{
    ByteWriter out;
    for (QRgb colour : colours)
        out.u8(quint8(qBlue(colour))).u8(quint8(qGreen(colour))).u8(quint8(qRed(colour))).u8(0);
    return out.data();
}

qsizetype rowBytes(int width, int bitsPerPixel)
{
    // Bits are rounded up to whole 32-bit words: width 5 at 24 bits is 120 bits, four words, 16
    // bytes, and width 3 at 1 bit is one word, 4 bytes.
    return (qsizetype(width) * bitsPerPixel + 31) / 32 * 4;
}

QByteArray rows24(const QImage &picture)
{
    // RGB32 gives one QRgb per pixel whatever the source format, so the lambda can read each scan
    // line as a QRgb array.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    return bottomUp(rgb, 24, [width = rgb.width()](const uchar *scanLine, QByteArray &out) {
        const auto *line = reinterpret_cast<const QRgb *>(scanLine);
        for (int x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
    });
}

QByteArray rows32(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    return bottomUp(argb, 32, [width = argb.width()](const uchar *scanLine, QByteArray &out) {
        const auto *line = reinterpret_cast<const QRgb *>(scanLine);
        for (int x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            out.append(char(qAlpha(line[x])));
        }
    });
}

QByteArray rows4(const QImage &indices)
{
    Q_ASSERT(indices.format() == QImage::Format_Indexed8);
    return bottomUp(indices, 4, [width = indices.width()](const uchar *line, QByteArray &out) {
        for (int x = 0; x < width; x += 2) {
            // For an odd width the last pixel is paired with a zero low nibble: width 3 gives the
            // bytes p0<<4|p1 and p2<<4.
            const int right = x + 1 < width ? line[x + 1] : 0;
            out.append(char(line[x] << 4 | right));
        }
    });
}

QByteArray maskRows(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    return bottomUp(argb, 1, [width = argb.width()](const uchar *scanLine, QByteArray &out) {
        const auto *line = reinterpret_cast<const QRgb *>(scanLine);
        for (int x = 0; x < width; x += 8) {
            quint8 bits = 0;
            // The bound stops at the image edge, so bits past it stay zero; width 10 writes two
            // bytes, the second holding two pixels in its top bits.
            for (int bit = 0; bit < 8 && x + bit < width; ++bit) {
                if (masked(line[x + bit]))
                    bits |= quint8(0x80 >> bit);
            }
            out.append(char(bits));
        }
    });
}

} // namespace pictures::writers
