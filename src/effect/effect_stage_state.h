// The environment effects' stage state (rain lines, reflections, rain filter, snow): dropped when a stage
// unloads. Minimal for now: the effects keep no stage state, so the reset is only counted.
#pragma once

#include <cstdint>

inline int32_t& EffectStageStateResetCount() {
    static int32_t count = 0;
    return count;
}
inline void ResetEffectStageState() { ++EffectStageStateResetCount(); }
