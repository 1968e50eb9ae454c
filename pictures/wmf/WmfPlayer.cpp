/*
 * Plays a parsed metafile onto an image through a WmfDeviceContext. play runs the records twice:
 * first through a measuring context that collects the device bounds of what would be drawn, then
 * through a drawing context whose fit transform scales a drawing that spills past the image back
 * onto it. playRecord dispatches each record by function: state and mapping records change the
 * context, object records go through the object table, shapes and regions through the helpers
 * here, and text and raster records to WmfText and WmfRaster. Each shape helper spends points,
 * then hands its device bounds to spendPixels, then asks preparePainter, and draws only when all
 * three agree.
 */
#include "pictures/wmf/WmfPlayer.h"

#include "pictures/wmf/WmfBitmap.h"
#include "pictures/wmf/WmfRaster.h"
#include "pictures/wmf/WmfText.h"

#include <QPainterPath>
#include <QtMath>

namespace pictures {

namespace {

// A drawing that spills out of the image by more than a small slack is scaled onto it whole.
QTransform fitTransform(const QRectF &content, const QImage &image)
{
    // The slack is 2% of each side: on an 800 by 600 image content may reach 16 pixels past the
    // left or right edge and 12 past the top or bottom before it is refitted.
    const QRectF canvas(0, 0, image.width(), image.height());
    const qreal slackX = canvas.width() * 0.02;
    const qreal slackY = canvas.height() * 0.02;
    // An empty measured content, such as when nothing was drawn, leaves the identity transform.
    if (content.width() > 0 && content.height() > 0 && !canvas.adjusted(-slackX, -slackY, slackX, slackY).contains(content)) {
        const qreal sx = canvas.width() / content.width();
        const qreal sy = canvas.height() / content.height();
        // Each axis is scaled on its own so content fills the canvas exactly: content from x -100
        // to 900 on an 800-wide image gives sx 0.8 and an x offset of 80.
        return QTransform(sx, 0, 0, sy, -content.left() * sx, -content.top() * sy);
    }
    return QTransform();
}

// The angle in degrees, counter-clockwise on screen, at which the line from the
// ellipse's centre towards point meets the ellipse, as QPainterPath::arcTo measures it.
qreal ellipseAngle(const QRectF &rect, const QPointF &point)
{
    const QPointF c = rect.center();
    const qreal rx = qMax(rect.width() / 2, 1e-9);
    const qreal ry = qMax(rect.height() / 2, 1e-9);
    // Dividing by the radii gives the angle on the ellipse's unit circle, which arcTo expects; y
    // is negated because device y grows downwards. For a box 0,0 to 200,100 and point (200, 0) the
    // centre is (100, 50), both ratios are 1, and the angle is 45. The 1e-9 floor keeps a flat box
    // from dividing by zero.
    return qRadiansToDegrees(qAtan2(-(point.y() - c.y()) / ry, (point.x() - c.x()) / rx));
}

} // namespace

std::optional<QRectF> WmfPlayer::frame(const WmfDocument &document)
{
    // A placeable file's frame is its header bounds.
    if (document.placeable)
        return QRectF(document.bounds);
    for (const WmfRecord &record : document.records) {
        // Only the first SETWINDOWEXT record counts: a zero extent on either axis there gives no
        // frame even if a later record sets one, and a negative extent gives a rectangle of
        // negative size.
        if (record.function != wmf::SetWindowExt)
            continue;
        const QPoint extent = std::get<QPoint>(record.fields);
        if (extent.x() != 0 && extent.y() != 0)
            return QRectF(0, 0, extent.x(), extent.y());
        return std::nullopt;
    }
    return std::nullopt;
}

bool WmfPlayer::play(const WmfDocument &document, QImage &image)
{
    if (image.isNull())
        return false;
    // With no frame the mapping starts from a 1 by 1 logical rectangle. For a placeable file an
    // 800-pixel-wide image of a frame 2880 units wide at 1440 units an inch gives 400 pixels an
    // inch.
    const QRectF frame = WmfPlayer::frame(document).value_or(QRectF(0, 0, 1, 1));
    // Fixed map modes: the frame's inches, or 96 pixels an inch for a plain file.
    const qreal pixelsPerInch = document.placeable
        ? image.width() * document.unitsPerInch / qMax<qreal>(1, frame.width())
        : 96 * image.devicePixelRatio();

    // A first pass finds what the records draw; a picture that spills out of its
    // frame is fitted to its drawing instead, as Windows does when it converts a metafile.
    WmfDeviceContext measure(image, frame, pixelsPerInch, WmfDeviceContext::Pass::Measure);
    WmfPlayer(measure).run(document.records);
    // A measuring pass that stops fails the play before anything is drawn.
    if (measure.stopped())
        return false;

    // The drawing pass reuses the same frame and scale, and only adds the fit found from the
    // measured content.
    WmfDeviceContext draw(image, frame, pixelsPerInch, WmfDeviceContext::Pass::Draw,
                          fitTransform(measure.content(), image));
    WmfPlayer(draw).run(document.records);
    return !draw.stopped();
}

// Stopping is checked before each record, so a budget exhausted inside a record ends the run right
// after it.
void WmfPlayer::run(const QList<WmfRecord> &records)
{
    for (const WmfRecord &record : records) {
        if (m_dc.stopped())
            return;
        playRecord(record);
    }
}

void WmfPlayer::playRecord(const WmfRecord &record)
{
    WmfDeviceContext::State &state = m_dc.state();
    const WmfFields &fields = record.fields;
    switch (record.function) {
    case wmf::SaveDc:
        m_dc.save();
        break;
    case wmf::RestoreDc:
        m_dc.restore(std::get<qint16>(fields));
        break;
    case wmf::SetMapMode:
        m_dc.setMapMode(std::get<quint16>(fields));
        break;
    case wmf::SetWindowOrg:
        m_dc.setWindowOrg(std::get<QPoint>(fields));
        break;
    case wmf::SetWindowExt:
        m_dc.setWindowExt(std::get<QPoint>(fields));
        break;
    case wmf::OffsetWindowOrg:
        m_dc.offsetWindowOrg(std::get<QPoint>(fields));
        break;
    case wmf::ScaleWindowExt:
        m_dc.scaleWindowExt(std::get<WmfScale>(fields));
        break;
    case wmf::SetBkMode:
        // Background mode 2 is opaque; any other value makes the background transparent.
        state.bkOpaque = std::get<quint16>(fields) == 2;
        break;
    case wmf::SetBkColor:
        state.bkColor = m_dc.color(std::get<WmfColorRef>(fields));
        break;
    case wmf::SetTextColor:
        state.textColor = m_dc.color(std::get<WmfColorRef>(fields));
        break;
    case wmf::SetTextAlign:
        state.textAlign = std::get<quint16>(fields);
        break;
    case wmf::SetRop2:
        // Out-of-range raster operations are clamped, so 0 becomes 1 and 20 becomes 16.
        state.rop2 = qBound(1, int(std::get<quint16>(fields)), 16);
        break;
    case wmf::SetPolyFillMode:
        // Mode 2 selects the winding rule; any other value keeps odd-even filling.
        state.fillRule = std::get<quint16>(fields) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case wmf::CreatePenIndirect:
    case wmf::CreateBrushIndirect:
    case wmf::CreateFontIndirect:
    case wmf::CreatePalette:
    case wmf::CreatePatternBrush:
    case wmf::DibCreatePatternBrush:
    case wmf::CreateRegion:
        createObject(record);
        break;
    case wmf::SelectObject:
        selectObject(std::get<quint16>(fields));
        break;
    case wmf::SelectPalette:
        selectPalette(std::get<quint16>(fields));
        break;
    case wmf::DeleteObject:
        // Deleting a free or out-of-range index does nothing; the freed index is the first one the
        // next created object takes.
        m_objects.remove(std::get<quint16>(fields));
        break;
    case wmf::MoveTo:
        // The current position stays in logical units; drawLine maps it when it is used.
        state.position = std::get<QPoint>(fields);
        break;
    case wmf::LineTo:
        drawLine(std::get<QPoint>(fields));
        break;
    case wmf::Polygon:
    case wmf::Polyline:
        // Records read with get_if are skipped when their fields hold another alternative.
        if (const auto *points = std::get_if<QPolygon>(&fields))
            drawPolygon(*points, record.function == wmf::Polygon);
        break;
    case wmf::PolyPolygon:
        if (const auto *shape = std::get_if<WmfPolyPolygon>(&fields))
            drawPolyPolygon(*shape);
        break;
    case wmf::Rectangle:
    case wmf::Ellipse:
        drawRectangle(std::get<WmfBox>(fields), record.function == wmf::Ellipse);
        break;
    case wmf::RoundRect:
        drawRoundRect(std::get<WmfRoundRect>(fields));
        break;
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
        drawArc(record.function, std::get<WmfArc>(fields));
        break;
    case wmf::SetPixel:
        setPixel(std::get<WmfPixel>(fields));
        break;
    case wmf::TextOut:
    case wmf::ExtTextOut:
        if (const auto *text = std::get_if<WmfTextOut>(&fields))
            WmfText::draw(m_dc, *text);
        break;
    case wmf::PatBlt:
        WmfRaster::patBlt(m_dc, std::get<WmfBlit>(fields));
        break;
    case wmf::BitBlt:
    case wmf::StretchBlt:
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt:
    case wmf::StretchDib:
        if (const auto *blit = std::get_if<WmfBlit>(&fields))
            WmfRaster::blit(m_dc, *blit);
        break;
    case wmf::IntersectClipRect:
    case wmf::ExcludeClipRect:
        m_dc.clipRect(std::get<WmfBox>(fields), record.function == wmf::ExcludeClipRect);
        break;
    case wmf::SelectClipRegion:
        selectClipRegion(std::get<quint16>(fields));
        break;
    case wmf::OffsetClipRgn:
        m_dc.offsetClip(std::get<QPoint>(fields));
        break;
    case wmf::FillRegion:
    case wmf::PaintRegion:
    case wmf::FrameRegion:
    case wmf::InvertRegion:
        paintRegion(record.function, std::get<WmfRegionPaint>(fields));
        break;
    default:
        // ESCAPE, viewport and palette animation records, and functions this player does not know.
        break;
    }
}

void WmfPlayer::createObject(const WmfRecord &record)
{
    WmfObject object = WmfNoObject{};
    // Only the pen's colour is resolved now, at creation; its style and logical width are kept as
    // they are.
    if (const auto *pen = std::get_if<WmfCreatePen>(&record.fields))
        object = WmfPen{pen->style, pen->width, m_dc.color(pen->color)};
    else if (const auto *brush = std::get_if<WmfCreateBrush>(&record.fields))
        object = createBrush(*brush);
    else if (const auto *font = std::get_if<WmfFont>(&record.fields))
        object = *font;
    else if (const auto *palette = std::get_if<WmfPalette>(&record.fields))
        object = *palette;
    else if (const auto *region = std::get_if<WmfRegion>(&record.fields))
        object = *region;
    // A malformed object still takes its index, so later indexes stay right.
    m_objects.create(std::move(object));
}

WmfBrush WmfPlayer::createBrush(const WmfCreateBrush &create)
{
    WmfBrush brush;
    brush.style = create.style;
    // Only the two bitmap-pattern styles decode a bitmap and spend the bitmap budget.
    switch (create.style) {
    case WmfBrush::DibPattern:
        // A DIB pattern's colours are resolved with the palette selected when the brush is
        // created, not when it is used.
        brush.pattern = WmfBitmap::fromDib(create.bits, create.colorUsage, m_dc.state().palette);
        break;
    case WmfBrush::Pattern:
        // The pattern bitmap is decoded with black and white as its two colours.
        brush.pattern = WmfBitmap::fromBitmap16(create.bits, 32, qRgb(0, 0, 0), qRgb(255, 255, 255));
        break;
    default:
        // Every other style keeps the record's colour and hatch and returns without a bitmap.
        brush.color = m_dc.color(create.color);
        brush.hatch = create.hatch;
        return brush;
    }
    // The pattern's pixels are charged against the bitmap budget: an 8 by 8 pattern takes 64, and
    // a pattern that does not fit is dropped.
    if (!brush.pattern.isNull() && !m_dc.takeBitmapPixels(qint64(brush.pattern.width()) * brush.pattern.height()))
        brush.pattern = QImage();
    // A pattern that failed to decode or was dropped leaves a plain gray colour on the brush.
    if (brush.pattern.isNull())
        brush.color = Qt::gray;
    return brush;
}

void WmfPlayer::selectObject(int index)
{
    // A missing or free index, an empty object or a palette leaves the state unchanged; palettes
    // are selected only by SELECTPALETTE.
    const WmfObject *object = m_objects.at(index);
    if (!object)
        return;
    WmfDeviceContext::State &state = m_dc.state();
    if (const auto *pen = std::get_if<WmfPen>(object))
        state.pen = *pen;
    else if (const auto *brush = std::get_if<WmfBrush>(object))
        state.brush = *brush;
    else if (const auto *font = std::get_if<WmfFont>(object))
        state.font = *font;
    else if (std::holds_alternative<WmfRegion>(*object))
        selectClipRegion(index);
}

void WmfPlayer::selectPalette(int index)
{
    const WmfObject *object = m_objects.at(index);
    // An index that is not a palette leaves the current palette in place.
    if (const auto *palette = object ? std::get_if<WmfPalette>(object) : nullptr)
        m_dc.state().palette = palette->colors;
}

void WmfPlayer::selectClipRegion(int index)
{
    const WmfObject *object = m_objects.at(index);
    // A missing index or any object that is not a region passes null, which removes the clip.
    m_dc.selectClipRegion(object ? std::get_if<WmfRegion>(object) : nullptr);
}

void WmfPlayer::drawLine(const QPoint &to)
{
    WmfDeviceContext::State &state = m_dc.state();
    const QPointF a = m_dc.toDevice(state.position);
    const QPointF b = m_dc.toDevice(to);
    // The position moves to the end point even when nothing is drawn, so the next LINETO starts
    // there.
    state.position = to;
    // The bounds are normalized because the end may lie left of or above the start; lines use the
    // pen only.
    if (m_dc.spendPoints(2) && m_dc.spendPixels(QRectF(a, b).normalized()) && m_dc.preparePainter(true, false))
        m_dc.painter().drawLine(a, b);
}

void WmfPlayer::drawPolygon(const QPolygon &points, bool closed)
{
    // The point budget is spent before the device copy is built, so an over-budget polygon
    // allocates nothing.
    if (!m_dc.spendPoints(points.size()))
        return;
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const QPoint &point : points)
        polygon.append(m_dc.toDevice(point));
    // A polyline is stroked only; a polygon is stroked and filled.
    if (!m_dc.spendPixels(polygon.boundingRect()) || !m_dc.preparePainter(true, closed))
        return;
    if (closed)
        m_dc.painter().drawPolygon(polygon, m_dc.state().fillRule);
    else
        m_dc.painter().drawPolyline(polygon);
}

