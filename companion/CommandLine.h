// The companion's command line: which task to run, with which files, and what to say.
#pragma once

#include "base/Error.h"

#include <QStringList>

namespace companion {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

// Runs the command that arguments (without the program's name) give, in the game's
// directory gameDirectory; tells results on standard output, and a failure as one line on
// standard error.
int runCommandLine(const QStringList &arguments, const QString &gameDirectory);

// Tells that memory ran out, as any failure is told, and gives the status to exit with.
int outOfMemory();

// An error's description as the console shows it: the window's "press Grava again" becomes
// "run the command again".
QString consoleText(const base::Error &error);

} // namespace companion
