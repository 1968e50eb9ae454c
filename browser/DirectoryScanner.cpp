/*
 * Batches listing requests and runs them on a worker thread. scan records a path and queues
 * readRequested once per batch; readRequested gives each path a new reading number and posts a
 * scan to m_worker, which lives on m_thread. The result is posted back to this object's thread,
 * where m_answering decides whether it still counts. The thread starts in the constructor and is
 * joined in the destructor before the worker is deleted.
 */
#include "browser/DirectoryScanner.h"

#include <QMetaObject>

#include <utility>

namespace browser {

DirectoryScanner::DirectoryScanner(const FilePattern &pattern, QObject *parent)
    : QObject(parent)
    , m_pattern(pattern)
    , m_worker(new QObject)
{
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("DirectoryScanner"));
    m_thread.start();
}

DirectoryScanner::~DirectoryScanner()
{
    // Results still queued for this object are discarded with it.
    m_thread.quit();
    // Joined before the delete, so no reading is still running in the worker's context when it is
    // destroyed.
    m_thread.wait();
    delete m_worker;
}

void DirectoryScanner::scan(const QByteArray &path)
{
    // 0 makes any reading already under way for path stale: reading 3 still running, a new scan
    // sets 0, and its answer, 3 against 0, is dropped.
    m_answering.insert(path, 0);
    if (m_requested.contains(path))
        return;
    m_requested.append(path);
    // Only the first request of a batch queues readRequested; later ones join the list it will
    // drain.
    if (m_requested.size() == 1)
        QMetaObject::invokeMethod(this, &DirectoryScanner::readRequested, Qt::QueuedConnection);
}

void DirectoryScanner::readRequested()
{
    // Emptied before the loop, so the next scan starts a new batch and queues readRequested again.
    for (const QByteArray &path : std::exchange(m_requested, {})) {
        const quint64 reading = ++m_readings;
        m_answering.insert(path, reading);
        QMetaObject::invokeMethod(m_worker, [this, path, pattern = m_pattern, reading] {
            DirectoryContents contents;
            const base::Error error = scanDirectory(path, pattern, &contents);
            QMetaObject::invokeMethod(this, [this, path, contents = std::move(contents), error, reading] {
                // Reading numbers only rise, so only the latest reading begun for path matches
                // here.
                if (m_answering.value(path) != reading)
                    return;
                m_answering.remove(path);
                if (error)
                    emit failed(path, error);
                else
                    emit scanned(path, contents);
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }
}

} // namespace browser
