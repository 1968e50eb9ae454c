#include "launcher/LastFolder.h"

#include "base/FolderPath.h"
#include "base/InputFile.h"
#include "base/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace launcher {

namespace {

const QByteArray Key = QByteArrayLiteral("lastGameFolder=");
// Far more than one path takes.
constexpr qint64 MaxFileBytes = 256 * 1024;

} // namespace

LastFolder::LastFolder(const QString &configHome)
{
    const QString home = configHome.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        : configHome;
    m_fileName = QDir(home).filePath(QStringLiteral("zylcrew/zylcrew-open.conf"));
}

QByteArray LastFolder::read() const
{
    QByteArray bytes;
    if (base::readInput(QFile::encodeName(m_fileName), MaxFileBytes, base::Links::Follow, &bytes))
        return {};
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.startsWith(Key))
            continue;
        const QByteArray folder = QByteArray::fromPercentEncoding(line.sliced(Key.size()).trimmed());
        // No path holds a NUL: a value with one names no folder, not the part before it.
        return folder.contains('\0') ? QByteArray() : folder;
    }
    return {};
}

void LastFolder::write(const QByteArray &folder) const
{
    // Unchanged, the file is not written again on every start.
    if (read() == folder)
        return;
    const QFileInfo file(m_fileName);
    base::FileDescriptor directory;
    if (!QDir().mkpath(file.path()) || base::openFolder(QFile::encodeName(file.path()), &directory))
        return;
    base::OutputFile output;
    if (output.create(directory.get(), QFile::encodeName(file.fileName()), m_fileName)
        || output.write(Key + folder.toPercentEncoding("/") + '\n'))
        return;
    (void)output.commit();
}

} // namespace launcher
