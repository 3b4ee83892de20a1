/*
 * Binds render targets on a device context, and clears, copies and frames them. Small helpers turn
 * a target argument into a view, a size and a clear colour, testing for null and the back-buffer
 * value before they read through the pointer. The bind functions reset the context, set the views,
 * then write what was bound into the context's target record through record_and_frame. The bound
 * clears and the target-sized viewport and scissor read that record back, so they depend on an
 * earlier bind on the same context. The copies work on resources instead of views and leave the
 * record alone.
 */
#include "engine/gs/target_bind.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/device_create.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_target.h"
#include "platform/gpu/device.h"
#include "platform/gpu/display.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

// Attaching and looking up must use the same key, or the context would seem to have no record.
constexpr gpu::guid kTargetRecordKey{0xA84B07F7, 0x3BD0, 0x4C4E, {0x89, 0x90, 0xE9, 0xD5, 0xAF, 0x6E, 0xFB, 0xA2}};
// Used where a colour pointer is null, so that clears and the record's memcpy have four floats to
// read.
constexpr float kDefaultColour[4] = {0, 0, 0, 0};
// Tested against a target's flags, where the 0x40 bit sits eight places up, at 0x4000.
constexpr uint32_t kBindDepthStencil = 0x40 << 8;

// The back-buffer value is an all-ones address with no object behind it, so this test must come
// before any member of t is read.
bool is_back_buffer(const cgs_render_target* t) { return t == kGsBackBuffer; }

// The device whose swap chain the back-buffer value names; null before the device is made.
const cgs_device* back_buffer_device() { return g_gs_device_globals.swap_chain_owner; }

// Bits 16 and 17 of the flags hold the target's kind, which decides the class that view may be
// cast to. A target of another kind gives null, so a depth target passed as a colour binds or
// clears nothing.
gpu::render_target_view* colour_view(const cgs_render_target* t) {
    if (t == nullptr) return nullptr;
    if (is_back_buffer(t)) return back_buffer_device() != nullptr ? back_buffer_device()->back_buffer_view : nullptr;
    return (t->flags & 0x30000) == kGsTargetKindColour ? static_cast<gpu::render_target_view*>(t->view) : nullptr;
}

// The counterpart of colour_view for the depth kind. The back-buffer value gives the device's
// depth view here, so passing kGsBackBuffer for both colour and depth picks the swap chain's pair.
gpu::depth_stencil_view* depth_view(const cgs_render_target* t) {
    if (t == nullptr) return nullptr;
    if (is_back_buffer(t)) return back_buffer_device() != nullptr ? back_buffer_device()->depth_view : nullptr;
    return (t->flags & 0x30000) == kGsTargetKindDepth ? static_cast<gpu::depth_stencil_view*>(t->view) : nullptr;
}

// A null target and a missing device both give the default colour, which lets record_and_frame
// copy from the result without a test.
const float* own_colour(const cgs_render_target* t) {
    if (t == nullptr) return kDefaultColour;
    if (!is_back_buffer(t)) return t->clear_value;
    return back_buffer_device() != nullptr ? back_buffer_device()->clear_colour : kDefaultColour;
}

void desc_size(const gs_target_desc& d, uint32_t& w, uint32_t& h) { w = d.width, h = d.height; }

// t must not be null. The size word holds width - 1 in bits 0-13 and height - 1 in bits 14-27, so
// sizes run from 1 to 16384: 0xB3C4FF gives 0x4FF + 1 = 1280 by 0x2CF + 1 = 720. The back buffer
// reports 0 by 0 while there is no device.
void colour_size(const cgs_render_target* t, uint32_t& w, uint32_t& h) {
    if (is_back_buffer(t)) {
        w = h = 0;
        if (const cgs_device* d = back_buffer_device()) desc_size(d->back_buffer_desc, w, h);
    } else {
        w = (t->size_word & 0x3FFF) + 1, h = ((t->size_word >> 14) & 0x3FFF) + 1;
    }
}

