/*
 * Sizes, creates, releases and runs the screen passes: two kinds of anti-aliasing, ambient
 * occlusion and sharpening. Recording calls put texture handles into packets, and the gs_execute_*
 * functions later draw or dispatch from them on the device context. Creation and execution share
 * g_postfx, which holds settings, textures, buffers, shader handles and ready flags; a pass whose
 * resource set is not ready is skipped. Settings have to be stored before gs_create_postfx_targets
 * runs, because the pass textures are sized by render_scale, while the area a pass covers comes
 * from temp_render_scale at execution.
 */
#include "engine/gs/post_process.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/gs/cb_pool.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/compute_shader.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/user_draw.h"
#include "platform/gpu/device.h"

namespace Brix {

// Both flags mirror the ready state of their resource set outside g_postfx: creation sets them
// once the set is complete, and release clears them.
uint8_t cas_available = 0;
uint8_t AmbientOcclusionAvailable = 0;

}  // namespace Brix

namespace vqd {

gs_postfx_state g_postfx;

namespace {
namespace post_process_impl {


constexpr uint32_t kFullScreenVertexShader = 7;
// Packet state passes slot keys 1 to 7, 11 and 17 to 21 for its constant buffers; this one lies
// outside those.
constexpr uint32_t kAssaoConstantSlotKey = 16;
// Sampler-override entries of the ASSAO passes: point and clamped in sampler slot 0 (prepare depths),
// point and mirrored in slot 2 with point and clamped in slot 3 (generate), linear and clamped in slot 1
// (apply).
constexpr uint32_t kAssaoPointClampSlot0 = 0x16D80;
// Bits 0-3 are the sampler slot and bits 4-19 the sampler word: 0x14902 is slot 2 with word
// 0x1490, whose U and V fields (bits 3-5 and 6-8) are both 2, mirror. The clamped entries hold 3
// there. None of them borders, so the colour index bits are zero.
constexpr uint32_t kAssaoPointMirrorSlot2 = 0x14902;
constexpr uint32_t kAssaoPointClampSlot3 = 0x16D83;
constexpr uint32_t kAssaoLinearClampSlot1 = 0x16DF1;

// ---- resources

uint32_t make_texture(uint32_t width, uint32_t height, uint32_t format, uint32_t mips, const char* name) {
    if (width == 0 || height == 0) return 0;
    const int32_t id = gs_create_render_texture(width, height, nullptr, format, mips, name);
    // Handles are the texture id plus one, which leaves 0 free to mean no texture: id 0 becomes
    // handle 1, and a failed creation (negative id) becomes 0.
    return id < 0 ? 0 : uint32_t(id) + 1;
}

// A texture a pass writes through an unordered-access view and later passes sample: render textures
// are made for render-target and shader-resource use alone, so this one is made with both views itself.
// A device that cannot write the format through a typed view (the blue-first 8-bit layout often) gets
// the fallback format, of the same four 8-bit channels, when there is one; that suits only textures
// nothing copies into or out of, whose channel order only their own shaders see.
uint32_t make_uav_texture(uint32_t width, uint32_t height, uint32_t format, uint32_t fallback, const char* name) {
    if (width == 0 || height == 0) return 0;
    if (!gs_check_uav_texture_format(width, height, 1, format, 0)) {
        if (fallback == 0 || !gs_check_uav_texture_format(width, height, 1, fallback, 0)) return 0;
        format = fallback;
    }
    const uint32_t handle = cgs_texture_create(2, width, height, 0, 1, format, kGsKindReadWrite, cgs_texture_unique_key(),
                                               0, nullptr, nullptr, false);
    // A texture without a GPU object or a write view is of no use to the compute passes, so it is
    // given back and the caller gets the same 0 as for a failed creation.
    cgs_gpu_texture* g = handle != 0 ? cgs_texture_get_gpu(handle) : nullptr;
    if (g == nullptr || cgs_gpu_texture_create_uav(g, g, 0, 0, 1) < 0) {
        if (handle != 0) gs_release_texture(int32_t(handle) - 1);
        return 0;
    }
    gs_set_debug_name(g->resource, name);
    return handle;
}

// Zeroing the handle through the reference makes a second drop do nothing and lets later checks
// see that the texture is gone. The release call takes the zero-based id, hence the minus one.
void drop_texture(uint32_t& handle) {
    if (handle != 0) gs_release_texture(int32_t(handle) - 1);
    handle = 0;
}

// A count of zero, which gs_postfx_compute_sizes yields for very small frames, returns null, and
// the set the buffer belongs to is then treated as incomplete.
void* make_buffer(uint32_t count, uint32_t element, uint32_t kind, const void* data) {
    if (count == 0) return nullptr;
    return cgs_rw_buffer_create(count, element, kind, 0, data);
}

void drop_buffer(void*& b) {
    if (b != nullptr) cgs_rw_buffer_release(static_cast<cgs_rw_buffer*>(b));
    b = nullptr;
}

// The floor of 1 percent keeps an unset or negative setting from giving a zero or negative factor.
// This scale sizes the pass textures; temp_scale sizes what a pass covers when it runs.
float applied_scale() { return float(std::max(g_postfx.settings.render_scale, 1)) / 100.0f; }
float temp_scale() { return float(std::max(g_postfx.settings.temp_render_scale, 1)) / 100.0f; }

// The base size, taken from the render size when unset (at least 800 x 600) and stored.
void settle_post_size() {
    if (g_render.post_size[0] == 0) g_render.post_size[0] = uint32_t(std::max(g_render.render_size[0], 800.0f));
    if (g_render.post_size[1] == 0) g_render.post_size[1] = uint32_t(std::max(g_render.render_size[1], 600.0f));
}

// ---- device helpers

plat::gpu::unordered_access_view* texture_uav(uint32_t handle) {
    const cgs_gpu_texture* g = handle != 0 ? cgs_texture_get_gpu(handle) : nullptr;
    return g != nullptr ? g->uav : nullptr;
}
plat::gpu::shader_resource_view* texture_srv(uint32_t handle) {
    const cgs_gpu_texture* g = handle != 0 ? cgs_texture_get_gpu(handle) : nullptr;
    return g != nullptr ? g->views[0] : nullptr;
}
plat::gpu::unordered_access_view* buffer_uav(void* b) {
    return b != nullptr ? static_cast<cgs_rw_buffer*>(b)->inner.unordered_view : nullptr;
}
plat::gpu::buffer* buffer_of(void* b) { return b != nullptr ? static_cast<cgs_rw_buffer*>(b)->inner.buffer : nullptr; }

void bind_compute(cgs_device_context* dc, uint32_t handle) {
    const cgs_compute_shader* cs = gs_compute_shader_get(handle);
    dc->immediate->set_shader(plat::gpu::shader_stage::compute, cs != nullptr ? cs->shader.shader : nullptr);
    // The state cache's own compute binding is no longer what the device holds.
    dc->applied_cs_index = ~0u;
    dc->dirty_compute |= kDcDirtyComputeShader;
}

void bind_uav(cgs_device_context* dc, uint32_t slot, plat::gpu::unordered_access_view* view, uint32_t initial_count) {
    dc->immediate->cs_set_unordered_access_views(slot, 1, &view, &initial_count);
}

void bind_cs_texture(cgs_device_context* dc, uint32_t slot, uint32_t handle) {
    plat::gpu::shader_resource_view* v = texture_srv(handle);
    dc->immediate->set_shader_resources(plat::gpu::shader_stage::compute, slot, 1, &v);
}

// The targets, and when given an unordered-access view for the pixel passes in the slot after them.
void bind_targets(cgs_device_context* dc, const uint32_t* handles, uint32_t count, uint32_t sub = 0,
                  plat::gpu::unordered_access_view* uav = nullptr) {
    // There is room for four targets, so count must not exceed 4. The same sub goes to all of
    // them: its low part is the mip level (1 to 3 in the depth mips), and the array slice starts
    // at bit 8.
    cgs_target_binding b[4];
    for (uint32_t i = 0; i < count; ++i) b[i] = {handles[i], sub};
    dc->set_render_targets(b, int32_t(count), nullptr, 0, uav != nullptr ? 1u : 0u, &uav);
}

// Sets up a full-screen pass with the shared vertex shader. The pixel shader's index is the upper
// half of the handle, so 0x00120003 selects 0x12. The indices it replaces are not saved.
void set_pixel_shader(cgs_device_context* dc, uint32_t handle) {
    dc->vs_index = kFullScreenVertexShader;
    dc->stage_program_index = 0;
    dc->ps_index = uint16_t(handle >> 16);
    dc->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram;
}

// The pixel stage's sampler-override list of a pass: the given entries (bits 0-3 name the slot).
void set_pixel_overrides(cgs_device_context* dc, std::initializer_list<uint32_t> entries) {
    // Built from an empty list, so entries of an earlier pass do not linger. {0x14902, 0x16D83}
    // gives count 2 and slot mask 0xC (slots 2 and 3); the hash is taken last, when the contents
    // are final.
    gs_sampler_set list{};
    for (uint32_t e : entries) {
        list.words[list.count++] = e;
        list.slot_mask = uint16_t(list.slot_mask | 1u << (e & 15));
    }
    list.rehash();
    dc->override_list[kSamplerPixel] = list;
    dc->dirty_draw |= kDcDirtyPixelOverrides;
}

// The list the packets of the executing thread keep, back once a pass of its own is done.
void restore_pixel_overrides(cgs_device_context* dc) {
    // Nothing is saved beforehand: the list is taken again from the one gs_apply_packet_state
    // maintains, so the fallback to slot 0 has to match the one there.
    const uint32_t slot = gs_execution_slot();
    dc->override_list[kSamplerPixel] = g_render.sampler_overrides[slot < kExecutionSlotCount ? slot : 0];
    dc->dirty_draw |= kDcDirtyPixelOverrides;
}

// A full-screen quad of (w, h) as a four-vertex strip of 12-byte vertices.
void full_screen_quad(cgs_device_context* dc, float w, float h) {
    auto* v = static_cast<float*>(gs_dc_begin_strip4(dc, 12));
    // Without vertex space the quad is dropped, and the strip is not ended.
    if (v == nullptr) return;
    // The corner order (0,0), (w,0), (0,h), (w,h) lets the strip's two triangles share the
    // diagonal from (w,0) to (0,h).
    const float corners[12] = {0, 0, 0, w, 0, 0, 0, h, 0, w, h, 0};
    std::memcpy(v, corners, sizeof corners);
    gs_dc_end_strip4(dc);
}

// ---- half precision: the usual base and shift tables over sign and exponent.
struct half_tables {
    // Indexed by the float's top nine bits, sign and exponent. The half is base plus the mantissa
    // moved right by shift, so the cases are settled here once and the conversion needs no
    // branches.
    uint16_t base[512];
    uint8_t shift[512];
    half_tables() {
        for (int i = 0; i < 256; ++i) {
            const int e = i - 127;
            uint16_t b;
            uint8_t s;
            // Below the smallest half subnormal: a shift of 24 discards the 23-bit mantissa whole,
            // leaving a signed zero.
            if (e < -24) {
                b = 0x0000, s = 24;
            } else if (e < -14) {
                // Half subnormals: the float's implicit leading one becomes an explicit bit in
                // base. For e = -15 the base is 0x200 and the shift 14; for e = -24 they are 1 and
                // 23.
                b = uint16_t(0x0400 >> (-e - 14)), s = uint8_t(-e - 1);
            } else if (e <= 15) {
                b = uint16_t((e + 15) << 10), s = 13;
            } else if (e < 128) {
                // Finite but too large for a half: the mantissa is discarded, so the result is
                // infinity and not a NaN.
                b = 0x7C00, s = 24;
            } else {
                // Exponent 128 is infinity or NaN. Keeping the upper mantissa bits leaves infinity
                // at 0x7C00 and turns the quiet NaN 0x7FC00000 into 0x7E00.
                b = 0x7C00, s = 13;
            }
            base[i] = b, base[i | 0x100] = uint16_t(b | 0x8000);
            shift[i] = s, shift[i | 0x100] = s;
        }
    }
};

}  // namespace post_process_impl
}  // namespace

namespace ppi = post_process_impl;

// Surplus mantissa bits are cut off, not rounded. For -0.125 (0xBE000000) the index is 0x17C, the
// base 0xB000, and the mantissa adds nothing. The tables are built on the first call.
uint16_t gs_float_to_half(float value) {
    static const ppi::half_tables tables;
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t index = (f >> 23) & 0x1FF;
    return uint16_t(tables.base[index] + ((f & 0x007FFFFF) >> tables.shift[index]));
}

// At 1920 x 1080 and scale 1 the edge texture is 960 x 1080 and the list heads 960 x 540, with
// 518400 shape candidates, 2073600 blend items and 345600 blend locations. Fractions are cut off
// on conversion.
gs_postfx_sizes gs_postfx_compute_sizes(uint32_t width, uint32_t height, float scale, int32_t cas_type) {
    gs_postfx_sizes s{};
    s.width = width, s.height = height;
    const float ws = float(width) * scale, hs = float(height) * scale;
    s.scaled_width = uint32_t(ws), s.scaled_height = uint32_t(hs);
    s.edges_width = uint32_t(ws / 2.0f), s.edges_height = uint32_t(hs);
    // The added one rounds odd sizes up: a scaled width of 5 gives 3 list heads but 2 edge
    // columns.
    s.heads_width = uint32_t((ws + 1.0f) / 2.0f), s.heads_height = uint32_t((hs + 1.0f) / 2.0f);
    s.pixels = uint32_t(ws * hs);
    s.shape_candidates = s.pixels / 4;
    s.blend_items = 2 * (s.pixels / 2);
    s.blend_locations = (s.pixels + 3) / 6;
    // Rounded up in the same way as half_w and half_h in gs_assao_update_constants, so the texel
    // sizes computed there fit these textures when both scales are equal.
    s.half_width = (s.scaled_width + 1) / 2, s.half_height = (s.scaled_height + 1) / 2;
    // The sharpening result is as large as the frame it sharpens, in every mode.
    (void)cas_type;
    s.cas_width = s.scaled_width;
    s.cas_height = s.scaled_height;
    return s;
}

// Stores values without touching resources: a new render_scale or sharpness reaches the textures
// and constants when gs_create_postfx_targets next runs, while the anti-aliasing type is read when
// a packet executes.
void gs_postfx_set_settings(const gs_postfx_settings& settings) {
    g_postfx.settings = settings;
    g_postfx.aa_disabled = settings.anti_aliasing_type == 0 ? 1 : 0;
}

void gs_postfx_set_temp_render_scale(int32_t percent) { g_postfx.settings.temp_render_scale = percent; }

// The ready flag guards the release, so a partly built set has to be flagged ready before this
// call, as gs_create_postfx_targets does.
void gs_release_cmaa_resources() {
    if (g_postfx.cmaa_ready == 0) return;
    for (uint32_t& t : g_postfx.cmaa_textures) ppi::drop_texture(t);
    for (void*& b : g_postfx.cmaa_buffers) ppi::drop_buffer(b);
    g_postfx.cmaa_ready = 0;
}

void gs_release_assao_resources() {
    if (g_postfx.assao_ready == 0) return;
    ppi::drop_texture(g_postfx.assao_normals);
    for (uint32_t& t : g_postfx.assao_ping_pong) ppi::drop_texture(t);
    ppi::drop_texture(g_postfx.assao_results);
    // The level views go before the half-depth textures they were created from.
    for (auto& levels : g_postfx.assao_half_depth_levels)
        for (uint32_t& t : levels) ppi::drop_texture(t);
    for (uint32_t& t : g_postfx.assao_half_depths) ppi::drop_texture(t);
    g_postfx.assao_ready = 0;
    Brix::AmbientOcclusionAvailable = 0;
}

void gs_release_cas_resources() {
    if (g_postfx.cas_ready == 0) return;
    ppi::drop_texture(g_postfx.cas_result);
    if (g_postfx.cas_constants != nullptr) cgs_constant_buffer_release(static_cast<cgs_constant_buffer*>(g_postfx.cas_constants));
    g_postfx.cas_constants = nullptr;
    g_postfx.cas_ready = 0;
    Brix::cas_available = 0;
}

// Afterwards the ready flags and the FXAA handle are zero, so anti-aliasing, ambient occlusion and
// sharpening packets that run later do nothing until the targets are made again.
void gs_release_postfx_targets() {
    gs_wait_frame_done();  // the frame in flight still composes the display texture
    gs_release_cmaa_resources();
    gs_release_assao_resources();
    gs_release_cas_resources();
    ppi::drop_texture(g_postfx.fxaa_target);
    ppi::drop_texture(g_render.display_texture);
}

// Can be called again after a change of size or settings, since the old resources are released
// before their successors are made. Without a context it returns with the existing targets
// untouched.
void gs_create_postfx_targets() {
    if (g_gs_context == nullptr) return;
    gs_wait_frame_done();  // the frame in flight still composes the display texture being replaced
    // Fills post_size where it is unset; the sizes below and gs_cas_setup further down both read
    // it.
    ppi::settle_post_size();
    const float s = ppi::applied_scale();
    const gs_postfx_sizes z = gs_postfx_compute_sizes(g_render.post_size[0], g_render.post_size[1], s,
                                                      g_postfx.settings.cas_type);
    g_postfx.sizes = z;

    ppi::drop_texture(g_render.display_texture);
    // The display texture has the unscaled size, while the pass textures follow render_scale.
    g_render.display_texture = ppi::make_texture(z.width, z.height, kPostFormatRgba8, 1, "<display>");
    ppi::drop_texture(g_postfx.fxaa_target);
    g_postfx.fxaa_target = ppi::make_texture(z.scaled_width, z.scaled_height, kPostFormatBgra8, 1, "<fxaa>");

    // A set is ready only when every one of its resources could be made.
    gs_release_cmaa_resources();
    // Starts at 1 and is ANDed with the outcome for each texture and buffer below, so a single
    // failure leaves 0.
    g_postfx.cmaa_ready = 1;
    // Every CMAA2 texture is written by a compute pass through its view: the edges and the list heads by
    // the edge detection, the result by the deferred colour apply.
    g_postfx.cmaa_textures[0] = ppi::make_uav_texture(z.edges_width, z.edges_height, kPostFormatEdges, 0, "<wokingEdges>");
    g_postfx.cmaa_textures[1] = ppi::make_uav_texture(z.heads_width, z.heads_height, kPostFormatListHeads, 0,
                                                   "<workingDeferredBlendItListHeads>");
    g_postfx.cmaa_textures[2] =
        ppi::make_uav_texture(z.scaled_width, z.scaled_height, kPostFormatResult, 0, "<cmaa_result>");
    // Initial contents of the indirect dispatch arguments: zero groups until a compute pass has
    // written counts.
    static const uint32_t kZeroArgs[16] = {};
    g_postfx.cmaa_buffers[0] = ppi::make_buffer(z.shape_candidates, 4, kPostBufferFlags, nullptr);
    g_postfx.cmaa_buffers[1] = ppi::make_buffer(z.blend_items, 8, kPostBufferFlags, nullptr);
    g_postfx.cmaa_buffers[2] = ppi::make_buffer(z.blend_locations, 4, kPostBufferFlags, nullptr);
    g_postfx.cmaa_buffers[3] = ppi::make_buffer(16, 4, kPostBufferArgsFlags, kZeroArgs);
    for (uint32_t t : g_postfx.cmaa_textures) g_postfx.cmaa_ready &= t != 0 ? 1u : 0u;
    for (void* b : g_postfx.cmaa_buffers) g_postfx.cmaa_ready &= b != nullptr ? 1u : 0u;
    if (g_postfx.cmaa_ready == 0) {
        // Raised again just to get past the guard in gs_release_cmaa_resources; with 0 it would
        // return at once, and the resources that did get made would stay allocated.
        g_postfx.cmaa_ready = 1;
        gs_release_cmaa_resources();
    }

    gs_release_assao_resources();
    g_postfx.assao_ready = 1;
    g_postfx.assao_normals = ppi::make_uav_texture(z.scaled_width, z.scaled_height, kPostFormatBgra8, kPostFormatRgba8,
                                                   "assao_normals");
    for (uint32_t& t : g_postfx.assao_ping_pong) t = ppi::make_texture(z.half_width, z.half_height, kPostFormatAoPingPong, 1, "");
    // Four slices, one for each generate pass. This creation call does not go through
    // make_texture, so the zero-size test is made here.
    g_postfx.assao_results = z.half_width != 0 && z.half_height != 0
                                 ? gs_render_texture_create_array(z.half_width, z.half_height, 4, kPostFormatAoPingPong,
                                                                  cgs_texture_unique_key(), 0, 0)
                                 : 0;
    for (uint32_t i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "assao_halfDepthsMipViews%u", i);
        g_postfx.assao_half_depths[i] = ppi::make_texture(z.half_width, z.half_height, kPostFormatHalfDepth, 4, name);
        // The depth mips read the level above the one they draw, and only that level.
        for (uint32_t level = 0; level < 3; ++level)
            g_postfx.assao_half_depth_levels[i][level] =
                g_postfx.assao_half_depths[i] != 0
                    ? gs_render_texture_create_level_view(g_postfx.assao_half_depths[i], level, 0, cgs_texture_unique_key())
                    : 0;
    }
    g_postfx.assao_ready &= g_postfx.assao_normals != 0 && g_postfx.assao_results != 0 ? 1u : 0u;
    for (uint32_t t : g_postfx.assao_ping_pong) g_postfx.assao_ready &= t != 0 ? 1u : 0u;
    for (uint32_t t : g_postfx.assao_half_depths) g_postfx.assao_ready &= t != 0 ? 1u : 0u;
    for (const auto& levels : g_postfx.assao_half_depth_levels)
        for (uint32_t t : levels) g_postfx.assao_ready &= t != 0 ? 1u : 0u;
    if (g_postfx.assao_ready == 0) {
        g_postfx.assao_ready = 1;
        gs_release_assao_resources();
    }
    Brix::AmbientOcclusionAvailable = g_postfx.assao_ready != 0 ? 1 : 0;

