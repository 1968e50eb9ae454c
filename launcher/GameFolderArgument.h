// The game folder the editor is started in, from what the launcher was given: a folder as
// it is, or the folder of a crew database file. The editor opens "stshv11.avm" from its
// current directory and nothing else, so a file of another name is refused.
//
// Paths are native bytes, as the system gives and takes them: they need not be valid text,
// and they may be longer than the system takes in one call, so folders are opened a name at
// a time (base::openFolder), as the editor's file lists open them.
#pragma once

#include "base/Error.h"
#include "base/FileDescriptor.h"

#include <QByteArray>

namespace launcher {

class GameFolderArgument
{
public:
    // The absolute folder that argument names, or an error: the path does not exist
    // (FileNotFound, PathNotFound) or names a file other than the crew database (BadFileName).
    static base::Error resolve(const QByteArray &argument, QByteArray *folder);

    // Whether folder holds the crew database, as the editor looks for it.
    static bool holdsCrew(const QByteArray &folder);

    // Makes folder the current directory, however long its path.
    static base::Error enter(const QByteArray &folder);
};

} // namespace launcher
