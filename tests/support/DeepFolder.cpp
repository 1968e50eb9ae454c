/*
 * Builds 24 nested folders with 200-byte names, one level at a time, through mkdirat and openat.
 * It holds a descriptor only for the current level, so no call receives more than one name. The
 * returned path is 24 × 200 + 23 slashes = 4,823 bytes long.
 */
#include "DeepFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

QByteArray makeDeepFolder(const QByteArray &base, const char *fileInside)
{
    const QByteArray name(200, 'p');
    QByteArray relative;
    // O_PATH descriptors serve only as anchors for the *at calls. If base cannot be opened, the
    // loop never runs and the result is empty.
    int folder = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < 24 && folder >= 0; ++depth) {
        // mkdirat fails when the name already exists, so base must not already hold this chain of
        // folders.
        if (::mkdirat(folder, name.constData(), 0700) != 0) {
            ::close(folder);
            return {};
        }
        const int inner = ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
        relative += (relative.isEmpty() ? "" : "/") + name;
    }
    if (folder < 0)
        return {};
    const int file = ::openat(folder, fileInside, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(folder);
    if (file < 0)
        return {};
    ::close(file);
    return relative;
}

} // namespace testing_support
