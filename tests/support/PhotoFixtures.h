// Pictures made in the tests, as a camera, a phone or an editor would store them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QRgba64>

#include <functional>

namespace phototest {

inline const QColor Red(220, 30, 40);
inline const QColor Green(40, 200, 60);
inline const QColor Blue(30, 40, 210);
inline const QColor White(250, 250, 250);

// image encoded by Qt's writer for format; the test stops if it cannot be.
QByteArray encoded(const QImage &image, const char *format);

// An upright picture in four coloured quarters: red, green above; blue, white below.
QImage quarters(QSize size);

// The picture as a camera stores it for the orientation tag given (1 to 8): turned so that
// applying the tag's transformation shows it upright.
QImage storedFor(const QImage &upright, int orientation);

// A JPEG of stored with an Exif block holding only the orientation tag.
QByteArray jpegWithOrientation(const QImage &stored, int orientation);

// A sound small PNG whose header states size (and interlacing), its checksum mended.
QByteArray pngStating(QSize size, bool interlaced = false);

// How writtenPng stores its pixels: the colour types and depths cameras and editors write.
enum class PngLayout { Rgb8, Rgba16, Rgb16, Palette, PaletteWithTransparency, Gray8, GrayAlpha8, GrayAlpha16 };

// A PNG written by libpng in layout, interlaced or not, its pixels given by pixel(x, y) at
// 16 bits a channel and brought to the layout's depth (palettes: a 6 x 6 x 6 cube, index 0
// transparent for a pixel under half opacity). Written row by row, so that a picture of any
// size costs a row of memory; compression 0 to 9.
QByteArray writtenPng(QSize size, PngLayout layout, bool interlaced, const std::function<QRgba64(int x, int y)> &pixel,
    int compression = 6);

// image as a CMYK JPEG, which Qt cannot write, through ImageMagick's convert; empty when that
// fails.
QByteArray cmykJpeg(const QImage &image);

} // namespace phototest
