#include "sound/SoundCues.h"

#include <QCoreApplication>

namespace sound {

qint16 SoundCues::SoundId = 0;
QByteArray SoundCues::SoundData;

app::Error SoundCues::PlaySoundResource(qint16)
{
    QCoreApplication::processEvents();
    return {};
}

} // namespace sound
