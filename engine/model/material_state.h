// The calling thread's mesh render state: what the game's mesh draws set before each indexed draw
// (material, blend mode, depth-stencil control byte, face culling, shader selector pair and shader object,
// alpha-test reference, colour multiplier, light set, shadow-map mode) and a log of the draws recorded
// under it, so that the drawing code above can be checked draw by draw. The material applies, the depth
// mode, the face culling, the alpha-test reference and the selector pair also reach the calling thread's render context (material_state.cpp), which
// the next draw packet carries. A material's pulse value is its first extension value.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/model/model_instance.h"

namespace vqd {

// Changed-flags bits.
constexpr uint64_t kGsChangedBlend = 1u << 0;
constexpr uint64_t kGsChangedParams = 1u << 1;
constexpr uint64_t kGsChangedAnimConstant = 1u << 2;
constexpr uint64_t kGsChangedDepth = 1u << 3;
constexpr uint64_t kGsChangedRaster = 1u << 4;
constexpr uint64_t kGsChangedShader = 1u << 5;
constexpr uint64_t kGsChangedSampler = 1u << 6;

constexpr uint8_t kGsDepthStencilReset = 14;  // the depth mode whose six following bytes carry stencil values
constexpr uint32_t kGsLightSets = 8;
constexpr uint32_t kGsMeshDrawLog = 256;

// A screen effect's pulse constant: while enabled, materials store their pulse value in it.
struct gs_anim_constant_record {
    int32_t active = 0;
    float cached = 0.0f;
    float constant[4] = {};
};

// One recorded draw with the state it was recorded under.
struct gs_mesh_draw {
    const cgs_model* model;
    uint16_t section;
    uint8_t depth_control;
    uint8_t cull_bits;
    int32_t blend_mode;
    uint32_t alpha_ref;
    uint32_t selector[2];
    uint64_t shader;
    const cgs_model_part* material;  // the material applied last (null when none since the last reset)
    uint32_t texture0;               // the texture the material's first slot resolved to at the apply
    float alpha;
    uint8_t shadow_mode, shadow_sub;
    uint8_t glare_mode;
    uint16_t sampler_word;  // the sampler state a material selected
};

struct gs_render_state_block {
    const cgs_model_part* material = nullptr;
    uint32_t texture0 = 0;
    const void* params = nullptr;  // the parameter block in use
    gs_anim_constant_record* anim_record = nullptr;  // the current light set's pulse entry, or null
    float anim_shader_constant[4] = {};
    int32_t blend_mode = 0;
    uint8_t depth_control = 0;  // low nibble depth mode, high nibble stencil
    uint8_t stencil[6] = {};
    uint8_t winding = 0;
    uint8_t cull_bits = 0;
    uint8_t sent_cull_bits = 0;
    uint32_t selector[2] = {};
    uint64_t shader = 0;  // the bound shader object (0 = none)
    uint32_t alpha_ref = 0;
    // The sampler state a material picked for its texture: the texture id it was taken for and the state
    // (the id's sampler word in the render globals' per-texture table).
    int32_t sampler_texture = 0;
    uint16_t sampler_word = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t light_set = 0;
    uint8_t shadow_mode[kGsLightSets] = {};
    uint8_t shadow_sub[kGsLightSets] = {};
    uint32_t shadow_applies = 0;
    uint8_t glare_mode = 0;  // the low bits of the first render target's state byte: 0 none, 1 and 2 glare kinds
    uint64_t changed = 0;
    uint32_t material_applies = 0;  // full material applies
    uint32_t fixed_applies = 0;     // applies with the model's fixed shader pair
    uint32_t texture_applies = 0;   // texture-only applies
    uint32_t draw_count = 0;
    gs_mesh_draw draws[kGsMeshDrawLog] = {};
};

// Made on a thread's first use and freed when it ends; the thread-local storage itself holds only the
// pointer (threads with small stacks keep their room).
inline gs_render_state_block& gs_render_state() {
    thread_local std::unique_ptr<gs_render_state_block> state;
    if (!state) state = std::make_unique<gs_render_state_block>();
    return *state;
}

// Forgets the draws logged so far.
inline void gs_clear_mesh_draws() { gs_render_state().draw_count = 0; }

// The render context side of the setters below (material_state.cpp). A material binds through its record
// in the model's draw tables: textures, draw parameter, colour block, UV animation and matrices; the shader
// pair bound is the one the record names: its shader object when set (the model's active shader table,
// which a pass may have swapped, or what the caller put there), else the selector pair.
void gs_context_bind_material(const cgs_model* model, const cgs_model_part* material);
void gs_context_set_depth_mode(int32_t mode);
void gs_context_set_shader_pair(uint32_t pair);
// Face culling of the context's own winding row with the override column (0 default, 2 two-sided).
void gs_context_set_culling(uint32_t override_index);
// The alpha-test reference of the next draws; 0 turns the alpha test off.
void gs_context_set_alpha_ref(uint32_t reference);
// The sampler state of texture slot 0 for the next draws.
void gs_context_set_sampler_word(uint16_t word);
// The sampler word of a texture id (texture_handle.h).
uint16_t gs_texture_sampler_word(int32_t id);

// The model's texture of the material's first texture slot through its active texture table, 0 when none.
inline uint32_t gs_material_model_texture(const cgs_model* model, const cgs_model_part* material) {
    if (model == nullptr || material == nullptr || material->texture_slots == 0) return 0;
    const uint16_t t = material->textures[0];
    return t < 0x7FFF && t < model->texture_count && model->texture_handles != nullptr ? model->texture_handles[t] : 0;
}

// Selects the sampler state of the model's texture at texture_index (texture 0 when the index is above 32766,
// an empty slot): the texture's id and its sampler word are kept and flagged as changed only when the id
// differs from the one selected now, so a run of materials on one texture changes nothing.
inline void gs_mesh_select_sampler(const cgs_model* model, uint32_t texture_index) {
    const uint32_t t = texture_index > 32766 ? 0 : texture_index;
    const int32_t id = model != nullptr && model->texture_handles != nullptr && t < model->texture_count
                           ? int32_t(model->texture_handles[t]) - 1
                           : -1;
    gs_render_state_block& s = gs_render_state();
    if (id == s.sampler_texture) return;
    s.sampler_texture = id;
    s.sampler_word = gs_texture_sampler_word(id);
    s.changed |= kGsChangedSampler;
    gs_context_set_sampler_word(s.sampler_word);
}

// Makes the material's parameter block current when it is not the one in use.
inline void gs_apply_material_params(const cgs_model_part* material) {
    gs_render_state_block& s = gs_render_state();
    if (material == nullptr || s.params == material->attribute) return;
    s.params = material->attribute;
    s.changed |= kGsChangedParams;
}

// The record's side of a material apply: the material, its first texture and its parameter block.
inline void gs_material_note(const cgs_model* model, const cgs_model_part* material) {
    gs_render_state_block& s = gs_render_state();
    s.material = material;
    s.texture0 = gs_material_model_texture(model, material);
    gs_apply_material_params(material);
}

// The material's textures and parameter block, keeping the bound shader.
inline void gs_material_apply_keep_shader(const cgs_model* model, const cgs_model_part* material) {
    if (material == nullptr) return;
    gs_material_note(model, material);
    ++gs_render_state().texture_applies;
    gs_context_bind_material(model, material);
}

// The full material: its shader from the model's active shader table, textures, alpha-test reference and
// parameter block.
inline void gs_material_apply(const cgs_model* model, const cgs_model_part* material) {
    if (material == nullptr) return;
    gs_render_state_block& s = gs_render_state();
    s.shader = model != nullptr && model->effect_handles != nullptr && material->shader < model->effect_count
                   ? model->effect_handles[material->shader]
                   : 0;
    s.alpha_ref = material->alpha_ref;
    s.changed |= kGsChangedShader;
    gs_material_note(model, material);
    ++s.material_applies;
    gs_context_bind_material(model, material);
}

// The material with the model's fixed shader pair in place of its own shader.
inline void gs_material_apply_fixed(const cgs_model* model, const cgs_model_part* material) {
    if (material == nullptr) return;
    gs_render_state_block& s = gs_render_state();
    s.shader = 0;
    s.alpha_ref = material->alpha_ref;
    gs_material_note(model, material);
    ++s.fixed_applies;
    gs_context_bind_material(model, material);
}

// The material's pulse value.
inline float gs_material_pulse(const cgs_model_part* material) { return material != nullptr ? material->values[0] : 0.0f; }

// The alpha-test reference after the material's own (a fading human scales it; 0 is no alpha test).
inline void gs_mesh_set_alpha_ref(uint32_t reference) {
    gs_render_state().alpha_ref = reference;
    gs_context_set_alpha_ref(reference);
}

inline void gs_mesh_set_blend(int32_t mode) {
    gs_render_state_block& s = gs_render_state();
    s.blend_mode = mode;
    s.changed |= kGsChangedBlend;
}

// Depth mode into the low nibble of the depth-stencil control byte; leaving mode 14 first resets the six
// stencil bytes after it.
inline void gs_mesh_set_depth(int32_t mode) {
    gs_render_state_block& s = gs_render_state();
    if ((s.depth_control & 0x0F) == kGsDepthStencilReset)
        for (uint8_t& b : s.stencil) b = 0xF0;
    s.depth_control = uint8_t((s.depth_control & 0xF0) | (mode & 0x0F));
    s.changed |= kGsChangedDepth;
    gs_context_set_depth_mode(mode & 0x0F);
}

// Stencil nibble off (0) or on (0xF).
inline void gs_mesh_set_stencil(bool on) {
    gs_render_state_block& s = gs_render_state();
    s.depth_control = uint8_t((s.depth_control & 0x0F) | (on ? 0xF0 : 0x00));
    s.changed |= kGsChangedDepth;
}

// Face culling from the culling table of the thread's winding with an override (0 default, 2 two-sided).
inline void gs_mesh_set_culling(uint32_t override_index) {
    static constexpr uint8_t kRows[2][4] = {{3, 2, 1, 0}, {2, 3, 1, 0}};
    gs_render_state_block& s = gs_render_state();
    s.cull_bits = kRows[s.winding & 1][override_index & 3];
    if (s.cull_bits != s.sent_cull_bits) s.changed |= kGsChangedRaster;
    gs_context_set_culling(override_index);
}

// The shader selector pair; the shader object is cleared.
inline void gs_mesh_set_selector(uint32_t selector) {
    gs_render_state_block& s = gs_render_state();
    s.selector[0] = selector & 0xFFFF;
    s.selector[1] = selector >> 16;
    s.shader = 0;
    s.changed |= kGsChangedShader;
    gs_context_set_shader_pair(selector);
}

// The shadow map's mode and sub-mode for the thread's light set: applied only when either changed.
inline void gs_mesh_shadow_state(uint8_t mode, uint8_t sub) {
    gs_render_state_block& s = gs_render_state();
    const uint32_t set = s.light_set % kGsLightSets;
    if (s.shadow_mode[set] == mode && s.shadow_sub[set] == sub) return;
    s.shadow_mode[set] = mode;
    s.shadow_sub[set] = sub;
    ++s.shadow_applies;
}

// The glare mode of the next draws of a glare pass (0 after the pass).
inline void gs_mesh_set_glare_mode(uint8_t mode) { gs_render_state().glare_mode = uint8_t(mode & 0x3); }

// Logs an indexed draw of a model's section with the state it is recorded under.
inline void gs_mesh_log_draw(const cgs_model* model, uint32_t section) {
    gs_render_state_block& s = gs_render_state();
    if (s.draw_count < kGsMeshDrawLog) {
        const uint32_t set = s.light_set % kGsLightSets;
        s.draws[s.draw_count] = {model,          uint16_t(section), s.depth_control,  s.cull_bits,
                                 s.blend_mode,   s.alpha_ref,        {s.selector[0], s.selector[1]},
                                 s.shader,       s.material,         s.texture0,       s.colour[3],
                                 s.shadow_mode[set], s.shadow_sub[set], s.glare_mode, s.sampler_word};
    }
    ++s.draw_count;
    s.sent_cull_bits = s.cull_bits;
}

}  // namespace vqd
