// The click cue as a RIFF WAVE image: PCM mono 44,100 Hz 16-bit, then LIST/INFO and cue chunks.
#pragma once

#include <QByteArray>

namespace make_resources {

class ClickWave
{
public:
    static constexpr qsizetype FileSize = 20352;
    static constexpr quint32 SampleRate = 44100;
    static constexpr qsizetype SampleCount = 10063;
    // The click rings down to below one step before this sample; the rest is exact silence.
    static constexpr qsizetype SoundingSamples = 9700;

    static QByteArray build();

private:
    static QByteArray samples();
};

} // namespace make_resources
