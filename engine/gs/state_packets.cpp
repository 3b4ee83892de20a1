/*
 * Carries small state changes from the recording thread to the device context. Setters either
 * record a packet, which an execute handler later turns into sampler key words, viewports or
 * marker events, or write the render context's depth-stencil, raster and blend keys directly and
 * raise dirty bits. When gs_record yields null the packet is dropped, but the LOD setters still
 * update the tracked biases. Depth bias and cull bits share one raster key, so each writer masks
 * out just its own field. Set the depth mode before the depth bias, whose sign depends on it.
 */
#include "engine/gs/state_packets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"

namespace vqd {

const uint32_t kBorderColours[kBorderColourCount] = {0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF,
                                                     0x000000FF, 0xFF0000FF, 0x0000FF00, 0xFF00FF00,
                                                     0x00FF0000, 0xFFFF0000, 0x00808080, 0xFF808080};

// Test bit 0, write bit 1, comparison (the device's numbers: 1 never, 2 less, 3 equal, 4 less-equal,
// 5 greater, 6 not-equal, 7 greater-equal, 8 always) in bits 2-5.
const uint8_t kDepthModeBytes[16] = {
    1 | 2 | 4 << 2, 1 | 4 << 2, 1 | 2 | 8 << 2, 8 << 2,       1 | 2 | 7 << 2, 1 | 7 << 2, 1 | 2 | 5 << 2, 1 | 5 << 2,
    1 | 2 | 2 << 2, 1 | 2 << 2, 1 | 2 | 1 << 2, 1 | 1 << 2,   1 | 2 | 3 << 2, 1 | 3 << 2, 1 | 2 | 6 << 2, 1 | 6 << 2,
};

const uint32_t kCullTable[2][4] = {{3, 2, 1, 0}, {2, 3, 1, 0}};

// Swaps less-equal with greater-equal (0/1 with 4/5) and greater with less (6/7 with 8/9), keeping
// the write bit. Always, never, equal and not-equal modes map to themselves.
uint32_t gs_reversed_depth_mode(uint32_t mode) {
    static constexpr uint8_t kRemap[16] = {4, 5, 2, 3, 0, 1, 8, 9, 6, 7, 10, 11, 12, 13, 14, 15};
    return kRemap[mode & 15];
}

namespace {
namespace state_packets {

void record_rect(uint32_t kind, const int32_t* rect) {
    auto* p = gs_record<cpacket_cmd_set_viewport>(kind);
    if (p != nullptr && rect != nullptr) std::memcpy(p->rect, rect, sizeof p->rect);
}


// Stores the mode after the reversed-depth remap, so c->depth_mode is what the device compares
// with, not what the caller passed. Mode 0 under reversed depth becomes 4, whose byte 0x1F (test,
// write, greater-equal) replaces the low six bits of the key; the higher bits stay.
void set_depth_mode_on(render_context* c, uint32_t mode) {
    mode &= 15;
    if (c->reversed_depth) mode = gs_reversed_depth_mode(mode);
    c->depth_mode = mode;
    c->depth_stencil_key = (c->depth_stencil_key & ~uint64_t{0x3F}) | kDepthModeBytes[mode];
    c->dirty |= 1u << 2;
}

uint32_t bit_reverse3(uint32_t v) { return ((v & 1) << 2) | (v & 2) | ((v >> 2) & 1); }

// Changes only the filter bits (0-2), bit 4 and the ratio field (bits 21-24) of the first sampler
// word. The ratio is stored minus one, so 16 is written as 15 and a request of 40 is first cut to
// 16.
void set_anisotropy(cgs_device_context* dc, uint32_t slot, uint32_t a) {
    if (slot >= 16) return;
    dc->dirty_draw |= uint64_t{1} << (kDcDirtyPixelSampler0 + slot);
    cgs_sampler_key& k = dc->sampler_key[kSamplerPixel][slot];
    if (a > 0) {
        a = std::min(a, 16u);
        k.w[0] = (k.w[0] & ~((0xFu << 21) | 7u)) | (a - 1) << 21 | 0x10u;
    } else {
        // Turning anisotropy off needs the plain filter back. The on path overwrote it in w[0], so
        // it is taken from the low bits of w[2], which hold it in the opposite bit order: 1
        // becomes 4, 6 becomes 3.
        k.w[0] = (k.w[0] & ~((0xFu << 21) | 0x10u | 7u)) | bit_reverse3(k.w[2] & 7);
    }
}

// Bias is a signed 12-bit field in 1/128 steps, the limits are 10-bit fields in 1/64 steps. A bias
// of -0.5 with limits 0 and 15 gives 0xFC0 | 960 << 22 = 0xF0000FC0. The masks wrap out-of-range
// values instead of saturating, so callers clamp first.
uint32_t lod_word(int32_t bias128, uint32_t min64, uint32_t max64) {
    return (static_cast<uint32_t>(bias128) & 0xFFF) | (min64 & 0x3FF) << 12 | (max64 & 0x3FF) << 22;
}

void set_lod_bias(cgs_device_context* dc, uint32_t slot, float bias) {
    // The upper limit stops short of 16 because 16 * 128 = 2048 would wrap to -16 in the 12-bit
    // field; 15.99 rounds to 2047, the largest value that fits.
    bias = std::clamp(bias, -16.0f, 15.99f);
    dc->dirty_draw |= uint64_t{1} << (kDcDirtyPixelSampler0 + slot);
    // Replaces the whole LOD word, so setting a bias also ends a forced LOD by opening the range
    // to 0-15 again.
    dc->sampler_key[kSamplerPixel][slot].w[1] = lod_word(static_cast<int32_t>(std::lround(bias * 128.0f)), 0, 15 * 64);
}

}  // namespace state_packets
}  // namespace

void gs_record_viewport(const void*, const int32_t* rect) { state_packets::record_rect(kPacketSetViewport, rect); }
void gs_record_scissor(const void*, const int32_t* rect) { state_packets::record_rect(kPacketSetScissor, rect); }

void gs_set_sampler_anisotropy(uint32_t slot, uint32_t a) {
    if (auto* p = gs_record<cpacket_cmd_tex_sampler_anisotropy>(kPacketSamplerAnisotropy)) {
        p->slot = slot;
        p->anisotropy = a;
    }
}
void gs_set_sampler_mask_anisotropy(uint32_t mask, uint32_t a) {
    if (auto* p = gs_record<cpacket_cmd_tex_sampler_mask_anisotropy>(kPacketSamplerMaskAnisotropy)) {
        p->slot_mask = mask;
        p->anisotropy = a;
    }
}
void gs_set_sampler_border_color(uint32_t slot, uint32_t argb) {
    if (auto* p = gs_record<cpacket_cmd_tex_sampler_border_color>(kPacketSamplerBorderColor)) {
        p->slot = slot;
        p->color = argb;
    }
}

// Returns the slot's tracked value from before the call, so a caller can put it back later. With
// no context or a slot past 15 it returns 0 and records nothing.
float gs_set_sampler_lod_bias(uint32_t slot, float bias) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || slot >= 16) return 0.0f;
    const float previous = c->lod_bias[slot];
    if (auto* p = gs_record<cpacket_cmd_tex_sampler_lod_bias>(kPacketSamplerLodBias)) {
        p->slot = slot;
        p->bias = bias;
    }
    c->lod_bias[slot] = bias;
    return previous;
}

