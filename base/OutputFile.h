// Files written one way: into a part file created for this write alone (O_EXCL | O_NOFOLLOW,
// so never through a link and never into another file), written through its descriptor, and
// renamed into place only once whole. A link, a FIFO, a device or a folder at the name is
// refused, never written through or replaced; a regular file there is replaced whole, so a
// reader sees the old file or the new one. An output not committed leaves nothing behind.
#pragma once

#include "base/Error.h"
#include "base/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

namespace base {

class OutputFile
{
public:
    enum class Sync { Durable, Cached };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Starts the output `name` (native bytes, one name) in the folder open as `folder` (the
    // output keeps its own descriptor on it); messages name it shown.
    Error create(int folder, const QByteArray &name, const QString &shown);
    Error write(QByteArrayView bytes);
    // Puts the whole file in place; Durable waits until it is on the disk.
    Error commit(Sync sync = Sync::Durable);

    // Creates name in folder for reading and writing, here or not at all: never through a link,
    // never in an existing file's place. The descriptor, or -1 with errno set (EEXIST when
    // anything has the name).
    static int createPart(int folder, const char *name, mode_t mode);

    // What is at name in folder, if anything, is a regular file that may be replaced.
    static Error checkReplaceable(int folder, const QByteArray &name, const QString &shown);

private:
    void discard();

    FileDescriptor m_folder; // a copy of the folder's descriptor, for as long as the output lasts
    QByteArray m_name;
    QByteArray m_partName;
    QString m_shown;
    FileDescriptor m_file;
};

} // namespace base
