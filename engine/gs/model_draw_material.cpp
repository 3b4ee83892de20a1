// Mesh material bindings on the recording side: shader pair, vertex format, draw parameters, colour block,
// textures with their sampler words, UV animation (cached per parameter block within one shader time) and
// the material matrices.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"

namespace vqd {

namespace {
namespace model_material {

constexpr uint32_t kFlagAlphaTest = 1u << 30;
constexpr uint32_t kFlagColourMask = 1u << 28;
constexpr uint32_t kFlagWaveA = 1u << 6;
constexpr uint32_t kFlagWaveB = 1u << 8;
// Bits 0-6 and 8: scroll, flipbook, wave A and wave B. Bit 7 is left out, so it alone does not
// start any UV work.
constexpr uint32_t kFlagsAnimated = 0x17F;
constexpr uint32_t kLayerKeyBytes = 32;
// The wave keys follow the three 32-byte layer keys (bytes 0-95) and take 16 bytes each.
constexpr uint32_t kWaveAKey = 96, kWaveBKey = 112;

// Truncation keeps the sign: frac(-1.25) is -0.25, not 0.75.
float frac(float x) { return x - std::trunc(x); }
// sin(2 pi frac(x)) through the shared 16-bit angle table; the quarter-turn offset gives the cosine.
float table_sin(float x, int32_t offset = 0) {
    return angle16_sin(int32_t(std::rint(frac(x) * 65536.0f)) + offset);
}

// Null also when the model has no tables, as after a failed build; the bindings then return
// without touching the context.
const gs_model_draw_tables* tables_of(const gs_mesh_record* m) {
    return m != nullptr && m->model != nullptr ? m->model->draw_tables : nullptr;
}

// Layer k of a UV record at time t: (u, v) of a scroll or a flipbook.
void evaluate_layer(const gs_uv_record* r, uint32_t k, bool scroll, float t, float* uv) {
    // Scroll reads p as two groups of four, U then V: speed, wave frequency, wave amplitude, wave
    // phase. The mode bits switch the two waves on separately.
    const float* p = r->layers[k];
    if (scroll) {
        float u = t * p[0], v = t * p[4];
        if (r->mode & (1u << (2 * k))) u += table_sin((t + p[3]) * p[1]) * p[2];
        if (r->mode & (1u << (2 * k + 1))) v += table_sin((t + p[7]) * p[5]) * p[6];
        uv[0] = frac(u);
        uv[1] = frac(v);
        return;
    }
    // Flipbook: p[0] and p[1] are the cell size, p[2] the frame count, p[3] the first frame, p[4]
    // the columns, p[5] the factor from frame to row, p[6] the frame rate. A zero count is
    // derived: 4 columns with cell height 0.5 give 8 frames.
    const float n = p[2] == 0.0f ? std::rint(p[4] / p[1]) : p[2];
    float f = std::floor(t * p[6]);
    // The first frame is added after the wrap. With 8 frames, 4 columns, cells of 0.25 by 0.5,
    // p[5] = 0.25 and p[3] = 0, step 14 wraps to frame 6: row 1, column 2, so v = 0.5 and u = 0.5.
    f = f - std::trunc(f / n) * n + p[3];
    uv[1] = std::floor(f * p[5]) * p[1];
    uv[0] = (f - std::trunc(f / p[4]) * p[4]) * p[0];
}

// (u, v) of layer k through the context's cache of parameter blocks; false when the layer is off.
bool layer_value(render_context* c, const gs_mesh_record* m, uint32_t k, float* uv) {
    // Scroll wins when a layer has both its scroll and its flipbook bit set.
    const bool scroll = (m->flags & (1u << k)) != 0;
    if (!scroll && (m->flags & (8u << k)) == 0) return false;
    static const gs_uv_record kNone{};
    const gs_uv_record* r = m->uv != nullptr ? m->uv : &kNone;
    uint8_t* key = c->uv_anim_key + kLayerKeyBytes * k;
    // The key is the parameter bytes alone. Shader time is not part of it, so the keys must be
    // invalidated when the time changes, or the old value is returned.
    if (std::memcmp(key, r->layers[k], kLayerKeyBytes) != 0) {
        std::memcpy(key, r->layers[k], kLayerKeyBytes);
        evaluate_layer(r, k, scroll, c->shader_time, &c->uv_anim_value[2 * k]);
    }
    uv[0] = c->uv_anim_value[2 * k];
    uv[1] = c->uv_anim_value[2 * k + 1];
    return true;
}

// A wave through its cache slot: cos(2 pi frac((t + phase) frequency)) amplitude + offset.
float wave_value(render_context* c, const float* params, uint32_t key_at, uint32_t value_at) {
    uint8_t* key = c->uv_anim_key + key_at;
    if (std::memcmp(key, params, 16) != 0) {
        std::memcpy(key, params, 16);
        // params are amplitude, offset, frequency, phase, so the result swings between offset -
        // amplitude and offset + amplitude.
        c->uv_anim_value[value_at] = table_sin((c->shader_time + params[3]) * params[2], 0x4000) * params[0] + params[1];
    }
    return c->uv_anim_value[value_at];
}

void set_texture(render_context* c, uint32_t slot, int32_t id) {
    if (c->ps_textures[slot] == uint32_t(id)) return;
    c->ps_textures[slot] = uint32_t(id);
    c->ps_sampler_words[slot] = gs_texture_sampler_word(id);  // checked: id -1 gets the default word
    c->dirty |= uint64_t{1} << (kDirtyPixelTexture0 + slot);
}

// Slot 0 of the depth and basic bindings: an empty index binds texture id 0.
void bind_slot0(render_context* c, const gs_mesh_record* m) {
    const uint16_t x = m->textures[0];
    // Only the "no texture" index gives id 0; a real index beyond the model's texture table gives
    // -1.
    set_texture(c, 0, x >= kGsTextureIndexNone ? 0 : gs_model_texture_id(m->model, x));
}

const void* format_of(const gs_model_draw_tables* t, const gs_mesh_record* m) {
    // kGsFormatNone is 0xFFFF, which a 16-bit count can never exceed, so it ends up as null here.
    return m->format < t->format_count ? t->format_declarations[m->format] : nullptr;
}

void set_shaders(render_context* c, uint32_t pair) {
    // A pair of 0x00070003 selects vertex shader 3 and pixel shader 7.
    c->vs_index = uint16_t(pair & 0xFFFF);
    c->ps_index = uint16_t(pair >> 16);
    c->dirty |= (1u << kDirtyVertexShader) | (1u << kDirtyPixelShader);
}

void set_draw_param(render_context* c, const gs_mesh_record* m) {
    c->draw_params[2] = uint32_t(m->draw_param);
    c->dirty |= 1u << kDirtyDrawParams;
}

}  // namespace model_material
}  // namespace

void gs_mesh_apply_material(const gs_mesh_record* m) {
    using namespace model_material;
    render_context* c = gs_current_render_context();
    const gs_model_draw_tables* t = tables_of(m);
    if (c == nullptr || t == nullptr) return;
    set_shaders(c, m->format < t->format_count ? t->format_shaders[m->format] : 0);
    c->vertex_format = nullptr;  // the vertex shader's own format
    c->dirty |= 1u << kDirtyVertexFormat;
    // Only bit 1 of this word belongs to the mesh; the other bits are kept. The dirty bit that
    // covers it is raised by set_draw_param below.
    c->draw_params[1] = (c->draw_params[1] & ~2u) | ((m->flags & kFlagAlphaTest) ? 2u : 0u);
    set_draw_param(c, m);
    // A mesh without a colour record fails this test, and the colour block set earlier stays in
    // place.
    if (m->color_block < t->record_count)
        gs_set_color_block_masked(t->color_blocks + 16 * size_t(m->color_block), (m->flags & kFlagColourMask) ? 1 : 0);
    const uint32_t slots = m->texture_count < kGsMeshTextureSlots ? m->texture_count : kGsMeshTextureSlots;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint16_t x = m->textures[i];
        // An empty slot keeps the texture already bound there, unlike slot 0 of the depth and
        // basic bindings.
        if (x >= kGsTextureIndexNone) continue;
        set_texture(c, i, gs_model_texture_id(m->model, x));
    }
    gs_mesh_update_uv_animation(m);
    if (m->material != nullptr) gs_set_material_matrices(m->material->matrices);
}

