// Turns the bytes of a bitmap, icon or metafile into an image, the kind told by the bytes alone.
#pragma once

#include "base/Error.h"
#include "pictures/dib/PictureLimits.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

enum class PictureFormat { Unknown, Bmp, Ico, Wmf };

// Which of the kinds the bytes hold, told by their first bytes.
PictureFormat sniffPictureFormat(QByteArrayView bytes);

// Decodes a BMP, ICO or WMF image held in bytes, told by sniffing (never by name). On failure returns
// InvalidPicture (or OutOfMemory for more than MaxPicturePixels) and leaves *image untouched.
base::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio = 1.0);

} // namespace pictures
