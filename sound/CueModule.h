// Finds and loads the zylcue module, where the player's sound server side lives: beside
// the program first, then where the build put it. The module stays loaded for the rest of
// the process, since the multimedia libraries it brings in are not made to be unloaded.
#pragma once

#include <memory>

namespace sound {

class CueOutput;

class CueModule
{
public:
    // A new output from the module, or none where the module cannot be loaded: then, as
    // without a sound device, no cue sounds.
    static std::unique_ptr<CueOutput> createOutput();
};

} // namespace sound
