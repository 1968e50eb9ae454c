/*
 * Checks a RIFF WAVE image and finds its PCM format and sample span in one pass over its chunks.
 * The walk stops at the first data chunk, and anything malformed or unsupported yields nothing.
 */
#include "sound/WaveImage.h"

#include "base/ByteReader.h"

namespace sound {

namespace {

constexpr qsizetype RiffHeaderSize = 12;
constexpr qsizetype ChunkHeaderSize = 8;
constexpr qsizetype PcmFormatSize = 16;
constexpr quint32 MaxSampleRate = 384000;

bool tagAt(base::ByteReader &in, qsizetype offset, const char (&tag)[5])
{
    return in.view(offset, 4) == QByteArrayView(tag, 4);
}

} // namespace

std::optional<WaveImage> WaveImage::parse(QByteArrayView image)
{
    base::ByteReader in(image);
    if (image.size() < RiffHeaderSize || !tagAt(in, 0, "RIFF") || !tagAt(in, 8, "WAVE"))
        return std::nullopt;
    // The RIFF size counts from byte 8, so the walk ends at 8 plus that size, capped by the bytes
    // given. A size of 100 in a 50-byte image ends it at 50.
    const qsizetype end = qMin(image.size(), ChunkHeaderSize + qsizetype(in.u32(4)));

    WaveImage wave;
    bool haveFormat = false;
    qsizetype offset = RiffHeaderSize;
    while (end - offset >= ChunkHeaderSize) {
        const qsizetype bodyOffset = offset + ChunkHeaderSize;
        const qsizetype bodySize = qsizetype(in.u32(offset + 4));
        // A chunk that runs past that end rejects the whole image; it is not cut short.
        if (bodySize > end - bodyOffset)
            return std::nullopt;

        if (tagAt(in, offset, "fmt ")) {
            if (bodySize < PcmFormatSize)
                return std::nullopt;
            wave.m_formatTag = in.u16(bodyOffset);
            wave.m_channels = in.u16(bodyOffset + 2);
            wave.m_sampleRate = in.u32(bodyOffset + 4);
            wave.m_blockAlign = in.u16(bodyOffset + 12);
            wave.m_bitsPerSample = in.u16(bodyOffset + 14);
            const bool supportedBits = wave.m_bitsPerSample == 8 || wave.m_bitsPerSample == 16
                                       || wave.m_bitsPerSample == 32;
            // Block align must be whole frames of the stated format, so 2 channels of 16 bits need
            // 4. The frame trimming below divides by it, and this check keeps it nonzero.
            if (wave.m_formatTag != PcmFormat || !supportedBits
                || (wave.m_channels != 1 && wave.m_channels != 2) || wave.m_sampleRate == 0
                || wave.m_sampleRate > MaxSampleRate
                || wave.m_blockAlign != wave.m_channels * wave.m_bitsPerSample / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (tagAt(in, offset, "data")) {
            if (!haveFormat)
                return std::nullopt;
            wave.m_dataOffset = bodyOffset;
            // Drops a trailing partial frame: a 10-byte body with block align 4 keeps 8 bytes.
            wave.m_dataSize = bodySize - bodySize % wave.m_blockAlign;
            return wave;
        }
        // An odd-sized chunk is followed by a pad byte, so a 5-byte body advances the walk by 6
        // past its body offset.
        offset = bodyOffset + bodySize + (bodySize & 1);
    }
    return std::nullopt;
}

} // namespace sound
