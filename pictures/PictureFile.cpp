#include "pictures/PictureFile.h"

#include "base/FileDescriptor.h"
#include "pictures/PictureDecoder.h"
#include "pictures/dib/PictureLimits.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictures {

namespace {

base::Error openError(int number, const QString &shownName)
{
    switch (number) {
    case ENOENT:
    case ENOTDIR:
        return base::makeError(base::FileNotFound, {shownName});
    case EACCES:
    case EPERM:
        return base::makeError(base::PermissionDenied, {shownName});
    default:
        return base::makeError(base::FileAccess, {shownName});
    }
}

} // namespace

base::Error readPictureFile(const QByteArray &fullName, QByteArray *out)
{
    const QString shownName = QFile::decodeName(fullName);
    // Whatever the name leads to when it is opened is what is checked and read. Opening never
    // waits: a FIFO or a device put in a listed picture's place is refused at once. A link to a
    // picture is followed, as the lists show it among the files.
    const base::FileDescriptor file(::open(fullName.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return openError(errno, shownName);
    struct stat status;
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return base::makeError(base::FileAccess, {shownName});
    if (status.st_size > MaxPictureFileBytes)
        return base::Error{base::OutOfMemory,
            QStringLiteral("%1 O ficheiro '%2' tem %3 MB; lêem-se imagens até %4 MB.")
                .arg(base::describe(base::OutOfMemory), shownName)
                .arg(status.st_size / (1024 * 1024))
                .arg(MaxPictureFileBytes / (1024 * 1024))};

    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        // A file cut short while it is read gives less than it held when looked at.
        if (count <= 0)
            return base::makeError(base::FileAccess, {shownName});
        done += count;
    }
    *out = std::move(bytes);
    return {};
}

base::Error loadPictureFile(const QByteArray &fullName, PictureFile *out, qreal devicePixelRatio)
{
    QByteArray bytes;
    if (const base::Error error = readPictureFile(fullName, &bytes))
        return error;
    QImage image;
    if (const base::Error error = decodePicture(bytes, &image, devicePixelRatio))
        return error;
    out->bytes = std::move(bytes);
    out->image = std::move(image);
    return {};
}

} // namespace pictures
