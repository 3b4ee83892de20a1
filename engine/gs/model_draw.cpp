// The model draw loops of both sides over a model's draw tables.
#include "engine/gs/model_draw.h"

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/texture.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/uv_anim.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace model_draw {

// Picks which gs_mesh_apply_material variant runs for a mesh on the recording side. With none,
// nothing is bound and the sections are drawn with whatever material state the caller left in
// place.
enum class material { none, full, depth, basic };
// Picks the palette layout and the matrix calls that go with it. With none, no section loads a
// matrix, so the draws keep the world matrix the caller has set.
enum class matrices { none, m44, m34 };

// What one recording-side loop binds and loads: its material, its matrices and their palette.
struct recipe {
    material bind;
    // Gives the element size of palette, which is a plain float pointer and carries no size of its
    // own: 16 floats per node for m44, 12 for m34. A mismatch would read matrices from the wrong
    // offsets.
    matrices kind;
    const float* palette;  // 64- or 48-byte elements
};

// A null 4x4 palette is the node scratch; models with more nodes than it holds are not drawn from it.
bool resolve(recipe& r, const cgs_model* model, bool scratch_default) {
    // A palette that was passed in is taken as it stands. Its length is not compared with the
    // model's node count, so the caller must supply an element for each node the sections refer
    // to.
    if (r.kind == matrices::none || r.palette != nullptr) return true;
    // Only the 4x4 entry points pass scratch_default as true, because the scratch holds 4x4
    // matrices and a 12-float stride would misread it.
    if (!scratch_default || model->node_count > kGsScratchPaletteMatrices) return false;
    gs_matrix44* scratch = gs_node_scratch();
    r.palette = scratch != nullptr ? &scratch[0][0] : nullptr;
    return r.palette != nullptr;
}

// Runs per mesh, before that mesh's sections, since a section record carries matrices and buffers
// but no material choice of its own.
void bind(material m, const gs_mesh_record* mesh) {
    switch (m) {
        case material::full: gs_mesh_apply_material(mesh); break;
        case material::depth: gs_mesh_apply_material_depth(mesh); break;
        case material::basic: gs_mesh_apply_material_basic(mesh); break;
        case material::none: break;
    }
}

// Loads the section's matrices, then records its draw. The recipe must already have been through
// resolve or an equivalent null check, because the palette is dereferenced or offset here without
// another test.
void draw_section(const recipe& r, const gs_model_draw_tables* t, const gs_section_record& s) {
    const uint32_t count = s.index_count();
    // An empty section, or one whose vertex-buffer index lies outside the model's table, is
    // skipped before any matrix is loaded, so it leaves the transform state as it was.
    if (count == 0 || s.vertex_buffer >= t->vertex_buffer_count) return;
    if (r.kind != matrices::none) {
        // The list starts with its length, followed by node indices: 3, 5, 8, 9 passes a count of
        // 3 and a pointer to 5, 8, 9. A section without a list follows the single node s.node,
        // whose matrix starts at float 64 for node 4 in a 4x4 palette and at float 48 in a 3x4
        // one.
        const uint16_t* list = s.palette();
        if (r.kind == matrices::m44) {
            if (list != nullptr) gs_upload_matrix_palette(r.palette, list + 1, list[0], 1);
            else gs_set_world_matrix_transposed(r.palette + 16 * size_t(s.node));
        } else {
            if (list != nullptr) gs_upload_matrix_palette_indexed(r.palette, list + 1, list[0]);
            else gs_set_world_matrix34(r.palette + 12 * size_t(s.node));
        }
    }
    cgs_vertex_buffer* vb = s.vertex_buffers()[s.vertex_buffer];
    gs_note_section_draw(s.topology() == kGsTopologyStrip, s.base_vertex, 0, s.start_index, count);
    // Strips keep their topology (a strip drawn as a list is a different shape); they never fold.
    if (s.topology() == kGsTopologyStrip)
        gs_draw_indexed_vb_kind(kGsTopologyStrip, vb, nullptr, count, s.start_index, int32_t(s.base_vertex));
    else
        gs_draw_indexed_vb(vb, 0, count, s.start_index, int32_t(s.base_vertex), s.word);
}

// Returns how many items of the range exist. With first 6, count 10 and total 8 the result is 2;
// with first 8 it is 0. Comparing count with total - first avoids computing first + count, which
// could wrap for a huge count, so a caller may pass the largest uint32_t to mean everything from
// first on. It also guarantees that first + n in the loops stays within total.
uint32_t clamp(uint32_t first, uint32_t count, uint32_t total) {
    if (first >= total) return 0;
    return count < total - first ? count : total - first;
}

// The recipe is taken by value, so the scratch palette that resolve may fill in stays local to
// this call.
void mesh_range(const cgs_model* model, recipe r, uint32_t first, uint32_t count, bool scratch_default) {
    const gs_model_draw_tables* t = model != nullptr ? model->draw_tables : nullptr;
    // The palette is settled before the first bind, so a refused draw leaves the render context
    // untouched.
    if (t == nullptr || !resolve(r, model, scratch_default)) return;
    const uint32_t n = clamp(first, count, t->mesh_count);
    for (uint32_t i = first; i < first + n; ++i) {
        const gs_mesh_record& m = t->meshes[i];
        bind(r.bind, &m);
        // A mesh's sections are one consecutive run in the model's section table, starting at
        // first_section.
        for (uint32_t k = 0; k < m.section_count; ++k) draw_section(r, t, t->sections[m.first_section + k]);
    }
}

// There is no scratch fallback here: a recipe that wants matrices but has a null palette draws
// nothing.
void sections(const gs_mesh_record* mesh, recipe r, uint32_t first, uint32_t count) {
    const gs_model_draw_tables* t = mesh != nullptr && mesh->model != nullptr ? mesh->model->draw_tables : nullptr;
    if (t == nullptr || (r.kind != matrices::none && r.palette == nullptr)) return;
    const uint32_t n = clamp(first, count, mesh->section_count);
    // Returning before the bind keeps an empty range from changing the material state.
    if (n == 0) return;
    bind(r.bind, mesh);
    // The range counts from the mesh's own first section: with first_section 10 and first 2,
    // drawing starts at table entry 12.
    for (uint32_t k = first; k < first + n; ++k) draw_section(r, t, t->sections[mesh->first_section + k]);
}

void groups(const cgs_model* model, recipe r, uint32_t first, uint32_t count, bool scratch_default) {
    const gs_model_draw_tables* t = model != nullptr ? model->draw_tables : nullptr;
    if (t == nullptr || !resolve(r, model, scratch_default)) return;
    const uint32_t n = clamp(first, count, t->group_count);
    for (uint32_t g = first; g < first + n; ++g) {
        const gs_group_record& group = t->groups[g];
        const gs_mesh_record* meshes = group.meshes();
        const gs_section_record* all = group.sections();
        // Entry 0 is the number of pairs, entry 1 is not read here, and the pairs of mesh index
        // and section index start at entry 2. For a count of 2 followed by the pairs (4, 0) and
        // (4, 1), mesh 4 is bound once and the group's sections 0 and 1 are drawn.
        const uint16_t* pairs = group.pairs();
        const gs_mesh_record* previous = nullptr;  // every group binds its first pair's mesh
        for (uint32_t p = 0; p < pairs[0]; ++p) {
            const gs_mesh_record* mesh = &meshes[pairs[2 + 2 * p]];
            // Only neighbouring pairs are compared, so the order of pairs decides the number of
            // binds: meshes A, A, B bind twice, while A, B, A bind three times.
            if (mesh != previous) bind(r.bind, mesh);
            previous = mesh;
            // The section index of a pair counts from the group's section array, not from the
            // mesh's first section as it does in sections().
            draw_section(r, t, all[pairs[3 + 2 * p]]);
        }
    }
}

// Taking a void pointer lets both palette types through one function. The compiler therefore
// cannot check that k matches the palette's element size; each caller has to pair them correctly.
recipe make(material m, matrices k, const void* palette) { return {m, k, static_cast<const float*>(palette)}; }

// ---- execution side

void bind_mesh_dc(const gs_model_draw_tables* t, const gs_mesh_record* m, cgs_device_context* dc, bool layout) {
    // A layout draw changes the vertex declaration and nothing else, so shaders, textures and
    // constants stay as the caller bound them. A format beyond the table gives a null declaration.
    if (layout) {
        dc->vertex_format = m->format < t->format_count ? t->format_declarations[m->format] : nullptr;
        dc->dirty_draw |= kDcDirtyVertexFormat;
        return;
    }
    // The shader word: vertex shader, pixel shader and (bits 48-63) the stage program; bits 32-47 hold the
    // effect's own slot. The applied vertex shader is cleared, so the draw binds the mesh's vertex shader
    // afresh with its sampler overrides and input signature, even when the previous mesh had the same one.
    const uint64_t* words = dc->shader_override_table != nullptr && dc->shader_override_model == m->model
                                ? dc->shader_override_table
                                : t->format_shader_words;
    // The override table is indexed by the same format number, which is why it is used only when
    // it was set for this very model. A word of 0x0007000000120034 gives vertex shader 0x34, pixel
    // shader 0x12 and stage program 7; a format beyond the table gives zero for all three.
    const uint64_t w = m->format < t->format_count ? words[m->format] : 0;
    dc->vs_index = uint16_t(w);
    dc->ps_index = uint16_t(w >> 16);
    dc->stage_program_index = uint16_t(w >> 48);
    dc->applied_vs_index = 0;
    // Drops a declaration that an earlier layout draw may have left on the wrapper, so it cannot
    // carry over into a draw with the mesh's own shaders.
    dc->vertex_format = nullptr;
    dc->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
    gs_mesh_bind_textures_dc(m, dc);
    cgs_mesh_bind_uv_animation_dc(m, dc);
    cgs_mesh_bind_material_constants_dc(m, dc);
}

void render_section(const gs_model_draw_tables* t, const gs_section_record& s, cgs_device_context* dc,
                    const float* palette) {
    // A null palette means a rigid draw here, and the wrapper's current world matrix is kept. That
    // is why the skinned loops reject a null palette beforehand: passed on, it would draw the
    // section as rigid instead of failing.
    const uint32_t count = s.index_count();
    if (count == 0 || s.vertex_buffer >= t->vertex_buffer_count) return;
    if (palette != nullptr) {
        // In the long form, a list beginning 0, 2, 3, 5 has a = 2, b = 3 and n = 5, so its indices
        // start at position 4 * 2 + 3 + 5 = 16 and end at position 20.
        const uint16_t* list = s.palette();
        if (list == nullptr) dc->set_world_3x4(palette + 12 * size_t(s.node));
        else if (list[0] != 0) dc->set_palette_indexed16(palette, list + 1, list[0]);
        // The long form: a zero count, then a, b and n; the n node indices sit at position 4a + b + 5.
        else dc->set_palette_indexed16(palette, list + 4 * size_t(list[1]) + list[2] + 5, list[3]);
    }
    // The wrapper remembers the last topology so that unchanged ones cost no device call. Code
    // that sets the topology on the immediate context directly must update this field too, or the
    // comparison here goes stale.
    if (dc->topology != s.topology()) {
        dc->topology = s.topology();
        if (dc->immediate != nullptr)
            dc->immediate->ia_set_primitive_topology(static_cast<plat::gpu::primitive_topology>(s.topology()));
    }
    cgs_vertex_buffer* vb = s.vertex_buffers()[s.vertex_buffer];
    cgs_index_buffer* ib = s.index_buffer();
    // This check comes after the matrix and topology steps, so a section without buffers draws
    // nothing but still leaves those two set on the wrapper.
    if (vb == nullptr || ib == nullptr) return;
    // Both buffers are bound from offset 0. The section's place inside them comes from start_index
    // and base_vertex in the draw call, which lets sections share buffers.
    dc->bind_vertex_stream(0, vb->self, vb->inner.buffer, vb->stride, 0);
    dc->bind_index_buffer(ib->self, ib->inner.buffer, 0);
    // Has to follow the bindings above and precede the draw, so that the draw sees this section's
    // state. It runs even when there is no immediate context.
    dc->apply_draw_state();
    if (dc->immediate != nullptr) dc->immediate->draw_indexed(count, s.start_index, int32_t(s.base_vertex));
}

void render_range(const cgs_model* model, cgs_device_context* dc, const float* palette, bool need_palette,
                  uint32_t first, uint32_t count, bool layout) {
    const gs_model_draw_tables* t = model != nullptr ? model->draw_tables : nullptr;
    // need_palette separates a skinned call that was given no palette, which draws nothing, from a
    // rigid call, where null is expected.
    if (t == nullptr || dc == nullptr || (need_palette && palette == nullptr)) return;
    const uint32_t n = clamp(first, count, t->mesh_count);
    for (uint32_t i = first; i < first + n; ++i) {
        const gs_mesh_record& m = t->meshes[i];
        bind_mesh_dc(t, &m, dc, layout);
        for (uint32_t k = 0; k < m.section_count; ++k) render_section(t, t->sections[m.first_section + k], dc, palette);
    }
}

void render_sections(const gs_mesh_record* m, cgs_device_context* dc, const float* palette, bool need_palette,
                     uint32_t first, uint32_t count, bool layout) {
    const gs_model_draw_tables* t = m != nullptr && m->model != nullptr ? m->model->draw_tables : nullptr;
    if (t == nullptr || dc == nullptr || (need_palette && palette == nullptr)) return;
    const uint32_t n = clamp(first, count, m->section_count);
    // As on the recording side, an empty range must not rebind the mesh.
    if (n == 0) return;
    bind_mesh_dc(t, m, dc, layout);
    for (uint32_t k = first; k < first + n; ++k) render_section(t, t->sections[m->first_section + k], dc, palette);
}

// Unlike the recording side, the previous mesh carries over from one group to the next.
void render_groups(const cgs_model* model, cgs_device_context* dc, const float* palette, bool need_palette,
                   uint32_t first, uint32_t count, bool layout) {
    const gs_model_draw_tables* t = model != nullptr ? model->draw_tables : nullptr;
    if (t == nullptr || dc == nullptr || (need_palette && palette == nullptr)) return;
    const uint32_t n = clamp(first, count, t->group_count);
    // Declared outside the group loop on purpose: if group 0 ends with a mesh and group 1 begins
    // with the same record, the mesh is bound once. Nothing inside the loop may therefore disturb
    // the mesh's bindings between groups.
    const gs_mesh_record* previous = nullptr;
    for (uint32_t g = first; g < first + n; ++g) {
        const gs_group_record& group = t->groups[g];
        const uint16_t* pairs = group.pairs();
        for (uint32_t p = 0; p < pairs[0]; ++p) {
            const gs_mesh_record* mesh = &group.meshes()[pairs[2 + 2 * p]];
            if (mesh != previous) bind_mesh_dc(t, mesh, dc, layout);
            previous = mesh;
            render_section(t, group.sections()[pairs[3 + 2 * p]], dc, palette);
        }
    }
}

}  // namespace model_draw
}  // namespace

