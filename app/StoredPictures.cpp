#include "app/StoredPictures.h"

#include "pictures/PictureDecoder.h"

#include <QResource>

namespace app {

namespace {

// Read by the program's own decoders, where they lie in the binary (they are stored
// uncompressed): Qt's readers would first load every image plugin installed.
QImage decodeResource(const QString &path)
{
    QImage image;
    pictures::decodePicture(QResource(path).uncompressedData(), &image);
    return image;
}

} // namespace

const QImage &StoredPictures::background()
{
    static const QImage image = decodeResource(QStringLiteral(":/resources/background.bmp"));
    return image;
}

const QImage &StoredPictures::windowIcon()
{
    static const QImage image = decodeResource(QStringLiteral(":/resources/zylcrew.ico"));
    return image;
}

} // namespace app
