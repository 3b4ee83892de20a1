// Moving query records into an instance's local space and back. Matrices are rows: a point p goes to
// p.x row0 + p.y row1 + p.z row2 + row3; a direction uses the rotation rows only.
#pragma once

#include "engine/collision/shape_records.h"

namespace ct {

// The point moved by the matrix (w of p kept).
inline vec4 instance_point(const vec4 m[4], const vec4& p) {
    return vec4{p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x, p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
                p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z, p.w};
}
// The direction turned by the matrix's rotation rows (w of v kept).
inline vec4 instance_direction(const vec4 m[4], const vec4& v) {
    return vec4{v.x * m[0].x + v.y * m[1].x + v.z * m[2].x, v.x * m[0].y + v.y * m[1].y + v.z * m[2].y,
                v.x * m[0].z + v.y * m[1].z + v.z * m[2].z, v.w};
}
inline segment instance_segment(const vec4 m[4], const segment& s) {
    return segment{instance_point(m, s.start), instance_direction(m, s.direction), instance_point(m, s.end)};
}
inline ray instance_ray(const vec4 m[4], const ray& r) {
    return ray{instance_point(m, r.origin), instance_direction(m, r.direction)};
}
inline moving_sphere instance_moving_sphere(const vec4 m[4], const moving_sphere& s) {
    return moving_sphere{instance_point(m, s.start), instance_direction(m, s.direction), instance_point(m, s.end),
                         instance_direction(m, s.motion)};
}
// Corners as points, the normal by the rotation, corner 0's w the new plane constant.
inline quadrangle instance_quadrangle(const vec4 m[4], const quadrangle& q) {
    quadrangle out;
    out.normal = instance_direction(m, q.normal);
    for (int k = 0; k < 4; ++k) out.corner[k] = instance_point(m, q.corner[k]);
    out.corner[0].w = out.normal.x * out.corner[0].x + out.normal.y * out.corner[0].y + out.normal.z * out.corner[0].z;
    return out;
}

}  // namespace ct
