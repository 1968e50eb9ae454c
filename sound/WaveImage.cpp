#include "sound/WaveImage.h"

#include <QtEndian>

namespace sound {

namespace {

constexpr qsizetype RiffHeaderSize = 12;
constexpr qsizetype ChunkHeaderSize = 8;
constexpr qsizetype PcmFormatSize = 16;
constexpr quint32 MaxSampleRate = 384000;

quint16 u16At(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

quint32 u32At(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

bool tagAt(QByteArrayView bytes, qsizetype offset, const char (&tag)[5])
{
    return bytes.sliced(offset, 4) == QByteArrayView(tag, 4);
}

} // namespace

std::optional<WaveImage> WaveImage::parse(QByteArrayView image)
{
    if (image.size() < RiffHeaderSize || !tagAt(image, 0, "RIFF") || !tagAt(image, 8, "WAVE"))
        return std::nullopt;
    const qsizetype end = qMin(image.size(), ChunkHeaderSize + qsizetype(u32At(image, 4)));

    WaveImage wave;
    bool haveFormat = false;
    qsizetype offset = RiffHeaderSize;
    while (end - offset >= ChunkHeaderSize) {
        const qsizetype bodyOffset = offset + ChunkHeaderSize;
        const qsizetype bodySize = qsizetype(u32At(image, offset + 4));
        if (bodySize > end - bodyOffset)
            return std::nullopt;

        if (tagAt(image, offset, "fmt ")) {
            if (bodySize < PcmFormatSize)
                return std::nullopt;
            wave.m_formatTag = u16At(image, bodyOffset);
            wave.m_channels = u16At(image, bodyOffset + 2);
            wave.m_sampleRate = u32At(image, bodyOffset + 4);
            wave.m_blockAlign = u16At(image, bodyOffset + 12);
            wave.m_bitsPerSample = u16At(image, bodyOffset + 14);
            const bool supportedBits = wave.m_bitsPerSample == 8 || wave.m_bitsPerSample == 16
                                       || wave.m_bitsPerSample == 32;
            if (wave.m_formatTag != PcmFormat || !supportedBits
                || (wave.m_channels != 1 && wave.m_channels != 2) || wave.m_sampleRate == 0
                || wave.m_sampleRate > MaxSampleRate
                || wave.m_blockAlign != wave.m_channels * wave.m_bitsPerSample / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (tagAt(image, offset, "data")) {
            if (!haveFormat)
                return std::nullopt;
            wave.m_dataOffset = bodyOffset;
            wave.m_dataSize = bodySize - bodySize % wave.m_blockAlign;
            return wave;
        }
        offset = bodyOffset + bodySize + (bodySize & 1);
    }
    return std::nullopt;
}

} // namespace sound
