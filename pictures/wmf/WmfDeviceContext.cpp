/*
 * Holds the drawing state of one metafile play: window origin and extent, map mode, saved states,
 * clip region, pen, brush, and the budgets that stop a play. Every logical coordinate goes through
 * m_transform, which updateTransform rebuilds whenever the map mode, the window or a restore
 * changes it; results are clamped to MaxMetafileDeviceCoordinate. In the Draw pass a QPainter on
 * the image works in raw device pixels; when measuring(), spendPixels only gathers the bounds of
 * content. Drawing code calls preparePainter first, which refuses while unmapped or under R2Nop,
 * brings the clip up to date and sets pen, brush and composition.
 */
#include "pictures/wmf/WmfDeviceContext.h"

namespace pictures {

namespace {

// Values of the pen style's low four bits.
enum PenStyle { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNull = 5 };


// Logical units per inch of the fixed map modes; 0 for every other mode, which updateTransform
// takes to mean the scale comes from the window extent.
qreal unitsPerInch(int mapMode)
{
    switch (mapMode) {
    case WmfDeviceContext::LoMetric:
        return 254.0;
    case WmfDeviceContext::HiMetric:
        return 2540.0;
    case WmfDeviceContext::LoEnglish:
        return 100.0;
    case WmfDeviceContext::HiEnglish:
        return 1000.0;
    case WmfDeviceContext::Twips:
        return 1440.0;
    default:
        return 0.0;
    }
}

// Any raster-op code not listed draws with ordinary source-over blending.
QPainter::CompositionMode compositionFor(int rop2)
{
    switch (rop2) {
    case 2:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3:
        return QPainter::RasterOp_NotSourceAndDestination;
    case 4:
        return QPainter::RasterOp_NotSource;
    case 5:
        return QPainter::RasterOp_SourceAndNotDestination;
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 8:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 10:
        return QPainter::RasterOp_NotSourceXorDestination;
    case 12:
        return QPainter::RasterOp_NotSourceOrDestination;
    case 14:
        return QPainter::RasterOp_SourceOrNotDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Hatch values above 4 all draw a diagonal cross.
Qt::BrushStyle hatchStyle(quint16 hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

} // namespace

WmfDeviceContext::WmfDeviceContext(QImage &image, const QRectF &frame, qreal pixelsPerInch, Pass pass,
                                   const QTransform &fit)
    : m_image(image)
    , m_pass(pass)
    , m_pixelsPerInch(pixelsPerInch)
    , m_fit(fit)
    , m_dpr(image.devicePixelRatio())
    , m_windowOrg(frame.topLeft())
    , m_windowExt(frame.width(), frame.height())
{
    const qint64 pixels = qint64(image.width()) * image.height();
    // For example, a 1000 x 1000 canvas gives 32,000,000, more than the 16 M floor.
    m_pixelsLeft = qMax<qint64>(MinMetafilePaintPixels, MetafilePaintCanvasFactor * pixels);
    if (pass == Pass::Draw) {
        m_painter.begin(&m_image);
        // The painter draws in device pixels; the context does all the mapping itself.
        m_painter.resetTransform();
        // Cancels the image's device pixel ratio; at ratio 2 the device transform scales by 2 and
        // the world transform by 0.5.
        m_painter.setWorldTransform(m_painter.deviceTransform().inverted());
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
    }
    // Sets m_transform and m_mapped before any drawing call reads them.
    updateTransform();
}

void WmfDeviceContext::save()
{
    // Saves beyond MaxMetafileSavedStates are dropped, so a later restore finds fewer states.
    if (m_saved.size() < MaxMetafileSavedStates)
        m_saved.append(Saved{m_state, m_windowOrg, m_windowExt, m_mapMode, m_clip});
}

void WmfDeviceContext::restore(int level)
{
    qsizetype index;
    // A negative level counts back from the top and a positive one from the bottom, starting at 1.
    // With 3 saved, -1 gives index 2 and leaves 2 saved; 1 gives index 0 and empties the stack.
    // Level 0 and out-of-range levels change nothing.
    if (level < 0)
        index = m_saved.size() + level;
    else if (level > 0)
        index = level - 1;
    else
        return;
    if (index < 0 || index >= m_saved.size())
        return;
    const Saved &saved = m_saved[index];
    m_state = saved.state;
    m_windowOrg = saved.windowOrg;
    m_windowExt = saved.windowExt;
    m_mapMode = saved.mapMode;
    m_clip = saved.clip;
    m_saved.resize(index);
    // Makes the next preparePainter hand the restored clip to the painter.
    m_clipDirty = true;
    updateTransform();
}

void WmfDeviceContext::setMapMode(int mode)
{
    m_mapMode = mode;
    updateTransform();
}

void WmfDeviceContext::setWindowOrg(const QPoint &origin)
{
    m_windowOrg = origin;
    updateTransform();
}

void WmfDeviceContext::setWindowExt(const QPoint &extent)
{
    m_windowExt = extent;
    updateTransform();
}

void WmfDeviceContext::offsetWindowOrg(const QPoint &offset)
{
    m_windowOrg += offset;
    updateTransform();
}

void WmfDeviceContext::scaleWindowExt(const WmfScale &scale)
{
    // A zero denominator leaves the extent as it was rather than dividing by zero.
    if (scale.xDenom == 0 || scale.yDenom == 0)
        return;
    // For example, extent (1000, 500) scaled by 1/2 and 3/1 becomes (500, 1500).
    m_windowExt = QPointF(m_windowExt.x() * scale.xNum / scale.xDenom, m_windowExt.y() * scale.yNum / scale.yDenom);
    updateTransform();
}

void WmfDeviceContext::updateTransform()
{
    qreal sx;
    qreal sy;
    const qreal upi = unitsPerInch(m_mapMode);
    if (upi > 0) {
        sx = m_pixelsPerInch / upi;
        // Logical y grows upward in the fixed modes, so the vertical scale is flipped; HiMetric at
        // 96 pixels per inch gives 96 / 2540, about 0.038 pixels a unit.
        sy = -sx;
    } else {
        if (m_windowExt.x() == 0 || m_windowExt.y() == 0) {
            // Drawing is refused until the extent is set, and m_transform keeps its earlier value.
            m_mapped = false;
            return;
        }
        // A negative extent flips that axis.
        sx = m_image.width() / m_windowExt.x();
        sy = m_image.height() / m_windowExt.y();
        if (m_mapMode == Isotropic) {
            // Both axes take the smaller magnitude and keep their signs; an 800 x 400 image with
            // extent 1000 x 1000 gives 0.8 and 0.4, so both become 0.4.
            const qreal s = qMin(qAbs(sx), qAbs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
    }
    // The window origin maps to device 0,0, and m_fit applies after the window mapping.
    m_transform = QTransform(sx, 0, 0, sy, -m_windowOrg.x() * sx, -m_windowOrg.y() * sy) * m_fit;
    // Also catches a fixed mode whose pixels per inch leave the scale zero or non-finite.
    m_mapped = qIsFinite(sx) && qIsFinite(sy) && sx != 0 && sy != 0;
}

QPointF WmfDeviceContext::toDevice(const QPointF &logical) const
{
    const QPointF p = m_transform.map(logical);
    return QPointF(qBound(-MaxMetafileDeviceCoordinate, p.x(), MaxMetafileDeviceCoordinate), qBound(-MaxMetafileDeviceCoordinate, p.y(), MaxMetafileDeviceCoordinate));
}

QRectF WmfDeviceContext::deviceRect(const WmfBox &box) const
{
    return deviceRect(box.left, box.top, box.right, box.bottom);
}

QRectF WmfDeviceContext::deviceRect(qreal left, qreal top, qreal right, qreal bottom) const
{
    // Normalised because a flipped axis puts top below bottom.
    return QRectF(toDevice(QPointF(left, top)), toDevice(QPointF(right, bottom))).normalized();
}

qreal WmfDeviceContext::deviceLength(qreal logical) const
{
    // Every length uses the horizontal scale m11, even when the two axes scale differently.
    return qMin(qAbs(logical * m_transform.m11()), MaxMetafileDeviceCoordinate);
}

QRegion WmfDeviceContext::deviceRegion(const QRegion &logical) const
{
    QRegion result;
    for (const QRect &rect : logical)
        result += deviceRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1).toRect();
    return result;
}

QColor WmfDeviceContext::color(WmfColorRef color) const
{
    const quint32 value = color.value;
    // A top byte of 0x01 marks a palette index in the low 16 bits, and an index past the palette
    // gives black. Otherwise the low byte is red, so 0x00FF8000 gives red 0, green 0x80, blue
    // 0xFF.
    if ((value >> 24) == 0x01) {
        const int index = value & 0xFFFF;
        return index < m_state.palette.size() ? QColor(m_state.palette[index]) : QColor(Qt::black);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void WmfDeviceContext::clipRect(const WmfBox &box, bool exclude)
{
    if (!m_mapped)
        return;
    const QRect rect = deviceRect(box).toRect();
    // With no clip yet, the whole image is the starting region.
    const QRegion current = m_clip.value_or(QRegion(m_image.rect()));
    m_clip = exclude ? current.subtracted(rect) : current.intersected(rect);
    m_clipDirty = true;
}

void WmfDeviceContext::selectClipRegion(const WmfRegion *region)
{
    // A null region, or an unmapped transform, removes the clip.
    if (region && m_mapped)
        m_clip = deviceRegion(region->region);
    else
        m_clip.reset();
    m_clipDirty = true;
}

void WmfDeviceContext::offsetClip(const QPoint &offset)
{
    if (!m_clip || !m_mapped)
        return;
    // The offset takes only the axis scales, not m_fit's translation; it is clamped and rounded,
    // and the moved clip is kept inside the image.
    const int dx = qRound(qBound(-MaxMetafileDeviceCoordinate, offset.x() * m_transform.m11(), MaxMetafileDeviceCoordinate));
    const int dy = qRound(qBound(-MaxMetafileDeviceCoordinate, offset.y() * m_transform.m22(), MaxMetafileDeviceCoordinate));
    m_clip = m_clip->translated(dx, dy).intersected(m_image.rect());
    m_clipDirty = true;
}

void WmfDeviceContext::applyClip()
{
    // The painter is only touched when the clip changed.
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    if (m_clip)
        m_painter.setClipRegion(*m_clip);
    else
        m_painter.setClipping(false);
}

bool WmfDeviceContext::spendPoints(qint64 count)
{
    // Over budget, nothing is spent and the whole play stops.
    if (count > m_pointsLeft) {
        m_stopped = true;
        return false;
    }
    m_pointsLeft -= count;
    return true;
}

bool WmfDeviceContext::spendPixels(const QRectF &deviceBounds, bool content)
{
    if (measuring()) {
        if (content)
            m_content = m_content.isNull() ? deviceBounds : m_content.united(deviceBounds);
        // Returns false so the caller draws nothing while measuring.
        return false;
    }
    const QRectF visible = deviceBounds.intersected(QRectF(0, 0, m_image.width(), m_image.height()));
    // Each side gains one and each call costs at least one, so off-canvas drawings still use up
    // the budget; a 10 x 20 visible area costs 1 + 11 x 21 = 232.
    const qint64 cost = 1 + qint64(visible.width() + 1) * qint64(visible.height() + 1);
    if (cost > m_pixelsLeft) {
        m_stopped = true;
        return false;
    }
    m_pixelsLeft -= cost;
    return true;
}

bool WmfDeviceContext::takeBitmapPixels(qint64 pixels)
{
    // Unlike the other budgets, running out does not stop the play.
    if (pixels > m_bitmapPixelsLeft)
        return false;
    m_bitmapPixelsLeft -= pixels;
    return true;
}

QPen WmfDeviceContext::pen() const
{
    const WmfPen &pen = m_state.pen;
    const int style = pen.style & 0x0F;
    if (style == PenNull)
        return Qt::NoPen;
    // A pen is at least one device pixel, or one device-independent pixel when the ratio is
    // larger.
    const qreal width = qMax(deviceLength(pen.width), qMax<qreal>(1, m_dpr));
    QPen result(m_state.rop2 == R2Black ? QColor(Qt::black) : m_state.rop2 == R2White ? QColor(Qt::white) : pen.color,
                qMin(width, MaxMetafilePenPixels));
    // Dashes apply only to thin pens, as on the original devices.
    if (pen.width <= 1) {
        switch (style) {
        case PenDash:
            result.setStyle(Qt::DashLine);
            break;
        case PenDot:
            result.setStyle(Qt::DotLine);
            break;
        case PenDashDot:
            result.setStyle(Qt::DashDotLine);
            break;
        case PenDashDotDot:
            result.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
    }
    // Bits 8 to 11 pick the end cap, bits 12 to 15 below the join; any other value is round.
    switch (pen.style & 0x0F00) {
    case 0x0100:
        result.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        result.setCapStyle(Qt::FlatCap);
        break;
    default:
        result.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (pen.style & 0xF000) {
    case 0x1000:
        result.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        result.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        result.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return result;
}

QBrush WmfDeviceContext::brush(const WmfBrush &brush) const
{
    // An invalid colour means R2Black and R2White do not apply.
    const QColor forced = m_state.rop2 == R2Black ? QColor(Qt::black) : m_state.rop2 == R2White ? QColor(Qt::white) : QColor();
    switch (brush.style) {
    case WmfBrush::Null:
        return Qt::NoBrush;
    case WmfBrush::Hatched:
        return QBrush(forced.isValid() ? forced : brush.color, hatchStyle(brush.hatch));
    case WmfBrush::Pattern:
    case WmfBrush::DibPattern:
    case WmfBrush::DibPatternPt:
        // A pattern brush falls back to a solid colour when it has no image or a colour is forced.
        if (!brush.pattern.isNull() && !forced.isValid()) {
            QBrush result(brush.pattern);
            // The painter works in device pixels, so the pattern is scaled to keep one pattern
            // pixel per device-independent pixel.
            result.setTransform(QTransform::fromScale(m_dpr, m_dpr));
            return result;
        }
        return QBrush(forced.isValid() ? forced : brush.color);
    default:
        return QBrush(forced.isValid() ? forced : brush.color);
    }
}

bool WmfDeviceContext::preparePainter(bool usePen, bool useBrush)
{
    if (!m_mapped || m_state.rop2 == R2Nop)
        return false;
    applyClip();
    const QPainter::CompositionMode mode = compositionFor(m_state.rop2);
    m_painter.setCompositionMode(mode);
    m_painter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    m_painter.setPen(usePen ? pen() : QPen(Qt::NoPen));
    m_painter.setBrush(useBrush ? brush(m_state.brush) : QBrush(Qt::NoBrush));
    // Pins patterns and hatches to device 0,0 so their tiles line up across shapes.
    m_painter.setBrushOrigin(0, 0);
    m_painter.setBackground(m_state.bkColor);
    // Hatch gaps show the background colour in opaque mode.
    m_painter.setBackgroundMode(m_state.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    return true;
}

} // namespace pictures
