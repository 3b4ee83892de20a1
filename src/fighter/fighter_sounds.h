// The sound cues the fighters play: a cue id (sheet in the high 16 bits) in a sound category, optionally at
// a position, and the handles of looping cues they move and stop. Cues go to the sound layer's conditional
// play (nothing while its suppress flag is set); a test (or a tool) may install sinks that receive every
// play and stop instead.
#pragma once

#include <cstdint>

// Plays a cue; returns its handle (-1 when nothing plays).
using FighterSoundSink = int32_t (*)(uint32_t cue, int32_t category, const float* position);
using FighterSoundStopSink = void (*)(int32_t handle);
using FighterSoundMoveSink = void (*)(int32_t handle, const float* position);

// Installs sinks (null restores the sound layer); returns the previous play sink.
FighterSoundSink SetFighterSoundSink(FighterSoundSink sink, FighterSoundStopSink stop = nullptr,
                                     FighterSoundMoveSink move = nullptr);
int32_t PlayFighterSound(uint32_t cue, int32_t category, const float* position = nullptr);
void StopFighterSound(int32_t handle);
// Moves a playing cue (a loop that follows its fighter) to the position.
void MoveFighterSound(int32_t handle, const float* position);
