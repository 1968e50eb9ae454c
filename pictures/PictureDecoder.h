// Turns the bytes of a bitmap, icon or metafile into an image.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Largest picture accepted, in pixels; anything bigger fails as OutOfMemory.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;

// Decodes a BMP, ICO or WMF image held in bytes, told by sniffing (never by name). On failure returns
// InvalidPicture (or OutOfMemory for more than MaxPicturePixels) and leaves *image untouched.
base::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio = 1.0);

} // namespace pictures
