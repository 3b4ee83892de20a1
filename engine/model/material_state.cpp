/*
 * Carries mesh render state into the calling thread's render context. Most setters fetch that
 * context, store a value and raise the matching dirty bit, and do nothing without a context; the
 * depth mode goes straight to gs_set_depth_mode. A material bind applies the draw-table record
 * first and then takes the shader pair from gs_render_state(), so the shader or selector must be
 * set there beforehand.
 */
#include "engine/model/material_state.h"

#include <cstddef>

#include "engine/gs/model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"

namespace vqd {

namespace {
namespace material_state_detail {

// The material's record in the model's draw tables (one per material), or null.
const gs_mesh_record* record_of(const cgs_model* model, const cgs_model_part* material) {
    if (model == nullptr || material == nullptr || model->parts == nullptr || model->draw_tables == nullptr) return nullptr;
    // The distance from the start of the parts array is the record index, so the material must
    // belong to this model.
    const ptrdiff_t i = material - model->parts;
    if (i < 0 || i >= ptrdiff_t(model->draw_tables->mesh_count) || model->draw_tables->meshes == nullptr) return nullptr;
    return &model->draw_tables->meshes[i];
}

void set_pair(render_context* c, uint32_t pair) {
    c->vs_index = uint16_t(pair & 0xFFFF);
    c->ps_index = uint16_t(pair >> 16);
    c->dirty |= (uint64_t{1} << kDirtyVertexShader) | (uint64_t{1} << kDirtyPixelShader);
}

}  // namespace material_state_detail
}  // namespace

void gs_context_bind_material(const cgs_model* model, const cgs_model_part* material) {
    render_context* c = gs_current_render_context();
    const gs_mesh_record* record = material_state_detail::record_of(model, material);
    if (c == nullptr || record == nullptr) return;
    gs_mesh_apply_material(record);
    const gs_render_state_block& s = gs_render_state();
    // A nonzero shader is cut to its low 32 bits and used as the pair; otherwise selectors 3 and 5
    // give 0x00050003: vertex 3, pixel 5.
    material_state_detail::set_pair(c, s.shader != 0 ? uint32_t(s.shader) : (s.selector[0] & 0xFFFF) | s.selector[1] << 16);
}

void gs_context_set_depth_mode(int32_t mode) { gs_set_depth_mode(uint32_t(mode) & 15u); }

void gs_context_set_shader_pair(uint32_t pair) {
    if (render_context* c = gs_current_render_context()) material_state_detail::set_pair(c, pair);
}

void gs_context_set_culling(uint32_t override_index) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    const uint32_t row = c->raster_extra[1] & 1;
    c->raster_extra[0] = override_index & 3;
    // Only bits 2-3 of the key hold the culling; the rest must survive.
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | uint64_t{kCullTable[row][override_index & 3] & 3} << 2;
    if (c->raster_key != c->sent_raster_key) c->dirty |= uint64_t{1} << kDirtyRaster;
}

void gs_context_set_alpha_ref(uint32_t reference) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    c->draw_params[2] = reference;
    // Only a zero reference touches this bit; others leave it as it was.
    if (reference == 0) c->draw_params[1] &= ~2u;
    c->dirty |= uint64_t{1} << kDirtyDrawParams;
}

void gs_context_set_sampler_word(uint16_t word) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || c->ps_sampler_words[0] == word) return;
    c->ps_sampler_words[0] = word;
    c->dirty |= uint64_t{1} << kDirtyPixelTexture0;
}

}  // namespace vqd
