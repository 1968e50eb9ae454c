#include "photos/PictureFile.h"

#include "photos/PictureDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace photos {

namespace {

// No picture within the pixel limit needs a bigger file: four bytes a pixel plus headers.
constexpr qint64 MaxPictureFileBytes = MaxPicturePixels * 4 + 1024 * 1024;

} // namespace

app::Error loadPictureFile(const QString &fullName, PictureFile *out)
{
    const QFileInfo info(fullName);
    if (!info.exists())
        return app::makeError(app::FileNotFound, {fullName});
    if (!info.isFile())
        return app::makeError(app::FileAccess, {fullName});
    if (!info.isReadable())
        return app::makeError(app::PermissionDenied, {fullName});
    if (info.size() > MaxPictureFileBytes)
        return app::makeError(app::OutOfMemory);

    QFile file(fullName);
    if (!file.open(QIODevice::ReadOnly))
        return app::makeError(app::FileAccess, {fullName});
    // The size is read again through the open file: it may have changed since it was looked at.
    const qint64 size = file.size();
    if (size > MaxPictureFileBytes)
        return app::makeError(app::OutOfMemory);
    QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return app::makeError(app::FileAccess, {fullName});

    QImage image;
    if (const app::Error error = decodePicture(bytes, &image))
        return error;
    out->bytes = std::move(bytes);
    out->image = std::move(image);
    return {};
}

} // namespace photos
