// Plays wave images without waiting, standing in for the platform's sndPlaySound: the same
// flags, the same "did it start" result. The sound server is reached, the output looked up
// and the sink created and fed on an audio thread of the player's own (see CueSink), so
// that a caller with SND_ASYNC only hands the cue over, even the process's first, while
// the server's handshake is still to come. The sink's module (CueModule) is loaded there
// too, on the first cue.
#pragma once

#include "sound/WaveImage.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sound {

class CueOutput;

// Flags of sndPlaySound.
inline constexpr quint32 SND_ASYNC = 0x0001;     // return at once while the sound plays
inline constexpr quint32 SND_NODEFAULT = 0x0002; // play no default sound when this one cannot play
inline constexpr quint32 SND_MEMORY = 0x0004;    // the argument is the wave image, not a file name

class WavePlayer : public QObject
{
    Q_OBJECT

public:
    // The process's one player, owned by the application object and deleted as that begins
    // to be destroyed; its audio thread ends with it, cutting off a cue still sounding.
    static WavePlayer &instance();
    ~WavePlayer() override;

    // Starts playing `sound` (a wave image with SND_MEMORY, else a file name in the local
    // 8-bit encoding) and returns whether it started. Without a sound device nothing plays
    // and nothing is reported but the result. With SND_ASYNC the cue is only handed to the
    // audio thread, and the result rests on what that thread last found: a playable image
    // counts as started unless its last look for an output found none. An asynchronous cue
    // that the audio thread has not taken yet when the next one comes is dropped: the next
    // would cut it off at once anyway, and cues handed faster than that thread takes them
    // (paging quickly while no sound server answers) must not pile up. The image is
    // shared, not copied; the caller may drop or change its own.
    bool playSound(const QByteArray &sound, quint32 flags);

    // Where the sound server is reached and the sink lives; never the caller's thread.
    QThread *audioThread();

private:
    explicit WavePlayer(QObject *parent);

    struct Cue
    {
        QByteArray image;
        std::optional<WaveImage> wave; // none where the image is not a playable wave
        quint32 flags = 0;
    };

    // On the audio thread: the output, made on the first cue; none while the module is missing.
    CueOutput *output();
    // On the audio thread: plays a cue, returning whether it started and how long what
    // started sounds.
    std::pair<bool, qint64> start(const Cue &cue);
    // On the audio thread: plays the asynchronous cue handed over last, if it has not been.
    void startPending();

    QThread m_audioThread;
    // Lives on m_audioThread, where cues are handed over, and is deleted there as that finishes.
    QObject *m_audio;
    // Made, used and deleted on the audio thread only.
    std::unique_ptr<CueOutput> m_output;
    // What the audio thread last found, for the callers of asynchronous cues.
    std::atomic<bool> m_deviceFound = true;
    // The asynchronous cue handed over and not yet taken by the audio thread; while there is
    // one, the audio thread has been woken for it.
    std::mutex m_pendingLock;
    std::optional<Cue> m_pending;
};

} // namespace sound
