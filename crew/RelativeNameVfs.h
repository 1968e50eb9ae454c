// SQLite's default file layer with one change: a relative database name stays relative
// instead of being joined to the current directory's path, which SQLite cannot hold past
// 512 bytes. A name that is a symbolic link is resolved as the default layer does, so that
// a journal lies beside the file it belongs to, where every other program looks for it.
#pragma once

namespace crew {

// Registers the layer on first use (not as the default) and returns its name.
const char *relativeNameVfs();

} // namespace crew
