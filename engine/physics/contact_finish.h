// The steps that end every pair routine: material combination, the gravity-direction flags, appending the
// work record to the contact buffer, and the finishing of a manifold (a range of entries one routine
// appended in one call: equal weights, shared direction flags, one combined material).
#pragma once

#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

// Directions whose cosine with gravity is at most this get no below/above flag.
constexpr float kDirectionThreshold = 0.15f;

// Replaces material_a with bounce (1 + mean restitution) and friction (root of the product; x1.5 for two
// slow rigid bodies; against a static or kinematic side, the static's slow-body friction for a slow body).
void combine_material(cphys_contact& work);
// ORs 0x100 (B lies along gravity from A) or 0x200 (against it) into contact_flags, or nothing when the two
// positions coincide or the offset is within the threshold of horizontal.
void set_direction_flags(cphys_contact& work, const cphys_shape* a, const cphys_shape* b);
// Copies the record to the next entry; null (nothing stored) when the buffer is full.
cphys_contact* append_contact(cphys_contact_buffer& out, const cphys_contact& c);
// weight = 1 / (end - first) on every entry of [first, end).
void set_manifold_weights(cphys_contact_buffer& out, uint64_t first, uint64_t end);
// Direction flags of the first entry, shared (exchanged where the shapes are) with the rest of the range.
void set_manifold_direction_flags(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, uint64_t end);
// Combines the work record's materials once and writes bounce and friction into every entry of the range.
void stamp_material(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, uint64_t end);

// The world position a shape's direction test uses: a rigid body's position, a kinematic primitive's
// geometry centre (zero for other kinds).
vec4 shape_position(const cphys_shape* s);

// Fills the geometric fields of the work record (normal with weight 1, points and shapes) and clears the
// direction bits a previous pair may have left in it.
void fill_contact(cphys_contact& work, const vec4& normal, const vec4& point_a, cphys_shape* a, const vec4& point_b,
                  cphys_shape* b);
// The single-contact finish: direction flags, material, append. 1 when the contact was stored.
int finish_single_contact(cphys_contact& work, cphys_contact_buffer& out);
// The manifold finish over [first, out.count): weights when more than one, direction flags, material. The
// number of entries in the range. a and b are the routine's own first and second shape.
int finish_manifold(cphys_contact& work, cphys_contact_buffer& out, uint64_t first, cphys_shape* a, cphys_shape* b);

}  // namespace vqd
