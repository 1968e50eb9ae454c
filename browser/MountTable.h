// The machine's drives: on Linux the mounted file systems that hold files, read from the
// kernel's mount table; elsewhere the file system roots.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace browser {

struct Drive {
    QString mountPoint;
    QString label; // the file system's label, or its device when it has none

    bool operator==(const Drive &) const = default;
};

class MountTable
{
public:
    // The drives of this machine, the root first.
    static QList<Drive> read();

    // Parses the text of /proc/self/mountinfo. labels maps a device path to its label. Leaves out
    // pseudo file systems and anything under /proc, /sys, /dev and /run; a mount point mounted
    // again counts once. The root comes first, then the rest by mount point.
    static QList<Drive> parse(QByteArrayView mountInfo, const QHash<QString, QString> &labels = {});

    // The drive holding path: the one with the longest mount point that contains it.
    static Drive driveOf(const QString &path, const QList<Drive> &drives);
};

} // namespace browser