using model_draw::make;
using model_draw::material;
using model_draw::matrices;

// ---- mesh ranges
void gs_model_draw_mesh_range_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    // The final true lets a null palette stand for the calling thread's node scratch, which must
    // then already hold this model's pose.
    model_draw::mesh_range(m, make(material::full, matrices::m44, p), f, n, true);
}
void gs_model_draw_mesh_range_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    // A null 3x4 palette draws nothing, as there is no scratch in that layout to fall back on.
    if (p != nullptr) model_draw::mesh_range(m, make(material::full, matrices::m34, p), f, n, false);
}
void gs_model_draw_mesh_range_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    // Rigid draws ignore the nodes: all sections use the world matrix that is current when the
    // call is made.
    model_draw::mesh_range(m, make(material::full, matrices::none, nullptr), f, n, false);
}
void gs_model_draw_mesh_range(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    // The plain forms load matrices but no material, for callers that have set up their own
    // shaders and textures.
    model_draw::mesh_range(m, make(material::none, matrices::m44, p), f, n, true);
}
void gs_model_draw_mesh_range_plain_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::mesh_range(m, make(material::none, matrices::m34, p), f, n, false);
}
void gs_model_draw_mesh_range_plain_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    // Binds neither material nor matrices, so the caller's whole state applies to each section.
    model_draw::mesh_range(m, make(material::none, matrices::none, nullptr), f, n, false);
}
void gs_model_draw_mesh_range_depth_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::mesh_range(m, make(material::depth, matrices::m44, p), f, n, true);
}
void gs_model_draw_mesh_range_depth_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::mesh_range(m, make(material::depth, matrices::m34, p), f, n, false);
}
void gs_model_draw_mesh_range_depth_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    model_draw::mesh_range(m, make(material::depth, matrices::none, nullptr), f, n, false);
}
void gs_model_draw_mesh_range_basic_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    // The basic material leaves the shader pair alone, so the caller must have chosen one before
    // this call.
    model_draw::mesh_range(m, make(material::basic, matrices::m44, p), f, n, true);
}
void gs_model_draw_mesh_range_basic_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::mesh_range(m, make(material::basic, matrices::m34, p), f, n, false);
}
void gs_model_draw_mesh_range_basic_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    model_draw::mesh_range(m, make(material::basic, matrices::none, nullptr), f, n, false);
}

