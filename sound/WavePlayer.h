// Plays wave images without waiting, standing in for the platform's sndPlaySound:
// the same flags, the same "did it start" result. One long-lived audio sink is fed from a
// CueCursor on a timer of the player's own, so that starting a cue costs no new stream on
// the sound server, a cue plays to its end (the sink is never stopped under it), and a cue
// still sounding is cut off by the next one after at most the sink's short buffer.
#pragma once

#include "sound/CueCursor.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QAudioSink;
class QIODevice;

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
    // Tops the sink's buffer up from the cue; stops the timer once the cue is played out.
    void feed();

    QAudioSink *m_sink = nullptr;
    QAudioDevice m_sinkDevice;
    QAudioFormat m_sinkFormat;
    QIODevice *m_output = nullptr;
    QTimer m_feedTimer;
    QByteArray m_chunk;
    CueCursor m_cue;
    // Silence that the first cue of a new sink starts with.
    QByteArray m_leadIn;
    QByteArray m_defaultSound;
};

} // namespace sound