    // Has to run before the copies below, which take cas_const0 and cas_const1 as it leaves them.
    gs_cas_setup(g_postfx.settings.cas_sharpness, g_postfx.settings.cas_type);
    gs_release_cas_resources();
    g_postfx.cas_result = ppi::make_uav_texture(z.cas_width, z.cas_height, kPostFormatResult, 0, "<csa_result>");
    uint32_t constants[8];
    // The two four-word constants go in back to back. gs_cas_setup by itself does not refresh the
    // buffer made from them, so calling it alone does not change the sharpening.
    std::memcpy(constants, g_postfx.cas_const0, 16);
    std::memcpy(constants + 4, g_postfx.cas_const1, 16);
    g_postfx.cas_constants = cgs_constant_buffer_create(32, 1056, 0, constants);
    g_postfx.cas_ready = 1;
    // Ready was raised just before, so when one of the pair is missing the release gets past its
    // guard, frees the other and clears the flag.
    if (g_postfx.cas_result == 0 || g_postfx.cas_constants == nullptr) gs_release_cas_resources();
    Brix::cas_available = g_postfx.cas_ready != 0 ? 1 : 0;
}

// Compares areas, not sides: 960 x 540 to 1920 x 1080 is exactly 4 and passes. A zero input area
// gives infinity or NaN, and both fail the comparison.
bool gs_cas_supports_scaling(float input_width, float input_height, float output_width, float output_height) {
    return (output_width * output_height) / (input_width * input_height) <= 4.0f;
}