// ---- sections of one mesh (palettes required where used)
void gs_mesh_draw_sections_skinned(const gs_mesh_record* m, gs_palette44 p, uint32_t f, uint32_t n) {
    // Unlike the mesh-range form, a null 4x4 palette is refused here rather than replaced by the
    // node scratch.
    model_draw::sections(m, make(material::full, matrices::m44, p), f, n);
}
void gs_mesh_draw_sections_skinned34(const gs_mesh_record* m, gs_palette34 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::full, matrices::m34, p), f, n);
}
void gs_mesh_draw_sections_rigid(const gs_mesh_record* m, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::full, matrices::none, nullptr), f, n);
}
void gs_mesh_draw_sections_plain_skinned(const gs_mesh_record* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::none, matrices::m44, p), f, n);
}
void gs_mesh_draw_sections_plain_skinned34(const gs_mesh_record* m, gs_palette34 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::none, matrices::m34, p), f, n);
}
void gs_mesh_draw_sections_plain_rigid(const gs_mesh_record* m, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::none, matrices::none, nullptr), f, n);
}
void gs_mesh_draw_sections_depth_skinned(const gs_mesh_record* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::depth, matrices::m44, p), f, n);
}
void gs_mesh_draw_sections_depth_skinned34(const gs_mesh_record* m, gs_palette34 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::depth, matrices::m34, p), f, n);
}
void gs_mesh_draw_sections_depth_rigid(const gs_mesh_record* m, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::depth, matrices::none, nullptr), f, n);
}
void gs_mesh_draw_sections_basic_skinned(const gs_mesh_record* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::basic, matrices::m44, p), f, n);
}
void gs_mesh_draw_sections_basic_skinned34(const gs_mesh_record* m, gs_palette34 p, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::basic, matrices::m34, p), f, n);
}
void gs_mesh_draw_sections_basic_rigid(const gs_mesh_record* m, uint32_t f, uint32_t n) {
    model_draw::sections(m, make(material::basic, matrices::none, nullptr), f, n);
}

