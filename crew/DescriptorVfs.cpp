/*
 * Implements an SQLite file layer whose only openable files are main databases named
 * "descriptor:<n>". vfsOpen turns such a name into a private close-on-exec duplicate of descriptor
 * n, kept in a DescriptorFile. Every I/O method then acts on that duplicate with pread, pwrite,
 * fstat, ftruncate and fsync, and locking always succeeds without taking a lock. Any other file
 * SQLite asks for is refused at open, fails to delete, and is reported absent. descriptorVfs
 * registers the layer once, borrowing randomness, sleep and time from the default layer, and
 * descriptorName builds the names vfsOpen accepts.
 */
#include "crew/DescriptorVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace crew {

namespace {

constexpr char Prefix[] = "descriptor:";

// SQLite allocates szOsFile bytes per open file and passes them as a sqlite3_file pointer, so base
// must stay the first member for the casts in these methods to hold.
struct DescriptorFile {
    sqlite3_file base;
    int descriptor;
    bool readOnly;
};

int descriptorOf(sqlite3_file *file)
{
    return reinterpret_cast<DescriptorFile *>(file)->descriptor;
}

int fileClose(sqlite3_file *file)
{
    return ::close(descriptorOf(file)) == 0 ? SQLITE_OK : SQLITE_IOERR_CLOSE;
}

// Reads until amount bytes arrive, retrying on EINTR and stopping at end of file (n == 0); a
// 4096-byte read at offset 8192 of a 10000-byte file gets 1808 bytes, zeroes the other 2288 and
// returns a short read.
int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    auto *bytes = static_cast<char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(descriptorOf(file), bytes + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        done += int(n);
    }
    if (done == amount)
        return SQLITE_OK;
    // SQLite requires the rest of a short read zeroed.
    std::memset(bytes + done, 0, size_t(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

// Partial writes continue from where they stopped; a full disk, exceeded quota or oversized file
// maps to SQLITE_FULL rather than a generic write error.
int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const auto *bytes = static_cast<const char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(descriptorOf(file), bytes + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(n);
    }
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return ::ftruncate(descriptorOf(file), off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int fileSync(sqlite3_file *file, int)
{
    return ::fsync(descriptorOf(file)) == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    struct stat info {};
    if (::fstat(descriptorOf(file), &info) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = info.st_size;
    return SQLITE_OK;
}

int fileLock(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int fileCheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int fileSectorSize(sqlite3_file *)
{
    return 4096;
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    // Read-only, the file is one that nobody writes while it is checked: SQLite then reads
    // it as it is, with no journal or WAL files beside it.
    return reinterpret_cast<DescriptorFile *>(file)->readOnly ? SQLITE_IOCAP_IMMUTABLE : 0;
}

// Version 1 method table: xLock and xUnlock share fileLock, and the six trailing nulls are the
// shared-memory and mapping methods of later versions.
const sqlite3_io_methods Methods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileLock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// pMethods is cleared first because SQLite closes a file whose open failed only when pMethods is
// set, so each refusal below leaves nothing to close.
int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    file->pMethods = nullptr;
    // Journals, WAL files and temporary files would be reached by name: none is served.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name || std::strncmp(name, Prefix, sizeof Prefix - 1) != 0)
        return SQLITE_CANTOPEN;
    char *end = nullptr;
    errno = 0;
    // The text after the prefix must be a whole non-negative decimal in int range: "descriptor:7"
    // gives 7, while "descriptor:7x" or "descriptor:-1" is refused.
    const long number = std::strtol(name + sizeof Prefix - 1, &end, 10);
    if (errno != 0 || *end != '\0' || number < 0 || number > INT_MAX)
        return SQLITE_CANTOPEN;
    // Closing the connection then closes only this duplicate, never the caller's descriptor; a
    // number that is not an open descriptor fails here.
    const int descriptor = ::fcntl(int(number), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return SQLITE_CANTOPEN;
    auto *opened = reinterpret_cast<DescriptorFile *>(file);
    opened->descriptor = descriptor;
    opened->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    file->pMethods = &Methods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *, const char *, int)
{
    return SQLITE_IOERR_DELETE;
}

int vfsAccess(sqlite3_vfs *, const char *, int, int *result)
{
    // No journal or WAL file exists for these files.
    *result = 0;
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    const size_t length = std::strlen(name);
    if (length + 1 > size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

sqlite3_vfs g_layer = {};
sqlite3_vfs *g_system = nullptr;
bool g_registered = false;

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_system->xRandomness(g_system, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return g_system->xSleep(g_system, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return g_system->xCurrentTime(g_system, now);
}

int vfsGetLastError(sqlite3_vfs *, int, char *)
{
    return errno;
}

} // namespace

const char *descriptorVfs()
{
    static std::once_flag registered;
    // Concurrent first callers register the layer only once; when no default layer exists,
    // g_registered stays false and every call returns nullptr.
    std::call_once(registered, [] {
        g_system = sqlite3_vfs_find(nullptr);
        if (!g_system)
            return;
        g_layer.iVersion = 1;
        g_layer.szOsFile = int(sizeof(DescriptorFile));
        g_layer.mxPathname = 64;
        g_layer.zName = "zyl-descriptor";
        g_layer.xOpen = vfsOpen;
        g_layer.xDelete = vfsDelete;
        g_layer.xAccess = vfsAccess;
        g_layer.xFullPathname = vfsFullPathname;
        g_layer.xRandomness = vfsRandomness;
        g_layer.xSleep = vfsSleep;
        g_layer.xCurrentTime = vfsCurrentTime;
        g_layer.xGetLastError = vfsGetLastError;
        // The 0 registers the layer without making it the default, so only connections that name
        // it use it.
        g_registered = sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK;
    });
    return g_registered ? g_layer.zName : nullptr;
}

QByteArray descriptorName(int descriptor)
{
    return QByteArray(Prefix) + QByteArray::number(descriptor);
}

} // namespace crew
