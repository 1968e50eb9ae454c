/*
 * createOutput splits the encoded path at its last slash and refuses a name that is empty, "." or
 * "..", or one of the crew's files. It then opens the folder and has base::OutputFile create the
 * name inside that folder's descriptor.
 */
#include "companion/OutputTarget.h"

#include "base/FolderPath.h"
#include "base/SystemError.h"
#include "crew/CrewTable.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace companion {

bool isCrewFileName(QByteArrayView name)
{
    const QByteArrayView database(crew::CrewTable::DatabaseName);
    // Only the database name itself, or that name followed by '.' or '-', is refused; the name
    // followed by any other character is allowed.
    if (name.size() < database.size() || name.first(database.size()).compare(database, Qt::CaseInsensitive) != 0)
        return false;
    // "stshv11.avm", ".bak", ".1.bak", ".bak.part", "-journal", "-wal", "-shm".
    return name.size() == database.size() || name[database.size()] == '.' || name[database.size()] == '-';
}

base::Error createOutput(const QString &path, base::OutputFile *file)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray bytes = QFile::encodeName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = bytes.sliced(slash + 1);
    // For example, "out.csv" gives ".", "/out.csv" gives "/", and "a/b/out.csv" gives "a/b".
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.first(slash);
    // A path ending in a slash leaves an empty name, which is refused as a folder, as "." and ".."
    // are.
    if (name.isEmpty() || name == "." || name == "..")
        return base::wrongKindOfFile(shown, S_IFDIR);
    if (isCrewFileName(name))
        return base::fileAccessError(shown, QStringLiteral("é o nome de um ficheiro da tripulação do jogo (a base de dados, as suas cópias ou os seus ficheiros de passagem); dê outro nome"));
    base::FileDescriptor folder;
    if (const base::Error error = base::openFolder(folderPath, &folder))
        return error;
    return file->create(folder.get(), name, shown);
}

} // namespace companion