void gs_cas_setup_constants(uint32_t const0[4], uint32_t const1[4], float sharpness, float in_w, float in_h,
                            float out_w, float out_h) {
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    const0[0] = bits(in_w * (1.0f / out_w));
    const0[1] = bits(in_h * (1.0f / out_h));
    const0[2] = bits(0.5f * in_w * (1.0f / out_w) - 0.5f);
    const0[3] = bits(0.5f * in_h * (1.0f / out_h) - 0.5f);
    const float t = std::clamp(sharpness, 0.0f, 1.0f);
    // Sharpness 0 gives -1/8 and sharpness 1 gives -1/5; the clamp keeps the divisor between 5 and
    // 8, away from zero.
    const float sharp = -1.0f / (8.0f + (5.0f - 8.0f) * t);
    const1[0] = bits(sharp);
    // The same value again as a half in the low 16 bits, with a half zero above it: sharpness 0
    // gives 0x0000B000.
    const1[1] = uint32_t(gs_float_to_half(sharp)) | uint32_t(gs_float_to_half(0.0f)) << 16;
    const1[2] = bits(8.0f * in_w * (1.0f / out_w));
    const1[3] = 0;
}

// Reads post_size and render_scale from the globals, so both must be settled first. The returned
// mode is 0 for type 0, otherwise 2 below 100 percent and 1 from there up; it has no influence on
// the constants.
int32_t gs_cas_setup(float sharpness, int32_t cas_type) {
    const float b = ppi::applied_scale();
    const int32_t mode = cas_type == 0 ? 0 : (g_postfx.settings.render_scale < 100 ? 2 : 1);
    // Input and output are the frame at the applied scale: the result texture and the dispatch cover the
    // same size, so the constants must describe it too.
    const float w = float(g_render.post_size[0]) * b, h = float(g_render.post_size[1]) * b;
    gs_cas_setup_constants(g_postfx.cas_const0, g_postfx.cas_const1, sharpness, w, h, w, h);
    return mode;
}

