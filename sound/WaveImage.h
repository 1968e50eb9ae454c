// A RIFF WAVE image in memory, as the player needs it: the PCM format and where the samples lie.
#pragma once

#include <QByteArrayView>

#include <optional>

namespace sound {

class WaveImage
{
public:
    static constexpr quint16 PcmFormat = 1;

    // Walks the chunks within the RIFF size and the bytes given. Chunks of odd size are
    // followed by one pad byte; unknown chunks are skipped. Returns nothing unless there
    // is a PCM "fmt " chunk (8, 16 or 32 bits, 1 or 2 channels) and, after it, a "data"
    // chunk that lies wholly inside the image.
    static std::optional<WaveImage> parse(QByteArrayView image);

    quint16 formatTag() const { return m_formatTag; }
    quint16 channels() const { return m_channels; }
    quint32 sampleRate() const { return m_sampleRate; }
    quint16 bitsPerSample() const { return m_bitsPerSample; }
    quint16 blockAlign() const { return m_blockAlign; }
    // Byte offset and length of the samples within the image; the length is whole frames.
    qsizetype dataOffset() const { return m_dataOffset; }
    qsizetype dataSize() const { return m_dataSize; }

private:
    quint16 m_formatTag = 0;
    quint16 m_channels = 0;
    quint32 m_sampleRate = 0;
    quint16 m_bitsPerSample = 0;
    quint16 m_blockAlign = 0;
    qsizetype m_dataOffset = 0;
    qsizetype m_dataSize = 0;
};

} // namespace sound
