// What the window says in a message box also goes to standard error, one line each, prefixed
// with the program's name: what went wrong outlives the box and reaches a log when there is one.
#pragma once

#include <QString>

namespace app {

// Writes "<program>: message", the message's line breaks turned into spaces.
void writeToStandardError(const QString &message);

} // namespace app
