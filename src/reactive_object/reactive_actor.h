// What a reactive object asks of its main physics actor, in the object's own terms: its group and group
// mask, the contact it reports after the step, its velocity a frame, its placement and its spin.
#pragma once

#include <cmath>
#include <cstdint>

#include "src/vosk_physics/actor_shape.h"

namespace robj_actor {

// The collision groups an object's body moves between, and the mask bits of groups 0, 1 and 4 that a
// flying or settling body leaves out.
constexpr uint32_t kNormalGroup = 6;
constexpr uint32_t kSettleGroup = 9;
constexpr uint32_t kCharacterMaskBits = 0x13;
// Contact bits of the actor's state word after the step: touching a body with an entity id, touched
// anything; and switched off.
constexpr uint32_t kContactBody = 0x1;
constexpr uint32_t kContactAny = 0x2;
constexpr uint32_t kSwitchedOff = 0x80000000u;

inline uint32_t ContactBits(const ops::ActorShape* a) { return a->state & (kContactBody | kContactAny); }
inline bool IsSwitchedOff(const ops::ActorShape* a) { return (a->state & kSwitchedOff) != 0; }
// The entity id of the body touched; -1 when none.
inline int32_t ContactId(const ops::ActorShape* a) { return int32_t(a->GetRestingWord()); }

inline void ToGroup(ops::ActorShape* a, uint32_t group, bool withCharacterBits) {
    a->SetGroup(group);
    const uint32_t mask = a->GetMask();
    a->SetMask(withCharacterBits ? mask | kCharacterMaskBits : mask & ~kCharacterMaskBits);
}

inline ct::vec4 Vec(const float v[4]) { return ct::vec4{v[0], v[1], v[2], v[3]}; }
// v (three floats) rotated by quaternion q (x, y, z, w).
inline void RotateByQuat(const float q[4], const float v[3], float out[3]) {
    const ct::vec4 r = ops::quat_rotate(ct::vec4{q[0], q[1], q[2], q[3]}, ct::vec4{v[0], v[1], v[2], 0.0f});
    out[0] = r.x, out[1] = r.y, out[2] = r.z;
}
inline void Store(const ct::vec4& v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// The quaternion of the rotation part of a column-major matrix whose axes have unit length.
inline void QuatOfMatrix(const float m[16], float q[4]) {
    const float m00 = m[0], m11 = m[5], m22 = m[10];
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s, q[0] = (m[6] - m[9]) / s, q[1] = (m[8] - m[2]) / s, q[2] = (m[1] - m[4]) / s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q[3] = (m[6] - m[9]) / s, q[0] = 0.25f * s, q[1] = (m[4] + m[1]) / s, q[2] = (m[8] + m[2]) / s;
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q[3] = (m[8] - m[2]) / s, q[0] = (m[4] + m[1]) / s, q[1] = 0.25f * s, q[2] = (m[9] + m[6]) / s;
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q[3] = (m[1] - m[4]) / s, q[0] = (m[8] + m[2]) / s, q[1] = (m[9] + m[6]) / s, q[2] = 0.25f * s;
    }
}

}  // namespace robj_actor
