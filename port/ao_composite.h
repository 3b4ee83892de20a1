// Whether this frame composites ambient occlusion into the picture (then the scene reaches the final
// composite through target 6), and the flag the glow publishes for that test.
#pragma once

#include <cstdint>

#include "port/graphics_settings.h"

// The colour correction's glow writes whether it is active here every frame, before its first pass.
inline int32_t& AoCompositeGlowFlag() {
    static int32_t flag = 0;
    return flag;
}
// Ambient occlusion is on (the backend has it, the applied "ssao_quality" is not 0 and the scene wants it:
// the same test under which the scene copies its image into target 6 before the occlusion pass) and the
// glow published that it is active.
inline bool IsAoComposite() {
    return Brix::graphics_settings::instance().is_ssao_active() && AoCompositeGlowFlag() != 0;
}
