#include "browser/DirectoryScan.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace browser {

namespace {

base::Error errorFromErrno(int number, const QString &path)
{
    switch (number) {
    case ENOENT:
    case ENOTDIR:
        return base::makeError(base::PathNotFound, {path});
    case EACCES:
    case EPERM:
        return base::makeError(base::PermissionDenied, {path});
    case ENOMEDIUM:
        return base::makeError(base::DiskNotReady, {path});
    case EIO:
    case ENXIO:
    case ENODEV:
        return base::makeError(base::DeviceUnavailable, {path});
    default:
        return base::makeError(base::FileAccess, {path});
    }
}

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

DirectoryHandle openDirectory(const QString &path, base::Error *error)
{
    errno = 0;
    DirectoryHandle directory(::opendir(QFile::encodeName(path).constData()));
    if (!directory)
        *error = errorFromErrno(errno, path);
    return directory;
}

// Case-insensitive order, with case deciding only between names that differ in nothing else.
bool nameLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

enum class EntryKind { Directory, File, Other };

// Symbolic links count as what they point to, as they do when opened.
EntryKind kindOf(int descriptor, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat status;
        if (::fstatat(descriptor, entry->d_name, &status, 0) != 0)
            return EntryKind::Other;
        if (S_ISDIR(status.st_mode))
            return EntryKind::Directory;
        return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

} // namespace

base::Error checkDirectory(const QString &path)
{
    base::Error error;
    openDirectory(path, &error);
    return error;
}

base::Error scanDirectory(const QString &path, const FilePattern &pattern, DirectoryContents *out)
{
    base::Error error;
    const DirectoryHandle directory = openDirectory(path, &error);
    if (!directory)
        return error;
    const int descriptor = ::dirfd(directory.get());
    DirectoryContents contents;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                return errorFromErrno(errno, path);
            break;
        }
        if (entry->d_name[0] == '.') // hidden, and the "." and ".." entries
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        switch (kindOf(descriptor, entry)) {
        case EntryKind::Directory:
            contents.subdirectories.append(name);
            break;
        case EntryKind::File:
            if (pattern.matches(name))
                contents.files.append(name);
            break;
        case EntryKind::Other:
            break;
        }
    }
    std::sort(contents.subdirectories.begin(), contents.subdirectories.end(), nameLess);
    std::sort(contents.files.begin(), contents.files.end(), nameLess);
    *out = std::move(contents);
    return {};
}

QStringList ancestorsOf(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList ancestors{QDir::rootPath()};
    QString current = QDir::rootPath();
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        current = childPath(current, part);
        ancestors.append(current);
    }
    return ancestors;
}

QString childPath(const QString &path, const QString &name)
{
    return path.endsWith(u'/') ? path + name : path + u'/' + name;
}

} // namespace browser
