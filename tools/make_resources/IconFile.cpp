/*
 * Encodes the program icon: the picture is scaled to a Size × Size square, each pixel is mapped to
 * the nearest entry of standardColours, and the indexed copy is passed with the ARGB picture to
 * iconImage4, whose single image iconFile wraps into the file.
 */
#include "IconFile.h"

#include "pictures/writers/IcoWriter.h"

#include <climits>

namespace make_resources {

namespace {

// Alpha is ignored. Ties keep the earlier palette index, and an empty palette yields 0.
int nearestIndex(QRgb colour, const QList<QRgb> &palette)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int dr = qRed(colour) - qRed(palette[i]);
        const int dg = qGreen(colour) - qGreen(palette[i]);
        const int db = qBlue(colour) - qBlue(palette[i]);
        // Weights red 3, green 4 and blue 2; the largest possible sum, 9 × 65025, fits easily in
        // an int.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QByteArray IconFile::encode16Colours(const QImage &picture)
{
    using namespace pictures::writers;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32)
                            .scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage indices(argb.size(), QImage::Format_Indexed8);
    indices.setColorTable(standardColours());
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            indices.setPixel(x, y, uint(nearestIndex(argb.pixel(x, y), standardColours())));
    }
    // The icon states no resolution.
    return iconFile({iconImage4(argb, indices, 0)});
}

} // namespace make_resources
