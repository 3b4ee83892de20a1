#include "engine/gs/cgs_device_context.h"

#include <cstring>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/render_target.h"
#include "engine/gs/texture.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/rasterizer_cache.h"
#include "engine/gs/target_bind.h"
#include "platform/gpu/device.h"

namespace vqd {

static_assert(sizeof(cgs_device_context) <= kGsDeviceContextBytes);

cgs_device_context::cgs_device_context() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void cgs_device_context::init(plat::gpu::context* context, uint32_t a, uint32_t b) {
    immediate = context;
    arguments[0] = a;
    arguments[1] = b;
    depth_target = -1;
    rasterizer_key = kRasterizerKeyDefault;
    if (context != nullptr) gs_attach_target_record(context, &target_record);
    if (g_gs_context != nullptr) {
        work_block = gs_object_stack_pop(&g_gs_context->work_block_stack);
        dynamic_geometry = gs_object_stack_pop(&g_gs_context->dynamic_geometry_stack, kGsUploadRingLinkOffset);
        // The pooled constant buffers and the upload ring of this context; the ring starts a new frame
        // at its first request.
        cb_pool = static_cast<cgs_constant_buffer_pool*>(work_block);
        upload_ring = static_cast<cgs_upload_ring*>(dynamic_geometry);
        if (upload_ring != nullptr) upload_ring->vertex_frame = upload_ring->index_frame = g_gs_context->frame_counter - 1;
        render_state = gs_object_stack_pop(&g_gs_context->render_state_stack);
    }
}

void cgs_device_context::shutdown() {
    if (immediate != nullptr) gs_attach_target_record(immediate, nullptr);
    if (g_gs_context == nullptr) return;
    if (work_block != nullptr) gs_object_stack_push(&g_gs_context->work_block_stack, work_block);
    if (dynamic_geometry != nullptr)
        gs_object_stack_push(&g_gs_context->dynamic_geometry_stack, dynamic_geometry, kGsUploadRingLinkOffset);
    if (render_state != nullptr) gs_object_stack_push(&g_gs_context->render_state_stack, render_state);
    work_block = dynamic_geometry = render_state = nullptr;
    cb_pool = nullptr;
    upload_ring = nullptr;
    if (copy_queue != nullptr) g_gs_context->current_allocator->free(copy_queue);
    copy_queue = nullptr;
    copy_count = copy_capacity = 0;
}

void cgs_device_context::set_render_targets(const int32_t* ids, uint32_t count, int32_t depth) {
    target_count = count > 7 ? 7 : count;
    for (uint32_t i = 0; i < target_count; ++i) targets[i] = ids[i];
    depth_target = depth;
    recorded = 1;
    // Minimal for now: of the render-target table only target 0, the back buffer, is bound (alone, with
    // no depth target). Binding starts from a cleared device state, so the cached device bindings go.
    if (immediate != nullptr && target_count == 1 && targets[0] == 0 && depth < 0) {
        gs_set_target(immediate, kGsBackBuffer, nullptr, nullptr, 0, 0);
        topology = 0;
        index_buffer_id = nullptr;
        index_buffer_force = 0;
    }
}

void cgs_device_context::reset_state() {
    if (recorded != 0 && immediate != nullptr) immediate->flush();
    recorded = 0;
    target_count = 0;
    depth_target = -1;
    reset_rasterizer_key(this);
    ++resets;
}

void cgs_device_context::set_viewports(const void*, const void*, const void*, uint32_t) { ++viewport_sets; }

void cgs_device_context::refresh() { ++refreshes; }

void cgs_device_context::apply_draw_state() { ++draw_state_applies; }

void cgs_device_context::reset_rasterizer_key(cgs_device_context* w) {
    w->dirty |= 1;
    w->rasterizer_key = kRasterizerKeyDefault;
    w->rasterizer_state[1] = 0;
    w->cached_value = ~0ull;
    if (w->depth_target >= 0 && w->depth_sample_count != 1 && w->depth_sample_count != 0)
        w->rasterizer_key |= 0x20;
}

void cgs_deferred_context::execute(cgs_deferred_context* d) {
    gs_context* c = g_gs_context;
    if (c == nullptr || d == nullptr || d->recorded_frame != c->frame_counter) return;
    cgs_device_context* w = c->device_context;
    if (w == nullptr || d->command_list == nullptr) return;
    const uint32_t count = w->target_count;
    int32_t saved[7];
    std::memcpy(saved, w->targets, sizeof saved);
    const int32_t depth = w->depth_target;
    if (count != 0) w->reset_state();
    w->immediate->execute_command_list(d->command_list, false);
    d->command_list->release();
    d->command_list = nullptr;
    if (count != 0) w->set_render_targets(saved, count, depth);
}

// ---- targets by texture handle, saved state and copies

namespace {

cgs_render_target* colour_record(uint32_t texture, uint32_t code) {
    cgs_render_view_set* set = gs_render_texture_view_set(texture);
    return set != nullptr ? set->record_at(code) : nullptr;
}

// A record of the whole resource behind a texture record, for the target copies.
cgs_render_target whole_record(const cgs_gpu_texture* t) {
    cgs_render_target r{};
    r.size_word = (t->full_width - 1u) | (t->full_height - 1u) << 14 | (t->size_word & 0xF0000000u);
    r.layer_word = t->layer_word & 0x3FFFFFFF;
    r.format = t->format;
    r.flags = t->flags & (kGsTargetArray | kGsTargetCube | 0xFF00);
    r.width = t->full_width;
    r.height = t->full_height;
    r.depth = static_cast<uint16_t>(t->depth);
    r.resource = t->resource;
    return r;
}

// A multisampled render texture is drawn into its own record; before a copy reads the texture, the
// record is resolved into it.
void resolve_render_texture(plat::gpu::context* context, uint32_t texture) {
    cgs_render_view_set* set = gs_render_texture_view_set(texture);
    if (set != nullptr && set->sample_count > 1) set->resolve(context);
}

void run_copy(plat::gpu::context* context, const gs_copy_request& q) {
    const cgs_render_target to = whole_record(q.destination);
    const cgs_render_target from = whole_record(q.source);
    gs_copy_target_subresource(context, &to, q.destination_code, &from, q.source_code);
}

}  // namespace

void cgs_device_context::bind_targets(const uint32_t* textures, const uint32_t* codes, uint32_t count,
                                      cgs_render_surface* depth) {
    if (immediate == nullptr) return;
    const gs_dc_bound_state before = bound;
    count = count > 8 ? 8 : count;
    plat::gpu::render_target_view* views[8] = {};
    uint32_t w = 0, h = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const cgs_render_target* r = colour_record(textures[i], codes != nullptr ? codes[i] : 0);
        views[i] = r != nullptr ? static_cast<plat::gpu::render_target_view*>(r->view) : nullptr;
        bound.textures[i] = r != nullptr ? textures[i] : 0;
        bound.codes[i] = r != nullptr && codes != nullptr ? codes[i] : 0;
        if (r != nullptr && w == 0) {
            w = (r->size_word & 0x3FFF) + 1, h = ((r->size_word >> 14) & 0x3FFF) + 1;
            std::memcpy(target_record.clear_colours[i], r->clear_value, sizeof r->clear_value);
        }
    }
    for (uint32_t i = count; i < 8; ++i) bound.textures[i] = bound.codes[i] = 0;
    bound.count = count;
    bound.depth_surface = depth;
    auto* dsv = depth != nullptr ? static_cast<plat::gpu::depth_stencil_view*>(depth->target.view) : nullptr;
    if (w == 0 && depth != nullptr) w = depth->width, h = depth->height;
    immediate->om_set_render_targets(count, views, dsv);
    for (uint32_t i = 0; i < 8; ++i) target_record.colour[i] = views[i];
    target_record.count = count;
    target_record.depth = dsv;
    target_record.width = w;
    target_record.height = h;
    gs_set_viewport_to_target(immediate, nullptr);
    // Multisampled targets no longer bound that a waiting copy reads are resolved first.
    for (uint32_t i = 0; i < before.count; ++i) {
        const uint32_t t = before.textures[i];
        bool still_bound = false, waited_for = false;
        for (uint32_t s = 0; s < bound.count; ++s) still_bound = still_bound || bound.textures[s] == t;
        const cgs_gpu_texture* g = t != 0 && !still_bound ? cgs_texture_get_gpu(t) : nullptr;
        for (uint32_t q = 0; g != nullptr && q < copy_count; ++q) waited_for = waited_for || copy_queue[q].source == g;
        if (waited_for) resolve_render_texture(immediate, t);
    }
    flush_copies();
}

