#include "pictures/QtImageReading.h"

#include "pictures/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures {

namespace {

void allowLargestPicture()
{
    // Four bytes a pixel, plus room for one converted copy of a row.
    constexpr int neededMegabytes = int(MaxPicturePixels * 4 / (1024 * 1024)) + 1;
    static const bool raised = [] {
        const int limit = QImageReader::allocationLimit();
        if (limit != 0 && limit < neededMegabytes)
            QImageReader::setAllocationLimit(neededMegabytes);
        return true;
    }();
    Q_UNUSED(raised);
}

} // namespace

base::Error readWithQt(QByteArrayView bytes, const char *format, QImage *image)
{
    allowLargestPicture();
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
