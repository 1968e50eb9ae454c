/*
 * Evaluates ternary raster operations bitwise on 24-bit colours and applies them across images.
 * `apply` builds the function as a sum of minterms over pattern, source and destination. `combine`
 * runs `apply` on every destination pixel, reading missing source or pattern pixels as zero.
 */
#include "pictures/wmf/WmfRasterOp.h"

namespace pictures {

quint32 WmfRasterOp::apply(quint32 pattern, quint32 source, quint32 destination, quint8 function)
{
    quint32 result = 0;
    // Bit `term` of the function selects one minterm, where bit 2 of term is the pattern, bit 1
    // the source and bit 0 the destination. For SRCCOPY, 0xCC sets terms 2, 3, 6 and 7, which all
    // need the source, so the result is the source.
    for (int term = 0; term < 8; ++term) {
        if (!(function & (1 << term)))
            continue;
        result |= ((term & 4) ? pattern : ~pattern) & ((term & 2) ? source : ~source)
            & ((term & 1) ? destination : ~destination);
    }
    // The negations set the alpha byte, so it is masked off.
    return result & 0x00FFFFFF;
}

QImage WmfRasterOp::combine(const QImage &destination, const QImage &source, const QImage &pattern, quint8 function)
{
    QImage result = destination.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage src = source.isNull() ? QImage() : source.convertToFormat(QImage::Format_RGB32);
    const QImage pat = pattern.isNull() ? QImage() : pattern.convertToFormat(QImage::Format_RGB32);
    const int width = result.width();
    const int height = result.height();
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const auto *s = (!src.isNull() && y < src.height()) ? reinterpret_cast<const QRgb *>(src.constScanLine(y)) : nullptr;
        const auto *p = (!pat.isNull() && y < pat.height()) ? reinterpret_cast<const QRgb *>(pat.constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const quint32 sv = (s && x < src.width()) ? s[x] & 0x00FFFFFF : 0;
            const quint32 pv = (p && x < pat.width()) ? p[x] & 0x00FFFFFF : 0;
            const QRgb d = out[x];
            // Running the function with an all-zero and then an all-one destination tells whether
            // it passes the destination through for these source and pattern bits. For example,
            // SRCAND (0x88) with a white source gives 0 and 0xFFFFFF, so the pixel stays
            // transparent. Otherwise the pixel is written opaque, with the destination read as
            // black.
            if (qAlpha(d) == 0) {
                const bool unchanged = apply(pv, sv, 0, function) == 0 && apply(pv, sv, 0x00FFFFFF, function) == 0x00FFFFFF;
                if (!unchanged)
                    out[x] = 0xFF000000 | apply(pv, sv, 0, function);
                continue;
            }
            // Partly transparent pixels are unpremultiplied to recover their colour, and the
            // result is always opaque.
            const quint32 dv = qUnpremultiply(d) & 0x00FFFFFF;
            out[x] = 0xFF000000 | apply(pv, sv, dv, function);
        }
    }
    return result;
}

} // namespace pictures
