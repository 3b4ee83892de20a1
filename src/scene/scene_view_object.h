// The scene-view object that timelines steer is the occluder set: its 32-bit value is the occluder near
// distance, and setting it rebuilds the occluders at once from the current view.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "src/scene/occlusion.h"

class SceneViewObject {
public:
    // The value is the 32 bits of the near distance as the timeline stores them. A value that is no
    // distance (not finite, or not above 0) would turn the near plane around; it is ignored.
    static void Recompute(int32_t value) {
        float distance;
        std::memcpy(&distance, &value, sizeof distance);
        if (!std::isfinite(distance) || distance <= 0.0f) return;
        OccluderSet::SetNearDistance(distance);
    }
};