// Differs from colour_size only for the back buffer, where the size comes from the device's depth
// buffer.
void depth_size(const cgs_render_target* t, uint32_t& w, uint32_t& h) {
    if (is_back_buffer(t)) {
        w = h = 0;
        if (const cgs_device* d = back_buffer_device()) desc_size(d->depth_desc, w, h);
    } else {
        w = (t->size_word & 0x3FFF) + 1, h = ((t->size_word >> 14) & 0x3FFF) + 1;
    }
}

// Bit 24 of the flags marks a read-only depth target. The back buffer has no flags to read, so it
// reports 0.
uint32_t depth_flags_of(const cgs_render_target* t) {
    return t != nullptr && !is_back_buffer(t) && ((t->flags >> 24) & 1) ? kGsDepthTargetReadOnly : 0;
}

// Records what was bound and sets the whole-target viewport and scissor.
void record_and_frame(gpu::context* ctx, gpu::render_target_view* const* views, const float* const* colours,
                      uint32_t count, gpu::depth_stencil_view* depth, uint32_t depth_flags, uint32_t w, uint32_t h,
                      gpu::unordered_access_view* uav = nullptr) {
    // The record is optional: without one the bind still takes effect, but later bound clears find
    // nothing to clear. The views are stored as plain pointers with no reference added.
    if (gs_target_record* r = gs_target_record_of(ctx)) {
        r->uav = uav;
        // All eight slots are rewritten, not just the first count, so that no view from an earlier
        // bind stays behind. The colours are copied, so the caller's arrays may go away after the
        // call.
        for (uint32_t i = 0; i < 8; ++i) {
            r->colour[i] = i < count ? views[i] : nullptr;
            std::memcpy(r->clear_colours[i], i < count ? colours[i] : kDefaultColour, sizeof r->clear_colours[i]);
        }
        r->depth = depth;
        r->depth_flags = depth != nullptr ? depth_flags : 0;
        r->count = count;
        r->width = w;
        r->height = h;
    }
    // Set even when there is no record, because the binds reset the context first and that drops
    // the earlier viewport and scissor.
    gpu::viewport vp{0, 0, float(w), float(h), 0, 1};
    ctx->rs_set_viewports(1, &vp);
    gpu::rect sc{0, 0, int32_t(w), int32_t(h)};
    ctx->rs_set_scissor_rects(1, &sc);
}

// Skipping null views lets callers pass target arrays with gaps and targets of the wrong kind.
void clear_colour_view(gpu::context* ctx, gpu::render_target_view* v, const float* rgba) {
    if (v != nullptr) ctx->clear_render_target_view(v, rgba != nullptr ? rgba : kDefaultColour);
}

// In flags, 1 clears depth, 2 clears stencil and 3 clears both; the value for a part that is not
// selected has no effect.
void clear_depth_view(gpu::context* ctx, gpu::depth_stencil_view* v, uint32_t flags, float depth, uint8_t stencil) {
    if (v != nullptr) ctx->clear_depth_stencil_view(v, flags, depth, stencil);
}

// Every bound colour view with the colour chosen per slot; nothing when the first slot is empty.
template <typename Pick>
void clear_bound(gpu::context* ctx, Pick pick) {
    // pick receives the record and the slot number and may return null for the default colour.
    // Gaps after slot 0 are skipped one by one, but an empty slot 0 ends the whole clear.
    gs_target_record* r = gs_target_record_of(ctx);
    if (r == nullptr || r->colour[0] == nullptr) return;
    for (uint32_t i = 0; i < r->count && i < 8; ++i) clear_colour_view(ctx, r->colour[i], pick(r, i));
}

void clear_bound_depth_view(gpu::context* ctx, uint32_t flags, float depth, uint8_t stencil) {
    gs_target_record* r = gs_target_record_of(ctx);
    if (r != nullptr) clear_depth_view(ctx, r->depth, flags, depth, stencil);
}