void gs_assao_update_constants(gs_assao_constants* c, const gs_assao_settings& s, uint32_t width, uint32_t height,
                               const float* p, int32_t pass) {
    std::memset(c, 0, sizeof *c);
    // Each halving rounds up, so an odd size keeps its last row or column: 1920 x 1080 gives 960 x
    // 540 and then 480 x 270.
    const uint32_t half_w = (width + 1) / 2, half_h = (height + 1) / 2;
    const uint32_t quarter_w = (half_w + 1) / 2, quarter_h = (half_h + 1) / 2;
    // A zero size gives 0 rather than infinity.
    auto rcp = [](uint32_t v) { return v != 0 ? 1.0f / float(v) : 0.0f; };
    c->viewport_pixel_size[0] = rcp(width), c->viewport_pixel_size[1] = rcp(height);
    c->half_viewport_pixel_size[0] = rcp(half_w), c->half_viewport_pixel_size[1] = rcp(half_h);
    c->quarter_res_pixel_size[0] = rcp(quarter_w), c->quarter_res_pixel_size[1] = rcp(quarter_h);
    c->viewport_2x_pixel_size[0] = 2.0f * c->viewport_pixel_size[0];
    c->viewport_2x_pixel_size[1] = 2.0f * c->viewport_pixel_size[1];
    c->viewport_2x_pixel_size_quarter[0] = 0.25f * c->viewport_2x_pixel_size[0];
    c->viewport_2x_pixel_size_quarter[1] = 0.25f * c->viewport_2x_pixel_size[1];

    // Depth unpacking from the projection's [3][2] and [2][2]; the addend's sign follows the multiplier's.
    const float mul = -p[3 * 4 + 2];
    float add = p[2 * 4 + 2];
    // With p[14] = -0.1 and p[10] = -1 the multiplier is 0.1, and the addend flips from -1 to 1.
    if (mul * add < 0.0f) add = -add;
    c->depth_unpack[0] = mul, c->depth_unpack[1] = add;
    const float tan_x = p[0] != 0.0f ? 1.0f / p[0] : 0.0f;
    const float tan_y = p[5] != 0.0f ? 1.0f / p[5] : 0.0f;
    c->camera_tan_half_fov[0] = tan_x, c->camera_tan_half_fov[1] = tan_y;
    // Takes 0..1 screen coordinates to view-space slopes: u runs from -tan_x to tan_x, while v
    // runs the other way, from tan_y at 0 to -tan_y at 1.
    c->ndc_to_view_mul[0] = 2.0f * tan_x, c->ndc_to_view_mul[1] = -2.0f * tan_y;
    c->ndc_to_view_add[0] = -tan_x, c->ndc_to_view_add[1] = tan_y;

    c->effect_radius = std::clamp(s.radius, 0.0f, 100000.0f);
    c->effect_shadow_strength = std::clamp(s.shadow_multiplier * 4.3f, 0.0f, 10.0f);
    c->effect_shadow_pow = std::clamp(s.shadow_power, 0.0f, 10.0f);
    c->effect_shadow_clamp = std::clamp(s.shadow_clamp, 0.0f, 1.0f);
    // The floor keeps equal limits from dividing by zero. The pair forms mul * distance + add,
    // which is 1 at fade_out_from and 0 at fade_out_to: limits of 50 and 300 give -0.004 and 1.2.
    const float fade_range = std::max(s.fade_out_to - s.fade_out_from, 1e-6f);
    c->effect_fade_out_mul = -1.0f / fade_range;
    c->effect_fade_out_add = s.fade_out_from / fade_range + 1.0f;
    c->effect_horizon_angle_threshold = std::clamp(s.horizon_angle_threshold, 0.0f, 1.0f);
    // The limit is 1.2 times the radius, or 1.8 times at quality 0, over tan_y. Its reciprocal is
    // stored, and a zero radius yields 0 rather than infinity.
    float near_limit = c->effect_radius * 1.2f;
    if (s.quality_level == 0) near_limit *= 1.5f;
    if (tan_y != 0.0f) near_limit /= tan_y;
    c->effect_sampling_radius_near_limit_rec = near_limit != 0.0f ? 1.0f / near_limit : 0.0f;
    c->depth_precision_offset_mod = 0.9992f;
    c->neg_rec_effect_radius = c->effect_radius != 0.0f ? -1.0f / c->effect_radius : 0.0f;
    c->load_counter_avg_divider = quarter_w * quarter_h != 0 ? 9.0f / (float(quarter_w) * float(quarter_h) * 255.0f) : 0.0f;
    c->adaptive_sample_count_limit = s.adaptive_quality_limit;
    c->inv_sharpness = std::clamp(1.0f - s.sharpness, 0.0f, 1.0f);
    c->pass_index = pass;
    // The pass number walks a 2 x 2 pixel block row by row: pass 1 is offset (1, 0), pass 2 is (0,
    // 1). The UV offset is the same step times the pixel size.
    c->pass_full_res_coord_offset[0] = pass % 2, c->pass_full_res_coord_offset[1] = pass / 2;
    c->pass_full_res_uv_offset[0] = float(pass % 2) * c->viewport_pixel_size[0];
    c->pass_full_res_uv_offset[1] = float(pass / 2) * c->viewport_pixel_size[1];
    c->detail_ao_strength = s.detail_shadow_strength;
    // Takes normals stored as 0..1 back to -1..1.
    c->normals_unpack_mul = 2.0f, c->normals_unpack_add = -1.0f;

    // Five sample rotations and scales of pass 0.
    static constexpr float kOrder[5] = {0.0f, 1.0f, 4.0f, 3.0f, 2.0f};
    // One unit of b is 18 degrees, so the order gives 0, 18, 72, 54 and 36 before the temporal
    // offset is added. The scale varies little: 0.867 for b = 0 and 0.923 for b = 4, times the
    // temporal radius factor.
    for (int i = 0; i < 5; ++i) {
        const float b = kOrder[i];
        const float angle = (b / 5.0f) * 3.14159265358979f * 0.5f + s.temporal_angle_offset;
        const float scale = (1.0f + (-1.5f + (b - 2.0f) / 5.0f) * 0.07f) * s.temporal_radius_offset;
        const float ca = std::cos(angle), sa = std::sin(angle);
        c->pattern_rot_scale[i][0] = scale * ca;
        c->pattern_rot_scale[i][1] = scale * -sa;
        c->pattern_rot_scale[i][2] = -scale * sa;
        c->pattern_rot_scale[i][3] = -scale * ca;
    }
}

