// Switches that the cut-scene effects set for the scene: full detail on every mesh, stage shadows off.
// Minimal for now: both off.
#pragma once

#include <cstdint>

inline uint8_t CutsceneFullDetailSwitch = 0;
inline uint8_t CutsceneStageShadowOffSwitch = 0;
