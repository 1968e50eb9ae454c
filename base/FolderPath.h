// A folder opened by its path, however long: the system takes no path of 4,096 bytes or more
// in one call, so a longer one is opened one name at a time, from the root or the current
// directory. Paths are native bytes, which need not be valid text.
#pragma once

#include "base/Error.h"
#include "base/FileDescriptor.h"

#include <QByteArray>

namespace base {

// *folder gets a descriptor on the folder (O_PATH, good for openat, fstatat and fchdir; with
// readable, one that can be listed). Links on the way are followed, as chdir follows them.
// Errors as systemError tells them for a folder, naming path.
Error openFolder(const QByteArray &path, FileDescriptor *folder, bool readable = false);

} // namespace base
