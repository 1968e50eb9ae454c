/*
 * Writes a QImage as the bytes of a 24-bit BMP or a single-image ICO. Both writers share put16 and
 * put32 for little-endian fields, stride and padRow for rows padded to four bytes, and
 * putInfoHeader for the 40-byte BITMAPINFOHEADER. Rows are always written bottom row first. toIco
 * also writes the palette from standardColours for 4-bit images, and an AND mask that andMask
 * builds from the image's alpha.
 */
#include "PictureEncoder.h"

#include <QList>
#include <QtEndian>

#include <stdexcept>

namespace make_crew_db::PictureEncoder {

namespace {

constexpr int kInfoHeaderSize = 40;
constexpr int kPixelsPerMetre = 3780; // 96 dots per inch

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

int stride(int width, int bitsPerPixel)
{
    // Rounds a row up to a multiple of 4 bytes. Width 99 at 24 bits is 297 bytes of pixels, padded
    // to 300.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

void putInfoHeader(QByteArray &out, int width, int height, int bitsPerPixel, int imageSize, int colours)
{
    // The fields in order: header size, width, height, one plane, bits per pixel, no compression,
    // image size, resolution twice, colours used, and zero important colours.
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<quint32>(width));
    put32(out, static_cast<quint32>(height));
    put16(out, 1);
    put16(out, static_cast<quint16>(bitsPerPixel));
    put32(out, 0); // BI_RGB
    put32(out, static_cast<quint32>(imageSize));
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, static_cast<quint32>(colours));
    put32(out, 0);
}

void padRow(QByteArray &out, qsizetype rowStart, int rowBytes)
{
    // Appends zero bytes until the row started at rowStart reaches rowBytes.
    while (out.size() - rowStart < rowBytes)
        out.append('\0');
}

const QList<QRgb> &standardColours()
{
    static const QList<QRgb> colours = {
        0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
        0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    return colours;
}

QByteArray andMask(const QImage &argb)
{
    QByteArray mask;
    const int rowBytes = stride(argb.width(), 1);
    // Uses one bit per pixel, with the most significant bit leftmost and rows bottom-up. A set bit
    // marks a pixel whose alpha is below 128. Width 16 gives 2 bytes of bits, padded to 4.
    for (int y = argb.height() - 1; y >= 0; --y) {
        const qsizetype rowStart = mask.size();
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        quint8 bits = 0;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                bits |= static_cast<quint8>(0x80 >> (x % 8));
            // A byte is written after every eighth pixel or at the end of the row, so a partial
            // last byte keeps its bits in the high positions.
            if (x % 8 == 7 || x == argb.width() - 1) {
                mask.append(static_cast<char>(bits));
                bits = 0;
            }
        }
        padRow(mask, rowStart, rowBytes);
    }
    return mask;
}

} // namespace

QByteArray toBmp24(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = stride(rgb.width(), 24);
    const int imageSize = rowBytes * rgb.height();
    // A 14-byte file header and the 40-byte info header come first, so pixels start at byte 54.
    const int offset = 14 + kInfoHeaderSize;

    QByteArray out;
    out.reserve(offset + imageSize);
    out.append("BM", 2);
    put32(out, static_cast<quint32>(offset + imageSize));
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, rgb.width(), rgb.height(), 24, imageSize, 0);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const qsizetype rowStart = out.size();
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Pixels are stored as blue, green, red; alpha was already dropped by the RGB32
            // conversion.
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
        }
        padRow(out, rowStart, rowBytes);
    }
    return out;
}

QByteArray toIco(const QImage &image, int bitsPerPixel)
{
    if (bitsPerPixel != 4 && bitsPerPixel != 32)
        throw std::invalid_argument("icons are written with 4 or 32 bits per pixel");
    // The directory entry stores width and height in one byte each.
    if (image.width() > 255 || image.height() > 255)
        throw std::invalid_argument("icon larger than 255 pixels");

    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QByteArray mask = andMask(argb);
    const int colours = bitsPerPixel == 4 ? 16 : 0;
    const int rowBytes = stride(argb.width(), bitsPerPixel);

    QByteArray pixels;
    if (bitsPerPixel == 4) {
        const QImage indexed = argb.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, standardColours(),
                                                    Qt::ThresholdDither | Qt::AvoidDither);
        for (int y = indexed.height() - 1; y >= 0; --y) {
            const qsizetype rowStart = pixels.size();
            const uchar *line = indexed.constScanLine(y);
            const auto *alpha = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < indexed.width(); x += 2) {
                // Pixels with alpha below 128 take index 0 and are left to the AND mask. Two
                // pixels share one byte, with the left pixel in the high nibble. An odd width
                // leaves the last low nibble at 0.
                const int left = qAlpha(alpha[x]) < 128 ? 0 : line[x];
                const int right = x + 1 >= indexed.width() || qAlpha(alpha[x + 1]) < 128 ? 0 : line[x + 1];
                pixels.append(static_cast<char>(left << 4 | right));
            }
            padRow(pixels, rowStart, rowBytes);
        }
    } else {
        // Four bytes per pixel keep every row a multiple of 4, so these rows need no padding.
        for (int y = argb.height() - 1; y >= 0; --y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                pixels.append(static_cast<char>(qBlue(line[x])));
                pixels.append(static_cast<char>(qGreen(line[x])));
                pixels.append(static_cast<char>(qRed(line[x])));
                pixels.append(static_cast<char>(qAlpha(line[x])));
            }
        }
    }

    // For a 16 x 16 icon at 4 bits, 8-byte rows give 128 bytes of pixels plus a 64-byte mask. That
    // makes imageSize 192 and dataSize 40 + 64 + 192 = 296.
    const int imageSize = static_cast<int>(pixels.size() + mask.size());
    const int dataSize = kInfoHeaderSize + colours * 4 + imageSize;
    // A 6-byte file header and one 16-byte directory entry come before the image data.
    constexpr int kDataOffset = 6 + 16;

    QByteArray out;
    out.reserve(kDataOffset + dataSize);
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, 1); // one image
    out.append(static_cast<char>(argb.width()));
    out.append(static_cast<char>(argb.height()));
    out.append(static_cast<char>(colours));
    out.append('\0');
    put16(out, 1);
    put16(out, static_cast<quint16>(bitsPerPixel));
    put32(out, static_cast<quint32>(dataSize));
    put32(out, kDataOffset);
    // The icon's header counts the XOR image and the mask: twice the height.
    putInfoHeader(out, argb.width(), argb.height() * 2, bitsPerPixel, imageSize, colours);
    // mid(0, 0) is empty, so 32-bit icons get no palette. Each palette entry is blue, green, red
    // and a zero byte.
    for (QRgb colour : standardColours().mid(0, colours)) {
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }
    out.append(pixels);
    out.append(mask);
    return out;
}

} // namespace make_crew_db::PictureEncoder
