// Render targets on the state cache: binding (which resets the cached pipeline state, keeping what the
// caller's snapshot mask asks for), unbinding with the copies held back meanwhile, clears, texture copies
// and the viewports.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/device_create.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/render_target.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/texture.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace dc_targets {

// The swap chain's own views and sizes (all null and zero before the device is made).
struct swap_chain_views {
    plat::gpu::render_target_view* colour = nullptr;
    plat::gpu::depth_stencil_view* depth = nullptr;
    uint32_t colour_width = 0, colour_height = 0, depth_width = 0, depth_height = 0;
};

// Reads the device globals on each call and keeps nothing between calls, so a caller gets the
// views and sizes current at that moment. With no swap chain owner it returns nulls and zeros,
// which the callers store as they are.
swap_chain_views back_buffer_views() {
    swap_chain_views v;
    if (const cgs_device* d = g_gs_device_globals.swap_chain_owner) {
        v.colour = d->back_buffer_view;
        v.depth = d->depth_view;
        v.colour_width = d->back_buffer_desc.width, v.colour_height = d->back_buffer_desc.height;
        v.depth_width = d->depth_desc.width, v.depth_height = d->depth_desc.height;
    }
    return v;
}

// Returns null when the handle has no view set. bind_targets then leaves that slot's object and
// view null and takes the size from another target.
const cgs_render_target* colour_record(uint32_t handle, uint32_t sub) {
    cgs_render_view_set* set = gs_render_texture_view_set(handle);
    return set != nullptr ? set->record_at(sub) : nullptr;
}

// Compares the request with the stored binding by handle and sub index, order included. A
// depth-only binding is stored with a count of -1, so a request with count 0 does not match it and
// is bound again.
bool same_targets(const cgs_device_context* w, const cgs_target_binding* t, int32_t count, cgs_render_surface* depth) {
    if (w->color_count != count || w->depth_target != depth) return false;
    for (int32_t i = 0; i < count; ++i)
        if (w->color_target[i].handle != t[i].handle || w->color_target[i].sub != t[i].sub) return false;
    return true;
}

// Works from target_size, so that must be final before the call. It only fills the context's
// records and the constant bank; the device's viewport and scissor are set by set_viewports.
void reset_viewports_to_target(cgs_device_context* w) {
    const int32_t width = static_cast<int32_t>(w->target_size[0]), height = static_cast<int32_t>(w->target_size[1]);
    for (uint32_t i = 0; i < 4; ++i) {
        w->viewports[i] = gs_rect{0, 0, width, height};
        w->scissors[i] = gs_rect{0, 0, width, height};
        w->viewport_offsets[i][0] = w->viewport_offsets[i][1] = 0.0f;
    }
    w->viewport_count = 1;
    const float fw = float(width), fh = float(height);
    w->viewport_scale[0] = fw;
    w->viewport_scale[1] = fh;
    // The row holds width, height and their reciprocals. A 1280 by 720 target gives 1280, 720,
    // 0.00078125 and about 0.00139. A zero size gives 0 instead of dividing by zero.
    w->viewport_scale[2] = fw != 0.0f ? 1.0f / fw : 0.0f;
    w->viewport_scale[3] = fh != 0.0f ? 1.0f / fh : 0.0f;
    if (w->constant_bank != nullptr) {
        // The camera block is flagged even when the size is the one it held: binding targets let go of the
        // buffers bound so far, so the block must be uploaded and bound again.
        const uint64_t location = gs_bank_location(kBankKeyCamera, kCameraViewportSizeRow * 16);
        gs_write_bank_constants(w->constant_bank, location, w->viewport_scale, 1);
        gs_bank_mark_written(w->constant_bank, location);
    }
}

// With low above high the result is high, where std::clamp would be undefined. set_viewports can
// reach that case through a rectangle whose left lies beyond its right.
int32_t clamp_to(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

}  // namespace dc_targets
}  // namespace

