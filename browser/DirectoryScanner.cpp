#include "browser/DirectoryScanner.h"

#include <QMetaObject>

namespace browser {

DirectoryScanner::DirectoryScanner(QObject *parent)
    : QObject(parent)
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
    m_thread.wait();
    delete m_worker;
}

void DirectoryScanner::scan(const QString &path, const FilePattern &pattern)
{
    const quint64 request = ++m_latest;
    QMetaObject::invokeMethod(m_worker, [this, path, pattern, request] {
        DirectoryContents contents;
        const base::Error error = scanDirectory(path, pattern, &contents);
        QMetaObject::invokeMethod(this, [this, path, contents = std::move(contents), error, request] {
            if (request != m_latest)
                return;
            if (error)
                emit failed(path, error);
            else
                emit scanned(path, contents);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

} // namespace browser
