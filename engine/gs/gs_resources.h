// The device code's objects that graphics start-up, shutdown and the release queue handle: GPU buffers,
// the per-context render-state blocks, the built-in shaders, shared geometry, the frame-end debug text,
// the device state caches and GPU timers, and the release operations of the object kinds the release
// queue knows. (The per-context work blocks and dynamic geometry buffers are the constant-buffer pools of
// cb_pool.h and the upload rings of upload_ring.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/gs/query_pool.h"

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

// A GPU timer: a ring of eight timestamp queries (a pool of query_pool.h) whose results
// the render-side frame end collects once they have finished, without waiting for any.
constexpr uint32_t kGsGpuTimerQueries = 8;
struct cgs_gpu_timer {
    gs_query_pool ring;
    uint64_t results[kGsGpuTimerQueries];  // the last timestamp read from each query
    uint32_t polls;
    // Reads every ended query of the ring whose data are there; the others are left for a later poll.
    static void poll(cgs_gpu_timer* timer);
};

// Release operations of the release queue's kinds; each returns 1 when deferred, else the new count.
// A model is released by the model library's own release, which it installs when it is linked in
// (graphics cannot call the model library); without one a model release only defers.
uint32_t cgs_model_release(void* model);
using gs_model_release_function = uint32_t (*)(void* model);
gs_model_release_function gs_set_model_release(gs_model_release_function function);  // returns the one it replaces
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
