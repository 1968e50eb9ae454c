/*
 * Builds the click cue's WAVE file in memory: samples synthesises 16-bit mono PCM, and build wraps
 * it in RIFF/WAVE with fmt, data, LIST/INFO and cue chunks. Each chunk size is fixed or derived,
 * so the file comes to exactly FileSize bytes, with the LIST comment absorbing whatever space the
 * other chunks leave.
 */
#include "ClickWave.h"

#include "pictures/writers/ByteWriter.h"

#include <cmath>
#include <numbers>

namespace make_resources {

using pictures::writers::ByteWriter;

namespace {

constexpr quint16 PcmFormat = 1;
constexpr quint16 Channels = 1;
constexpr quint16 BitsPerSample = 16;
constexpr quint16 BlockAlign = Channels * BitsPerSample / 8;
// Chunk header of 8, a cue count of 4, and one 24-byte cue point.
constexpr qsizetype CueChunkSize = 8 + 4 + 24;

// Writes exactly size bytes after the header: longer text is cut and shorter text is padded with
// NULs.
void subchunk(ByteWriter &out, const char (&fourcc)[5], const QByteArray &text, qsizetype size)
{
    out.tag(fourcc);
    out.u32(quint32(size));
    out.bytes(text.left(size));
    out.zeros(size - qMin(size, text.size()));
}

} // namespace

QByteArray ClickWave::samples()
{
    ByteWriter pcm;
    // A fixed linear congruential sequence gives the attack its noise and keeps the file reproducible.
    quint32 seed = 0x2545F491u;
    for (qsizetype n = 0; n < SampleCount; ++n) {
        double value = 0.0;
        // From SoundingSamples on, the value stays 0, giving exact silence.
        if (n < SoundingSamples) {
            const double t = double(n) / SampleRate;
            seed = seed * 1664525u + 1013904223u;
            // Maps the top 24 bits of the state to the range [-1, 1).
            const double noise = double(seed >> 8) / double(1u << 23) - 1.0;
            // A linear ramp over 0.4 ms, about 18 samples at 44,100 Hz.
            const double attack = std::min(1.0, t / 0.0004);
            value = attack * (0.45 * noise * std::exp(-t / 0.0012)
                              + 0.55 * std::sin(2 * std::numbers::pi * 2450.0 * t) * std::exp(-t / 0.0035)
                              + 0.30 * std::sin(2 * std::numbers::pi * 940.0 * t) * std::exp(-t / 0.024));
        }
        // Clamped to [-1, 1] and scaled by 30000, which stays inside the 16-bit range.
        pcm.i16(qint16(std::lround(std::clamp(value, -1.0, 1.0) * 30000.0)));
    }
    return pcm.data();
}

QByteArray ClickWave::build()
{
    const QByteArray pcm = samples();

    ByteWriter out;
    out.tag("RIFF");
    out.u32(quint32(FileSize - 8));
    out.tag("WAVE");

    out.tag("fmt ");
    out.u32(16);
    out.u16(PcmFormat);
    out.u16(Channels);
    out.u32(SampleRate);
    out.u32(SampleRate * BlockAlign);
    out.u16(BlockAlign);
    out.u16(BitsPerSample);

    out.tag("data");
    out.u32(quint32(pcm.size()));
    out.bytes(pcm);

    // LIST takes every byte that the cue chunk leaves; its comment is padded with NULs to fit.
    const qsizetype listSize = FileSize - out.size() - CueChunkSize - 8;
    const QByteArray name("Clique\0\0", 8);
    const QByteArray software("zylcrew make_resources\0\0", 24);
    // Removes the INFO tag, the INAM and ISFT subchunks and the ICMT header: 138 - 4 - 16 - 32 - 8
    // = 78, so the 49-character comment gets 29 NULs.
    const qsizetype commentSize = listSize - 4 - (8 + name.size()) - (8 + software.size()) - 8;
    out.tag("LIST");
    out.u32(quint32(listSize));
    out.tag("INFO");
    subchunk(out, "INAM", name, name.size());
    subchunk(out, "ISFT", software, software.size());
    subchunk(out, "ICMT", "Som de clique das accoes do editor de tripulantes", commentSize);

    out.tag("cue ");
    // The size field counts only the body after the 8-byte header.
    out.u32(CueChunkSize - 8);
    out.u32(1);
    out.u32(1);      // cue point id
    out.u32(0);      // play order position
    out.tag("data");
    out.u32(0);      // chunk start
    out.u32(0);      // block start
    out.u32(0);      // sample offset

    return out.data();
}

} // namespace make_resources
