/*
 * Replaces a file by writing a uniquely named part file in the same folder and renaming it over
 * the name. Calls go create, then write, then commit; a failure on the way, or the destructor,
 * removes the part file and leaves the target untouched. create duplicates the folder descriptor
 * it is given.
 */
#include "base/OutputFile.h"

#include "base/SystemError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace base {

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (m_file.get() < 0)
        return;
    m_file.reset();
    ::unlinkat(m_folder.get(), m_partName.constData(), 0);
}

int OutputFile::createPart(int folder, const char *name, mode_t mode)
{
    // O_EXCL fails with EEXIST on any existing name and O_NOFOLLOW refuses a link, so only a file
    // this call creates gets opened; the umask narrows the 0666 mode.
    return ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

Error OutputFile::checkReplaceable(int folder, const QByteArray &name, const QString &shown)
{
    struct stat status {};
    // A missing target is fine, since the rename creates it; anything but a regular file is
    // refused, including a link, because it is not followed.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : systemError(errno, shown);
    if (!S_ISREG(status.st_mode))
        return wrongKindOfFile(shown, status.st_mode);
    return {};
}

Error OutputFile::create(int folder, const QByteArray &name, const QString &shown)
{
    discard();
    m_folder.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (m_folder.get() < 0)
        return systemError(errno, shown);
    m_name = name;
    m_shown = shown;
    if (const Error error = checkReplaceable(folder, name, shown))
        return error;
    // A name of its own: a part file another run left, or another program made, is not ours.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The suffix is a random 32-bit number in base 36, for example x.db.1k2f9.part; after 100
        // names that are already taken, create gives up with EEXIST.
        m_partName = name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        m_file.reset(createPart(m_folder.get(), m_partName.constData(), 0666));
        if (m_file.get() >= 0)
            return {};
        if (errno != EEXIST)
            return systemError(errno, shown);
    }
    return systemError(EEXIST, shown);
}

Error OutputFile::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(m_file.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const Error error = systemError(errno, m_shown);
            discard();
            return error;
        }
        done += count;
    }
    return {};
}

Error OutputFile::commit(Sync sync)
{
    const auto fail = [&](int number) {
        const Error error = systemError(number, m_shown);
        discard();
        return error;
    };
    if (sync == Sync::Durable && ::fsync(m_file.get()) != 0)
        return fail(errno);
    // The descriptor is released before close, so discard would find none; the part file is
    // therefore unlinked directly here.
    if (::close(m_file.release()) != 0) {
        const int number = errno;
        ::unlinkat(m_folder.get(), m_partName.constData(), 0);
        return systemError(number, m_shown);
    }
    // Looked at again: a link or a FIFO put at the name meanwhile is not replaced either.
    Error error = checkReplaceable(m_folder.get(), m_name, m_shown);
    if (!error && ::renameat(m_folder.get(), m_partName.constData(), m_folder.get(), m_name.constData()) != 0)
        error = systemError(errno, m_shown);
    if (error) {
        ::unlinkat(m_folder.get(), m_partName.constData(), 0);
        return error;
    }
    if (sync == Sync::Durable) {
        // Syncing the folder makes the rename itself durable; a failure here goes unreported
        // because the new file is already in place.
        const FileDescriptor entries(::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (entries.get() >= 0)
            ::fsync(entries.get());
    }
    return {};
}

} // namespace base
