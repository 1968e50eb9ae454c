#include "companion/PhotoFitting.h"

#include "base/FileDescriptor.h"
#include "companion/OutputTarget.h"
#include "pictures/PictureFile.h"

#include <QFile>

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

} // namespace

base::Error adjustPicture(const QString &input, const QString &output, pictures::PhotoFit fit)
{
    // The output is begun first: a name it may not take is told whatever the input is.
    base::OutputFile file;
    if (const base::Error error = createOutput(output, &file))
        return error;
    QByteArray bytes;
    if (const base::Error error = pictures::readPictureFile(QFile::encodeName(input), &bytes))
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
    if (const base::Error error = file.write(bitmap))
        return error;
    return file.commit();
}

} // namespace companion
