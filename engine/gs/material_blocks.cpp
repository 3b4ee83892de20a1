/*
 * Edits the calling thread's render context: setters change constant registers, packed state keys
 * or plain fields and, where needed, raise dirty bits for the next draw packet. Colour blocks pass
 * through a 16-byte key that skips repeats; the multipliers are not part of that key, so their
 * setters zero its first word to have the next block uploaded. Shader-time changes also invalidate
 * the texture-animation caches. The resets at the end reuse the setters and helpers above, and
 * gs_reset_render_state runs all of them. Only the frame interval is shared between threads.
 */
#include "engine/gs/material_blocks.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"

namespace vqd {

namespace {
namespace material_blocks {

constexpr float kByteScale = 1.0f / 255.0f;
// Stays 0 until the first gs_set_frame_interval, which stores at least 1, so 0 means never set.
std::atomic<uint32_t> g_frame_interval{0};

// Each dirty bit covers four registers: register 17 raises bit 4, and 80-83 share bit 20. There is
// no comparison with the old value, and the 64-bit mask limits reg to 0-255.
void write_vs(render_context* c, uint32_t reg, const float* v) {
    std::memcpy(c->vs_registers[reg].v, v, 16);
    c->vs_bank_dirty |= uint64_t{1} << (reg / 4);
}
void write_ps(render_context* c, uint32_t reg, const float* v) {
    std::memcpy(c->ps_registers[reg].v, v, 16);
    c->ps_bank_dirty |= uint64_t{1} << (reg / 4);
}

// Uploads registers 16-18 from a block whose second half is already masked.
void upload_block(render_context* c, const uint8_t* b, uint64_t high) {
    // Only bytes 0-7 are read from the block itself (s, e and C2). C1 and C3 come from the high
    // argument, because the caller may have masked them and the block still holds the unmasked
    // bytes.
    uint16_t sh, eh;
    std::memcpy(&sh, b, 2);
    std::memcpy(&eh, b + 2, 2);
    const float s = gs_half_to_float(sh), e = gs_half_to_float(eh);
    uint8_t h[8];
    std::memcpy(h, &high, 8);
    const uint8_t* c2 = b + 4;
    const uint8_t* c1 = h;
    const uint8_t* c3 = h + 4;
    const float* k = c->colour.color;
    const float r16[4] = {k[0] * (c1[0] * kByteScale), k[1] * (c1[1] * kByteScale), k[2] * (c1[2] * kByteScale),
                          k[3] * (c1[3] * kByteScale)};
    // C2 is scaled by e, so the result may exceed 1: byte 255 with e = 2 gives 2.0.
    const float r17[4] = {c2[0] * kByteScale * e, c2[1] * kByteScale * e, c2[2] * kByteScale * e, s};
    const float a3 = c3[3] * kByteScale;
    const float* rgb = c->colour.color_rgb;
    // The alpha of C3 is added to each channel after the multiplier: byte 255, multiplier 0.5 and
    // alpha 51 give 0.5 + 0.2 = 0.7.
    const float r18[4] = {c3[0] * kByteScale * rgb[0] + a3, c3[1] * kByteScale * rgb[1] + a3,
                          c3[2] * kByteScale * rgb[2] + a3, a3};
    write_vs(c, 16, r16);
    write_vs(c, 17, r17);
    write_ps(c, 16, r16);
    write_ps(c, 17, r17);
    write_ps(c, 18, r18);
}

// Clears the low half of key byte 0 and keeps the high half, the channel write mask. Bytes 1-6
// return to 0xF0 only when the old low half was 0xE; otherwise they stay as they are.
void set_blend_mode0(render_context* c) {
    uint8_t* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    if ((key[0] & 0xF) == 0xE)
        for (int i = 1; i <= 6; ++i) key[i] = 0xF0;
    key[0] = static_cast<uint8_t>(key[0] & 0xF0);
    c->dirty |= 1u << kDirtyBlend;
}

}  // namespace material_blocks
}  // namespace

float gs_half_to_float(uint16_t h) {
    if ((h & 0x7FFF) == 0) return 0.0f;
    // Adding 112 moves the exponent bias from 15 to 127: 0x3C00 has exponent 15, which becomes
    // 127, giving 1.0. Exponent 31 is treated like the others, so 0x7C00 gives 65536.
    const uint32_t bits = (uint32_t(h & 0x8000) << 16) | ((((uint32_t(h) >> 10) & 0x1F) + 112) << 23) |
                          (uint32_t(h & 0x3FF) << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void gs_set_color_block(const void* block) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || block == nullptr) return;
    uint64_t low, high;
    std::memcpy(&low, block, 8);
    std::memcpy(&high, static_cast<const uint8_t*>(block) + 8, 8);
    if (low == c->colour.color_block_key[0] && high == c->colour.color_block_key[1]) return;
    c->colour.color_block_key[0] = low;
    c->colour.color_block_key[1] = high;
    material_blocks::upload_block(c, static_cast<const uint8_t*>(block), high);
}

void gs_set_color_block_masked(const void* block, uint32_t selector) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || block == nullptr) return;
    uint64_t low, high;
    std::memcpy(&low, block, 8);
    std::memcpy(&high, static_cast<const uint8_t*>(block) + 8, 8);
    // The key holds the masked half, so the same block under another mask is uploaded again if the
    // mask changes its bytes. Only the lowest selector bit counts.
    high &= c->colour.color_block_mask[selector & 1];
    if (low == c->colour.color_block_key[0] && high == c->colour.color_block_key[1]) return;
    c->colour.color_block_key[0] = low;
    c->colour.color_block_key[1] = high;
    material_blocks::upload_block(c, static_cast<const uint8_t*>(block), high);
}

