// A device-independent bitmap (DIB): a header, colour masks or a colour table, then the pixel
// rows. Bitmap files, icon images and metafile records all hold one; each of the three keeps a
// few rules of its own, stated at its reading function.
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>

#include <array>

namespace pictures {

class Dib
{
public:
    enum Compression : quint32 {
        Rgb = 0,
        RunLength8 = 1,
        RunLength4 = 2,
        BitFields = 3,
        Jpeg = 4,
        Png = 5,
        AlphaBitFields = 6,
    };

    Dib() = default;

    // The DIB of a bitmap file, which starts after the file header; its planes must be 1. Its
    // rows start bitsOffset bytes in, or right after its masks or colour table if bitsOffset
    // points before their end; the bytes from bitsOffset on must be as many as the rows take,
    // and any the rows then lack read as zero. More than MaxPicturePixels fails as OutOfMemory
    // before the rows are looked at. Run-length codes must reach the end of the bitmap, or its
    // last row, within the bytes.
    static base::Error fromFile(QByteArrayView dib, qint64 bitsOffset, Dib *out);

    // An icon's image in bitmap form: an info header whose height counts the colour rows and the
    // 1-bit transparency mask rows after them, uncompressed, bottom-up, at most MaxIconSide a side,
    // with no more colours than its depth can index. The mask may be missing only from 32-bit
    // images, whose alpha channel stands in for it.
    static base::Error fromIcon(QByteArrayView image, Dib *out);

    // A DIB inside a metafile record, at most MaxMetafileBitmapPixels. With a palette, the colour
    // table holds 16-bit indexes into it. Run-length codes that stop early leave the rest of the
    // bitmap in the first colour; a JPEG or PNG image is left whole in embeddedImage().
    static base::Error fromMetafile(QByteArrayView dib, const QList<QRgb> *palette, Dib *out);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    quint32 compression() const { return m_compression; }

    // The JPEG or PNG image a metafile's DIB holds instead of rows; empty for any other.
    QByteArrayView embeddedImage() const { return m_embedded; }

    // A file's DIB gives an indexed image up to 8 bits a pixel, beyond that RGB32, or
    // unpremultiplied ARGB32 where its masks name an alpha channel, with the header's
    // resolution. An icon's gives unpremultiplied ARGB32, a metafile's RGB32. Null when the
    // pixels cannot be allocated.
    QImage toImage() const;

private:
    enum class Source { File, Icon, Metafile };

    Dib(QByteArrayView bytes, Source source) : m_bytes(bytes), m_source(source) {}

    base::Error readHeader();
    base::Error readMasks();
    base::Error readColourTable();
    base::Error readRows(qint64 bitsOffset);

    const uchar *rowData() const;
    QList<QRgb> colourTable() const;
    bool iconAlphaIsUsed() const;
    void decodeRows(QImage *image, bool keepAlpha) const;
    void decodeRunLength(QImage *image) const;
    void applyIconMask(QImage *image) const;

    QByteArrayView m_bytes;
    Source m_source = Source::File;
    quint32 m_headerSize = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    int m_planes = 0;
    int m_bitsPerPixel = 0;
    quint32 m_compression = Rgb;
    qint32 m_dotsPerMeterX = 0;
    qint32 m_dotsPerMeterY = 0;
    qint64 m_coloursUsed = 0;

    std::array<quint32, 4> m_masks{}; // red, green, blue, alpha
    bool m_hasAlpha = false;          // a file's masks name an alpha channel

    qint64 m_tableOffset = 0;
    qint64 m_tableEntries = 0;
    qint64 m_tableEntryBytes = 4;
    qint64 m_tableEnd = 0;
    QList<QRgb> m_palette; // what a metafile's 16-bit colour indexes point into
    bool m_tableHoldsIndexes = false;

    qint64 m_rowsOffset = 0;
    qint64 m_rowBytes = 0;
    QByteArray m_paddedRows; // a file's rows, when they lack bytes at the end
    qint64 m_maskOffset = 0;
    bool m_hasMask = false;
    QByteArrayView m_embedded;
};

} // namespace pictures
