/*
 * Draws the parts of a stage mesh by material bits, placing them with matrices from a palette. The
 * pass functions at the end set blend and colour-write modes, then go through PosedMeshDrawParts,
 * which filters parts by attribute, and PosedMeshDrawPart, which picks the matrix and records the
 * items. Nothing here puts render state back, so the modes, shadow values and world matrix set
 * last stay in force after a call.
 */
#include "src/stage_parts/stage_parts_car_posed.h"

#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_car_posed {

struct Group {
    uint32_t bits;
    int32_t blend;
    int32_t colorWrite;
};
constexpr Group kTranslucentGroups[3] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr Group kGlareGroups[3] = {
    {kStageAttrGlareOpaque, 0, 0}, {kStageAttrGlareAdd, 1, 0}, {kStageAttrGlareTranslucent, 1, 1}};

// The mesh-wide word is tested first, so a group the mesh lacks costs no state change. A part is
// drawn once for each group it shares a bit with: an attribute of 0x28 meets both 0x22 and 0x08
// and is drawn twice.
void DrawGroups(IStagePartMesh* mesh, const Group (&groups)[3], const float (*palette)[16], uint32_t count) {
    const uint32_t word = mesh->AttributeWord();
    for (const Group& g : groups) {
        if ((word & g.bits) == 0) continue;
        StagePartsSetBlendMode(g.blend);
        StagePartsSetColorWriteMode(g.colorWrite);
        PosedMeshDrawParts(mesh, g.bits, true, false, palette, count);
    }
}

}  // namespace stage_parts_car_posed
}  // namespace

void PosedMeshDrawPart(IStagePartMesh* mesh, uint32_t part, const float (*palette)[16], uint32_t paletteCount) {
    if (palette != nullptr)
        if (auto* posed = dynamic_cast<IStagePartPosedMesh*>(mesh)) {
            StagePartsTraceEvent("posed-items", int32_t(part));
            posed->DrawPartItemsPosed(part, palette, paletteCount);
            return;
        }
    // Node 0 stands in when the model or its tables are missing, the part is out of range or it
    // has no mesh, so such a part takes palette[0].
    uint32_t node = 0;
    const vqd::cgs_model* model = mesh->Model();
    if (model != nullptr && model->parts != nullptr && model->meshes != nullptr && part < model->part_count) {
        const vqd::cgs_model_part& p = model->parts[part];
        if (p.mesh_count != 0 && p.first_mesh < model->mesh_count) node = model->meshes[p.first_mesh].node;
    }
    // A node beyond the palette leaves the world matrix as it was set before, and the items are
    // still recorded.
    if (palette != nullptr && node < paletteCount) {
        vqd::gs_set_world_matrix_transposed(palette[node]);
        StagePartsTraceEvent("posed", int32_t(node));
    }
    mesh->DrawPartItems(part);
}

void PosedMeshDrawParts(IStagePartMesh* mesh, uint32_t bits, bool material, bool textureOnly,
                        const float (*palette)[16], uint32_t paletteCount) {
    const uint32_t parts = mesh->PartCount();
    for (uint32_t p = 0; p < parts; ++p) {
        if ((mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        if (material) mesh->ApplyPartMaterial(p);
        if (textureOnly) mesh->ApplyPartTexture(p);
        PosedMeshDrawPart(mesh, p, palette, paletteCount);
    }
}

void PosedMeshDrawOpaque(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount) {
    if ((mesh->AttributeWord() & kStageAttrOpaque) == 0) return;
    StagePartsSetBlendMode(0);
    StagePartsSetColorWriteMode(0);
    PosedMeshDrawParts(mesh, kStageAttrOpaque, true, false, palette, paletteCount);
}

void PosedMeshDrawLuminance(IStagePartMesh* mesh, uint32_t plain, uint32_t textured, int32_t blend,
                            const float (*palette)[16], uint32_t paletteCount) {
    const uint32_t word = mesh->AttributeWord();
    // Set ahead of the bit test, so the shadow values change even when no part is drawn, and the
    // function leaves them at (1, 0).
    StagePartsSetShadowValues(0, 0);
    if ((word & plain) != 0) {
        StagePartsSetBlendMode(blend);
        StagePartsSetColorWriteMode(0);
        PosedMeshDrawParts(mesh, plain, false, false, palette, paletteCount);
    }
    StagePartsSetShadowValues(1, 0);
    if ((word & textured) != 0) {
        StagePartsSetBlendMode(blend);
        PosedMeshDrawParts(mesh, textured, false, true, palette, paletteCount);
    }
}

void PosedMeshDrawTranslucent(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount) {
    stage_parts_car_posed::DrawGroups(mesh, stage_parts_car_posed::kTranslucentGroups, palette, paletteCount);
}

void PosedMeshDrawGlare(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount) {
    stage_parts_car_posed::DrawGroups(mesh, stage_parts_car_posed::kGlareGroups, palette, paletteCount);
}
