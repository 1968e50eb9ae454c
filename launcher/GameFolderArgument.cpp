/*
 * Turns the launcher's argument into an absolute game folder and enters it, working on native path
 * bytes and opening folders through base::openFolder. resolve first tries the argument as a
 * folder. Only when that fails with PathNotFound does it split off the last name and check that
 * the parent holds an entry of that name that is the crew database. holdsCrew and enter each
 * reopen the folder they are given, so no state is shared between the calls.
 */
#include "launcher/GameFolderArgument.h"

#include "base/FolderPath.h"
#include "base/SystemError.h"
#include "crew/CrewTable.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

// Prefixes the current directory to a relative path; if the current directory cannot be read, the
// relative path is returned unchanged.
QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? path : QByteArray(current.c_str()) + '/' + path;
}

} // namespace

base::Error GameFolderArgument::resolve(const QByteArray &argument, QByteArray *folder)
{
    const QString shown = QFile::decodeName(argument);
    base::FileDescriptor opened;
    const base::Error asFolder = base::openFolder(argument, &opened);
    if (!asFolder) {
        *folder = absolute(argument);
        return {};
    }
    // Any failure other than a missing path, such as denied permission, is reported as it is
    // rather than retried as a file.
    if (asFolder.number != base::PathNotFound)
        return asFolder;

    QByteArray trimmed = argument;
    // Trailing slashes are dropped so that "game/stshv11.avm/" splits into parent "game" and name
    // "stshv11.avm"; a lone "/" is kept.
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray name = trimmed.sliced(slash + 1);
    // With no slash the parent is the current directory; with the slash at index 0, as in "/x", it
    // is the root.
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : trimmed.first(slash);
    if (base::openFolder(parent, &opened))
        return base::makeError(base::PathNotFound, {shown});
    struct stat status {};
    // The entry must exist before its name is judged, so a missing file reports the system's error
    // rather than BadFileName.
    if (::fstatat(opened.get(), name.constData(), &status, 0) != 0)
        return base::systemError(errno, shown);
    if (name != crew::CrewTable::DatabaseName)
        return base::makeError(base::BadFileName, {shown, QString::fromLatin1(crew::CrewTable::DatabaseName)});
    *folder = absolute(parent);
    return {};
}

bool GameFolderArgument::holdsCrew(const QByteArray &folder)
{
    base::FileDescriptor opened;
    struct stat status {};
    return !base::openFolder(folder, &opened) && ::fstatat(opened.get(), crew::CrewTable::DatabaseName, &status, 0) == 0
        && S_ISREG(status.st_mode);
}

base::Error GameFolderArgument::enter(const QByteArray &folder)
{
    base::FileDescriptor opened;
    if (const base::Error error = base::openFolder(folder, &opened))
        return error;
    if (::fchdir(opened.get()) != 0)
        return base::systemError(errno, QFile::decodeName(folder), base::PathRole::Folder);
    return {};
}

} // namespace launcher
