/*
 * Poses a model's nodes at a world matrix and draws the mesh sections of one of its parts. The
 * matrices from EffectPoseModelNodes are meant for EffectDrawPartSections, which sets up each
 * section from them before its indexed draw. The format and texture lookups read the same model
 * tables, and an index outside its table gives an empty answer or leaves out the section.
 */
#include "src/effect/effect_model_sections.h"

#include <cstring>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "engine/model/motion_thread.h"

namespace {
namespace effect_model_sections {

constexpr uint32_t kNoTextureIndex = 0x7FFF;
constexpr uint8_t kTopologyStrip = 5;

const vqd::cgs_vertex_buffer* SectionBuffer(const vqd::cgs_model* model, const vqd::cgs_model_mesh& s) {
    if (model->vertex_buffers == nullptr || s.vertex_buffer >= model->vertex_buffer_count) return nullptr;
    return model->vertex_buffers[s.vertex_buffer];
}

// Sets the section's palette or its node's matrix; false when an index lies outside the model's tables.
bool SetSectionMatrices(const vqd::cgs_model* model, const vqd::cgs_model_mesh& s, const float (*nodes)[16]) {
    // A section without a bone remap is rigid and follows a single node.
    if (s.bone_remap == nullptr) {
        if (s.node >= model->node_count) return false;
        vqd::gs_set_world_matrix_transposed(nodes[s.node]);
        return true;
    }
    const uint8_t* first = nullptr;
    uint32_t count = 0;
    // The section's pointer lies inside the model's own remap table, so the difference gives its
    // offset there.
    const uint32_t offset = uint32_t(s.bone_remap - model->bone_remap);
    if (!vqd::gmd_palette_bones(model->bone_remap, model->bone_remap_count, model->bone_remap_width, offset, &first,
                                &count) ||
        count > vqd::kGsScratchPaletteMatrices)
        return false;
    // The count check above guarantees that the palette fits this fixed array.
    uint16_t list[vqd::kGsScratchPaletteMatrices];
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t v = first[k];
        // Two-byte entries are copied out bytewise, which needs no alignment: entry 3 comes from
        // bytes 6 and 7.
        if (model->bone_remap_width == 2) std::memcpy(&v, first + size_t(k) * 2, 2);
        // Leaving here uploads nothing, so a partly checked palette does not reach the draw.
        if (v >= model->node_count) return false;
        list[k] = v;
    }
    vqd::gs_upload_matrix_palette(nodes, list, count, 1);
    return true;
}

}  // namespace effect_model_sections
}  // namespace

float (*EffectPoseModelNodes(const vqd::cgs_model* model, const float (*world)[4]))[16] {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The push is tested last, so the null returns leave the stack as it was.
    if (model == nullptr || model->nodes == nullptr || stack == nullptr || !stack->push()) return nullptr;
    float top[16];
    vqd::gs_mul_matrix_stack_top(&world[0][0], top);
    // Replaces the pushed entry with the combined matrix, from which the node calculation starts.
    stack->load(top);
    float (*nodes)[16] = vqd::gs_model_calc_node_world(model, nullptr);
    if (nodes != nullptr) vqd::gs_model_calc_node_matrices(model, nodes, nodes);
    // Runs even when no nodes came back, to balance the push.
    stack->pop();
    return nodes;
}

uint64_t EffectPartVertexFormat(const vqd::cgs_model* model, const vqd::cgs_model_part& part) {
    if (model == nullptr || model->meshes == nullptr || part.mesh_count == 0 || part.first_mesh >= model->mesh_count)
        return 0;
    const vqd::cgs_vertex_buffer* vb = effect_model_sections::SectionBuffer(model, model->meshes[part.first_mesh]);
    return vb != nullptr ? vb->format : 0;
}

int32_t EffectPartTexture(const vqd::cgs_model* model, const vqd::cgs_model_part& part, uint32_t entry) {
    if (model == nullptr || entry >= 8 || model->texture_handles == nullptr) return kEffectNoModelTexture;
    const uint32_t index = part.textures[entry];
    if (index >= effect_model_sections::kNoTextureIndex || index >= model->texture_count) return kEffectNoModelTexture;
    // The model keeps texture handles, one above the texture id a slot takes (handle 0: none).
    const uint32_t handle = model->texture_handles[index];
    // Handle 1 stands for texture id 0, so the empty answer has to be -1 and not 0.
    return handle != 0 ? int32_t(handle) - 1 : kEffectNoModelTexture;
}

void EffectDrawPartSections(const vqd::cgs_model* model, const vqd::cgs_model_part& part, const float (*nodes)[16]) {
    using namespace effect_model_sections;
    if (model == nullptr || model->meshes == nullptr) return;
    for (uint32_t i = 0; i < part.mesh_count; ++i) {
        const uint32_t index = uint32_t(part.first_mesh) + i;
        // Indices only rise, so once one is past the table the rest are too.
        if (index >= model->mesh_count) break;
        const vqd::cgs_model_mesh& s = model->meshes[index];
        auto* vb = const_cast<vqd::cgs_vertex_buffer*>(SectionBuffer(model, s));
        if (vb == nullptr) continue;
        // Skipping the section avoids drawing it with matrices left over from the one before.
        if (nodes != nullptr && !SetSectionMatrices(model, s, nodes)) continue;
        vqd::gs_note_section_draw(s.topology == kTopologyStrip ? 1 : 0, s.base_vertex, s.vertex_count, s.first_index,
                                  s.index_count);
        vqd::gs_draw_indexed_vb(vb, s.topology == kTopologyStrip ? 1 : 0, s.index_count, s.first_index,
                                int32_t(s.base_vertex), 0);
    }
}
