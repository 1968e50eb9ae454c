/*
 * Draws PATBLT and the bitmap records onto the device context's image. `blit` maps the
 * destination's two corners to device space and charges the area against the painted-pixel
 * estimate. It decodes the bitmap, charges its decoded pixels, and crops and mirrors the source
 * rectangle before calling `transfer`. `transfer` draws SRCCOPY straight through QPainter. For any
 * other operation it first scales the source into a device-sized image, then hands it to
 * `rasterOperation`. `rasterOperation` reads back the covered image pixels, combines them with the
 * source and the selected brush through `WmfRasterOp::combine`, and writes the result back.
 */
#include "pictures/wmf/WmfRaster.h"

#include "pictures/wmf/WmfBitmap.h"
#include "pictures/wmf/WmfRasterOp.h"

namespace pictures {

namespace {

// Applies rop over area in device pixels, with source (area's size, or null) and the selected brush.
void rasterOperation(WmfDeviceContext &dc, const QRect &area, const QImage &source, quint32 rop)
{
    // Cropping to the image gives the destination copy, the source part and the pattern the same
    // size; an area wholly off the image draws nothing.
    const QRect target = area.intersected(dc.image().rect());
    if (target.isEmpty())
        return;
    QPainter &painter = dc.painter();
    dc.applyClip();
    const quint8 function = WmfRasterOp::function(rop);
    const QRectF targetF(target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The target is a whole-pixel rectangle, and the combined pixels must land there exactly,
    // without edge blending.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // PATCOPY is the brush alone, so it is filled directly, with the brush origin at the image's
    // top-left.
    if (rop == WmfRasterOp::PatCopy) {
        painter.setBrushOrigin(0, 0);
        painter.fillRect(targetF, dc.brush(dc.state().brush));
        return;
    }
    if (rop == WmfRasterOp::Blackness || rop == WmfRasterOp::Whiteness) {
        painter.fillRect(targetF, rop == WmfRasterOp::Blackness ? Qt::black : Qt::white);
        return;
    }
    QImage pattern;
    if (WmfRasterOp::usesPattern(function)) {
        pattern = QImage(target.size(), QImage::Format_RGB32);
        pattern.fill(Qt::white);
        QPainter brushPainter(&pattern);
        // Offsetting by the target's corner keeps the pattern aligned with the image origin, as in
        // PATCOPY: for a target at (10,5) the origin is (-10,-5), so pattern pixel (0,0) is the
        // brush at image pixel (10,5).
        brushPainter.setBrushOrigin(-target.topLeft());
        brushPainter.fillRect(pattern.rect(), dc.brush(dc.state().brush));
    }
    QImage sourcePart;
    // The source has the area's size, so the crop is shifted into its coordinates: an area
    // starting at x=-4 whose target starts at x=0 takes the source from x=4.
    if (!source.isNull())
        sourcePart = source.copy(target.translated(-area.topLeft()));
    const QImage result = WmfRasterOp::combine(dc.image().copy(target), sourcePart, pattern, function);
    // Source composition writes the combined pixels, alpha included, in place of the old ones;
    // SourceOver is restored afterwards for later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(targetF, result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void transfer(WmfDeviceContext &dc, const QRectF &destination, const QImage &source, const QRectF &sourceRect, quint32 rop)
{
    if (rop == WmfRasterOp::SrcCopy) {
        dc.applyClip();
        dc.painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
        dc.painter().drawImage(destination, source, sourceRect);
        return;
    }
    // The aligned rectangle covers every pixel that a fractional destination touches.
    const QRect area = destination.toAlignedRect();
    if (area.intersected(dc.image().rect()).isEmpty())
        return;
    // Scale the source to the device rectangle first, then combine bit by bit.
    QImage scaled(area.size(), QImage::Format_RGB32);
    // Pixels the scaled source leaves uncovered count as black, that is all source bits zero.
    scaled.fill(Qt::black);
    {
        QPainter scaler(&scaled);
        scaler.setRenderHint(QPainter::SmoothPixmapTransform);
        scaler.drawImage(destination.translated(-area.topLeft()), source, sourceRect);
    }
    rasterOperation(dc, area, scaled, rop);
}

} // namespace

void WmfRaster::patBlt(WmfDeviceContext &dc, const WmfBlit &blit)
{
    // Nothing is drawn until the logical-to-device mapping is known.
    if (!dc.mapped())
        return;
    const WmfBlit::Area &to = blit.destination;
    const QRectF rect = dc.deviceRect(to.x, to.y, to.x + to.width, to.y + to.height);
    if (!dc.spendPixels(rect))
        return;
    rasterOperation(dc, rect.toAlignedRect(), QImage(), blit.rop);
}

void WmfRaster::blit(WmfDeviceContext &dc, const WmfBlit &blit)
{
    if (!dc.mapped())
        return;
    const WmfBlit::Area &to = blit.destination;
    // The corners are mapped separately, so a negative extent or a flipping mapping shows up as
    // opposite lying before corner, which the mirroring below uses.
    const QPointF corner = dc.toDevice(QPointF(to.x, to.y));
    const QPointF opposite = dc.toDevice(QPointF(to.x + to.width, to.y + to.height));
    const QRectF destination = QRectF(corner, opposite).normalized();
    if (destination.isEmpty() || !dc.spendPixels(destination))
        return;
    if (blit.bitmap == WmfBlit::NoBitmap) {
        rasterOperation(dc, destination.toAlignedRect(), QImage(), blit.rop);
        return;
    }
    const WmfDeviceContext::State &state = dc.state();
    QImage bitmap = blit.bitmap == WmfBlit::Dib
        ? WmfBitmap::fromDib(blit.bits, blit.colorUsage, state.palette)
        : WmfBitmap::fromBitmap16(blit.bits, 10, state.textColor.rgb(), state.bkColor.rgb());
    if (bitmap.isNull())
        return;
    // The product is taken in 64 bits so that large dimensions cannot overflow; once the
    // bitmap-pixel ceiling is hit, playback stops.
    if (!dc.takeBitmapPixels(qint64(bitmap.width()) * bitmap.height())) {
        dc.stop();
        return;
    }
    const WmfBlit::Area &from = blit.source;
    QRectF sourceRect(from.x, from.y, from.width, from.height);
    // Rows counted from the bottom: in a 100-row bitmap, y=10 with height 20 starts at row 70 from
    // the top.
    if (blit.bottomUpRows)
        sourceRect.moveTop(bitmap.height() - from.y - from.height);
    // The picture is mirrored when exactly one side flips it, that is the destination or a
    // negative source extent; when both flip, they cancel.
    const bool mirrorX = (opposite.x() < corner.x()) != (from.width < 0);
    const bool mirrorY = (opposite.y() < corner.y()) != (from.height < 0);
    sourceRect = sourceRect.normalized().intersected(QRectF(bitmap.rect()));
    if (sourceRect.isEmpty())
        return;
    if (mirrorX || mirrorY) {
        bitmap = bitmap.mirrored(mirrorX, mirrorY);
        // The crop is reflected to match the mirrored bitmap: in a 100-wide bitmap, 10..30 becomes
        // 70..90.
        if (mirrorX)
            sourceRect.moveLeft(bitmap.width() - sourceRect.right());
        if (mirrorY)
            sourceRect.moveTop(bitmap.height() - sourceRect.bottom());
    }
    transfer(dc, destination, bitmap, sourceRect, blit.rop);
}

} // namespace pictures