void gs_mesh_apply_material_depth(const gs_mesh_record* m) {
    using namespace model_material;
    render_context* c = gs_current_render_context();
    const gs_model_draw_tables* t = tables_of(m);
    if (c == nullptr || t == nullptr) return;
    set_shaders(c, t->depth_shaders);
    // One depth pair serves the whole model, so the vertex layout has to come from the mesh's own
    // format.
    c->vertex_format = format_of(t, m);
    c->dirty |= 1u << kDirtyVertexFormat;
    set_draw_param(c, m);
    gs_mesh_update_uv_layer0(m);
    bind_slot0(c, m);
}

void gs_mesh_apply_material_basic(const gs_mesh_record* m) {
    using namespace model_material;
    render_context* c = gs_current_render_context();
    const gs_model_draw_tables* t = tables_of(m);
    if (c == nullptr || t == nullptr) return;
    // No shaders are set here: the pair already in the context stays, and only the vertex format
    // follows the mesh.
    c->vertex_format = format_of(t, m);
    c->dirty |= 1u << kDirtyVertexFormat;
    set_draw_param(c, m);
    gs_mesh_update_uv_layer0(m);
    bind_slot0(c, m);
}

void gs_mesh_update_uv_animation(const gs_mesh_record* m) {
    using namespace model_material;
    render_context* c = gs_current_render_context();
    if (c == nullptr || m == nullptr) return;
    // Layout of vertex registers 60 and 61: layers 0 and 1, then layer 2, wave A, wave B. Layers
    // that are off give 0 and waves that are off give 1.
    float r[8] = {0, 0, 0, 0, 0, 0, 1, 1};
    if (m->flags & kFlagsAnimated) {
        for (uint32_t k = 0; k < 3; ++k) {
            float uv[2];
            if (!layer_value(c, m, k, uv)) continue;
            r[2 * k] = uv[0];
            r[2 * k + 1] = uv[1];
        }
        static const gs_uv_record kNone{};
        const gs_uv_record* u = m->uv != nullptr ? m->uv : &kNone;
        // Wave A needs both the mesh flag and mode bit 6; wave B below goes by the mesh flag
        // alone.
        if (m->flags & kFlagWaveA) r[6] = (u->mode & (1u << 6)) ? wave_value(c, u->wave_a, kWaveAKey, 6) : 1.0f;
        if (m->flags & kFlagWaveB) r[7] = wave_value(c, u->wave_b, kWaveBKey, 7);
    }
    if (std::memcmp(r, c->uv_block_key, sizeof r) == 0) return;
    std::memcpy(c->uv_block_key, r, sizeof r);
    gs_write_vs_registers(c, 60, r, 2);
}

