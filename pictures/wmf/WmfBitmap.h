// Bitmaps embedded in metafile records: device-independent bitmaps (DIBs) and the older
// device-dependent Bitmap16. Each is at most MaxMetafileBitmapPixels.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>

namespace pictures {

class WmfBitmap
{
public:
    enum ColorUsage : quint16 { RgbColors = 0, PaletteColors = 1 };

    // A DIB: an info or core header, an optional colour table, then the bits. With
    // PaletteColors the colour table holds 16-bit indexes into palette. Null on failure.
    static QImage fromDib(QByteArrayView dib, quint16 colorUsage, const QList<QRgb> &palette);

    // The 10-byte Bitmap16 header at the start of bytes, its rows starting at bitsOffset.
    // Monochrome bitmaps take zero bits as foreground and one bits as background.
    static QImage fromBitmap16(QByteArrayView bytes, qsizetype bitsOffset, QRgb foreground, QRgb background);
};

} // namespace pictures
