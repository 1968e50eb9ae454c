// A PNG read row by row into a reduced picture: its memory follows a row and the result, not
// the picture, whatever its depth. Interlaced files, whose rows come in seven passes over the
// whole picture, are read whole when that fits the budget and refused when it does not.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>
#include <QRect>

#include <optional>
#include <stop_token>

namespace pictures {

struct PngHeader {
    QSize size;
    bool interlaced = false;
};

// The facts of the PNG's header chunk; nothing when the bytes start no PNG.
std::optional<PngHeader> readPngHeader(QByteArrayView bytes);

// Reads region of the PNG in bytes and averages it down to size (each side at most the
// region's: never enlarged), premultiplied, in the colour space the file states. Taking more
// than budget bytes for the rows is refused from the header as OutOfMemory saying why; a broken
// file is InvalidPicture; a stop asked for ends the reading early with an error whose result
// nobody wants. On failure *image is untouched.
base::Error decodeReducedPng(QByteArrayView bytes, QRect region, QSize size, qint64 budget, std::stop_token stop,
    QImage *image);

} // namespace pictures