// ---- groups
void gs_model_draw_groups_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    // Follows the groups' pair order instead of the mesh order, with the same scratch fallback as
    // the mesh-range form.
    model_draw::groups(m, make(material::full, matrices::m44, p), f, n, true);
}
void gs_model_draw_groups_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::groups(m, make(material::full, matrices::m34, p), f, n, false);
}
void gs_model_draw_groups_plain_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::groups(m, make(material::none, matrices::m44, p), f, n, true);
}
void gs_model_draw_groups_plain_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::groups(m, make(material::none, matrices::m34, p), f, n, false);
}
void gs_model_draw_groups_plain_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    model_draw::groups(m, make(material::none, matrices::none, nullptr), f, n, false);
}
void gs_model_draw_groups_depth_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::groups(m, make(material::depth, matrices::m44, p), f, n, true);
}
void gs_model_draw_groups_depth_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::groups(m, make(material::depth, matrices::m34, p), f, n, false);
}
void gs_model_draw_groups_basic_skinned(const cgs_model* m, gs_palette44 p, uint32_t f, uint32_t n) {
    model_draw::groups(m, make(material::basic, matrices::m44, p), f, n, true);
}
void gs_model_draw_groups_basic_skinned34(const cgs_model* m, gs_palette34 p, uint32_t f, uint32_t n) {
    if (p != nullptr) model_draw::groups(m, make(material::basic, matrices::m34, p), f, n, false);
}
void gs_model_draw_groups_basic_rigid(const cgs_model* m, uint32_t f, uint32_t n) {
    model_draw::groups(m, make(material::basic, matrices::none, nullptr), f, n, false);
}

