// Windows metafile (WMF) pictures: turns a metafile's bytes into an image.
//
// Natural size: a placeable file's bounding box at its units per inch, in pixels
// at 96 dots per inch; a plain file has no physical size, so its first window
// extent counts as pixels (a plain file without one is not a picture). Either is
// scaled down, keeping its shape, to at most MaxMetafileCanvasPixels and MaxMetafileCanvasSide a side.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace pictures {


// True when the bytes start like a placeable or a plain metafile.
bool looksLikeWmf(QByteArrayView bytes);

// The size the picture is shown at, in device-independent pixels; empty when the bytes are no metafile.
QSize wmfNaturalSize(QByteArrayView bytes);

// Parses and draws the metafile at its natural size times devicePixelRatio, on a
// transparent background. On failure returns InvalidPicture and leaves *image untouched.
base::Error decodeWmf(QByteArrayView bytes, QImage *image, qreal devicePixelRatio = 1.0);

} // namespace pictures