// The resource of a target; for the back buffer the swap chain's buffer 0, held while this lives.
class target_resource {
public:
    // t must not be null. An ordinary target only lends its resource, so held_ stays null and the
    // destructor releases nothing.
    explicit target_resource(const cgs_render_target* t) {
        if (!is_back_buffer(t)) {
            resource_ = t->resource;
            return;
        }
        const cgs_device* d = back_buffer_device();
        gpu::texture2d* buffer = nullptr;
        // get_buffer hands out a reference of its own, which held_ keeps until destruction. With
        // no device, no swap chain or a failed call, get() returns null and callers have to test
        // for it.
        if (d != nullptr && d->chain != nullptr && gpu::succeeded(d->chain->get_buffer(0, &buffer))) {
            resource_ = buffer;
            held_ = buffer;
        }
    }
    ~target_resource() {
        if (held_ != nullptr) held_->release();
    }
    // A copy would release the same back-buffer reference a second time.
    target_resource(const target_resource&) = delete;
    target_resource& operator=(const target_resource&) = delete;
    gpu::resource* get() const { return resource_; }

private:
    gpu::resource* resource_ = nullptr;
    gpu::texture2d* held_ = nullptr;
};

}  // namespace

void gs_attach_target_record(gpu::context* ctx, gs_target_record* record) {
    if (ctx == nullptr) return;
    // A size of 0 with null data removes the entry, so a later look-up returns null.
    if (record == nullptr) {
        ctx->set_private_data(kTargetRecordKey, 0, nullptr);
    } else {
        // What is stored is the pointer itself, not the record's contents. The context does not
        // own the record, which must stay alive until it is detached or the context is gone.
        ctx->set_private_data(kTargetRecordKey, sizeof record, &record);
    }
}

gs_target_record* gs_target_record_of(gpu::context* ctx) {
    if (ctx == nullptr) return nullptr;
    gs_target_record* record = nullptr;
    uint32_t size = sizeof record;
    // size goes in as the room available and comes back as the size stored; anything but exactly
    // one pointer is treated as no record.
    if (gpu::failed(ctx->get_private_data(kTargetRecordKey, &size, &record)) || size != sizeof record) return nullptr;
    return record;
}

int32_t gs_create_deferred_context(gs_deferred_holder* h, gs_target_record* record) {
    gs_context* c = g_gs_context;
    // The device comes from the global context, so this fails until that has one. A failure here
    // leaves the holder untouched.
    if (c == nullptr || c->swap_chain.device == nullptr || h == nullptr) return kGsFail;
    const gpu::result hr = c->swap_chain.device->create_deferred_context(0, &h->context);
    if (gpu::failed(hr)) return hr;
    if (record != nullptr) gs_attach_target_record(h->context, record);
    return hr;
}

// Both words are nulled after release, so a second call on the same holder does nothing.
void gs_destroy_context(gs_deferred_holder* h) {
    if (h == nullptr) return;
    if (h->list != nullptr) h->list->release();
    h->list = nullptr;
    if (h->context != nullptr) {
        // Detached before the release, since someone else may still hold a reference to the
        // context and would otherwise find a record that may be gone.
        gs_attach_target_record(h->context, nullptr);
        h->context->release();
    }
    h->context = nullptr;
}

void gs_set_target(gpu::context* ctx, const cgs_render_target* colour, const cgs_render_target* depth,
                   gpu::unordered_access_view* uav, uint32_t uav_start, uint32_t uav_count) {
    // The reset has to come first: it unbinds everything on the context, including the views,
    // viewport and scissor that are set below.
    ctx->clear_state();
    gpu::render_target_view* view = colour_view(colour);
    gpu::depth_stencil_view* dview = depth_view(depth);
    // Only the first entry holds the caller's view and the rest are null, so a uav_count above 1
    // binds nulls in the slots that follow. The count is cut to the size of this array.
    gpu::unordered_access_view* uavs[gpu::kUavSlots] = {uav};
    uav_count = std::min(uav_count, gpu::kUavSlots);
    ctx->om_set_render_targets_and_unordered_access_views(view != nullptr ? 1 : 0, &view, dview, uav_start,
                                                          uav_count, uavs, nullptr);
    uint32_t w = 0, h = 0;
    // The depth target decides the size when there is one, whereas gs_set_targets prefers the
    // colour targets.
    if (depth != nullptr)
        depth_size(depth, w, h);
    else if (colour != nullptr)
        colour_size(colour, w, h);
    const float* colours[1] = {own_colour(colour)};
    // The unordered view is recorded only if it was really bound; with a count of 0 a later
    // gs_clear_bound_unordered must not touch it.
    record_and_frame(ctx, &view, colours, view != nullptr ? 1 : 0, dview, depth_flags_of(depth), w, h,
                     uav_count != 0 ? uav : nullptr);
}

