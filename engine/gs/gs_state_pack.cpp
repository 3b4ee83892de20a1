/*
 * Packs blend, depth-stencil and sampler settings into integer words, and builds device state
 * objects by unpacking those words again. A packer and its create function share one bit layout,
 * so a field moved in one has to move in the other, and for samplers in the header's field readers
 * too. The create functions take the device from the global context, return kGsFail without one,
 * and fill the caller's holder only on success. The release functions drop the device object and
 * zero the holder, whose memory stays the caller's.
 */
#include "engine/gs/gs_state_pack.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

gpu::device* state_pack_device() {
    gs_context* c = g_gs_context;
    return c != nullptr ? c->swap_chain.device : nullptr;
}

// Gives 10-bit fixed point in steps of 1/64: 1.5 becomes 96 and the upper limit 15 becomes 960, so
// the mask never cuts a clamped value.
uint32_t clamp_lod(float v) {
    if (!(v > 0.0f)) v = 0.0f;  // negative values and NaN pack as 0
    if (v > 15.0f) v = 15.0f;
    return static_cast<uint32_t>(std::lround(v * 64.0f)) & 0x3FF;
}

}  // namespace

// Enable 0, source 2, destination 1 and operation 1 for both colour and alpha, with mask 15, give
// 0x79088844, which is kGsBlendTargetOff. Bit 31 stays 0.
uint32_t gs_pack_blend_target(uint32_t enable, uint32_t src, uint32_t dst, uint32_t op, uint32_t src_alpha,
                              uint32_t dst_alpha, uint32_t alpha_op, uint32_t mask) {
    return (enable & 1) | (src & 31) << 1 | (dst & 31) << 6 | (op & 7) << 11 | (src_alpha & 31) << 14 |
           (dst_alpha & 31) << 19 | (alpha_op & 7) << 24 | (mask & 15) << 27;
}

// The old state->state is overwritten, not released, so a holder already in use has to go through
// gs_release_blend_state first.
int32_t gs_create_blend_state(cgs_blend_state* state, const uint32_t* words, uint32_t count,
                              uint32_t alpha_to_coverage, uint32_t independent) {
    gpu::device* dev = state_pack_device();
    if (dev == nullptr) return kGsFail;
    if (count > kGsMaxBlendTargets) count = kGsMaxBlendTargets;
    gpu::blend_desc d;
    d.alpha_to_coverage_enable = alpha_to_coverage != 0;
    d.independent_blend_enable = independent != 0;
    for (uint32_t i = 0; i < kGsMaxBlendTargets; ++i) {
        gpu::render_target_blend_desc& t = d.render_target[i];
        const uint32_t w = i < count ? words[i] : 0;  // targets past the count stay all zero
        t.blend_enable = (w & 1) != 0;
        t.src_blend = (w >> 1) & 31;
        t.dest_blend = (w >> 6) & 31;
        t.blend_op = (w >> 11) & 7;
        t.src_blend_alpha = (w >> 14) & 31;
        t.dest_blend_alpha = (w >> 19) & 31;
        t.blend_op_alpha = (w >> 24) & 7;
        t.render_target_write_mask = static_cast<uint8_t>((w >> 27) & 15);
    }
    gpu::blend_state* made = nullptr;
    const gpu::result r = dev->create_blend_state(&d, &made);
    if (gpu::failed(r)) return r;
    state->state = made;
    state->alpha_to_coverage = alpha_to_coverage;
    state->count = count;
    // Entries from count onwards keep their earlier contents, so only the first count words are
    // meaningful in a comparison.
    for (uint32_t i = 0; i < count; ++i) state->words[i] = words[i];
    return r;
}

int32_t gs_create_blend_state_single(cgs_blend_state* state, uint32_t word, uint32_t alpha_to_coverage) {
    return gs_create_blend_state(state, &word, 1, alpha_to_coverage, 0);
}

// Independent blending is on, so each target has its own word; a target past count gets write mask
// 0 along with its other zero fields.
int32_t gs_create_blend_state_multi(cgs_blend_state* state, const uint32_t* words, uint32_t count,
                                    uint32_t alpha_to_coverage) {
    return gs_create_blend_state(state, words, count, alpha_to_coverage, 1);
}

// The high half holds four 4-bit fields per face, front from bit 32 and back from bit 48. The
// extra flag (bit 6) and extra byte (bits 24-31) are not passed to the device, but they stay in
// the stored word, so two words can differ and still describe the same device state.
uint64_t gs_pack_depth_stencil(uint32_t depth_enable, uint32_t depth_write, uint32_t depth_function,
                               uint32_t stencil_enable, uint32_t read_mask, uint32_t write_mask,
                               uint32_t front_fail, uint32_t front_depth_fail, uint32_t front_pass,
                               uint32_t front_function, uint32_t back_fail, uint32_t back_depth_fail,
                               uint32_t back_pass, uint32_t back_function, uint32_t extra_byte, uint32_t extra_flag) {
    uint64_t w = (depth_enable & 1) | (depth_write & 1) << 1 | (depth_function & 15) << 2 | (extra_flag & 1) << 6 |
                 (stencil_enable & 1) << 7 | (read_mask & 0xFF) << 8 | (write_mask & 0xFF) << 16 |
                 uint64_t(extra_byte & 0xFF) << 24;
    // Each field is widened before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    w |= uint64_t(front_fail & 15) << 32 | uint64_t(front_depth_fail & 15) << 36 | uint64_t(front_pass & 15) << 40 |
         uint64_t(front_function & 15) << 44;
    w |= uint64_t(back_fail & 15) << 48 | uint64_t(back_depth_fail & 15) << 52 | uint64_t(back_pass & 15) << 56 |
         uint64_t(back_function & 15) << 60;
    return w;
}