// Overwrites the target records without looking at the old ones, so release_targets must run
// first: held-back copies find their sources through color_target and color_count. Both callers
// here do so. When count is above zero, targets must point to at least that many entries.
void cgs_device_context::bind_targets(const cgs_target_binding* targets, int32_t count, cgs_render_surface* depth,
                                      uint32_t uav_count, plat::gpu::unordered_access_view* const* uavs) {
    // Seven is the number of slots handled below. It also fits the three-bit target count that
    // restore_state writes into the blend key.
    count = std::clamp(count, 0, 7);
    std::memset(color_target, 0, sizeof color_target);
    std::memset(color_object, 0, sizeof color_object);
    std::memset(color_view, 0, sizeof color_view);
    depth_view = nullptr;
    uav_count = std::min<uint32_t>(uav_count, 8);
    std::memset(uav, 0, sizeof uav);
    for (uint32_t i = 0; i < uav_count && uavs != nullptr; ++i) uav[i] = uavs[i];
    // Handle 0 in the first slot means the display. Further colour slots and the depth passed with
    // it are then ignored. depth_view stays null from the clearing above.
    if (count > 0 && targets[0].handle == 0) {
        // The display: the back buffer alone. Both passes that bind it draw flat over the finished
        // picture, the final composite and the frame end's text, and neither may be tested against
        // whatever the back buffer's depth holds.
        color_count = 1;
        color_target[0] = {0, 0};
        depth_target = nullptr;
        depth_flags = 0;
        if (immediate != nullptr) {
            const cgs_render_target* back[1] = {kGsBackBuffer};
            gs_set_targets(immediate, back, 1, nullptr, nullptr, 0, 0);
        }
        const dc_targets::swap_chain_views b = dc_targets::back_buffer_views();
        color_view[0] = b.colour;
        target_size[0] = b.colour_width;
        target_size[1] = b.colour_height;
    } else {
        // A slot whose record is missing stays null in this array but keeps its position, so later
        // targets do not move to a lower index.
        const cgs_render_target* records[7] = {};
        uint32_t w = 0, h = 0;
        for (int32_t i = 0; i < count; ++i) {
            color_target[i] = targets[i];
            records[i] = dc_targets::colour_record(targets[i].handle, targets[i].sub);
            color_object[i] = const_cast<cgs_render_target*>(records[i]);
            color_view[i] = records[i] != nullptr ? static_cast<plat::gpu::render_target_view*>(records[i]->view) : nullptr;
            // The first record with a non-zero width sets the size for the whole binding. With
            // targets of 1280 by 720 and 640 by 360, in that order, target_size becomes 1280 by
            // 720.
            if (records[i] != nullptr && w == 0) w = records[i]->width, h = records[i]->height;
        }
        // kDcDisplayDepth is a marker compared by address, not a surface to read. Each access to
        // depth's fields below is therefore guarded by this test.
        const bool display_depth = depth == kDcDisplayDepth;
        const cgs_render_target* depth_record =
            display_depth ? kGsBackBuffer : (depth != nullptr ? &depth->target : nullptr);
        depth_target = depth;
        // A surface passes on bits 16 to 21 of its flags and the reversed bit; the others are
        // dropped. clear, restore_state and is_bound_target go by this value, so it must describe
        // the depth bound now.
        depth_flags = display_depth ? 0x10000u : (depth != nullptr ? (depth->flags & 0x3F0000u) | (depth->flags & kGsDepthFlagReversed) : 0u);
        if (depth != nullptr && !display_depth) {
            depth_view = static_cast<plat::gpu::depth_stencil_view*>(depth->target.view);
            // Depth gives the size only when no colour target did, as in a depth-only pass.
            if (w == 0) w = depth->width, h = depth->height;
        }
        if (display_depth) {
            const dc_targets::swap_chain_views b = dc_targets::back_buffer_views();
            depth_view = b.depth;
            if (w == 0) w = b.depth_width, h = b.depth_height;
        }
        // -1 records a binding without colour targets and so keeps it apart from 0, which means
        // nothing is bound. Loops up to color_count still run zero times, and clear uses the sign
        // to drop colour clears.
        color_count = count == 0 ? -1 : count;
        target_size[0] = w;
        target_size[1] = h;
        // The display's depth goes through the device layer as the back buffer's depth, so the context's
        // target record holds its view and the bound-depth clears reach it.
        if (immediate != nullptr)
            gs_set_targets(immediate, records, static_cast<uint32_t>(count), depth_record,
                           uav_count != 0 ? uav[0] : nullptr, static_cast<uint32_t>(count), uav_count);
    }
    // At least one target is counted even without colour, the same value release_targets leaves
    // behind. restore_state copies this number into the blend key.
    blend_target_count = color_count > 0 ? static_cast<uint32_t>(color_count) : 1;
    // The integer-id view of the frame end.
    target_count = color_count > 0 ? static_cast<uint32_t>(color_count) : 0;
    for (uint32_t i = 0; i < 7; ++i) this->targets[i] = static_cast<int32_t>(color_target[i].handle);
    // The device's binding began by clearing the context's whole pipeline state.
    reset_all_after_device_clear();
}