// ---- execution side
void gs_model_render_mesh_range_skinned(const cgs_model* m, cgs_device_context* dc, gs_palette34 p, uint32_t f,
                                        uint32_t n) {
    // The null test comes first because p[0], the first matrix, decays to the float pointer the
    // loops work with and must not be formed from a null palette.
    model_draw::render_range(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, false);
}
void gs_mesh_render_sections_skinned(const gs_mesh_record* m, cgs_device_context* dc, gs_palette34 p, uint32_t f,
                                     uint32_t n) {
    model_draw::render_sections(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, false);
}
void gs_model_render_mesh_range_rigid(const cgs_model* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    // Passing false for need_palette makes the null palette acceptable and selects the rigid path
    // in render_section.
    model_draw::render_range(m, dc, nullptr, false, f, n, false);
}
void gs_mesh_render_sections_rigid(const gs_mesh_record* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    model_draw::render_sections(m, dc, nullptr, false, f, n, false);
}
void gs_model_render_groups_skinned(const cgs_model* m, cgs_device_context* dc, gs_palette34 p, uint32_t f,
                                    uint32_t n) {
    model_draw::render_groups(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, false);
}
void gs_model_render_groups_rigid(const cgs_model* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    model_draw::render_groups(m, dc, nullptr, false, f, n, false);
}
void gs_model_render_mesh_range_layout_skinned(const cgs_model* m, cgs_device_context* dc, gs_palette34 p,
                                               uint32_t f, uint32_t n) {
    // The final true selects layout binding: only the vertex declaration changes from mesh to
    // mesh, so the caller's shaders serve the whole range.
    model_draw::render_range(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, true);
}
void gs_mesh_render_sections_layout_skinned(const gs_mesh_record* m, cgs_device_context* dc, gs_palette34 p,
                                            uint32_t f, uint32_t n) {
    model_draw::render_sections(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, true);
}
void gs_model_render_mesh_range_layout_rigid(const cgs_model* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    model_draw::render_range(m, dc, nullptr, false, f, n, true);
}
void gs_mesh_render_sections_layout_rigid(const gs_mesh_record* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    model_draw::render_sections(m, dc, nullptr, false, f, n, true);
}
void gs_model_render_groups_layout_skinned(const cgs_model* m, cgs_device_context* dc, gs_palette34 p, uint32_t f,
                                           uint32_t n) {
    model_draw::render_groups(m, dc, p != nullptr ? p[0] : nullptr, true, f, n, true);
}
void gs_model_render_groups_layout_rigid(const cgs_model* m, cgs_device_context* dc, uint32_t f, uint32_t n) {
    model_draw::render_groups(m, dc, nullptr, false, f, n, true);
}

