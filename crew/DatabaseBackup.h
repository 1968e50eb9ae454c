#pragma once

#include "base/Error.h"

#include <QString>

struct sqlite3;

namespace crew {

// Keeps a copy of the untouched database beside it ("<file>.bak") so the player
// can always go back to the game's original crew. An existing copy is never
// replaced: it is older, so nearer to the original.
class DatabaseBackup
{
public:
    static QString backupPath(const QString &databasePath);

    // Copies db's main database with SQLite's backup interface into a temporary
    // file, then renames it into place, so a half-written copy never counts as one.
    static base::Error ensure(sqlite3 *db, const QString &databasePath);
};

} // namespace crew
