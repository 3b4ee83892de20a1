// The per-frame steps of a reactive object: its lifetime and its rest test.
#include <cmath>

#include "src/action/action_manager.h"
#include <cstring>

#include "src/reactive_object/fragment_object.h"

namespace {
namespace robj_update {

constexpr float kFadeFrames = 30.0f;
constexpr float kCalmSpeed2 = 0.000025f;      // 0.005 a frame on each axis, squared
constexpr float kCalmAxisDot = 0.9998477f;    // cos 1 degree
constexpr int32_t kCalmFramesToRest = 60;

// Column `axis` of the rotation matrix of quaternion q (x, y, z, w).
void Axis(const float q[4], int axis, float out[3]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    switch (axis) {
    case 0:
        out[0] = 1 - 2 * (y * y + z * z), out[1] = 2 * (x * y + z * w), out[2] = 2 * (x * z - y * w);
        break;
    case 1:
        out[0] = 2 * (x * y - z * w), out[1] = 1 - 2 * (x * x + z * z), out[2] = 2 * (y * z + x * w);
        break;
    default:
        out[0] = 2 * (x * z + y * w), out[1] = 2 * (y * z - x * w), out[2] = 1 - 2 * (x * x + y * y);
        break;
    }
}

}  // namespace robj_update
}  // namespace

void reactive_object::UpdateLifetime() {
    if (!(lifetime > 0.0f)) return;
    lifetime -= g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    if (lifetime <= 0.0f) flags |= kObjDisposeRequested;
    if (lifetime < robj_update::kFadeFrames) opacity = std::fmax(lifetime, 0.0f) * (1.0f / robj_update::kFadeFrames);
}

void reactive_object::RestTest() {
    bool calm = true;
    for (int i = 0; i < 3; ++i) calm = calm && velocity[i] * velocity[i] <= robj_update::kCalmSpeed2;
    for (int axis = 0; axis < 3 && calm; ++axis) {
        float a[3], b[3];
        robj_update::Axis(rotation, axis, a);
        robj_update::Axis(prev_rotation, axis, b);
        calm = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] >= robj_update::kCalmAxisDot;
    }
    if (!calm) {
        flags &= ~kObjAtRest;
        calm_frames = 0;
        return;
    }
    if ((flags & kObjAtRest) != 0) return;
    if (++calm_frames >= robj_update::kCalmFramesToRest) flags |= kObjAtRest;
}

fragment_object::fragment_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    flags &= ~kObjDormant;
    flags |= kObjFragment;
    static const uint8_t kNone[16] = {};
    const bool designated = key != nullptr && std::memcmp(g_ShortFragmentKindKey, kNone, 16) != 0 &&
                            std::memcmp(key, g_ShortFragmentKindKey, 16) == 0;
    lifetime = designated ? std::fmin(lifetime, kShortLifetime) : std::fmax(lifetime, kLeastLifetime);
}