void gs_set_targets(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count,
                    const cgs_render_target* depth, gpu::unordered_access_view* uav, uint32_t uav_start,
                    uint32_t uav_count) {
    ctx->clear_state();
    // The local arrays and the record have eight slots, so further targets are dropped.
    count = std::min(count, 8u);
    gpu::render_target_view* views[8] = {};
    const float* colours[8] = {};
    uint32_t w = 0, h = 0;
    const cgs_render_target* sized = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        views[i] = colour_view(targets[i]);
        colours[i] = own_colour(targets[i]);
        // The last non-null target gives the size: with targets A, null and B the viewport takes
        // B's size. The targets are expected to match, as this is not checked here.
        if (targets[i] != nullptr) sized = targets[i];
    }
    gpu::depth_stencil_view* dview = depth_view(depth);
    // With no colour targets the unordered view is not bound at all, whatever uav_count says, and
    // the record below is given null for it.
    if (count == 0) {
        ctx->om_set_render_targets(0, nullptr, dview);
    } else {
        gpu::unordered_access_view* uavs[gpu::kUavSlots] = {uav};
        const uint32_t zeros[gpu::kUavSlots] = {};
        uav_count = std::min(uav_count, gpu::kUavSlots);
        ctx->om_set_render_targets_and_unordered_access_views(count, views, dview, uav_start, uav_count, uavs, zeros);
    }
    if (sized != nullptr)
        colour_size(sized, w, h);
    else if (depth != nullptr)
        depth_size(depth, w, h);
    // count includes null entries, so the recorded slots keep the numbering of the caller's array.
    record_and_frame(ctx, views, colours, count, dview, depth_flags_of(depth), w, h,
                     count != 0 && uav_count != 0 ? uav : nullptr);
}

// Reads the device passed in, which must not be null, and not the global swap-chain owner. It
// therefore works for a device that kGsBackBuffer does not name.
void gs_set_swap_chain_targets(gpu::context* ctx, const cgs_device* device) {
    ctx->clear_state();
    gpu::render_target_view* view = device->back_buffer_view;
    ctx->om_set_render_targets(view != nullptr ? 1 : 0, &view, device->depth_view);
    const float* colours[1] = {device->clear_colour};
    const gs_target_desc& shape = view != nullptr ? device->back_buffer_desc : device->depth_desc;
    record_and_frame(ctx, &view, colours, view != nullptr ? 1 : 0, device->depth_view, 0, shape.width, shape.height);
}

void gs_clear_target(gpu::context* ctx, const cgs_render_target* colour, const cgs_render_target* depth,
                     const float* rgba, float d, uint8_t stencil) {
    // Neither view has to be bound for this. A null rgba falls back to the default colour and a
    // missing view is skipped, so one of the two targets may be null.
    clear_colour_view(ctx, colour_view(colour), rgba);
    clear_depth_view(ctx, depth_view(depth), 3, d, stencil);
}

void gs_clear_targets_colours(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count,
                              const cgs_render_target* depth, const float (*colours)[4], float d, uint8_t stencil) {
    gs_clear_colours(ctx, targets, count, colours);
    clear_depth_view(ctx, depth_view(depth), 3, d, stencil);
}

void gs_clear_targets_colour(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count,
                             const cgs_render_target* depth, const float* rgba, float d, uint8_t stencil) {
    gs_clear_colours_one(ctx, targets, count, rgba);
    clear_depth_view(ctx, depth_view(depth), 3, d, stencil);
}

void gs_clear_colour(gpu::context* ctx, const cgs_render_target* target, const float* rgba) {
    clear_colour_view(ctx, colour_view(target), rgba);
}

// Goes through the views one at a time without binding them, so count is not limited to eight.
// Colours are matched by index, and a null target still uses up its entry.
void gs_clear_colours(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count,
                      const float (*colours)[4]) {
    for (uint32_t i = 0; i < count; ++i)
        clear_colour_view(ctx, colour_view(targets[i]), colours != nullptr ? colours[i] : kDefaultColour);
}

