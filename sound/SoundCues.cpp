#include "sound/SoundCues.h"

#include "sound/ResourceLoader.h"

#include <QCoreApplication>

namespace sound {

qint16 SoundCues::SoundId = 0;
QByteArray SoundCues::SoundData;

app::Error SoundCues::PlaySoundResource(qint16 id)
{
    QByteArray image;
    if (const app::Error error = ResourceLoader().load(QString::fromLatin1(ResourceType), id, &image))
        return error;
    SoundData = image;
    // The player's answer is not needed: a cue that cannot sound is silent by design.
    [[maybe_unused]] const bool started =
        WavePlayer::instance().playSound(SoundData, PlayFlags);
    QCoreApplication::processEvents();
    return {};
}

} // namespace sound