void cgs_device_context::bind_ps_texture(uint32_t slot, uint32_t texture) {
    if (immediate == nullptr) return;
    const cgs_gpu_texture* g = texture != 0 ? cgs_texture_get_gpu(texture) : nullptr;
    plat::gpu::shader_resource_view* view = g != nullptr ? g->shader_view() : nullptr;
    immediate->set_shader_resources(plat::gpu::shader_stage::pixel, slot, 1, &view);
    if (slot == 0) bound.ps_texture0 = view != nullptr ? texture : 0;
}

void cgs_device_context::select_full_screen_pass() { bound.full_screen = 1; }

void cgs_device_context::select_builtin_pixel_shader(uint32_t number) { bound.pixel_shader = number; }

void cgs_device_context::save_state() { saved = bound; }

void cgs_device_context::restore_state() {
    const gs_dc_bound_state s = saved;
    bind_targets(s.textures, s.codes, s.count, s.depth_surface);
    bind_ps_texture(0, s.ps_texture0);
    bound = s;
}

int32_t cgs_device_context::copy_texture_subresource(uint32_t destination, uint32_t destination_code, uint32_t source,
                                                     uint32_t source_code) {
    cgs_gpu_texture* to = cgs_texture_get_gpu(destination);
    const cgs_gpu_texture* from = cgs_texture_get_gpu(source);
    if (immediate == nullptr || to == nullptr || from == nullptr || to->resource == nullptr || from->resource == nullptr)
        return kGsFail;
    const gs_copy_request q{from, to, source_code, destination_code};
    for (uint32_t i = 0; i < bound.count; ++i)
        if (bound.textures[i] == source && bound.codes[i] == source_code) return gs_copy_queue_push(this, q);
    resolve_render_texture(immediate, source);
    run_copy(immediate, q);
    return 0;
}

