/*
 * One worker thread runs jobs one at a time. start() replaces the job waiting to run and asks any
 * running job to stop, and m_wanted names the only job whose result counts. The worker marks a job
 * done under the mutex, wakes finish(), and queues deliver() back onto the object's thread.
 * deliver() drops any job that is no longer wanted. When finish() delivers directly, the queued
 * call later finds m_wanted cleared and does nothing.
 */
#include "app/PictureFitter.h"

#include <stop_token>
#include <utility>

namespace app {

struct PictureFitter::Job {
    Job(const PictureTransfer &transfer, qreal devicePixelRatio) : transfer(transfer), devicePixelRatio(devicePixelRatio) {}

    PictureTransfer transfer;
    qreal devicePixelRatio = 1.0;
    std::stop_source stop;
    bool done = false; // under m_mutex
    pictures::PictureFile picture;
    base::Error error;
};

// m_thread is the last member, so the mutex, the conditions and the flags it uses are already
// built when the thread starts.
PictureFitter::PictureFitter(QObject *parent) : QObject(parent), m_thread([this] { work(); }) {}

PictureFitter::~PictureFitter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        if (m_running)
            m_running->stop.request_stop();
    }
    m_wake.notify_all();
    m_thread.join();
}

void PictureFitter::start(const PictureTransfer &transfer, qreal devicePixelRatio)
{
    auto job = std::make_shared<Job>(transfer, devicePixelRatio);
    {
        const std::lock_guard lock(m_mutex);
        if (m_running)
            m_running->stop.request_stop();
        // A job that was handed over but not started yet is simply replaced and never runs.
        m_pending = job;
    }
    m_wanted = job;
    m_wake.notify_all();
}

void PictureFitter::cancel()
{
    if (!m_wanted)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.reset();
        if (m_running)
            m_running->stop.request_stop();
    }
    m_wanted.reset();
}

bool PictureFitter::finish()
{
    const std::shared_ptr<Job> job = m_wanted;
    if (!job)
        return true;
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job->done; });
    }
    deliver(job);
    return !job->error;
}

void PictureFitter::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_quit || m_pending; });
        if (m_quit)
            return;
        // Clearing m_pending means the wait predicate is satisfied again only by a later start().
        const std::shared_ptr<Job> job = std::exchange(m_pending, nullptr);
        m_running = job;
        // The lock is released while the picture is taken, so start(), cancel() and the destructor
        // can request a stop meanwhile.
        lock.unlock();
        job->error = job->transfer.take(job->devicePixelRatio, &job->picture, job->stop.get_token());
        lock.lock();
        job->done = true;
        m_running.reset();
        m_finished.notify_all();
        // Dropped with this object when it goes first.
        QMetaObject::invokeMethod(this, [this, job] { deliver(job); }, Qt::QueuedConnection);
    }
}

void PictureFitter::deliver(const std::shared_ptr<Job> &job)
{
    if (job != m_wanted)
        return;
    m_wanted.reset();
    if (job->error)
        emit failed(job->error);
    else
        emit taken(job->picture);
}

} // namespace app
