// ICO files: a directory of images, each a bitmap (colour rows, then the transparency
// mask) or a PNG file.
#pragma once

#include "pictures/writers/DibWriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>

namespace pictures::writers {

struct IconEntry {
    QByteArray data;
    int width = 0; // as the directory states them
    int height = 0;
    quint16 bitsPerPixel = 0;
    quint8 colourCount = 0;
};

// The sixteen colours of a 4-bit icon, in their usual order.
const QList<QRgb> &standardColours();

// An icon file whose directory points at each image in turn, truthfully.
QByteArray iconFile(const QList<IconEntry> &entries);

// An image in bitmap form; its header counts colour and mask rows together, so it states
// twice the height given in colourHeader.
QByteArray iconBitmap(InfoHeaderFields colourHeader, const QByteArray &colours, const QByteArray &colourRows,
                      const QByteArray &maskRows);

// The picture in 4 bits a pixel: indices (Format_Indexed8, at most 16 colours in its colour
// table) gives each pixel's colour; masked pixels take index 0.
IconEntry iconImage4(const QImage &picture, const QImage &indices, qint32 pixelsPerMetre = 3780);

// The picture in 32 bits a pixel, its alpha kept, with a mask of its masked pixels.
IconEntry iconImage32(const QImage &picture);

} // namespace pictures::writers
