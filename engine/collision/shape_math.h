// Vector arithmetic over the collision records and the small helpers every test shares: the refined
// reciprocal square root, the safe normalise, segments from two points, the closest point of a segment,
// the strict inside test of a convex polygon and the rotation of an oriented box.
//
// Dot and cross products, lengths and comparisons use x, y and z only; sums, differences and scalings act
// on all four lanes, so a caller that needs a particular w sets it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/collision/shape_records.h"

namespace ct {

inline vec4 operator+(const vec4& a, const vec4& b) { return vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline vec4 operator-(const vec4& a, const vec4& b) { return vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline vec4 operator-(const vec4& a) { return vec4{-a.x, -a.y, -a.z, -a.w}; }
inline vec4 operator*(const vec4& a, float s) { return vec4{a.x * s, a.y * s, a.z * s, a.w * s}; }
inline vec4 operator*(float s, const vec4& a) { return a * s; }

inline vec4 splat(float s) { return vec4{s, s, s, s}; }
inline vec4 with_w(const vec4& a, float w) { return vec4{a.x, a.y, a.z, w}; }
// Per-component product.
inline vec4 mul(const vec4& a, const vec4& b) { return vec4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
// Per-component absolute value of x, y and z (w kept).
inline vec4 abs3(const vec4& a) { return vec4{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), a.w}; }

inline float dot(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec4 cross(const vec4& a, const vec4& b) {
    return vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float length_sq(const vec4& a) { return dot(a, a); }
inline float distance_sq(const vec4& a, const vec4& b) { return length_sq(a - b); }
// The largest of |x|, |y| and |z|.
inline float max_abs3(const vec4& a) {
    const float x = std::fabs(a.x), y = std::fabs(a.y), z = std::fabs(a.z);
    const float m = x > y ? x : y;
    return m > z ? m : z;
}

// lo when v is below it, hi when above, else v (a NaN stays NaN).
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// +1 for 0 and above, else -1.
inline float sign_of(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// One reciprocal-square-root estimate refined by one Newton step: r = r0 (3 - x r0²) / 2. The estimate is
// the correctly rounded 1/sqrt(x), the same bits on every processor, so results never depend on the
// machine's own approximation. Zero gives NaN (the estimate is infinite), as the callers expect.
inline float refined_rsqrt(float x) {
    const float r0 = 1.0f / std::sqrt(x);
    return r0 * (3.0f - x * r0 * r0) * 0.5f;
}

// True when the float has all exponent bits set (infinite or not a number).
inline bool exponent_all_set(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// v scaled to unit length over x, y, z (all four lanes scaled); the zero vector when the length is zero.
inline vec4 safe_normalize(const vec4& v) {
    const float r = refined_rsqrt(dot(v, v));
    if (exponent_all_set(r)) return vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return v * r;
}

// v scaled by the refined reciprocal root of its squared length, with no zero guard.
inline vec4 normalize_unguarded(const vec4& v) { return v * refined_rsqrt(dot(v, v)); }

// A quaternion scaled to unit length over all four lanes (the refined reciprocal root, no zero guard).
inline vec4 normalize_quat(const vec4& q) {
    return q * refined_rsqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// The segment from a to b: start a with the radius in w, safe unit direction, end b with the length in w.
inline segment make_segment(const vec4& a, const vec4& b, float radius) {
    const vec4 d = b - a;
    return segment{with_w(a, radius), safe_normalize(d), with_w(b, std::sqrt(dot(d, d)))};
}

// The point of the segment nearest to p: start + clamp(dot(p - start, direction), 0, length) × direction.
inline vec4 closest_point_segment(const vec4& p, const segment& s) {
    return s.start + s.direction * clampf(dot(p - s.start, s.direction), 0.0f, s.end.w);
}

// Strict inside test of a point already in the polygon's plane: with X_i = (corner i - g) × (corner i+1 - g),
// g is inside when dot(X_1, X_i) > 0 for every other edge. A point on an edge or a corner is outside, and
// the answer does not depend on the winding.
inline bool point_in_corners(const vec4& g, const vec4* corner, int count) {
    const vec4 x1 = cross(corner[1] - g, corner[2 % count] - g);
    for (int i = 0; i < count; ++i) {
        if (i == 1) continue;
        const vec4 xi = cross(corner[i] - g, corner[(i + 1) % count] - g);
        if (!(dot(x1, xi) > 0.0f)) return false;
    }
    return true;
}
inline bool point_in_polygon(const vec4& g, const quadrangle& q) { return point_in_corners(g, q.corner, 4); }
inline bool point_in_polygon(const vec4& g, const triangle& t) { return point_in_corners(g, t.corner, 3); }

// A polygon's plane: its normal and corner 0 with the plane constant.
inline plane plane_of(const quadrangle& q) { return plane{q.normal, q.corner[0]}; }
inline plane plane_of(const triangle& t) { return plane{t.normal, t.corner[0]}; }

// The rotation matrix of a unit quaternion, by rows: a box-local vector v maps to R·v.
struct rotation3 {
    vec4 row[3];
};

inline rotation3 rotation_from_quat(const vec4& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return rotation3{{
        vec4{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), 0.0f},
        vec4{2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), 0.0f},
        vec4{2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f},
    }};
}

// R·v (w of v kept).
inline vec4 rotate(const rotation3& r, const vec4& v) {
    return vec4{dot(r.row[0], v), dot(r.row[1], v), dot(r.row[2], v), v.w};
}
// R transposed · v (w of v kept).
inline vec4 unrotate(const rotation3& r, const vec4& v) {
    return vec4{r.row[0].x * v.x + r.row[1].x * v.y + r.row[2].x * v.z,
                r.row[0].y * v.x + r.row[1].y * v.y + r.row[2].y * v.z,
                r.row[0].z * v.x + r.row[1].z * v.y + r.row[2].z * v.z, v.w};
}
// A world point in a box frame: R transposed · (p - centre), w of p kept.
inline vec4 to_frame(const rotation3& r, const vec4& centre, const vec4& p) {
    return unrotate(r, with_w(p - centre, p.w));
}
// A frame point back in the world: R · v + centre, w of v kept.
inline vec4 from_frame(const rotation3& r, const vec4& centre, const vec4& v) {
    return with_w(rotate(r, v) + centre, v.w);
}

}  // namespace ct
