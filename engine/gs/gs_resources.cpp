#include "engine/gs/gs_resources.h"
#include "engine/gs/ib_upload.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/gs/builtin_shader.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/debug_font.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/state_cache.h"
#include "engine/gs/texture.h"
#include "engine/gs/user_draw.h"
#include "engine/system/debug_output.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

cgs_buffer* cgs_buffer_create(uint32_t size, uint32_t code, uint32_t stride, const void* initial) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.device == nullptr) return nullptr;
    auto* b = static_cast<cgs_buffer*>(c->current_allocator->allocate(sizeof(cgs_buffer), 16));
    if (b == nullptr) return nullptr;
    b->reference_count = 1;
    b->buffer = nullptr;
    gpu::buffer_desc d;
    d.byte_width = static_cast<uint32_t>((uint64_t(size) * (stride > 1 ? stride : 1) + 3) & ~3ull);
    d.usage = gpu::usage(code & 7);
    d.bind_flags = (code & 7) == 3 ? 0 : (code >> 8) & 0xFF;
    d.cpu_access_flags = ((code >> 3) & 3) << 16;
    b->size = d.byte_width;
    gpu::subresource_data data{initial, 0, 0};
    if (gpu::failed(c->swap_chain.device->create_buffer(&d, initial != nullptr ? &data : nullptr, &b->buffer))) {
        c->current_allocator->free(b);
        return nullptr;
    }
    return b;
}

uint32_t cgs_buffer_release(cgs_buffer* b) {
    if (b == nullptr) return 0;
    if (gs_defer_release(kGsReleaseBuffer, b)) return 1;
    const int32_t left = std::atomic_ref<int32_t>(b->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        if (b->buffer != nullptr) b->buffer->release();
        gs_free(b);
    }
    return static_cast<uint32_t>(left);
}

// A non-zero option leaves the "default" effect slot empty. A refused image leaves its slot empty too:
// start-up goes on without it, as the caller has nothing to act on.
void gs_builtin_shaders_create(uint32_t option) { gs_register_builtin_shaders(option != 0); }

void gs_builtin_shaders_release() { gs_release_builtin_shaders(); }

// Without the shared geometry the debug primitives and the fan, quad and strip draws are refused; start-up
// goes on, but says so.
void gs_shared_geometry_create() {
    if (gs_create_debug_geometry() != 0) debug_print("gs: the shared debug geometry could not be created\n");
}

void gs_shared_geometry_release() { gs_release_debug_geometry(); }

// gs_debug_font_init and gs_debug_font_release are in debug_font.cpp.

namespace {
namespace frame_text {

// The render context the frame-end text draws on: the wrapper, the draw state the text changes, and
// whether the selected effect could be applied to its device context.
struct target {
    cgs_device_context* wrapper;
    gs_debug_draw_state* state;
    bool drawable;
};

target& of(void* context) { return *static_cast<target*>(context); }

// Hands the depth and blend changes of the text draw to the wrapper, so that the draw about to be sent
// goes out with them (depth off, alpha blending) rather than with the state left by the frame.
void sync_state(target& t) {
    gs_debug_draw_state* s = t.state;
    cgs_device_context* w = t.wrapper;
    if (s->depth_stencil_dirty != 0) {
        w->depth_key = s->depth_stencil_word;
        w->depth_mode = s->depth_mode;
        w->dirty_draw |= kDcDirtyDepth;
        s->depth_stencil_dirty = 0;
    }
    if (s->blend_dirty != 0) {
        uint64_t key = w->blend_key;
        const uint64_t mode = s->blend_mode & 0xF;
        // Leaving the custom mode gives the per-target bytes back their plain write masks.
        if ((key & 0xF) == 14 && mode != 14) key = (key & ~(0xFFFFFFFFFFFFull << 8)) | (0xF0F0F0F0F0F0ull << 8);
        w->blend_key = (key & ~uint64_t{0xF}) | mode;
        w->dirty_draw |= kDcDirtyBlend;
        s->blend_dirty = 0;
    }
}

// Selects the vertex and pixel stages of an effect handle on the wrapper; its state application binds them
// with the vertex stage's own declaration and input layout at the draw. A vertex stage that reads vertices
// but has no declaration of its own draws nothing.
void set_effect(void* context, uint64_t effect) {
    target& t = of(context);
    cgs_device_context* w = t.wrapper;
    w->vs_index = static_cast<uint16_t>(effect & 0xFFFF);
    w->ps_index = static_cast<uint16_t>((effect >> 16) & 0xFFFF);
    w->vertex_format = nullptr;
    w->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyVertexFormat;
    const auto* vs = static_cast<cgs_vertex_shader*>(gs_shader_stage_get(kGsStageVertex, w->vs_index));
    t.drawable = vs != nullptr && vs->shader != nullptr && (vs->declaration != nullptr || vs->shader->assembler_inputs() == 0);
}

void set_topology(void* context, uint32_t topology) {
    cgs_device_context* w = of(context).wrapper;
    w->immediate->ia_set_primitive_topology(gpu::primitive_topology(topology));
    w->topology = topology;
}

void set_vertex_buffer(void* context, const void* buffer, uint32_t stride) {
    gs_bind_debug_vertex_buffer(of(context).wrapper, buffer, stride);
}

void draw_up(void* context, const void* vertices, uint32_t count, uint32_t stride) {
    target& t = of(context);
    sync_state(t);
    if (t.drawable) gs_dc_draw_up(t.wrapper, vertices, count, stride);
}

void draw_instanced_up(void* context, uint32_t vertices, const void* instances, uint32_t count, uint32_t stride) {
    target& t = of(context);
    sync_state(t);
    if (t.drawable) gs_dc_draw_instanced_up(t.wrapper, instances, vertices, count, 0, stride);
}

void set_ps_texture(void* context, uint32_t slot, uint32_t texture) {
    of(context).wrapper->bind_ps_texture(slot, texture);
}

// The text's constants go into the per-draw block of the wrapper's constant bank, uploaded with the draw.
void set_draw_constants(void* context, const void* data, uint32_t bytes) {
    of(context).wrapper->set_user_block_vs(data, bytes);
}

constexpr gs_debug_draw_ops kOps = {set_effect,        set_topology,   set_vertex_buffer, draw_up,
                                    draw_instanced_up, set_ps_texture, set_draw_constants};

}  // namespace frame_text
}  // namespace

