#pragma once

#include "base/Error.h"
#include "base/InputFile.h"

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace crew {

class CrewConnection;
class GameFolder;

// Keeps a copy of the untouched database beside it ("<file>.bak") so the player can always go
// back to the game's original crew. An existing copy is never replaced: it is older, so nearer
// to the original; but it counts only if it is a regular file that holds a sound crew table.
//
// A copy is written into "<file>.bak.part", a file created for it alone (never through a link,
// never over an existing file) and written only through its descriptor. It is checked (its
// integrity, the crew table with its fields, as many records as the live file) and only then
// given the name ".bak", which takes no existing file's place.
class DatabaseBackup
{
public:
    static QString backupPath(const QString &databasePath);

    // Makes the copy of the connection's database unless a sound one exists. Nothing is copied from
    // a file that is no longer the one the connection opened, nor from an empty or damaged one. The
    // connection may hold a write transaction in which nothing has been written yet.
    // *made is the copy's identity when this call wrote it, for takeBack.
    static base::Error ensure(const CrewConnection &connection, std::optional<struct stat> *made);

    // Removes the copy that ensure made, still under its name, once the write it was made for
    // has not happened: the crew file then holds what the copy holds. Any other file stays.
    static void takeBack(const GameFolder &folder, const struct stat &made);

    // Makes a copy of the connection's database as ensure does, under fileName in its folder (any
    // name but the crew file's own), and fails with FileAlreadyExists when that name is taken.
    static base::Error keepCopy(const CrewConnection &connection, const char *fileName);

    // Whether fileName in the folder is a copy that counts: a regular file, not reached through
    // a link, not empty, whose database passes SQLite's integrity check and holds the crew table
    // with its fields. It is read through a descriptor and without locks, so a file that another
    // program may be writing is to be held with a read transaction meanwhile. Otherwise the
    // error's number tells what is wrong (FileNotFound, FileAccess, PermissionDenied;
    // NotADatabase for anything that is no sound database; TableNotFound, FieldNotFound) and its
    // description why, in words that follow the file's name: "está vazio".
    // With Links::Follow, a link at the name is followed and the file it leads to checked.
    static base::Error check(const GameFolder &folder, const char *fileName, base::Links links = base::Links::Refuse);

    // As check, for a copy that is also to be a file of its own: one that shares its inode with
    // the crew file or any other name (a hard link, as a deduplicating tool or a mistaken `ln`
    // leaves) is refused with FileAlreadyExists, since a write through the other name would
    // change it.
    static base::Error checkCopy(const GameFolder &folder, const char *fileName);

    // Removes "<file>.bak.part" left by a copy that was interrupted, if it is a regular file of
    // this user's that no copy is being written into (a copy holds its part file locked);
    // anything else of that name is left alone.
    static void removeLeftover(const GameFolder &folder);
};

} // namespace crew
