/*
 * Casts a segment against planes, polygons, boxes, spheres and capsules. The flat shapes first
 * check that the segment runs against the normal, while the solid ones first check whether the
 * start is already inside and only then look for an entry point.
 */
#include "engine/collision/shape_cast.h"

#include <cmath>

#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"

namespace ct {

uint8_t intersect_segment_plane(vec4* out, const segment& s, const plane& p) {
    const vec4& n = p.normal;
    const float d = p.point.w;
    const float k = dot(s.direction, n);
    // Nearly parallel: dividing by k would be unstable, so the start is the answer if it lies in
    // the plane within tolerance.
    if (std::fabs(k) <= kParallelToPlane) {
        if (std::fabs(d - dot(n, s.start)) > kZeroTolerance) return 0;
        *out = s.start;
        return 1;
    }
    const float t = (d - dot(n, s.start)) / k;
    // The direction is a unit vector, so t is a distance and must lie in 0 to the length. For
    // plane y = 2 and a start at y = 5 going down, t = 3, a miss if the length is 2. A NaN t also
    // fails, as it differs from itself.
    if (t != clampf(t, 0.0f, s.end.w)) return 0;
    *out = s.start + s.direction * t;
    return 1;
}

uint8_t cast_segment_plane_front(vec4* out, const segment& s, const plane& p) {
    // The negated comparison also turns away a zero direction, whose dot product is 0.
    if (!(dot(p.normal, s.direction) < 0.0f)) return 0;
    return intersect_segment_plane(out, s, p);
}

uint8_t cast_segment_quad_front(vec4* out, const segment& s, const quadrangle& q) {
    if (!(dot(q.normal, s.direction) < 0.0f)) return 0;
    return intersect_segment_quad(out, s, q);
}

uint8_t cast_segment_triangle_front(vec4* out, const segment& s, const triangle& t) {
    if (!(dot(t.normal, s.direction) < 0.0f)) return 0;
    return intersect_segment_triangle(out, s, t);
}

int32_t cast_segment_aabb(vec4* out, const segment& s, const aabox& box) {
    const vec4 m = abs3(s.start - box.centre);
    if (m.x <= box.half.x && m.y <= box.half.y && m.z <= box.half.z) {
        *out = s.start;
        return kStartTouching;
    }
    if (intersect_ray_aabb(out, box, s) == 0) return kNoContact;
    // The ray test ignores the length, so this checks that the entry lies between start and end;
    // an end exactly on the entry still counts.
    return dot(s.start - *out, s.end - *out) <= 0.0f ? kContact : kNoContact;
}

int32_t cast_segment_obb(vec4* out, const segment& s, const orbox& box) {
    const rotation3 rot = rotation_from_quat(box.rotation);
    // The start is turned into the box's own axes, where the inside test is the same as for an
    // axis-aligned box.
    const vec4 local = abs3(to_frame(rot, box.centre, s.start));
    if (local.x <= box.half.x && local.y <= box.half.y && local.z <= box.half.z) {
        *out = s.start;
        return kStartTouching;
    }
    if (intersect_ray_obb(out, box, ray{s.start, s.direction}) == 0) return kNoContact;
    return dot(s.start - *out, s.end - *out) <= 0.0f ? kContact : kNoContact;
}

int32_t cast_segment_sphere(vec4* out, const segment& s, const sphere& sph) {
    const float r = sph.centre.w;
    if (distance_sq(s.start, sph.centre) <= r * r) {
        *out = s.start;
        return kStartTouching;
    }
    return intersect_segment_sphere(out, sph, s) != 0 ? kContact : kNoContact;
}

int32_t cast_segment_capsule(vec4* out, const segment& s, const segment& capsule) {
    const float r = capsule.start.w;
    // Inside means within the radius, kept in start.w, of the nearest point on the capsule's axis.
    if (distance_sq(s.start, closest_point_segment(s.start, capsule)) <= r * r) {
        *out = s.start;
        return kStartTouching;
    }
    return intersect_segment_capsule(out, s, capsule) != 0 ? kContact : kNoContact;
}

}  // namespace ct
