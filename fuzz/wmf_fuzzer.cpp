// Feeds arbitrary bytes to the metafile sniffer, parser and player.
#include "FuzzSupport.h"
#include "pictures/wmf/WmfDecoder.h"
#include "pictures/wmf/WmfParser.h"
#include "pictures/wmf/WmfPlayer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    pictures::looksLikeWmf(bytes);
    const std::optional<pictures::WmfDocument> document = pictures::WmfParser::parse(bytes);
    if (!document)
        return 0;
    // Whatever size a file declares, the player runs on a small canvas so that each input stays quick.
    QImage canvas(48, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(1.25);
    canvas.fill(Qt::transparent);
    pictures::WmfPlayer::play(*document, canvas);
    // The public entry too, for pictures small enough to draw every time.
    const QSize natural = pictures::wmfNaturalSize(bytes);
    if (!natural.isEmpty() && qint64(natural.width()) * natural.height() <= 256 * 256) {
        QImage image;
        // A picture that decodes is never empty.
        if (!pictures::decodeWmf(bytes, &image, 2.0) && image.isNull())
            std::abort();
    }
    return 0;
}
