/*
 * Builds ICO files. iconFile writes the 6-byte directory header and one 16-byte entry per image,
 * then appends the images in order. iconImage4 and iconImage32 produce each image as a bitmap:
 * DibWriter colour rows followed by a 1-bit mask. iconBitmap joins the header, colour table,
 * colour rows and mask.
 */
#include "pictures/writers/IcoWriter.h"

#include "pictures/writers/ByteWriter.h"

namespace pictures::writers {

namespace {

constexpr qsizetype DirectoryHeaderSize = 6;
constexpr qsizetype DirectoryEntrySize = 16;

} // namespace

const QList<QRgb> &standardColours()
{
    // Built once on the first call and returned by reference, so every caller shares the same
    // list.
    static const QList<QRgb> colours = {
        0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
        0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    return colours;
}

QByteArray iconFile(const QList<IconEntry> &entries)
{
    ByteWriter directory;
    directory.u16(0).u16(1).u16(quint16(entries.size())); // reserved, icon, image count
    QByteArray images;
    // Image data starts after the header and all entries, e.g. 6 + 16 × 2 = 38 for two images;
    // each later offset adds the sizes of the images before it.
    const qsizetype firstOffset = DirectoryHeaderSize + DirectoryEntrySize * entries.size();
    for (const IconEntry &entry : entries) {
        // Sizes are stored modulo 256, so a 256-pixel side is written as 0.
        directory.u8(quint8(entry.width % 256)).u8(quint8(entry.height % 256));
        // The byte after the colour count is reserved and stays zero.
        directory.u8(entry.colourCount).u8(0);
        directory.u16(1); // planes
        directory.u16(entry.bitsPerPixel);
        directory.u32(quint32(entry.data.size()));
        directory.u32(quint32(firstOffset + images.size()));
        images += entry.data;
    }
    return directory.data() + images;
}

QByteArray iconBitmap(InfoHeaderFields colourHeader, const QByteArray &colours, const QByteArray &colourRows,
                      const QByteArray &maskRows)
{
    colourHeader.height *= 2;
    return infoHeader(colourHeader) + colours + colourRows + maskRows;
}

IconEntry iconImage4(const QImage &picture, const QImage &indices, qint32 pixelsPerMetre)
{
    Q_ASSERT(indices.format() == QImage::Format_Indexed8 && indices.size() == picture.size());
    Q_ASSERT(indices.colorCount() <= 16);
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage shown = indices;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Masked pixels are forced to index 0 in the colour rows, and maskRows marks the same
            // pixels by the same alpha test, so the two parts agree.
            if (masked(line[x]))
                shown.setPixel(x, y, 0);
        }
    }
    const QByteArray colourRows = rows4(shown);
    const QByteArray mask = maskRows(argb);
    // The count comes from the indexed image's colour table and may be under 16; it fills both
    // coloursUsed and the directory's colour count.
    const int colourCount = shown.colorCount();
    const QByteArray data = iconBitmap({.width = argb.width(),
                                        .height = argb.height(),
                                        .bitsPerPixel = 4,
                                        .coloursUsed = quint32(colourCount),
                                        .imageSize = quint32(colourRows.size() + mask.size()),
                                        .pixelsPerMetre = pixelsPerMetre},
                                       palette(shown.colorTable()), colourRows, mask);
    return {data, argb.width(), argb.height(), 4, quint8(colourCount)};
}

IconEntry iconImage32(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QByteArray colourRows = rows32(argb);
    const QByteArray mask = maskRows(argb);
    const QByteArray data = iconBitmap({.width = argb.width(),
                                        .height = argb.height(),
                                        .bitsPerPixel = 32,
                                        .imageSize = quint32(colourRows.size() + mask.size())},
                                       {}, colourRows, mask);
    // A 32-bit image has no colour table, so coloursUsed and the directory's colour count are both
    // zero.
    return {data, argb.width(), argb.height(), 32, 0};
}

} // namespace pictures::writers
