// CHumanMesh: construction, the material hooks and the draw that follow the human draw globals.
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_render.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh_human.h"

namespace {
namespace human_mesh_draw {
constexpr const char* kSource = "src/mesh_human";
// A part index above this has no blend index of its own.
constexpr uint32_t kLastBlendPart = 32766;

int32_t PartBlendIndex(const vqd::cgs_model_part* material) {
    return material == nullptr || material->material > kLastBlendPart ? 0 : material->blend_group;
}

// Every bit of the human part mask (read again at every call) is in the given mask.
bool HasAllParts(uint64_t mask) { return (mask & g_HumanPartMask) == g_HumanPartMask; }
}  // namespace human_mesh_draw
}  // namespace

CHumanMesh::CHumanMesh(int32_t modelSlot) : CMesh(modelSlot) { BuildPartMasks(); }

CHumanMesh::~CHumanMesh() {
    vqd::heap_free(workBuffer);
    workBuffer = nullptr;
    vqd::heap_free(damageTextures[0]);
    std::memset(damageTextures, 0, sizeof damageTextures);
    vqd::heap_free(entryPartMasks);
    entryPartMasks = primitivePartMasks = nullptr;
}

void CHumanMesh::BuildPartMasks() {
    // Minimal for now: every material and section carries every part.
    const uint32_t materials = MaterialCount();
    const uint32_t sections = model != nullptr && model->meshes != nullptr ? model->mesh_count : 0;
    if (materials + sections == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* masks = static_cast<uint64_t*>(
        vqd::heap_alloc_tagged(sizeof(uint64_t) * (materials + sections), human_mesh_draw::kSource, __LINE__));
    vqd::heap_pop_category();
    if (masks == nullptr) return;
    for (uint32_t i = 0; i < materials + sections; ++i) masks[i] = ~uint64_t(0);
    entryPartMasks = masks;
    primitivePartMasks = masks + materials;
}

void CHumanMesh::SetDrawParam(const vqd::cgs_model_part* material) const {
    vqd::gs_render_state_block& state = vqd::gs_render_state();
    if ((g_HumanDrawMode & kHumanDrawKeepParam) == 0 || material == nullptr) {
        state.draw_param = 0;
        return;
    }
    const int32_t param = material->parameters[0];
    state.draw_param = state.scale < 1.0f ? int32_t(float(param) * state.scale) : param;
}

void CHumanMesh::OnMaterialBegin(const vqd::cgs_model_part* material) {
    if ((g_HumanDrawMode & kHumanDrawOverrideForm) != 0 && material != nullptr) {
        vqd::gs_render_state_block& state = vqd::gs_render_state();
        if ((g_HumanDrawMode & kHumanDrawModelTexture) != 0) {
            state.texture_override = vqd::gs_material_model_texture(model, material);
        } else {
            state.material_word = material->material_flags;
            state.texture_override = 0;
        }
        vqd::gs_apply_material_params(material);
        vqd::gs_select_blend_state(human_mesh_draw::PartBlendIndex(material));
    } else {
        CMesh::OnMaterialBegin(material);
    }
    SetDrawParam(material);
}

void CHumanMesh::OnMaterialSet(const vqd::cgs_model_part* material) {
    CMesh::OnMaterialSet(material);
    SetDrawParam(material);
}

void CHumanMesh::OnMaterialTexture(const vqd::cgs_model_part* material) {
    vqd::gs_render_state().texture_override = vqd::gs_material_model_texture(model, material);
    SetDrawParam(material);
    vqd::gs_apply_material_params(material);
    vqd::gs_select_blend_state(human_mesh_draw::PartBlendIndex(MaterialCount() != 0 ? &model->parts[0] : nullptr));
}

void CHumanMesh::Draw(uint32_t passMask, int32_t layer, int32_t blendMode, const float (*matrices)[16], uint32_t first,
                      uint32_t end) {
    using human_mesh_draw::HasAllParts;
    if ((passMask & passMaskUnion) == 0) return;
    vqd::gs_set_blend_mode(blendMode);
    const int32_t override = g_HumanDrawLayerOverride;
    vqd::gs_set_layer(uint8_t((override != kHumanDrawNoLayerOverride ? override : layer) & 0x0F));
    const uint32_t materials = MaterialCount();
    for (uint32_t m = first; m < end && m < materials; ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        if (entryPartMasks == nullptr || !HasAllParts(entryPartMasks[m])) continue;
        if (part.material >= materials || (materialMasks[part.material] & passMask) == 0) continue;
        for (uint32_t k = 0; k < part.mesh_count; ++k) {
            const uint32_t index = uint32_t(part.first_mesh) + k;
            if (model->meshes == nullptr || index >= model->mesh_count) break;
            if (!HasAllParts(primitivePartMasks[index])) continue;
            const vqd::cgs_model_mesh* s = &model->meshes[index];
            if (SetSectionMatrices(s, matrices)) DrawSection(s);
        }
    }
}
