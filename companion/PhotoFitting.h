// "ajustar": any picture made into a photo of the size the crew window shows.
#pragma once

#include "base/Error.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace companion {

// The crew window's photo box, in pixels.
inline constexpr QSize PhotoBoxSize(117, 118);

// The picture scaled to fit the photo box with its shape kept, centred on black; transparent
// parts show the black.
QImage fitToPhotoBox(const QImage &picture);

// Reads a picture file (BMP, ICO and WMF through the editor's loader and within its limits,
// anything else Qt reads within the same pixel limit; a metafile drawn at the size that fits),
// fits it to the photo box and writes it as a 24-bit BMP file, whole or not at all.
base::Error adjustPicture(const QString &input, const QString &output);

} // namespace companion
