/*
 * Validates a bitmap icon image's info header and works out where its palette, colour rows and
 * mask rows start, as offsets into the viewed bytes, so that later pixel reads need no bounds
 * checks. toImage walks the rows bottom-up and reads each pixel through colourAt. Unless the image
 * carries a real alpha channel, masked pixels become transparent and the rest opaque.
 */
#include "pictures/IconBitmap.h"

#include "base/ByteReader.h"

namespace pictures {

namespace {

constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 LargestHeaderSize = 124;
constexpr quint32 UncompressedRgb = 0;
constexpr int LargestSide = 256;

// Rows are padded to whole 32-bit words: width 5 at 4 bits is 20 bits, and (20 + 31) / 32 × 4 = 4
// bytes.
qint64 rowBytes(qint64 width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

} // namespace

std::optional<IconBitmap> IconBitmap::parse(QByteArrayView data)
{
    const auto headerSize = base::readLittleEndian<quint32>(data, 0);
    const auto width = base::readLittleEndian<qint32>(data, 4);
    const auto doubledHeight = base::readLittleEndian<qint32>(data, 8);
    const auto bitsPerPixel = base::readLittleEndian<quint16>(data, 14);
    const auto compression = base::readLittleEndian<quint32>(data, 16);
    const auto coloursUsed = base::readLittleEndian<quint32>(data, 32);
    // Every field must be readable, so data holds at least 36 bytes. Only uncompressed images
    // whose header is 40 to 124 bytes long pass.
    if (!headerSize || !width || !doubledHeight || !bitsPerPixel || !compression || !coloursUsed
        || *headerSize < InfoHeaderSize || *headerSize > LargestHeaderSize || *compression != UncompressedRgb)
        return std::nullopt;
    const int bits = *bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    // The stored height counts colour and mask rows together, so 64 means 32 rows, and an odd
    // value rounds toward zero. Zero and negative heights are refused below.
    const qint32 height = *doubledHeight / 2;
    if (*width <= 0 || *width > LargestSide || height <= 0 || height > LargestSide)
        return std::nullopt;

    IconBitmap bitmap;
    bitmap.m_data = data;
    bitmap.m_width = *width;
    bitmap.m_height = height;
    bitmap.m_bitsPerPixel = bits;
    bitmap.m_paletteOffset = *headerSize;
    if (bits <= 8) {
        // A palette holds at most 2^bits entries, and a zero count means a full one, such as 16 at
        // 4 bits. Above 8 bits there is no palette, and the colour rows follow the header
        // directly.
        const qint64 fullPalette = qint64(1) << bits;
        bitmap.m_paletteEntries = *coloursUsed != 0 ? qint64(*coloursUsed) : fullPalette;
        if (bitmap.m_paletteEntries > fullPalette)
            return std::nullopt;
    }
    // Width and height are at most 256 and the header at most 124 bytes, so these offsets stay
    // small.
    bitmap.m_colourOffset = bitmap.m_paletteOffset + bitmap.m_paletteEntries * 4;
    bitmap.m_colourRowBytes = rowBytes(*width, bits);
    bitmap.m_maskOffset = bitmap.m_colourOffset + bitmap.m_colourRowBytes * height;
    bitmap.m_maskRowBytes = rowBytes(*width, 1);
    const qint64 maskEnd = bitmap.m_maskOffset + bitmap.m_maskRowBytes * height;
    // A 32-bit image need only reach the end of its colour rows. Its missing mask is recorded so
    // that alphaIsUsed relies on the alpha bytes.
    bitmap.m_hasMask = data.size() >= maskEnd;
    if (data.size() < bitmap.m_maskOffset || (!bitmap.m_hasMask && bits != 32))
        return std::nullopt;
    return bitmap;
}

// Pixels are stored blue, green, red, then alpha. 16-bit pixels are 5-5-5 with the top bit
// ignored, and each channel is widened with rounding: 31 gives (31 × 255 + 15) / 31 = 255, and 16
// gives 132.
QRgb IconBitmap::colourAt(qint64 row, int x) const
{
    const qint64 line = m_colourOffset + row * m_colourRowBytes;
    auto byteAt = [&](qint64 offset) { return quint8(m_data[line + offset]); };
    switch (m_bitsPerPixel) {
    case 32:
        return qRgba(byteAt(4 * x + 2), byteAt(4 * x + 1), byteAt(4 * x), byteAt(4 * x + 3));
    case 24:
        return qRgb(byteAt(3 * x + 2), byteAt(3 * x + 1), byteAt(3 * x));
    case 16: {
        const quint16 value = quint16(byteAt(2 * x) | byteAt(2 * x + 1) << 8);
        auto widen = [](int five) { return (five * 255 + 15) / 31; };
        return qRgb(widen(value >> 10 & 31), widen(value >> 5 & 31), widen(value & 31));
    }
    default: {
        // Up to 8 bits, pixels are packed leftmost in the high bits. At 4 bits, x = 3 is in byte 1
        // with shift 8 − 4 × 2 = 0, the low nibble. An index past the palette reads as black.
        const int perByte = 8 / m_bitsPerPixel;
        const int shift = 8 - m_bitsPerPixel * (x % perByte + 1);
        const qint64 index = byteAt(x / perByte) >> shift & ((1 << m_bitsPerPixel) - 1);
        if (index >= m_paletteEntries)
            return qRgb(0, 0, 0);
        const qint64 entry = m_paletteOffset + index * 4;
        return qRgb(quint8(m_data[entry + 2]), quint8(m_data[entry + 1]), quint8(m_data[entry]));
    }
    }
}

// A set bit makes the pixel transparent, and bit 7 of each byte is the leftmost pixel. toImage
// asks only when alphaIsUsed is false, which happens only when the mask rows are present.
bool IconBitmap::maskedAt(qint64 row, int x) const
{
    const quint8 bits = quint8(m_data[m_maskOffset + row * m_maskRowBytes + x / 8]);
    return bits >> (7 - x % 8) & 1;
}

// A 32-bit image whose alpha bytes are all zero was written for the mask alone.
bool IconBitmap::alphaIsUsed() const
{
    // Only 32-bit pixels carry an alpha byte.
    if (m_bitsPerPixel != 32)
        return false;
    for (qint64 row = 0; row < m_height; ++row) {
        for (int x = 0; x < m_width; ++x) {
            if (m_data[m_colourOffset + row * m_colourRowBytes + 4 * x + 3] != 0)
                return true;
        }
    }
    // All alpha bytes are zero. With a mask, the mask decides; without one, the alpha is used as
    // stored, which leaves every pixel transparent.
    return !m_hasMask;
}

QImage IconBitmap::toImage() const
{
    // Unpremultiplied, so colourAt's 32-bit values can be stored as they are.
    QImage image(m_width, m_height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const bool alpha = alphaIsUsed();
    for (qint64 row = 0; row < m_height; ++row) {
        // Rows are stored bottom-up.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(int(m_height - 1 - row)));
        for (int x = 0; x < m_width; ++x) {
            const QRgb colour = colourAt(row, x);
            if (alpha)
                line[x] = colour;
            else
                line[x] = maskedAt(row, x) ? qRgba(0, 0, 0, 0) : (colour | 0xFF000000u);
        }
    }
    return image;
}

} // namespace pictures
