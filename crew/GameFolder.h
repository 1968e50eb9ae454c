// The game folder, held open as a directory for as long as the crew table is open: the
// editor reaches every file of its own in it (the crew file's identity, the backup copy)
// by its name in that directory, never by a path rebuilt from text, so the folder's path
// may be of any length and in any bytes.
//
// SQLite opens files by name. When the folder is the current directory, as when the editor
// is started in the game folder, it is given the bare names, relative to that directory;
// otherwise the folder's path.
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace crew {

class GameFolder
{
public:
    GameFolder() = default;
    ~GameFolder();
    GameFolder(const GameFolder &) = delete;
    GameFolder &operator=(const GameFolder &) = delete;

    // Whether two looks at a name found the same file (device and inode).
    static bool sameFile(const struct stat &a, const struct stat &b);

    // Fails with PathNotFound, PermissionDenied or PathTooLong, naming the directory.
    base::Error open(const QString &directory);
    void close();
    bool isOpen() const { return m_descriptor >= 0; }

    int descriptor() const { return m_descriptor; }
    // The folder and a file in it as messages name them.
    QString displayPath() const { return m_displayPath; }
    QString displayName(const char *fileName) const;

    // The name SQLite is to open for a file in the folder, and the file layer to open it with
    // (nullptr: the default one).
    QByteArray sqliteName(const char *fileName) const;
    const char *sqliteVfs() const;

    // lstat (follow = false) or stat of a file in the folder; false with errno set when it fails.
    bool status(const char *fileName, bool follow, struct stat *info) const;
    // Gives the file `from` the name `to`, never taking an existing file's place: false with
    // errno set (EEXIST when `to` exists). Where the file system has no such rename, a new
    // link, which fails just as well on an existing name, stands in for it.
    bool renameNoReplace(const char *from, const char *to) const;
    // Makes the folder's entries written so far durable.
    void syncEntries() const;

    // Keeps the companion's other writers (an import, a restore) of this folder out until the
    // folder is closed or the process ends: a lock on the folder itself, which the game and the
    // editor never take, so it holds nobody else up. False when another writer holds it.
    bool lockAgainstOtherWriters() const;
    // What the writer that found the lock held is told, naming the crew file as databasePath.
    static base::Error otherWriterError(const QString &databasePath);

private:
    int m_descriptor = -1;
    bool m_isCurrent = false;
    QString m_displayPath;
    QByteArray m_path; // as bytes, when the folder is not the current directory
    mutable int m_writerLock = -1;
};

} // namespace crew
