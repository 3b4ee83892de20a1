// The draw tables of a model: what the model draw loops and material bindings read, laid out once by the
// model creation hook from the built model and its "GSGM" image. A mesh (one per material) owns a run of
// sections (one indexed draw each); a group lists (mesh, section) pairs. Sections and groups reach the
// model's buffer and table pointers through small links to fields of gs_model_draw_tables, which is why
// those fields sit at fixed offsets. The run-time block holds the per-model values the game changes while
// the model lives (start values, two copies of the colour records, primitive-group bounds and scratch).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_model;
struct cgs_vertex_buffer;
struct cgs_index_buffer;
struct cgs_vertex_decl;
struct mesh_attribute;
struct cgs_uv_anim;

constexpr uint16_t kGsTextureIndexNone = 0x7FFF;  // a mesh texture index at or above it names no texture
constexpr uint32_t kGsMeshTextureSlots = 16;
constexpr uint16_t kGsColorBlockNone = 0xFFFF;    // the mesh has no colour record
constexpr uint16_t kGsFormatNone = 0xFFFF;        // the mesh names no shader pair
// Load flags that ask the creation hook for per-vertex and per-primitive-group scratch in the run-time block.
constexpr uint32_t kGsModelVertexScratch = 0x20;
constexpr uint32_t kGsModelGroupScratch = 0x40;
constexpr uint8_t kGsTopologyList = 4;
constexpr uint8_t kGsTopologyStrip = 5;

// The UV animation of a mesh: mode bits (bit 2k: sine wave on layer k's U, 2k + 1 on its V; bit 6 wave A;
// bit 8 the mesh wave value), three layers of eight parameters, waves A and B (amplitude, offset,
// frequency, phase).
struct gs_uv_record {
    const cgs_uv_anim* set;  // the shared set the execution side evaluates
    uint8_t reserved[20];
    uint32_t mode;
    float layers[3][8];
    float wave_a[4];
    float wave_b[4];
};
static_assert(sizeof(gs_uv_record) == 160 && offsetof(gs_uv_record, mode) == 28 &&
              offsetof(gs_uv_record, layers) == 32 && offsetof(gs_uv_record, wave_a) == 128 &&
              offsetof(gs_uv_record, wave_b) == 144);

// A mesh's material constants: the shared constant block and the two matrices the bindings upload (A to
// vertex registers 80-83, B to pixel registers 80-83).
struct gs_material_record {
    const mesh_attribute* attribute;
    uint8_t reserved[56];
    float matrices[32];
};
static_assert(sizeof(gs_material_record) == 192 && offsetof(gs_material_record, matrices) == 64);

struct gs_mesh_record {
    uint16_t index;
    uint16_t format;         // selects the model's per-format shader tables
    uint16_t color_block;    // colour record index, or kGsColorBlockNone
    uint16_t first_section;  // model-wide section index
    cgs_model* model;
    uint16_t section_count;
    uint16_t texture_count;  // at most 16
    uint32_t flags;          // bits 0-2 scroll, 3-5 flipbook, 6 wave A, 8 wave B, 28 colour mask 1, 30 alpha test
    int32_t draw_param;
    uint32_t reserved0;
    uint16_t textures[kGsMeshTextureSlots];  // texture index per slot
    float reserved1;
    float wave_base, wave_scale, wave_offset, wave_frequency, wave_phase;
    uint8_t reserved2[24];
    const gs_material_record* material;
    const gs_uv_record* uv;  // null when the mesh does not animate
};
static_assert(sizeof(gs_mesh_record) == 128 && offsetof(gs_mesh_record, flags) == 20 &&
              offsetof(gs_mesh_record, textures) == 32 && offsetof(gs_mesh_record, wave_base) == 68 &&
              offsetof(gs_mesh_record, material) == 112 && offsetof(gs_mesh_record, uv) == 120);

struct gs_section_record {
    uint16_t index;
    uint16_t node;           // its world matrix when the section has no palette list
    uint16_t vertex_buffer;  // index into the model's vertex-buffer array
    uint16_t reserved0;
    uint32_t base_vertex;
    uint32_t start_index;
    uint16_t word;           // the primitive group's value word (not read by the draws)
    uint16_t reserved1;
    uint32_t count_topology;  // bits 0-23 index count, 24-31 topology (4 list, 5 strip)
    int32_t buffer_link;      // vertex-buffer array pointer at byte 96 + 4 L, index buffer pointer at 144 + 4 L
    int32_t palette_offset;   // 0, or from this word to the palette list (u16 count, then u16 nodes)

