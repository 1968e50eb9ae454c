#pragma once

#include "base/Error.h"

struct sqlite3;

namespace crew {

// What the program was doing when SQLite failed: a lock met while reading is no
// failed save, so its message must not send the user to "Grava".
enum class Access { Reading, Writing };

// Turns a failed SQLite result code into the catalogue's error, naming the
// database file so that the user knows which file is at fault.
base::Error sqliteError(sqlite3 *db, int resultCode, const QString &fileName, Access access = Access::Writing);

// As sqliteError while reading, for a file checked for the crew table: one that is no database,
// or a damaged one, is told as such (NotADatabase), naming its file name and directory as given.
base::Error sqliteCheckError(sqlite3 *db, int resultCode, const QString &filePath, const QString &directory);

// The crew file at fileName is no longer the file the program opened: another program
// replaced, renamed or deleted it.
base::Error fileReplacedError(const QString &fileName);

// The name field of the crew file at fileName would store a name other than the one written
// (a field declared numeric turns "007" into 7).
base::Error nameNotKeptError(const QString &fileName);

} // namespace crew
