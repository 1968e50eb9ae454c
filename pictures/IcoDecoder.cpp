/*
 * Reads an icon directory, checks each entry's byte range, and has each image described by its own
 * contents: a PNG by its IHDR chunk, anything else by Dib::fromIcon. The best image is chosen by
 * area, then by bits per pixel, and the first of equal images is kept. Only the chosen image is
 * checked against the pixel limit. It is then decoded, a PNG through Qt's reader and a bitmap
 * through Dib.
 */
#include "pictures/IcoDecoder.h"

#include "base/ByteReader.h"
#include "pictures/QtImageReading.h"
#include "pictures/dib/Dib.h"
#include "pictures/dib/PictureLimits.h"

#include <optional>
#include <variant>

namespace pictures {

namespace {

constexpr qint64 DirectoryHeaderSize = 6;
constexpr qint64 DirectoryEntrySize = 16;
constexpr QByteArrayView PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr quint32 PngHeaderChunkLength = 13;

struct PngImage {
    QByteArrayView data;
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
};

// One image of the icon, described by its own header rather than by the directory, which
// writers often fill in wrongly.
using IconImage = std::variant<PngImage, Dib>;

// Refuses bytes too short for the IHDR fields, a first chunk that is not a 13-byte IHDR, and a
// zero side or one over MaxPngSide. Bits per pixel is channels times bit depth: colour type 6 at
// depth 8 gives 4 × 8 = 32.
std::optional<PngImage> describePng(QByteArrayView data)
{
    // The first chunk of a PNG is IHDR: length, type, width, height, bit depth, colour type.
    const qint64 chunk = PngSignature.size();
    const auto length = base::readBigEndian<quint32>(data, chunk);
    const auto width = base::readBigEndian<quint32>(data, chunk + 8);
    const auto height = base::readBigEndian<quint32>(data, chunk + 12);
    const auto bitDepth = base::readLittleEndian<quint8>(data, chunk + 16);
    const auto colourType = base::readLittleEndian<quint8>(data, chunk + 17);
    // The IHDR type is compared only after the reads above succeeded, so the slice stays within
    // data.
    if (!length || !width || !height || !bitDepth || !colourType || *length != PngHeaderChunkLength
        || data.sliced(chunk + 4, 4) != QByteArrayView("IHDR") || *width == 0 || *height == 0
        || *width > MaxPngSide || *height > MaxPngSide)
        return std::nullopt;
    int channels = 0;
    switch (*colourType) {
    case 0: case 3: channels = 1; break; // grey, palette
    case 4: channels = 2; break;         // grey and alpha
    case 2: channels = 3; break;         // RGB
    case 6: channels = 4; break;         // RGB and alpha
    default: return std::nullopt;
    }
    return PngImage{data, *width, *height, channels * *bitDepth};
}

std::optional<IconImage> describe(QByteArrayView data)
{
    if (data.startsWith(PngSignature)) {
        if (const auto png = describePng(data))
            return *png;
        return std::nullopt;
    }
    Dib bitmap;
    // A set error from fromIcon drops the entry, and with it the whole icon.
    if (Dib::fromIcon(data, &bitmap))
        return std::nullopt;
    return bitmap;
}

// Both kinds multiply their sides in 64 bits.
qint64 areaOf(const IconImage &image)
{
    if (const auto *png = std::get_if<PngImage>(&image))
        return png->width * png->height;
    const auto &bitmap = std::get<Dib>(image);
    return qint64(bitmap.width()) * bitmap.height();
}

int depthOf(const IconImage &image)
{
    if (const auto *png = std::get_if<PngImage>(&image))
        return png->bitsPerPixel;
    return std::get<Dib>(image).bitsPerPixel();
}

// Strictly better only, so a tie in area and depth keeps the earlier entry. Area comes first: 48 ×
// 48 at 8 bits beats 32 × 32 at 32 bits.
bool isBetter(const IconImage &candidate, const IconImage &best)
{
    if (areaOf(candidate) != areaOf(best))
        return areaOf(candidate) > areaOf(best);
    return depthOf(candidate) > depthOf(best);
}

} // namespace

bool looksLikeIco(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("\0\0\1\0", 4));
}

base::Error decodeIco(QByteArrayView bytes, QImage *image)
{
    // Empty when there are fewer than 6 bytes. An icon with no images is refused, so best is set
    // once the loop ends.
    const auto count = base::readLittleEndian<quint16>(bytes, 4);
    if (!looksLikeIco(bytes) || !count || *count == 0)
        return base::makeError(base::InvalidPicture);
    // At most 6 + 16 × 65535 bytes, so this cannot overflow, and each entry read below lies inside
    // the checked directory.
    const qint64 directoryEnd = DirectoryHeaderSize + DirectoryEntrySize * *count;
    if (directoryEnd > bytes.size())
        return base::makeError(base::InvalidPicture);

    // Every entry must lie inside the file and describe itself sensibly: an icon that lies about
    // one of its images is refused as a whole.
    std::optional<IconImage> best;
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 entry = DirectoryHeaderSize + DirectoryEntrySize * i;
        const auto size = base::readLittleEndian<quint32>(bytes, entry + 8);
        const auto offset = base::readLittleEndian<quint32>(bytes, entry + 12);
        // The size is compared with the bytes left after the offset, so offset plus size cannot
        // wrap. Offset was checked against the length first, so the subtraction is never negative.
        // An image placed inside the directory is refused.
        if (!size || !offset || *offset < directoryEnd || *offset > bytes.size()
            || *size > bytes.size() - *offset)
            return base::makeError(base::InvalidPicture);
        const std::optional<IconImage> described = describe(bytes.sliced(*offset, *size));
        if (!described)
            return base::makeError(base::InvalidPicture);
        if (!best || isBetter(*described, *best))
            best = described;
    }

    // Every entry either becomes best, replaces it or returns, so best holds a value here. The
    // limit is checked before any pixel memory is taken.
    if (areaOf(*best) > MaxPicturePixels)
        return base::makeError(base::OutOfMemory);
    if (const auto *png = std::get_if<PngImage>(&*best))
        return readWithQt(png->data, "png", image);
    QImage decoded = std::get<Dib>(*best).toImage();
    if (decoded.isNull())
        return base::makeError(base::OutOfMemory);
    *image = std::move(decoded);
    return {};
}

} // namespace pictures
