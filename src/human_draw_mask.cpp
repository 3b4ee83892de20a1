// The silhouette a human leaves in an effect mask: flat, culled, tested against depth without writing it.
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "src/effect/effect_draw_state.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_pass.h"
#include "src/mesh_human.h"

namespace {
namespace human_draw_mask {

// A mesh cloth's current vertex positions as the strips its own draw shows (bone cloth moves the bones of
// the parts, which are drawn above).
void DrawClothPositions(CClothObjChara* object, void*) {
    auto* cloth = dynamic_cast<CClothObjMesh*>(object);
    cloth_mesh::Mesh* mesh = cloth != nullptr ? cloth->Mesh() : nullptr;
    if (mesh == nullptr || mesh->nameKey[2 + 2] != 'o') return;
    ClothPieceDrawPositions(mesh);
}

}  // namespace human_draw_mask
}  // namespace

void CHumanDraw::DrawMask(const void** scratch, uint32_t capacity) {
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(1);
    effect_draw::SetPrograms("vs_highlight_mask_skin0", "ps_highlight_mask");
    const uint64_t pass = g_HumanPartMask;
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
        CHumanMesh* mesh = o->Mesh();
        if (mesh == nullptr || mesh->model == nullptr || mesh->meshParts == nullptr) continue;
        const uint32_t bones = o->BoneCount();
        const bool shared = bones == m_boneCount && m_boneMatrices != nullptr;
        const float (*palette)[16] = shared ? m_boneMatrices : o->bones;
        // The matrices are one per bone, which a model may have fewer of than nodes.
        const uint32_t matrixCount = shared ? m_boneCount : bones;
        uint32_t n = 0;
        const uint32_t sections = mesh->SectionCount();
        for (uint32_t i = 0; i < sections && n < capacity; ++i) {
            const vqd::cgs_model_mesh* s = &mesh->model->meshes[i];
            if ((mesh->meshParts[s->index] & pass) != pass) continue;
            scratch[n++] = s;
        }
        for (uint32_t k = 0; k < n; ++k) {
            const auto* s = static_cast<const vqd::cgs_model_mesh*>(scratch[k]);
            if (palette == nullptr || mesh->SetSectionMatrices(s, palette, matrixCount)) mesh->DrawSection(s);
        }
    }
    if (m_cloth != nullptr) {
        effect_draw::SetCullMode(2);
        vqd::gs_set_world_default();
        effect_draw::SetVertexProgram("vs_highlight_mask_normal0");
        DrawCloth(0xFFFFFFFFu, human_draw_mask::DrawClothPositions, nullptr, g_HumanClothDrawOption);
    }
}
