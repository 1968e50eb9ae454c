#include "pictures/wmf/WmfBitmap.h"

#include "base/ByteReader.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures {

namespace {

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, Jpeg = 4, Png = 5 };

struct Mask {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Mask(quint32 m) : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    int channel(quint32 value) const
    {
        if (!bits)
            return 0;
        const quint32 v = (value & mask) >> shift;
        const quint32 max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return int((quint64(v) * 255 + max / 2) / max);
    }
};

bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= WmfBitmap::MaxPixels && height <= WmfBitmap::MaxPixels
        && width * height <= WmfBitmap::MaxPixels;
}

QImage embeddedImage(QByteArrayView data)
{
    QByteArray copy = data.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || !sizeAllowed(size.width(), size.height()))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

// Run-length encoded rows, bottom-up; a run or jump past the picture ends the decode.
void decodeRle(QByteArrayView bits, bool fourBit, const QList<QRgb> &colors, QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    image.fill(colors.isEmpty() ? qRgb(0, 0, 0) : colors.first());
    auto put = [&](int x, int y, int index) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            reinterpret_cast<QRgb *>(image.scanLine(height - 1 - y))[x] = index < colors.size() ? colors[index] : qRgb(0, 0, 0);
    };
    qsizetype i = 0;
    int x = 0;
    int y = 0;
    const auto byteAt = [&](qsizetype at) { return static_cast<quint8>(bits[at]); };
    while (i + 1 < bits.size() && y < height) {
        const int count = byteAt(i);
        const int value = byteAt(i + 1);
        i += 2;
        if (count > 0) {
            for (int n = 0; n < count && x < width; ++n, ++x)
                put(x, y, fourBit ? ((n & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= bits.size())
                return;
            x += byteAt(i);
            y += byteAt(i + 1);
            i += 2;
        } else {
            const int literal = value;
            const qsizetype bytes = fourBit ? (literal + 1) / 2 : literal;
            if (i + bytes > bits.size())
                return;
            for (int n = 0; n < literal; ++n, ++x) {
                const int b = byteAt(i + (fourBit ? n / 2 : n));
                put(x, y, fourBit ? ((n & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            i += (bytes + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

QImage WmfBitmap::fromDib(QByteArrayView dib, quint16 colorUsage, const QList<QRgb> &palette)
{
    base::ByteReader in(dib);
    const quint32 headerSize = in.u32(0);
    if (!in.ok() || headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    qint64 width;
    qint64 height;
    int bitCount;
    quint32 compression = Rgb;
    quint32 colorsUsed = 0;
    qsizetype tableEntryBytes = 4;
    quint32 masks[3] = {0x7C00, 0x03E0, 0x001F};
    qsizetype offset = headerSize;
    if (headerSize == 12) {
        width = in.u16(4);
        height = in.u16(6);
        bitCount = in.u16(10);
        tableEntryBytes = 3;
    } else if (headerSize >= 40) {
        width = in.s32(4);
        height = in.s32(8);
        bitCount = in.u16(14);
        compression = in.u32(16);
        colorsUsed = in.u32(32);
        if (compression == BitFields) {
            const qsizetype at = headerSize >= 52 ? 40 : headerSize;
            for (int c = 0; c < 3; ++c)
                masks[c] = in.u32(at + 4 * c);
            if (headerSize < 52)
                offset += 12;
        }
    } else {
        return {};
    }
    if (!in.ok())
        return {};
    const bool topDown = height < 0;
    height = qAbs(height);
    if (!sizeAllowed(width, height))
        return {};
    if (compression == Jpeg || compression == Png)
        return embeddedImage(in.rest(offset));
    if (bitCount == 32 && compression == Rgb)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitCount == 24 && compression != Rgb)
        return {};

    QList<QRgb> colors;
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        const qsizetype maxEntries = qsizetype(1) << bitCount;
        qsizetype entries = colorsUsed ? qsizetype(qMin<quint32>(colorsUsed, 256)) : maxEntries;
        if (colorUsage == PaletteColors)
            tableEntryBytes = 2;
        if (!in.has(offset, entries * tableEntryBytes))
            return {};
        colors.reserve(entries);
        for (qsizetype e = 0; e < entries; ++e) {
            const qsizetype at = offset + e * tableEntryBytes;
            if (colorUsage == PaletteColors) {
                const int index = in.u16(at);
                colors.append(index < palette.size() ? palette[index] : qRgb(0, 0, 0));
            } else {
                colors.append(qRgb(in.u8(at + 2), in.u8(at + 1), in.u8(at)));
            }
        }
        offset += entries * tableEntryBytes;
    } else if (bitCount == 16 || bitCount == 24 || bitCount == 32) {
        if (colorsUsed && headerSize >= 40)
            offset += qsizetype(qMin<quint32>(colorsUsed, 256)) * 4;
    } else {
        return {};
    }
    if (compression != Rgb && compression != BitFields && compression != Rle8 && compression != Rle4)
        return {};
    if ((compression == Rle8 && bitCount != 8) || (compression == Rle4 && bitCount != 4)
        || (compression == BitFields && bitCount != 16 && bitCount != 32))
        return {};

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (compression == Rle8 || compression == Rle4) {
        if (!in.has(offset, 0))
            return {};
        decodeRle(dib.sliced(offset), compression == Rle4, colors, image);
        return image;
    }

    const qint64 stride = ((width * bitCount + 31) / 32) * 4;
    if (!in.has(offset, stride * height))
        return {};
    const Mask red(masks[0]), green(masks[1]), blue(masks[2]);
    const auto *bits = reinterpret_cast<const quint8 *>(dib.data()) + offset;
    for (qint64 row = 0; row < height; ++row) {
        const quint8 *src = bits + row * stride;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(topDown ? row : height - 1 - row)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bitCount;
                const int shift = 8 - bitCount * (1 + int(x % perByte));
                const int index = (src[x / perByte] >> shift) & ((1 << bitCount) - 1);
                dst[x] = index < colors.size() ? colors[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint32 v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = qRgb(red.channel(v), green.channel(v), blue.channel(v));
                break;
            }
            case 24:
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const quint32 v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16)
                    | (quint32(src[4 * x + 3]) << 24);
                dst[x] = qRgb(red.channel(v), green.channel(v), blue.channel(v));
                break;
            }
            }
        }
    }
    return image;
}

QImage WmfBitmap::fromBitmap16(QByteArrayView bytes, qsizetype bitsOffset, QRgb foreground, QRgb background)
{
    base::ByteReader in(bytes);
    const qint64 width = in.s16(2);
    const qint64 height = in.s16(4);
    const qint64 widthBytes = in.s16(6);
    const int bitsPixel = in.u8(9);
    if (!in.ok() || !sizeAllowed(width, height))
        return {};
    if (bitsPixel != 1 && bitsPixel != 8 && bitsPixel != 24 && bitsPixel != 32)
        return {};
    if (widthBytes < (width * bitsPixel + 7) / 8 || !in.has(bitsOffset, widthBytes * height))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto *bits = reinterpret_cast<const quint8 *>(bytes.data()) + bitsOffset;
    for (qint64 row = 0; row < height; ++row) {
        const quint8 *src = bits + row * widthBytes;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bitsPixel) {
            case 1:
                dst[x] = ((src[x / 8] >> (7 - x % 8)) & 1) ? background : foreground;
                break;
            case 8:
                dst[x] = qRgb(src[x], src[x], src[x]);
                break;
            case 24:
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default:
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                break;
            }
        }
    }
    return image;
}

} // namespace pictures
