// Drawing a posed model from its draw tables (model_draw_records.h). The recording-side loops bind each
// mesh's material into the calling thread's render context, load each section's palette list or world
// matrix and record one indexed draw per section (contiguous triangle-list draws fold into one packet).
// The execution-side loops do the same directly on a device-context wrapper. Ranges are clamped to what
// the model has; a model without draw tables draws nothing.
//
// Palettes: 4x4 arrays (64 bytes per node, as gs_model_calc_node_matrices builds them) or 3x4 arrays (48
// bytes per node); a null 4x4 palette where allowed is the calling thread's node scratch.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_model;
struct gs_mesh_record;
class cgs_device_context;

using gs_palette44 = const float (*)[16];
using gs_palette34 = const float (*)[12];

// ---- material bindings (recording side, calling thread)
// Shader pair of the mesh's format, alpha-test flag and draw parameter, colour block, textures of every
// slot, UV animation and material matrices.
void gs_mesh_apply_material(const gs_mesh_record* mesh);
// The model's depth shader pair, the format's vertex format, draw parameter, UV layer 0 and texture slot 0.
void gs_mesh_apply_material_depth(const gs_mesh_record* mesh);
// The same without the shader pair.
void gs_mesh_apply_material_basic(const gs_mesh_record* mesh);
// UV layers 0-2 and waves A and B into vertex registers 60-61; layer 0 alone into register 60.
void gs_mesh_update_uv_animation(const gs_mesh_record* mesh);
void gs_mesh_update_uv_layer0(const gs_mesh_record* mesh);
// The mesh's wave value at the current shader time; no side effect.
float gs_mesh_wave_value(const gs_mesh_record* mesh);

// ---- recording-side loops: (model, palette, first, count)
void gs_model_draw_mesh_range_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range_rigid(const cgs_model* model, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range_plain_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                              uint32_t count);
void gs_model_draw_mesh_range_plain_rigid(const cgs_model* model, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range_depth_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first,
                                            uint32_t count);
void gs_model_draw_mesh_range_depth_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                              uint32_t count);
void gs_model_draw_mesh_range_depth_rigid(const cgs_model* model, uint32_t first, uint32_t count);
void gs_model_draw_mesh_range_basic_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first,
                                            uint32_t count);
void gs_model_draw_mesh_range_basic_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                              uint32_t count);
void gs_model_draw_mesh_range_basic_rigid(const cgs_model* model, uint32_t first, uint32_t count);

// Sections first .. first + count - 1 of one mesh (numbered from the mesh's first section).
void gs_mesh_draw_sections_skinned(const gs_mesh_record* mesh, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_mesh_draw_sections_skinned34(const gs_mesh_record* mesh, gs_palette34 palette, uint32_t first, uint32_t count);
void gs_mesh_draw_sections_rigid(const gs_mesh_record* mesh, uint32_t first, uint32_t count);
void gs_mesh_draw_sections_plain_skinned(const gs_mesh_record* mesh, gs_palette44 palette, uint32_t first,
                                         uint32_t count);
void gs_mesh_draw_sections_plain_skinned34(const gs_mesh_record* mesh, gs_palette34 palette, uint32_t first,
                                           uint32_t count);
void gs_mesh_draw_sections_plain_rigid(const gs_mesh_record* mesh, uint32_t first, uint32_t count);
void gs_mesh_draw_sections_depth_skinned(const gs_mesh_record* mesh, gs_palette44 palette, uint32_t first,
                                         uint32_t count);
void gs_mesh_draw_sections_depth_skinned34(const gs_mesh_record* mesh, gs_palette34 palette, uint32_t first,
                                           uint32_t count);
void gs_mesh_draw_sections_depth_rigid(const gs_mesh_record* mesh, uint32_t first, uint32_t count);
void gs_mesh_draw_sections_basic_skinned(const gs_mesh_record* mesh, gs_palette44 palette, uint32_t first,
                                         uint32_t count);
void gs_mesh_draw_sections_basic_skinned34(const gs_mesh_record* mesh, gs_palette34 palette, uint32_t first,
                                           uint32_t count);
void gs_mesh_draw_sections_basic_rigid(const gs_mesh_record* mesh, uint32_t first, uint32_t count);

// Groups first .. first + count - 1 with their (mesh, section) pairs; a mesh's material is bound again
// only when a pair's mesh differs from the previous pair's in the same group.
void gs_model_draw_groups_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_groups_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first, uint32_t count);
void gs_model_draw_groups_plain_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_groups_plain_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                          uint32_t count);
void gs_model_draw_groups_plain_rigid(const cgs_model* model, uint32_t first, uint32_t count);
void gs_model_draw_groups_depth_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_groups_depth_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                          uint32_t count);
void gs_model_draw_groups_basic_skinned(const cgs_model* model, gs_palette44 palette, uint32_t first, uint32_t count);
void gs_model_draw_groups_basic_skinned34(const cgs_model* model, gs_palette34 palette, uint32_t first,
                                          uint32_t count);
