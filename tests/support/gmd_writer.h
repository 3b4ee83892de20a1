// Writer of small prepared "GSGM" model data for tests: the 256-byte header with its name key, version and
// prepared flag, a mesh table and a texture name table with self-relative offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct gmd_node {
    uint16_t first_child = 0xFFFF;
    uint16_t next_sibling = 0xFFFF;
    uint32_t kind = 0;
    uint8_t flags = 0;
    std::string name;
};

// A material with its texture-animation data: per group eight 16-bit values (half floats for scrolling,
// or columns, rows, first, last and a half-float rate for a sprite sheet), pulse halves of A and B.
struct gmd_material {
    uint32_t flags = 0;
    uint16_t groups[3][8] = {};
    uint16_t pulse_a[4] = {};
    uint16_t pulse_b[4] = {};
};

struct gmd_spec {
    std::string name = "model";
    uint32_t version = 0x30007;
    uint32_t meshes = 1;
    std::vector<std::string> textures;
    std::vector<std::string> effects;  // the shader name table
    std::vector<gmd_material> materials;
    bool extension_a = true;  // write the extension A table of the materials
    std::vector<gmd_node> nodes;  // in depth-first order; names go to the node name table
    uint32_t bones = 0;           // the first nodes
    float bounds[12] = {};        // header bytes 160-207
};

// The 32-byte name key: 16-bit sum of the lower-cased name bytes, then up to 30 of them.
std::vector<uint8_t> gmd_name_key(const std::string& name);
std::vector<uint8_t> gmd_build(const gmd_spec& spec);
// A 2 x 2 24-bit TGA image.
std::string tga_2x2();

}  // namespace zelk_test
