// Windows icon (ICO) files.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// True when the bytes start like an icon file.
bool looksLikeIco(QByteArrayView bytes);

// Decodes the icon's largest image, the deepest in colour among equally large ones; PNG-compressed
// images count as well. On failure leaves *image untouched.
base::Error decodeIco(QByteArrayView bytes, QImage *image);

} // namespace pictures
