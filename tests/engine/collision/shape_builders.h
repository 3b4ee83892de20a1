// Small builders of collision records for the tests: polygons get their normal and plane constant from
// their corners, boxes their bounding radius from their half extents.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/collision/shape_math.h"

namespace ctt {

constexpr float kPi = 3.14159265f;
constexpr float kQuarterTurn = kPi / 2;
// An output not yet written.
constexpr ct::vec4 kUnset{99, 99, 99, 99};

inline ct::vec4 v3(float x, float y, float z, float w = 0.0f) { return ct::vec4{x, y, z, w}; }

inline ct::sphere ball(ct::vec4 c, float r) { return ct::sphere{ct::with_w(c, r)}; }

inline ct::ray ray_to(ct::vec4 origin, ct::vec4 dir) {
    const float len = std::sqrt(ct::dot(dir, dir));
    return ct::ray{origin, ct::with_w(dir * (1.0f / len), 0.0f)};
}

inline ct::segment seg(ct::vec4 a, ct::vec4 b, float radius = 0.0f) { return ct::make_segment(a, b, radius); }

inline float bounding_radius(ct::vec4 half) { return std::sqrt(ct::dot(half, half)); }

inline ct::aabox box(ct::vec4 c, ct::vec4 half) {
    return ct::aabox{ct::with_w(c, bounding_radius(half)), ct::with_w(half, 0.0f)};
}

inline ct::vec4 identity_quat() { return ct::vec4{0.0f, 0.0f, 0.0f, 1.0f}; }

// The quaternion of a turn by `angle` radians about a unit axis.
inline ct::vec4 quat_axis_angle(ct::vec4 axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return ct::vec4{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// The quaternion product a b (b's turn first, then a's).
inline ct::vec4 quat_mul(ct::vec4 a, ct::vec4 b) {
    return ct::vec4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                    a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline ct::orbox obox(ct::vec4 c, ct::vec4 half, ct::vec4 q = identity_quat()) {
    return ct::orbox{ct::with_w(c, bounding_radius(half)), ct::with_w(half, 0.0f), q};
}

// The normal of corners running counter-clockwise: (c1 - c0) × (c2 - c1), normalised.
inline ct::vec4 polygon_normal(ct::vec4 c0, ct::vec4 c1, ct::vec4 c2) {
    const ct::vec4 n = ct::cross(c1 - c0, c2 - c1);
    return n * (1.0f / std::sqrt(ct::dot(n, n)));
}

inline ct::quadrangle quad(ct::vec4 c0, ct::vec4 c1, ct::vec4 c2, ct::vec4 c3) {
    const ct::vec4 n = polygon_normal(c0, c1, c2);
    return ct::quadrangle{n, {ct::with_w(c0, ct::dot(n, c0)), ct::with_w(c1, 0), ct::with_w(c2, 0), ct::with_w(c3, 0)}};
}

// A quadrangle with a given normal, whatever the winding.
inline ct::quadrangle quad_n(ct::vec4 n, ct::vec4 c0, ct::vec4 c1, ct::vec4 c2, ct::vec4 c3) {
    return ct::quadrangle{n, {ct::with_w(c0, ct::dot(n, c0)), ct::with_w(c1, 0), ct::with_w(c2, 0), ct::with_w(c3, 0)}};
}

inline ct::triangle tri(ct::vec4 c0, ct::vec4 c1, ct::vec4 c2) {
    const ct::vec4 n = polygon_normal(c0, c1, c2);
    return ct::triangle{n, {ct::with_w(c0, ct::dot(n, c0)), ct::with_w(c1, 0), ct::with_w(c2, 0)}};
}

// The square [x0, x0 + size] × [y0, y0 + size] in the plane z = height, normal +z.
inline ct::quadrangle square_z(float x0, float y0, float size, float height = 0.0f) {
    return quad(v3(x0, y0, height), v3(x0 + size, y0, height), v3(x0 + size, y0 + size, height),
                v3(x0, y0 + size, height));
}

// The square [-half, half]² in the plane y = height, normal +y (a floor).
inline ct::quadrangle floor_y(float half, float height = 0.0f) {
    return quad(v3(-half, height, -half), v3(-half, height, half), v3(half, height, half), v3(half, height, -half));
}

inline ct::plane plane_through(ct::vec4 n, ct::vec4 p) { return ct::plane{n, ct::with_w(p, ct::dot(n, p))}; }

inline ct::moving_sphere moving(ct::vec4 c, float r, ct::vec4 motion) {
    const ct::segment s = ct::make_segment(c, c + motion, r);
    return ct::moving_sphere{s.start, s.direction, s.end, ct::with_w(motion, 0.0f)};
}

inline ct::moving_aabox moving_box(ct::vec4 c, ct::vec4 half, ct::vec4 motion) {
    return ct::moving_aabox{ct::with_w(c, bounding_radius(half)), ct::with_w(half, 0.0f), ct::with_w(motion, 0.0f)};
}

}  // namespace ctt

// x, y and z of a vector within a tolerance.
#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tol)          \
    do {                                                  \
        const ct::vec4 expect_vec_near_v = (actual);      \
        EXPECT_NEAR(expect_vec_near_v.x, (ex), (tol));    \
        EXPECT_NEAR(expect_vec_near_v.y, (ey), (tol));    \
        EXPECT_NEAR(expect_vec_near_v.z, (ez), (tol));    \
    } while (0)
