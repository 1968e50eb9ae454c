/*
 * Wraps the process's default SQLite file layer in one named "faulty" that passes every call
 * through, except that writes can be made to fail, one main database can be forced open read-only,
 * and each lock-retry sleep can run a callback first. install() builds the layer once, keeps the
 * wrapped layer in g_real and registers the wrapper as the default. Each file opened through it is
 * a FaultyFile header, followed in the same block by the wrapped layer's own file object, which
 * the file methods reach through realOf. fileWrite asks the single FaultyVfs object for the
 * current fault on every call, so a fault set or healed takes effect on the next write, even on
 * files already open.
 */
#include "FaultyVfs.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace reliability {

namespace {

// Set once by install() before the wrapper is registered, so every forwarding function below finds
// it set when SQLite calls it.
sqlite3_vfs *g_real = nullptr;

// base must stay the first member: SQLite hands the methods a sqlite3_file pointer, and they cast
// it straight to FaultyFile.
struct FaultyFile {
    sqlite3_file base;
    // Chosen at open from the file name and never changed, so a file keeps its kind for its whole
    // life.
    FaultyVfs::FileKind kind;
    sqlite3_file *real; // lives right after this struct, in the same block
};

// Every passthrough method uses this to reach the wrapped file, whose own pMethods do the actual
// work.
sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<FaultyFile *>(file)->real;
}

// Closes only the wrapped file; the block holding both objects is SQLite's to free.
int fileClose(sqlite3_file *file)
{
    return realOf(file)->pMethods->xClose(realOf(file));
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

// The only method that changes behaviour: the fault is read on each call, so arming or healing
// affects files already open.
int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    auto *faulty = reinterpret_cast<FaultyFile *>(file);
    // faultFor gives None unless this file's kind is the kind last armed, so a journal fault
    // leaves database writes untouched.
    switch (FaultyVfs::install().faultFor(faulty->kind)) {
    case FaultyVfs::Fault::WriteError:
        return SQLITE_IOERR_WRITE;
    // Fails only writes that reach past the current end. For a file of 8192 bytes, 4096 bytes at
    // offset 4096 end at 8192 and go through; the same write at offset 8192 ends at 12288 and gets
    // SQLITE_FULL.
    case FaultyVfs::Fault::DiskFull: {
        sqlite3_int64 size = 0;
        const int rc = faulty->real->pMethods->xFileSize(faulty->real, &size);
        // If the size cannot be read, that error is returned and nothing is written.
        if (rc != SQLITE_OK)
            return rc;
        if (offset + amount > size)
            return SQLITE_FULL;
        break;
    }
    case FaultyVfs::Fault::None:
        break;
    }
    // Reached with no fault, or with a disk-full fault whose write stays within the file's current
    // size.
    return faulty->real->pMethods->xWrite(faulty->real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *result)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), result);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, memory);
}

int fileShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Memory-mapped reads would let pages bypass xRead; with no fetch SQLite always reads.
int fileFetch(sqlite3_file *, sqlite3_int64, int, void **pointer)
{
    *pointer = nullptr;
    return SQLITE_OK;
}

// fileFetch never hands out a mapping, so there is never anything to release here.
int fileUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// Version 3 makes SQLite use the shared-memory methods and fileFetch/fileUnfetch. The entries must
// follow the order of the sqlite3_io_methods fields.
const sqlite3_io_methods FaultyMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

