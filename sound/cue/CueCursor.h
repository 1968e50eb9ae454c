// What is left to play of the current cue: a lead-in, then a span of a wave image.
// Starting a cue drops whatever the previous one had left.
#pragma once

#include <QByteArray>

namespace sound {

class CueCursor
{
public:
    // From now on serves leadIn, then image[offset, offset + size); both are shared, not copied.
    void start(const QByteArray &leadIn, const QByteArray &image, qsizetype offset, qsizetype size);

    // Copies up to maxSize of the next bytes into data and returns how many; 0 once played out.
    qsizetype read(char *data, qsizetype maxSize);

    qsizetype remaining() const;

private:
    QByteArray m_leadIn;
    qsizetype m_leadInPosition = 0;
    QByteArray m_image;
    qsizetype m_position = 0;
    qsizetype m_end = 0;
};

} // namespace sound
