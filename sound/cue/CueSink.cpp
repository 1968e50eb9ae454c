#include "sound/cue/CueSink.h"

#include <QCoreApplication>
#include <QtEndian>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

// What the server holds ahead of what is heard: the most of a cut-off cue that still
// sounds after the next one starts.
constexpr pa_usec_t TargetLatencyMicroseconds = 40'000;
// How long the stream stays uncorked after a cue has played out: paging through the crew
// plays cues closer together than this, and a stream that is corked and uncorked for each
// costs the server more than one left running for a moment.
constexpr pa_usec_t CorkAfterMicroseconds = 2'000'000;

pa_sample_spec sampleSpec(const CueFormat &cue)
{
    pa_sample_spec spec;
    spec.format = cue.bitsPerSample == 8 ? PA_SAMPLE_U8 : cue.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_S32LE;
    spec.rate = uint32_t(cue.sampleRate);
    spec.channels = uint8_t(cue.channels);
    return spec;
}

constexpr pa_sample_spec DefaultBeepSpec{PA_SAMPLE_S16LE, 44100, 1};

QByteArray defaultBeep()
{
    const int rate = int(DefaultBeepSpec.rate);
    const int frames = rate * 120 / 1000;
    QByteArray pcm(qsizetype(frames) * 2, Qt::Uninitialized);
    for (int n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        const double fade = std::min(1.0, std::min(t, double(frames - n) / rate) / 0.01);
        const auto sample = qint16(std::lround(9000.0 * fade * std::sin(2 * std::numbers::pi * 880.0 * t)));
        qToLittleEndian(sample, pcm.data() + 2 * n);
    }
    return pcm;
}

// The sound server knows a client by what its connection and its stream say: the
// application's name and icon, and that its sound is an event sound, which the desktop's
// volume controls and the server's policies go by. PULSE_PROP and PULSE_PROP_OVERRIDE,
// which the client library reads itself, still let a user change them.
void nameForSoundServer(pa_proplist *properties)
{
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.constData());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, name.constData());
}

void signalMainloop(void *mainloop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(mainloop), 0);
}

} // namespace

CueSink::CueSink()
    : m_mainloop(pa_threaded_mainloop_new())
{
    if (m_mainloop) {
        pa_threaded_mainloop_set_name(m_mainloop, "zylcrew pulse");
        if (pa_threaded_mainloop_start(m_mainloop) < 0) {
            pa_threaded_mainloop_free(m_mainloop);
            m_mainloop = nullptr;
        }
    }
}

CueSink::~CueSink()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    closeContext();
    pa_threaded_mainloop_unlock(m_mainloop);
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

qint64 CueSink::play(const QByteArray &image, qsizetype offset, qsizetype size, const CueFormat &format)
{
    return play(image.constData() + offset, size, sampleSpec(format));
}

qint64 CueSink::playDefault()
{
    if (m_defaultSound.isEmpty())
        m_defaultSound = defaultBeep();
    return play(m_defaultSound.constData(), m_defaultSound.size(), DefaultBeepSpec);
}

qint64 CueSink::play(const char *data, qsizetype size, const pa_sample_spec &spec)
{
    if (!m_mainloop || !pa_sample_spec_valid(&spec)) {
        m_deviceFound = m_mainloop != nullptr;
        return -1;
    }
    pa_threaded_mainloop_lock(m_mainloop);
    m_deviceFound = connectContext() && openStream(spec);
    // Written at the read index, the cue replaces whatever the server still has of the one
    // before, and starts where playing resumes: written after it (as a relative write does),
    // it would wait behind that, or fall behind a read index that ran on while the stream
    // sat idle and be dropped. The trigger starts a cue shorter than the server's prebuffer.
    bool written = m_deviceFound && pa_stream_write(m_stream, data, size_t(size), nullptr, 0, PA_SEEK_RELATIVE_ON_READ) == 0;
    const pa_usec_t heard = pa_bytes_to_usec(uint64_t(size), &spec) + TargetLatencyMicroseconds;
    if (written) {
        // Written first, so that a stream uncorked has the cue's first sample to play.
        if (m_corked) {
            if (pa_operation *uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr))
                pa_operation_unref(uncork);
            m_corked = false;
        }
        if (pa_operation *trigger = pa_stream_trigger(m_stream, nullptr, nullptr))
            pa_operation_unref(trigger);
        corkAfter(heard + CorkAfterMicroseconds);
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return written ? qint64(heard) : -1;
}

void CueSink::corkAfter(pa_usec_t microseconds)
{
    const pa_usec_t when = pa_rtclock_now() + microseconds;
    if (m_corkTimer) {
        pa_context_rttime_restart(m_context, m_corkTimer, when);
        return;
    }
    m_corkTimer = pa_context_rttime_new(m_context, when, [](pa_mainloop_api *, pa_time_event *, const timeval *, void *sink) {
        auto *self = static_cast<CueSink *>(sink);
        if (self->m_stream && pa_stream_get_state(self->m_stream) == PA_STREAM_READY && !self->m_corked) {
            if (pa_operation *cork = pa_stream_cork(self->m_stream, 1, nullptr, nullptr))
                pa_operation_unref(cork);
            self->m_corked = true;
        }
    }, this);
}

bool CueSink::connectContext()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    // A server that went away, or never answered, is looked for afresh.
    closeContext();
    pa_proplist *properties = pa_proplist_new();
    nameForSoundServer(properties);
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_mainloop),
                                             QCoreApplication::applicationName().toUtf8().constData(), properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, [](pa_context *, void *mainloop) { signalMainloop(mainloop); }, m_mainloop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        closeContext();
        return false;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            closeContext();
            return false;
        }
        pa_threaded_mainloop_wait(m_mainloop);
    }
}

bool CueSink::openStream(const pa_sample_spec &spec)
{
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY && pa_sample_spec_equal(&spec, &m_streamSpec))
        return true;
    closeStream();
    pa_proplist *properties = pa_proplist_new();
    nameForSoundServer(properties);
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    m_stream = pa_stream_new_with_proplist(m_context, "click", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream)
        return false;
    m_streamSpec = spec;
    pa_stream_set_state_callback(m_stream, [](pa_stream *, void *mainloop) { signalMainloop(mainloop); }, m_mainloop);
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(TargetLatencyMicroseconds, &spec));
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    // No device named: the server's default output, and the stream follows it when the
    // default changes (a headset plugged in).
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        closeStream();
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            closeStream();
            return false;
        }
        pa_threaded_mainloop_wait(m_mainloop);
    }
}

void CueSink::closeStream()
{
    if (m_corkTimer) {
        pa_threaded_mainloop_get_api(m_mainloop)->time_free(m_corkTimer);
        m_corkTimer = nullptr;
    }
    m_corked = false;
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void CueSink::closeContext()
{
    closeStream();
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

} // namespace sound

extern "C" Q_DECL_EXPORT sound::CueOutput *zylcrew_create_cue_output()
{
    return new sound::CueSink;
}