// The state is reset only if something was bound. A second call in a row finds nothing to release
// and leaves the state alone.
void cgs_device_context::unbind_render_targets() {
    if (release_targets(true)) reset_all();
}

// Returns false, with nothing touched, when no colour or depth is bound. Otherwise the order
// matters: targets come off the device, queued sources are resolved, the copies run, and only then
// are the records cleared. The resolve loop needs color_count and color_target intact.
bool cgs_device_context::release_targets(bool unbind_on_device) {
    if (color_count == 0 && depth_target == nullptr) return false;
    target_record.count = 0;
    target_record.depth = nullptr;
    target_record.uav = nullptr;
    target_record.width = target_record.height = 0;
    // The held-back copies below take their sources off the device's targets first.
    if (immediate != nullptr && (unbind_on_device || copy_count != 0))
        immediate->om_set_render_targets(0, nullptr, nullptr);
    // Copies held back while their source was drawn into run now, multisampled sources resolved first.
    for (int32_t i = 0; i < color_count; ++i) {
        const uint32_t h = color_target[i].handle;
        const cgs_gpu_texture* g = h != 0 ? cgs_texture_get_gpu(h) : nullptr;
        bool read = false;
        // The whole queue is searched for each target, so a source read by several copies is
        // resolved once and a target no copy reads is not resolved. A target without a GPU texture
        // skips the search.
        for (uint32_t q = 0; g != nullptr && q < copy_count; ++q) read = read || copy_queue[q].source == g;
        if (read && immediate != nullptr) gs_resolve_render_texture_for_copy(immediate, h);
    }
    // From here copy_texture no longer finds a bound colour source, so a copy made through it runs
    // at once instead of joining the queue being emptied.
    color_count = 0;
    flush_copies();
    if (copy_queue != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(copy_queue);
    // The pointer, count and capacity are cleared together so that none of them describes the
    // freed array.
    copy_queue = nullptr;
    copy_count = copy_capacity = 0;
    // Empty slots get ~0u because handle 0 names the display in a binding.
    for (auto& t : color_target) t = {~0u, 0};
    std::memset(color_object, 0, sizeof color_object);
    std::memset(color_view, 0, sizeof color_view);
    depth_target = nullptr;
    depth_view = nullptr;
    target_size[0] = target_size[1] = 0;
    depth_flags = 0;
    blend_target_count = 1;
    target_count = 0;
    return true;
}

// The snapshot is taken first because both paths reset the state. When the request matches the
// current binding, release_targets is not called and the targets stay on the device; otherwise the
// old ones are released and the new ones bound. What keep_mask names is put back after the reset
// in either case.
void cgs_device_context::set_render_targets(const cgs_target_binding* t, int32_t count, cgs_render_surface* depth,
                                            uint32_t keep_mask, uint32_t uav_count,
                                            plat::gpu::unordered_access_view* const* uavs) {
    cgs_state_snapshot s;
    save_state(&s, keep_mask);
    // Views for the pixel passes are bound with their targets: a request with views always binds.
    if (uav_count == 0 && dc_targets::same_targets(this, t, count, depth)) {
        reset_all();
        restore_state(s);
        dc_targets::reset_viewports_to_target(this);
        // The reset above only changed records, so this call sends the full-target viewport and
        // scissor to the device. Null rectangles stand for the whole target.
        set_viewports(nullptr, nullptr, nullptr, 1);
    } else {
        // The old targets go without a state reset or an unbinding of their own: the binding clears the
        // device's pipeline state, targets included, and resets every record after it, and nothing reads
        // the state in between.
        release_targets(false);
        bind_targets(t, count, depth, uav_count, uavs);
        // Must follow bind_targets: restore_state adapts the saved blend and depth keys to the new
        // blend_target_count and depth_flags. Run earlier, it would fit them to the old targets,
        // and the binding's reset would then wipe them.
        restore_state(s);
        bind_default_textures(keep_mask);
        dc_targets::reset_viewports_to_target(this);
    }
    // The count must be tested too. bind_targets zeroes the handles, so a depth-only binding also
    // has 0 in its first slot and would otherwise pass for the display.
    const bool display = color_count > 0 && color_target[0].handle == 0;
    if (display) {
        const dc_targets::swap_chain_views b = dc_targets::back_buffer_views();
        set_viewport_constants(float(b.colour_width), float(b.colour_height), 0.0f, 0.0f);
    } else {
        set_viewport_constants(viewport_scale[0], viewport_scale[1], 0.0f, 0.0f);
    }
}

// Groups outside the mask are not written into the snapshot, so a reader must go by s->mask before
// using a field. Keys are saved raw; fitting them to the targets is left to restore_state.
void cgs_device_context::save_state(cgs_state_snapshot* s, uint32_t mask) const {
    // Keeps bits 16 to 29, so a mask of 0xFFFFFFFF is stored as 0x3FFF0000. The flag for saved
    // targets is added separately by save_state_and_targets.
    s->mask = mask & 0x3FFF0000u;
    if (mask & kKeepRaster) {
        s->raster_key = raster_key;
        s->raster_extra[0] = raster_extra[0];
        s->raster_extra[1] = raster_extra[1];
    }
    if (mask & kKeepBlend) s->blend_key = blend_key;
    if (mask & kKeepDepth) {
        s->depth_key = depth_key;
        s->depth_mode = depth_mode;
    }
    if (mask & kKeepShaders) {
        s->vs_index = vs_index;
        s->ps_index = ps_index;
        s->stage_program_index = stage_program_index;
        s->vertex_format = vertex_format;
        // Samplers of these three stages travel with the shaders. The compute samplers belong to
        // the compute group below.
        for (uint32_t st : {kSamplerPixel, kSamplerVertex, kSamplerGeometry})
            std::memcpy(s->sampler_key[st], sampler_key[st], sizeof sampler_key[st]);
    }
    if (mask & kKeepCompute) {
        s->cs_index = cs_index;
        std::memcpy(s->sampler_key[kSamplerCompute], sampler_key[kSamplerCompute], sizeof sampler_key[kSamplerCompute]);
    }
    // These tables run in parallel: one index picks the texture bit, the register bit and the
    // stage. restore_state has its own copies in the same order, so a change here must be made
    // there as well.
    static constexpr uint32_t kTextureBits[4] = {kKeepVertexTextures, kKeepPixelTextures, kKeepGeometryTextures,
                                                 kKeepComputeTextures};
    static constexpr uint32_t kRegisterBits[4] = {kKeepVertexRegisters, kKeepPixelRegisters, kKeepGeometryRegisters,
                                                  kKeepComputeRegisters};
    static constexpr uint32_t kStages[4] = {kBindVertex, kBindPixel, kBindGeometry, kBindCompute};
    for (uint32_t i = 0; i < 4; ++i) {
        if (mask & kTextureBits[i]) std::memcpy(s->texture_handle[kStages[i]], texture_handle[kStages[i]], sizeof texture_handle[0]);
        if (mask & kRegisterBits[i]) {
            std::memcpy(s->register_view[kStages[i]], register_view[kStages[i]], sizeof register_view[0]);
        }
    }
    if (mask & kKeepUnorderedAccess) std::memcpy(s->uav, uav, sizeof uav);
}

// Stores color_count as it is, including the -1 of a depth-only binding; restore_state_and_targets
// turns that back into a request for 0 colours. The handles and the depth pointer are copied as
// they stand, so the targets must still exist at the restore.
void cgs_device_context::save_state_and_targets(cgs_state_snapshot* s, uint32_t mask) const {
    save_state(s, mask);
    s->mask |= kSnapshotHasTargets;
    s->color_count = color_count;
    std::memcpy(s->color_target, color_target, sizeof color_target);
    s->depth_target = depth_target;
}

// Puts back the groups named in s.mask on top of the current state. Draw state is written to the
// records and flagged dirty for the next draw, while register views and unordered-access views go
// to the device straight away. It must run after the targets are bound.
void cgs_device_context::restore_state(const cgs_state_snapshot& s) {
    const uint32_t mask = s.mask;
    if (mask & kKeepRaster) {
        // Bit 5 stays as the context has it now and the other bits come from the snapshot. A saved
        // 0x21 restored while the current bit is clear gives 0x01.
        raster_key = (s.raster_key & ~uint64_t{0x20}) | (raster_key & 0x20);
        raster_extra[0] = s.raster_extra[0];
        raster_extra[1] = s.raster_extra[1];
        dirty_draw |= kDcDirtyRaster;
    }
    if (mask & kKeepBlend) {
        // Bits 59 to 61 hold the number of colour targets and must match the current binding. A
        // key saved with one target and restored over three gets 3 there.
        blend_key = (s.blend_key & ~(uint64_t{7} << 59)) | uint64_t{blend_target_count & 7} << 59;
        dirty_draw |= kDcDirtyBlend;
    }
    if (mask & kKeepDepth) {
        uint64_t key = s.depth_key;
        uint32_t mode = 0;
        // Without bound depth the low six bits are replaced by table entry 3 and the mode becomes
        // 3. With read-only depth only bit 1 is cleared, so the rest of the saved key survives.
        if (!(depth_flags & kGsDepthFlagsBound)) {
            key = (key & ~0x3Full) | kDcDepthModeTable[3];
            mode = 3;
        } else if (depth_flags & kGsDepthTargetReadOnly) {
            key &= ~uint64_t{2};
        }
        // Without stencil, bit 7 is cleared and bits 8 to 23 and 32 to 63 take fixed values. Keys
        // that differ only in saved stencil settings thus become the same key.
        if (!(depth_flags & kGsDepthFlagStencil)) {
            key &= ~(uint64_t{0x80} | 0xFFFF00ull | 0xFFFFFFFF00000000ull);
            key |= 0xFFFF00ull | 0x8111811100000000ull;
        }
        depth_key = key;
        depth_mode = mode;
        dirty_draw |= kDcDirtyDepth;
    }
    if (mask & kKeepShaders) {
        vs_index = s.vs_index;
        ps_index = s.ps_index;
        stage_program_index = s.stage_program_index;
        vertex_format = s.vertex_format;
        // The next draw binds them again: a pass in between may have bound stages of its own.
        dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
        for (uint32_t st : {kSamplerPixel, kSamplerVertex, kSamplerGeometry})
            std::memcpy(sampler_key[st], s.sampler_key[st], sizeof sampler_key[st]);
    }
    if (mask & kKeepCompute) {
        cs_index = s.cs_index;
        std::memcpy(sampler_key[kSamplerCompute], s.sampler_key[kSamplerCompute], sizeof sampler_key[kSamplerCompute]);
    }
    static constexpr uint32_t kTextureBits[4] = {kKeepVertexTextures, kKeepPixelTextures, kKeepGeometryTextures,
                                                 kKeepComputeTextures};
    static constexpr uint32_t kRegisterBits[4] = {kKeepVertexRegisters, kKeepPixelRegisters, kKeepGeometryRegisters,
                                                  kKeepComputeRegisters};
    static constexpr uint32_t kStages[4] = {kBindVertex, kBindPixel, kBindGeometry, kBindCompute};
    static constexpr plat::gpu::shader_stage kDevice[4] = {plat::gpu::shader_stage::vertex, plat::gpu::shader_stage::pixel,
                                                          plat::gpu::shader_stage::geometry, plat::gpu::shader_stage::compute};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t st = kStages[i];
        if (mask & kTextureBits[i]) {
            for (uint32_t slot = 0; slot < 16; ++slot) {
                const uint32_t h = s.texture_handle[st][slot];
                // A saved 0 leaves the slot as the reset left it. A texture now bound for writing
                // is skipped, since the device cannot read and write the same texture in one draw.
                if (h == 0 || is_bound_target(h)) continue;
                bind_texture(st, slot, h);
            }
        }
        if (mask & kRegisterBits[i]) {
            for (uint32_t r = 0; r < 8; ++r) {
                // Compares with the record to save device calls, so the record must match what the
                // device holds. Unlike the textures above, a saved null is written through and
                // unbinds the view. Register r goes to device slot 16 + r, after the sixteen
                // texture slots.
                if (register_view[st][r] == s.register_view[st][r]) continue;
                register_view[st][r] = s.register_view[st][r];
                plat::gpu::shader_resource_view* v = register_view[st][r];
                if (immediate != nullptr) immediate->set_shader_resources(kDevice[i], 16 + r, 1, &v);
            }
        }
    }
    // All eight views are sent in one call if any of them differs.
    if ((mask & kKeepUnorderedAccess) && std::memcmp(uav, s.uav, sizeof uav) != 0) {
        std::memcpy(uav, s.uav, sizeof uav);
        if (immediate != nullptr) immediate->cs_set_unordered_access_views(0, 8, uav, nullptr);
    }
}