void gs_set_color_rgb(uint32_t colour) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || colour == c->colour.color_rgb_key) return;
    c->colour.color_rgb_key = colour;
    c->colour.color_rgb[0] = float(colour & 0xFF) * material_blocks::kByteScale;
    c->colour.color_rgb[1] = float((colour >> 8) & 0xFF) * material_blocks::kByteScale;
    c->colour.color_rgb[2] = float((colour >> 16) & 0xFF) * material_blocks::kByteScale;
    c->colour.color_rgb[3] = 0.0f;
    // The multiplier reaches pixel register 18 only through upload_block, so the key is spoiled to
    // let the next block, even an unchanged one with a non-zero first half, pass the comparison.
    c->colour.color_block_key[0] = 0;
}

void gs_set_color_alpha(float alpha) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || alpha == c->colour.color[3]) return;  // a NaN always differs
    c->colour.color[3] = alpha;
    c->colour.color_block_key[0] = 0;
}

// The record must hold 32 floats: 0-15 go to the vertex bank, 16-31 to the pixel bank.
void gs_set_material_matrices(const float* record) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || record == nullptr) return;
    for (uint32_t r = 0; r < 4; ++r) {
        material_blocks::write_vs(c, 80 + r, record + 4 * r);
        material_blocks::write_ps(c, 80 + r, record + 16 + 4 * r);
    }
}

void gs_advance_shader_time(float step) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    float t = c->shader_time + step;
    // The overshoot is dropped, not carried over: 1048575.5 + 1 restarts at 0, not at 0.5.
    if (t - kShaderTimeWrap >= 0.0f) t = 0.0f;
    c->shader_time = t;
    const float r[4] = {t, t, t, t};
    material_blocks::write_vs(c, 59, r);
    gs_invalidate_uv_cache();
}

void gs_reset_shader_time() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    c->shader_time = 0.0f;
    gs_invalidate_uv_cache();
}

float gs_set_shader_scalar(float value) {
    // Written as a negated test so that a NaN also becomes 0.
    const float t = !(value > 0.0f) ? 0.0f : (value > kShaderTimeWrap ? kShaderTimeWrap : value);
    gs_model_draw_record& r = gs_thread_draw_record();
    render_context* c = gs_current_render_context();
    // Without a context the time lives only in the thread's draw record, so the previous value
    // comes from there.
    const float previous = c != nullptr ? c->shader_time : r.shader_time;
    r.shader_time = t;
    if (c != nullptr) {
        c->shader_time = t;
        gs_invalidate_uv_cache();
    }
    return previous;
}

float gs_shader_time() {
    render_context* c = gs_current_render_context();
    return c != nullptr ? c->shader_time : 0.0f;
}

void gs_invalidate_uv_cache() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    std::memset(c->uv_animation_cache, 0xFF, sizeof c->uv_animation_cache);
    std::memset(c->uv_anim_key, 0xFF, sizeof c->uv_anim_key);
}

void gs_set_stencil(int32_t front, int32_t back, int32_t reference) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    uint64_t& k = c->depth_stencil_key;
    // Stencil is switched off only when both comparisons are INT_MAX. Otherwise just bit 7 and the
    // two mask bytes change here; the comparisons are stored and enter the key when
    // gs_set_stencil_ops runs, so that call must follow this one.
    if (front == INT_MAX && back == INT_MAX) {
        k &= ~uint64_t{0x80};
        k = (k & ~(uint64_t{0xFFFF} << 8)) | uint64_t{0xFFFF} << 8;
        k = (k & 0xFFFFFFFFull) | uint64_t{0x8111} << 32 | uint64_t{0x8111} << 48;
    } else {
        k |= 0x80;
        k |= uint64_t{0xFFFF} << 8;
    }
    c->dirty |= (1u << kDirtyDepthStencil) | (1u << kDirtyStencilRef);
    c->stencil_func[0] = front;
    c->stencil_func[1] = back;
    c->stencil_ref = static_cast<uint32_t>(reference);
}