void WmfPlayer::drawPolyPolygon(const WmfPolyPolygon &shape)
{
    qsizetype total = 0;
    for (const QPolygon &points : shape.polygons)
        total += points.size();
    if (!m_dc.spendPoints(total))
        return;
    QPainterPath path;
    // Under odd-even filling a ring inside another leaves a hole; under winding it depends on the
    // rings' directions.
    path.setFillRule(m_dc.state().fillRule);
    for (const QPolygon &points : shape.polygons) {
        QPolygonF polygon;
        polygon.reserve(points.size());
        for (const QPoint &point : points)
            polygon.append(m_dc.toDevice(point));
        // Empty rings are skipped, and each ring is closed so its outline is stroked back to its
        // first point.
        if (!polygon.isEmpty()) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    }
    if (!m_dc.spendPixels(path.controlPointRect()) || !m_dc.preparePainter(true, true))
        return;
    m_dc.painter().drawPath(path);
}

void WmfPlayer::drawRectangle(const WmfBox &box, bool ellipse)
{
    // An ellipse is inscribed in the same device rectangle a rectangle would fill.
    const QRectF rect = m_dc.deviceRect(box);
    if (!m_dc.spendPoints(4) || !m_dc.spendPixels(rect) || !m_dc.preparePainter(true, true))
        return;
    if (ellipse)
        m_dc.painter().drawEllipse(rect);
    else
        m_dc.painter().drawRect(rect);
}