void gs_set_sampler_lod_bias_all(const float bias[16]) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    if (auto* p = gs_record<cpacket_cmd_tex_sampler_lod_bias_all>(kPacketSamplerLodBiasAll))
        std::memcpy(p->bias, bias, sizeof p->bias);
    std::memcpy(c->lod_bias, bias, sizeof c->lod_bias);
}

float gs_force_sampler_lod_bias(uint32_t slot, float lod) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || slot >= 16) return 0.0f;
    const float previous = c->lod_bias[slot];
    if (auto* p = gs_record<cpacket_brix_force_cmd_tex_sampler_lod_bias>(kPacketSamplerForceLod)) {
        p->slot = slot;
        p->lod = lod;
    }
    // A forced LOD is tracked in the same array as the biases, so the next setter on this slot
    // returns it as the previous value.
    c->lod_bias[slot] = lod;
    return previous;
}

void gs_debug_marker_push(const char* name) {
    auto* p = gs_record<cpacket_cmd_dbg_marker_push>(kPacketMarkerPush);
    // Only the pointer travels in the packet, not the text. The string must stay valid until the
    // packet has been executed.
    if (p != nullptr) p->name = reinterpret_cast<uintptr_t>(name);
}

void gs_debug_marker_pop() { gs_record_packet(kPacketMarkerPop); }

