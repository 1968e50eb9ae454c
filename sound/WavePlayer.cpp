/*
 * Passes cues from the caller's thread to an audio thread that owns the output, which it takes
 * from CueModule on the first cue. Asynchronous cues go through a one-slot handover under
 * m_pendingLock, which the audio thread empties in startPending. Synchronous cues block until
 * start has run, then wait out the reported duration. m_deviceFound carries the audio thread's
 * last finding back to asynchronous callers.
 */
#include "sound/WavePlayer.h"

#include "base/StartupTrace.h"
#include "sound/CueModule.h"
#include "sound/CueOutput.h"
#include "sound/WaveImage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <optional>
#include <utility>

namespace sound {

WavePlayer::WavePlayer(QObject *parent)
    : QObject(parent)
    , m_audio(new QObject)
{
    m_audioThread.setObjectName(QStringLiteral("zylcrew audio"));
    m_audio->moveToThread(&m_audioThread);
    // Deleted on their own thread as that ends, where the sink is used.
    connect(&m_audioThread, &QThread::finished, this, [this] {
        m_output.reset();
        delete m_audio;
    }, Qt::DirectConnection);
    m_audioThread.start();
}

WavePlayer::~WavePlayer()
{
    m_audioThread.quit();
    m_audioThread.wait();
}

WavePlayer &WavePlayer::instance()
{
    static WavePlayer *player = [] {
        // Stopped before the application object is torn down: once it is, no thread's
        // events are delivered, and the audio thread could neither take its last cues
        // nor run its event loop.
        qAddPostRoutine([] { delete player; });
        return new WavePlayer(QCoreApplication::instance());
    }();
    return *player;
}

QThread *WavePlayer::audioThread()
{
    return &m_audioThread;
}

CueOutput *WavePlayer::output()
{
    // Cheap to ask again: the module is looked for once in the process.
    if (!m_output) {
        m_output = CueModule::createOutput();
        base::StartupTrace::mark("sound module loaded");
    }
    return m_output.get();
}

std::pair<bool, qint64> WavePlayer::start(const Cue &cue)
{
    CueOutput *sink = output();
    if (!sink) {
        // A missing module counts as no device for later asynchronous callers.
        m_deviceFound.store(false, std::memory_order_relaxed);
        return {false, -1};
    }
    const std::optional<WaveImage> &wave = cue.wave;
    const qint64 started = wave ? sink->play(cue.image, wave->dataOffset(), wave->dataSize(),
                                             {int(wave->sampleRate()), wave->channels(), wave->bitsPerSample()})
                                : -1;
    // The default beep plays only when the image itself did not start and SND_NODEFAULT is clear.
    // The first member of the result still reports the cue, so a beep counts as not started.
    const qint64 played = started >= 0 || (cue.flags & SND_NODEFAULT) ? started : sink->playDefault();
    m_deviceFound.store(sink->deviceFound(), std::memory_order_relaxed);
    base::StartupTrace::mark("cue written");
    return {started >= 0, played};
}

void WavePlayer::startPending()
{
    std::optional<Cue> cue;
    {
        const std::lock_guard lock(m_pendingLock);
        // Swapping empties the slot under the lock, so the next handover sees it empty and queues
        // a new wake.
        cue.swap(m_pending);
    }
    if (cue)
        start(*cue);
}

bool WavePlayer::playSound(const QByteArray &sound, quint32 flags)
{
    Cue cue{sound, std::nullopt, flags};
    if (!(flags & SND_MEMORY)) {
        QFile file(QString::fromLocal8Bit(sound));
        // An unreadable file becomes an empty image, which parse rejects.
        cue.image = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    cue.wave = WaveImage::parse(cue.image);
    // Without SND_NODEFAULT an unplayable image still goes to the audio thread, which plays the
    // default beep in its place.
    if (!cue.wave && (flags & SND_NODEFAULT))
        return false;
    const bool playable = cue.wave.has_value();

    if (flags & SND_ASYNC) {
        bool wake = false;
        {
            const std::lock_guard lock(m_pendingLock);
            // Only an empty slot needs a wake. A full one already has startPending queued, and
            // that call takes the newer cue.
            wake = !m_pending;
            m_pending = std::move(cue);
        }
        if (wake)
            QMetaObject::invokeMethod(m_audio, [this] { startPending(); }, Qt::QueuedConnection);
        base::StartupTrace::mark("cue handed over");
        return playable && m_deviceFound.load(std::memory_order_relaxed);
    }
    std::pair<bool, qint64> started;
    QMetaObject::invokeMethod(m_audio, [&] { started = start(cue); }, Qt::BlockingQueuedConnection);
    if (started.second >= 0) {
        QEventLoop loop;
        // The duration is in microseconds and the timer takes milliseconds: 540000 waits 540.
        QTimer::singleShot(int(started.second / 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return started.first;
}

} // namespace sound
