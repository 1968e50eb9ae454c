/*
 * Creates the one QGuiApplication every target needs, and bounds metafile drawing by its natural
 * size.
 */
#include "FuzzSupport.h"

#include "pictures/wmf/WmfDecoder.h"

#include <QGuiApplication>

namespace fuzz {

void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "zylcrew_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *application = [] {
        // Set before construction, because the platform plugin is chosen when the application is
        // made.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(application);
}

bool drawsQuickly(QByteArrayView bytes)
{
    if (!pictures::looksLikeWmf(bytes))
        return true;
    const QSize natural = pictures::wmfNaturalSize(bytes);
    // Multiplied as qint64 to avoid int overflow; 512 × 512 = 262144 passes, 513 × 512 does not.
    return qint64(natural.width()) * natural.height() <= 512 * 512;
}

} // namespace fuzz