// Targets go first, with a keep mask of 0, because setting them resets the state that
// restore_state then fills in. A snapshot taken with nothing bound leaves the present targets in
// place.
void cgs_device_context::restore_state_and_targets(const cgs_state_snapshot& s) {
    if ((s.mask & kSnapshotHasTargets) && (s.color_count != 0 || s.depth_target != nullptr))
        set_render_targets(s.color_target, s.color_count < 0 ? 0 : s.color_count, s.depth_target, 0);
    restore_state(s);
}

// Keeps no snapshot, so callers start from reset state. Size and depth flags are overwritten after
// bind_targets, which sets its own, and before the viewport reset, which reads the size.
void cgs_device_context::bind_swap_target(const cgs_swap_target& t) {
    const cgs_target_binding binding{t.handle, 0};
    release_targets(false);
    bind_targets(&binding, 1, nullptr, 0, nullptr);  // resets every state record after the binding
    target_size[0] = t.width;
    target_size[1] = t.height;
    // Bit 1 of the flags takes precedence over bit 0: flags of 3 give 0xC0000, just as 2 does.
    depth_flags = (t.flags & 2) ? 0xC0000u : ((t.flags & 1) ? 0x40000u : 0u);
    dc_targets::reset_viewports_to_target(this);
    set_viewport_constants(viewport_scale[0], viewport_scale[1], 0.0f, 0.0f);
}

