#include "base/FolderPath.h"

#include "base/SystemError.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>

namespace base {

Error openFolder(const QByteArray &path, FileDescriptor *folder, bool readable)
{
    const int flags = O_DIRECTORY | O_CLOEXEC | (readable ? O_RDONLY : O_PATH);
    const auto failure = [&] { return systemError(errno, QFile::decodeName(path), PathRole::Folder); };
    // A path the system takes is opened at once, so that it counts the links followed on the
    // way as it does for any path, and refuses a loop of them.
    if (path.size() < PATH_MAX) {
        FileDescriptor opened(::open(path.isEmpty() ? "." : path.constData(), flags));
        if (opened.get() < 0)
            return failure();
        *folder = std::move(opened);
        return {};
    }
    FileDescriptor current(::open(path.startsWith('/') ? "/" : ".", flags));
    if (current.get() < 0)
        return failure();
    qsizetype at = 0;
    while (at < path.size()) {
        qsizetype end = path.indexOf('/', at);
        if (end < 0)
            end = path.size();
        if (end > at) {
            const QByteArray name = path.sliced(at, end - at);
            current.reset(::openat(current.get(), name.constData(), flags));
            if (current.get() < 0)
                return failure();
        }
        at = end + 1;
    }
    *folder = std::move(current);
    return {};
}

} // namespace base
