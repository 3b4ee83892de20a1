// Whether this frame composites ambient occlusion into the picture (then the scene reaches the final
// composite through target 6), and the flag the glow publishes for that test.
#pragma once

#include <cstdint>

inline int32_t& AoCompositeGlowFlag() {
    static int32_t flag = 0;
    return flag;
}
// Minimal for now (waits on the application shell's ambient-occlusion settings): never composited.
inline bool IsAoComposite() { return false; }
