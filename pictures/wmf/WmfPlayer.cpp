#include "pictures/wmf/WmfPlayer.h"

#include "pictures/wmf/WmfBitmap.h"
#include "base/ByteReader.h"
#include "pictures/wmf/WmfFontMatcher.h"
#include "pictures/wmf/WmfRasterOp.h"
#include "pictures/wmf/WmfTextCodec.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QtMath>

namespace pictures {

namespace {

enum MapMode { Text = 1, LoMetric = 2, HiMetric = 3, LoEnglish = 4, HiEnglish = 5, Twips = 6, Isotropic = 7, Anisotropic = 8 };
enum PenStyle { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNull = 5 };
enum TextAlign : quint16 { UpdateCp = 0x0001, HorizontalMask = 0x0006, AlignRight = 0x0002, AlignCenter = 0x0006,
                           VerticalMask = 0x0018, AlignBottom = 0x0008, AlignBaseline = 0x0018 };
enum TextOptions : quint16 { EtoOpaque = 0x0002, EtoClipped = 0x0004 };
enum Rop2 { R2Black = 1, R2Nop = 11, R2CopyPen = 13, R2White = 16 };

// Keeps hostile coordinates inside the rasteriser's fixed-point range.
constexpr qreal DeviceLimit = 1 << 20;
constexpr int MaxTextUnits = 8192;
constexpr int MaxFontPixels = 4096;
constexpr qreal MaxPenPixels = 4096;
constexpr int MaxRegionRects = 2000;

qreal unitsPerInch(int mapMode)
{
    switch (mapMode) {
    case LoMetric:
        return 254.0;
    case HiMetric:
        return 2540.0;
    case LoEnglish:
        return 100.0;
    case HiEnglish:
        return 1000.0;
    case Twips:
        return 1440.0;
    default:
        return 0.0;
    }
}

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

// The angle in degrees, counter-clockwise on screen, at which the line from the
// ellipse's centre towards point meets the ellipse, as QPainterPath::arcTo measures it.
qreal ellipseAngle(const QRectF &rect, const QPointF &point)
{
    const QPointF c = rect.center();
    const qreal rx = qMax(rect.width() / 2, 1e-9);
    const qreal ry = qMax(rect.height() / 2, 1e-9);
    return qRadiansToDegrees(qAtan2(-(point.y() - c.y()) / ry, (point.x() - c.x()) / rx));
}

} // namespace

std::optional<QRectF> WmfPlayer::frame(const WmfDocument &document)
{
    if (document.placeable)
        return QRectF(document.bounds);
    for (const WmfRecord &record : document.records) {
        if (record.function != wmf::SetWindowExt)
            continue;
        base::ByteReader in(record.params);
        const qint16 height = in.s16(0);
        const qint16 width = in.s16(2);
        if (in.ok() && width != 0 && height != 0)
            return QRectF(0, 0, width, height);
        return std::nullopt;
    }
    return std::nullopt;
}

bool WmfPlayer::play(const WmfDocument &document, QImage &image)
{
    if (image.isNull())
        return false;
    WmfPlayer player(document, image);
    player.run();
    return !player.m_stopped;
}

WmfPlayer::WmfPlayer(const WmfDocument &document, QImage &image)
    : m_document(document)
    , m_image(image)
{
    m_dpr = image.devicePixelRatio();
    const qint64 pixels = qint64(image.width()) * image.height();
    m_pixelsLeft = qMax<qint64>(16 * 1024 * 1024, 32 * pixels);
    m_frame = frame(document).value_or(QRectF(0, 0, 1, 1));
    m_state.windowOrg = m_frame.topLeft();
    m_state.windowExt = QPointF(m_frame.width(), m_frame.height());
}

void WmfPlayer::run()
{
    // A first pass finds what the records draw; a picture that spills out of its
    // frame is fitted to its drawing instead, as Windows does when it converts a metafile.
    m_measuring = true;
    updateTransform();
    for (const WmfRecord &record : m_document.records) {
        if (m_stopped)
            return;
        playRecord(record);
    }
    const QRectF canvas(0, 0, m_image.width(), m_image.height());
    const qreal slackX = canvas.width() * 0.02;
    const qreal slackY = canvas.height() * 0.02;
    if (m_content.width() > 0 && m_content.height() > 0 && !canvas.adjusted(-slackX, -slackY, slackX, slackY).contains(m_content)) {
        const qreal sx = canvas.width() / m_content.width();
        const qreal sy = canvas.height() / m_content.height();
        m_fit = QTransform(sx, 0, 0, sy, -m_content.left() * sx, -m_content.top() * sy);
    }
    m_measuring = false;
    m_state = State();
    m_state.windowOrg = m_frame.topLeft();
    m_state.windowExt = QPointF(m_frame.width(), m_frame.height());
    m_saved.clear();
    m_objects = WmfObjectTable();
    m_pointsLeft = MaxPoints;
    m_bitmapPixelsLeft = MaxBitmapPixels;
    m_clipDirty = true;

    m_painter.begin(&m_image);
    // The painter draws in device pixels; this player does all the mapping itself.
    m_painter.resetTransform();
    m_painter.setWorldTransform(m_painter.deviceTransform().inverted());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    updateTransform();
    for (const WmfRecord &record : m_document.records) {
        if (m_stopped)
            break;
        playRecord(record);
    }
    m_painter.end();
}

void WmfPlayer::updateTransform()
{
    const int mode = m_state.mapMode;
    qreal sx;
    qreal sy;
    const qreal upi = unitsPerInch(mode);
    if (upi > 0) {
        // Fixed units: the frame's inches, or 96 pixels an inch for a plain file.
        const qreal perInch = m_document.placeable
            ? m_image.width() * m_document.unitsPerInch / qMax<qreal>(1, m_frame.width())
            : 96 * m_dpr;
        sx = perInch / upi;
        sy = -sx;
    } else {
        if (m_state.windowExt.x() == 0 || m_state.windowExt.y() == 0) {
            m_transformValid = false;
            return;
        }
        sx = m_image.width() / m_state.windowExt.x();
        sy = m_image.height() / m_state.windowExt.y();
        if (mode == Isotropic) {
            const qreal s = qMin(qAbs(sx), qAbs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
    }
    m_transform = QTransform(sx, 0, 0, sy, -m_state.windowOrg.x() * sx, -m_state.windowOrg.y() * sy) * m_fit;
    m_transformValid = qIsFinite(sx) && qIsFinite(sy) && sx != 0 && sy != 0;
}

QColor WmfPlayer::color(quint32 colorRef) const
{
    if ((colorRef >> 24) == 0x01) {
        const int index = colorRef & 0xFFFF;
        return index < m_state.palette.size() ? QColor(m_state.palette[index]) : QColor(Qt::black);
    }
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

QPointF WmfPlayer::toDevice(qreal x, qreal y) const
{
    const QPointF p = m_transform.map(QPointF(x, y));
    return QPointF(qBound(-DeviceLimit, p.x(), DeviceLimit), qBound(-DeviceLimit, p.y(), DeviceLimit));
}

QRectF WmfPlayer::deviceRect(qreal left, qreal top, qreal right, qreal bottom) const
{
    return QRectF(toDevice(left, top), toDevice(right, bottom)).normalized();
}

qreal WmfPlayer::deviceLength(qreal logical) const
{
    return qMin(qAbs(logical * m_transform.m11()), DeviceLimit);
}

bool WmfPlayer::spendPoints(qint64 count)
{
    if (count > m_pointsLeft) {
        m_stopped = true;
        return false;
    }
    m_pointsLeft -= count;
    return true;
}

bool WmfPlayer::spendPixels(const QRectF &deviceBounds, bool content)
{
    if (m_measuring) {
        if (content)
            m_content = m_content.isNull() ? deviceBounds : m_content.united(deviceBounds);
        return false;
    }
    const QRectF visible = deviceBounds.intersected(QRectF(0, 0, m_image.width(), m_image.height()));
    const qint64 cost = 1 + qint64(visible.width() + 1) * qint64(visible.height() + 1);
    if (cost > m_pixelsLeft) {
        m_stopped = true;
        return false;
    }
    m_pixelsLeft -= cost;
    return true;
}

QPen WmfPlayer::makePen() const
{
    const WmfPen &pen = m_state.pen;
    const int style = pen.style & 0x0F;
    if (style == PenNull)
        return Qt::NoPen;
    const qreal width = qMax(deviceLength(pen.width), qMax<qreal>(1, m_dpr));
    QPen result(m_state.rop2 == R2Black ? QColor(Qt::black) : m_state.rop2 == R2White ? QColor(Qt::white) : pen.color,
                qMin(width, MaxPenPixels));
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

QBrush WmfPlayer::makeBrush(const WmfBrush &brush) const
{
    const QColor forced = m_state.rop2 == R2Black ? QColor(Qt::black) : m_state.rop2 == R2White ? QColor(Qt::white) : QColor();
    switch (brush.style) {
    case WmfBrush::Null:
        return Qt::NoBrush;
    case WmfBrush::Hatched:
        return QBrush(forced.isValid() ? forced : brush.color, hatchStyle(brush.hatch));
    case WmfBrush::Pattern:
    case WmfBrush::DibPattern:
    case WmfBrush::DibPatternPt:
        if (!brush.pattern.isNull() && !forced.isValid()) {
            QBrush result(brush.pattern);
            result.setTransform(QTransform::fromScale(m_dpr, m_dpr));
            return result;
        }
        return QBrush(forced.isValid() ? forced : brush.color);
    default:
        return QBrush(forced.isValid() ? forced : brush.color);
    }
}

void WmfPlayer::applyClip()
{
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    if (m_state.clip) {
        m_painter.setClipRegion(*m_state.clip);
    } else {
        m_painter.setClipping(false);
    }
}

bool WmfPlayer::preparePainter(bool usePen, bool useBrush)
{
    if (!m_transformValid || m_state.rop2 == R2Nop)
        return false;
    applyClip();
    const QPainter::CompositionMode mode = compositionFor(m_state.rop2);
    m_painter.setCompositionMode(mode);
    m_painter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    m_painter.setPen(usePen ? makePen() : QPen(Qt::NoPen));
    m_painter.setBrush(useBrush ? makeBrush(m_state.brush) : QBrush(Qt::NoBrush));
    m_painter.setBrushOrigin(0, 0);
    m_painter.setBackground(m_state.bkColor);
    // Hatch gaps show the background colour in opaque mode.
    m_painter.setBackgroundMode(m_state.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    return true;
}

void WmfPlayer::playRecord(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    switch (record.function) {
    case wmf::SaveDc:
        if (m_saved.size() < MaxSavedStates)
            m_saved.append(m_state);
        break;
    case wmf::RestoreDc:
        restoreState(in.s16(0));
        break;
    case wmf::SetMapMode:
        m_state.mapMode = in.u16(0);
        updateTransform();
        break;
    case wmf::SetWindowOrg:
        m_state.windowOrg = QPointF(in.s16(2), in.s16(0));
        updateTransform();
        break;
    case wmf::SetWindowExt:
        m_state.windowExt = QPointF(in.s16(2), in.s16(0));
        updateTransform();
        break;
    case wmf::OffsetWindowOrg:
        m_state.windowOrg += QPointF(in.s16(2), in.s16(0));
        updateTransform();
        break;
    case wmf::ScaleWindowExt: {
        const qint16 yDenom = in.s16(0), yNum = in.s16(2), xDenom = in.s16(4), xNum = in.s16(6);
        if (xDenom != 0 && yDenom != 0) {
            m_state.windowExt = QPointF(m_state.windowExt.x() * xNum / xDenom, m_state.windowExt.y() * yNum / yDenom);
            updateTransform();
        }
        break;
    }
    case wmf::SetBkMode:
        m_state.bkOpaque = in.u16(0) == 2;
        break;
    case wmf::SetBkColor:
        m_state.bkColor = color(in.u32(0));
        break;
    case wmf::SetTextColor:
        m_state.textColor = color(in.u32(0));
        break;
    case wmf::SetTextAlign:
        m_state.textAlign = in.u16(0);
        break;
    case wmf::SetRop2:
        m_state.rop2 = qBound(1, int(in.u16(0)), 16);
        break;
    case wmf::SetPolyFillMode:
        m_state.fillRule = in.u16(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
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
        selectObject(in.u16(0));
        break;
    case wmf::SelectPalette:
        if (const WmfObject *object = m_objects.at(in.u16(0)); object && std::holds_alternative<WmfPalette>(*object))
            m_state.palette = std::get<WmfPalette>(*object).colors;
        break;
    case wmf::DeleteObject:
        deleteObject(in.u16(0));
        break;
    case wmf::MoveTo:
        m_state.position = QPointF(in.s16(2), in.s16(0));
        break;
    case wmf::LineTo: {
        const QPointF to(in.s16(2), in.s16(0));
        const QPointF a = toDevice(m_state.position.x(), m_state.position.y());
        const QPointF b = toDevice(to.x(), to.y());
        m_state.position = to;
        if (spendPoints(2) && spendPixels(QRectF(a, b).normalized()) && preparePainter(true, false))
            m_painter.drawLine(a, b);
        break;
    }
    case wmf::Polygon:
        drawPolygon(record.params, true);
        break;
    case wmf::Polyline:
        drawPolygon(record.params, false);
        break;
    case wmf::PolyPolygon:
        drawPolyPolygon(record.params);
        break;
    case wmf::Rectangle:
    case wmf::Ellipse:
    case wmf::RoundRect:
        drawShape(record);
        break;
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
        drawArcFamily(record);
        break;
    case wmf::SetPixel:
        setPixel(record.params);
        break;
    case wmf::TextOut:
        textOut(record.params);
        break;
    case wmf::ExtTextOut:
        extTextOut(record.params);
        break;
    case wmf::PatBlt:
        patBlt(record.params);
        break;
    case wmf::BitBlt:
    case wmf::StretchBlt:
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt:
    case wmf::StretchDib:
        bitmapRecord(record);
        break;
    case wmf::IntersectClipRect:
        clipRect(record.params, false);
        break;
    case wmf::ExcludeClipRect:
        clipRect(record.params, true);
        break;
    case wmf::SelectClipRegion:
        selectClipRegion(in.u16(0));
        break;
    case wmf::OffsetClipRgn:
        if (m_state.clip && m_transformValid) {
            const int dx = qRound(qBound(-DeviceLimit, in.s16(2) * m_transform.m11(), DeviceLimit));
            const int dy = qRound(qBound(-DeviceLimit, in.s16(0) * m_transform.m22(), DeviceLimit));
            m_state.clip = m_state.clip->translated(dx, dy).intersected(m_image.rect());
            m_clipDirty = true;
        }
        break;
    case wmf::FillRegion:
    case wmf::PaintRegion:
    case wmf::FrameRegion:
    case wmf::InvertRegion:
        regionRecord(record);
        break;
    default:
        // ESCAPE, viewport and palette animation records, and functions this player does not know.
        break;
    }
}

void WmfPlayer::restoreState(int level)
{
    qsizetype index;
    if (level < 0)
        index = m_saved.size() + level;
    else if (level > 0)
        index = level - 1;
    else
        return;
    if (index < 0 || index >= m_saved.size())
        return;
    m_state = m_saved[index];
    m_saved.resize(index);
    m_clipDirty = true;
    updateTransform();
}

void WmfPlayer::createObject(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    WmfObject object = WmfNoObject{};
    switch (record.function) {
    case wmf::CreatePenIndirect: {
        WmfPen pen;
        pen.style = in.u16(0);
        pen.width = in.s16(2);
        pen.color = color(in.u32(6));
        object = pen;
        break;
    }
    case wmf::CreateBrushIndirect: {
        WmfBrush brush;
        brush.style = in.u16(0);
        brush.color = color(in.u32(2));
        brush.hatch = in.u16(6);
        if (brush.style != WmfBrush::Null && brush.style != WmfBrush::Hatched)
            brush.style = WmfBrush::Solid;
        object = brush;
        break;
    }
    case wmf::CreateFontIndirect: {
        WmfFont font;
        font.height = in.s16(0);
        font.width = in.s16(2);
        font.escapement = in.s16(4);
        font.weight = in.s16(8);
        font.italic = in.u8(10);
        font.underline = in.u8(11);
        font.strikeOut = in.u8(12);
        font.charset = in.u8(13);
        font.pitchAndFamily = in.u8(17);
        if (!in.ok())
            break;
        QByteArrayView face = record.params.sliced(18).first(qMin<qsizetype>(32, record.params.size() - 18));
        if (const qsizetype end = face.indexOf('\0'); end >= 0)
            face = face.first(end);
        font.faceName = WmfTextCodec::decode(face, font.charset == WmfTextCodec::Symbol ? WmfTextCodec::Ansi : font.charset).text;
        object = font;
        break;
    }
    case wmf::CreatePalette: {
        WmfPalette palette;
        const int count = in.u16(2);
        for (int i = 0; i < count && in.has(4 + 4 * i, 4); ++i)
            palette.colors.append(qRgb(in.u8(4 + 4 * i), in.u8(5 + 4 * i), in.u8(6 + 4 * i)));
        object = palette;
        break;
    }
    case wmf::DibCreatePatternBrush: {
        WmfBrush brush;
        brush.style = WmfBrush::DibPattern;
        const quint16 usage = in.u16(2);
        if (in.ok())
            brush.pattern = WmfBitmap::fromDib(record.params.sliced(4), usage, m_state.palette);
        if (!brush.pattern.isNull() && brush.pattern.width() * qint64(brush.pattern.height()) > m_bitmapPixelsLeft)
            brush.pattern = QImage();
        m_bitmapPixelsLeft -= brush.pattern.width() * qint64(brush.pattern.height());
        if (brush.pattern.isNull())
            brush.color = Qt::gray;
        object = brush;
        break;
    }
    case wmf::CreatePatternBrush: {
        WmfBrush brush;
        brush.style = WmfBrush::Pattern;
        brush.pattern = WmfBitmap::fromBitmap16(record.params, 32, qRgb(0, 0, 0), qRgb(255, 255, 255));
        if (!brush.pattern.isNull() && brush.pattern.width() * qint64(brush.pattern.height()) > m_bitmapPixelsLeft)
            brush.pattern = QImage();
        m_bitmapPixelsLeft -= brush.pattern.width() * qint64(brush.pattern.height());
        if (brush.pattern.isNull())
            brush.color = Qt::gray;
        object = brush;
        break;
    }
    case wmf::CreateRegion: {
        WmfRegion region;
        const int scanCount = in.s16(10);
        qsizetype at = 22;
        int rects = 0;
        for (int scan = 0; scan < scanCount && in.has(at, 6) && rects < MaxRegionRects; ++scan) {
            const int count = in.u16(at);
            const int top = in.s16(at + 2);
            const int bottom = in.s16(at + 4);
            at += 6;
            for (int pair = 0; pair < count / 2 && in.has(at, 4) && rects < MaxRegionRects; ++pair, ++rects) {
                const int left = in.s16(at);
                const int right = in.s16(at + 2);
                at += 4;
                if (right > left && bottom > top)
                    region.region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            }
            at += 2;
        }
        object = region;
        break;
    }
    default:
        break;
    }
    // A malformed object still takes its index, so later indexes stay right.
    m_objects.create(std::move(object));
}

void WmfPlayer::selectObject(int index)
{
    const WmfObject *object = m_objects.at(index);
    if (!object)
        return;
    if (const auto *pen = std::get_if<WmfPen>(object))
        m_state.pen = *pen;
    else if (const auto *brush = std::get_if<WmfBrush>(object))
        m_state.brush = *brush;
    else if (const auto *font = std::get_if<WmfFont>(object))
        m_state.font = *font;
    else if (std::holds_alternative<WmfRegion>(*object))
        selectClipRegion(index);
}

void WmfPlayer::deleteObject(int index)
{
    m_objects.remove(index);
}

void WmfPlayer::drawPolygon(QByteArrayView params, bool closed)
{
    base::ByteReader in(params);
    const int count = in.s16(0);
    if (count <= 0 || !in.has(2, qsizetype(count) * 4) || !spendPoints(count))
        return;
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon.append(toDevice(in.s16(2 + 4 * i), in.s16(4 + 4 * i)));
    if (!spendPixels(polygon.boundingRect()) || !preparePainter(true, closed))
        return;
    if (closed)
        m_painter.drawPolygon(polygon, m_state.fillRule);
    else
        m_painter.drawPolyline(polygon);
}

void WmfPlayer::drawPolyPolygon(QByteArrayView params)
{
    base::ByteReader in(params);
    const int polygons = in.u16(0);
    if (!in.has(2, qsizetype(polygons) * 2))
        return;
    qsizetype total = 0;
    for (int i = 0; i < polygons; ++i)
        total += in.u16(2 + 2 * i);
    qsizetype at = 2 + qsizetype(polygons) * 2;
    if (!in.has(at, total * 4) || !spendPoints(total))
        return;
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    for (int i = 0; i < polygons; ++i) {
        const int count = in.u16(2 + 2 * i);
        QPolygonF polygon;
        polygon.reserve(count);
        for (int p = 0; p < count; ++p, at += 4)
            polygon.append(toDevice(in.s16(at), in.s16(at + 2)));
        if (!polygon.isEmpty()) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    }
    if (!spendPixels(path.controlPointRect()) || !preparePainter(true, true))
        return;
    m_painter.drawPath(path);
}

void WmfPlayer::drawShape(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    const qsizetype at = record.function == wmf::RoundRect ? 4 : 0;
    const QRectF rect = deviceRect(in.s16(at + 6), in.s16(at + 4), in.s16(at + 2), in.s16(at));
    if (!in.ok() || !spendPoints(4) || !spendPixels(rect) || !preparePainter(true, true))
        return;
    if (record.function == wmf::Rectangle) {
        m_painter.drawRect(rect);
    } else if (record.function == wmf::Ellipse) {
        m_painter.drawEllipse(rect);
    } else {
        const qreal rx = qMin(deviceLength(in.s16(2)) / 2, rect.width() / 2);
        const qreal ry = qMin(qMin(qAbs(in.s16(0) * m_transform.m22()), DeviceLimit) / 2, rect.height() / 2);
        m_painter.drawRoundedRect(rect, rx, ry);
    }
}

void WmfPlayer::drawArcFamily(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    const QPointF end = toDevice(in.s16(2), in.s16(0));
    const QPointF start = toDevice(in.s16(6), in.s16(4));
    const QRectF rect = deviceRect(in.s16(14), in.s16(12), in.s16(10), in.s16(8));
    if (!in.ok() || rect.isEmpty() || !spendPoints(8))
        return;
    const qreal startAngle = ellipseAngle(rect, start);
    qreal sweep = ellipseAngle(rect, end) - startAngle;
    // Counter-clockwise from start to end; equal points make the whole ellipse.
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (record.function == wmf::Pie) {
        path.moveTo(rect.center());
        path.arcTo(rect, startAngle, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, startAngle);
        path.arcTo(rect, startAngle, sweep);
        if (record.function == wmf::Chord)
            path.closeSubpath();
    }
    if (!spendPixels(path.boundingRect()) || !preparePainter(true, record.function != wmf::Arc))
        return;
    m_painter.drawPath(path);
}

void WmfPlayer::setPixel(QByteArrayView params)
{
    base::ByteReader in(params);
    const QColor c = color(in.u32(0));
    const QPointF p = toDevice(in.s16(6), in.s16(4));
    if (!in.ok() || !m_transformValid || !spendPoints(1) || !spendPixels(QRectF(p, QSizeF(m_dpr, m_dpr))))
        return;
    applyClip();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(QRectF(p, QSizeF(m_dpr, m_dpr)), c);
}

void WmfPlayer::textOut(QByteArrayView params)
{
    base::ByteReader in(params);
    const int length = qMax(0, int(in.s16(0)));
    const qsizetype padded = (qsizetype(length) + 1) & ~qsizetype(1);
    const qint16 y = in.s16(2 + padded);
    const qint16 x = in.s16(4 + padded);
    if (!in.ok())
        return;
    drawText(params.sliced(2, length), x, y, 0, std::nullopt, {});
}

void WmfPlayer::extTextOut(QByteArrayView params)
{
    base::ByteReader in(params);
    const qint16 y = in.s16(0);
    const qint16 x = in.s16(2);
    int length = qMax(0, int(in.s16(4)));
    const quint16 options = in.u16(6);
    qsizetype at = 8;
    std::optional<QRectF> rect;
    if (options & (EtoOpaque | EtoClipped)) {
        const qint16 left = in.s16(8), top = in.s16(10), right = in.s16(12), bottom = in.s16(14);
        rect = deviceRect(left, top, right, bottom);
        at += 8;
    }
    if (!in.ok())
        return;
    length = int(qMin<qsizetype>(length, qMax<qsizetype>(0, params.size() - at)));
    const QByteArrayView text = params.sliced(at, length);
    const qsizetype dxAt = at + ((qsizetype(length) + 1) & ~qsizetype(1));
    const QByteArrayView dx = in.has(dxAt, qsizetype(length) * 2) ? params.sliced(dxAt, qsizetype(length) * 2) : QByteArrayView();
    drawText(text, x, y, options, rect, dx);
}

void WmfPlayer::drawText(QByteArrayView bytes, qreal x, qreal y, quint16 options, const std::optional<QRectF> &rect,
                         QByteArrayView dx)
{
    if (!m_transformValid)
        return;
    if (m_measuring) {
        if (rect && (options & EtoOpaque))
            spendPixels(*rect);
        return;
    }
    applyClip();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::Antialiasing);
    if (rect && (options & EtoOpaque) && spendPixels(*rect))
        m_painter.fillRect(*rect, m_state.bkColor);
    if (bytes.isEmpty() || m_stopped)
        return;

    const WmfFont &wmfFont = m_state.font;
    WmfTextCodec::Text decoded = WmfTextCodec::decode(bytes, wmfFont.charset);
    if (decoded.text.size() > MaxTextUnits) {
        decoded.text.truncate(MaxTextUnits);
        decoded.byteOfUnit.resize(MaxTextUnits);
    }
    QFont font = WmfFontMatcher::match(wmfFont);
    const qreal scaleY = qAbs(m_transform.m22());
    qreal pixels = wmfFont.height == 0 ? 16 * m_dpr : qAbs(wmfFont.height) * scaleY;
    if (pixels < 0.5)
        return;
    font.setPixelSize(qBound(1, qRound(pixels), MaxFontPixels));
    if (wmfFont.height > 0) {
        // A positive height is the character cell's, which includes the internal leading.
        const qreal cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(qBound(1, qRound(pixels * pixels / cell), MaxFontPixels));
    }
    const QFontMetricsF metrics(font);
    qreal stretch = 1;
    if (wmfFont.width > 0 && metrics.averageCharWidth() > 0)
        stretch = qBound(0.01, deviceLength(wmfFont.width) / metrics.averageCharWidth(), 100.0);

    // Where each character starts along the baseline, in device pixels before rotation.
    const qsizetype units = decoded.text.size();
    QList<qreal> offsets;
    qreal advance = 0;
    if (!dx.isEmpty()) {
        base::ByteReader widths(dx);
        QList<qreal> byteStart(bytes.size() + 1, 0);
        for (qsizetype b = 0; b < bytes.size(); ++b)
            byteStart[b + 1] = byteStart[b] + deviceLength(widths.s16(2 * b));
        offsets.reserve(units);
        for (qsizetype u = 0; u < units; ++u)
            offsets.append(byteStart[decoded.byteOfUnit[u]]);
        advance = byteStart[bytes.size()];
    } else {
        advance = metrics.horizontalAdvance(decoded.text) * stretch;
    }

    const QPointF origin = (m_state.textAlign & UpdateCp)
        ? toDevice(m_state.position.x(), m_state.position.y())
        : toDevice(x, y);
    qreal left = 0;
    switch (m_state.textAlign & HorizontalMask) {
    case AlignRight:
        left = -advance;
        break;
    case AlignCenter:
        left = -advance / 2;
        break;
    default:
        break;
    }
    qreal baseline = metrics.ascent();
    switch (m_state.textAlign & VerticalMask) {
    case AlignBottom:
        baseline = -metrics.descent();
        break;
    case AlignBaseline:
        baseline = 0;
        break;
    default:
        break;
    }
    if (m_state.textAlign & UpdateCp) {
        const qreal logicalAdvance = m_transform.m11() != 0 ? advance / m_transform.m11() : 0;
        if ((m_state.textAlign & HorizontalMask) == 0)
            m_state.position.rx() += logicalAdvance;
        else if ((m_state.textAlign & HorizontalMask) == AlignRight)
            m_state.position.rx() -= logicalAdvance;
    }

    const QRectF box(left, baseline - metrics.ascent(), advance, metrics.height());
    QTransform placement;
    placement.translate(origin.x(), origin.y());
    placement.rotate(-wmfFont.escapement / 10.0);
    if (!spendPixels(placement.mapRect(box), false))
        return;

    m_painter.save();
    m_painter.setBackgroundMode(Qt::TransparentMode);
    if (rect && (options & EtoClipped))
        m_painter.setClipRect(*rect, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter.setTransform(placement, true);
    if (m_state.bkOpaque)
        m_painter.fillRect(box, m_state.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.textColor);
    m_painter.scale(stretch, 1);
    if (offsets.isEmpty()) {
        m_painter.drawText(QPointF(left / stretch, baseline), decoded.text);
    } else {
        for (qsizetype u = 0; u < units;) {
            qsizetype next = u + 1;
            while (next < units && decoded.byteOfUnit[next] == decoded.byteOfUnit[u])
                ++next;
            m_painter.drawText(QPointF((left + offsets[u]) / stretch, baseline), decoded.text.mid(u, next - u));
            u = next;
        }
    }
    m_painter.restore();
    m_clipDirty = true;
}

void WmfPlayer::patBlt(QByteArrayView params)
{
    base::ByteReader in(params);
    const quint32 rop = in.u32(0);
    const qint16 height = in.s16(4), width = in.s16(6), top = in.s16(8), left = in.s16(10);
    if (!in.ok() || !m_transformValid)
        return;
    const QRectF rect = deviceRect(left, top, left + width, top + height);
    if (!spendPixels(rect))
        return;
    rasterOperation(rect.toAlignedRect(), QImage(), rop);
}

void WmfPlayer::rasterOperation(const QRect &area, const QImage &source, quint32 rop)
{
    const QRect target = area.intersected(m_image.rect());
    if (target.isEmpty())
        return;
    applyClip();
    const quint8 function = WmfRasterOp::function(rop);
    const QRectF targetF(target);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
    if (rop == WmfRasterOp::PatCopy) {
        m_painter.setBrushOrigin(0, 0);
        m_painter.fillRect(targetF, makeBrush(m_state.brush));
        return;
    }
    if (rop == WmfRasterOp::Blackness || rop == WmfRasterOp::Whiteness) {
        m_painter.fillRect(targetF, rop == WmfRasterOp::Blackness ? Qt::black : Qt::white);
        return;
    }
    QImage pattern;
    if (WmfRasterOp::usesPattern(function)) {
        pattern = QImage(target.size(), QImage::Format_RGB32);
        pattern.fill(Qt::white);
        QPainter brushPainter(&pattern);
        brushPainter.setBrushOrigin(-target.topLeft());
        brushPainter.fillRect(pattern.rect(), makeBrush(m_state.brush));
    }
    QImage sourcePart;
    if (!source.isNull())
        sourcePart = source.copy(target.translated(-area.topLeft()));
    const QImage result = WmfRasterOp::combine(m_image.copy(target), sourcePart, pattern, function);
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.drawImage(targetF, result);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WmfPlayer::bitmapRecord(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    const quint32 rop = in.u32(0);
    qint16 srcHeight = 0, srcWidth = 0, ySrc = 0, xSrc = 0, destHeight = 0, destWidth = 0, yDest = 0, xDest = 0;
    qsizetype bitmapAt = 0;
    bool stretch = true;
    bool dib = true;
    quint16 usage = WmfBitmap::RgbColors;
    // The function's high byte would give the no-bitmap form's size; the record size decides instead.
    switch (record.function) {
    case wmf::StretchDib:
        usage = in.u16(4);
        srcHeight = in.s16(6), srcWidth = in.s16(8), ySrc = in.s16(10), xSrc = in.s16(12);
        destHeight = in.s16(14), destWidth = in.s16(16), yDest = in.s16(18), xDest = in.s16(20);
        bitmapAt = 22;
        break;
    case wmf::DibStretchBlt:
    case wmf::StretchBlt:
        dib = record.function == wmf::DibStretchBlt;
        srcHeight = in.s16(4), srcWidth = in.s16(6), ySrc = in.s16(8), xSrc = in.s16(10);
        if (record.params.size() <= 24) {
            destHeight = in.s16(14), destWidth = in.s16(16), yDest = in.s16(18), xDest = in.s16(20);
            bitmapAt = -1;
        } else {
            destHeight = in.s16(12), destWidth = in.s16(14), yDest = in.s16(16), xDest = in.s16(18);
            bitmapAt = 20;
        }
        break;
    default: // DibBitBlt and BitBlt
        dib = record.function == wmf::DibBitBlt;
        stretch = false;
        ySrc = in.s16(4), xSrc = in.s16(6);
        if (record.params.size() <= 18) {
            destHeight = in.s16(10), destWidth = in.s16(12), yDest = in.s16(14), xDest = in.s16(16);
            bitmapAt = -1;
        } else {
            destHeight = in.s16(8), destWidth = in.s16(10), yDest = in.s16(12), xDest = in.s16(14);
            bitmapAt = 16;
        }
        break;
    }
    if (!in.ok() || !m_transformValid)
        return;
    const QPointF corner = toDevice(xDest, yDest);
    const QPointF opposite = toDevice(xDest + destWidth, yDest + destHeight);
    const QRectF destination = QRectF(corner, opposite).normalized();
    if (destination.isEmpty() || !spendPixels(destination))
        return;
    if (bitmapAt < 0) {
        rasterOperation(destination.toAlignedRect(), QImage(), rop);
        return;
    }
    QImage bitmap;
    const QByteArrayView bytes = record.params.sliced(bitmapAt);
    if (dib)
        bitmap = WmfBitmap::fromDib(bytes, usage, m_state.palette);
    else
        bitmap = WmfBitmap::fromBitmap16(bytes, 10, m_state.textColor.rgb(), m_state.bkColor.rgb());
    if (bitmap.isNull())
        return;
    const qint64 pixels = qint64(bitmap.width()) * bitmap.height();
    if (pixels > m_bitmapPixelsLeft) {
        m_stopped = true;
        return;
    }
    m_bitmapPixelsLeft -= pixels;
    if (!stretch) {
        srcWidth = destWidth;
        srcHeight = destHeight;
    }
    QRectF sourceRect(xSrc, ySrc, srcWidth, srcHeight);
    // A bottom-up DIB counts STRETCHDIB's source rows from its last row.
    if (record.function == wmf::StretchDib && base::ByteReader(bytes).s32(8) > 0)
        sourceRect.moveTop(bitmap.height() - ySrc - srcHeight);
    bool mirrorX = (opposite.x() < corner.x()) != (srcWidth < 0);
    bool mirrorY = (opposite.y() < corner.y()) != (srcHeight < 0);
    sourceRect = sourceRect.normalized().intersected(QRectF(bitmap.rect()));
    if (sourceRect.isEmpty())
        return;
    if (mirrorX || mirrorY) {
        bitmap = bitmap.mirrored(mirrorX, mirrorY);
        if (mirrorX)
            sourceRect.moveLeft(bitmap.width() - sourceRect.right());
        if (mirrorY)
            sourceRect.moveTop(bitmap.height() - sourceRect.bottom());
    }
    blit(destination, bitmap, sourceRect, rop);
}

void WmfPlayer::blit(const QRectF &destination, const QImage &source, const QRectF &sourceRect, quint32 rop)
{
    if (rop == WmfRasterOp::SrcCopy) {
        applyClip();
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.drawImage(destination, source, sourceRect);
        return;
    }
    const QRect area = destination.toAlignedRect();
    if (area.intersected(m_image.rect()).isEmpty())
        return;
    // Scale the source to the device rectangle first, then combine bit by bit.
    QImage scaled(area.size(), QImage::Format_RGB32);
    scaled.fill(Qt::black);
    {
        QPainter scaler(&scaled);
        scaler.setRenderHint(QPainter::SmoothPixmapTransform);
        scaler.drawImage(destination.translated(-area.topLeft()), source, sourceRect);
    }
    rasterOperation(area, scaled, rop);
}

void WmfPlayer::clipRect(QByteArrayView params, bool exclude)
{
    base::ByteReader in(params);
    const QRectF logical = deviceRect(in.s16(6), in.s16(4), in.s16(2), in.s16(0));
    if (!in.ok() || !m_transformValid)
        return;
    const QRect rect = logical.toRect();
    const QRegion current = m_state.clip.value_or(QRegion(m_image.rect()));
    m_state.clip = exclude ? current.subtracted(rect) : current.intersected(rect);
    m_clipDirty = true;
}

void WmfPlayer::selectClipRegion(int index)
{
    const WmfObject *object = m_objects.at(index);
    if (object && std::holds_alternative<WmfRegion>(*object) && m_transformValid) {
        m_state.clip = deviceRegion(std::get<WmfRegion>(*object).region);
    } else {
        m_state.clip.reset();
    }
    m_clipDirty = true;
}

QRegion WmfPlayer::deviceRegion(const QRegion &logical) const
{
    QRegion result;
    for (const QRect &rect : logical)
        result += deviceRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1).toRect();
    return result;
}

void WmfPlayer::regionRecord(const WmfRecord &record)
{
    base::ByteReader in(record.params);
    const WmfObject *regionObject = m_objects.at(in.u16(0));
    if (!regionObject || !std::holds_alternative<WmfRegion>(*regionObject) || !m_transformValid)
        return;
    QPainterPath path;
    path.addRegion(deviceRegion(std::get<WmfRegion>(*regionObject).region));
    if (!spendPixels(path.controlPointRect()))
        return;
    applyClip();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    switch (record.function) {
    case wmf::PaintRegion:
        m_painter.fillPath(path, makeBrush(m_state.brush));
        break;
    case wmf::InvertRegion:
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_painter.fillPath(path, Qt::black);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    default: {
        const WmfObject *brushObject = m_objects.at(in.u16(2));
        const auto *brush = brushObject ? std::get_if<WmfBrush>(brushObject) : nullptr;
        if (!brush)
            break;
        if (record.function == wmf::FillRegion) {
            m_painter.fillPath(path, makeBrush(*brush));
        } else {
            const qreal width = qMax(deviceLength(in.s16(6)), m_dpr);
            m_painter.strokePath(path, QPen(makeBrush(*brush), width));
        }
        break;
    }
    }
}

} // namespace pictures
