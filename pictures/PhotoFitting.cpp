#include "pictures/PhotoFitting.h"

#include "pictures/JpegHeader.h"
#include "pictures/PhotoBox.h"
#include "pictures/PictureDecoder.h"
#include "pictures/QtImageReading.h"
#include "pictures/ReducedPngDecoder.h"
#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <new>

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

base::Error tooCostly(QSize size, qint64 cost, const QString &why)
{
    return base::Error{base::OutOfMemory,
        QStringLiteral("%1 %2 A imagem de %3 x %4 píxeis precisaria de %5 MB; ajustam-se imagens que se leiam em %6 MB.")
            .arg(base::describe(base::OutOfMemory), why)
            .arg(size.width())
            .arg(size.height())
            .arg((cost + 1024 * 1024 - 1) / (1024 * 1024))
            .arg(MaxFittingBytes / (1024 * 1024))};
}

base::Error checkPixels(QSize size)
{
    if (size.isEmpty())
        return base::makeError(base::InvalidPicture);
    if (qint64(size.width()) * size.height() > MaxPhotoPixels)
        return tooLarge(size);
    return {};
}

// The part of a picture of size that shows in the box, and the size it is averaged down to
// before fitImage scales and places it: cropped to the box's shape when covering, and never
// larger than that part, so that what is kept follows the box, not the picture.
void reduction(QSize size, PhotoFit fit, QRect *region, QSize *reduced)
{
    if (fit == PhotoFit::Contain) {
        *region = QRect(QPoint(0, 0), size);
        *reduced = scaledSize(size, fit).boundedTo(size);
        return;
    }
    const qreal scale = scaleFactor(size, fit);
    const int width = std::clamp(qRound(PhotoBoxSize.width() / scale), 1, size.width());
    const int height = std::clamp(qRound(PhotoBoxSize.height() / scale), 1, size.height());
    *region = QRect((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    *reduced = PhotoBoxSize.boundedTo(region->size());
}

base::Error readPng(QByteArrayView bytes, PhotoFit fit, std::stop_token stop, QImage *image)
{
    const std::optional<PngHeader> header = readPngHeader(bytes);
    if (!header)
        return base::makeError(base::InvalidPicture);
    if (const base::Error error = checkPixels(header->size))
        return error;
    QRect region;
    QSize reduced;
    reduction(header->size, fit, &region, &reduced);
    return decodeReducedPng(bytes, region, reduced, MaxFittingBytes, std::move(stop), image);
}

// Qt's readers need not say what they allocate; this is the most they may, known from the
// header: a JPEG at the reduced size it is decoded at (four bytes a pixel, twice over for the
// scaling after it) with the whole picture's coefficients if it comes in several scans; another
// kind, decoded whole at its own format's depth.
qint64 readingCost(QByteArrayView bytes, const QImageReader &reader, QSize stored, QSize decoded)
{
    if (reader.format() == "jpeg")
        return qint64(decoded.width()) * decoded.height() * 8 + jpegWholeScanBytes(bytes);
    const int depth = std::max(32, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
    return qint64(stored.width()) * stored.height() * (depth / 8);
}

// A picture no decoder of ours reads, through Qt's readers: a JPEG decoded straight to near the
// size it is fitted at, turned as its orientation tag says; anything else whole.
base::Error readWithQtReader(QByteArrayView bytes, PhotoFit fit, QImage *image)
{
    setImageReadingLimit();
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return base::makeError(base::InvalidPicture);
    // Naming the format saves asking every installed reader, which loads them all the first time.
    QImageReader reader(&buffer, bytes.startsWith("\xFF\xD8\xFF") ? QByteArray("jpeg") : QByteArray());
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        if (const base::Error error = checkPixels(stored))
            return error;
        // The scaled size is the stored picture's, before it is turned upright.
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = sideways ? stored.transposed() : stored;
        const QSize target = scaledSize(upright, fit);
        const QSize asked = sideways ? target.transposed() : target;
        const bool scaled = target.width() < upright.width() && reader.supportsOption(QImageIOHandler::ScaledSize);
        if (scaled)
            reader.setScaledSize(asked);
        // libjpeg decodes at an eighth, a quarter or a half of each side, the smallest that is
        // not under the size asked for: at most twice it, and no less than an eighth.
        const QSize decoded = scaled
            ? QSize((stored.width() + 7) / 8, (stored.height() + 7) / 8).expandedTo(asked * 2).boundedTo(stored)
            : stored;
        const qint64 cost = readingCost(bytes, reader, stored, decoded);
        if (cost > MaxFittingBytes) {
            const QString why = jpegWholeScanBytes(bytes) > 0
                ? QStringLiteral("Um JPEG progressivo lê-se inteiro antes de se reduzir.")
                : reader.format() == "jpeg" ? QStringLiteral("Um JPEG reduz-se no máximo a um oitavo de cada lado.")
                                            : QStringLiteral("Uma imagem deste tipo lê-se inteira.");
            return tooCostly(stored, cost, why);
        }
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) {
        // A picture whose pixels could not be had for want of memory is told as such.
        if (stored.isValid() && reader.error() != QImageReader::UnsupportedFormatError
            && QImage(stored, QImage::Format_RGBA64).isNull())
            return memoryRanOut(stored);
        return base::makeError(base::InvalidPicture);
    }
    if (const base::Error error = checkPixels(decoded.size()))
        return error;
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
    // Covering, only the part that shows is scaled: a long strip scaled whole would be far
    // larger than the box.
    if (fit == PhotoFit::Cover) {
        QRect region;
        QSize reduced;
        reduction(pixels.size(), fit, &region, &reduced);
        if (region.size() != pixels.size())
            pixels = pixels.copy(region);
    }
    const QSize size = scaledSize(pixels.size(), fit);
    if (pixels.size() != size)
        pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Memory ran out: no box rather than the bare background taken for the picture.
    if (pixels.isNull())
        return {};
    // After scaling, so that the conversion costs the box's pixels, not the photo's.
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels.convertToColorSpace(QColorSpace::SRgb);
    QPainter painter(&box);
    painter.drawImage(QPoint((PhotoBoxSize.width() - size.width()) / 2, (PhotoBoxSize.height() - size.height()) / 2), pixels);
    painter.end();
    return box;
}

base::Error fitPhoto(QByteArrayView bytes, PhotoFit fit, QImage *fitted, std::stop_token stop)
{
    QImage picture;
    base::Error error;
    try {
        if (sniffPictureFormat(bytes) != PictureFormat::Unknown)
            error = decodeOwnPicture(bytes, fit, &picture);
        else if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
            error = readPng(bytes, fit, std::move(stop), &picture);
        else
            error = readWithQtReader(bytes, fit, &picture);
        if (!error) {
            QImage box = fitImage(picture, fit);
            if (box.isNull())
                throw std::bad_alloc();
            *fitted = std::move(box);
        }
    } catch (const std::bad_alloc &) {
        return base::Error{base::OutOfMemory,
            QStringLiteral("%1 Faltou memória para ajustar a imagem.").arg(base::describe(base::OutOfMemory))};
    }
    return error;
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

base::Error takePhoto(const QByteArray &bytes, PictureFile *out, qreal devicePixelRatio, std::stop_token stop)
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
    if (const base::Error error = fitPhoto(bytes, PhotoFit::Cover, &fitted, std::move(stop)))
        return error;
    return keepFitted(fitted, out);
}

} // namespace pictures
