// A folder deeper than the 4,096 bytes the system takes in one path, made a name at a time.
#pragma once

#include <QByteArray>

namespace testing_support {

// Makes the folders below base (native bytes) and an empty file named fileInside in the
// deepest; returns the deepest folder's path relative to base (over 4,096 bytes), or an empty
// array when it could not be made.
QByteArray makeDeepFolder(const QByteArray &base, const char *fileInside);

} // namespace testing_support
