// The cue state of the stage gimmick the street talks arm and end: one state for the whole program
// (0 idle, 1 armed, 2 and 3 set by the gimmick as it plays).
#pragma once

#include <cstdint>

#include "src/snd_sys_cue/snd_cue.h"

inline int32_t g_StagePartCueState = 0;
constexpr uint32_t kStagePartEndCue = 0x30027;

// A cue state of 3 plays the ending cue and goes back to 0.
inline void EndStagePartCue() {
    if (g_StagePartCueState != 3) return;
    snd_cue::Play(kStagePartEndCue, nullptr, 0, 0);
    g_StagePartCueState = 0;
}
// A cue state of 0 or 2 becomes 1.
inline void ArmStagePartCue() {
    if (g_StagePartCueState == 0 || g_StagePartCueState == 2) g_StagePartCueState = 1;
}
