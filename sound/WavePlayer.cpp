#include "sound/WavePlayer.h"

#include "sound/CueSink.h"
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
    , m_sink(new CueSink)
{
    m_audioThread.setObjectName(QStringLiteral("zylcrew audio"));
    m_sink->moveToThread(&m_audioThread);
    // Deleted on its own thread as that ends, while its timers can still be stopped there.
    connect(&m_audioThread, &QThread::finished, this, [this] { delete m_sink; }, Qt::DirectConnection);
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

bool WavePlayer::playSound(const QByteArray &sound, quint32 flags)
{
    QByteArray image = sound;
    if (!(flags & SND_MEMORY)) {
        QFile file(QString::fromLocal8Bit(sound));
        image = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const std::optional<WaveImage> wave = WaveImage::parse(image);
    if (!wave && (flags & SND_NODEFAULT))
        return false;

    // Runs on the audio thread: whether the cue started, and how long what started sounds.
    const auto start = [sink = m_sink, image, wave, flags] {
        const qint64 cue = wave ? sink->play(image, *wave) : -1;
        if (cue >= 0 || (flags & SND_NODEFAULT))
            return std::pair{cue >= 0, cue};
        return std::pair{false, sink->playDefault()};
    };
    if (flags & SND_ASYNC) {
        QMetaObject::invokeMethod(m_sink, start, Qt::QueuedConnection);
        return wave && m_sink->deviceFound();
    }
    std::pair<bool, qint64> started;
    QMetaObject::invokeMethod(m_sink, [&] { started = start(); }, Qt::BlockingQueuedConnection);
    if (started.second >= 0) {
        QEventLoop loop;
        QTimer::singleShot(int(started.second / 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return started.first;
}

} // namespace sound