void gs_clear_colours_one(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count,
                          const float* rgba) {
    for (uint32_t i = 0; i < count; ++i) clear_colour_view(ctx, colour_view(targets[i]), rgba);
}

// Reads the target's clear colour as it is now; gs_clear_bound_to_recorded uses the copy made at
// bind time.
void gs_clear_to_own_colour(gpu::context* ctx, const cgs_render_target* target) {
    clear_colour_view(ctx, colour_view(target), own_colour(target));
}

void gs_clear_each_to_own_colour(gpu::context* ctx, const cgs_render_target* const* targets, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) gs_clear_to_own_colour(ctx, targets[i]);
}

void gs_clear_bound_colours(gpu::context* ctx, const float (*colours)[4]) {
    clear_bound(ctx, [colours](gs_target_record*, uint32_t i) { return colours != nullptr ? colours[i] : kDefaultColour; });
}

void gs_clear_bound_colours_one(gpu::context* ctx, const float* rgba) {
    // The same pointer is returned for each slot, and null becomes the default in
    // clear_colour_view.
    clear_bound(ctx, [rgba](gs_target_record*, uint32_t) { return rgba; });
}

void gs_clear_bound_unordered(gpu::context* ctx, const float* values) {
    const gs_target_record* r = gs_target_record_of(ctx);
    // values is handed on as it is, without the default that the colour clears fall back to.
    if (r != nullptr && r->uav != nullptr) ctx->clear_unordered_access_view_float(r->uav, values);
}

// Uses the colours copied when the targets were bound, so a change to a target's own colour since
// then shows only after the next bind.
void gs_clear_bound_to_recorded(gpu::context* ctx) {
    clear_bound(ctx, [](gs_target_record* r, uint32_t i) -> const float* { return r->clear_colours[i]; });
}

// The depth clear stands apart from the colour clear, so a depth-only bind, where slot 0 is empty,
// still has its depth and stencil cleared.
void gs_clear_bound_colours_depth(gpu::context* ctx, const float (*colours)[4], float d, uint8_t stencil) {
    gs_clear_bound_colours(ctx, colours);
    clear_bound_depth_view(ctx, 3, d, stencil);
}

void gs_clear_bound_colour_depth(gpu::context* ctx, const float* rgba, float d, uint8_t stencil) {
    gs_clear_bound_colours_one(ctx, rgba);
    clear_bound_depth_view(ctx, 3, d, stencil);
}

void gs_clear_bound_all(gpu::context* ctx, float d, uint8_t stencil) {
    gs_clear_bound_to_recorded(ctx);
    clear_bound_depth_view(ctx, 3, d, stencil);
}

void gs_clear_bound_depth(gpu::context* ctx, float d) { clear_bound_depth_view(ctx, 1, d, 0); }
void gs_clear_bound_depth_stencil(gpu::context* ctx, float d, uint8_t stencil) {
    clear_bound_depth_view(ctx, 3, d, stencil);
}
void gs_clear_bound_stencil(gpu::context* ctx, uint8_t stencil) { clear_bound_depth_view(ctx, 2, 0, stencil); }
void gs_clear_depth(gpu::context* ctx, const cgs_render_target* t, float d) {
    clear_depth_view(ctx, depth_view(t), 1, d, 0);
}
void gs_clear_depth_stencil(gpu::context* ctx, const cgs_render_target* t, float d, uint8_t stencil) {
    clear_depth_view(ctx, depth_view(t), 3, d, stencil);
}
void gs_clear_stencil(gpu::context* ctx, const cgs_render_target* t, uint8_t stencil) {
    clear_depth_view(ctx, depth_view(t), 2, 0, stencil);
}

// Subresources run through the levels of one slice before the next slice, and a cube takes six
// slices per index. With 5 levels, code 0x01000302 means level 2, index 3, face 1: on a cube the
// slice is 1 + 6 * 3 = 19 and the result 2 + 5 * 19 = 97. On other targets the face bits are
// ignored, giving 2 + 5 * 3 = 17.
uint32_t gs_target_subresource(const cgs_render_target* r, uint32_t code) {
    const uint32_t index = (code >> 8) & 0xFFFF;
    const uint32_t slice = (r->flags & kGsTargetCube) ? ((code >> 24) & 0xFF) + 6 * index : index;
    return (code & 0xFF) + r->mip_count() * slice;
}