// A read-only depth target does not count as bound, since it may be sampled while it is used for
// testing. The display marker is ruled out before d->texture is read, and handle 0 does not match
// a depth surface without a texture.
bool cgs_device_context::is_bound_target(uint32_t handle) const {
    for (int32_t i = 0; i < color_count; ++i)
        if (color_target[i].handle == handle) return true;
    const cgs_render_surface* d = depth_target;
    return d != nullptr && d != kDcDisplayDepth && !(depth_flags & kGsDepthTargetReadOnly) && d->texture == handle &&
           handle != 0;
}

// Mask bit 1 is colour, 2 depth, 4 stencil and 8 the unordered-access views. Bits the current
// binding cannot serve are dropped first, so a caller may ask for more than is bound. Colour has
// red in its low byte: 0xFF0000FF clears to opaque red.
void cgs_device_context::clear(uint32_t mask, uint32_t colour, uint32_t stencil) {
    if (!(depth_flags & kGsDepthFlagsBound) || (depth_flags & (kGsDepthTargetReadOnly | kGsDepthFlagOther)))
        mask &= ~2u;
    if (!(depth_flags & kGsDepthFlagStencil)) mask &= ~4u;
    if (color_count < 0) mask &= ~9u;
    // Reversed depth has its far plane at 0, so that is its cleared value.
    const float depth = (depth_flags & kGsDepthFlagReversed) ? 0.0f : 1.0f;
    const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f};
    // The unordered-access targets take the clear in place of the colour targets.
    if (mask & 8) {
        if (immediate != nullptr) gs_clear_bound_unordered(immediate, rgba);
        mask &= ~9u;
    }
    if (immediate != nullptr) {
        if (mask & 1) gs_clear_bound_colours_one(immediate, rgba);
        // Depth and stencil asked for together are cleared in a single call. Stencil is cut to its
        // low eight bits.
        if ((mask & 6) == 6)
            gs_clear_bound_depth_stencil(immediate, depth, static_cast<uint8_t>(stencil));
        else if (mask & 2)
            gs_clear_bound_depth(immediate, depth);
        else if (mask & 4)
            gs_clear_bound_stencil(immediate, static_cast<uint8_t>(stencil));
    }
    // Runs even when no clear was left to do or there is no device, so the effect on the shader
    // state does not depend on what was bound.
    reset_shaders();
}

