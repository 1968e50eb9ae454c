// Text as the companion prints it: whatever a name or a path holds, one line on the terminal,
// every character shown and none acting on the terminal.
#pragma once

#include <QString>

namespace companion {

// Line breaks and tabs as \r, \n and \t, any other control character (NUL, escape, DEL, the
// C1 controls) as \xHH or \uHHHH; the rest as it is.
QString printable(const QString &text);

} // namespace companion
