/*
 * Sets up and tears down the per-context render wrapper, for an immediate context or for a
 * deferred one that records a command list each frame. Pooled helper objects are borrowed from
 * stacks in the graphics context while the wrapper is in use and pushed back afterwards. A
 * deferred wrapper goes through attach, begin_deferred, end_deferred and release, and its finished
 * list is taken from the holder for execution. The rest serves built-in passes and texture copies,
 * where a copy whose source is still a bound colour target waits in a queue until a flush finds it
 * unbound.
 */
#include "engine/gs/cgs_device_context.h"

#include <cfloat>
#include <cstring>

#include "engine/gs/constant_bank.h"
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

namespace {
namespace device_context_detail {

using deferred_holder = gs_deferred_holder;

// Borrows only what the wrapper does not hold yet, so calling it again while the objects are held
// takes no second set.
void take_pooled(cgs_device_context* w) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    if (w->cb_pool == nullptr) w->cb_pool = static_cast<cgs_constant_buffer_pool*>(gs_object_stack_pop(&c->work_block_stack));
    if (w->upload_ring == nullptr)
        w->upload_ring = static_cast<cgs_upload_ring*>(gs_object_stack_pop(&c->dynamic_geometry_stack, kGsUploadRingLinkOffset));
    // The ring starts a new frame at its first request.
    if (w->upload_ring != nullptr) w->upload_ring->vertex_frame = w->upload_ring->index_frame = c->frame_counter - 1;
    if (w->constant_bank == nullptr)
        w->constant_bank = static_cast<cgs_constant_bank*>(gs_object_stack_pop(&c->render_state_stack));
}

// Returns the borrowed objects and clears the pointers, so a release after end_deferred cannot
// push the same object twice.
void give_pooled(cgs_device_context* w) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    if (w->cb_pool != nullptr) gs_object_stack_push(&c->work_block_stack, w->cb_pool);
    if (w->upload_ring != nullptr) gs_object_stack_push(&c->dynamic_geometry_stack, w->upload_ring, kGsUploadRingLinkOffset);
    if (w->constant_bank != nullptr) gs_object_stack_push(&c->render_state_stack, w->constant_bank);
    w->cb_pool = nullptr;
    w->upload_ring = nullptr;
    w->constant_bank = nullptr;
}

}  // namespace device_context_detail
}  // namespace

cgs_device_context::cgs_device_context() {
    // Clears every member in one go, which also nulls the pointers that the later calls test. The
    // lines below set only the members whose start value is not zero.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // With every dirty bit set, nothing counts as already sent to the device.
    dirty_draw = dirty_stage = dirty_compute = ~0ull;
    raster_key = applied_raster = cgs_raster_key{};
    blend_key = applied_blend = kDcBlendKeyDefault;
    depth_key = applied_depth = kDcDepthKeyDefault;
    for (uint32_t s = 0; s < kGsStageCount; ++s) {
        for (uint32_t i = 0; i < 16; ++i) sampler_key[s][i] = applied_sampler[s][i] = cgs_sampler_key{};
        gs_override_list_clear(&override_list[s]);
        applied_override_version[s] = kGsEmptyOverrideVersion;
    }
    frame_stamp = ~0u;
    blend_target_count = 1;
    effect_cache_time = FLT_MAX;
    legacy_depth_target = -1;
}

// With a null context only the target record goes unattached; the pooled objects are still taken
// and the state is reset.
void cgs_device_context::init(plat::gpu::context* context, uint32_t a, uint32_t b) {
    immediate = context;
    arguments[0] = a;
    arguments[1] = b;
    if (context != nullptr) gs_attach_target_record(context, &target_record);
    device_context_detail::take_pooled(this);
    reset_all();
}