int32_t cgs_device_context::copy_texture(uint32_t destination, uint32_t source, uint32_t destination_sub,
                                         uint32_t source_sub, uint32_t flags) {
    cgs_gpu_texture* to = cgs_texture_get_gpu(destination);
    const cgs_gpu_texture* from = cgs_texture_get_gpu(source);
    if (immediate == nullptr || to == nullptr || from == nullptr) return kGsFail;
    // Only a copy out of a bound colour target waits for the unbind; flag 1 (copy now) and flag 4 (no
    // deferral test) run it at once, and a bound depth texture is read at once too.
    bool out_of_colour_target = false;
    // Only the handle is compared, so a copy from any sub index of a bound texture counts as
    // coming out of the target.
    for (int32_t i = 0; i < color_count; ++i)
        if (color_target[i].handle == source) out_of_colour_target = true;
    // A queued copy has not happened when this returns; the destination changes once
    // release_targets flushes the queue. The request holds plain texture pointers, so both
    // textures must last until then. Note the order: the request puts the source first,
    // copy_texture_now the destination.
    if (!(flags & 1) && !(flags & 4) && out_of_colour_target)
        return gs_copy_queue_push(this, gs_copy_request{from, to, source_sub, destination_sub});
    return copy_texture_now(destination, destination_sub, source, source_sub);
}

