/*
 * Turns errno values and stat file types into catalogue errors with Portuguese reasons;
 * systemError sends any errno value it does not map, and wrongKindOfFile every file type, through
 * fileAccessError, which adds the reason to the catalogue's FileAccess sentence.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace base {

Error systemError(int number, const QString &shown, PathRole role)
{
    switch (number) {
    case ENOENT:
    case ENOTDIR:
        // ENOTDIR, a path component that is not a folder, is reported as missing too; only the
        // role picks FileNotFound or PathNotFound.
        return makeError(role == PathRole::File ? FileNotFound : PathNotFound, {shown});
    case EACCES:
    case EPERM:
        return makeError(PermissionDenied, {shown});
    case EROFS:
        // No permission the player could give would help: the disk itself takes no writes.
        return fileAccessError(shown, QStringLiteral("está num disco ou sistema de ficheiros só de leitura"));
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return makeError(DiskFull, {shown});
    case ENOMEDIUM:
        return makeError(DiskNotReady, {shown});
    case EIO:
    case ENXIO:
    case ENODEV:
        return makeError(DeviceUnavailable, {shown});
    case ENAMETOOLONG:
        // Only PathTooLong carries the system's own message as a second argument beside the path.
        return makeError(PathTooLong, {shown, QString::fromLocal8Bit(std::strerror(number))});
    case ENOMEM:
        return makeError(OutOfMemory);
    default:
        return fileAccessError(shown, QString::fromLocal8Bit(std::strerror(number)));
    }
}

QString kindOfFile(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("é uma ligação simbólica");
    if (S_ISDIR(mode))
        return QStringLiteral("é uma pasta");
    if (S_ISFIFO(mode))
        return QStringLiteral("não é um ficheiro normal (é um FIFO)");
    if (S_ISREG(mode))
        return QStringLiteral("é um ficheiro, não uma pasta");
    return QStringLiteral("não é um ficheiro normal");
}

Error fileAccessError(const QString &shown, const QString &reason)
{
    QString text = describe(FileAccess, {shown});
    // The catalogue sentence must end in a single full stop for this to leave it open, so "X."
    // becomes "X: é uma pasta.".
    text.chop(1); // the full stop: the reason completes the sentence
    return Error{FileAccess, text + QStringLiteral(": ") + reason + u'.'};
}

Error wrongKindOfFile(const QString &shown, mode_t mode)
{
    return fileAccessError(shown, kindOfFile(mode));
}

} // namespace base