void gs_mesh_update_uv_layer0(const gs_mesh_record* m) {
    using namespace model_material;
    render_context* c = gs_current_render_context();
    if (c == nullptr || m == nullptr) return;
    // Register 60 also carries layer 1, so its last cached value fills the second half, whether or
    // not this mesh uses that layer.
    float r[4] = {0, 0, c->uv_anim_value[2], c->uv_anim_value[3]};
    float uv[2];
    if (layer_value(c, m, 0, uv)) r[0] = uv[0], r[1] = uv[1];
    // Only the first 16 bytes of the key are compared and replaced; the rest still describes
    // register 61, which is not written here.
    if (std::memcmp(r, c->uv_block_key, sizeof r) == 0) return;
    std::memcpy(c->uv_block_key, r, sizeof r);
    gs_write_vs_registers(c, 60, r, 1);
}

float gs_mesh_wave_value(const gs_mesh_record* m) {
    using namespace model_material;
    if (m == nullptr) return 0.0f;
    if (m->uv == nullptr || (m->uv->mode & (1u << 8)) == 0) return m->wave_base;
    render_context* c = gs_current_render_context();
    const float t = c != nullptr ? c->shader_time : 0.0f;
    // The cosine is remapped from -1..1 to 0..1. With base 1, scale 0.5 and offset 0.25 the result
    // runs from 0.25 to 0.75.
    const float wave = table_sin((t + m->wave_phase) * m->wave_frequency, 0x4000) * 0.5f + 0.5f;
    return m->wave_base * (wave * m->wave_scale + m->wave_offset);
}

}  // namespace vqd