int32_t gs_create_depth_stencil_state(cgs_depth_stencil_state* state, uint64_t w) {
    gpu::device* dev = state_pack_device();
    if (dev == nullptr) return kGsFail;
    gpu::depth_stencil_desc d;
    d.depth_enable = (w & 1) != 0;
    d.depth_write_mask = (w >> 1) & 1;
    d.depth_func = (w >> 2) & 15;
    d.stencil_enable = ((w >> 7) & 1) != 0;
    d.stencil_read_mask = static_cast<uint8_t>(w >> 8);
    d.stencil_write_mask = static_cast<uint8_t>(w >> 16);
    d.front_face = {uint32_t(w >> 32) & 15, uint32_t(w >> 36) & 15, uint32_t(w >> 40) & 15, uint32_t(w >> 44) & 15};
    d.back_face = {uint32_t(w >> 48) & 15, uint32_t(w >> 52) & 15, uint32_t(w >> 56) & 15, uint32_t(w >> 60) & 15};
    gpu::depth_stencil_state* made = nullptr;
    const gpu::result r = dev->create_depth_stencil_state(&d, &made);
    if (gpu::failed(r)) return r;
    state->state = made;
    state->word = w;
    return r;
}

uint64_t gs_pack_sampler(uint32_t min_filter, uint32_t mag_filter, uint32_t mip_filter, uint32_t comparison,
                         uint32_t max_anisotropy, uint32_t address_u, uint32_t address_v, uint32_t address_w,
                         float lod_bias, float min_lod, float max_lod, uint32_t border_index) {
    uint32_t filter;
    // Anisotropic is 64, whose low two bits are 0, so the masking in the other branch would turn
    // it into point filtering. Either filter being anisotropic decides the whole code, and
    // mip_filter is then ignored.
    if (min_filter == kGsFilterAnisotropic || mag_filter == kGsFilterAnisotropic) {
        filter = comparison != 1 ? 0xD5 : 0x55;
    } else {
        // Linear for all three gives 0x15, or 0x95 once a comparison function is set.
        filter = (min_filter & 3) << 4 | (mag_filter & 3) << 2 | (mip_filter & 3);
        if (comparison != 1) filter += 0x80;
    }
    if (max_anisotropy < 1) max_anisotropy = 1;
    if (max_anisotropy > 16) max_anisotropy = 16;
    uint64_t w = filter & 0xFF;
    w |= uint64_t(address_u & 7) << 8 | uint64_t(address_v & 7) << 11 | uint64_t(address_w & 7) << 14;
    // Both values are stored less one, so comparison 1-8 fits three bits and anisotropy 1-16 fits
    // four; gs_create_sampler_state adds the one back.
    w |= uint64_t((comparison - 1) & 7) << 17 | uint64_t((max_anisotropy - 1) & 15) << 20;
    w |= uint64_t(border_index & 0xFF) << 24;
    // The bias is a signed 12-bit count of 1/128 steps: -0.5 becomes -64, stored as 0xFC0, and
    // gs_sampler_lod_bias extends the sign again. It is masked, not clamped, so callers keep it
    // from -16 to just under 16.
    w |= uint64_t(static_cast<uint32_t>(std::lround(lod_bias * 128.0f)) & 0xFFF) << 32;
    w |= uint64_t(clamp_lod(min_lod)) << 44 | uint64_t(clamp_lod(max_lod)) << 54;
    return w;
}

int32_t gs_create_sampler_state(cgs_sampler_state* state, uint64_t w) {
    gs_context* c = g_gs_context;
    gpu::device* dev = state_pack_device();
    if (dev == nullptr) return kGsFail;
    gpu::sampler_desc d;
    d.filter = w & 0xFF;
    d.address_u = (w >> 8) & 7;
    d.address_v = (w >> 11) & 7;
    d.address_w = (w >> 14) & 7;
    d.comparison_func = ((w >> 17) & 7) + 1;
    d.max_anisotropy = ((w >> 20) & 15) + 1;
    d.mip_lod_bias = gs_sampler_lod_bias(w);
    d.min_lod = gs_sampler_min_lod(w);
    d.max_lod = gs_sampler_max_lod(w);
    // The device's vector table has 16 entries; an index past it borrows nothing and gives transparent black.
    const uint32_t border = (w >> 24) & 0xFF;
    // Reading through c needs no check of its own, since a non-null device was obtained through
    // the same global context.
    if (border < kGsColourCount)
        std::memcpy(d.border_color, c->swap_chain.colours[border], sizeof d.border_color);
    else
        std::memset(d.border_color, 0, sizeof d.border_color);
    gpu::sampler_state* made = nullptr;
    const gpu::result r = dev->create_sampler_state(&d, &made);
    if (gpu::failed(r)) return r;
    state->state = made;
    state->word = w;
    return r;
}

// Clearing the pointer makes a second call harmless, and count 0 marks the holder as having no
// words.
void gs_release_blend_state(cgs_blend_state* s) {
    if (s->state != nullptr) s->state->release();
    s->state = nullptr;
    s->alpha_to_coverage = 0;
    s->count = 0;
    std::memset(s->words, 0, sizeof s->words);
}

void gs_release_depth_stencil_state(cgs_depth_stencil_state* s) {
    if (s->state != nullptr) s->state->release();
    s->state = nullptr;
    s->word = 0;
}

void gs_release_sampler_state(cgs_sampler_state* s) {
    if (s->state != nullptr) s->state->release();
    s->state = nullptr;
    s->word = 0;
}

}  // namespace vqd
