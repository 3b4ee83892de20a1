/*
 * Answers whether, and where, a ray or segment meets one shape. Directions are unit vectors, so a
 * parameter along them is a distance, and a segment's length is read from its end's w. Boxes go
 * through a slab test for rays and a separating-axis test for segments, both in the box's own
 * frame. Polygons share one routine that crosses the plane, then checks the corners, then the
 * edges. The capsule test reduces to the sphere test wherever an end cap decides the result.
 */
#include "engine/collision/ray_segment_tests.h"

#include <cmath>

#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_clip.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace ray_segment_tests {

// Slab test of a ray in a box's frame (m = origin - centre, d = direction, both local). Returns whether
// it meets the box and the entry parameter.
bool local_slabs(float* entry_out, const vec4& m, const vec4& d, const vec4& half) {
    float entry = -kFloatMax, exit = kFloatMax;
    // Each axis gives the stretch of the ray between two faces, and the box is met where all three
    // stretches overlap. With m.x = -5, half.x = 1 and d.x = 1 the stretch is 4 to 6, so entry
    // rises to at least 4 and exit falls to at most 6.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) <= kZeroTolerance) {
            if (std::fabs(m[i]) > half[i]) return false;
            continue;
        }
        const float t1 = (-m[i] - half[i]) / d[i];
        const float t2 = (-m[i] + half[i]) / d[i];
        const float lo = t1 < t2 ? t1 : t2, hi = t1 < t2 ? t2 : t1;
        if (lo > entry) entry = lo;
        if (hi < exit) exit = hi;
    }
    // A negative exit means the whole box lies behind the origin. A negative entry with a valid
    // exit means the origin is inside, and the parameter becomes 0.
    if (exit < entry || exit < 0.0f) return false;
    *entry_out = entry > 0.0f ? entry : 0.0f;
    return true;
}

// The whole ray-box test; *t the entry parameter along the world ray.
bool ray_obb(float* t, const orbox& box, const ray& r) {
    const vec4 m = r.origin - box.centre;
    const float k = dot(m, m) - box.centre.w * box.centre.w;
    const float b = dot(m, r.direction);
    // Rejects a line that misses the enclosing sphere before the rotation is built, so centre.w
    // must hold a radius that covers the corners. A ray with b above 0 goes on to the slabs.
    if (k > 0.0f && b <= 0.0f && b * b - k <= 0.0f) return false;
    const rotation3 rot = rotation_from_quat(box.rotation);
    // Turning both vectors keeps their lengths, so the local parameter also holds along the world
    // ray.
    return local_slabs(t, unrotate(rot, m), unrotate(rot, r.direction), box.half);
}

// Separating-axis test of the segment mid ± h against a box at the origin (c = mid - box centre).
bool segment_box_local(const vec4& c, const vec4& h, const vec4& half) {
    const vec4 e = abs3(half);
    vec4 ad = abs3(h);
    // The three face axes: the centres may be no further apart than the two half extents together.
    if (std::fabs(c.x) > e.x + ad.x || std::fabs(c.y) > e.y + ad.y || std::fabs(c.z) > e.z + ad.z) return false;
    // For a segment nearly parallel to a box axis the cross products below shrink to rounding
    // noise; the added tolerance keeps that noise from separating the two. A segment of zero
    // length passes these three tests, which leaves the face axes to decide.
    ad = ad + splat(kZeroTolerance);
    if (std::fabs(c.y * h.z - c.z * h.y) > e.y * ad.z + e.z * ad.y) return false;
    if (std::fabs(c.z * h.x - c.x * h.z) > e.x * ad.z + e.z * ad.x) return false;
    if (std::fabs(c.x * h.y - c.y * h.x) > e.x * ad.y + e.y * ad.x) return false;
    return true;
}

