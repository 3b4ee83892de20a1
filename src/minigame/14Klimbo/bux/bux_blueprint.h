// The template of one kind of rigid body: its place in the booth, mass properties, collision filter and
// shape. Bodies point to a blueprint and never copy its shape.
// Minimal for now: the fields and their defaults; reading, writing and the authoring operations come with
// the blueprint files.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_flags.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"
#include "src/minigame/14Klimbo/bux/bux_mesh.h"

namespace bux {

class alignas(16) blueprint : public bux::flags {
public:
    blueprint() : mesh(new bux::mesh) {}
    ~blueprint() override {
        delete mesh;
        delete[] name;
    }
    blueprint(const blueprint&) = delete;
    blueprint& operator=(const blueprint&) = delete;

    vec4 translation{};
    vec4 rotation = quat_identity();
    vec4 scale{};
    mat44 inertia = mat_identity();
    vec4 com_offset{};
    float phy_value0 = 0.0f;
    float phy_value1 = 0.0f;
    float mass = 0.0f;
    uint32_t slot = 0;
    uint32_t group = 0;
    uint32_t mask = 0xFFFF;
    bux::mesh* mesh;
    char* name = nullptr;
};

}  // namespace bux
