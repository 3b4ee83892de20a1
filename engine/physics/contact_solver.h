// The one-pass contact solver: each buffer entry is resolved once per sub-step by one of three resolvers,
// adding a penetration spring to the bodies' forces and a restitution-and-friction impulse to their
// impulse accumulators.
#pragma once

#include "engine/physics/phys_shape.h"

namespace vqd {

class cphys_rigid_dynamic;

// 1 when the entry changed the bodies (or was skipped by bit 0x1), 0 when the bodies separate.
int resolve(cphys_contact& contact);
int resolve_rigid(cphys_contact& contact, cphys_rigid_dynamic& a, cphys_rigid_dynamic& b);
int resolve_kinematic(cphys_contact& contact, cphys_rigid_dynamic& dynamic_body, cphys_rigid_dynamic& kinematic_body);
// A rigid body against a static shape or kinematic primitive (static may be any non-rigid shape).
int resolve_static(cphys_contact& contact, cphys_rigid_dynamic& body, cphys_shape& other);
vec4 apply_world_inverse_inertia(const cphys_rigid_dynamic& body, const vec4& v);

}  // namespace vqd
