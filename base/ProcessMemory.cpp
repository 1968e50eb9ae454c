/*
 * Reads the process's own resident memory from /proc/self/status: each public function hands a
 * field label to one scanner, which returns the figure on that line in kB, or -1.
 */
#include "base/ProcessMemory.h"

#include <QByteArray>
#include <QFile>

namespace base::ProcessMemory {

namespace {

// FIELD's figure in kB ("VmRSS:     1234 kB").
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // readLine gives an empty array at the end of the file, which ends the scan; a label that no
    // line starts with yields -1.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

} // namespace

qint64 residentKb()
{
    return statusKb(QByteArrayLiteral("VmRSS:"));
}

qint64 peakResidentKb()
{
    return statusKb(QByteArrayLiteral("VmHWM:"));
}

} // namespace base::ProcessMemory
