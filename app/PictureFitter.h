// Takes dropped and pasted pictures off the window's thread: reading a file, decoding and
// fitting a large photo take long enough to freeze the window. One picture is wanted at a time:
// a newer one, or a cancel, stops the one before it and drops its result.
#pragma once

#include "app/PictureTransfer.h"
#include "base/Error.h"
#include "pictures/PictureFile.h"

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace app {

class PictureFitter : public QObject
{
    Q_OBJECT

public:
    explicit PictureFitter(QObject *parent = nullptr);
    // Stops the picture being taken and waits for the worker to end.
    ~PictureFitter() override;

    // Starts taking transfer, for a screen of devicePixelRatio; its result comes as taken() or
    // failed(), on this object's thread, unless another start() or cancel() comes first.
    void start(const PictureTransfer &transfer, qreal devicePixelRatio);
    void cancel();

    // Whether a picture is being taken whose result has not come yet.
    bool busy() const { return m_wanted != nullptr; }

    // Waits for the picture being taken and gives its result now, before returning: true when
    // it was taken (or nothing was being taken), false when it failed.
    bool finish();

signals:
    void taken(const pictures::PictureFile &picture);
    void failed(const base::Error &error);

private:
    struct Job;
    void work();
    void deliver(const std::shared_ptr<Job> &job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::shared_ptr<Job> m_pending; // handed over, not started
    std::shared_ptr<Job> m_running;
    std::shared_ptr<Job> m_wanted; // the one whose result is to be given; this thread only
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace app
