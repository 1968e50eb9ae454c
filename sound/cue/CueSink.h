// The audio thread's side of the player, in the zylcue module: one long-lived playback
// stream on the sound server's default output, reached through the PulseAudio client
// library (which PipeWire's PulseAudio service answers too). A cue is written whole at the
// stream's read index, so that it replaces what is left of the cue before (cut off after at
// most what the server already holds) and starts from its first sample however long the
// stream sat idle. Once a cue has played out and a moment more has passed, the stream is
// corked, so that the server's output may idle and be suspended; the next cue uncorks it.
// It is never drained or reopened between cues.
// Every call runs on the audio thread; the client library's own thread only answers the server.
#pragma once

#include "sound/CueOutput.h"

#include <QByteArray>

#include <pulse/sample.h>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace sound {

class CueSink : public CueOutput
{
public:
    CueSink();
    ~CueSink() override;

    qint64 play(const QByteArray &image, qsizetype offset, qsizetype size, const CueFormat &format) override;
    qint64 playDefault() override;
    bool deviceFound() const override { return m_deviceFound; }

private:
    qint64 play(const char *data, qsizetype size, const pa_sample_spec &spec);
    // With the main loop locked: a context ready on the server, made anew after a failure.
    bool connectContext();
    // With the main loop locked: a stream ready for `spec` on the default output.
    bool openStream(const pa_sample_spec &spec);
    void closeStream();
    void closeContext();
    // With the main loop locked: corks the stream once `microseconds` have passed, unless a
    // cue comes first.
    void corkAfter(pa_usec_t microseconds);

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_sample_spec m_streamSpec{};
    // Fires on the client library's thread, with the main loop locked, as every use of the
    // stream is.
    pa_time_event *m_corkTimer = nullptr;
    bool m_corked = false;
    QByteArray m_defaultSound;
    bool m_deviceFound = true;
};

} // namespace sound
