// Placed bodies, a contact buffer and a prepared work record for the pair-routine tests.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_phase.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"
#include "tests/engine/physics/physics_fixture.h"

namespace pair_test {

using vqd::vec4;

inline vec4 v3(float x, float y, float z) { return vec4{x, y, z, 0.0f}; }
// The unit quaternion of a turn by `angle` radians about a unit axis.
inline vec4 turn(const vec4& axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return vec4{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}
inline vec4 no_turn() { return vec4{0, 0, 0, 1}; }

// A buffer of `capacity` entries and a work record prepared as the collision pass prepares it, on a scene
// whose gravity points down.
struct PairBench {
    std::vector<vqd::cphys_contact> items;
    vqd::cphys_contact_buffer out;
    vqd::cphys_scene scene{};
    vqd::cphys_contact work;

    explicit PairBench(size_t capacity = 64) : items(capacity) {
        out.entries = items.data();
        out.capacity = capacity;
        scene.gravity = vqd::physics_gravity();
        scene.gravity_dir = vec4{0, -1, 0, 0};
        reset_work();
    }
    void reset_work() {
        std::memset(static_cast<void*>(&work), 0, sizeof(work));
        work.set_weight(1.0f);
        work.scene = &scene;
    }
    // Runs a routine the way the pass does: material addresses of the two shapes set first.
    template <typename Fn>
    int run(Fn fn, vqd::cphys_shape* a, vqd::cphys_shape* b) {
        work.material_a.address = &a->material;
        work.material_b = &b->material;
        return fn(work, a, vqd::shape_geometry(a), b, vqd::shape_geometry(b), out);
    }
    const vqd::cphys_contact& at(size_t i) const { return items[i]; }
};

inline vec4 mat(float restitution, float friction) { return vec4{restitution, friction, 1.0f, 0.0f}; }

template <typename Body>
void place(Body& b, const vec4& at, const vec4& orient = no_turn()) {
    b.place(at, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, orient);
    b.scene = nullptr;
}

inline void make_sphere(vqd::cphys_rigid_sphere& s, float r, const vec4& at, const vec4& m = mat(0.5f, 0.5f)) {
    s.build_sphere(r, m);
    place(s, at);
}
inline void make_box(vqd::cphys_rigid_box& b, const vec4& half, const vec4& at, const vec4& orient = no_turn(),
                     const vec4& m = mat(0.5f, 0.5f)) {
    b.build_box(half.x, half.y, half.z, m);
    place(b, at, orient);
}
// A capsule of radius r and straight length len; its axis is the body's y axis.
inline void make_capsule(vqd::cphys_rigid_capsule& c, float r, float len, const vec4& at,
                         const vec4& orient = no_turn(), const vec4& m = mat(0.5f, 0.5f)) {
    c.build_capsule(r, len, m);
    place(c, at, orient);
}
// A cube hull of half size h (six quads).
inline void make_cube_hull(vqd::cphys_rigid_convex& c, float h, const vec4& at, const vec4& orient = no_turn(),
                           const vec4& m = mat(0.5f, 0.5f)) {
    std::vector<float> v;
    for (const auto& p : physics_test::kCube) v.insert(v.end(), {p[0] * h, p[1] * h, p[2] * h});
    c.build_convex_quads(v.data(), 8, 12, physics_test::kCubeQuads.data(), uint32_t(physics_test::kCubeQuads.size()), m);
    place(c, at, orient);
}

// normal · (point_b - point_a): the overlap along the normal (positive when the shapes interpenetrate).
inline float depth_of(const vqd::cphys_contact& c) {
    return ct::dot(c.normal, c.point_b - c.point_a);
}

}  // namespace pair_test
