#include "engine/gs/cgs_device_context.h"

#include <cstring>

#include "engine/gs/gs_context.h"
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
}

void cgs_device_context::set_render_targets(const int32_t* ids, uint32_t count, int32_t depth) {
    target_count = count > 7 ? 7 : count;
    for (uint32_t i = 0; i < target_count; ++i) targets[i] = ids[i];
    depth_target = depth;
    recorded = 1;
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

}  // namespace vqd
