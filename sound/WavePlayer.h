// Plays wave images without waiting, standing in for the platform's sndPlaySound:
// the same flags, the same "did it start" result. One long-lived audio sink pulls from a
// CueStream, so that starting a cue costs no new stream on the sound server, a cue plays
// to its end, and a cue still sounding is cut off by the next one.
#pragma once

#include "sound/CueStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

class QAudioSink;
class QMediaDevices;

namespace sound {

// Flags of sndPlaySound.
inline constexpr quint32 SND_ASYNC = 0x0001;     // return at once while the sound plays
inline constexpr quint32 SND_NODEFAULT = 0x0002; // play no default sound when this one cannot play
inline constexpr quint32 SND_MEMORY = 0x0004;    // the argument is the wave image, not a file name

class WavePlayer : public QObject
{
    Q_OBJECT

public:
    // The process's one player, owned by the application object.
    static WavePlayer &instance();
    ~WavePlayer() override;

    // Starts playing `sound` (a wave image with SND_MEMORY, else a file name in the local
    // 8-bit encoding) and returns whether it started. Without a sound device nothing plays
    // and nothing is reported but the result. The bytes must stay alive while they play.
    bool playSound(const QByteArray &sound, quint32 flags);

private:
    explicit WavePlayer(QObject *parent);

    bool play(const QByteArray &image, qsizetype offset, qsizetype size, const QAudioFormat &format,
              quint32 flags);
    void playDefault(quint32 flags);
    bool openSink(const QAudioDevice &device, const QAudioFormat &format);

    QMediaDevices *m_devices = nullptr;
    QAudioSink *m_sink = nullptr;
    QAudioDevice m_sinkDevice;
    QAudioFormat m_sinkFormat;
    CueStream m_stream;
    QByteArray m_defaultSound;
};

} // namespace sound