void gs_mesh_bind_textures_dc(const gs_mesh_record* m, cgs_device_context* dc) {
    if (m == nullptr || dc == nullptr) return;
    // Slots past the mesh's count are not cleared; they keep whatever texture was bound there
    // before.
    const uint32_t slots = m->texture_count < kGsMeshTextureSlots ? m->texture_count : kGsMeshTextureSlots;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint16_t x = m->textures[i];
        // Such an index marks a slot without a texture. It is skipped, not unbound, so an earlier
        // binding stays in that slot.
        if (x >= kGsTextureIndexNone) continue;
        // Handle = id + 1: a texture entry of -1 binds a null view. The override table holds ids for every
        // texture index of its model.
        const bool overridden = dc->texture_override_table != nullptr && dc->texture_override_model == m->model &&
                                m->model != nullptr && x < m->model->texture_count;
        // Override ids apply only to the model they were set for, and only to indices below its
        // texture count; other cases take the model's own id. An id of 41 becomes handle 42, and
        // -1 becomes 0.
        const int32_t id = overridden ? dc->texture_override_table[x] : gs_model_texture_id(m->model, x);
        dc->bind_texture(kBindPixel, i, uint32_t(id + 1));
    }
}

void cgs_mesh_bind_uv_animation_dc(const gs_mesh_record* m, cgs_device_context* dc) {
    if (m == nullptr || dc == nullptr) return;
    // Evaluated at the wrapper's effect time into its constant bank; a mesh without a set resets them.
    gs_apply_uv_anim(m->uv != nullptr ? m->uv->set : nullptr, dc);
}

