// Where the companion writes a file the player names: the folder as the path gives it (links
// on the way followed, as the player chose them), the file itself through base::OutputFile.
// No output takes a name of the crew's own files.
#pragma once

#include "base/Error.h"
#include "base/OutputFile.h"

#include <QByteArrayView>
#include <QString>

namespace companion {

// Whether name is one of the crew's own files: the crew database, its backup copies, its
// part files and SQLite's journals beside it; told without regard to case, as on the game's
// own file systems.
bool isCrewFileName(QByteArrayView name);

// Starts the output at path (as the player gave it) in *file.
base::Error createOutput(const QString &path, base::OutputFile *file);

} // namespace companion
