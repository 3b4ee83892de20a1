// The sound cues the fighters play: a cue id (sheet in the high 16 bits) in a sound category, optionally at
// a position. Cues go to the sound layer's conditional play (nothing while its suppress flag is set); a test
// (or a tool) may install a sink that receives every cue instead.
#pragma once

#include <cstdint>

using FighterCueSink = void (*)(uint32_t cue, int32_t category, const float* position);

// Installs a sink (null restores the sound layer); returns the previous one.
FighterCueSink SetFighterCueSink(FighterCueSink sink);
// Plays a cue through the sink or the sound layer's conditional play.
void PlayFighterCue(uint32_t cue, int32_t category, const float* position = nullptr);
