// What a reactive object asks of its main physics actor, in the object's own terms: its group and group
// mask, the contact it reports after the step, its velocity a frame, its placement and its spin.
#pragma once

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
inline void Store(const ct::vec4& v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

}  // namespace robj_actor
