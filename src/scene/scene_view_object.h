// The scene-view object: a 32-bit value that timelines set, recomputed from the current view's camera block.
#pragma once

#include <cstdint>

class SceneViewObject {
public:
    static SceneViewObject& Get() {
        static SceneViewObject object;
        return object;
    }
    // Sets the value and recomputes from the current view. What the value selects in the
    // view the text does not give, so only the value is kept and the recomputations counted.
    static void Recompute(int32_t value) {
        Get().m_value = value;
        ++Get().m_recomputes;
    }
    int32_t m_value = 0;
    int32_t m_recomputes = 0;
};
