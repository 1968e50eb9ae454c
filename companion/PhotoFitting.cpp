#include "companion/PhotoFitting.h"

#include "base/FileDescriptor.h"
#include "companion/FileErrors.h"
#include "pictures/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace companion {

namespace {

// libpng tells a broken file on standard error itself, past Qt's message handler; the
// program's own line says it already.
class QuietStandardError
{
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const base::FileDescriptor nothing(open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (m_saved >= 0 && nothing.get() >= 0)
            dup2(nothing.get(), STDERR_FILENO);
    }
    ~QuietStandardError()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int m_saved = -1;
};

// Reads the whole file, through the picture loader's own reading once the name is known to lead
// to something that can be opened.
base::Error readInput(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        return base::makeError(base::FileNotFound, {QDir::toNativeSeparators(path)});
    if (!file.open(QIODevice::ReadOnly))
        return fileError(file, path);
    file.close();
    return pictures::readPictureFile(QFile::encodeName(path), bytes);
}

// Writes the bitmap's bytes, whole or not at all.
base::Error writeBitmap(const QByteArray &bitmap, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileError(file, path);
    if (file.write(bitmap) != bitmap.size())
        return fileError(file, path);
    if (!file.commit())
        return fileError(file, path);
    return {};
}

} // namespace

base::Error adjustPicture(const QString &input, const QString &output, pictures::PhotoFit fit)
{
    QByteArray bytes;
    if (const base::Error error = readInput(input, &bytes))
        return error;
    QImage fitted;
    {
        const QuietStandardError quiet;
        if (const base::Error error = pictures::fitPhoto(bytes, fit, &fitted))
            return error;
    }
    QByteArray bitmap;
    if (const base::Error error = pictures::photoBitmap(fitted, &bitmap))
        return error;
    return writeBitmap(bitmap, output);
}

} // namespace companion
