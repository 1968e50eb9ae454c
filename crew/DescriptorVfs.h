// An SQLite file layer over files the program has opened itself: the database named
// descriptorName(fd) is the open file fd, reached through a duplicate of it and never by a
// path, so no link or rename in the folder can turn its reads or writes to another file.
//
// It keeps no journal and takes no locks, so it serves only files that no other program
// uses: a private copy being written (with "PRAGMA journal_mode = OFF"), and a file opened
// read-only to be checked, which SQLite then treats as unchanging.
#pragma once

#include <QByteArray>

namespace crew {

// Registers the layer on first use (not as the default) and returns its name; nullptr if
// SQLite refused it.
const char *descriptorVfs();

QByteArray descriptorName(int descriptor);

} // namespace crew
