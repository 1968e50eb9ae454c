// Windows metafile (WMF) pictures: turns a metafile's bytes into an image.
#pragma once

#include "app/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace photos {

// True when the bytes start like a placeable or a plain metafile.
bool looksLikeWmf(QByteArrayView bytes);

// Parses and draws the metafile at its natural size times devicePixelRatio.
// On failure returns InvalidPicture and leaves *image untouched.
app::Error decodeWmf(QByteArrayView bytes, QImage *image, qreal devicePixelRatio = 1.0);

} // namespace photos
