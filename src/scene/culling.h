// The view-frustum culling object and the occluder test of the camera being culled. Minimal for now:
// every box is in view at a fixed depth, nothing occludes, and the camera stands at a settable point.
#pragma once

#include <cstdint>

class CCullingFOV {
public:
    // Writes the box's view depth (negative in front of the camera); 1 when visible.
    static int32_t IsBoxVisible(float* depth, const float* /*centre*/, const float (*/*axes*/)[4]) {
        *depth = -1.0f;
        return 1;
    }
};

inline int32_t OcclusionTestBox(const float* /*box*/) { return 1; }

// The position of the camera being culled.
inline float* CullingCameraPosition() {
    static float position[4] = {0, 0, 0, 1};
    return position;
}
