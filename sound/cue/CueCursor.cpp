/*
 * Serves the lead-in bytes first and the image span after them, so one read may draw from both.
 */
#include "sound/cue/CueCursor.h"

#include <cstring>

namespace sound {

void CueCursor::start(const QByteArray &leadIn, const QByteArray &image, qsizetype offset, qsizetype size)
{
    m_leadIn = leadIn;
    m_leadInPosition = 0;
    m_image = image;
    m_position = offset;
    m_end = offset + size;
}

qsizetype CueCursor::remaining() const
{
    // The sum of both parts still unread; it is 0 once the lead-in is spent and the span played
    // out.
    return (m_leadIn.size() - m_leadInPosition) + (m_end - m_position);
}

qsizetype CueCursor::read(char *data, qsizetype maxSize)
{
    qsizetype copied = 0;
    // With 100 bytes asked and 30 of lead-in left, 30 come from the lead-in and up to 70 from the
    // image.
    const qsizetype leadIn = qMin(maxSize, m_leadIn.size() - m_leadInPosition);
    if (leadIn > 0) {
        std::memcpy(data, m_leadIn.constData() + m_leadInPosition, size_t(leadIn));
        m_leadInPosition += leadIn;
        copied = leadIn;
    }
    const qsizetype samples = qMin(maxSize - copied, m_end - m_position);
    if (samples > 0) {
        std::memcpy(data + copied, m_image.constData() + m_position, size_t(samples));
        m_position += samples;
        copied += samples;
    }
    return copied;
}

} // namespace sound
