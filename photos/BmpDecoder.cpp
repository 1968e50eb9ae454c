/*
 * Checks a BMP's signature and stated size before handing the bytes to Qt's reader, so a file
 * declaring too many pixels is refused before any pixel memory is taken.
 */
#include "photos/BmpDecoder.h"

#include "photos/LittleEndian.h"
#include "photos/PictureDecoder.h"
#include "photos/QtImageReading.h"

#include <cstdlib>

namespace photos {

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 CoreHeaderSize = 12;

// Width and height as the info header states them, before any pixel is read.
bool readDimensions(QByteArrayView bytes, qint64 *width, qint64 *height)
{
    const auto headerSize = readLittleEndian<quint32>(bytes, FileHeaderSize);
    if (!headerSize)
        return false;
    // A 12-byte core header stores unsigned 16-bit sides at offsets 4 and 6; any other header size
    // is read as signed 32-bit sides at offsets 4 and 8.
    if (*headerSize == CoreHeaderSize) {
        const auto w = readLittleEndian<quint16>(bytes, FileHeaderSize + 4);
        const auto h = readLittleEndian<quint16>(bytes, FileHeaderSize + 6);
        if (!w || !h)
            return false;
        *width = *w;
        *height = *h;
        return true;
    }
    const auto w = readLittleEndian<qint32>(bytes, FileHeaderSize + 4);
    const auto h = readLittleEndian<qint32>(bytes, FileHeaderSize + 8);
    if (!w || !h)
        return false;
    *width = *w;
    *height = std::llabs(qint64(*h)); // negative height: rows stored top-down
    return true;
}

} // namespace

app::Error decodeBmp(QByteArrayView bytes, QImage *image)
{
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return app::makeError(app::InvalidPicture);
    qint64 width = 0;
    qint64 height = 0;
    if (!readDimensions(bytes, &width, &height) || width <= 0 || height <= 0)
        return app::makeError(app::InvalidPicture);
    // Each side is below 2^31 here, so the product cannot overflow qint64.
    if (width * height > MaxPicturePixels)
        return app::makeError(app::OutOfMemory);
    return readWithQt(bytes, "bmp", image);
}

} // namespace photos
