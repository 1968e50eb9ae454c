// Finds and loads the zylcue module, where the player's sound server side lives: beside
// the program (the build tree), then in the program's private library folder (an installed
// program, relative to its own place). The module stays loaded for the rest of the process,
// since the multimedia libraries it brings in are not made to be unloaded.
#pragma once

#include <memory>

class QString;

namespace sound {

class CueOutput;

class CueModule
{
public:
    // A new output from the module, or none where the module cannot be loaded: then, as
    // without a sound device, no cue sounds.
    static std::unique_ptr<CueOutput> createOutput();

    // One more place to look, after the usual ones; to be called before the first cue.
    // Test and benchmark programs, which lie elsewhere in the build tree, name the module's
    // place in it this way, so that the editor itself carries no build path.
    static void addPlace(const QString &modulePath);
};

} // namespace sound
