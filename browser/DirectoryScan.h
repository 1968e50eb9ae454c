// Reading one directory for the browser's lists: which subdirectories and which picture files
// it holds. Runs without a display and may run on a worker thread.
//
// Paths and names are native: the bytes the system gives and takes, which need not be valid
// text. QFile::decodeName turns them into text for showing; two names can show alike, and only
// their bytes tell which file is meant, so the bytes are what is opened.
#pragma once

#include "base/Error.h"
#include "browser/FilePattern.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMetaType>
#include <QStringList>

namespace browser {

struct DirectoryContents {
    QByteArrayList subdirectories; // names, hidden ones left out, sorted by their text without regard to case
    QByteArrayList files;          // names of files matching the pattern, hidden ones left out, sorted
    QStringList subdirectoryTexts; // the text each name shows as, in the same order
    QStringList fileTexts;
};

// Whether the directory can be listed: PathNotFound, PermissionDenied, DiskNotReady (no medium),
// DeviceUnavailable or FileAccess, each naming the path.
base::Error checkDirectory(const QByteArray &path);

// Lists the directory once; on failure returns the error as checkDirectory does and leaves *out untouched.
base::Error scanDirectory(const QByteArray &path, const FilePattern &pattern, DirectoryContents *out);

// path made absolute against the current directory, without "." or ".." parts or doubled
// separators ("/a//b/../c" gives "/a/c"); links are not followed.
QByteArray cleanPath(const QByteArray &path);

// The path itself and every directory above it, the root first: "/a/b" gives "/", "/a", "/a/b".
QByteArrayList ancestorsOf(const QByteArray &path);

// path + separator + name, with no separator doubled for a root.
QByteArray childPath(const QByteArray &path, const QByteArray &name);

// The last part of a path, "/" for the root.
QByteArray lastPart(const QByteArray &path);

} // namespace browser

Q_DECLARE_METATYPE(browser::DirectoryContents)
