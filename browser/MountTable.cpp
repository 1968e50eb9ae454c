/*
 * Builds the drive list from the kernel's mount table. parse splits each line into fields,
 * unescapes the mount point and source, drops pseudo file system types and system places, keeps
 * the last mount of each mount point and sorts the root first. read supplies labels from
 * /dev/disk/by-label, keeps mounts that are directories, and falls back to the file system roots
 * when none is left. driveOf picks, for a path, the containing drive with the longest mount point.
 */
#include "browser/MountTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace browser {

namespace {

const QSet<QByteArray> &pseudoFileSystems()
{
    static const QSet<QByteArray> types = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "mqueue", "debugfs", "tracefs",
        "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc",
        "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "ramfs", "fuse.gvfsd-fuse", "fuse.portal",
    };
    return types;
}

bool isSystemPlace(const QString &mountPoint)
{
    for (const char *top : {"/proc", "/sys", "/dev", "/run"}) {
        const QString prefix = QString::fromLatin1(top);
        // The "/" added keeps "/running" from counting as under "/run", while "/run/media/x" does.
        if (mountPoint == prefix || mountPoint.startsWith(prefix + u'/'))
            return true;
    }
    return false;
}

// The table writes space, tab, newline and backslash as a backslash and three octal digits.
QString unescape(QByteArrayView field)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash; "my\040disk" gives octal 40, 32, a space:
        // "my disk". A short or non-octal sequence, or one above 255, is kept as written.
        if (field[i] == '\\' && field.size() - i > 3) {
            const QByteArray octal = field.sliced(i + 1, 3).toByteArray();
            bool ok = false;
            const int value = octal.toInt(&ok, 8);
            if (ok && value < 256) {
                bytes += char(value);
                i += 3;
                continue;
            }
        }
        bytes += field[i];
    }
    return QFile::decodeName(bytes);
}

QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    QDirIterator links(QStringLiteral("/dev/disk/by-label"), QDir::System | QDir::Files);
    while (links.hasNext()) {
        links.next();
        const QFileInfo link = links.fileInfo();
        // The link resolved to its device, so the key matches a device path as the table names a
        // source; the link's name is the label, unescaped the same way.
        labels.insert(link.canonicalFilePath(), unescape(QFile::encodeName(link.fileName())));
    }
    return labels;
}

} // namespace

QList<Drive> MountTable::parse(QByteArrayView mountInfo, const QHash<QString, QString> &labels)
{
    QList<Drive> drives;
    for (const QByteArray &line : mountInfo.toByteArray().split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The optional fields vary in number, so type and source are found from the "-". In "36 35
        // 98:0 /mnt1 /mnt/data rw master:1 - ext3 /dev/sda1 rw", mount point is "/mnt/data",
        // separator 7, type "ext3", source "/dev/sda1"; a "-" before the sixth field is refused.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        const QString mountPoint = unescape(fields[4]);
        const QByteArray type = fields[separator + 1];
        const QString source = unescape(fields[separator + 2]);
        if (!mountPoint.startsWith(u'/') || pseudoFileSystems().contains(type) || isSystemPlace(mountPoint))
            continue;
        // A source with no label shows as the source itself.
        const Drive drive{mountPoint, labels.value(source, source)};
        const auto same = std::find_if(drives.begin(), drives.end(),
                                       [&](const Drive &d) { return d.mountPoint == mountPoint; });
        if (same != drives.end())
            *same = drive; // the later mount hides the earlier one
        else
            drives.append(drive);
    }
    // Root first, the rest by QString order, case counting: "/", "/boot", "/home".
    std::sort(drives.begin(), drives.end(), [](const Drive &a, const Drive &b) {
        if ((a.mountPoint == u"/") != (b.mountPoint == u"/"))
            return a.mountPoint == u"/";
        return a.mountPoint < b.mountPoint;
    });
    return drives;
}

QList<Drive> MountTable::read()
{
    QList<Drive> drives;
#ifdef Q_OS_LINUX
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        // Mounts of single files (as containers do for /etc/hosts) hold no directory to browse.
        for (const Drive &drive : parse(table.readAll(), labelsByDevice())) {
            if (QFileInfo(drive.mountPoint).isDir())
                drives.append(drive);
        }
    }
#endif
    // Also reached off Linux, or when the table cannot be opened or lists no directory.
    if (drives.isEmpty()) {
        for (const QFileInfo &root : QDir::drives())
            drives.append({root.absoluteFilePath(), QString()});
    }
    return drives;
}

Drive MountTable::driveOf(const QString &path, const QList<Drive> &drives)
{
    // Made absolute against the current directory and cleaned, so a relative path matches mount
    // points.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    Drive best;
    for (const Drive &drive : drives) {
        // The trailing "/" keeps "/mnt/data2" from matching "/mnt/data"; the root already ends in
        // one.
        const QString prefix = drive.mountPoint.endsWith(u'/') ? drive.mountPoint : drive.mountPoint + u'/';
        const bool contains = clean == drive.mountPoint || clean.startsWith(prefix);
        // best starts with an empty mount point, so any containing drive beats it; "/home/u" with
        // "/" and "/home" gives "/home". With none containing the path, an empty Drive is
        // returned.
        if (contains && drive.mountPoint.size() > best.mountPoint.size())
            best = drive;
    }
    return best;
}

} // namespace browser
