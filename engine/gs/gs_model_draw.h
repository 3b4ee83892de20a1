// The render backend's calls that draw models into the calling thread's render context: shader time,
// detail flag, lighting switch, render state, node matrices, matrix palettes, world matrix and indexed
// draws, with a per-thread record of what was asked so that the drawing code above can be checked. The
// draws, palettes, world matrix and node matrices are real (vb_draw.h, constant_groups.h,
// transform_state.h, model_palette.h, model_draw.h). Whether lighting is on for the calling thread is the
// light manager's to say (gs_set_lighting_query); the detail flag and the render state value are kept in
// the record, which is what the backend's execution of the draws knows of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace vqd {

struct cgs_model;

constexpr uint32_t kGsScratchPaletteMatrices = 256;

// The calling thread's render-context state that model drawing reads and changes, and a count of the
// calls made through it.
struct gs_model_draw_record {
    float shader_time = 0.0f;
    uint8_t detail = 0;    // the context's detail flag
    uint8_t lighting = 0;  // lighting switched on for this context
    int32_t render_state = 0;
    int32_t blend_state = 0;
    uint32_t draws = 0;
    uint32_t palette_uploads = 0;
    uint32_t world_sets = 0;
    uint32_t node_matrix_calcs = 0;
    // The last indexed draw, with the shader time and detail flag it was recorded under.
    int32_t last_strip = 0;
    uint32_t last_vertex_start = 0;
    uint32_t last_vertex_count = 0;
    uint32_t last_index_start = 0;
    uint32_t last_index_count = 0;
    float last_draw_shader_time = 0.0f;
    uint8_t last_draw_detail = 0;
    uint16_t last_palette_nodes[8] = {};  // the first entries of the last uploaded node list
    uint32_t last_palette_count = 0;
    float last_world[16] = {};
};

// One draw of a range of a model's meshes under a base matrix, as the calling thread recorded it.
struct gs_mesh_range_draw {
    const cgs_model* model = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
    float base[16] = {};
};

// The calling thread's mesh-range draws: their number, and the first kGsMeshRangeLog of them since the
// log was last cleared.
constexpr uint32_t kGsMeshRangeLog = 64;
struct gs_mesh_range_log {
    uint32_t draws = 0;
    gs_mesh_range_draw entries[kGsMeshRangeLog];
};

inline gs_mesh_range_log& gs_thread_mesh_range_log() {
    thread_local gs_mesh_range_log log;
    return log;
}

inline gs_model_draw_record& gs_thread_draw_record() {
    thread_local gs_model_draw_record record;
    return record;
}

// Sets the calling thread's shader time (clamped to 0 .. 1048576, a NaN gives 0) in its render context
// and its record, invalidating the UV-animation cache; returns the previous value (material_blocks.cpp).
float gs_set_shader_scalar(float value);

// Sets the calling thread's detail flag; returns the previous value.
inline uint8_t gs_set_detail_flag(uint8_t flag) {
    gs_model_draw_record& r = gs_thread_draw_record();
    const uint8_t previous = r.detail;
    r.detail = flag;
    return previous;
}

// Whether lighting is switched on for the calling thread's drawing slot. The light manager installs the
// query while it exists; without one the record's own flag answers.
using gs_lighting_query = bool (*)();
inline std::atomic<gs_lighting_query>& gs_lighting_query_slot() {
    static std::atomic<gs_lighting_query> query{nullptr};
    return query;
}
inline void gs_set_lighting_query(gs_lighting_query query) {
    gs_lighting_query_slot().store(query, std::memory_order_release);
}
inline bool gs_lighting_enabled() {
    if (const gs_lighting_query query = gs_lighting_query_slot().load(std::memory_order_acquire)) return query();
    return gs_thread_draw_record().lighting != 0;
}

// Sets the calling thread's render state value and the render context's blend state.
inline void gs_set_render_state(int32_t state, int32_t blend_state) {
    gs_thread_draw_record().render_state = state;
    gs_thread_draw_record().blend_state = blend_state;
}

// The model's 4x4 palette: transpose(B x N) per node (B the node's inverse bind matrix when the model has
// one for it, N its world matrix from `in`); null arrays are the calling thread's node scratch. Returns the
// output (model_palette.cpp; the other builders are in model_palette.h).
float (*gs_model_calc_node_matrices(const cgs_model* model, float (*out)[16], const float (*in)[16]))[16];

bool gs_upload_matrix_palette(const float* matrices, const uint16_t* indices, uint32_t count, uint32_t flags);
void gs_set_world_matrix_transposed(const float* matrix);

// Uploads the matrices that the node index list picks from the palette (constant_groups.h), noting the
// upload in the calling thread's record.
inline void gs_upload_matrix_palette(const float (*palette)[16], const uint16_t* nodes, uint32_t count, int32_t mode) {
    gs_model_draw_record& r = gs_thread_draw_record();
    ++r.palette_uploads;
    for (uint32_t i = 0; i < count && i < 8; ++i) r.last_palette_nodes[i] = nodes[i];
    r.last_palette_count = count;
    if (palette != nullptr) gs_upload_matrix_palette(&palette[0][0], nodes, count, static_cast<uint32_t>(mode));
}

// Notes a world matrix, in row layout, in the calling thread's record; the world-matrix setters
// (transform_state.cpp) call it whenever the world matrix changes, whichever layout they were given.
inline void gs_note_world_set(const float* matrix) {
    if (matrix == nullptr) return;
    gs_model_draw_record& r = gs_thread_draw_record();
    ++r.world_sets;
    std::memcpy(r.last_world, matrix, sizeof(r.last_world));
}

// Notes a section draw in the calling thread's record (the draw itself is gs_draw_indexed_vb, vb_draw.h).
inline void gs_note_section_draw(int32_t strip, uint32_t vertex_start, uint32_t vertex_count, uint32_t index_start,
                                 uint32_t index_count) {
    gs_model_draw_record& r = gs_thread_draw_record();
    ++r.draws;
    r.last_strip = strip;
    r.last_vertex_start = vertex_start;
    r.last_vertex_count = vertex_count;
    r.last_index_start = index_start;
    r.last_index_count = index_count;
    r.last_draw_shader_time = r.shader_time;
    r.last_draw_detail = r.detail;
}

// Draws meshes first .. first + count - 1 of the model (clamped to what it has) with its node matrices
// computed against the base matrix (row layout) in the node scratch, without binding materials; the call
// is noted in the calling thread's mesh-range log (model_draw.cpp).
void gs_model_draw_mesh_range(const cgs_model* model, uint32_t first, uint32_t count, const float* base);

}  // namespace vqd