void WmfPlayer::drawRoundRect(const WmfRoundRect &shape)
{
    const QRectF rect = m_dc.deviceRect(shape.box);
    if (!m_dc.spendPoints(4) || !m_dc.spendPixels(rect) || !m_dc.preparePainter(true, true))
        return;
    // The corner sizes are the full widths of the corner ellipse, so they are halved, then capped
    // at half the rectangle: on a 100 by 40 rectangle a 60-pixel corner gives radii 30 and 20.
    const qreal rx = qMin(m_dc.deviceLength(shape.cornerWidth) / 2, rect.width() / 2);
    // The vertical radius scales by the mapping's vertical factor, clamped to
    // MaxMetafileDeviceCoordinate before halving.
    const qreal ry = qMin(qMin(qAbs(shape.cornerHeight * m_dc.transform().m22()), MaxMetafileDeviceCoordinate) / 2,
                          rect.height() / 2);
    m_dc.painter().drawRoundedRect(rect, rx, ry);
}

void WmfPlayer::drawArc(quint16 function, const WmfArc &arc)
{
    const QPointF end = m_dc.toDevice(arc.end);
    const QPointF start = m_dc.toDevice(arc.start);
    const QRectF rect = m_dc.deviceRect(arc.box);
    // An empty box draws nothing and spends no budget.
    if (rect.isEmpty() || !m_dc.spendPoints(8))
        return;
    const qreal startAngle = ellipseAngle(rect, start);
    // The sweep runs counter-clockwise from start to end: a start at 90 and an end at 0 give -90,
    // which becomes 270.
    qreal sweep = ellipseAngle(rect, end) - startAngle;
    // Counter-clockwise from start to end; equal points make the whole ellipse.
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie joins the arc's ends to the centre, a chord joins them to each other, and a plain arc
    // stays open and is drawn without the brush.
    if (function == wmf::Pie) {
        path.moveTo(rect.center());
        path.arcTo(rect, startAngle, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, startAngle);
        path.arcTo(rect, startAngle, sweep);
        if (function == wmf::Chord)
            path.closeSubpath();
    }
    if (!m_dc.spendPixels(path.boundingRect()) || !m_dc.preparePainter(true, function != wmf::Arc))
        return;
    m_dc.painter().drawPath(path);
}