// The segment-polygon test; the point is written only on a hit.
bool segment_polygon(vec4* out, const segment& seg, const vec4& normal, const vec4* corner, int count) {
    // The polygon's plane distance is read from the w of its first corner, and count must be 3 or
    // 4, because anything but 4 is clipped as a triangle.
    const vec4& s = seg.start;
    const float plane_d = corner[0].w;
    const float k = dot(normal, seg.direction);
    bool coplanar = false;
    vec4 candidate;
    if (std::fabs(k) <= kParallelToPlane) {
        if (std::fabs(plane_d - dot(normal, s)) > kZeroTolerance) return false;
        // A parallel segment close enough to the plane has no single crossing, so its start stands
        // in. If that start lies inside the corners it is the result, and no clipping takes place.
        candidate = s;
        coplanar = true;
    } else {
        const float t = (plane_d - dot(normal, s)) / k;
        // Written as a negated range so that a NaN parameter is refused as well.
        if (!(t >= 0.0f && t <= seg.end.w)) return false;
        candidate = s + seg.direction * t;
    }
    if (point_in_corners(candidate, corner, count)) {
        if (out != nullptr) *out = candidate;
        return true;
    }
    if (coplanar) {
        vec4 mid;
        uint8_t hit;
        if (count == 4) {
            quadrangle q{normal, {corner[0], corner[1], corner[2], corner[3]}};
            hit = clip_segment_quad(&mid, seg, q);
        } else {
            triangle t{normal, {corner[0], corner[1], corner[2]}};
            hit = clip_segment_triangle(&mid, seg, t);
        }
        if (hit == 0) return false;
        if (out != nullptr) *out = mid;
        return true;
    }
    // A crossing just outside the corners still counts when it lies within the touch distance of
    // an edge. The modulo closes the loop from the last corner to the first.
    for (int i = 0; i < count; ++i) {
        const segment edge = make_segment(corner[i], corner[(i + 1) % count], 0.0f);
        if (distance_sq(closest_point_segment(candidate, edge), candidate) <= kTouchDistanceSq) {
            if (out != nullptr) *out = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace ray_segment_tests
}  // namespace

uint8_t intersect_ray_obb(vec4* out, const orbox& box, const ray& r) {
    float t;
    if (!ray_segment_tests::ray_obb(&t, box, r)) return 0;
    // The entry point along the world ray equals the local one turned back and moved by the centre.
    *out = r.origin + r.direction * t;
    return 1;
}

uint8_t test_ray_obb(const orbox& box, const ray& r) {
    float t;
    return ray_segment_tests::ray_obb(&t, box, r) ? 1 : 0;
}

uint8_t intersect_segment_sphere(vec4* out, const sphere& s, const segment& seg) {
    const float r = s.centre.w;
    // Solves t * t + 2 * b * t + k = 0 for a unit direction. A start 5 before the centre of a
    // sphere of radius 2 gives b = -5, k = 21 and disc = 4, so t = 5 - 2 = 3.
    const vec4 m = seg.start - s.centre;
    const float b = dot(m, seg.direction);
    const float k = dot(m, m) - r * r;
    if (b > 0.0f && k > 0.0f) return 0;
    const float disc = b * b - k;
    if (disc < 0.0f) return 0;
    float t = -b - std::sqrt(disc);
    // A negative nearer root means that the start is already inside, so the start is the entry
    // point.
    if (t < 0.0f) t = 0.0f;
    if (t > seg.end.w) return 0;
    *out = seg.start + seg.direction * t;
    return 1;
}

uint8_t intersect_segment_capsule(vec4* out, const segment& seg, const segment& capsule) {
    const float r = capsule.start.w;
    const vec4& p = capsule.start;
    const vec4& q = capsule.end;
    const sphere cap_p{with_w(p, r)};
    const sphere cap_q{with_w(q, r)};
    const vec4& a = capsule.direction;
    // A capsule without an axis is a sphere around its start; going on would leave dd at 0.
    if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f && a.w == 0.0f) return intersect_segment_sphere(out, cap_p, seg);

    vec4 on_seg, on_axis;
    // The x of the result is the squared distance between segment and axis, which settles clear
    // misses before the quadratic.
    if (closest_segment_segment(&on_seg, &on_axis, seg, capsule).x > r * r) return 0;

    const vec4 dv = q - p;
    const vec4 m = seg.start - p;
    const vec4 n = seg.end - seg.start;
    const float md = dot(m, dv), nd = dot(n, dv), dd = dot(dv, dv);
    // md and md + nd place the segment's two ends along the axis, scaled so that 0 is p and dd is
    // q. With both ends beyond the same cap, only that cap's sphere can be met.
    if (md < 0.0f && md + nd < 0.0f) return intersect_segment_sphere(out, cap_p, seg);
    if (md > dd && md + nd > dd) return intersect_segment_sphere(out, cap_q, seg);

    const float nn = dot(n, n);
    // The quadratic of the infinite cylinder, multiplied by dd to avoid dividing by the axis
    // length. For an axis from (0,0,0) to (4,0,0), radius 1 and a segment from (2,5,0) to
    // (2,-5,0): aa = 1600, k = 384, b = -800, t = 0.4, which is the point (2,1,0).
    const float aa = nn * dd - nd * nd;
    const float k = (dot(m, m) - r * r) * dd - md * md;
    // No slope against the axis, or a segment of zero length: aa would be a divisor near 0. The
    // sign of k then tells whether the start is outside the cylinder.
    if (std::fabs(aa) <= kZeroTolerance) {
        if (k > 0.0f) return 0;
        if (md < 0.0f) return intersect_segment_sphere(out, cap_p, seg);
        if (md > dd) return intersect_segment_sphere(out, cap_q, seg);
        *out = seg.start;
        return 1;
    }
    const float b = dot(m, n) * dd - nd * md;
    const float disc = b * b - aa * k;
    if (disc < 0.0f) return 0;
    const float t = (-b - std::sqrt(disc)) / aa;
    if (t < 0.0f || t > 1.0f) {
        // The crossing lies outside the segment: only a start inside the capsule counts.
        const vec4 axis_point = p + a * clampf(dot(m, a), 0.0f, capsule.end.w);
        if (distance_sq(seg.start, axis_point) > r * r) return 0;
        *out = seg.start;
        return 1;
    }
    // The cylinder is crossed beyond one of its ends, where only the cap can be touched.
    if (md + t * nd < 0.0f) return intersect_segment_sphere(out, cap_p, seg);
    if (md + t * nd > dd) return intersect_segment_sphere(out, cap_q, seg);
    *out = seg.start + n * t;
    return 1;
}

uint8_t test_segment_aabb(const segment& seg, const aabox& box) {
    const vec4 mid = (seg.start + seg.end) * 0.5f;
    return ray_segment_tests::segment_box_local(mid - box.centre, mid - seg.start, box.half) ? 1 : 0;
}

uint8_t test_segment_obb(const orbox& box, const segment& seg) {
    const rotation3 rot = rotation_from_quat(box.rotation);
    const vec4 s = to_frame(rot, box.centre, seg.start);
    const vec4 e = to_frame(rot, box.centre, seg.end);
    // The box is the origin of this frame, so the midpoint serves directly as the offset from its
    // centre.
    const vec4 mid = (s + e) * 0.5f;
    return ray_segment_tests::segment_box_local(mid, mid - s, box.half) ? 1 : 0;
}

uint8_t intersect_segment_quad(vec4* out, const segment& seg, const quadrangle& q) {
    return ray_segment_tests::segment_polygon(out, seg, q.normal, q.corner, 4) ? 1 : 0;
}

uint8_t intersect_segment_triangle(vec4* out, const segment& seg, const triangle& t) {
    return ray_segment_tests::segment_polygon(out, seg, t.normal, t.corner, 3) ? 1 : 0;
}

uint8_t test_segment_quad(const segment& seg, const quadrangle& q) {
    return ray_segment_tests::segment_polygon(nullptr, seg, q.normal, q.corner, 4) ? 1 : 0;
}

uint8_t test_segment_triangle(const segment& seg, const triangle& t) {
    return ray_segment_tests::segment_polygon(nullptr, seg, t.normal, t.corner, 3) ? 1 : 0;
}

}  // namespace ct