// Fills the viewport and scissor records, then sends them to the device. Null rectangles mean the
// whole target, null clips make the scissor the clamped viewport, and null offsets leave the
// stored offsets unchanged. A count of 0 is treated as 1.
void cgs_device_context::set_viewports(const gs_rect* rects, const gs_rect* clips, const float (*offsets)[2],
                                       uint32_t count) {
    count = std::clamp<uint32_t>(count, 1, 4);
    const int32_t width = static_cast<int32_t>(target_size[0]);
    const int32_t height = static_cast<int32_t>(target_size[1]);
    for (uint32_t i = 0; i < count; ++i) {
        const gs_rect r = rects != nullptr ? rects[i] : gs_rect{0, 0, width, height};
        viewports[i] = r;  // kept as given; only the scissor is clamped
        if (offsets != nullptr) {
            viewport_offsets[i][0] = offsets[i][0];
            viewport_offsets[i][1] = offsets[i][1];
        }
        // The viewport clamped to the target, and the scissor clamped into that.
        gs_rect v{dc_targets::clamp_to(r.left, 0, width), dc_targets::clamp_to(r.top, 0, height),
                  dc_targets::clamp_to(r.right, 0, width), dc_targets::clamp_to(r.bottom, 0, height)};
        // On a 1280 by 720 target, a viewport from -10 to 1300 across is first clamped to 0 and
        // 1280. A clip from 100 to 2000 then becomes 100 to 1280. A viewport wholly outside the
        // target ends as an empty scissor.
        if (clips != nullptr) {
            const gs_rect& c = clips[i];
            v = gs_rect{dc_targets::clamp_to(c.left, v.left, v.right), dc_targets::clamp_to(c.top, v.top, v.bottom),
                        dc_targets::clamp_to(c.right, v.left, v.right), dc_targets::clamp_to(c.bottom, v.top, v.bottom)};
        }
        scissors[i] = v;
    }
    // Slots beyond count are emptied so that no rectangle from an earlier, larger call remains in
    // the records.
    for (uint32_t i = count; i < 4; ++i) {
        viewports[i] = gs_rect{};
        scissors[i] = gs_rect{};
    }
    viewport_count = count;
    // The scale comes from the first viewport as given, not from its clamped scissor, so it can be
    // larger than the target.
    const float vw = static_cast<float>(viewports[0].right - viewports[0].left);
    const float vh = static_cast<float>(viewports[0].bottom - viewports[0].top);
    viewport_scale[0] = vw;
    viewport_scale[1] = vh;
    viewport_scale[2] = vw != 0.0f ? 1.0f / vw : 0.0f;
    viewport_scale[3] = vh != 0.0f ? 1.0f / vh : 0.0f;
    if (immediate != nullptr) {
        gs_set_viewports_from_rects(immediate, viewports, count, viewport_offsets, false);
        gs_set_scissor_rects(immediate, scissors, count);
    }
    // set_render_targets and bind_swap_target make their own call to this with the real size
    // afterwards or instead, so the order of the calls decides which values stand.
    set_viewport_constants(FLT_MAX, FLT_MAX, float(viewports[0].left), float(viewports[0].top));
}

}  // namespace vqd
