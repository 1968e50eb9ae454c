// Ternary raster operations: each result bit is a boolean function, named by the
// operation code's third byte, of the pattern, source and destination bits.
#pragma once

#include <QImage>

namespace pictures {

class WmfRasterOp
{
public:
    enum Code : quint32 {
        SrcCopy = 0x00CC0020,
        SrcPaint = 0x00EE0086,
        SrcAnd = 0x008800C6,
        SrcInvert = 0x00660046,
        SrcErase = 0x00440328,
        NotSrcCopy = 0x00330008,
        NotSrcErase = 0x001100A6,
        MergeCopy = 0x00C000CA,
        MergePaint = 0x00BB0226,
        PatCopy = 0x00F00021,
        PatPaint = 0x00FB0A09,
        PatInvert = 0x005A0049,
        DstInvert = 0x00550009,
        Blackness = 0x00000042,
        Whiteness = 0x00FF0062,
    };

    static quint8 function(quint32 code) { return quint8(code >> 16); }
    static bool usesSource(quint8 function) { return ((function >> 2) & 0x33) != (function & 0x33); }
    static bool usesPattern(quint8 function) { return ((function >> 4) & 0x0F) != (function & 0x0F); }
    static bool usesDestination(quint8 function) { return ((function >> 1) & 0x55) != (function & 0x55); }

    // Combines same-sized images pixel by pixel; source and pattern may be null when
    // the function ignores them. A transparent destination pixel stays transparent
    // where the function would leave any destination unchanged, and otherwise counts as black.
    static QImage combine(const QImage &destination, const QImage &source, const QImage &pattern, quint8 function);

    static quint32 apply(quint32 pattern, quint32 source, quint32 destination, quint8 function);
};

} // namespace pictures