// A given context is used directly and the result is 1. A null one makes the wrapper deferred: a
// holder with its own device context is created, but immediate is not set until begin_deferred.
int32_t cgs_device_context::attach(plat::gpu::context* context) {
    if (context != nullptr) {
        init(context, arguments[0], arguments[1]);
        return 1;
    }
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.device == nullptr) return kGsFail;
    auto* h = static_cast<device_context_detail::deferred_holder*>(c->current_allocator->allocate(256, 64));
    if (h == nullptr) return kGsFail;
    // Zeroed so that the null test after the creation is meaningful and the holder starts without
    // a command list.
    std::memset(h, 0, sizeof *h);
    const int32_t r = gs_create_deferred_context(h, &target_record);
    if (r < 0 || h->context == nullptr) {
        c->current_allocator->free(h);
        return r < 0 ? r : kGsFail;
    }
    // Stored only after success; on the failure paths the holder has been freed and the wrapper
    // remains unattached.
    deferred_holder = h;
    return r;
}

void cgs_device_context::begin_deferred() {
    auto* h = static_cast<device_context_detail::deferred_holder*>(deferred_holder);
    gs_context* c = g_gs_context;
    if (h == nullptr || c == nullptr) return;
    frame_stamp = c->frame_counter;
    if (h->list != nullptr) h->list->release();  // a list of an earlier frame that was never executed
    h->list = nullptr;
    // From here until end_deferred the recording context stands in as immediate, so the ordinary
    // drawing methods record into the list without knowing it.
    immediate = h->context;
    gs_attach_target_record(immediate, &target_record);
    // end_deferred gave the pooled objects back, so each recording takes a set anew.
    device_context_detail::take_pooled(this);
    reset_all();
    effect_time = c->effect_time;
}

void cgs_device_context::end_deferred() {
    auto* h = static_cast<device_context_detail::deferred_holder*>(deferred_holder);
    if (h == nullptr || immediate == nullptr) return;
    // Has to come before finish_command_list, as nothing can be added to the list once it is
    // finished.
    unbind_render_targets();
    reset_all();
    plat::gpu::command_list* list = nullptr;
    // False means the context's state is not restored after the list is closed. If closing fails,
    // h->list keeps the null that begin_deferred put there, and the take function returns null.
    if (plat::gpu::succeeded(immediate->finish_command_list(false, &list))) h->list = list;
    gs_attach_target_record(immediate, nullptr);
    // A null immediate marks the wrapper as not recording, so a second end_deferred returns at
    // once.
    immediate = nullptr;
    device_context_detail::give_pooled(this);
}

// Passes ownership of the list to the caller, who has to release it. The holder forgets it, so a
// second call returns null and begin_deferred will not release it again.
plat::gpu::command_list* gs_take_deferred_command_list(cgs_device_context* w) {
    auto* h = w != nullptr ? static_cast<device_context_detail::deferred_holder*>(w->deferred_holder) : nullptr;
    if (h == nullptr) return nullptr;
    plat::gpu::command_list* list = h->list;
    h->list = nullptr;
    return list;
}

