// Feeds arbitrary bytes to the picture loader as the file handler calls it: from a file on disk,
// through sniffing, the BMP, ICO and WMF decoders and the size limits.
#include "FuzzSupport.h"
#include "pictures/PictureFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    static QTemporaryDir directory;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!fuzz::drawsQuickly(bytes))
        return 0;
    const QString fullName = directory.filePath(QStringLiteral("picture.bmp"));
    QFile file(fullName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();

    pictures::PictureFile picture;
    if (pictures::loadPictureFile(QFile::encodeName(fullName), &picture))
        return 0;
    // What "Grava" stores must be the file's exact bytes, and a loaded picture is never empty.
    if (picture.bytes != bytes || picture.image.isNull())
        std::abort();
    return 0;
}
