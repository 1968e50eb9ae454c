// "ajustar": any picture made into a photo of the size the crew window shows.
#pragma once

#include "base/Error.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace companion {

// The crew window's photo box, in pixels.
inline constexpr QSize PhotoBoxSize(117, 118);

// Reads a picture file: BMP, ICO and WMF through the editor's loader and within its limits,
// anything else Qt reads (PNG, JPEG, GIF...) through Qt, within the same pixel limit. A
// metafile is drawn at the size that fits the photo box, not scaled from its natural size.
base::Error loadAnyPicture(const QString &path, QImage *image);

// The picture scaled to fit the photo box with its shape kept, centred on black; transparent
// parts show the black.
QImage fitToPhotoBox(const QImage &picture);

// Writes image as a 24-bit BMP file, whole or not at all.
base::Error writeBitmap(const QImage &image, const QString &path);

// loadAnyPicture, fitToPhotoBox and writeBitmap in turn.
base::Error adjustPicture(const QString &input, const QString &output);

} // namespace companion
