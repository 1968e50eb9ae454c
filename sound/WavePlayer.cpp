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
    if (!m_output)
        m_output = CueModule::createOutput();
    return m_output.get();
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
    const auto start = [this, image, wave, flags] {
        CueOutput *sink = output();
        base::StartupTrace::mark("sound module loaded");
        if (!sink) {
            m_deviceFound.store(false, std::memory_order_relaxed);
            return std::pair<bool, qint64>{false, -1};
        }
        const qint64 cue = wave ? sink->play(image, wave->dataOffset(), wave->dataSize(),
                                             {int(wave->sampleRate()), wave->channels(), wave->bitsPerSample()})
                                : -1;
        const qint64 played = cue >= 0 || (flags & SND_NODEFAULT) ? cue : sink->playDefault();
        m_deviceFound.store(sink->deviceFound(), std::memory_order_relaxed);
        base::StartupTrace::mark("cue written");
        return std::pair{cue >= 0, played};
    };
    if (flags & SND_ASYNC) {
        QMetaObject::invokeMethod(m_audio, start, Qt::QueuedConnection);
        base::StartupTrace::mark("cue handed over");
        return wave && m_deviceFound.load(std::memory_order_relaxed);
    }
    std::pair<bool, qint64> started;
    QMetaObject::invokeMethod(m_audio, [&] { started = start(); }, Qt::BlockingQueuedConnection);
    if (started.second >= 0) {
        QEventLoop loop;
        QTimer::singleShot(int(started.second / 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return started.first;
}

} // namespace sound