// SQLite gives a block of szOsFile bytes; the header goes first and the wrapped file object goes
// right after it.
int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *faulty = reinterpret_cast<FaultyFile *>(file);
    // One FaultyFile past the header is where install() reserved room for the wrapped layer's
    // object.
    faulty->real = reinterpret_cast<sqlite3_file *>(faulty + 1);
    faulty->kind = FaultyVfs::kindOf(name);
    const QString &shielded = FaultyVfs::install().protectedPath();
    // Only the main database at the protected path is changed; journals and other files open as
    // asked. Paths are compared in absolute form, so a relative and an absolute spelling of the
    // same file match.
    if (name && !shielded.isEmpty() && (flags & SQLITE_OPEN_MAIN_DB)
        && QFileInfo(QString::fromUtf8(name)).absoluteFilePath() == QFileInfo(shielded).absoluteFilePath())
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    // The wrapped layer sees the possibly downgraded flags, so outFlags reports read-only for the
    // protected file.
    const int rc = g_real->xOpen(g_real, name, faulty->real, flags, outFlags);
    // If the wrapped open left no methods, the wrapper shows none either, and SQLite then calls no
    // xClose on the half-opened file.
    faulty->base.pMethods = faulty->real->pMethods ? &FaultyMethods : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    return g_real->xDelete(g_real, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return g_real->xAccess(g_real, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_real->xDlOpen(g_real, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *message)
{
    g_real->xDlError(g_real, size, message);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    g_real->xDlClose(g_real, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_real->xRandomness(g_real, size, out);
}

// The callback runs on the thread that is waiting for a lock, before the real sleep, so a test can
// act between retries.
int vfsSleep(sqlite3_vfs *, int microseconds)
{
    if (const std::function<void()> &onWait = FaultyVfs::install().onWait())
        onWait();
    return g_real->xSleep(g_real, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return g_real->xCurrentTime(g_real, now);
}

// The wrapped layer may leave this entry empty; 0 is returned then.
int vfsGetLastError(sqlite3_vfs *, int size, char *message)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, message) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return g_real->xCurrentTimeInt64(g_real, now);
}

// Zero-initialised, so every entry install() does not set stays null.
sqlite3_vfs g_faulty = {};

} // namespace

// The function-local static makes the registration run once, even when several threads call this
// first.
FaultyVfs &FaultyVfs::install()
{
    static FaultyVfs *layer = [] {
        // Must be read before the wrapper is registered as default, or the lookup would find the
        // wrapper itself.
        g_real = sqlite3_vfs_find(nullptr);
        // Version 2 covers xCurrentTimeInt64; the later system-call hooks stay unset.
        g_faulty.iVersion = 2;
        // Room for the header plus whatever the wrapped layer needs for its own file object.
        g_faulty.szOsFile = int(sizeof(FaultyFile)) + g_real->szOsFile;
        g_faulty.mxPathname = g_real->mxPathname;
        g_faulty.zName = "faulty";
        g_faulty.xOpen = vfsOpen;
        g_faulty.xDelete = vfsDelete;
        g_faulty.xAccess = vfsAccess;
        g_faulty.xFullPathname = vfsFullPathname;
        g_faulty.xDlOpen = vfsDlOpen;
        g_faulty.xDlError = vfsDlError;
        g_faulty.xDlSym = vfsDlSym;
        g_faulty.xDlClose = vfsDlClose;
        g_faulty.xRandomness = vfsRandomness;
        g_faulty.xSleep = vfsSleep;
        g_faulty.xCurrentTime = vfsCurrentTime;
        g_faulty.xGetLastError = vfsGetLastError;
        g_faulty.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        // Registered as the default, so every later open that names no layer goes through this
        // one.
        if (sqlite3_vfs_register(&g_faulty, 1) != SQLITE_OK)
            qFatal("cannot register the faulty file layer");
        // Never deleted: the layer stays registered until the process ends.
        return new FaultyVfs;
    }();
    return *layer;
}

// Only the "-journal" suffix is recognised. "/g/stshv11.avm-journal" is Journal, while
// "/g/stshv11.avm" and a "-wal" file are Database; a null name is read as empty and gives
// Database.
FaultyVfs::FileKind FaultyVfs::kindOf(const char *name)
{
    const QByteArray path(name ? name : "");
    if (path.endsWith("-journal"))
        return FileKind::Journal;
    return FileKind::Database;
}

// Only one fault and one kind are held at a time, so this replaces any earlier breakWrites, and
// the reverse.
void FaultyVfs::fillDisk(FileKind kind)
{
    m_fault = Fault::DiskFull;
    m_kind = kind;
}

void FaultyVfs::breakWrites(FileKind kind)
{
    m_fault = Fault::WriteError;
    m_kind = kind;
}

void FaultyVfs::protect(const QString &path)
{
    m_protected = path;
}

void FaultyVfs::watchWaits(std::function<void()> onWait)
{
    m_onWait = std::move(onWait);
}

// m_kind is left as it was; with the fault at None, faultFor gives None for either kind.
void FaultyVfs::heal()
{
    m_fault = Fault::None;
    m_protected.clear();
    m_onWait = {};
}

} // namespace reliability
