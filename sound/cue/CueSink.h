// The audio thread's side of the player, in the zylcue module: one long-lived audio sink on the default output,
// fed from a CueCursor on a timer of its own, so that starting a cue costs no new stream on
// the sound server, a cue plays to its end (the sink is never stopped under it), and a cue
// still sounding is cut off by the next one after at most the sink's short buffer.
// Everything runs on the thread that creates it: there the sound server is reached, the
// sink is created and the timer fires.
#pragma once

#include "sound/cue/CueCursor.h"
#include "sound/CueOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QAudioSink;
class QIODevice;

namespace sound {

class CueSink : public QObject, public CueOutput
{
    Q_OBJECT

public:
    CueSink();
    ~CueSink() override;

    qint64 play(const QByteArray &image, qsizetype offset, qsizetype size, const CueFormat &format) override;
    qint64 playDefault() override;
    bool deviceFound() const override { return m_deviceFound; }

private:
    qint64 play(const QByteArray &image, qsizetype offset, qsizetype size, const QAudioFormat &format);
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
    bool m_deviceFound = true;
};

} // namespace sound
