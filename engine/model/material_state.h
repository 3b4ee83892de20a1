// The calling thread's material render state and the material set-ups the mesh draw slots call: material
// word, texture override, integer draw parameter and its scale factor, the parameter block in use, the
// blend-state index and object, the current pass's animated-constant record with its shader constant, the
// state word, the layer and the changed-flags word.
// Minimal for now: the state lives in one record per thread and nothing reaches a device; a material's
// integer draw parameter is its byte P0, its animated value its first extension value, and its blend index
// its blend group.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/model/model_instance.h"

namespace vqd {

// Changed-flags bits.
constexpr uint64_t kGsChangedBlend = 1u << 0;
constexpr uint64_t kGsChangedParams = 1u << 1;
constexpr uint64_t kGsChangedAnimConstant = 1u << 2;
constexpr uint64_t kGsChangedLayer = 1u << 3;

constexpr uint32_t kGsBlendStates = 32;
constexpr uint8_t kGsLayerStencil = 14;  // the layer whose six following bytes carry stencil values

// A screen effect's animated constant: while active, materials store their animated value in it.
struct gs_anim_constant_record {
    int32_t active = 0;
    float cached = 0.0f;
    float constant[4] = {};
};

struct gs_render_state_block {
    uint32_t material_word = 0;
    uint32_t texture_override = 0;  // texture handle; 0 none
    int32_t draw_param = 0;
    float scale = 1.0f;
    const void* params = nullptr;  // the parameter block in use
    int32_t blend_index = 0;
    const void* blend_object = nullptr;
    gs_anim_constant_record* anim_record = nullptr;  // the current pass's, or null
    float anim_shader_constant[4] = {};
    uint32_t state_word = 0;
    uint8_t layer = 0;
    uint8_t stencil[6] = {};
    uint64_t changed = 0;
    uint32_t material_applies = 0;  // standard material set-ups made
};

inline gs_render_state_block& gs_render_state() {
    thread_local gs_render_state_block state;
    return state;
}

// The global blend-state table: the object of each blend-state index.
inline const void* const* gs_blend_state_table() {
    static const uint8_t objects[kGsBlendStates] = {};
    static const void* table[kGsBlendStates] = {};
    if (table[0] == nullptr)
        for (uint32_t i = 0; i < kGsBlendStates; ++i) table[i] = &objects[i];
    return table;
}

// Uploads the material's parameter block when it is not the one in use.
inline void gs_apply_material_params(const cgs_model_part* material) {
    gs_render_state_block& s = gs_render_state();
    if (material == nullptr || s.params == material->attribute) return;
    s.params = material->attribute;
    s.changed |= kGsChangedParams;
}

// The standard set-up: material word, no texture override, the integer draw parameter, then the
// parameter block.
inline void gs_apply_material(const cgs_model_part* material) {
    if (material == nullptr) return;
    gs_render_state_block& s = gs_render_state();
    s.material_word = material->material_flags;
    s.texture_override = 0;
    s.draw_param = material->parameters[0];
    ++s.material_applies;
    gs_apply_material_params(material);
}

// The model's texture of the material's first texture slot, 0 when it has none.
inline uint32_t gs_material_model_texture(const cgs_model* model, const cgs_model_part* material) {
    if (model == nullptr || material == nullptr || material->texture_slots == 0) return 0;
    const uint16_t t = material->textures[0];
    return t < 0x7FFF && t < model->texture_count && model->texture_handles != nullptr ? model->texture_handles[t] : 0;
}

// The set-up with the model's own texture for the material as the texture override.
inline void gs_apply_material_model_texture(const cgs_model* model, const cgs_model_part* material) {
    gs_apply_material(material);
    gs_render_state().texture_override = gs_material_model_texture(model, material);
}

// The material's animated float parameter.
inline float gs_material_animated_value(const cgs_model_part* material) {
    return material != nullptr ? material->values[0] : 0.0f;
}

// Selects a blend state; nothing changes when the index is the current one.
inline void gs_select_blend_state(int32_t index) {
    gs_render_state_block& s = gs_render_state();
    if (index == s.blend_index) return;
    s.blend_index = index;
    s.blend_object = index >= 0 && uint32_t(index) < kGsBlendStates ? gs_blend_state_table()[index] : nullptr;
    s.changed |= kGsChangedBlend;
}

// Sets the layer; leaving the stencil layer first resets the six bytes that follow it.
inline void gs_set_layer(uint8_t layer) {
    gs_render_state_block& s = gs_render_state();
    if (s.layer == kGsLayerStencil)
        for (uint8_t& b : s.stencil) b = 0xF0;
    s.layer = layer & 0x0F;
    s.changed |= kGsChangedLayer;
}

}  // namespace vqd
