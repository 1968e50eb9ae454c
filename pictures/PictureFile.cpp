#include "pictures/PictureFile.h"

#include "pictures/PictureDecoder.h"
#include "pictures/dib/PictureLimits.h"

#include <QFile>
#include <QFileInfo>

namespace pictures {

base::Error loadPictureFile(const QString &fullName, PictureFile *out, qreal devicePixelRatio)
{
    const QFileInfo info(fullName);
    if (!info.exists())
        return base::makeError(base::FileNotFound, {fullName});
    if (!info.isFile())
        return base::makeError(base::FileAccess, {fullName});
    if (!info.isReadable())
        return base::makeError(base::PermissionDenied, {fullName});
    if (info.size() > MaxPictureFileBytes)
        return base::makeError(base::OutOfMemory);

    QFile file(fullName);
    if (!file.open(QIODevice::ReadOnly))
        return base::makeError(base::FileAccess, {fullName});
    // The size is read again through the open file: it may have changed since it was looked at.
    const qint64 size = file.size();
    if (size > MaxPictureFileBytes)
        return base::makeError(base::OutOfMemory);
    QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return base::makeError(base::FileAccess, {fullName});

    QImage image;
    if (const base::Error error = decodePicture(bytes, &image, devicePixelRatio))
        return error;
    out->bytes = std::move(bytes);
    out->image = std::move(image);
    return {};
}

} // namespace pictures
