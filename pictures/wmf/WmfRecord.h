// One metafile record as the parser decoded it, and the record functions the player knows.
#pragma once

#include "pictures/wmf/WmfObjects.h"

#include <QByteArrayView>
#include <QList>
#include <QPoint>
#include <QPolygon>

#include <optional>
#include <variant>

namespace pictures {

// A colour as the records give it: 0x00BBGGRR, or a palette index when the high byte is 1.
struct WmfColorRef {
    quint32 value = 0;
};

// A rectangle by its edges in logical units, as the records give it; right and bottom are exclusive.
struct WmfBox {
    qint16 left = 0;
    qint16 top = 0;
    qint16 right = 0;
    qint16 bottom = 0;
};

// SCALEWINDOWEXT: the window extent times each numerator over its denominator.
struct WmfScale {
    qint16 xNum = 0;
    qint16 xDenom = 0;
    qint16 yNum = 0;
    qint16 yDenom = 0;
};

struct WmfRoundRect {
    WmfBox box;
    qint16 cornerWidth = 0;
    qint16 cornerHeight = 0;
};

// ARC, PIE and CHORD: the ellipse's box and the points that set where the arc starts and ends.
struct WmfArc {
    WmfBox box;
    QPoint start;
    QPoint end;
};

struct WmfPixel {
    QPoint at;
    WmfColorRef color;
};

struct WmfPolyPolygon {
    QList<QPolygon> polygons;
};

// TEXTOUT and EXTTEXTOUT. The string stays in its bytes: its character set is the font's
// selected when it is drawn.
struct WmfTextOut {
    enum Option : quint16 { Opaque = 0x0002, Clipped = 0x0004 };

    QPoint at;
    quint16 options = 0;
    std::optional<WmfBox> rect; // with Opaque or Clipped
    QByteArrayView bytes;       // points into the parsed bytes
    QList<qint16> dx;           // empty, or one advance per byte
};

// PATBLT and the bitmap records: a raster operation over a destination, with a source bitmap or without.
struct WmfBlit {
    enum Bitmap : quint8 { NoBitmap, Dib, Bitmap16 };

    struct Area {
        qint16 x = 0;
        qint16 y = 0;
        qint16 width = 0;
        qint16 height = 0;
    };

    quint32 rop = 0;
    Area destination;
    Area source; // the destination's size when the record does not stretch
    Bitmap bitmap = NoBitmap;
    quint16 colorUsage = 0; // a DIB's, as WmfBitmap::ColorUsage
    QByteArrayView bits;    // the bitmap record's bytes, pointing into the parsed bytes
    bool bottomUpRows = false; // STRETCHDIB counts a bottom-up DIB's source rows from its last row
};

// FILLREGION, PAINTREGION, FRAMEREGION and INVERTREGION; brush and frame width only where the record has them.
struct WmfRegionPaint {
    quint16 region = 0;
    quint16 brush = 0;
    qint16 frameWidth = 0;
};

struct WmfCreatePen {
    quint16 style = 0;
    qint16 width = 0;
    WmfColorRef color;
};

// CREATEBRUSHINDIRECT, and the pattern brushes with their bitmap record's bytes.
struct WmfCreateBrush {
    quint16 style = WmfBrush::Solid;
    WmfColorRef color;
    quint16 hatch = 0;
    quint16 colorUsage = 0;
    QByteArrayView bits;
};

// What a record carries besides its function. std::monostate for records without fields, records
// the player skips, and records whose fields contradict their size, which are skipped when played.
// The single values: quint16 for modes, text alignment and object indexes, qint16 for RESTOREDC's
// level, QPoint for the window, the position and OFFSETCLIPRGN, QPolygon for POLYGON and POLYLINE.
using WmfFields = std::variant<std::monostate, quint16, qint16, WmfColorRef, QPoint, WmfScale, WmfBox, WmfRoundRect,
                               WmfArc, WmfPixel, QPolygon, WmfPolyPolygon, WmfTextOut, WmfBlit, WmfRegionPaint,
                               WmfCreatePen, WmfCreateBrush, WmfFont, WmfPalette, WmfRegion>;

struct WmfRecord {
    quint16 function = 0;
    WmfFields fields;
};

namespace wmf {

enum Function : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    ResizePalette = 0x0139,
    DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetTextJustification = 0x020A,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SetMapperFlags = 0x0231,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    AnimatePalette = 0x0436,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

} // namespace wmf

} // namespace pictures
