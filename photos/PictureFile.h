// A picture file from disk: its exact bytes, kept for storing, and the image they decode to.
#pragma once

#include "app/Error.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

namespace photos {

struct PictureFile {
    QByteArray bytes;
    QImage image;
};

// Reads the whole file once and decodes it. On failure returns the error and leaves *out untouched.
app::Error loadPictureFile(const QString &fullName, PictureFile *out);

} // namespace photos

Q_DECLARE_METATYPE(photos::PictureFile)
