// Reading one directory for the browser's lists: which subdirectories and which picture files
// it holds. Runs without a display and may run on a worker thread.
#pragma once

#include "base/Error.h"
#include "browser/FilePattern.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace browser {

struct DirectoryContents {
    QStringList subdirectories; // names, hidden ones left out, sorted without regard to case
    QStringList files;          // names of files matching the pattern, hidden ones left out, sorted
};

// Whether the directory can be listed: PathNotFound, PermissionDenied, DiskNotReady (no medium),
// DeviceUnavailable or FileAccess, each naming the path.
base::Error checkDirectory(const QString &path);

// Lists the directory once; on failure returns the error as checkDirectory does and leaves *out untouched.
base::Error scanDirectory(const QString &path, const FilePattern &pattern, DirectoryContents *out);

// The path itself and every directory above it, the root first: "/a/b" gives "/", "/a", "/a/b".
QStringList ancestorsOf(const QString &path);

// path + separator + name, with no separator doubled for a root.
QString childPath(const QString &path, const QString &name);

} // namespace browser

Q_DECLARE_METATYPE(browser::DirectoryContents)
