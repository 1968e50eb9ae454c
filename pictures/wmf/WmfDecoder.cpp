/*
 * Parses a metafile with WmfParser, works out its natural size, and plays it with WmfPlayer onto a
 * transparent premultiplied ARGB canvas. The natural size comes from a placeable file's bounds and
 * units per inch, or else from the frame WmfPlayer::frame finds. Both pass through boundedSize,
 * which also bounds the device canvas once the device pixel ratio is applied. The canvas's own
 * pixel ratio is then set so that the drawing covers it at the natural size.
 */
#include "pictures/wmf/WmfDecoder.h"

#include "pictures/dib/PictureLimits.h"
#include "pictures/wmf/WmfParser.h"
#include "pictures/wmf/WmfPlayer.h"

#include <QtMath>

#include <algorithm>

namespace pictures {

namespace {

QSize boundedSize(qreal width, qreal height)
{
    width = qAbs(width);
    height = qAbs(height);
    // The negated test also rejects NaN; a side under half a unit would round to nothing.
    if (!(width >= 0.5 && height >= 0.5))
        return {};
    // The scale never enlarges. For example, 65536 x 16384 gives a side scale of 0.5 and a pixel
    // scale of sqrt(2^26 / 2^30) = 0.25, so the result is 16384 x 4096.
    const qreal scale = std::min({1.0, MaxMetafileCanvasSide / width, MaxMetafileCanvasSide / height, qSqrt(MaxMetafileCanvasPixels / (width * height))});
    // qMax keeps a very thin side at one pixel after rounding.
    return QSize(qMax(1, qRound(width * scale)), qMax(1, qRound(height * scale)));
}

QSize naturalSize(const WmfDocument &document)
{
    if (document.placeable) {
        // For example, 1440 units per inch and a width of 1440 units give 96 pixels.
        const qreal perInch = 96.0 / document.unitsPerInch;
        return boundedSize(document.bounds.width() * perInch, document.bounds.height() * perInch);
    }
    const std::optional<QRectF> frame = WmfPlayer::frame(document);
    return frame ? boundedSize(frame->width(), frame->height()) : QSize();
}

} // namespace

bool looksLikeWmf(QByteArrayView bytes)
{
    return WmfParser::hasHeader(bytes);
}

QSize wmfNaturalSize(QByteArrayView bytes)
{
    const std::optional<WmfDocument> document = WmfParser::parse(bytes);
    return document ? naturalSize(*document) : QSize();
}

base::Error decodeWmf(QByteArrayView bytes, QImage *image, qreal devicePixelRatio)
{
    const std::optional<WmfDocument> document = WmfParser::parse(bytes);
    // A null output pointer is reported as InvalidPicture too.
    if (!document || !image)
        return base::makeError(base::InvalidPicture);
    const QSize natural = naturalSize(*document);
    if (natural.isEmpty())
        return base::makeError(base::InvalidPicture);
    // A non-finite or non-positive ratio counts as 1, and any ratio is capped at 8.
    const qreal ratio = (qIsFinite(devicePixelRatio) && devicePixelRatio > 0) ? qMin(devicePixelRatio, 8.0) : 1.0;
    // The device image obeys the same ceiling; a smaller ratio keeps the natural size.
    const QSize device = boundedSize(natural.width() * ratio, natural.height() * ratio);
    QImage canvas(device, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return base::makeError(base::InvalidPicture);
    // When boundedSize shrank the device image, the ratio actually reached is used instead. For
    // example, natural 8000 x 8000 at ratio 2 asks for 16000 x 16000, which scales by 0.512 to
    // 8192 x 8192, so the canvas ratio is 8192 / 8000 = 1.024.
    const bool capped = device.width() != qRound(natural.width() * ratio);
    canvas.setDevicePixelRatio(capped ? qreal(device.width()) / natural.width() : ratio);
    canvas.fill(Qt::transparent);
    if (!WmfPlayer::play(*document, canvas))
        return base::makeError(base::InvalidPicture);
    *image = canvas;
    return {};
}

} // namespace pictures
