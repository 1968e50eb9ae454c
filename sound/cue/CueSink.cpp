#include "sound/cue/CueSink.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <utility>

namespace sound {

namespace {

// Audio the server holds ahead of what is heard: the most of a cut-off cue that still
// sounds after the next one starts, and the slack the audio thread has to feed the sink.
constexpr qint64 SinkBufferMicroseconds = 60'000;
// Well inside the buffer, so that a late timer does not let the server run dry.
constexpr int FeedIntervalMs = 10;

QAudioFormat audioFormat(const CueFormat &cue)
{
    QAudioFormat format;
    format.setSampleRate(cue.sampleRate);
    format.setChannelCount(cue.channels);
    switch (cue.bitsPerSample) {
    case 8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    default:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    }
    return format;
}

QAudioFormat defaultBeepFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QByteArray defaultBeep(const QAudioFormat &format)
{
    const int frames = format.framesForDuration(120'000);
    QByteArray pcm(qsizetype(frames) * 2, Qt::Uninitialized);
    for (int n = 0; n < frames; ++n) {
        const double t = double(n) / format.sampleRate();
        const double fade = std::min(1.0, std::min(t, double(frames - n) / format.sampleRate()) / 0.01);
        const auto sample = qint16(std::lround(9000.0 * fade * std::sin(2 * std::numbers::pi * 880.0 * t)));
        qToLittleEndian(sample, pcm.data() + 2 * n);
    }
    return pcm;
}

// The sound server knows a client by what its connection says: the application's name and
// icon, and that its sound is an event sound, which the desktop's volume controls and the
// server's policies go by. Qt Multimedia names its connection "QtPulseAudio:<pid>" and gives
// no role, but the PulseAudio client library takes properties over the program's own from
// PULSE_PROP_OVERRIDE when the connection is made, which the first sink does. One variable,
// set once, and only if the user has not set it: the first change of the environment copies
// its table rather than freeing it under a thread reading it.
void nameStreamForSoundServer()
{
    static constexpr char Variable[] = "PULSE_PROP_OVERRIDE";
    if (qEnvironmentVariableIsSet(Variable))
        return;
    QByteArray name = QCoreApplication::applicationName().toUtf8();
    name.replace('"', "").replace('\\', "");
    qputenv(Variable, "application.name=\"" + name + "\" application.icon_name=\"" + name + "\" media.role=event");
}

} // namespace

CueSink::CueSink()
    : m_feedTimer(this)
{
    nameStreamForSoundServer();
    m_feedTimer.setTimerType(Qt::PreciseTimer);
    m_feedTimer.setInterval(FeedIntervalMs);
    connect(&m_feedTimer, &QTimer::timeout, this, &CueSink::feed);
}

CueSink::~CueSink()
{
    // Deleting a sink runs this thread's waiting events, so none may be left for a cue sink
    // half torn down: cues not yet taken are dropped, and the timer stops first.
    QCoreApplication::removePostedEvents(this);
    m_feedTimer.stop();
    delete std::exchange(m_sink, nullptr);
}

qint64 CueSink::play(const QByteArray &image, qsizetype offset, qsizetype size, const CueFormat &format)
{
    return play(image, offset, size, audioFormat(format));
}

qint64 CueSink::playDefault()
{
    const QAudioFormat format = defaultBeepFormat();
    if (m_defaultSound.isEmpty())
        m_defaultSound = defaultBeep(format);
    return play(m_defaultSound, 0, m_defaultSound.size(), format);
}

qint64 CueSink::play(const QByteArray &image, qsizetype offset, qsizetype size, const QAudioFormat &format)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    m_deviceFound = !device.isNull();
    const bool opened = m_deviceFound && openSink(device, format);
    if (!opened)
        return -1;
    const QByteArray leadIn = std::exchange(m_leadIn, {});
    m_cue.start(leadIn, image, offset, size);
    feed();
    m_feedTimer.start();
    return format.durationForBytes(int(leadIn.size() + size)) + SinkBufferMicroseconds;
}

bool CueSink::openSink(const QAudioDevice &device, const QAudioFormat &format)
{
    // A new default output (a server started, a headset plugged in), a new format or a
    // sink that lost its server gets a new sink.
    const bool usable = m_sink && m_sinkDevice == device && m_sinkFormat == format
                        && m_sink->error() != QAudio::FatalError && m_sink->error() != QAudio::OpenError
                        && m_sink->state() != QAudio::StoppedState;
    if (usable)
        return true;
    m_feedTimer.stop();
    if (m_sink) {
        // Deleting it here would run this thread's waiting events, the next cue among them,
        // in the middle of this one: it is stopped now and deleted from the event loop.
        m_sink->stop();
        std::exchange(m_sink, nullptr)->deleteLater();
    }
    m_output = nullptr;
    if (!device.isFormatSupported(format))
        return false;

    m_sink = new QAudioSink(device, format, this);
    m_sink->setBufferSize(format.bytesForDuration(SinkBufferMicroseconds));
    m_sinkDevice = device;
    m_sinkFormat = format;
    // A sound server drops the first milliseconds of a stream that joins an output already
    // playing, so a new sink begins with silence rather than with the click's attack.
    m_leadIn = QByteArray(format.bytesForDuration(SinkBufferMicroseconds),
                          format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0));
    m_output = m_sink->start();
    return m_output != nullptr && m_sink->state() != QAudio::StoppedState;
}

void CueSink::feed()
{
    const qsizetype free = m_sink ? m_sink->bytesFree() : 0;
    if (free > 0) {
        m_chunk.resize(free);
        const qsizetype count = m_cue.read(m_chunk.data(), free);
        if (count > 0)
            m_output->write(m_chunk.constData(), count);
    }
    if (!m_sink || m_cue.remaining() == 0)
        m_feedTimer.stop();
}

} // namespace sound

extern "C" Q_DECL_EXPORT sound::CueOutput *zylcrew_create_cue_output()
{
    return new sound::CueSink;
}
