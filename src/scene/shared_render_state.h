// The engine's shared render-state object: one value that whole modes switch for their length (a battle
// saves it, sets it and puts it back) and the blend-state word full-screen sprites take before drawing.
#pragma once

#include <cstdint>

struct SharedRenderState {
    int32_t value = 0;
    int32_t blendState = 0;
};

inline SharedRenderState& GetSharedRenderState() {
    static SharedRenderState state;
    return state;
}
