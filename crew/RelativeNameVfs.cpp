#include "crew/RelativeNameVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace crew {

namespace {

sqlite3_vfs g_layer = {};
sqlite3_vfs *g_base = nullptr;
bool g_registered = false;

int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    struct stat info {};
    const bool isLink = ::lstat(name, &info) == 0 && S_ISLNK(info.st_mode);
    if (name[0] == '/' || isLink)
        return g_base->xFullPathname(g_base, name, size, out);
    const size_t length = std::strlen(name);
    if (length + 1 > size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

} // namespace

const char *relativeNameVfs()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Every other entry, and the data they use, are the default layer's own.
        g_base = sqlite3_vfs_find(nullptr);
        g_layer = *g_base;
        g_layer.pNext = nullptr;
        g_layer.zName = "zyl-relative";
        g_layer.xFullPathname = fullPathname;
        g_registered = sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK;
    });
    // Unregistered, the default layer serves every name that fits its limit.
    return g_registered ? g_layer.zName : nullptr;
}

} // namespace crew