void gs_copy_target(gpu::context* ctx, const cgs_render_target* dst, const cgs_render_target* src) {
    if (dst == nullptr || src == nullptr) return;
    // Either end may be the back buffer. Its reference is held until this function returns, so the
    // buffer outlives the copy call.
    const target_resource to(dst), from(src);
    if (to.get() != nullptr && from.get() != nullptr) ctx->copy_resource(to.get(), from.get());
}

bool gs_copy_region_box(const cgs_render_target* src, uint32_t level, uint32_t box[6]) {
    // Direct3D accepts only whole-subresource copies for depth-stencil and multisampled resources,
    // hence no box. The output array is left unwritten in that case.
    if ((src->flags & kBindDepthStencil) || src->sample_count() != 1) return false;
    // Each level halves the size, rounding down, but never goes below 1, so the last levels of a
    // long thin texture keep a usable box.
    uint32_t w = std::max<uint32_t>(src->width >> level, 1);
    uint32_t h = std::max<uint32_t>(src->height >> level, 1);
    const uint32_t d = std::max<uint32_t>(src->depth >> level, 1);
    // Blocks cover 4 by 4 texels and a box edge must fall on a block edge: a 100 by 50 source at
    // level 2 is 25 by 12, which becomes 28 by 12.
    if (src->format & kGsFormatBlockCompressed) {
        w = (w + 3) & ~3u;
        h = (h + 3) & ~3u;
    }
    const uint32_t out[6] = {0, 0, 0, w, h, d};
    std::memcpy(box, out, sizeof out);
    return true;
}

void gs_copy_target_region(gpu::context* ctx, const cgs_render_target* dst, uint32_t dst_code,
                           const cgs_render_target* src, uint32_t src_code) {
    // Region copies name subresources of records: the back buffer is neither end.
    if (dst == nullptr || src == nullptr || is_back_buffer(dst) || is_back_buffer(src)) return;
    uint32_t v[6];
    const bool boxed = gs_copy_region_box(src, src_code & 0xFF, v);
    const gpu::box b{v[0], v[1], v[2], v[3], v[4], v[5]};
    ctx->copy_subresource_region(dst->resource, gs_target_subresource(dst, dst_code), 0, 0, 0, src->resource,
                                 gs_target_subresource(src, src_code), boxed ? &b : nullptr);
}

void gs_copy_target_subresource(gpu::context* ctx, const cgs_render_target* dst, uint32_t dst_code,
                                const cgs_render_target* src, uint32_t src_code) {
    if (dst == nullptr || src == nullptr || is_back_buffer(dst)) return;
    const bool back = is_back_buffer(src);
    const target_resource source(src);
    gpu::resource* from = source.get();
    if (from == nullptr) return;
    // The back buffer has a single subresource, so src_code is ignored for it. The flag also keeps
    // the code below from reading members through the back-buffer value.
    const uint32_t src_sub = back ? 0 : gs_target_subresource(src, src_code);
    const uint32_t dst_sub = gs_target_subresource(dst, dst_code);
    // Samples can only be merged by a resolve, so this case is tested before the plain copies. The
    // low seven bits of the format word name the format to resolve in.
    if (!back && src->sample_count() > 1) {
        ctx->resolve_subresource(dst->resource, dst_sub, from, src_sub, gpu::format(src->format & 0x7F));
    } else if (dst->mip_count() == 1 && !(dst->flags & (kGsTargetArray | kGsTargetCube))) {
        ctx->copy_resource(dst->resource, from);
    } else {
        // The box starts at the origin and is one texel deep. The back buffer's size has to come
        // from the device, because src is not a real object then.
        const uint32_t level = back ? 0 : src_code & 0xFF;
        uint32_t w = 0, h = 0;
        if (back) {
            colour_size(src, w, h);
        } else {
            w = std::max<uint32_t>(src->width >> level, 1);
            h = std::max<uint32_t>(src->height >> level, 1);
        }
        const gpu::box b{0, 0, 0, w, h, 1};
        ctx->copy_subresource_region(dst->resource, dst_sub, 0, 0, 0, from, src_sub, &b);
    }
}

