// Turns the bytes of a bitmap, icon or metafile into an image.
#pragma once

#include "base/Error.h"
#include "pictures/dib/PictureLimits.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Decodes a BMP, ICO or WMF image held in bytes, told by sniffing (never by name). On failure returns
// InvalidPicture (or OutOfMemory for more than MaxPicturePixels) and leaves *image untouched.
base::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio = 1.0);

} // namespace pictures
