// The game folder the editor is started in, from what the launcher was given: a folder as
// it is, or the folder of a crew database file. The editor opens "stshv11.avm" from its
// current directory and nothing else, so a file of another name is refused.
#pragma once

#include "base/Error.h"

#include <QString>

namespace launcher {

class GameFolderArgument
{
public:
    // The absolute folder that argument names, or an error: the path does not exist
    // (FileNotFound, PathNotFound) or names a file other than the crew database (BadFileName).
    static base::Error resolve(const QString &argument, QString *folder);

    // Whether folder holds the crew database, as the editor looks for it.
    static bool holdsCrew(const QString &folder);
};

} // namespace launcher
