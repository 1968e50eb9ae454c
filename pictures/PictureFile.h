// A picture file from disk: its exact bytes, kept for storing, and the image they decode to.
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>

namespace pictures {

struct PictureFile {
    QByteArray bytes;
    QImage image;
};

// Reads the whole file as loadPictureFile does, without decoding it.
base::Error readPictureFile(const QByteArray &fullName, QByteArray *bytes);

// Reads the whole file once and decodes it for a screen of that device pixel ratio (which only
// metafiles, drawn rather than stored, make use of). fullName is native: the bytes the system
// names the file by, which need not be valid text; errors name it as QFile::decodeName shows it.
// On failure returns the error and leaves *out untouched.
base::Error loadPictureFile(const QByteArray &fullName, PictureFile *out, qreal devicePixelRatio = 1.0);

} // namespace pictures

Q_DECLARE_METATYPE(pictures::PictureFile)
