/*
 * Checks the "BM" signature and the pixel-data offset in the 14-byte file header, then hands
 * everything after that header to Dib with the offset made relative to the slice.
 */
#include "pictures/BmpDecoder.h"

#include "base/ByteReader.h"
#include "pictures/dib/Dib.h"

namespace pictures {

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 PixelOffsetField = 10;

} // namespace

bool looksLikeBmp(QByteArrayView bytes)
{
    return bytes.startsWith("BM");
}

base::Error decodeBmp(QByteArrayView bytes, QImage *image)
{
    // Empty when the bytes end before offset 14, which also keeps the slice below in range.
    const auto pixelOffset = base::readLittleEndian<quint32>(bytes, PixelOffsetField);
    if (!looksLikeBmp(bytes) || !pixelOffset)
        return base::makeError(base::InvalidPicture);
    Dib dib;
    // An offset of 54, for example, becomes 40 within the slice.
    if (const base::Error error = Dib::fromFile(bytes.sliced(FileHeaderSize), qint64(*pixelOffset) - FileHeaderSize, &dib))
        return error;
    QImage decoded = dib.toImage();
    if (decoded.isNull())
        return base::makeError(base::OutOfMemory);
    *image = std::move(decoded);
    return {};
}

} // namespace pictures
