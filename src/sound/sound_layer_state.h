// The sound layer's state word the boot load sets once the common game data is in (1) and its unload
// stops (0), and the unload's stop of the sound managers and reset of the cue slots. Minimal for now: the
// state word and the calls are kept; the shell's own start and stop of the sound system are separate.
#pragma once

#include <cstdint>

struct SoundLayerStandIn {
    int32_t state = 0;
    int32_t managerStops = 0;
    int32_t cueSlotResets = 0;
};
inline SoundLayerStandIn g_SoundLayer;

inline void SoundSetSystemState(int32_t state) { g_SoundLayer.state = state; }
inline void SoundStopSystem(int32_t state) { g_SoundLayer.state = state; }
inline void SoundManagersStopAll() { ++g_SoundLayer.managerStops; }
inline void SoundResetCueSlots() { ++g_SoundLayer.cueSlotResets; }
