/*
 * Places, culls and draws one copy of a stage mesh that has no animation. Setup has to run first,
 * since it takes the placement, the nearest lights and the bounds that the rest relies on.
 * ClipSetup then turns the placement into m_matrix and refreshes m_visible and m_depth, which the
 * draw methods read without recomputing. The opaque, luminance and glare passes pick mesh parts by
 * attribute bits, while the translucent passes leave that choice to the mesh.
 */
#include "src/stage_parts/stage_parts_model.h"

#include <cstring>

#include "engine/base/matrix_affine.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/draw_node.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_model_math {

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

}  // namespace stage_parts_model_math
}  // namespace

CStagePartsSimpleDrawModel::CStagePartsSimpleDrawModel() { stage_parts_model_math::Identity(m_matrix); }

void CStagePartsSimpleDrawModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    stage_parts_model_math::Identity(m_matrix);
    GetPartPointPosition(record, m_position, index);
    GetPartPointRotation(record, m_rotation, index);
    m_mesh = mesh;
    m_lightIds[0] = m_lightIds[1] = 0xFFFF;
    m_lightCount = 0;
    if (CActLightManager* lights = GetLightManager()) {
        uint16_t found[2] = {0xFFFF, 0xFFFF};
        int32_t n = lights->FindNearestLights(m_position, found);
        // Both id arrays have two slots, so the count is clamped to 0..2: a result of -1 becomes 0
        // and leaves both ids at 0xFFFF, a result of 3 becomes 2.
        n = n < 0 ? 0 : (n > 2 ? 2 : n);
        m_lightCount = n;
        for (int32_t i = 0; i < n; ++i) m_lightIds[i] = found[i];
    }
    SetBounds(mesh);
}

void CStagePartsSimpleDrawModel::SetBounds(IStagePartMesh* mesh) {
    // Cleared first so that a null mesh leaves an empty box instead of the bounds of an earlier
    // mesh.
    std::memset(m_boundsCentre, 0, sizeof m_boundsCentre);
    std::memset(m_halfExtents, 0, sizeof m_halfExtents);
    if (mesh != nullptr) mesh->GetBoundingBox(m_boundsCentre, m_halfExtents);
}

void CStagePartsSimpleDrawModel::ClipSetup() {
    float identity[4][4];
    stage_parts_model_math::Identity(identity);
    vqd::MatrixRotateByQuat(m_matrix, identity, m_rotation);
    // The rotation is built from an identity without translation, so the position goes into row 3
    // afterwards.
    m_matrix[3][0] = m_position[0];
    m_matrix[3][1] = m_position[1];
    m_matrix[3][2] = m_position[2];
    m_matrix[3][3] = 1.0f;
    UpdateVisibility();
}

// Shared end of both visibility tests, which differ just in the centre they pass. The box is
// turned by m_rotation either way, so the half extents are measured along the mesh's own axes.
void CStagePartsSimpleDrawModel::UpdateVisibilityAt(const float centre[4]) {
    const EntityVec4 c{centre[0], centre[1], centre[2], 0.0f};
    const EntityVec4 h{m_halfExtents[0], m_halfExtents[1], m_halfExtents[2], 0.0f};
    const EntityVec4 q{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    float depth = 0.0f;
    m_visible = IsOrientedBoxVisible(&depth, c, h, q) != 0 ? 1 : 0;
    m_depth = depth;
    // Each translucent copy is sorted by its own depth, whichever camera draws it.
    if (m_sortGeometry != nullptr)
        for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) m_sortGeometry->WriteDrawNodeDepth(camera, m_depth);
}

void CStagePartsSimpleDrawModel::UpdateVisibility() {
    const float centre[4] = {m_position[0] + m_boundsCentre[0], m_position[1] + m_boundsCentre[1],
                             m_position[2] + m_boundsCentre[2], 0.0f};
    UpdateVisibilityAt(centre);
}

