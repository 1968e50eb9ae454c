#include "app/StoredPictures.h"

#include "pictures/PictureDecoder.h"

#include <QResource>

namespace app {

namespace {

// Read by the program's own decoders, where they lie in the binary (they are stored
// uncompressed): Qt's readers would first load every image plugin installed. They are made
// at build time and checked by the tests, so a failure can only leave the picture empty.
QImage decodeResource(const QString &path)
{
    QImage image;
    if (pictures::decodePicture(QResource(path).uncompressedData(), &image))
        return {};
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
