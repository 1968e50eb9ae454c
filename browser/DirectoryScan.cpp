/*
 * Lists a folder: scanDirectory opens it, reads each entry, and splits those not starting with a
 * dot into subdirectories and pattern-matching files, each sorted into parallel lists of raw names
 * and decoded texts. checkDirectory runs the same open and keeps only its error, so it fails where
 * a scan's open would. The path helpers work on bytes alone: cleanPath gives an absolute path free
 * of ".", ".." and empty parts, and ancestorsOf, childPath and lastPart rely on that form.
 */
#include "browser/DirectoryScan.h"

#include "base/FolderPath.h"
#include "base/SystemError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace browser {

namespace {


// Closes the stream on every return, including scanDirectory's early error return.
struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// Opened a name at a time, so that a folder of any depth lists.
DirectoryHandle openDirectory(const QByteArray &path, base::Error *error)
{
    base::FileDescriptor folder;
    if ((*error = base::openFolder(path, &folder, true)))
        return {};
    // fdopendir hands the descriptor to the DIR, which closedir closes; only then is folder
    // released.
    DirectoryHandle directory(::fdopendir(folder.get()));
    if (!directory)
        *error = base::systemError(errno, QFile::decodeName(path), base::PathRole::Folder);
    else
        folder.release();
    return directory;
}

struct Entry {
    QString text;
    QByteArray name;
};

// Case-insensitive order of the texts, with case deciding only between texts that differ in
// nothing else, and the bytes between names that show alike.
bool entryLess(const Entry &a, const Entry &b)
{
    // "apple" precedes "Banana"; "B" and "b" tie when folded, then "B" (0x42) comes before "b"
    // (0x62).
    if (const int folded = QString::compare(a.text, b.text, Qt::CaseInsensitive))
        return folded < 0;
    if (const int cased = QString::compare(a.text, b.text, Qt::CaseSensitive))
        return cased < 0;
    // Different bytes can decode to the same text; comparing them makes the order total.
    return a.name < b.name;
}

void sortInto(std::vector<Entry> entries, QByteArrayList *names, QStringList *texts)
{
    std::sort(entries.begin(), entries.end(), entryLess);
    names->reserve(qsizetype(entries.size()));
    texts->reserve(qsizetype(entries.size()));
    for (Entry &entry : entries) {
        names->append(std::move(entry.name));
        texts->append(std::move(entry.text));
    }
}

enum class EntryKind { Directory, File, Other };

// Symbolic links count as what they point to, as they do when opened.
EntryKind kindOf(int descriptor, const dirent *entry)
{
    // d_type needs no extra call; links and DT_UNKNOWN fall back to fstatat, which with flag 0
    // follows links.
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat status;
        // A broken link fails here and is left out.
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

base::Error checkDirectory(const QByteArray &path)
{
    base::Error error;
    openDirectory(path, &error);
    return error;
}

base::Error scanDirectory(const QByteArray &path, const FilePattern &pattern, DirectoryContents *out)
{
    base::Error error;
    const DirectoryHandle directory = openDirectory(path, &error);
    if (!directory)
        return error;
    const int descriptor = ::dirfd(directory.get());
    std::vector<Entry> subdirectories;
    std::vector<Entry> files;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells them
        // apart.
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                return base::systemError(errno, QFile::decodeName(path), base::PathRole::Folder);
            break;
        }
        if (entry->d_name[0] == '.') // hidden, and the "." and ".." entries
            continue;
        Entry named{QFile::decodeName(entry->d_name), QByteArray(entry->d_name)};
        switch (kindOf(descriptor, entry)) {
        case EntryKind::Directory:
            subdirectories.push_back(std::move(named));
            break;
        case EntryKind::File:
            if (pattern.matches(named.text))
                files.push_back(std::move(named));
            break;
        case EntryKind::Other:
            break;
        }
    }
    DirectoryContents contents;
    sortInto(std::move(subdirectories), &contents.subdirectories, &contents.subdirectoryTexts);
    sortInto(std::move(files), &contents.files, &contents.fileTexts);
    *out = std::move(contents);
    return {};
}

QByteArray cleanPath(const QByteArray &path)
{
    QByteArray absolute = path;
    if (!path.startsWith('/')) {
        std::error_code error;
        // If the current directory can't be read, current is empty and the path is joined onto
        // "/".
        const std::filesystem::path current = std::filesystem::current_path(error);
        absolute = QByteArray(current.c_str()) + '/' + path;
    }
    QByteArrayList parts;
    for (const QByteArray &part : absolute.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // ".." is resolved on the text alone, without following links, and stops at the root:
        // "/a/../../b" becomes "/b".
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return '/' + parts.join('/');
}

QByteArrayList ancestorsOf(const QByteArray &path)
{
    // For "/a/b" this gives "/", "/a", "/a/b".
    QByteArrayList ancestors{"/"};
    QByteArray current = "/";
    for (const QByteArray &part : cleanPath(path).split('/')) {
        if (part.isEmpty())
            continue;
        current = childPath(current, part);
        ancestors.append(current);
    }
    return ancestors;
}

QByteArray childPath(const QByteArray &path, const QByteArray &name)
{
    // Only the root ends in '/' after cleanPath, so "/" and "a" give "/a", not "//a".
    return path.endsWith('/') ? path + name : path + '/' + name;
}

QByteArray lastPart(const QByteArray &path)
{
    // "/a/b" gives "b"; the root keeps "/".
    return path == "/" ? path : path.mid(path.lastIndexOf('/') + 1);
}

} // namespace browser
