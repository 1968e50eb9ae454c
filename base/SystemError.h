// The one reading of the system's errno values and file types as errors of the catalogue, for
// every file and folder any program of ours opens, reads or writes.
#pragma once

#include "base/Error.h"

#include <QString>

#include <sys/types.h>

namespace base {

// What a path names when the system refuses it: a file or a folder. A missing file is
// FileNotFound, a missing folder PathNotFound.
enum class PathRole { File, Folder };

// The error of a failed system call on the path shown as shown: FileNotFound or PathNotFound,
// PermissionDenied, DiskFull, DiskNotReady, DeviceUnavailable, PathTooLong, OutOfMemory, or
// FileAccess for anything else, with the reason: a read-only file system is named as such.
Error systemError(int number, const QString &shown, PathRole role = PathRole::File);

// What a file that is not a regular one is, in words that follow its name: "é um FIFO".
QString kindOfFile(mode_t mode);

// FileAccess for the path, with the reason in words that follow its name.
Error fileAccessError(const QString &shown, const QString &reason);

// FileAccess for a path that names something other than what was asked for (a FIFO, a
// device, a link, a folder, or a file where a folder was meant), saying what it is.
Error wrongKindOfFile(const QString &shown, mode_t mode);

} // namespace base
