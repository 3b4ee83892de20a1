// The template of one kind of rigid body: its place in the booth, mass properties, collision filter and
// shape. Bodies point to a blueprint and never copy its shape.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_flags.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"
#include "src/minigame/14Klimbo/bux/bux_mesh.h"
#include "src/minigame/14Klimbo/bux/bux_stream.h"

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

    // Reads one open blueprint chunk's eight children. False when any of them is missing, out of order or
    // does not hold the sizes and counts it declares; what was read so far stays in the blueprint.
    bool read(bux::stream& s);
    // One blueprint chunk with its eight children.
    void write(bux::stream& s) const;
    void set_name(const char* text);

    // Authoring: the box and radius around the vertices; the edges of the triangles; the collision points
    // (the vertices and points splitting every edge into pieces no longer than 0.025).
    void compute_bounds();
    void build_edges();
    void build_samples();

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
