/*
 * Turns the two kinds of bitmap a metafile record holds into RGB32 images, and gives a null image
 * on any failure. fromDib hands a DIB to Dib::fromMetafile, passing the palette only for
 * PaletteColors. It then decodes an embedded JPEG or PNG with Qt's image reader, or converts the
 * rows with Dib::toImage. fromBitmap16 reads the Bitmap16 header itself and copies each row pixel
 * by pixel. Both paths check the same pixel ceiling before any image memory is taken.
 */
#include "pictures/wmf/WmfBitmap.h"

#include "base/ByteReader.h"
#include "pictures/dib/Dib.h"
#include "pictures/dib/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures {

namespace {

// Sides arrive as qint64, so their product cannot overflow, and a negative s16 side from a
// Bitmap16 header fails here.
bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width * height <= MaxMetafileBitmapPixels;
}

QImage embeddedImage(QByteArrayView data)
{
    // The reader needs a QIODevice, so the bytes are copied into a QByteArray for the buffer to
    // wrap; the copy lives until the function returns.
    QByteArray copy = data.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The size comes from the image's header, so an unreadable or oversized image is refused
    // before read() allocates its pixels.
    const QSize size = reader.size();
    if (!size.isValid() || !sizeAllowed(size.width(), size.height()))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Converting gives the same format that toImage gives for a metafile's DIB, and drops any
    // alpha.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage WmfBitmap::fromDib(QByteArrayView dib, quint16 colorUsage, const QList<QRgb> &palette)
{
    Dib bitmap;
    // Any error from the DIB reader ends in a null image.
    if (Dib::fromMetafile(dib, colorUsage == PaletteColors ? &palette : nullptr, &bitmap))
        return {};
    if (bitmap.compression() == Dib::Jpeg || bitmap.compression() == Dib::Png)
        return embeddedImage(bitmap.embeddedImage());
    return bitmap.toImage();
}

QImage WmfBitmap::fromBitmap16(QByteArrayView bytes, qsizetype bitsOffset, QRgb foreground, QRgb background)
{
    base::ByteReader in(bytes);
    const qint64 width = in.s16(2);
    const qint64 height = in.s16(4);
    const qint64 widthBytes = in.s16(6);
    const int bitsPixel = in.u8(9);
    if (!in.ok() || !sizeAllowed(width, height))
        return {};
    if (bitsPixel != 1 && bitsPixel != 8 && bitsPixel != 24 && bitsPixel != 32)
        return {};
    // The stride must hold a row's bits rounded up to whole bytes; for example, 10 pixels at 1 bit
    // need (10 + 7) / 8 = 2 bytes. All rows must then fit after bitsOffset.
    if (widthBytes < (width * bitsPixel + 7) / 8 || !in.has(bitsOffset, widthBytes * height))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    // Null when the pixels cannot be allocated.
    if (image.isNull())
        return {};
    const auto *bits = reinterpret_cast<const quint8 *>(bytes.data()) + bitsOffset;
    for (qint64 row = 0; row < height; ++row) {
        const quint8 *src = bits + row * widthBytes;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bitsPixel) {
            case 1:
                // Bits run from the high bit first; a set bit takes the background. For example,
                // byte 0x80 gives background at x 0 and foreground at x 1 to 7.
                dst[x] = ((src[x / 8] >> (7 - x % 8)) & 1) ? background : foreground;
                break;
            case 8:
                // An 8-bit pixel is taken as a grey level.
                dst[x] = qRgb(src[x], src[x], src[x]);
                break;
            case 24:
                // Pixels are stored as blue, green, red; at 32 bits the fourth byte is skipped.
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default:
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                break;
            }
        }
    }
    return image;
}

} // namespace pictures
