/*
 * Maps the Qt device's last error to a catalogue error that names the path with native separators.
 * writeWholeFile reports each failing step through that mapping.
 */
#include "companion/FileErrors.h"

#include <QDir>
#include <QFile>

namespace companion {

base::Error fileError(const QFileDevice &file, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return base::makeError(base::DiskFull, {shown});
    case QFileDevice::PermissionsError:
        return base::makeError(base::PermissionDenied, {shown});
    default:
        return base::makeError(base::FileAccess, {shown});
    }
}

base::Error writeWholeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    // A short write also fails, reported by the device's error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        return fileError(file, path);
    // Closing flushes buffered bytes, so a failed write may only show here.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fileError(file, path);
    return {};
}

} // namespace companion
