#pragma once

#include "base/Error.h"

#include <QString>

namespace crew {

class CrewTable;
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

    // Makes the copy of the table's database unless a sound one exists. Nothing is copied from
    // a file that is no longer the one the table opened, nor from an empty or damaged one.
    static base::Error ensure(const CrewTable &table);

    // Removes "<file>.bak.part" left by a copy that was interrupted, if it is a regular file of
    // this user's; anything else of that name is left alone.
    static void removeLeftover(const GameFolder &folder);
};

} // namespace crew
