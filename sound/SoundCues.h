// The click cue: the program's one sound, played from its embedded resources.
#pragma once

#include "app/Error.h"

#include <QByteArray>

namespace sound {

class SoundCues
{
public:
    // Resource id of the cue to play next; callers store the id here first.
    static qint16 SoundId;
    // Wave image of the cue most recently started; the player's audio thread shares it
    // while it plays.
    static QByteArray SoundData;

    // Plays resource "ATM_SOUND"/id without waiting, then lets waiting events run.
    // A missing resource is the only error; no sound device is not one.
    static app::Error PlaySoundResource(qint16 id);
};

} // namespace sound
