// The sound layer's state word the boot load sets once the common game data is in (1) and its unload
// stops (0), and the unload's stop of the sound managers and reset of the cue slots. The boot load's state
// 1 starts the stream system in its normal configuration (a stream system already running is left as it
// is). Minimal for now: the unload's calls are only counted; the sound managers stop with their actions.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/snd_stream.h"

struct SoundLayerStandIn {
    int32_t state = 0;
    int32_t managerStops = 0;
    int32_t cueSlotResets = 0;
};
inline SoundLayerStandIn g_SoundLayer;

inline void SoundSetSystemState(int32_t state) {
    g_SoundLayer.state = state;
    if (state == 1) snd_stream::Start(snd_stream::kConfigNormal);
}
inline void SoundStopSystem(int32_t state) { g_SoundLayer.state = state; }
inline void SoundManagersStopAll() { ++g_SoundLayer.managerStops; }
inline void SoundResetCueSlots() { ++g_SoundLayer.cueSlotResets; }
