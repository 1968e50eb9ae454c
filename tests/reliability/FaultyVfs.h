// An SQLite file layer for tests that wraps the default one and fails on demand the way a
// full disk, a failing device or a write-protected file does. Installed as the process's
// default, so the program's own connections go through it unchanged.
#pragma once

#include <QString>

#include <functional>

namespace reliability {

class FaultyVfs
{
public:
    enum class FileKind { Database, Journal };

    // Registers the layer as the default once, and returns it with no fault set.
    static FaultyVfs &install();

    // Writes that would make a file of that kind longer fail with SQLITE_FULL; writes
    // over bytes it already has still succeed, as on a real full disk.
    void fillDisk(FileKind kind);
    // Every write to a file of that kind fails with SQLITE_IOERR_WRITE.
    void breakWrites(FileKind kind);
    // The file at path is opened read-only, as SQLite does when the system refuses writing.
    void protect(const QString &path);
    // Runs each time a connection sleeps before trying for a lock again, as it does while another
    // process holds the file, on that connection's thread; an empty one runs nothing.
    void watchWaits(std::function<void()> onWait);
    // Sets no fault, protects nothing and watches no waits.
    void heal();

    // Which kind a file of that name is: the database's journal by its name.
    static FileKind kindOf(const char *name);

    enum class Fault { None, DiskFull, WriteError };
    Fault faultFor(FileKind kind) const { return kind == m_kind ? m_fault : Fault::None; }
    const QString &protectedPath() const { return m_protected; }
    const std::function<void()> &onWait() const { return m_onWait; }

private:
    FaultyVfs() = default;

    Fault m_fault = Fault::None;
    FileKind m_kind = FileKind::Database;
    QString m_protected;
    std::function<void()> m_onWait;
};

} // namespace reliability
