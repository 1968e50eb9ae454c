#include "pictures/PictureFile.h"

#include "base/InputFile.h"
#include "pictures/PictureDecoder.h"
#include "pictures/dib/PictureLimits.h"

namespace pictures {

base::Error readPictureFile(const QByteArray &fullName, QByteArray *bytes)
{
    // Opening never waits: a FIFO or a device put in a listed picture's place is refused at
    // once. A link to a picture is followed, as the lists show it among the files.
    return base::readInput(fullName, MaxPictureFileBytes, base::Links::Follow, bytes);
}

base::Error loadPictureFile(const QByteArray &fullName, PictureFile *out, qreal devicePixelRatio)
{
    QByteArray bytes;
    if (const base::Error error = readPictureFile(fullName, &bytes))
        return error;
    QImage image;
    if (const base::Error error = decodePicture(bytes, &image, devicePixelRatio))
        return error;
    out->bytes = std::move(bytes);
    out->image = std::move(image);
    return {};
}

} // namespace pictures
