/*
 * Decodes an already-sniffed format through QImageReader. The allocation limit is raised once for
 * the process, and the reader is held to the named format. The decoded size is checked against
 * MaxPicturePixels before the result replaces *image.
 */
#include "pictures/QtImageReading.h"

#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures {

void setImageReadingLimit()
{
    // A function-local static runs its initialiser once, even when threads call at the same time,
    // so the limit is set a single time.
    static const bool set = [] {
        QImageReader::setAllocationLimit(MaxReaderMegabytes);
        return true;
    }();
    Q_UNUSED(set);
}

base::Error readWithQt(QByteArrayView bytes, const char *format, QImage *image)
{
    setImageReadingLimit();
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return base::makeError(base::InvalidPicture);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // Asking every installed image plugin whether it reads the format would load them all,
    // tens of milliseconds the first time.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return base::makeError(base::InvalidPicture);
    if (qint64(decoded.width()) * decoded.height() > MaxPicturePixels)
        return base::makeError(base::OutOfMemory);
    *image = std::move(decoded);
    return {};
}

} // namespace pictures