// A group covers 28 x 28 pixels, and counts are rounded up so that the right and bottom borders
// are included: 1920 x 1080 needs 69 x 39.
void gs_cmaa_edge_groups(uint32_t width, uint32_t height, uint32_t groups[3]) {
    groups[0] = (width + 27) / 28;
    groups[1] = (height + 27) / 28;
    groups[2] = 1;
}

// ---- recording

void gs_anti_alias(uint32_t, uint32_t source, uint32_t target) {
    auto* p = gs_record<cpacket_cmd_aa_execute>(kPacketAaExecute);
    if (p == nullptr) return;
    p->source = source, p->target = target;
}

void gs_ambient_occlusion(uint32_t, uint32_t depth, uint32_t target, const float* projection) {
    auto* p = gs_record<cpacket_cmd_assao_execute>(kPacketAssaoExecute);
    if (p == nullptr) return;
    p->depth = depth, p->target = target;
    // Copied into the packet, so the caller's matrix need not outlive the call.
    if (projection != nullptr) std::memcpy(p->projection, projection, sizeof p->projection);
}

// Records both possible targets; gs_execute_fidelity_fx picks one of them, or neither, from the
// settings in force when the packet runs.
void gs_sharpen(uint32_t, uint32_t source, uint32_t target, uint32_t alt_target, uint32_t use_alt) {
    auto* p = gs_record<cpacket_cmd_fidelity_fx_execute>(kPacketFidelityFxExecute);
    if (p == nullptr) return;
    p->source = source, p->target = target, p->alt_target = alt_target, p->use_alt = use_alt;
}