void gs_model_draw_groups_basic_rigid(const cgs_model* model, uint32_t first, uint32_t count);

// ---- execution-side loops: (model or mesh, wrapper, 3x4 palette, first, count)
void gs_model_render_mesh_range_skinned(const cgs_model* model, cgs_device_context* dc, gs_palette34 palette,
                                        uint32_t first, uint32_t count);
void gs_mesh_render_sections_skinned(const gs_mesh_record* mesh, cgs_device_context* dc, gs_palette34 palette,
                                     uint32_t first, uint32_t count);
void gs_model_render_mesh_range_rigid(const cgs_model* model, cgs_device_context* dc, uint32_t first, uint32_t count);
void gs_mesh_render_sections_rigid(const gs_mesh_record* mesh, cgs_device_context* dc, uint32_t first, uint32_t count);
void gs_model_render_groups_skinned(const cgs_model* model, cgs_device_context* dc, gs_palette34 palette,
                                    uint32_t first, uint32_t count);
void gs_model_render_groups_rigid(const cgs_model* model, cgs_device_context* dc, uint32_t first, uint32_t count);
void gs_model_render_mesh_range_layout_skinned(const cgs_model* model, cgs_device_context* dc, gs_palette34 palette,
                                               uint32_t first, uint32_t count);
void gs_mesh_render_sections_layout_skinned(const gs_mesh_record* mesh, cgs_device_context* dc, gs_palette34 palette,
                                            uint32_t first, uint32_t count);
void gs_model_render_mesh_range_layout_rigid(const cgs_model* model, cgs_device_context* dc, uint32_t first,
                                             uint32_t count);
void gs_mesh_render_sections_layout_rigid(const gs_mesh_record* mesh, cgs_device_context* dc, uint32_t first,
                                          uint32_t count);
void gs_model_render_groups_layout_skinned(const cgs_model* model, cgs_device_context* dc, gs_palette34 palette,
                                           uint32_t first, uint32_t count);
void gs_model_render_groups_layout_rigid(const cgs_model* model, cgs_device_context* dc, uint32_t first,
                                         uint32_t count);
// Binds the mesh's textures on the wrapper's pixel slots.
void gs_mesh_bind_textures_dc(const gs_mesh_record* mesh, cgs_device_context* dc);
// Evaluates the mesh's UV animation at the wrapper's effect time into the animation constants of its
// constant bank (the defaults without one); nothing when the set and time are the ones last written.
void cgs_mesh_bind_uv_animation_dc(const gs_mesh_record* mesh, cgs_device_context* dc);
// Binds the mesh's material constant buffer to vertex and pixel constant-buffer slot 7.
void cgs_mesh_bind_material_constants_dc(const gs_mesh_record* mesh, cgs_device_context* dc);

}  // namespace vqd
