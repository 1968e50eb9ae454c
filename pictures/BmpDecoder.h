// Windows bitmap (BMP) files: a 14-byte file header, then a device-independent bitmap.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// True when the bytes start like a bitmap file.
bool looksLikeBmp(QByteArrayView bytes);

// Decodes a whole BMP file. Refuses more than MaxPicturePixels before any pixel memory is taken.
// On failure leaves *image untouched.
base::Error decodeBmp(QByteArrayView bytes, QImage *image);

} // namespace pictures
