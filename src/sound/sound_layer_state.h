// The sound layer's state word the boot load sets once the common game data is in (1) and its unload
// stops (0), and the unload's sound steps. The boot load's state 1 starts the stream system in its normal
// configuration (a stream system already running is left as it is). The unload stops every stream and
// puts every cue slot back in its boot state (its file object closed, the slot invalid); the sound
// managers themselves go with their actions right after. The record counts the unload's calls.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"

struct SoundLayerRecord {
    int32_t state = 0;
    // Switched on when a battle mission's sounds are set up (outside the story's fight windows and the
    // ultimate fights): the cue sheets asked for while the fight is staged wait in the sound core's deferred
    // queue and are loaded together when the fight is uncovered.
    int32_t battle = 0;
    int32_t managerStops = 0;
    int32_t cueSlotResets = 0;
};
inline SoundLayerRecord g_SoundLayer;

inline void SoundSetSystemState(int32_t state) {
    g_SoundLayer.state = state;
    if (state == 1) snd_stream::Start(snd_stream::kConfigNormal);
}
inline void SoundSetBattleState(int32_t on) {
    g_SoundLayer.battle = on;
    snd_cue::SetDeferredLoading(on);
}
// Whether the sound layer is holding cue sheets back (the battle state's deferred loading).
inline bool SoundHoldsCues() { return snd_cue::IsDeferredLoading() != 0; }
// Loads the held sheets, each as often as it was asked for, and stops holding.
inline void SoundPlayHeldCues() {
    g_SoundLayer.battle = 0;
    snd_cue::SetDeferredLoading(0);
}
inline void SoundStopSystem(int32_t state) { g_SoundLayer.state = state; }
inline void SoundManagersStopAll() {
    snd_stream::StopAllIfRunning();
    ++g_SoundLayer.managerStops;
}
inline void SoundResetCueSlots() {
    snd_cue::ResetSheetLoaders();
    ++g_SoundLayer.cueSlotResets;
}
