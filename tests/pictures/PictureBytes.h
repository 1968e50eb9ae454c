// Hand-made bitmap and icon files, built field by field so that a test can make them lie.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

namespace phototest {

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline void putLe32(QByteArray *bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bytes->data() + offset);
}

inline QByteArray infoHeader(qint32 width, qint32 height, quint16 bitsPerPixel, quint32 compression = 0,
                             quint32 coloursUsed = 0, quint32 headerSize = 40)
{
    QByteArray header = le32(headerSize) + le32(quint32(width)) + le32(quint32(height)) + le16(1)
        + le16(bitsPerPixel) + le32(compression) + le32(0) + le32(2835) + le32(2835) + le32(coloursUsed) + le32(0);
    header.resize(headerSize, '\0');
    return header;
}

// Palette entries are written blue, green, red, reserved.
inline QByteArray palette(const QList<QRgb> &colours)
{
    QByteArray bytes;
    for (QRgb colour : colours)
        bytes += char(qBlue(colour)), bytes += char(qGreen(colour)), bytes += char(qRed(colour)), bytes += '\0';
    return bytes;
}

inline QByteArray bmpFile(const QByteArray &header, const QByteArray &colours, const QByteArray &pixels)
{
    const quint32 pixelOffset = 14 + header.size() + colours.size();
    return "BM" + le32(pixelOffset + pixels.size()) + le32(0) + le32(pixelOffset) + header + colours + pixels;
}

// An icon image in bitmap form: the header counts colour and mask rows together.
inline QByteArray iconBitmap(int width, int height, quint16 bitsPerPixel, const QByteArray &colours,
                             const QByteArray &colourRows, const QByteArray &maskRows)
{
    return infoHeader(width, 2 * height, bitsPerPixel) + colours + colourRows + maskRows;
}

struct IconEntry {
    QByteArray data;
    int width = 0;  // as the directory states it
    int height = 0;
    quint16 bitsPerPixel = 0;
};

// An icon whose directory points at each image in turn, truthfully.
inline QByteArray iconFile(const QList<IconEntry> &entries)
{
    QByteArray directory = le16(0) + le16(1) + le16(quint16(entries.size()));
    QByteArray images;
    const quint32 firstOffset = 6 + 16 * entries.size();
    for (const IconEntry &entry : entries) {
        directory += char(entry.width % 256);
        directory += char(entry.height % 256);
        directory += QByteArray(2, '\0');
        directory += le16(1) + le16(entry.bitsPerPixel) + le32(entry.data.size()) + le32(firstOffset + images.size());
        images += entry.data;
    }
    return directory + images;
}

inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit icon image of one colour, opaque, with an all-clear mask.
inline QByteArray solidIconBitmap(int side, QRgb colour)
{
    QByteArray pixel;
    pixel += char(qBlue(colour)), pixel += char(qGreen(colour)), pixel += char(qRed(colour)), pixel += char(0xFF);
    return iconBitmap(side, side, 32, {}, pixel.repeated(side * side), QByteArray((side + 31) / 32 * 4 * side, '\0'));
}

} // namespace phototest
