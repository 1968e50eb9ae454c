// Files from outside read one way: opening never waits (a FIFO or a device put where a file
// was expected is refused at once, never read), what is checked and read is what the
// descriptor holds (fstat on it, not a second look at the name), and no more than a stated
// ceiling is read into memory.
#pragma once

#include "base/Error.h"
#include "base/FileDescriptor.h"

#include <QByteArray>

#include <fcntl.h>

namespace base {

// Whether a link at the name is followed: a file the player names may be reached through
// one, a file in a folder another program could have planted may not.
enum class Links { Follow, Refuse };

// The open behind them: for reading, never waiting, never a controlling terminal, a link at
// the name followed or refused (ELOOP). The descriptor, or -1 with errno set.
int openForReading(int at, const char *name, Links links);

// Opens name (native bytes, relative to the folder descriptor `at`) for reading and checks
// that it is a regular file; *size gets its size. Errors as systemError and wrongKindOfFile
// tell them, naming the file as QFile::decodeName shows it.
Error openInput(const QByteArray &name, Links links, FileDescriptor *file, qint64 *size, int at = AT_FDCWD);

// Reads a whole regular file opened as openInput does: OutOfMemory when it holds more than
// ceiling bytes, FileAccess when it is cut short while it is read.
Error readInput(const QByteArray &name, qint64 ceiling, Links links, QByteArray *bytes, int at = AT_FDCWD);

} // namespace base
