// A scene with its own arrays and contact buffer, for the physics tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"

namespace physics_test {

struct SceneFixture {
    std::vector<vqd::cphys_shape*> body_items, static_items, extra_items;
    std::vector<vqd::cphys_contact> contact_items;
    vqd::cphys_shape_array bodies, statics, extra;
    vqd::cphys_contact_buffer contacts;
    vqd::cphys_scene scene;

    explicit SceneFixture(size_t body_cap = 16, size_t static_cap = 16, size_t contact_cap = 64)
        : body_items(body_cap), static_items(static_cap), extra_items(4), contact_items(contact_cap) {
        bodies.items = body_items.data(), bodies.capacity = body_cap;
        statics.items = static_items.data(), statics.capacity = static_cap;
        extra.items = extra_items.data(), extra.capacity = 4;
        contacts.entries = contact_items.data(), contacts.capacity = contact_cap;
        scene.init(&bodies, &statics, &extra, &contacts);
        scene.set_time_step(1.0f / 60.0f, 1);
        scene.gravity = vqd::physics_gravity();
    }
};

// A scene of two bodies and two kinematic primitives at most, with no statics: for the passes that treat
// kinematic primitives apart.
struct KinematicSceneFixture {
    vqd::cphys_shape* body_items[2];
    vqd::cphys_shape* kin_items[2];
    vqd::cphys_contact entries[4];
    vqd::cphys_shape_array bodies, kinematics;
    vqd::cphys_contact_buffer contacts;
    vqd::cphys_scene scene;
    uint32_t init_result;

    KinematicSceneFixture() {
        bodies.items = body_items, bodies.capacity = 2;
        kinematics.items = kin_items, kinematics.capacity = 2;
        contacts.entries = entries, contacts.capacity = 4;
        init_result = scene.init_with_kinematics(&bodies, nullptr, &kinematics, nullptr, &contacts);
    }
};

// A cube of half size 1: vertices, six quads counter-clockwise seen from outside, the same as 12 triangles.
inline const std::vector<std::array<float, 3>> kCube = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
inline const std::vector<uint8_t> kCubeQuads = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4,
                                                2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};
inline std::vector<uint16_t> cube_triangles() {
    std::vector<uint16_t> t;
    for (size_t f = 0; f < kCubeQuads.size(); f += 4) {
        const uint8_t* q = &kCubeQuads[f];
        t.insert(t.end(), {q[0], q[1], q[2], q[2], q[3], q[0]});
    }
    return t;
}

inline vqd::vec4 material(float restitution, float friction, float density, float mass) {
    return vqd::vec4{restitution, friction, density, mass};
}

}  // namespace physics_test
