// The device code's objects that graphics start-up, shutdown and the release queue handle: GPU buffers,
// the per-context work blocks, dynamic geometry buffers and render-state blocks, the built-in shaders,
// shared geometry, debug text, device state caches and GPU timers, and the release operations of the
// object kinds the release queue knows. Minimal for now: creation and release with the fields the
// graphics layer reads, until the device code, render backend and model code are built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gpu {
class buffer;
}

namespace vqd {

struct cgs_texture;

// A reference-counted GPU buffer.
struct cgs_buffer {
    int32_t reference_count;
    plat::gpu::buffer* buffer;
    uint32_t size;
};
// size x max(stride, 1) bytes (rounded down to 4); usage = code & 7, bind = (code >> 8) & 0xFF.
cgs_buffer* cgs_buffer_create(uint32_t size, uint32_t code, uint32_t stride, const void* initial);
uint32_t cgs_buffer_release(cgs_buffer* buffer);
constexpr uint32_t kGsBufferImmutableConstant = 0x401;

constexpr size_t kGsWorkBlockBytes = 73744;
struct gs_work_block {
    uint64_t link;
    uint32_t count;
    uint32_t in_use;
    uint8_t data[73728];
    gs_work_block();
    void close();
};
static_assert(sizeof(gs_work_block) == kGsWorkBlockBytes);

// 88 bytes; the link word is the seventh 64-bit word.
struct gs_dynamic_geometry {
    cgs_buffer* vertex_buffer;
    cgs_buffer* index_buffer;
    uint8_t* shadow;
    uint32_t vertex_bytes;
    uint32_t index_bytes;
    uint64_t positions[2];
    uint64_t link;
    uint64_t spare[4];
    gs_dynamic_geometry();
    int32_t init(uint32_t vertex_bytes, uint32_t index_bytes, bool shadow);
    void release();
};
static_assert(sizeof(gs_dynamic_geometry) == 88);
constexpr size_t kGsDynamicGeometryLinkOffset = 48;

constexpr size_t kGsRenderStateBlockBytes = 17200;
// Fills a render-state block of 17,200 + extra bytes.
void gs_render_state_block_init(void* block, uint32_t extra_bytes, uint64_t user_value);

void gs_builtin_shaders_create(uint32_t option);
void gs_builtin_shaders_release();
void gs_shared_geometry_create();
void gs_shared_geometry_release();
void gs_debug_font_init(uint32_t capacity);
void gs_debug_font_release();
void gs_debug_font_draw();
int32_t gs_state_array_clear();
void gs_state_cache_a_clear();
void gs_state_cache_b_clear();
void gs_state_cache_c_clear();

struct cgs_gpu_timer {
    uint32_t polls;
    static void poll(cgs_gpu_timer* timer);
};

// Release operations of the release queue's kinds; each returns 1 when deferred, else the new count.
// A model is released by the model library's own release, which it installs when it is linked in
// (graphics cannot call the model library); without one a model release only defers.
uint32_t cgs_model_release(void* model);
using gs_model_release_function = uint32_t (*)(void* model);
void gs_set_model_release(gs_model_release_function function);
uint32_t cgs_vertex_buffer_release(void* buffer);
uint32_t cgs_query_release(void* query);
uint32_t cgs_index_buffer_release(void* buffer);
// Motion objects, motion resources and motion bindings likewise go through the model library's releases,
// installed the same way; without them these only defer.
uint32_t cgs_motion_release(void* motion);
uint32_t cgs_gmt_resource_release(void* resource);
uint32_t cgs_motion_bind_release(void* binding);
void gs_set_motion_releases(gs_model_release_function motion, gs_model_release_function resource,
                            gs_model_release_function binding);

// Starts the background load of a shared texture; false when it cannot start (the texture's CPU-side
// object is then deleted).
bool cgs_async_resource_tex_start(cgs_texture* texture, const char* path, uint32_t flags, uint32_t notification);

}  // namespace vqd
