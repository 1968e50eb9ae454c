// Lists directories on a worker thread so that a directory of many thousand files never holds up
// the window; results come back on the scanner's own thread.
#pragma once

#include "base/Error.h"
#include "browser/DirectoryScan.h"
#include "browser/FilePattern.h"

#include <QObject>
#include <QThread>

namespace browser {

class DirectoryScanner : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryScanner(QObject *parent = nullptr);
    ~DirectoryScanner() override;

    // Starts listing path. Only the latest request reports: the results of earlier ones are dropped.
    void scan(const QString &path, const FilePattern &pattern);

signals:
    void scanned(const QString &path, const browser::DirectoryContents &contents);
    void failed(const QString &path, const base::Error &error);

private:
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread; the scans run in its context
    quint64 m_latest = 0;
};

} // namespace browser
