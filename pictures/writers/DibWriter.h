// The parts of a device-independent bitmap as BMP files, icon images and metafile blits
// carry them: the info header, the colour table, and the pixel rows, bottom row first,
// each row padded to a multiple of four bytes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace pictures::writers {

// The fields of a 40-byte info header; the rest of a longer header is zeros.
struct InfoHeaderFields {
    qint32 width = 0;
    qint32 height = 0; // positive for bottom-up rows, negative for top-down
    quint16 bitsPerPixel = 24;
    quint32 compression = 0; // 0 none, 1 and 2 run-length, 3 bit fields
    quint32 coloursUsed = 0;
    quint32 headerSize = 40;
    quint32 imageSize = 0;
    qint32 pixelsPerMetre = 3780; // 96 dots per inch
};

// headerSize bytes: the fields, cut short or followed by zeros when headerSize is not 40.
QByteArray infoHeader(const InfoHeaderFields &fields);

// Colour table entries, each blue, green, red and a zero byte.
QByteArray palette(const QList<QRgb> &colours);

qsizetype rowBytes(int width, int bitsPerPixel);

// Blue, green, red per pixel; alpha is dropped.
QByteArray rows24(const QImage &picture);
// Blue, green, red, alpha per pixel, not premultiplied.
QByteArray rows32(const QImage &picture);
// Two pixels a byte, the left one in the high nibble; indices is Format_Indexed8 with indices below 16.
QByteArray rows4(const QImage &indices);
// A mask's rule: a pixel whose alpha is below one half is transparent.
inline bool masked(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}
// One bit a pixel, most significant first, set where the pixel is masked.
QByteArray maskRows(const QImage &picture);

} // namespace pictures::writers
