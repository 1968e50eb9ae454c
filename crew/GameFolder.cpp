/*
 * Implements GameFolder around one O_PATH descriptor of the folder. open resolves the directory
 * once, and every later lookup, rename and sync goes through that descriptor with the *at calls.
 * sqliteName and sqliteVfs give SQLite a bare name and the relative-name layer when the folder is
 * the current directory, and the stored path otherwise. A second descriptor, opened by
 * lockAgainstOtherWriters, holds the writers' flock. close releases both descriptors and resets
 * the object, so open can be called again.
 */
#include "crew/GameFolder.h"

#include "base/SystemError.h"
#include "crew/RelativeNameVfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace crew {

bool GameFolder::sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

GameFolder::~GameFolder()
{
    close();
}

void GameFolder::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_writerLock >= 0)
        ::close(m_writerLock);
    m_descriptor = -1;
    m_writerLock = -1;
    m_isCurrent = false;
    m_path.clear();
}

base::Error GameFolder::open(const QString &directory)
{
    close();
    m_displayPath = QDir::toNativeSeparators(directory);
    // The current directory's path as Qt gives it may have lost bytes that are not UTF-8, or
    // be empty when it is too long to fetch: the folder is then opened as ".".
    const QByteArray path = QFile::encodeName(directory);
    struct stat current {};
    struct stat given {};
    // The folder is current when its text equals Qt's current path or, failing that, when "." and
    // the given path stat to the same device and inode, so "./" also opens as ".".
    const bool isCurrent = directory == QDir::currentPath()
        || (::stat(".", &current) == 0 && ::stat(path.constData(), &given) == 0 && sameFile(current, given));
    const QByteArray opened = isCurrent ? QByteArray(".") : path;
    // O_DIRECTORY makes a path that is not a directory fail here rather than at a later lookup.
    m_descriptor = ::open(opened.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0) {
        if (errno == ENAMETOOLONG)
            return base::makeError(base::PathTooLong, {m_displayPath, QStringLiteral("o sistema não abre caminhos de %1 bytes").arg(path.size())});
        return base::systemError(errno, m_displayPath, base::PathRole::Folder);
    }
    m_isCurrent = isCurrent;
    if (!isCurrent)
        m_path = path;
    return {};
}

QString GameFolder::displayName(const char *fileName) const
{
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(m_displayPath)).filePath(QString::fromLatin1(fileName)));
}

QByteArray GameFolder::sqliteName(const char *fileName) const
{
    if (m_isCurrent)
        return QByteArray(fileName);
    return m_path + '/' + fileName;
}

const char *GameFolder::sqliteVfs() const
{
    return m_isCurrent ? relativeNameVfs() : nullptr;
}

bool GameFolder::status(const char *fileName, bool follow, struct stat *info) const
{
    return ::fstatat(m_descriptor, fileName, info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool GameFolder::renameNoReplace(const char *from, const char *to) const
{
    int rc = ::renameat2(m_descriptor, from, m_descriptor, to, RENAME_NOREPLACE);
    // These errors mean RENAME_NOREPLACE is unsupported; linkat also fails with EEXIST on an
    // existing name, and the old name is unlinked only once the new link exists.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        rc = ::linkat(m_descriptor, from, m_descriptor, to, 0);
        if (rc == 0)
            ::unlinkat(m_descriptor, from, 0);
    }
    return rc == 0;
}

bool GameFolder::lockAgainstOtherWriters() const
{
    if (m_writerLock >= 0)
        return true;
    // flock takes no descriptor opened as a path only.
    const int folder = ::openat(m_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, and only that case yields false;
    // any other flock failure, like a failed open above, returns true with m_writerLock still -1,
    // so a later call tries again.
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(folder);
        return !held;
    }
    // The descriptor stays open because the flock lasts only as long as it does.
    m_writerLock = folder;
    return true;
}

base::Error GameFolder::otherWriterError(const QString &databasePath)
{
    return base::Error{base::DatabaseLocked,
        QStringLiteral("Não foi possível gravar: outra importação ou reposição está a gravar na base de dados '%1' neste momento. "
                       "Espere que ela acabe e corra o comando de novo.")
            .arg(databasePath)};
}

void GameFolder::syncEntries() const
{
    const int directory = ::openat(m_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    ::fsync(directory);
    ::close(directory);
}

} // namespace crew
