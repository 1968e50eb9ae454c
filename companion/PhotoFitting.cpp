#include "companion/PhotoFitting.h"

#include "base/FileDescriptor.h"
#include "base/InputFile.h"
#include "companion/OutputTarget.h"
#include "pictures/PictureDecoder.h"
#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace companion {

namespace {

qreal fittingScale(QSize size)
{
    return std::min(qreal(PhotoBoxSize.width()) / size.width(), qreal(PhotoBoxSize.height()) / size.height());
}

// libpng tells a broken file on standard error itself, past Qt's message handler; the
// program's own line says it already.
class QuietStandardError
{
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const base::FileDescriptor nothing(open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (m_saved >= 0 && nothing.get() >= 0)
            dup2(nothing.get(), STDERR_FILENO);
    }
    ~QuietStandardError()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int m_saved = -1;
};

base::Error readWithQt(const QByteArray &bytes, QImage *image)
{
    const QuietStandardError quiet;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Photos from a camera are stored sideways with a note on how to turn them.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > pictures::MaxPicturePixels)
        return base::makeError(base::OutOfMemory);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return base::makeError(base::InvalidPicture);
    if (qint64(decoded.width()) * decoded.height() > pictures::MaxPicturePixels)
        return base::makeError(base::OutOfMemory);
    *image = std::move(decoded);
    return {};
}

// Reads a picture file: BMP, ICO and WMF through the editor's loader and within its limits,
// anything else Qt reads (PNG, JPEG, GIF...) through Qt, within the same pixel limit. A
// metafile is drawn at the size that fits the photo box, not scaled from its natural size.
base::Error loadAnyPicture(const QString &path, QImage *image)
{
    QByteArray bytes;
    if (const base::Error error = base::readInput(QFile::encodeName(path), pictures::MaxPictureFileBytes, base::Links::Follow, &bytes))
        return error;
    const pictures::PictureFormat format = pictures::sniffPictureFormat(bytes);
    if (format == pictures::PictureFormat::Unknown)
        return readWithQt(bytes, image);

    QImage decoded;
    if (const base::Error error = pictures::decodePicture(bytes, &decoded))
        return error;
    if (format != pictures::PictureFormat::Wmf || decoded.isNull()) {
        *image = std::move(decoded);
        return {};
    }
    QImage drawn;
    if (const base::Error error = pictures::decodePicture(bytes, &drawn, fittingScale(decoded.size())))
        return error;
    *image = std::move(drawn);
    return {};
}

// Writes image as a 24-bit BMP file into the output begun, and puts it in place whole.
base::Error writeBitmap(const QImage &image, base::OutputFile *file)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        return base::makeError(base::OutOfMemory);
    if (const base::Error error = file->write(bytes))
        return error;
    return file->commit();
}

} // namespace

QImage fitToPhotoBox(const QImage &picture)
{
    QImage box(PhotoBoxSize, QImage::Format_RGB32);
    box.fill(Qt::black);
    if (picture.isNull())
        return box;
    const QSize fitted = picture.size().scaled(PhotoBoxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QRect target(QPoint((PhotoBoxSize.width() - fitted.width()) / 2, (PhotoBoxSize.height() - fitted.height()) / 2), fitted);
    // Counted in pixels, whatever device pixel ratio a metafile was drawn for.
    QImage pixels = picture;
    pixels.setDevicePixelRatio(1.0);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, pixels);
    painter.end();
    return box;
}

base::Error adjustPicture(const QString &input, const QString &output)
{
    // The output is begun first: a name it may not take is told whatever the input is.
    base::OutputFile file;
    if (const base::Error error = createOutput(output, &file))
        return error;
    QImage picture;
    if (const base::Error error = loadAnyPicture(input, &picture))
        return error;
    return writeBitmap(fitToPhotoBox(picture), &file);
}

} // namespace companion
