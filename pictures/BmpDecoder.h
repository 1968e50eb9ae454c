// Windows bitmap (BMP) files.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Decodes a whole BMP file (starting with "BM"). Refuses more than MaxPicturePixels before any
// pixel memory is taken. On failure leaves *image untouched.
base::Error decodeBmp(QByteArrayView bytes, QImage *image);

} // namespace pictures