void CStagePartsSimpleDrawModel::UpdateVisibilityRotated() {
    float r[4][4];
    vqd::MatrixFromQuat(r, m_rotation);
    float centre[4] = {m_position[0], m_position[1], m_position[2], 0.0f};
    // Row-vector product: a bounds centre of (0, 0, 2) adds twice row 2 of r, the mesh's own Z
    // axis, to the position.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) centre[j] += m_boundsCentre[i] * r[i][j];
    UpdateVisibilityAt(centre);
}

void CStagePartsSimpleDrawModel::BindLights() { StagePartsBindLights(m_position, m_lightIds, m_lightCount); }

// The mesh pointer is not tested here, so callers have to check it first.
void CStagePartsSimpleDrawModel::DrawPartsWith(uint32_t bits, bool applyMaterial, bool textureOnly) {
    const uint32_t parts = m_mesh->PartCount();
    for (uint32_t p = 0; p < parts; ++p) {
        // One shared bit is enough: with bits 0x11, a part marked 0x01 or 0x10 is drawn.
        if ((m_mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        if (applyMaterial) m_mesh->ApplyPartMaterial(p);
        if (textureOnly) m_mesh->ApplyPartTexture(p);
        m_mesh->DrawPartItems(p);
    }
}

void CStagePartsSimpleDrawModel::DrawSort() {
    if (m_mesh == nullptr) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    m_mesh->DrawOpaqueQueueTranslucent();
}

void CStagePartsSimpleDrawModel::DrawSortLuminance() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    m_mesh->DrawLuminanceQueueTranslucent();
}

void CStagePartsSimpleDrawModel::DrawOpaque() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    // Tested before the blend and colour-write modes are touched, so a mesh without an opaque bit
    // leaves them as they were.
    if ((m_mesh->AttributeWord() & kStageAttrOpaque) == 0) return;
    StagePartsSetBlendMode(0);
    StagePartsSetColorWriteMode(0);
    DrawPartsWith(kStageAttrOpaque, true, false);
}

void CStagePartsSimpleDrawModel::DrawLuminance() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    const uint32_t attributes = m_mesh->AttributeWord();
    // Parts marked 0x01 are drawn under shadow values (0, 0) with no material or texture applied,
    // parts marked 0x10 under (1, 0) with their texture. The second pair is set even if neither
    // group is present, so the pass ends on (1, 0).
    StagePartsSetShadowValues(0, 0);
    if ((attributes & 0x01) != 0) {
        StagePartsSetBlendMode(0);
        StagePartsSetColorWriteMode(0);
        DrawPartsWith(0x01, false, false);
    }
    StagePartsSetShadowValues(1, 0);
    if ((attributes & 0x10) != 0) DrawPartsWith(0x10, false, true);
}

void CStagePartsSimpleDrawModel::DrawGlare() {
    if (m_mesh == nullptr || m_visible == 0) return;
    StagePartsSetWorldMatrix(m_matrix);
    struct Group {
        uint32_t bits;
        int32_t blend;
        int32_t colorWrite;
    };
    // The groups are drawn in table order, each with its own blend and colour-write mode. No
    // lights are bound for this pass.
    static constexpr Group kGroups[3] = {{kStageAttrGlareOpaque, 0, 0}, {kStageAttrGlareAdd, 1, 0},
                                         {kStageAttrGlareTranslucent, 1, 1}};
    const uint32_t attributes = m_mesh->AttributeWord();
    for (const Group& g : kGroups) {
        if ((attributes & g.bits) == 0) continue;
        StagePartsSetBlendMode(g.blend);
        StagePartsSetColorWriteMode(g.colorWrite);
        DrawPartsWith(g.bits, true, false);
    }
}

void CStagePartsSimpleDrawModel::DrawFirstPartLit() {
    // Part 0 is drawn whatever its attribute says, so a mesh without parts has to be turned away
    // here.
    if (m_mesh == nullptr || m_visible == 0 || m_mesh->PartCount() == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    m_mesh->DrawPartItems(0);
}

void CStagePartsSimpleDrawModel::DrawFirstPart() {
    if (m_mesh == nullptr || m_visible == 0 || m_mesh->PartCount() == 0) return;
    StagePartsSetWorldMatrix(m_matrix);
    m_mesh->DrawPartItems(0);
}
