// Windows icon (ICO) files.
#pragma once

#include "app/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace photos {

// Decodes the icon's largest image, the deepest in colour among equally large ones; PNG-compressed
// images count as well. On failure leaves *image untouched.
app::Error decodeIco(QByteArrayView bytes, QImage *image);

} // namespace photos
