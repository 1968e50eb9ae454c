// Any picture made into a photo of the photo box's size (PhotoBox.h), for the editor's drop and
// paste and for the companion's "ajustar": one fitting, so both give the same bytes.
#pragma once

#include "base/Error.h"
#include "pictures/PictureFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <stop_token>

namespace pictures {

enum class PhotoFit {
    Cover,   // "cobrir": fills the box, the overflow cropped evenly from both sides
    Contain, // "conter": the whole picture, centred on the box's background
};

// Scales picture to the box as fit says, turns it to sRGB and puts it on the box's background.
// The result is the box's size, opaque; a null picture gives the bare background; a null
// result says memory ran out.
QImage fitImage(const QImage &picture, PhotoFit fit);

// Decodes bytes and fits the picture: BMP, ICO and WMF through the editor's decoders and within
// their limits (a metafile drawn at the scale it is shown at); PNG row by row, averaged down as
// it is read; anything else Qt's installed readers decode, a JPEG at reduced size, turned as its
// orientation tag says. Up to MaxPhotoPixels, and within MaxFittingBytes beyond the bytes
// themselves, told from the header. A sound picture beyond either, or one that memory runs out
// for, is OutOfMemory saying why; only bytes no reader decodes are InvalidPicture. A stop asked
// for ends a long reading early, with an error nobody is to use. Safe on any thread.
base::Error fitPhoto(QByteArrayView bytes, PhotoFit fit, QImage *fitted, std::stop_token stop = {});

// The fitted photo as a 24-bit BMP file's bytes.
base::Error photoBitmap(const QImage &fitted, QByteArray *bitmap);

// A picture taken as a photo, from a file or pasted: bytes the editor's decoders read (BMP, ICO,
// WMF) are kept exactly, decoded for a screen of devicePixelRatio; anything else is fitted to
// cover the box and kept as the 24-bit BMP that shows it.
base::Error takePhoto(const QByteArray &bytes, PictureFile *out, qreal devicePixelRatio = 1.0, std::stop_token stop = {});

} // namespace pictures