    uint32_t index_count() const { return count_topology & 0xFFFFFF; }
    uint8_t topology() const { return uint8_t(count_topology >> 24); }
    cgs_vertex_buffer* const* vertex_buffers() const;
    cgs_index_buffer* index_buffer() const;
    // The palette list (count first), or null.
    const uint16_t* palette() const;
};
static_assert(sizeof(gs_section_record) == 32 && offsetof(gs_section_record, count_topology) == 20 &&
              offsetof(gs_section_record, buffer_link) == 24 && offsetof(gs_section_record, palette_offset) == 28);

struct gs_group_record {
    uint32_t index;
    int32_t link;         // mesh-table pointer at byte 20 + 4 G, section-table pointer at 52 + 4 G
    int32_t pair_offset;  // from this word to the pair list: u16 count, u16 value, then (mesh, section) pairs
    uint8_t reserved[52];

    const gs_mesh_record* meshes() const;
    const gs_section_record* sections() const;
    const uint16_t* pairs() const;
    uint16_t pair_count() const { return pairs()[0]; }
};
static_assert(sizeof(gs_group_record) == 64 && offsetof(gs_group_record, pair_offset) == 8);

// Bounds of one primitive group of the file: centre, radius, half extents and the group's value word.
struct gs_group_bounds {
    float centre[3];
    float radius;
    float half_extents[3];
    uint32_t word;
};
static_assert(sizeof(gs_group_bounds) == 32);

struct gs_model_draw_tables {
    // Link targets: sections and groups find these through their links, so their offsets are fixed.
    gs_mesh_record* meshes;                   // 0
    struct gs_group_bounds* group_bounds;     // 8
    uint8_t* record_copies;                   // 16
    float* runtime_values;                    // 24
    gs_section_record* sections;              // 32 (= mesh table + 32)
    gs_group_record* groups;                  // 40
    cgs_vertex_buffer** vertex_buffers;       // 48
    const uint32_t* format_shaders;           // 56: vertex shader id (low 16 bits), pixel shader id (high 16)
    const uint16_t* format_vertex_shaders;    // 64: the vertex shader whose input format depth and basic draws use
    const uint64_t* format_shader_words;      // 72: the whole shader word for the execution side
    const cgs_vertex_decl* const* format_declarations;  // 80
    const uint8_t* color_blocks;              // 88: 16 bytes each
    cgs_index_buffer* index_buffer;           // 96 (= vertex-buffer array + 48)

    uint16_t mesh_count = 0, section_count = 0, group_count = 0, format_count = 0;
    uint16_t texture_count = 0, vertex_buffer_count = 0, node_count = 0, record_count = 0;
    uint16_t value_count = 0;
    uint32_t depth_shaders = 0;               // the pair for depth-only drawing, one for the whole model
    uint32_t group_bounds_count = 0;
    float bounds_center[4] = {};
    float bounds_extent[4] = {};
    float bounds_rotation[4] = {0, 0, 0, 1};
    float bounds_sphere[4] = {};       // centre and radius of the sphere around the rotated box
    float bounds_aabb_extent[4] = {};  // half extents of the axis-aligned box around it (w = 0)
    const uint8_t* value_source = nullptr;  // value_count entries of 8 bytes (start value in the first 4)
    float* runtime_values_base = nullptr;
    uint8_t* vertex_bytes = nullptr;  // V bytes, then V 32-bit values (load flag 0x20)
    uint8_t* group_bytes = nullptr;   // one byte per primitive group (load flags 0x20 and 0x40)
    const uint32_t* texture_table = nullptr;  // the model's texture handles
    void* runtime_block = nullptr;
    size_t runtime_block_size = 0;
};
static_assert(offsetof(gs_model_draw_tables, sections) == offsetof(gs_model_draw_tables, meshes) + 32 &&
              offsetof(gs_model_draw_tables, index_buffer) == offsetof(gs_model_draw_tables, vertex_buffers) + 48);

// Builds the draw tables and the run-time block of a built model from its "GSGM" image (size bytes) and
// load flags; replaces any it had. E_FAIL when the image is not the model's or memory runs out: the model
// then has no tables and draws nothing through them.
int32_t gs_model_build_draw_tables(cgs_model* model, const void* image, size_t size, uint32_t flags);
void gs_model_free_draw_tables(cgs_model* model);
// The texture id (handle - 1, -1 for none) of texture index x of the model; -1 outside its table.
int32_t gs_model_texture_id(const cgs_model* model, uint32_t index);

}  // namespace vqd