void cgs_device_context::release() {
    auto* h = static_cast<device_context_detail::deferred_holder*>(deferred_holder);
    // Detached while the context still exists, because the holder's context is destroyed just
    // below.
    if (immediate != nullptr) gs_attach_target_record(immediate, nullptr);
    if (h != nullptr && g_gs_context != nullptr) {
        gs_destroy_context(h);
        g_gs_context->current_allocator->free(h);
        deferred_holder = nullptr;
        // Cleared only in the deferred case, where the pointer belonged to the destroyed holder; a
        // context supplied from outside is not released here.
        immediate = nullptr;
    }
    device_context_detail::give_pooled(this);
    if (copy_queue != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(copy_queue);
    copy_queue = nullptr;
    copy_count = copy_capacity = 0;
}

// ---- the older integer-id interface

void cgs_device_context::set_render_targets(const int32_t* ids, uint32_t count, int32_t depth) {
    cgs_target_binding targets[7] = {};
    // The binding array has seven entries; further ids are dropped. Each id is bound with
    // sub-index 0.
    count = count > 7 ? 7 : count;
    for (uint32_t i = 0; i < count; ++i) targets[i] = {static_cast<uint32_t>(ids[i]), 0};
    // Id 0 is the display; a depth id names a texture whose surface is the depth target.
    cgs_render_surface* surface = depth > 0 ? gs_render_surface_get(static_cast<uint32_t>(depth)) : nullptr;
    set_render_targets(targets, static_cast<int32_t>(count), surface, 0);
    if (surface != nullptr) surface->release();  // the binding keeps the pointer only while bound
    legacy_depth_target = depth;
}

void cgs_device_context::reset_state() {
    // Read before the unbinding, which changes these members. The flush is needed only when
    // something was bound.
    const bool bound = color_count != 0 || depth_target != nullptr;
    unbind_render_targets();
    if (bound && immediate != nullptr) immediate->flush();
    legacy_depth_target = -1;
}

void cgs_device_context::refresh() { forget_shaders(); }

void cgs_device_context::reset_rasterizer_key(cgs_device_context* w) { w->reset_raster(); }

// Replays a recorded list on the main context and puts the wrapper's state back around it. A list
// recorded in a different frame is ignored and stays with its owner.
void cgs_deferred_context::execute(cgs_deferred_context* d) {
    gs_context* c = g_gs_context;
    if (c == nullptr || d == nullptr || d->recorded_frame != c->frame_counter) return;
    cgs_device_context* w = c->device_context;
    if (w == nullptr || w->immediate == nullptr || d->command_list == nullptr) return;
    cgs_state_snapshot s;
    w->save_state_and_targets(&s, 0);
    // The targets were saved just above, so they can be taken off before the list binds its own.
    if (w->color_count != 0 || w->depth_target != nullptr) w->unbind_render_targets();
    w->immediate->execute_command_list(d->command_list, false);
    d->command_list->release();
    // Cleared so that the same list cannot be executed or released a second time.
    d->command_list = nullptr;
    // The list leaves the device in its default state: nothing the wrapper applied before is bound any more.
    w->reset_all_after_device_clear();
    w->restore_state_and_targets(s);
}

// ---- the render backend's own passes and copies

namespace {
namespace device_context_detail {

// A record of the whole resource behind a texture record, for the target copies.
cgs_render_target whole_record(const cgs_gpu_texture* t) {
    cgs_render_target r{};
    // Width and height are stored minus one in 14 bits each, and the top four bits come from the
    // texture. 1920 x 1080 gives 1919 | 1079 << 14. The full size is used, so the record covers
    // the whole resource and not a smaller view of it.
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

}  // namespace device_context_detail
}  // namespace

// A multisampled render texture is drawn into its own record; before a copy reads the texture, the
// record is resolved into it.
void gs_resolve_render_texture_for_copy(plat::gpu::context* context, uint32_t texture) {
    cgs_render_view_set* set = gs_render_texture_view_set(texture);
    // With one sample there is no separate multisampled record to resolve.
    if (set != nullptr && set->sample_count > 1) set->resolve(context);
}

namespace {
namespace device_context_detail {

void run_copy(plat::gpu::context* context, const gs_copy_request& q) {
    const cgs_render_target to = whole_record(q.destination);
    const cgs_render_target from = whole_record(q.source);
    gs_copy_target_subresource(context, &to, q.destination_code, &from, q.source_code);
}

// Both the texture and the sub code must match, so another subresource of the same texture does
// not hold a copy back. Handle 0, the display, is skipped.
bool bound_as_colour(const cgs_device_context* w, const cgs_gpu_texture* g, uint32_t code) {
    for (int32_t s = 0; s < w->color_count; ++s) {
        const uint32_t h = w->color_target[s].handle;
        if (h != 0 && cgs_texture_get_gpu(h) == g && w->color_target[s].sub == code) return true;
    }
    return false;
}

// The two ends of a copy; false when the context cannot copy or either texture has no resource.
bool copy_ends(const cgs_device_context* w, uint32_t destination, uint32_t source, cgs_gpu_texture** to,
               const cgs_gpu_texture** from) {
    *to = cgs_texture_get_gpu(destination);
    *from = cgs_texture_get_gpu(source);
    return w->immediate != nullptr && *to != nullptr && *from != nullptr && (*to)->resource != nullptr &&
           (*from)->resource != nullptr;
}

}  // namespace device_context_detail
}  // namespace

void cgs_device_context::bind_ps_texture(uint32_t slot, uint32_t texture) {
    if (immediate == nullptr || slot >= 16) return;
    texture_handle[kBindPixel][slot] = 0;  // always sent: the pass binds on the device directly
    bind_texture(kBindPixel, slot, texture);
    // The pass records the handle only if the binding produced a texture object; otherwise it
    // notes 0.
    if (slot == 0) pass.ps_texture0 = texture_object[kBindPixel][0] != nullptr ? texture : 0;
}

// Picks a vertex stage by number and drops the stage program and vertex format. The three dirty
// bits make the next draw apply the change; the pixel shader is chosen separately.
void cgs_device_context::select_full_screen_pass(uint16_t vertex_stage) {
    pass.full_screen = 1;
    vs_index = vertex_stage;
    stage_program_index = 0;
    vertex_format = nullptr;
    dirty_draw |= kDcDirtyVertexShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
}

void cgs_device_context::select_builtin_pixel_shader(uint32_t number) {
    pass.pixel_shader = number;
    ps_index = uint16_t(number);
    dirty_draw |= kDcDirtyPixelShader;
}

// Copies at once unless the source subresource is bound as a colour target. In that case the
// request is queued, because drawing into it may still be going on, and flush_copies runs it
// later.
int32_t cgs_device_context::copy_texture_subresource(uint32_t destination, uint32_t destination_code, uint32_t source,
                                                     uint32_t source_code) {
    cgs_gpu_texture* to = nullptr;
    const cgs_gpu_texture* from = nullptr;
    if (!device_context_detail::copy_ends(this, destination, source, &to, &from)) return kGsFail;
    // The request lists source before destination, the reverse of this method's parameters.
    const gs_copy_request q{from, to, source_code, destination_code};
    if (device_context_detail::bound_as_colour(this, from, source_code)) return gs_copy_queue_push(this, q);
    return copy_texture_now(destination, destination_code, source, source_code);
}

// Does not look at the bound targets, so the caller decides that the source is ready. A
// multisampled source is resolved first, otherwise the copy would read texture contents older than
// the last drawing.
int32_t cgs_device_context::copy_texture_now(uint32_t destination, uint32_t destination_code, uint32_t source,
                                             uint32_t source_code) {
    cgs_gpu_texture* to = nullptr;
    const cgs_gpu_texture* from = nullptr;
    if (!device_context_detail::copy_ends(this, destination, source, &to, &from)) return kGsFail;
    gs_resolve_render_texture_for_copy(immediate, source);
    device_context_detail::run_copy(immediate, gs_copy_request{from, to, source_code, destination_code});
    return 0;
}

// Runs the queued copies whose source is no longer bound and keeps the others in their order. With
// three requests of which only the second is still bound, that one moves to entry 0 and the count
// becomes 1. Requests hold bare texture pointers, so the textures must live until they are
// flushed.
void cgs_device_context::flush_copies() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < copy_count; ++i) {
        const gs_copy_request q = copy_queue[i];
        if (device_context_detail::bound_as_colour(this, q.source, q.source_code)) {
            copy_queue[kept++] = q;
            continue;
        }
        // An unbound request leaves the queue even when there is no context to run it on.
        if (immediate != nullptr) device_context_detail::run_copy(immediate, q);
    }
    copy_count = kept;
}

int32_t gs_copy_queue_push(cgs_device_context* w, const gs_copy_request& request) {
    if (w == nullptr || g_gs_context == nullptr) return kGsFail;
    if (w->copy_count == w->copy_capacity) {
        // Grows by about half, rounded to an even number and at least 2, so the capacity runs 0,
        // 2, 4, 6, 10, 16.
        const uint32_t half = (w->copy_capacity / 2 + 1) & ~1u;
        const uint32_t capacity = w->copy_capacity + (half != 0 ? half : 2);
        auto* grown = static_cast<gs_copy_request*>(
            g_gs_context->current_allocator->allocate(sizeof(gs_copy_request) * capacity, 16));
        // The old queue and its count are still intact here; only the new request is lost.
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
