// The stage's camera-area ranges as the cameras see them: the range record of an area id (a box with a
// centre, half extents, a rotation and a shape kind), the release of an area's callbacks, the entrance
// check switch and the renderer's camera-cut flag. Minimal for now: the range manager is a table that tests
// and the stage set-up fill; releasing callbacks is counted.
#pragma once

#include <cstdint>

struct StageRange {
    int32_t id = 0;
    int32_t shapeKind = 0;  // 0 box, 1 rotated box
    float centre[4] = {};
    float halfSize[4] = {};
    float rotation[4] = {0, 0, 0, 1};  // quaternion, w last
};

class CStageRangeCheckMan {
public:
    static constexpr int32_t kRanges = 64;
    static const StageRange* FindRangeById(int32_t id) {
        for (int32_t i = 0; i < s_count; ++i)
            if (s_ranges[i].id == id) return &s_ranges[i];
        return nullptr;
    }
    static bool AddRange(const StageRange& range) {
        if (s_count >= kRanges) return false;
        s_ranges[s_count++] = range;
        return true;
    }
    static void ClearRanges() { s_count = 0; }
    static void ReleaseSlotCallbacks(int32_t /*areaId*/) { ++s_releasedCallbacks; }
    static bool IsEntranceCheckOn() { return s_entranceCheck; }

    static inline StageRange s_ranges[kRanges] = {};
    static inline int32_t s_count = 0;
    static inline int32_t s_releasedCallbacks = 0;
    // 1 when the range checks hold a range of the kind for the player. Minimal for now: the kind tests set.
    static int32_t FindEntryByKind(int32_t kind) { return kind == s_playerRangeKind ? 1 : 0; }
    static inline int32_t s_playerRangeKind = -1;
    // Suppresses camera-area switches while a scripted camera runs; the camera action clears it.
    static inline int32_t s_suppression = 0;
    static inline bool s_entranceCheck = false;
};

// Rotates a point about the range's centre by the range's rotation: v' = v + 2w(q x v) + q x (2(q x v)),
// with q the vector part and w the scalar part, applied to v = point - centre.
inline void StageRangeRotateAboutCentre(float* out, const StageRange& range, const float* point) {
    const float* q = range.rotation;
    const float v[3] = {point[0] - range.centre[0], point[1] - range.centre[1], point[2] - range.centre[2]};
    const float t[3] = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]), 2 * (q[0] * v[1] - q[1] * v[0])};
    const float c[3] = {q[1] * t[2] - q[2] * t[1], q[2] * t[0] - q[0] * t[2], q[0] * t[1] - q[1] * t[0]};
    for (int i = 0; i < 3; ++i) out[i] = range.centre[i] + v[i] + q[3] * t[i] + c[i];
    out[3] = point[3];
}
// Rotates a direction by the range's rotation (no centre).
inline void StageRangeRotate(float* out, const StageRange& range, const float* direction) {
    StageRange origin = range;
    for (float& c : origin.centre) c = 0.0f;
    StageRangeRotateAboutCentre(out, origin, direction);
}

// Raised by the camera manager in a frame that cuts; the stage clears it after it is drawn.
inline uint8_t StageCameraCutFlag = 0;
