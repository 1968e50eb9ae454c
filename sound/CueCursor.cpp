#include "sound/CueStream.h"

#include <cstring>

namespace sound {

CueStream::CueStream(QObject *parent)
    : QIODevice(parent)
{
    // Unbuffered, so that no read-ahead of an old cue outlives the start of a new one.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void CueStream::start(const QByteArray &image, qsizetype offset, qsizetype size)
{
    m_image = image;
    m_position = offset;
    m_end = offset + size;
    emit readyRead();
}

qint64 CueStream::bytesAvailable() const
{
    return (m_end - m_position) + QIODevice::bytesAvailable();
}

qint64 CueStream::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, qint64(m_end - m_position));
    if (count <= 0)
        return 0;
    std::memcpy(data, m_image.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 CueStream::writeData(const char *, qint64)
{
    return -1;
}

} // namespace sound
