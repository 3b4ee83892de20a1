// Writer of small "GSGM" model data for tests: the 256-byte header with its name key, version and
// prepared flag, and the tables (nodes, meshes, materials with their extension records and colours,
// vertex buffers and vertex data, indices, palettes, objects, name tables), each on a 16-byte boundary.
// gmd_build writes the data as it is once prepared (native order, self-relative offsets); gmd_build_file
// writes the file as stored (file offsets, not prepared), little- or big-endian.
#pragma once

#include <array>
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
    std::array<float, 4> object_params = {};  // node offset 112
    // The rest transform (translation, rotation quaternion, scale) when set; else (index, 0, 0, 1),
    // the identity rotation and scale 1.
    bool custom_rest = false;
    float rest[3][4] = {};
};

// A material with its texture-animation data: per group eight 16-bit values (half floats for scrolling,
// or columns, rows, first, last and a half-float rate for a sprite sheet), pulse halves of A and B.
struct gmd_material {
    uint32_t flags = 0;
    uint16_t groups[3][8] = {};
    uint16_t pulse_a[4] = {};
    uint16_t pulse_b[4] = {};
    uint16_t values_b[4] = {};  // extension B halves 4-7
    uint32_t colour = 0;
    uint32_t shader = 0;  // index into the shader name table
    uint32_t first_mesh = 0;
    uint32_t mesh_count = 0;
    uint32_t texture_slots = 0;
    uint32_t textures[8] = {};
    uint8_t p[3] = {};           // P0, P1, P2
    uint8_t constants[64] = {};  // material offsets 64-127
    float factors[8] = {};       // extension A's two factor vectors
    float p3 = 0;
    float p4 = 0;
};

struct gmd_mesh {
    uint32_t material = 0;
    uint32_t vertex_buffer = 0;
    uint32_t vertex_count = 3;
    uint32_t list_count = 0, list_first = 0;
    uint32_t strip_count = 0, strip_first = 0;
    uint32_t palette = 0;          // non-zero: the mesh has a palette list
    uint32_t palette_offset = 0;   // byte offset within the palette lists
    uint32_t node = 0;
    uint32_t value = 0;
    uint32_t base_vertex = 0;
    uint32_t lowest_index = 0;
};

struct gmd_vertex_buffer {
    uint64_t format = 3;          // three float positions
    uint32_t count = 3;
    std::vector<uint8_t> data;    // count x stride bytes (zeros when empty)
};

struct gmd_object {
    uint32_t id = 0;
    uint32_t node = 0;
    uint32_t list_offset = 0;     // byte offset within the object mesh lists
    float bounds[12] = {};        // record bytes 16-63
    uint32_t attribute = 0;       // record offset 8: byte offset of the object's attribute block in the value table
};

struct gmd_spec {
    std::string name = "model";
    uint32_t version = 0x30007;
    // Without an explicit mesh list: this many meshes of 3 vertices on vertex buffer 0, material 0, node 0;
    // a model with meshes and no vertex buffer, material or node gets a default one of each.
    uint32_t meshes = 1;
    std::vector<gmd_mesh> mesh_list;
    std::vector<gmd_vertex_buffer> vertex_buffers;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> palettes;   // the bone palette lists as stored
    bool wide_palettes = false;      // model flags bit 31
    std::vector<std::string> textures;
    std::vector<std::string> effects;  // the shader name table
    std::vector<gmd_material> materials;
    std::vector<std::array<uint8_t, 16>> colours;
    bool extension_a = true;  // write the extension A table of the materials
    std::vector<gmd_node> nodes;  // in depth-first order; names go to the node name table
    uint32_t bones = 0;           // the first nodes
    std::vector<std::array<float, 16>> bone_matrices;  // rows; zeros when fewer than bones
    std::vector<gmd_object> objects;
    std::vector<uint8_t> object_mesh_lists;
    std::vector<uint16_t> values;  // the value (group) table
    float bounds[12] = {};        // header bytes 160-207
};

// The 32-byte name key: 16-bit sum of the lower-cased name bytes, then up to 30 of them.
std::vector<uint8_t> gmd_name_key(const std::string& name);
std::vector<uint8_t> gmd_build(const gmd_spec& spec);
// A skeleton without meshes: one bone node per name, all bones. chain: each node is the first child of the
// one before it; else they are roots side by side.
gmd_spec gmd_skeleton(const std::string& name, const std::vector<std::string>& bones, bool chain = false);

struct gmd_file_options {
    bool big_endian = false;  // every multi-byte field stored the other way round, byte 5 set
    // Platform id of the vertex data (byte 4): ids 1, 2, 3 and 6 store it big-endian.
    uint8_t platform = 0;
};
// The model file as stored. A big-endian file swaps each field with the width the format gives it (the
// extension parameter at 120 as two half words, as the format stores it).
std::vector<uint8_t> gmd_build_file(const gmd_spec& spec, const gmd_file_options& options = {});
// A big-endian file with platform id 2.
inline std::vector<uint8_t> gmd_build_file_big(const gmd_spec& spec) { return gmd_build_file(spec, {true, 2}); }
// A 2 x 2 24-bit TGA image.
std::string tga_2x2();

}  // namespace zelk_test
