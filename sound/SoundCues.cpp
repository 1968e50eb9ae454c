#include "sound/SoundCues.h"

#include "base/EmbeddedResources.h"

#include <QCoreApplication>

namespace sound {

qint16 SoundCues::SoundId = 0;
QByteArray SoundCues::SoundData;

base::Error SoundCues::PlaySoundResource(qint16 id)
{
    QByteArray image;
    if (const base::Error error = base::EmbeddedResources().load(QString::fromLatin1(ResourceType), id, &image))
        return error;
    SoundData = image;
    // The player's answer is not needed: a cue that cannot sound is silent by design.
    [[maybe_unused]] const bool started =
        WavePlayer::instance().playSound(SoundData, PlayFlags);
    QCoreApplication::processEvents();
    return {};
}

} // namespace sound