void gs_set_depth_mode(uint32_t mode) {
    if (render_context* c = gs_current_render_context()) state_packets::set_depth_mode_on(c, mode);
}

uint32_t gs_get_depth_mode() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return 0;
    // Undoes the remap made on setting, so callers read back the mode they passed; the table being
    // its own inverse makes one lookup enough.
    return c->reversed_depth ? gs_reversed_depth_mode(c->depth_mode) : c->depth_mode;
}

// Steps of 16 below a magnitude of 256, steps of 256 above it, limits at 4096. Masking a two's
// complement value rounds towards minus infinity: 300 becomes 256, but -300 becomes -512 and -1
// becomes -16.
int32_t gs_quantise_depth_bias(int32_t c) {
    if (c >= 4096) return 4096;
    if (c <= -4096) return -4096;
    if (c >= 256 || c <= -256) return c & ~0xFF;
    return c & ~0xF;
}

uint32_t gs_set_depth_bias(float bias, float slope) {
    render_context* c = gs_current_render_context();
    const uint32_t slope_high = std::bit_cast<uint32_t>(slope) >> 16;
    if (c == nullptr) return slope_high;
    const double scaled = std::nearbyint(double(bias) * 16777215.0);
    // Clamped while still a double, because converting a value outside the int32_t range is
    // undefined.
    int32_t v = static_cast<int32_t>(std::clamp(scaled, -1.0e9, 1.0e9));
    // The sign is flipped before quantising, and the rounding is not symmetric: a scaled 336
    // stores 256, but negated it stores -512. The mode read is the remapped one current at this
    // call; a later mode change leaves the stored bias alone.
    if (c->depth_mode == 6 || c->depth_mode == 7) v = -v;
    v = gs_quantise_depth_bias(v);
    // The bias goes into bits 8-31 as 24-bit two's complement, the top half of the slope's float
    // bits into bits 48-63. A slope of 1.0 stores 0x3F80; the dropped low half costs mantissa
    // precision only.
    c->raster_key = (c->raster_key & ~(uint64_t{0xFFFFFF} << 8) & ~(uint64_t{0xFFFF} << 48)) |
                    uint64_t{static_cast<uint32_t>(v) & 0xFFFFFF} << 8 | uint64_t{slope_high} << 48;
    c->dirty |= 1;
    return slope_high;
}

void gs_reload_cull_mode(render_context* c) {
    const uint32_t row = c->raster_extra[1] & 1;
    // Cull bits are 2-3: preset row 0 gives 3, row 1 gives 2.
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | uint64_t{kCullTable[row][0] & 3} << 2;
    c->raster_extra[0] = 0;
    // The whole key is compared, so a pending depth bias change still keeps the dirty bit set.
    if (c->raster_key != c->sent_raster_key)
        c->dirty |= 1;
    else
        c->dirty &= ~uint64_t{1};
}

void gs_reset_drawing_state(render_context* c) {
    c->vs_index = 0;
    c->vertex_format = nullptr;
    c->ps_index = 0;
    c->dirty |= (1u << 4) | (1u << 5) | (1u << 6);
    // Has to run before the low four bits are cleared, since they are what identifies custom mode
    // 14. Other modes keep bits 8-55 as they are.
    if ((c->blend_key & 0xF) == 14) c->blend_key = (c->blend_key & ~(0xFFFFFFFFFFFFull << 8)) | (0xF0F0F0F0F0F0ull << 8);
    c->blend_key &= ~uint64_t{0xF};
    c->dirty |= 1u << 1;
    state_packets::set_depth_mode_on(c, 0);
    c->draw_params[2] = 0;
    c->dirty |= 1u << 10;
    gs_reload_cull_mode(c);
    // Comes after the cull reload, which compares with the sent key and may have cleared the
    // raster dirty bit.
    gs_context_invalidate_sent(c);
}

