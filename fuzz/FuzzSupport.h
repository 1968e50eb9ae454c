// What the fuzz targets share: the application object the decoders need, and the
// bound that keeps each input quick.
#pragma once

#include <QByteArrayView>

namespace fuzz {

// Fonts for metafile text need a GUI application; made once, on the offscreen platform.
void ensureGuiApplication();

// False for a metafile that would draw on more than 512 × 512 pixels: drawing near the pixel
// ceiling takes seconds, and the metafile fuzzer plays every size on a small canvas instead.
bool drawsQuickly(QByteArrayView bytes);

} // namespace fuzz
