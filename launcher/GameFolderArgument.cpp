#include "launcher/GameFolderArgument.h"

#include "crew/CrewTable.h"

#include <QDir>
#include <QFileInfo>

namespace launcher {

base::Error GameFolderArgument::resolve(const QString &argument, QString *folder)
{
    const QFileInfo info(argument);
    if (info.isDir()) {
        *folder = info.absoluteFilePath();
        return {};
    }
    if (!info.exists()) {
        const bool parentExists = info.absoluteDir().exists();
        return base::makeError(parentExists ? base::FileNotFound : base::PathNotFound, {argument});
    }
    const QString databaseName = QString::fromLatin1(crew::CrewTable::DatabaseName);
    if (info.fileName() != databaseName)
        return base::makeError(base::BadFileName, {argument, databaseName});
    *folder = info.absolutePath();
    return {};
}

bool GameFolderArgument::holdsCrew(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(crew::CrewTable::DatabaseName))).isFile();
}

} // namespace launcher
