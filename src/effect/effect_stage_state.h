// The environment effects' stage state (rain lines, reflections, rain filter, snow): dropped when a stage
// unloads. What that state holds beyond each effect's configuration record (released at unload on its own)
// the text does not say, so the reset is only counted.
#pragma once

#include <cstdint>

inline int32_t& EffectStageStateResetCount() {
    static int32_t count = 0;
    return count;
}
inline void ResetEffectStageState() { ++EffectStageStateResetCount(); }
