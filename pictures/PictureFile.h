// A picture file from disk: its exact bytes, kept for storing, and the image they decode to.
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

namespace pictures {

struct PictureFile {
    QByteArray bytes;
    QImage image;
};

// Reads the whole file once and decodes it. On failure returns the error and leaves *out untouched.
base::Error loadPictureFile(const QString &fullName, PictureFile *out);

} // namespace pictures

Q_DECLARE_METATYPE(pictures::PictureFile)
