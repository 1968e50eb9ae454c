#include "IconFile.h"

#include "ByteWriter.h"

#include <array>
#include <climits>

namespace make_resources {

namespace {

constexpr std::array<QRgb, 16> Palette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int nearestIndex(QRgb colour)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(Palette.size()); ++i) {
        const int dr = qRed(colour) - qRed(Palette[i]);
        const int dg = qGreen(colour) - qGreen(Palette[i]);
        const int db = qBlue(colour) - qBlue(Palette[i]);
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QByteArray IconFile::encode16Colours(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32)
                            .scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    constexpr quint32 ColourRowBytes = Size / 2;
    constexpr quint32 MaskRowBytes = ((Size + 31) / 32) * 4;
    constexpr quint32 ImageBytes = 40 + 16 * 4 + (ColourRowBytes + MaskRowBytes) * Size;
    constexpr quint32 ImageOffset = 6 + 16;

    ByteWriter out;
    out.u16(0);
    out.u16(1); // icon
    out.u16(1); // one image

    out.u8(Size);
    out.u8(Size);
    out.u8(16);
    out.u8(0);
    out.u16(1);
    out.u16(4);
    out.u32(ImageBytes);
    out.u32(ImageOffset);

    out.u32(40);
    out.i32(Size);
    out.i32(2 * Size); // colour bitmap and mask stacked
    out.u16(1);
    out.u16(4);
    out.u32(0);
    out.u32((ColourRowBytes + MaskRowBytes) * Size);
    out.i32(0);
    out.i32(0);
    out.u32(16);
    out.u32(0);
    for (QRgb colour : Palette) {
        out.u8(quint8(qBlue(colour)));
        out.u8(quint8(qGreen(colour)));
        out.u8(quint8(qRed(colour)));
        out.u8(0);
    }

    for (int y = Size - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < Size; x += 2) {
            const auto index = [&](int column) {
                return qAlpha(line[column]) < 128 ? 0 : nearestIndex(line[column]);
            };
            out.u8(quint8(index(x) << 4 | index(x + 1)));
        }
    }
    for (int y = Size - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        quint32 bits = 0;
        for (int x = 0; x < Size; ++x) {
            if (qAlpha(line[x]) < 128)
                bits |= 0x80000000u >> x;
        }
        // Mask rows are stored most significant bit first, byte by byte.
        out.u8(quint8(bits >> 24));
        out.u8(quint8(bits >> 16));
        out.u8(quint8(bits >> 8));
        out.u8(quint8(bits));
    }
    return out.data();
}

} // namespace make_resources