void WmfPlayer::setPixel(const WmfPixel &pixel)
{
    const QColor color = m_dc.color(pixel.color);
    // The dot is one device-independent pixel, a square of devicePixelRatio device pixels at the
    // mapped point.
    const QRectF dot(m_dc.toDevice(pixel.at), QSizeF(m_dc.devicePixelRatio(), m_dc.devicePixelRatio()));
    // This path skips preparePainter, so it checks the mapping itself, then applies the clip and
    // resets the composition mode another operation may have left.
    if (!m_dc.mapped() || !m_dc.spendPoints(1) || !m_dc.spendPixels(dot))
        return;
    m_dc.applyClip();
    m_dc.painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_dc.painter().fillRect(dot, color);
}

void WmfPlayer::paintRegion(quint16 function, const WmfRegionPaint &paint)
{
    const WmfObject *regionObject = m_objects.at(paint.region);
    const auto *region = regionObject ? std::get_if<WmfRegion>(regionObject) : nullptr;
    // A missing region, or one that is not a region object, draws nothing.
    if (!region || !m_dc.mapped())
        return;
    QPainterPath path;
    path.addRegion(m_dc.deviceRegion(region->region));
    if (!m_dc.spendPixels(path.controlPointRect()))
        return;
    QPainter &painter = m_dc.painter();
    m_dc.applyClip();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Antialiasing is turned off so the region's pixel-aligned edges cover whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (function) {
    case wmf::PaintRegion:
        // PAINTREGION uses the selected brush; FILLREGION and FRAMEREGION use the brush object the
        // record names.
        painter.fillPath(path, m_dc.brush(m_dc.state().brush));
        break;
    case wmf::InvertRegion:
        // Filling black under the not-destination operation inverts every pixel in the region; the
        // composition mode is then put back.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillPath(path, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    default: {
        const WmfObject *brushObject = m_objects.at(paint.brush);
        const auto *brush = brushObject ? std::get_if<WmfBrush>(brushObject) : nullptr;
        // A missing brush object draws nothing, though the region's pixels were already counted.
        if (!brush)
            break;
        if (function == wmf::FillRegion) {
            painter.fillPath(path, m_dc.brush(*brush));
        } else {
            // The frame is at least one device-independent pixel wide and is stroked centred on
            // the region's outline.
            const qreal width = qMax(m_dc.deviceLength(paint.frameWidth), m_dc.devicePixelRatio());
            painter.strokePath(path, QPen(m_dc.brush(*brush), width));
        }
        break;
    }
    }
}

} // namespace pictures
