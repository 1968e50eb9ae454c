/*
 * Opens and reads files named relative to a folder descriptor, checking the opened descriptor
 * rather than the name. openInput does the open and the regular-file check. readInput calls it,
 * refuses a file over its ceiling before allocating, and reads exactly the size fstat reported.
 */
#include "base/InputFile.h"

#include "base/SystemError.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

int openForReading(int at, const char *name, Links links)
{
    // O_NONBLOCK keeps an open on a FIFO from waiting for a writer; O_NOFOLLOW makes a link at the
    // last name fail with ELOOP.
    return ::openat(at, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0));
}

Error openInput(const QByteArray &name, Links links, FileDescriptor *file, qint64 *size, int at)
{
    FileDescriptor opened(openForReading(at, name.constData(), links));
    if (opened.get() < 0) {
        // Under Links::Refuse, an ELOOP is reported as a link at the name rather than as a plain
        // system error.
        if (errno == ELOOP && links == Links::Refuse)
            return wrongKindOfFile(QFile::decodeName(name), S_IFLNK);
        return systemError(errno, QFile::decodeName(name));
    }
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0)
        return systemError(errno, QFile::decodeName(name));
    if (!S_ISREG(status.st_mode))
        return wrongKindOfFile(QFile::decodeName(name), status.st_mode);
    *size = status.st_size;
    *file = std::move(opened);
    return {};
}

Error readInput(const QByteArray &name, qint64 ceiling, Links links, QByteArray *bytes, int at)
{
    FileDescriptor file;
    qint64 size = 0;
    if (const Error error = openInput(name, links, &file, &size, at))
        return error;
    // The size is checked before any allocation. A file of 5,242,880 bytes with a ceiling of
    // 4,194,304 is refused as 5 MB against 4 MB, since the integer division rounds down.
    if (size > ceiling)
        return Error{OutOfMemory,
            QStringLiteral("%1 O ficheiro '%2' tem %3 MB; lêem-se ficheiros até %4 MB.")
                .arg(describe(OutOfMemory), QFile::decodeName(name))
                .arg(size / (1024 * 1024))
                .arg(ceiling / (1024 * 1024))};
    QByteArray read(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < read.size()) {
        const ssize_t count = ::read(file.get(), read.data() + done, size_t(read.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return systemError(errno, QFile::decodeName(name));
        // A file cut short while it is read gives less than it held when looked at.
        if (count == 0)
            return makeError(FileAccess, {QFile::decodeName(name)});
        // An empty file skips the loop and yields an empty array; *bytes is set only once every
        // byte has been read.
        done += count;
    }
    *bytes = std::move(read);
    return {};
}

} // namespace base