void gs_set_stencil_ops(uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint32_t g) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // Packs one face into 16 bits, comparison on top, then pass, depth fail and fail: function 3
    // with fail 1, depth fail 1 and pass 3 gives 0x3311. A face set to INT_MAX gets the same
    // 0x8111 as stencil off.
    auto word = [](int32_t function, uint32_t fail, uint32_t depth_fail, uint32_t pass) -> uint64_t {
        if (function == INT_MAX) return 0x8111;
        return (uint64_t(uint32_t(function) & 0xF) << 12) | ((pass & 15) << 8) | ((depth_fail & 15) << 4) | (fail & 15);
    };
    const uint64_t front = word(c->stencil_func[0], a, b, cc);
    const uint64_t back = word(c->stencil_func[1], d, e, g);
    c->depth_stencil_key = (c->depth_stencil_key & 0xFFFFFFFFull) | front << 32 | back << 48;
    c->dirty |= 1u << kDirtyDepthStencil;
}

uint32_t gs_set_frame_interval(uint32_t n) {
    const uint32_t v = n < 1 ? 1 : (n > 10 ? 10 : n);
    // The exchange stores and fetches in one step, so concurrent callers cannot lose a previous
    // value. An n of 0 becomes 1, and 25 becomes 10.
    return material_blocks::g_frame_interval.exchange(v, std::memory_order_relaxed);
}

uint32_t gs_frame_interval() { return material_blocks::g_frame_interval.load(std::memory_order_relaxed); }

void gs_reset_raster_blend_state() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    gs_context_invalidate_sent(c);
    material_blocks::set_blend_mode0(c);
    gs_set_depth_mode(0);
    gs_reload_cull_mode(c);
    c->draw_params[2] = 0;
    c->dirty |= 1u << kDirtyDrawParams;
    c->raster_key = (c->raster_key & ~uint64_t{3}) | 3;  // solid fill
    c->dirty |= 1u << kDirtyRaster;
    uint8_t* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    // Needed because set_blend_mode0 keeps the old write mask; byte 0 ends up as 0xF0.
    key[0] = static_cast<uint8_t>((key[0] & 0x0F) | 0xF0);  // all channels written
    c->dirty |= 1u << kDirtyBlend;
}

void gs_reset_color_and_lights() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    gs_context_invalidate_sent(c);
    c->colour.color_block_key[0] = 0;
    for (float& v : c->colour.color) v = 1.0f;
    c->draw_params[0] = c->draw_params[1] = 0;
    // Written directly from the stored copies, since put would find them equal and skip the
    // upload.
    for (uint32_t i = 0; i < 8; ++i) {
        material_blocks::write_vs(c, 20 + i, c->light.light_color[i].v);
        material_blocks::write_vs(c, 28 + i, c->light.light_vector[i].v);
    }
    for (uint32_t i = 0; i < 4; ++i) material_blocks::write_vs(c, 52 + i, c->light.scatter_params[i].v);
    const int32_t mode = c->light.fog_mode;
    // The draw-parameter words were just zeroed, so the fog bits must be set again. A mode of -1
    // defeats the early return of gs_set_fog_mode for the saved mode.
    c->light.fog_mode = -1;
    gs_set_fog_mode(mode);
}

void gs_reset_textures() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // The sampler word of id 0 comes from the checked lookup, which also answers for ids outside the table.
    const uint16_t word = gs_texture_sampler_word(0);
    for (uint32_t s = 0; s < 16; ++s) {
        c->ps_textures[s] = 0;
        c->ps_sampler_words[s] = word;
    }
    c->dirty |= 0xFFFFull << kDirtyPixelTexture0;
}

void gs_reset_render_state() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    gs_reset_raster_blend_state();
    gs_reset_color_and_lights();
    gs_reset_textures();
    // The pointers are dropped without a release, and a slot that is already empty raises no dirty
    // bit.
    if (c->vertex_buffers[0] != nullptr) c->vertex_buffers[0] = nullptr, c->dirty |= 1u << kDirtyVertexBuffer0;
    if (c->vertex_buffers[1] != nullptr) c->vertex_buffers[1] = nullptr, c->dirty |= 1u << kDirtyVertexBuffer1;
    if (c->index_buffer != nullptr) c->index_buffer = nullptr, c->dirty |= 1u << kDirtyIndexBuffer;
    render_transform_block& t = c->transform;
    // Only the first eight bytes of each matrix are overwritten. Read as floats they are two NaNs,
    // which compare unequal to everything.
    for (matrix4* m : {&t.view, &t.view_t, &t.projection, &t.projection_jittered, &t.projection_t, &t.world, &t.world_t})
        std::memset(m, 0xFF, 8);
}

}  // namespace vqd
