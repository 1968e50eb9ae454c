/*
 * Picks one image from an icon's directory and decodes only that one. Each entry's byte range is
 * checked against the file. The image it points to is then described from its own header: a PNG
 * from its IHDR chunk, a bitmap from its info header along with the bytes its rows must take. The
 * largest image wins, with ties going to the greater bit depth. A PNG winner goes to Qt's PNG
 * reader directly; a bitmap winner is wrapped in a new one-entry icon whose directory matches the
 * checked header.
 */
#include "photos/IcoDecoder.h"

#include "photos/LittleEndian.h"
#include "photos/PictureDecoder.h"
#include "photos/QtImageReading.h"

#include <QtEndian>

#include <optional>

namespace photos {

namespace {

constexpr qint64 DirectoryHeaderSize = 6;
constexpr qint64 DirectoryEntrySize = 16;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 UncompressedRgb = 0;
constexpr qint64 LargestBitmapSide = 256;
constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 PngSignatureSize = 8;

// One image of the icon, described by its own header rather than by the directory, which
// writers often fill in wrongly.
struct IconImage {
    // For a bitmap, trimmed to exactly the header, palette, colour rows and mask.
    QByteArrayView data;
    qint64 width = 0;
    qint64 height = 0;
    // For a PNG this is channels times bit depth, so 8-bit RGBA gives 32.
    int bitsPerPixel = 0;
    bool png = false;
};

qint64 rowBytes(qint64 width, int bitsPerPixel)
{
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, rounded up to 256
    // bits, which is 32 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

std::optional<IconImage> describePng(QByteArrayView data)
{
    // The first chunk of a PNG is IHDR: length, type, width, height, bit depth, colour type.
    const auto chunkLength = readBigEndian<quint32>(data, PngSignatureSize);
    const auto width = readBigEndian<quint32>(data, PngSignatureSize + 8);
    const auto height = readBigEndian<quint32>(data, PngSignatureSize + 12);
    const auto bitDepth = readLittleEndian<quint8>(data, PngSignatureSize + 16);
    const auto colourType = readLittleEndian<quint8>(data, PngSignatureSize + 17);
    // All five reads must succeed, which needs at least 26 bytes, so the four-byte slice of the
    // chunk type compared afterwards stays within data.
    if (!chunkLength || !width || !height || !bitDepth || !colourType || *chunkLength != 13
        || data.sliced(PngSignatureSize + 4, 4) != QByteArrayView("IHDR"))
        return std::nullopt;
    int channels = 0;
    switch (*colourType) {
    // Grey and palette images have one channel, grey with alpha two, RGB three and RGBA four; any
    // other colour type is refused.
    case 0: case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 2: channels = 3; break;
    case 6: channels = 4; break;
    default: return std::nullopt;
    }
    if (*width == 0 || *height == 0)
        return std::nullopt;
    return IconImage{data, qint64(*width), qint64(*height), channels * *bitDepth, true};
}

std::optional<IconImage> describeBitmap(QByteArrayView data)
{
    // An info header whose height counts the colour rows and the transparency mask rows.
    const auto headerSize = readLittleEndian<quint32>(data, 0);
    const auto width = readLittleEndian<qint32>(data, 4);
    const auto doubledHeight = readLittleEndian<qint32>(data, 8);
    const auto bitsPerPixel = readLittleEndian<quint16>(data, 14);
    const auto compression = readLittleEndian<quint32>(data, 16);
    const auto coloursUsed = readLittleEndian<quint32>(data, 32);
    if (!headerSize || !width || !doubledHeight || !bitsPerPixel || !compression || !coloursUsed
        || *headerSize != InfoHeaderSize || *compression != UncompressedRgb)
        return std::nullopt;
    // The stated height covers the colour rows and the mask rows together, so 64 stands for a
    // 32-row image; a negative stated height ends up refused.
    const qint64 height = *doubledHeight / 2;
    if (*width <= 0 || *width > LargestBitmapSide || height <= 0 || height > LargestBitmapSide)
        return std::nullopt;
    const int bits = *bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    qint64 paletteEntries = 0;
    if (bits <= 8) {
        // Zero colours used means the full palette, so 8 bits gives 256 entries and 4 bits gives
        // 16.
        paletteEntries = *coloursUsed != 0 ? qint64(*coloursUsed) : qint64(1) << bits;
        if (paletteEntries > (qint64(1) << bits))
            return std::nullopt;
    }
    // For example, a 32 by 32 image at 4 bits needs 40 + 16*4 + 16*32 + 4*32 = 744 bytes.
    const qint64 needed = InfoHeaderSize + paletteEntries * 4 + rowBytes(*width, bits) * height
        + rowBytes(*width, 1) * height;
    if (data.size() < needed)
        return std::nullopt;
    // Bytes past the mask are dropped, so the wrapped icon's size field counts exactly the checked
    // data.
    return IconImage{data.first(needed), *width, height, bits, false};
}

// Wraps one bitmap image into an icon of its own whose directory agrees with the image's header,
// so that Qt's icon reader sees sizes that have been checked.
QByteArray singleImageIcon(const IconImage &image)
{
    QByteArray icon(DirectoryHeaderSize + DirectoryEntrySize, '\0');
    uchar *out = reinterpret_cast<uchar *>(icon.data());
    qToLittleEndian<quint16>(1, out + 2); // type: icon
    qToLittleEndian<quint16>(1, out + 4); // one image
    uchar *entry = out + DirectoryHeaderSize;
    // Sides run from 1 to 256, so the modulo changes only 256; every other side fits a byte as it
    // is.
    entry[0] = uchar(image.width % LargestBitmapSide); // 256 is written as 0
    entry[1] = uchar(image.height % LargestBitmapSide);
    // Offset 4 is the plane count, offset 8 the image's byte count, and offset 12 where it starts,
    // right after this 22-byte directory.
    qToLittleEndian<quint16>(1, entry + 4);
    qToLittleEndian<quint16>(quint16(image.bitsPerPixel), entry + 6);
    qToLittleEndian<quint32>(quint32(image.data.size()), entry + 8);
    qToLittleEndian<quint32>(quint32(icon.size()), entry + 12);
    icon.append(image.data.data(), image.data.size());
    return icon;
}

bool isBetter(const IconImage &candidate, const IconImage &best)
{
    const qint64 candidateArea = candidate.width * candidate.height;
    const qint64 bestArea = best.width * best.height;
    // Area decides first, so 48 by 48 at 8 bits beats 32 by 32 at 32 bits; on equal area and depth
    // the earlier image stays.
    if (candidateArea != bestArea)
        return candidateArea > bestArea;
    return candidate.bitsPerPixel > best.bitsPerPixel;
}

} // namespace

app::Error decodeIco(QByteArrayView bytes, QImage *image)
{
    const auto reserved = readLittleEndian<quint16>(bytes, 0);
    const auto type = readLittleEndian<quint16>(bytes, 2);
    const auto count = readLittleEndian<quint16>(bytes, 4);
    // The reserved word must be 0 and the type 1, so cursor files (type 2) and empty directories
    // are refused.
    if (!reserved || !type || !count || *reserved != 0 || *type != 1 || *count == 0)
        return app::makeError(app::InvalidPicture);
    // For example, a directory of 3 entries ends at byte 6 + 48 = 54; every image must start at or
    // after that byte.
    const qint64 directoryEnd = DirectoryHeaderSize + DirectoryEntrySize * *count;
    if (directoryEnd > bytes.size())
        return app::makeError(app::InvalidPicture);

    std::optional<IconImage> best;
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 entry = DirectoryHeaderSize + DirectoryEntrySize * i;
        const auto size = readLittleEndian<quint32>(bytes, entry + 8);
        const auto offset = readLittleEndian<quint32>(bytes, entry + 12);
        // The offset is checked against the size first, so the subtraction cannot go negative and
        // any range running past the end is refused.
        if (!size || !offset || *offset < directoryEnd || *offset > bytes.size()
            || *size > bytes.size() - *offset)
            return app::makeError(app::InvalidPicture);
        const QByteArrayView data = bytes.sliced(*offset, *size);
        const bool png = data.startsWith(QByteArrayView(PngSignature, PngSignatureSize));
        const std::optional<IconImage> described = png ? describePng(data) : describeBitmap(data);
        // A single image that cannot be described refuses the whole file rather than being
        // skipped.
        if (!described)
            return app::makeError(app::InvalidPicture);
        if (!best || isBetter(*described, *best))
            best = described;
    }

    // best is set here because count is at least 1, and each entry either is described or makes
    // the function return.
    if (best->width * best->height > MaxPicturePixels)
        return app::makeError(app::OutOfMemory);
    if (best->png)
        return readWithQt(best->data, "png", image);
    return readWithQt(singleImageIcon(*best), "ico", image);
}

} // namespace photos
