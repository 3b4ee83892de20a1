// The view-frustum culling object and the occluder test of the camera being culled. Minimal for now:
// every box is in view at a fixed depth, nothing occludes, and the camera stands at a settable point.
#pragma once

#include <cstdint>

class CCullingFOV;
// The sphere test below. Minimal for now: every sphere is in view unless a caller installed its own test.
inline int32_t (*CullingSphereTestStandIn)(const float* centre, float radius) = nullptr;

class CCullingFOV {
public:
    // Non-zero when a sphere lies inside the view volume.
    static int32_t IsSphereVisible(const CCullingFOV* /*culling*/, int32_t /*ignored*/, const float* centre, float radius,
                                   const float* /*view*/) {
        return CullingSphereTestStandIn != nullptr ? CullingSphereTestStandIn(centre, radius) : 1;
    }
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

