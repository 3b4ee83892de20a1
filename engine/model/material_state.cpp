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

void gs_context_bind_material(const cgs_model* model, const cgs_model_part* material, uint64_t shader, bool own_shader) {
    render_context* c = gs_current_render_context();
    const gs_mesh_record* record = material_state_detail::record_of(model, material);
    if (c == nullptr || record == nullptr) return;
    const uint16_t vs = c->vs_index, ps = c->ps_index;
    const void* format = c->vertex_format;
    gs_mesh_apply_material(record);
    if (own_shader) {
        // The active table's handle: a pass that swapped the model's shader table draws with its own.
        if (shader != 0) material_state_detail::set_pair(c, uint32_t(shader));
        return;
    }
    c->vs_index = vs;
    c->ps_index = ps;
    c->vertex_format = format;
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
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | uint64_t{kCullTable[row][override_index & 3] & 3} << 2;
    if (c->raster_key != c->sent_raster_key) c->dirty |= uint64_t{1} << kDirtyRaster;
}

}  // namespace vqd
