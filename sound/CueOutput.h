// The sound server's side of the player, as the audio thread sees it. It is built as a
// module of its own (zylcue, see CueModule) and loaded on the first cue, so that starting
// the program does not load the multimedia libraries and everything they pull in.
// Every call runs on the audio thread, which also creates and deletes it.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sound {

// Linear PCM as a wave image's format chunk gives it.
struct CueFormat
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
};

class CueOutput
{
public:
    virtual ~CueOutput() = default;

    // Starts image[offset, offset + size) on the default output, cutting off the cue before.
    // Returns the microseconds until it has been heard to its end, or -1 where it cannot
    // play (no output, or one that does not take its format).
    virtual qint64 play(const QByteArray &image, qsizetype offset, qsizetype size, const CueFormat &format) = 0;
    // The same for the default sound, a short soft beep.
    virtual qint64 playDefault() = 0;
    // Whether the last look for an output found one; true before the first.
    virtual bool deviceFound() const = 0;
};

} // namespace sound

// The module's one entry point, looked up by this name.
using CreateCueOutput = sound::CueOutput *(*)();
inline constexpr char CreateCueOutputSymbol[] = "zylcrew_create_cue_output";