// ---- execution

namespace {
namespace post_process_run {

// Draws the filtered source into fxaa_target and then copies the result back over the source, so
// the filter does not read the texture it is writing.
void run_fxaa(cgs_device_context* dc, const cpacket_cmd_aa_execute* p, float wr, float hr) {
    ppi::bind_targets(dc, &g_postfx.fxaa_target, 1);
    dc->bind_ps_texture(0, p->source);
    ppi::set_pixel_shader(dc, g_postfx.fxaa_shader);
    cgs_device_context::begin_event("gs::render_execute()_1: FXAA");
    ppi::full_screen_quad(dc, wr, hr);
    // Takes fxaa_target off the output before the copy reads it, and leaves the packet's target
    // bound for what follows.
    ppi::bind_targets(dc, &p->target, 1);
    dc->copy_texture(p->source, g_postfx.fxaa_target, 0, 0, 0);
    cgs_device_context::end_event();
}

void dispatch(cgs_device_context* dc, uint32_t x, uint32_t y, uint32_t z) {
    dc->apply_dispatch_state();
    dc->immediate->dispatch(x, y, z);
}

// The group counts come from the start of the argument buffer, so the argument shader has to run
// before each use.
void dispatch_indirect(cgs_device_context* dc) {
    dc->apply_dispatch_state();
    dc->immediate->dispatch_indirect(ppi::buffer_of(g_postfx.cmaa_buffers[3]), 0);
}

// Five dispatches: edges, arguments, candidates, arguments again, colour apply. They hand results
// on through the shared textures and buffers, so the order is fixed. The result ends in the source
// texture; the packet's target is not used.
void run_cmaa(cgs_device_context* dc, const cpacket_cmd_aa_execute* p, float wr, float hr) {
    cgs_device_context::begin_event("gs::render_execute()_1: CMAA");
    // The result starts as a copy of the source, so pixels the last dispatch does not write keep
    // their colour.
    dc->copy_texture(g_postfx.cmaa_textures[2], p->source, 0, 0, 1);
    // DetectEdges2x2
    ppi::bind_cs_texture(dc, 0, p->source);
    ppi::bind_uav(dc, 1, ppi::texture_uav(g_postfx.cmaa_textures[0]), ~0u);
    ppi::bind_uav(dc, 2, ppi::buffer_uav(g_postfx.cmaa_buffers[0]), 1);
    ppi::bind_uav(dc, 5, ppi::texture_uav(g_postfx.cmaa_textures[1]), ~0u);
    ppi::bind_uav(dc, 6, ppi::buffer_uav(g_postfx.cmaa_buffers[3]), 1);
    ppi::bind_compute(dc, g_postfx.cmaa_shaders[0]);
    uint32_t groups[3];
    // Rounded up before the group count is taken, so a fractional width of 1919.5 counts as 1920.
    gs_cmaa_edge_groups(uint32_t(std::ceil(wr)), uint32_t(std::ceil(hr)), groups);
    dispatch(dc, groups[0], groups[1], groups[2]);
    // ComputeDispatchArgs1CS
    ppi::bind_uav(dc, 3, ppi::buffer_uav(g_postfx.cmaa_buffers[2]), 1);
    ppi::bind_compute(dc, g_postfx.cmaa_shaders[1]);
    // One shader makes both sets of arguments; the group counts, 2 x 1 here and 1 x 2 later, tell
    // the two runs apart.
    dispatch(dc, 2, 1, 1);
    // ProcessCandidates
    ppi::bind_uav(dc, 4, ppi::buffer_uav(g_postfx.cmaa_buffers[1]), 1);
    ppi::bind_compute(dc, g_postfx.cmaa_shaders[2]);
    dispatch_indirect(dc);
    // ComputeDispatchArgs2CS
    ppi::bind_uav(dc, 6, nullptr, ~0u);
    ppi::bind_uav(dc, 6, ppi::buffer_uav(g_postfx.cmaa_buffers[3]), 1);
    ppi::bind_compute(dc, g_postfx.cmaa_shaders[1]);
    dispatch(dc, 1, 2, 1);
    // DeferredColorApply
    ppi::bind_uav(dc, 0, ppi::texture_uav(g_postfx.cmaa_textures[2]), ~0u);
    ppi::bind_compute(dc, g_postfx.cmaa_shaders[3]);
    dispatch_indirect(dc);
    // The result texture is still bound for writing in slot 0. Slots 0 to 6, the ones used above,
    // are emptied before the copy reads it.
    for (uint32_t slot = 0; slot < 7; ++slot) ppi::bind_uav(dc, slot, nullptr, ~0u);
    ppi::bind_compute(dc, 0);
    dc->copy_texture(p->source, g_postfx.cmaa_textures[2], 0, 0, 1);
    cgs_device_context::end_event();
}

}  // namespace post_process_run
}  // namespace

