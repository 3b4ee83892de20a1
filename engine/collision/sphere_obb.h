// The overlap test of a sphere with an oriented box: true when the box point nearest the sphere's centre lies
// within the radius (a centre inside the box overlaps).
#pragma once

#include "engine/collision/shape_records.h"

namespace ct {

// `sphere` holds the centre in x, y, z and the radius in w; the box rotation is a unit quaternion.
int32_t test_sphere_obb(const orbox& box, const vec4& sphere);

}  // namespace ct