void cgs_device_context::flush_copies() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < copy_count; ++i) {
        const gs_copy_request q = copy_queue[i];
        bool busy = false;
        for (uint32_t s = 0; s < bound.count && !busy; ++s) {
            const cgs_gpu_texture* g = bound.textures[s] != 0 ? cgs_texture_get_gpu(bound.textures[s]) : nullptr;
            busy = g == q.source && bound.codes[s] == q.source_code;
        }
        if (busy)
            copy_queue[kept++] = q;
        else
            run_copy(immediate, q);
    }
    copy_count = kept;
}

int32_t gs_copy_queue_push(cgs_device_context* w, const gs_copy_request& request) {
    if (w == nullptr || g_gs_context == nullptr) return kGsFail;
    if (w->copy_count == w->copy_capacity) {
        const uint32_t half = (w->copy_capacity / 2 + 1) & ~1u;
        const uint32_t capacity = w->copy_capacity + (half != 0 ? half : 2);
        auto* grown = static_cast<gs_copy_request*>(
            g_gs_context->current_allocator->allocate(sizeof(gs_copy_request) * capacity, 16));
        if (grown == nullptr) return static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY
        if (w->copy_count != 0) std::memcpy(grown, w->copy_queue, sizeof(gs_copy_request) * w->copy_count);
        if (w->copy_queue != nullptr) g_gs_context->current_allocator->free(w->copy_queue);
        w->copy_queue = grown;
        w->copy_capacity = capacity;
    }
    w->copy_queue[w->copy_count++] = request;
    return 0;
}

}  // namespace vqd