namespace ppr = post_process_run;

int32_t gs_execute_aa(cgs_device_context* dc, cpacket* packet) {
    const auto* p = reinterpret_cast<const cpacket_cmd_aa_execute*>(packet);
    if (dc == nullptr || dc->immediate == nullptr) return 0;
    const float r = ppi::temp_scale();
    const float wr = float(g_render.post_size[0]) * r, hr = float(g_render.post_size[1]) * r;
    const int32_t type = g_postfx.settings.anti_aliasing_type;
    // Type 2 is CMAA and type 1 FXAA, with no fallback between them: type 2 with an incomplete set
    // leaves the image as it is.
    if (g_postfx.cmaa_ready != 0 && g_postfx.aa_disabled == 0 && type == 2) {
        ppr::run_cmaa(dc, p, wr, hr);
    } else if (g_render.fxaa_available != 0 && g_postfx.fxaa_target != 0 && g_postfx.aa_disabled == 0 && type == 1) {
        ppr::run_fxaa(dc, p, wr, hr);
    }
    return 0;
}

int32_t gs_execute_assao(cgs_device_context* dc, cpacket* packet) {
    const auto* p = reinterpret_cast<const cpacket_cmd_assao_execute*>(packet);
    if (dc == nullptr || dc->immediate == nullptr) return 0;
    // These tests come before the first state change, so a skipped pass leaves the bindings and
    // the blend key as they were.
    if (p->depth == 0 || g_postfx.assao_ready == 0 || g_postfx.settings.ssao_quality == 0) return 0;
    cgs_device_context::begin_event("gs::render_execute()_1: ASSAO");
    const float r = ppi::temp_scale();
    const uint32_t full_w = uint32_t(float(g_render.post_size[0]) * r), full_h = uint32_t(float(g_render.post_size[1]) * r);
    const float fw = float(full_w), fh = float(full_h);
    gs_assao_constants constants;
    gs_assao_update_constants(&constants, g_postfx.assao, full_w, full_h, p->projection, 0);
    cgs_constant_buffer* cb = dc->cb_pool != nullptr
                                  ? cgs_constant_buffer_pool_get(dc->cb_pool, ppi::kAssaoConstantSlotKey, sizeof constants / 16)
                                  : nullptr;
    // Write-discard drops the buffer's old contents, so the whole structure is copied each time.
    // Without a buffer, or when mapping fails, it returns before the bind.
    auto upload = [&]() {
        plat::gpu::buffer* b = cb != nullptr ? cb->inner.buffer : nullptr;
        if (b == nullptr) return;
        plat::gpu::mapped_subresource m{};
        if (plat::gpu::failed(dc->immediate->map(b, 0, plat::gpu::map_type::write_discard, 0, &m)) || m.data == nullptr) return;
        std::memcpy(m.data, &constants, sizeof constants);
        dc->immediate->unmap(b, 0);
        dc->immediate->set_constant_buffers(plat::gpu::shader_stage::pixel, 0, 1, &b);
    };
    const int32_t quality = g_postfx.assao.quality_level;
    // Prepare depths: the pass also writes the normals that every generate pass reads.
    ppi::bind_targets(dc, g_postfx.assao_half_depths, 4, 0, ppi::texture_uav(g_postfx.assao_normals));
    dc->bind_ps_texture(0, p->depth);
    ppi::set_pixel_shader(dc, g_postfx.assao_shaders[1]);
    ppi::set_pixel_overrides(dc, {ppi::kAssaoPointClampSlot0});
    upload();
    ppi::full_screen_quad(dc, fw, fh);
    // Depth mips.
    if (quality > 1) {
        // Has to go upward: level 2 is drawn from the level 1 finished in the round before.
        for (uint32_t mip = 1; mip <= 3; ++mip) {
            ppi::bind_targets(dc, g_postfx.assao_half_depths, 4, mip);
            for (uint32_t i = 0; i < 4; ++i) dc->bind_ps_texture(i, g_postfx.assao_half_depth_levels[i][mip - 1]);
            ppi::set_pixel_shader(dc, g_postfx.assao_shaders[5]);
            upload();
            ppi::full_screen_quad(dc, fw, fh);
        }
    }
    // The count is capped at 6, raised to 1 at quality 3 and capped at 1 for quality 0 and below:
    // a setting of 0 becomes 1 at quality 3, and a setting of 4 becomes 1 at quality 0.
    int32_t blurs = std::min(g_postfx.assao.blur_pass_count, 6);
    if (quality == 3) blurs = std::max(blurs, 1);
    if (quality < 1) blurs = std::min(blurs, 1);
    // Qualities 1, 2 and 3 pick shaders 2, 3 and 4; quality 0 and below share shader 2 with
    // quality 1.
    const uint32_t generate = g_postfx.assao_shaders[2 + std::clamp(quality, 1, 3) - 1];
    for (uint32_t pass = 0; pass < 4; ++pass) {
        // A negative quality halves the work by running passes 0 and 3 alone.
        if (quality < 0 && pass != 0 && pass != 3) continue;
        ppi::bind_targets(dc, &g_postfx.assao_ping_pong[0], 1);
        ppi::set_pixel_shader(dc, generate);
        dc->bind_ps_texture(0, g_postfx.assao_half_depths[pass]);
        dc->bind_ps_texture(1, g_postfx.assao_normals);
        ppi::set_pixel_overrides(dc, {ppi::kAssaoPointMirrorSlot2, ppi::kAssaoPointClampSlot3});
        upload();
        ppi::full_screen_quad(dc, fw, fh);
        uint32_t written = g_postfx.assao_ping_pong[0];
        // The two textures alternate, and the last step writes slice `pass` of the results
        // instead. With three blurs the generate pass leaves texture 0, then 0 goes to 1, 1 to 0,
        // and 0 into the slice.
        for (int32_t step = 0; step < blurs; ++step) {
            const bool last = step == blurs - 1;
            const uint32_t to = written == g_postfx.assao_ping_pong[0] ? g_postfx.assao_ping_pong[1] : g_postfx.assao_ping_pong[0];
            if (last)
                ppi::bind_targets(dc, &g_postfx.assao_results, 1, pass << 8);
            else
                ppi::bind_targets(dc, &to, 1);
            // Bound after the targets, when this texture is no longer an output.
            dc->bind_ps_texture(2, written);
            // The last two steps use shader 6 and earlier ones shader 0: four blurs run 0, 0, 6,
            // 6, and one or two blurs use 6 alone.
            ppi::set_pixel_shader(dc, step < blurs - 2 ? g_postfx.assao_shaders[0] : g_postfx.assao_shaders[6]);
            upload();
            ppi::full_screen_quad(dc, fw, fh);
            written = to;
        }
    }
    // Apply into the target with the fixed blend, then the previous blend mode again.
    ppi::bind_targets(dc, &p->target, 1);
    dc->bind_ps_texture(4, g_postfx.assao_results);
    ppi::set_pixel_shader(dc, g_postfx.assao_shaders[7]);
    ppi::set_pixel_overrides(dc, {ppi::kAssaoLinearClampSlot1});
    const uint64_t saved = dc->blend_key;
    // Bits 4-7 and 56-63 survive, so the target count in bits 59-61 is kept; the rest is replaced
    // by the fixed blend.
    dc->blend_key = (saved & ~0x00FFFFFFFFFFFF0Full) | 0xE | uint64_t(0x050103010101ull) << 8;
    dc->dirty_draw |= kDcDirtyBlend;
    upload();
    ppi::full_screen_quad(dc, fw, fh);
    // The restored key needs a dirty mark of its own, because the draw in between may have used up
    // the first.
    dc->blend_key = saved;
    dc->dirty_draw |= kDcDirtyBlend;
    ppi::bind_targets(dc, &p->target, 1);
    ppi::restore_pixel_overrides(dc);
    cgs_device_context::end_event();
    return 0;
}

