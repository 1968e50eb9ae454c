/*
 * Renders one text-out record onto the device context's painter. It maps the optional rectangle
 * and fills it when opaque, then decodes the bytes by the font's character set. It sizes and
 * stretches the matched font from the logical height and width, and places each run by the
 * per-byte dx spacing or by the font's own advance. The alignment bits choose the origin (the
 * current position or the record's point), the horizontal shift and the baseline, and with
 * UpdateCp the stored position moves by the advance in logical units. A measuring pass charges
 * only the opaque rectangle's pixels and draws nothing.
 */
#include "pictures/wmf/WmfText.h"

#include "pictures/dib/PictureLimits.h"
#include "pictures/wmf/WmfFontMatcher.h"
#include "pictures/wmf/WmfTextCodec.h"

#include <QFontMetricsF>

namespace pictures {

namespace {

enum TextAlign : quint16 { UpdateCp = 0x0001, HorizontalMask = 0x0006, AlignRight = 0x0002, AlignCenter = 0x0006,
                           VerticalMask = 0x0018, AlignBottom = 0x0008, AlignBaseline = 0x0018 };


} // namespace

void WmfText::draw(WmfDeviceContext &dc, const WmfTextOut &text)
{
    const std::optional<QRectF> rect = text.rect ? std::optional<QRectF>(dc.deviceRect(*text.rect)) : std::nullopt;
    if (!dc.mapped())
        return;
    // A measuring pass charges only the opaque rectangle and returns before any decoding or font
    // metrics are done.
    if (dc.measuring()) {
        if (rect && (text.options & WmfTextOut::Opaque))
            dc.spendPixels(*rect);
        return;
    }
    WmfDeviceContext::State &state = dc.state();
    QPainter &painter = dc.painter();
    dc.applyClip();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opaque fill is made even for an empty string, and it is skipped when spendPixels refuses
    // the area.
    if (rect && (text.options & WmfTextOut::Opaque) && dc.spendPixels(*rect))
        painter.fillRect(*rect, state.bkColor);
    if (text.bytes.isEmpty() || dc.stopped())
        return;

    const WmfFont &wmfFont = state.font;
    WmfTextCodec::Text decoded = WmfTextCodec::decode(text.bytes, wmfFont.charset);
    // Units past MaxMetafileTextUnits are dropped, and byteOfUnit is cut to match so it keeps one
    // entry per remaining unit.
    if (decoded.text.size() > MaxMetafileTextUnits) {
        decoded.text.truncate(MaxMetafileTextUnits);
        decoded.byteOfUnit.resize(MaxMetafileTextUnits);
    }
    QFont font = WmfFontMatcher::match(wmfFont);
    const qreal scaleY = qAbs(dc.transform().m22());
    // Height zero falls back to 16 pixels times the device pixel ratio; otherwise the height's
    // magnitude is scaled by the vertical map scale, e.g. height -12 with m22 of 2 gives 24
    // pixels.
    qreal pixels = wmfFont.height == 0 ? 16 * dc.devicePixelRatio() : qAbs(wmfFont.height) * scaleY;
    // Text under half a pixel tall would round to nothing, so it is not drawn.
    if (pixels < 0.5)
        return;
    font.setPixelSize(qBound(1, qRound(pixels), MaxMetafileFontPixels));
    if (wmfFont.height > 0) {
        // A positive height is the character cell's, which includes the internal leading.
        const qreal cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(qBound(1, qRound(pixels * pixels / cell), MaxMetafileFontPixels));
    }
    const QFontMetricsF metrics(font);
    qreal stretch = 1;
    // A nonzero logical width stretches the glyphs horizontally so the average character width
    // matches it, within 0.01 to 100 times.
    if (wmfFont.width > 0 && metrics.averageCharWidth() > 0)
        stretch = qBound(0.01, dc.deviceLength(wmfFont.width) / metrics.averageCharWidth(), 100.0);

    // Where each character starts along the baseline, in device pixels before rotation.
    const qsizetype units = decoded.text.size();
    QList<qreal> offsets;
    qreal advance = 0;
    if (!text.dx.isEmpty()) {
        // byteStart[b] is the sum of dx over the bytes before b, so a multibyte character starts
        // at its first byte's offset; dx {10, 10, 12} gives starts 0, 10, 20, 32 and an advance of
        // 32.
        QList<qreal> byteStart(text.bytes.size() + 1, 0);
        for (qsizetype b = 0; b < text.bytes.size(); ++b)
            byteStart[b + 1] = byteStart[b] + dc.deviceLength(text.dx[b]);
        offsets.reserve(units);
        for (qsizetype u = 0; u < units; ++u)
            offsets.append(byteStart[decoded.byteOfUnit[u]]);
        advance = byteStart[text.bytes.size()];
    } else {
        // Without dx the advance is the whole string's width times the stretch, and offsets stays
        // empty so the string is drawn in one call.
        advance = metrics.horizontalAdvance(decoded.text) * stretch;
    }

    const QPointF origin = dc.toDevice((state.textAlign & UpdateCp) ? state.position : QPointF(text.at));
    qreal left = 0;
    switch (state.textAlign & HorizontalMask) {
    case AlignRight:
        left = -advance;
        break;
    case AlignCenter:
        left = -advance / 2;
        break;
    default:
        break;
    }
    // Top alignment puts the baseline one ascent below the origin, bottom alignment puts it one
    // descent above, and baseline alignment puts it on the origin.
    qreal baseline = metrics.ascent();
    switch (state.textAlign & VerticalMask) {
    case AlignBottom:
        baseline = -metrics.descent();
        break;
    case AlignBaseline:
        baseline = 0;
        break;
    default:
        break;
    }
    if (state.textAlign & UpdateCp) {
        // The device advance is divided by the horizontal scale to move the logical current
        // position, and centred text leaves the position where it is. A zero scale gives no
        // movement.
        const qreal logicalAdvance = dc.transform().m11() != 0 ? advance / dc.transform().m11() : 0;
        if ((state.textAlign & HorizontalMask) == 0)
            state.position.rx() += logicalAdvance;
        else if ((state.textAlign & HorizontalMask) == AlignRight)
            state.position.rx() -= logicalAdvance;
    }

    const QRectF box(left, baseline - metrics.ascent(), advance, metrics.height());
    QTransform placement;
    placement.translate(origin.x(), origin.y());
    // The escapement is divided by ten into degrees and negated for Qt's rotation direction.
    placement.rotate(-wmfFont.escapement / 10.0);
    // If spendPixels refuses the rotated text box, no glyphs are drawn.
    if (!dc.spendPixels(placement.mapRect(box), false))
        return;

    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    if (rect && (text.options & WmfTextOut::Clipped))
        painter.setClipRect(*rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setTransform(placement, true);
    if (state.bkOpaque)
        painter.fillRect(box, state.bkColor);
    painter.setFont(font);
    painter.setPen(state.textColor);
    // The stretch is applied to the painter, so x positions below are divided by it to land on
    // device pixels.
    painter.scale(stretch, 1);
    if (offsets.isEmpty()) {
        painter.drawText(QPointF(left / stretch, baseline), decoded.text);
    } else {
        // Units that share a start byte, such as a surrogate pair, are drawn together as one run
        // at that byte's offset.
        for (qsizetype u = 0; u < units;) {
            qsizetype next = u + 1;
            while (next < units && decoded.byteOfUnit[next] == decoded.byteOfUnit[u])
                ++next;
            painter.drawText(QPointF((left + offsets[u]) / stretch, baseline), decoded.text.mid(u, next - u));
            u = next;
        }
    }
    painter.restore();
    dc.invalidateClip();
}

} // namespace pictures
