#pragma once

#include "app/Error.h"

struct sqlite3;

namespace crew {

// Turns a failed SQLite result code into the catalogue's error, naming the
// database file so that the user knows which file is at fault.
app::Error sqliteError(sqlite3 *db, int resultCode, const QString &fileName);

} // namespace crew