int32_t gs_execute_fidelity_fx(cgs_device_context* dc, cpacket* packet) {
    const auto* p = reinterpret_cast<const cpacket_cmd_fidelity_fx_execute*>(packet);
    if (dc == nullptr || dc->immediate == nullptr || g_postfx.cas_ready == 0) return 0;
    cgs_device_context::begin_event("gs::render_execute()_1: Fidelity_FX");
    const float r = ppi::temp_scale();
    const uint32_t w = uint32_t(float(g_render.post_size[0]) * r), h = uint32_t(float(g_render.post_size[1]) * r);
    auto* cb = static_cast<cgs_constant_buffer*>(g_postfx.cas_constants);
    // cas_ready stays set just when both the constants and the result texture were made, so the
    // pointer is used without a null test.
    plat::gpu::buffer* b = cb->inner.buffer;
    dc->immediate->set_constant_buffers(plat::gpu::shader_stage::compute, 0, 1, &b);
    ppi::bind_cs_texture(dc, 0, p->source);
    ppi::bind_uav(dc, 0, ppi::texture_uav(g_postfx.cas_result), ~0u);
    // Upscaling takes both a nonzero type and a temporary scale below 100. Otherwise the result
    // goes back over the source and neither recorded target is written.
    const bool upscale = g_postfx.settings.cas_type != 0 && g_postfx.settings.temp_render_scale < 100;
    ppi::bind_compute(dc, g_postfx.cas_shaders[upscale ? 0 : 1]);
    // A group covers 16 x 16 pixels, rounded up: 1920 x 1080 gives 120 x 68.
    ppr::dispatch(dc, (w + 15) / 16, (h + 15) / 16, 1);
    // The result leaves its write slot before the copy below reads it.
    ppi::bind_uav(dc, 0, nullptr, ~0u);
    ppi::bind_compute(dc, 0);
    const uint32_t into = upscale ? (p->use_alt != 0 ? p->alt_target : p->target) : p->source;
    dc->copy_texture(into, g_postfx.cas_result, 0, 0, 1);
    cgs_device_context::end_event();
    return 0;
}

}  // namespace vqd