void gs_resolve_or_copy_target(gpu::context* ctx, const cgs_render_target* dst, const cgs_render_target* src) {
    if (dst == nullptr || src == nullptr || is_back_buffer(dst)) return;
    const target_resource source(src);
    gpu::resource* from = source.get();
    if (from == nullptr) return;
    // A resolve needs a multisampled source, so single-sampled ones and the back buffer are copied
    // whole.
    if (is_back_buffer(src) || src->sample_count() == 1) {
        ctx->copy_resource(dst->resource, from);
        return;
    }
    // Only level 0 of each slice is resolved: with one level and four slices, that is subresources
    // 0 to 3.
    for (uint32_t slice = 0; slice < dst->array_count(); ++slice) {
        const uint32_t sub = dst->mip_count() * slice;
        ctx->resolve_subresource(dst->resource, sub, from, sub, gpu::format(src->format & 0x7F));
    }
}

void gs_set_viewport_to_target(gpu::context* ctx, const float* origin) {
    gs_target_record* r = gs_target_record_of(ctx);
    if (r == nullptr) return;
    // The origin moves the viewport but does not shrink it, and the scissor stays on the whole
    // target. With a 640 by 360 target and origin (8, 4), the viewport starts at (8, 4) and is
    // still 640 by 360.
    gpu::viewport vp{origin != nullptr ? origin[0] : 0.0f, origin != nullptr ? origin[1] : 0.0f, float(r->width),
                     float(r->height), 0, 1};
    ctx->rs_set_viewports(1, &vp);
    gpu::rect sc{0, 0, int32_t(r->width), int32_t(r->height)};
    ctx->rs_set_scissor_rects(1, &sc);
}

void gs_set_scissor_rects(gpu::context* ctx, const gs_rect* rects, uint32_t count) {
    // No rectangles means the whole recorded target. Without a record the rectangle is empty,
    // which rejects every pixel wherever the scissor test is on.
    if (rects == nullptr || count == 0) {
        gs_target_record* r = gs_target_record_of(ctx);
        gpu::rect sc{0, 0, r != nullptr ? int32_t(r->width) : 0, r != nullptr ? int32_t(r->height) : 0};
        ctx->rs_set_scissor_rects(1, &sc);
        return;
    }
    gpu::rect out[gpu::kViewportSlots];
    // Rectangles beyond the slot count are dropped, which keeps the loop inside the local array.
    count = std::min(count, gpu::kViewportSlots);
    for (uint32_t i = 0; i < count; ++i) out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    ctx->rs_set_scissor_rects(count, out);
}

void gs_set_viewports_from_rects(gpu::context* ctx, const gs_rect* rects, uint32_t count, const float (*origins)[2],
                                 bool with_scissor) {
    // This path sets the scissor to the whole target even when with_scissor is false, so a caller
    // with scissors of its own must set them afterwards.
    if (rects == nullptr || count == 0) {
        gs_set_viewport_to_target(ctx, origins != nullptr ? origins[0] : nullptr);
        return;
    }
    gpu::viewport vps[gpu::kViewportSlots];
    count = std::min(count, gpu::kViewportSlots);
    for (uint32_t i = 0; i < count; ++i) {
        const float ox = origins != nullptr ? origins[i][0] : 0.0f;
        const float oy = origins != nullptr ? origins[i][1] : 0.0f;
        // The origin is added to the position only; the size comes from the rectangle's edges.
        // Rectangle (10, 20, 110, 70) with origin (2, 3) gives a viewport at (12, 23) of 100 by
        // 50.
        vps[i] = {float(rects[i].left) + ox, float(rects[i].top) + oy, float(rects[i].right - rects[i].left),
                  float(rects[i].bottom - rects[i].top), 0, 1};
    }
    ctx->rs_set_viewports(count, vps);
    if (!with_scissor) return;
    // The scissor is the first rectangle without its origin offset.
    const gpu::rect sc{rects[0].left, rects[0].top, rects[0].right, rects[0].bottom};
    ctx->rs_set_scissor_rects(1, &sc);
}

}  // namespace vqd
