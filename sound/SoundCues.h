// The click cue: the program's one sound, played from its embedded resources.
#pragma once

#include "base/Error.h"
#include "sound/WavePlayer.h"

#include <QByteArray>

namespace sound {

class SoundCues
{
public:
    // Where the cues lie among the resources, the click's id there, and how a cue is played.
    static constexpr char ResourceType[] = "ATM_SOUND";
    static constexpr qint16 ClickId = 10;
    static constexpr quint32 PlayFlags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;

    // Resource id of the cue to play next; callers store the id here first.
    static qint16 SoundId;
    // Wave image of the cue most recently started; the player's audio thread shares it
    // while it plays.
    static QByteArray SoundData;

    // Plays resource ResourceType/id without waiting, then lets waiting events run.
    // A missing resource is the only error; no sound device is not one.
    static base::Error PlaySoundResource(qint16 id);
};

} // namespace sound