// Draws the queued text on the device-context wrapper's current target and empties the queue; the
// depth and blend state it changes are marked for the wrapper to send again.
void gs_debug_font_draw() {
    gs_context* c = g_gs_context;
    cgs_device_context* w = c != nullptr ? c->device_context : nullptr;
    if (w == nullptr || w->immediate == nullptr) {
        gs_debug_text_clear();
        return;
    }
    gs_debug_draw_state state{};
    frame_text::target target{w, &state, false};
    state.context = &target;
    state.ops = &frame_text::kOps;
    state.topology = w->topology;
    state.ps_texture = w->pass.ps_texture0;
    state.depth_stencil_word = w->depth_key;
    state.depth_mode = w->depth_mode;
    state.blend_mode = uint32_t(w->blend_key & 0xF);
    state.rects = c->rect_sets[0];
    gs_debug_text_flush(&state);
    frame_text::sync_state(target);
}

int32_t gs_state_array_clear() {
    gs_destroy_sampler_states();
    return 0;
}
void gs_state_cache_a_clear() { gs_destroy_blend_states(); }
void gs_state_cache_b_clear() { gs_destroy_depth_stencil_states(); }
void gs_state_cache_c_clear() { gs_destroy_input_signatures(); }

void cgs_gpu_timer::poll(cgs_gpu_timer* timer) {
    if (timer == nullptr) return;
    ++timer->polls;
    gs_query_pool& ring = timer->ring;
    for (uint32_t i = 0; i < ring.count && i < kGsGpuTimerQueries && ring.entries != nullptr; ++i) {
        const uint8_t state = ring.entries[i].state;
        if (state != kGsQueryEnded && state != kGsQueryWaiting) continue;
        const int64_t value = gs_query_read64(&ring, i);
        if (ring.entries[i].state == kGsQueryRead) timer->results[i] = static_cast<uint64_t>(value);
    }
}

namespace {
std::atomic<gs_model_release_function> g_model_release{nullptr};
}  // namespace

gs_model_release_function gs_set_model_release(gs_model_release_function function) { return g_model_release.exchange(function); }

uint32_t cgs_model_release(void* model) {
    if (gs_model_release_function release = g_model_release.load()) return release(model);
    return gs_defer_release(kGsReleaseModel, model) ? 1 : 0;
}
uint32_t cgs_vertex_buffer_release(void* b) { return cgs_vertex_buffer_release(static_cast<cgs_vertex_buffer*>(b)); }
uint32_t cgs_query_release(void* q) {
    if (q == nullptr) return 0;
    if (gs_defer_release(kGsReleaseQuery, q)) return 1;
    // Not deferred (no release thread, or this is it): the query's ring and the holder go now.
    auto* holder = static_cast<occlusion_query_holder*>(q);
    gs_destroy_occlusion_query(holder);
    if (g_gs_context != nullptr) g_gs_context->current_allocator->free(holder);
    return 0;
}
uint32_t cgs_index_buffer_release(void* b) { return cgs_index_buffer_release(static_cast<cgs_index_buffer*>(b)); }
namespace {
std::atomic<gs_model_release_function> g_motion_release{nullptr};
std::atomic<gs_model_release_function> g_motion_resource_release{nullptr};
std::atomic<gs_model_release_function> g_motion_binding_release{nullptr};
}  // namespace

void gs_set_motion_releases(gs_model_release_function motion, gs_model_release_function resource,
                            gs_model_release_function binding) {
    g_motion_release.store(motion);
    g_motion_resource_release.store(resource);
    g_motion_binding_release.store(binding);
}
uint32_t cgs_motion_release(void* m) {
    if (gs_model_release_function release = g_motion_release.load()) return release(m);
    return gs_defer_release(kGsReleaseMotion, m) ? 1 : 0;
}
uint32_t cgs_gmt_resource_release(void* r) {
    if (gs_model_release_function release = g_motion_resource_release.load()) return release(r);
    return gs_defer_release(kGsReleaseMotionResource, r) ? 1 : 0;
}
uint32_t cgs_motion_bind_release(void* b) {
    if (gs_model_release_function release = g_motion_binding_release.load()) return release(b);
    return gs_defer_release(kGsReleaseMotionBinding, b) ? 1 : 0;
}

// cgs_async_resource_tex_start is in async_resource_tex.cpp.

}  // namespace vqd
