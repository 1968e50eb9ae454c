#include "app/PictureTransfer.h"

#include "pictures/PhotoFitting.h"
#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>

#include <algorithm>

#include <sys/stat.h>

namespace app {

namespace {

base::Error refused(const QString &why)
{
    return base::makeError(base::ClipboardFormat, {why});
}

// The file's name as the system knows it: the address's path with its escapes undone as bytes,
// which need not be UTF-8.
QByteArray nativeName(const QUrl &url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool offersImage(const QMimeData *data)
{
    const QStringList formats = data->formats();
    return data->hasImage() || std::any_of(formats.begin(), formats.end(), [](const QString &format) {
        return format.startsWith(QLatin1StringView("image/"));
    });
}

// The image's own bytes as the data offers them, never decoded here: PNG first, lossless, then
// JPEG, then any other kind of image, in the order offered. An image only this process holds
// (Qt's own type, no bytes) is written as PNG, losing nothing.
QByteArray imageBytes(const QMimeData *data)
{
    const QStringList formats = data->formats();
    for (const QLatin1StringView preferred : {QLatin1StringView("image/png"), QLatin1StringView("image/jpeg")}) {
        if (formats.contains(preferred))
            return data->data(preferred);
    }
    for (const QString &format : formats) {
        if (format.startsWith(QLatin1StringView("image/")))
            return data->data(format);
    }
    if (!data->hasImage())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "png"))
        return {};
    return bytes;
}

} // namespace

PictureTransfer::PictureTransfer(const QMimeData *data)
{
    if (!data)
        return;
    m_urls = data->urls();
    // A single local file is read from disk, its bytes kept as they are; any image the data
    // also offers is taken only when there is no such file.
    const bool oneLocalFile = m_urls.size() == 1 && m_urls.front().isLocalFile();
    if (!oneLocalFile && offersImage(data))
        m_imageBytes = imageBytes(data);
}

bool PictureTransfer::mayHoldPicture(const QMimeData *data)
{
    return data && (data->hasUrls() || offersImage(data));
}

bool PictureTransfer::holdsText(const QMimeData *data)
{
    if (!data)
        return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(),
        [](const QString &format) { return format.startsWith(QLatin1StringView("text/plain")); });
}

base::Error PictureTransfer::take(qreal devicePixelRatio, pictures::PictureFile *out, std::stop_token stop) const
{
    if (m_urls.size() == 1 && m_urls.front().isLocalFile()) {
        const QByteArray name = nativeName(m_urls.front());
        const QString shown = QFile::decodeName(name);
        struct stat status;
        if (::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            return refused(QStringLiteral("'%1' é uma pasta; largue ou cole um ficheiro de imagem.").arg(shown));
        QByteArray bytes;
        base::Error error = pictures::readPictureFile(name, &bytes);
        if (!error)
            error = pictures::takePhoto(bytes, out, devicePixelRatio, std::move(stop));
        if (error)
            error.description = QStringLiteral("'%1': %2").arg(shown, error.description);
        return error;
    }
    if (!m_imageBytes.isEmpty()) {
        // The same ceiling as a file's.
        if (m_imageBytes.size() > pictures::MaxPictureFileBytes)
            return base::Error{base::OutOfMemory,
                QStringLiteral("%1 A imagem colada tem %2 MB; lêem-se imagens até %3 MB.")
                    .arg(base::describe(base::OutOfMemory))
                    .arg(m_imageBytes.size() / (1024 * 1024))
                    .arg(pictures::MaxPictureFileBytes / (1024 * 1024))};
        return pictures::takePhoto(m_imageBytes, out, devicePixelRatio, std::move(stop));
    }
    if (m_urls.size() > 1)
        return refused(QStringLiteral("são %1 ficheiros; largue ou cole um de cada vez.").arg(m_urls.size()));
    if (m_urls.size() == 1)
        return refused(QStringLiteral("'%1' não é um ficheiro deste computador; guarde-o primeiro num disco.")
                           .arg(m_urls.front().toDisplayString()));
    return refused(QStringLiteral("não é uma imagem nem um ficheiro de imagem."));
}

} // namespace app
