// Windows bitmap (BMP) files.
#pragma once

#include "app/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace photos {

// Decodes a whole BMP file (starting with "BM"). Refuses more than MaxPicturePixels before any
// pixel memory is taken. On failure leaves *image untouched.
app::Error decodeBmp(QByteArrayView bytes, QImage *image);

} // namespace photos
