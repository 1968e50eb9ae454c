/*
 * Turns one record's parameter bytes into the fields the player uses, chosen by its function.
 * `decode` reads fixed offsets through a ByteReader, keeping the records' reversed field order: y
 * before x, and bottom, right, top, left for boxes. The helpers for variable-length records check
 * counts against the bytes present or test `in.ok()`, and return std::monostate when the fields do
 * not fit. `minimumBytes` gives, per function, the smallest parameter size its fields need, and 0
 * for the rest.
 */
#include "pictures/wmf/WmfRecordDecoder.h"

#include "base/ByteReader.h"
#include "pictures/dib/PictureLimits.h"
#include "pictures/wmf/WmfTextCodec.h"

namespace pictures {

namespace {

qsizetype padded(qsizetype length)
{
    // Rounds up to a whole 16-bit word: 5 becomes 6, 4 stays 4.
    return (length + 1) & ~qsizetype(1);
}

QPoint pointAt(base::ByteReader &in, qsizetype offset)
{
    // Points are stored y first.
    const qint16 y = in.s16(offset);
    const qint16 x = in.s16(offset + 2);
    return QPoint(x, y);
}

// The edges stored bottom, right, top, left, as most records keep them.
WmfBox reversedBoxAt(base::ByteReader &in, qsizetype offset)
{
    WmfBox box;
    box.bottom = in.s16(offset);
    box.right = in.s16(offset + 2);
    box.top = in.s16(offset + 4);
    box.left = in.s16(offset + 6);
    return box;
}

WmfFields polygon(QByteArrayView params)
{
    base::ByteReader in(params);
    const int count = in.s16(0);
    // Unlike pointAt, each pair here is stored x first.
    if (count <= 0 || !in.has(2, qsizetype(count) * 4))
        return {};
    QPolygon points(count);
    for (int i = 0; i < count; ++i)
        points[i] = QPoint(in.s16(2 + 4 * i), in.s16(4 + 4 * i));
    return points;
}

WmfFields polyPolygon(QByteArrayView params)
{
    base::ByteReader in(params);
    const int count = in.u16(0);
    // The layout is a polygon count, then one vertex count per polygon, then all points. For two
    // polygons of 3 and 4 points, the points start at byte 6 and need 28 bytes.
    if (!in.has(2, qsizetype(count) * 2))
        return {};
    qsizetype total = 0;
    for (int i = 0; i < count; ++i)
        total += in.u16(2 + 2 * i);
    qsizetype at = 2 + qsizetype(count) * 2;
    if (!in.has(at, total * 4))
        return {};
    WmfPolyPolygon result;
    result.polygons.reserve(count);
    for (int i = 0; i < count; ++i) {
        QPolygon points(in.u16(2 + 2 * i));
        for (QPoint &point : points) {
            point = QPoint(in.s16(at), in.s16(at + 2));
            at += 4;
        }
        result.polygons.append(points);
    }
    return result;
}

WmfFields textOut(QByteArrayView params)
{
    base::ByteReader in(params);
    // A negative length reads as an empty string; the position follows the padded string, so
    // length 5 puts it at byte 8.
    const int length = qMax(0, int(in.s16(0)));
    WmfTextOut text;
    text.at = pointAt(in, 2 + padded(length));
    if (!in.ok())
        return {};
    // Once the point after the string has been read, the string's bytes surely lie within params.
    text.bytes = params.sliced(2, length);
    return text;
}

WmfFields extTextOut(QByteArrayView params)
{
    base::ByteReader in(params);
    WmfTextOut text;
    text.at = pointAt(in, 0);
    qsizetype length = qMax(0, int(in.s16(4)));
    text.options = in.u16(6);
    qsizetype at = 8;
    if (text.options & (WmfTextOut::Opaque | WmfTextOut::Clipped)) {
        // This rectangle is stored left, top, right, bottom, not reversed.
        text.rect = WmfBox{in.s16(8), in.s16(10), in.s16(12), in.s16(14)};
        at += 8;
    }
    if (!in.ok())
        return {};
    // The length is cut to the bytes present after the header, so the slice stays in range.
    length = qMin(length, qMax<qsizetype>(0, params.size() - at));
    text.bytes = params.sliced(at, length);
    const qsizetype dxAt = at + padded(length);
    // Advances are kept only when a full array, one per byte, follows the padded string; otherwise
    // dx stays empty.
    if (in.has(dxAt, length * 2)) {
        text.dx.resize(length);
        for (qsizetype i = 0; i < length; ++i)
            text.dx[i] = in.s16(dxAt + 2 * i);
    }
    return text;
}

WmfBlit::Area areaAt(base::ByteReader &in, qsizetype offset)
{
    WmfBlit::Area area;
    area.height = in.s16(offset);
    area.width = in.s16(offset + 2);
    area.y = in.s16(offset + 4);
    area.x = in.s16(offset + 6);
    return area;
}

WmfFields patBlt(QByteArrayView params)
{
    base::ByteReader in(params);
    WmfBlit blit;
    blit.rop = in.u32(0);
    blit.destination = areaAt(in, 4);
    return blit;
}

// The function's high byte would give the no-bitmap form's size; the record size decides instead.
WmfFields bitmapBlit(quint16 function, QByteArrayView params)
{
    base::ByteReader in(params);
    WmfBlit blit;
    blit.rop = in.u32(0);
    qsizetype bitsAt = -1;
    switch (function) {
    case wmf::StretchDib:
        blit.colorUsage = in.u16(4);
        blit.source = areaAt(in, 6);
        blit.destination = areaAt(in, 14);
        bitsAt = 22;
        break;
    case wmf::DibStretchBlt:
    case wmf::StretchBlt:
        blit.source = areaAt(in, 4);
        // The no-bitmap form has one word more between source and destination, so its destination
        // starts at 14 rather than 12.
        if (params.size() <= 24) {
            blit.destination = areaAt(in, 14);
        } else {
            blit.destination = areaAt(in, 12);
            bitsAt = 20;
        }
        break;
    default: // DibBitBlt and BitBlt
        blit.source.y = in.s16(4);
        blit.source.x = in.s16(6);
        if (params.size() <= 18) {
            blit.destination = areaAt(in, 10);
        } else {
            blit.destination = areaAt(in, 8);
            bitsAt = 16;
        }
        // BITBLT does not stretch, so the source takes the destination's size.
        blit.source.width = blit.destination.width;
        blit.source.height = blit.destination.height;
        break;
    }
    if (!in.ok())
        return {};
    if (bitsAt < 0)
        return blit;
    blit.bits = params.sliced(bitsAt);
    blit.bitmap = (function == wmf::BitBlt || function == wmf::StretchBlt) ? WmfBlit::Bitmap16 : WmfBlit::Dib;
    // A positive DIB header height, the signed value at byte 8 of the bitmap, marks rows stored
    // bottom-up.
    blit.bottomUpRows = function == wmf::StretchDib && base::ByteReader(blit.bits).s32(8) > 0;
    return blit;
}

WmfFields brush(quint16 function, QByteArrayView params)
{
    base::ByteReader in(params);
    WmfCreateBrush brush;
    switch (function) {
    case wmf::CreateBrushIndirect:
        brush.style = in.u16(0);
        brush.color = WmfColorRef{in.u32(2)};
        brush.hatch = in.u16(6);
        // Styles other than Null and Hatched become Solid, including pattern styles, which this
        // record cannot carry.
        if (brush.style != WmfBrush::Null && brush.style != WmfBrush::Hatched)
            brush.style = WmfBrush::Solid;
        break;
    case wmf::DibCreatePatternBrush:
        brush.style = WmfBrush::DibPattern;
        brush.colorUsage = in.u16(2);
        // The bitmap bytes follow the colour usage, and are taken only when that usage was read.
        if (in.ok())
            brush.bits = params.sliced(4);
        break;
    default: // CreatePatternBrush
        brush.style = WmfBrush::Pattern;
        brush.bits = params;
        break;
    }
    return brush;
}

WmfFields font(QByteArrayView params)
{
    base::ByteReader in(params);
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
    // The face name is at most 32 bytes from byte 18, cut at its first NUL.
    QByteArrayView face = params.sliced(18).first(qMin<qsizetype>(32, params.size() - 18));
    if (const qsizetype end = face.indexOf('\0'); end >= 0)
        face = face.first(end);
    // A Symbol face name is decoded as ANSI.
    font.faceName = WmfTextCodec::decode(face, font.charset == WmfTextCodec::Symbol ? WmfTextCodec::Ansi : font.charset).text;
    return font;
}

WmfFields palette(QByteArrayView params)
{
    base::ByteReader in(params);
    WmfPalette palette;
    const int count = in.u16(2);
    // Reading stops at the first incomplete entry, so a short record yields fewer colours than its
    // count; each entry's first three bytes are red, green and blue.
    for (int i = 0; i < count && in.has(4 + 4 * i, 4); ++i)
        palette.colors.append(qRgb(in.u8(4 + 4 * i), in.u8(5 + 4 * i), in.u8(6 + 4 * i)));
    return palette;
}

WmfFields region(QByteArrayView params)
{
    base::ByteReader in(params);
    WmfRegion region;
    const int scanCount = in.s16(10);
    qsizetype at = 22;
    int rects = 0;
    // Scans start at byte 22; the number of rectangles is capped across all scans together, not
    // per scan.
    for (int scan = 0; scan < scanCount && in.has(at, 6) && rects < MaxMetafileRegionRects; ++scan) {
        const int count = in.u16(at);
        const int top = in.s16(at + 2);
        const int bottom = in.s16(at + 4);
        at += 6;
        for (int pair = 0; pair < count / 2 && in.has(at, 4) && rects < MaxMetafileRegionRects; ++pair, ++rects) {
            const int left = in.s16(at);
            const int right = in.s16(at + 2);
            at += 4;
            if (right > left && bottom > top)
                region.region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        // A word follows each scan's pairs and is skipped.
        at += 2;
    }
    return region;
}

} // namespace

WmfFields WmfRecordDecoder::decode(quint16 function, QByteArrayView params)
{
    base::ByteReader in(params);
    switch (function) {
    case wmf::SetBkMode:
    case wmf::SetMapMode:
    case wmf::SetRop2:
    case wmf::SetPolyFillMode:
    case wmf::SetTextAlign:
    case wmf::SelectObject:
    case wmf::SelectPalette:
    case wmf::SelectClipRegion:
    case wmf::DeleteObject:
        return in.u16(0);
    case wmf::RestoreDc:
        return in.s16(0);
    case wmf::SetBkColor:
    case wmf::SetTextColor:
        return WmfColorRef{in.u32(0)};
    case wmf::SetWindowOrg:
    case wmf::SetWindowExt:
    case wmf::OffsetWindowOrg:
    case wmf::MoveTo:
    case wmf::LineTo:
    case wmf::OffsetClipRgn:
        return pointAt(in, 0);
    case wmf::ScaleWindowExt: {
        WmfScale scale;
        scale.yDenom = in.s16(0);
        scale.yNum = in.s16(2);
        scale.xDenom = in.s16(4);
        scale.xNum = in.s16(6);
        return scale;
    }
    case wmf::Rectangle:
    case wmf::Ellipse:
    case wmf::IntersectClipRect:
    case wmf::ExcludeClipRect:
        return reversedBoxAt(in, 0);
    case wmf::RoundRect: {
        WmfRoundRect shape;
        shape.cornerHeight = in.s16(0);
        shape.cornerWidth = in.s16(2);
        shape.box = reversedBoxAt(in, 4);
        return shape;
    }
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord: {
        WmfArc arc;
        arc.end = pointAt(in, 0);
        arc.start = pointAt(in, 4);
        arc.box = reversedBoxAt(in, 8);
        return arc;
    }
    case wmf::SetPixel:
        // The colour comes first, and the point follows at byte 4.
        return WmfPixel{pointAt(in, 4), WmfColorRef{in.u32(0)}};
    case wmf::Polygon:
    case wmf::Polyline:
        return polygon(params);
    case wmf::PolyPolygon:
        return polyPolygon(params);
    case wmf::TextOut:
        return textOut(params);
    case wmf::ExtTextOut:
        return extTextOut(params);
    case wmf::PatBlt:
        return patBlt(params);
    case wmf::BitBlt:
    case wmf::StretchBlt:
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt:
    case wmf::StretchDib:
        return bitmapBlit(function, params);
    case wmf::PaintRegion:
    case wmf::InvertRegion:
        // These two records carry only the region, so brush and frame width stay 0.
        return WmfRegionPaint{in.u16(0)};
    case wmf::FillRegion:
        return WmfRegionPaint{in.u16(0), in.u16(2)};
    case wmf::FrameRegion:
        // The frame width is read at byte 6, so bytes 4 and 5 are not read.
        return WmfRegionPaint{in.u16(0), in.u16(2), in.s16(6)};
    case wmf::CreatePenIndirect:
        // Bytes 4 and 5 are not read; the colour starts at byte 6.
        return WmfCreatePen{in.u16(0), in.s16(2), WmfColorRef{in.u32(6)}};
    case wmf::CreateBrushIndirect:
    case wmf::DibCreatePatternBrush:
    case wmf::CreatePatternBrush:
        return brush(function, params);
    case wmf::CreateFontIndirect:
        return font(params);
    case wmf::CreatePalette:
        return palette(params);
    case wmf::CreateRegion:
        return region(params);
    default:
        // SAVEDC, and the ESCAPE, viewport and palette animation records and functions the player skips.
        return {};
    }
}

qsizetype WmfRecordDecoder::minimumBytes(quint16 function)
{
    switch (function) {
    case wmf::SetBkMode:
    case wmf::SetMapMode:
    case wmf::SetRop2:
    case wmf::SetRelAbs:
    case wmf::SetPolyFillMode:
    case wmf::SetStretchBltMode:
    case wmf::SetTextCharExtra:
    case wmf::RestoreDc:
    case wmf::InvertRegion:
    case wmf::PaintRegion:
    case wmf::SelectClipRegion:
    case wmf::SelectObject:
    case wmf::SetTextAlign:
    case wmf::ResizePalette:
    case wmf::SetLayout:
    case wmf::DeleteObject:
    case wmf::SelectPalette:
    case wmf::Polygon:
    case wmf::Polyline:
    case wmf::PolyPolygon:
    case wmf::TextOut:
        return 2;
    case wmf::SetBkColor:
    case wmf::SetTextColor:
    case wmf::SetTextJustification:
    case wmf::SetWindowOrg:
    case wmf::SetWindowExt:
    case wmf::SetViewportOrg:
    case wmf::SetViewportExt:
    case wmf::OffsetWindowOrg:
    case wmf::OffsetViewportOrg:
    case wmf::LineTo:
    case wmf::MoveTo:
    case wmf::OffsetClipRgn:
    case wmf::FillRegion:
    case wmf::SetMapperFlags:
    case wmf::SetPalEntries:
    case wmf::AnimatePalette:
        return 4;
    case wmf::ScaleWindowExt:
    case wmf::ScaleViewportExt:
    case wmf::ExcludeClipRect:
    case wmf::IntersectClipRect:
    case wmf::Ellipse:
    case wmf::FloodFill:
    case wmf::Rectangle:
    case wmf::SetPixel:
    case wmf::FrameRegion:
    case wmf::ExtTextOut:
    case wmf::CreateBrushIndirect:
        return 8;
    case wmf::CreatePenIndirect:
    case wmf::ExtFloodFill:
        return 10;
    case wmf::RoundRect:
    case wmf::PatBlt:
        return 12;
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
    case wmf::BitBlt:
    case wmf::DibBitBlt:
        return 16;
    case wmf::CreateFontIndirect:
        return 18;
    case wmf::StretchBlt:
    case wmf::DibStretchBlt:
        return 20;
    case wmf::StretchDib:
        return 22;
    default:
        return 0;
    }
}

} // namespace pictures