void cgs_mesh_bind_material_constants_dc(const gs_mesh_record* m, cgs_device_context* dc) {
    if (m == nullptr || dc == nullptr) return;
    const mesh_attribute* a = m->material != nullptr ? m->material->attribute : nullptr;
    // A mesh without a material constant buffer leaves slot 7 alone, so the previous mesh's
    // constants stay bound there.
    if (a == nullptr || a->constant_buffer == nullptr) return;
    // The wrapper skips a buffer that is already bound.
    dc->bind_constant_buffer(kBindVertex, 7, a->constant_buffer);
    dc->bind_constant_buffer(kBindPixel, 7, a->constant_buffer);
}

// The older form: the model's nodes posed under a base matrix into the node scratch, then its meshes
// drawn from there without materials.
void gs_model_draw_mesh_range(const cgs_model* model, uint32_t first, uint32_t count, const float* base) {
    // The log belongs to the calling thread, and the call is logged before the checks below, so
    // calls that end up drawing nothing are recorded as well.
    gs_mesh_range_log& log = gs_thread_mesh_range_log();
    // The first kGsMeshRangeLog calls are stored; later ones are only counted. draws can thus
    // exceed the number of stored entries, and a reader must limit its loop to the smaller of the
    // two.
    if (log.draws < kGsMeshRangeLog) {
        gs_mesh_range_draw& d = log.entries[log.draws];
        d.model = model;
        d.first = first;
        d.count = count;
        // The matrix is copied, so the entry stays valid after the caller's is gone. base must
        // point to a full matrix here, even for a call whose model is null.
        std::memcpy(d.base, base, sizeof(d.base));
    }
    ++log.draws;
    // The node limit is tested before posing, because the node matrices go into the fixed-size
    // scratch. resolve tests it again, but by then the scratch would already have been written.
    if (model == nullptr || model->draw_tables == nullptr || model->node_count > kGsScratchPaletteMatrices) return;
    if (gs_model_calc_node_world(model, nullptr) == nullptr) return;
    gs_model_calc_node_matrices_pair(model, base, nullptr, nullptr);
    // The typed null reaches the palette overload above, where resolve substitutes the scratch
    // filled by the previous call. Nothing may overwrite this thread's scratch between the two
    // calls.
    gs_model_draw_mesh_range(model, static_cast<gs_palette44>(nullptr), first, count);
}

}  // namespace vqd
