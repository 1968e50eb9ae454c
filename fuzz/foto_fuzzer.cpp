// Feeds an arbitrary file as the crew database: the navigator opens it, checks the table,
// walks its first records and each `Foto` is decoded the way the window shows it.
#include "FuzzSupport.h"
#include "crew/RecordNavigator.h"
#include "pictures/PictureDecoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    static QTemporaryDir directory;
    const QString database = directory.filePath(QStringLiteral("stshv11.avm"));
    // A file that claims write-ahead logging leaves side files; each input must start alone.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
    QFile file(database);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    crew::RecordNavigator navigator;
    if (navigator.open(directory.path()))
        return 0;
    for (int step = 0; step < 8 && navigator.current(); ++step) {
        const QByteArray &foto = navigator.current()->foto;
        if (!foto.isEmpty() && fuzz::drawsQuickly(foto)) {
            QImage image;
            // A failed decode leaves the image untouched.
            if (pictures::decodePicture(foto, &image, 1.25) && !image.isNull())
                std::abort();
        }
        const crew::Bookmark before = navigator.current()->bookmark;
        if (navigator.moveNext() || !navigator.current() || navigator.current()->bookmark == before)
            break;
    }
    return 0;
}
