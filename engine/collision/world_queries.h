// The five questions game code asks the collision world: where a ray, a segment or a moving sphere first
// meets it, which surface a sphere overlaps most closely, and what lies straight below a point. Each is
// asked of the whole world (switched-on sets in slot order, instances in list order, active primitives)
// or of one handle. Queries only read the world and may run on any threads at once.
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace ct {

// Whole world: 1 when the result holds a hit (flags bit 31), else 0 with flags 0 and distance FLT_MAX.
int ray_cast(hit_result* result, const ray& r, uint32_t mask);
// The segment is shortened to the best hit so far before later sets, instances and primitives see it.
int segment_cast(hit_result* result, const segment& s, uint32_t mask);
// Distance from the centre to the nearest facing polygon's closest point; position is the pushed-out centre.
int sphere_overlap(hit_result* result, const sphere& s, uint32_t mask);
// Distance from the start centre to the centre at first contact (0 for a start overlap).
int sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t mask);
// Straight down from the point; the distance is the drop to the contact.
int ground_cast(hit_result* result, const vec4& point, uint32_t mask);
// The collision point game code settles a point on (impact effects, landing objects): the ground straight
// below it with that surface's normal. False, with both outputs untouched, when nothing lies below.
bool point_probe(const vec4& point, uint32_t mask, vec4* hit_point, vec4* normal);

// One handle (a set whether switched on or not, an instance, or an active primitive): 1 or 0. The
// result's flags are cleared and its distance set to FLT_MAX first.
int ray_cast_handle(hit_result* result, const ray& r, uint32_t mask, uint32_t handle);
int segment_cast_handle(hit_result* result, const segment& s, uint32_t mask, uint32_t handle);
int sphere_overlap_handle(hit_result* result, const sphere& s, uint32_t mask, uint32_t handle);
int sphere_sweep_handle(hit_result* result, const moving_sphere& s, uint32_t mask, uint32_t handle);
int ground_cast_handle(hit_result* result, const vec4& point, uint32_t mask, uint32_t handle);

}  // namespace ct
