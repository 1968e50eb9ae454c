// Errors of the catalogue for files the companion reads and writes.
#pragma once

#include "base/Error.h"

#include <QFileDevice>

namespace companion {

// The error of a failed open, read or write of file, naming path.
base::Error fileError(const QFileDevice &file, const QString &path);

// Writes bytes as the whole content of path, replacing any file there.
base::Error writeWholeFile(const QString &path, QByteArrayView bytes);

} // namespace companion
