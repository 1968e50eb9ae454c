// Lists directories on a worker thread so that a directory of many thousand files never holds up
// the window; results come back on the scanner's own thread. One scanner may serve several lists:
// each answer names its path, and every list waiting for that path takes it.
#pragma once

#include "base/Error.h"
#include "browser/DirectoryScan.h"
#include "browser/FilePattern.h"

#include <QHash>
#include <QObject>
#include <QByteArrayList>
#include <QThread>

namespace browser {

class DirectoryScanner : public QObject
{
    Q_OBJECT

public:
    // Lists the subdirectories of a directory and its files that match pattern.
    explicit DirectoryScanner(const FilePattern &pattern, QObject *parent = nullptr);
    ~DirectoryScanner() override;

    const FilePattern &pattern() const { return m_pattern; }

    // Asks for path to be listed. The requests made before the event loop next runs are served
    // by one reading of each path, begun after all of them; a reading that began before the
    // latest request for its path reports nothing.
    void scan(const QByteArray &path);

signals:
    void scanned(const QByteArray &path, const browser::DirectoryContents &contents);
    void failed(const QByteArray &path, const base::Error &error);

private:
    void readRequested();

    const FilePattern m_pattern;
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread; the readings run in its context
    QByteArrayList m_requested;  // paths asked for since the last readRequested()
    QHash<QByteArray, quint64> m_answering; // the reading whose answer counts, 0 while none has begun
    quint64 m_readings = 0;
};

} // namespace browser
