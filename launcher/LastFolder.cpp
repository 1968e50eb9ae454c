#include "launcher/LastFolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace launcher {

namespace {

const QString Key = QStringLiteral("lastGameFolder");

} // namespace

LastFolder::LastFolder(const QString &configHome)
{
    const QString home = configHome.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        : configHome;
    m_fileName = QDir(home).filePath(QStringLiteral("zylcrew/zylcrew-open.conf"));
}

QString LastFolder::read() const
{
    return QSettings(m_fileName, QSettings::IniFormat).value(Key).toString();
}

void LastFolder::write(const QString &folder) const
{
    QSettings settings(m_fileName, QSettings::IniFormat);
    // Unchanged, the file is not written again on every start.
    if (settings.value(Key).toString() == folder)
        return;
    settings.setValue(Key, folder);
    settings.sync();
}

} // namespace launcher