// ---- execution

int32_t gs_execute_set_viewport(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_set_viewport*>(packet);
    const gs_rect r{p->rect[0], p->rect[1], p->rect[2], p->rect[3]};
    // set_viewports takes both rectangles, so the current scissor is passed back in to survive a
    // viewport change.
    const gs_rect scissor = dc->scissors[0];
    dc->set_viewports(&r, &scissor, nullptr, 1);
    return 0;
}

int32_t gs_execute_set_scissor(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_set_viewport*>(packet);
    const gs_rect r{p->rect[0], p->rect[1], p->rect[2], p->rect[3]};
    const gs_rect viewport = dc->viewports[0];
    // The viewport's offsets are handed back with it, so that a scissor change does not disturb
    // them; the viewport handler passes none.
    const float offset[1][2] = {{dc->viewport_offsets[0][0], dc->viewport_offsets[0][1]}};
    dc->set_viewports(&viewport, &r, offset, 1);
    return 0;
}

int32_t gs_execute_sampler_anisotropy(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_tex_sampler_anisotropy*>(packet);
    state_packets::set_anisotropy(dc, p->slot, p->anisotropy);
    return 0;
}

int32_t gs_execute_sampler_mask_anisotropy(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_tex_sampler_mask_anisotropy*>(packet);
    // Mask bits above 15 have no slot and are ignored.
    for (uint32_t s = 0; s < 16; ++s)
        if (p->slot_mask & (1u << s)) state_packets::set_anisotropy(dc, s, p->anisotropy);
    return 0;
}

int32_t gs_execute_sampler_border_color(cgs_device_context*, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_tex_sampler_border_color*>(packet);
    if (p->slot >= 16) return 0;
    // A colour missing from the table falls back to index 0, which is 0x00000000. Matching is
    // exact, so a near colour is not rounded to an entry.
    uint32_t index = 0;
    for (uint32_t i = 0; i < kBorderColourCount; ++i)
        if (kBorderColours[i] == p->color) {
            index = i;
            break;
        }
    g_render.border_color_index[p->slot] = index;
    // The slot's override entry is rebuilt at the next draw, also when its sampler word is unchanged.
    const uint32_t slot = gs_execution_slot();
    if (slot < kExecutionSlotCount) g_render.override_stale[slot] |= 1u << p->slot;
    return 0;
}

int32_t gs_execute_sampler_lod_bias(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_tex_sampler_lod_bias*>(packet);
    if (p->slot >= 16) return 0;
    state_packets::set_lod_bias(dc, p->slot, p->bias);
    return 0;
}

int32_t gs_execute_sampler_lod_bias_all(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_tex_sampler_lod_bias_all*>(packet);
    for (uint32_t s = 0; s < 16; ++s) state_packets::set_lod_bias(dc, s, p->bias[s]);
    return 0;
}

int32_t gs_execute_sampler_force_lod(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_brix_force_cmd_tex_sampler_lod_bias*>(packet);
    if (p->slot >= 16) return 0;
    const float lod = std::clamp(p->lod, 0.0f, 15.99f);
    const auto l = static_cast<uint32_t>(std::lround(lod * 64.0f));
    dc->dirty_draw |= uint64_t{1} << (kDcDirtyPixelSampler0 + p->slot);
    // Equal lower and upper limits leave a single level to sample whatever the bias: an LOD of 2.5
    // puts 160 in both fields. The clamp to 15.99 keeps them at 1023 at most, as 16 * 64 would
    // wrap to 0.
    dc->sampler_key[kSamplerPixel][p->slot].w[1] = state_packets::lod_word(-16 * 128, l, l);
    return 0;
}

int32_t gs_execute_marker_push(cgs_device_context*, cpacket* packet) {
    cgs_device_context::begin_event(reinterpret_cast<const char*>(reinterpret_cast<cpacket_cmd_dbg_marker_push*>(packet)->name));
    return 0;
}

int32_t gs_execute_marker_pop(cgs_device_context*, cpacket*) {
    cgs_device_context::end_event();
    return 0;
}

}  // namespace vqd
