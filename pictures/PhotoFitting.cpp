#include "pictures/PhotoFitting.h"

#include "pictures/PhotoBox.h"
#include "pictures/PictureDecoder.h"
#include "pictures/QtImageReading.h"
#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace pictures {

namespace {

// The size the picture is scaled to before it is cropped (Cover) or centred (Contain).
QSize scaledSize(QSize size, PhotoFit fit)
{
    const Qt::AspectRatioMode mode = fit == PhotoFit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    return size.scaled(PhotoBoxSize, mode).expandedTo(QSize(1, 1));
}

qreal scaleFactor(QSize size, PhotoFit fit)
{
    const qreal across = qreal(PhotoBoxSize.width()) / size.width();
    const qreal down = qreal(PhotoBoxSize.height()) / size.height();
    return fit == PhotoFit::Cover ? std::max(across, down) : std::min(across, down);
}

base::Error tooLarge(QSize size)
{
    return base::Error{base::OutOfMemory,
        QStringLiteral("%1 A imagem tem %2 x %3 píxeis (%4 megapíxeis); ajustam-se imagens até %5 megapíxeis.")
            .arg(base::describe(base::OutOfMemory))
            .arg(size.width())
            .arg(size.height())
            .arg(qint64(size.width()) * size.height() / 1'000'000)
            .arg(MaxPhotoPixels / 1'000'000)};
}

base::Error memoryRanOut(QSize size)
{
    return base::Error{base::OutOfMemory,
        QStringLiteral("%1 Faltou memória para ler a imagem de %2 x %3 píxeis.")
            .arg(base::describe(base::OutOfMemory))
            .arg(size.width())
            .arg(size.height())};
}

// Naming the format saves asking every installed reader, which loads them all the first time.
QByteArray formatOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    return {};
}

// A picture no decoder of ours reads, through Qt's readers: decoded straight to the size it is
// fitted at when the reader can (JPEG's scaled decoding, PNG's row by row), turned as its
// orientation tag says.
base::Error readPhotoWithQt(QByteArrayView bytes, PhotoFit fit, QImage *image)
{
    allowLargestPicture();
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return base::makeError(base::InvalidPicture);
    QImageReader reader(&buffer, formatOf(bytes));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        if (stored.isEmpty())
            return base::makeError(base::InvalidPicture);
        if (qint64(stored.width()) * stored.height() > MaxPhotoPixels)
            return tooLarge(stored);
        // The scaled size is the stored picture's, before it is turned upright.
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = sideways ? stored.transposed() : stored;
        const QSize target = scaledSize(upright, fit);
        if (target.width() < upright.width() && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(sideways ? target.transposed() : target);
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) {
        // A picture whose pixels could not be had for want of memory is told as such: tried at
        // the most a reader may take for it, the whole picture at eight bytes a pixel, which a
        // reader without reduced decoding for its kind (16-bit PNG) takes even when asked for less.
        if (stored.isValid() && reader.error() != QImageReader::UnsupportedFormatError
            && QImage(stored, QImage::Format_RGBA64).isNull())
            return memoryRanOut(stored);
        return base::makeError(base::InvalidPicture);
    }
    if (qint64(decoded.width()) * decoded.height() > MaxPhotoPixels)
        return tooLarge(decoded.size());
    *image = std::move(decoded);
    return {};
}

// A picture our decoders read; a metafile is drawn at the scale it is shown at, not scaled from
// its natural size.
base::Error decodeOwnPicture(QByteArrayView bytes, PhotoFit fit, QImage *image)
{
    QImage decoded;
    if (const base::Error error = decodePicture(bytes, &decoded))
        return error;
    if (sniffPictureFormat(bytes) == PictureFormat::Wmf && !decoded.isNull()) {
        QImage drawn;
        if (const base::Error error = decodePicture(bytes, &drawn, scaleFactor(decoded.size(), fit)))
            return error;
        decoded = std::move(drawn);
    }
    *image = std::move(decoded);
    return {};
}

base::Error keepFitted(const QImage &fitted, PictureFile *out)
{
    QByteArray bitmap;
    if (const base::Error error = photoBitmap(fitted, &bitmap))
        return error;
    out->bytes = std::move(bitmap);
    out->image = fitted;
    return {};
}

} // namespace

QImage fitImage(const QImage &picture, PhotoFit fit)
{
    QImage box(PhotoBoxSize, QImage::Format_RGB32);
    box.fill(PhotoBoxBackground);
    if (picture.isNull())
        return box;
    // Counted in pixels, whatever device pixel ratio a metafile was drawn for.
    QImage pixels = picture;
    pixels.setDevicePixelRatio(1.0);
    const QSize size = scaledSize(pixels.size(), fit);
    if (pixels.size() != size)
        pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // After scaling, so that the conversion costs the box's pixels, not the photo's.
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels.convertToColorSpace(QColorSpace::SRgb);
    QPainter painter(&box);
    painter.drawImage(QPoint((PhotoBoxSize.width() - size.width()) / 2, (PhotoBoxSize.height() - size.height()) / 2), pixels);
    painter.end();
    return box;
}

base::Error fitPhoto(QByteArrayView bytes, PhotoFit fit, QImage *fitted)
{
    QImage picture;
    const base::Error error = sniffPictureFormat(bytes) == PictureFormat::Unknown ? readPhotoWithQt(bytes, fit, &picture)
                                                                                  : decodeOwnPicture(bytes, fit, &picture);
    if (error)
        return error;
    *fitted = fitImage(picture, fit);
    return {};
}

base::Error photoBitmap(const QImage &fitted, QByteArray *bitmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // In memory, only a failed allocation fails.
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "bmp").write(fitted.convertToFormat(QImage::Format_RGB888)))
        return base::makeError(base::OutOfMemory);
    *bitmap = std::move(bytes);
    return {};
}

base::Error takePhoto(const QByteArray &bytes, PictureFile *out, qreal devicePixelRatio)
{
    if (sniffPictureFormat(bytes) != PictureFormat::Unknown) {
        QImage image;
        if (const base::Error error = decodePicture(bytes, &image, devicePixelRatio))
            return error;
        out->bytes = bytes;
        out->image = std::move(image);
        return {};
    }
    QImage fitted;
    if (const base::Error error = fitPhoto(bytes, PhotoFit::Cover, &fitted))
        return error;
    return keepFitted(fitted, out);
}

base::Error takePhoto(const QImage &image, PictureFile *out)
{
    return keepFitted(fitImage(image, PhotoFit::Cover), out);
}

} // namespace pictures
