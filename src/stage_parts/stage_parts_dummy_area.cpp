/*
 * Draws a placeholder mesh whose strength follows one value, m_visibility, driven by the state of
 * a stage area. SetupFromRecord builds the geometry and attaches its passes. IsVisible leaves a
 * view depth, which ClipSetup hands to the draw nodes as it rebuilds the world matrix and steps
 * the fade. The draws only read those results, so ClipSetup has to run first: until then m_world
 * is the identity. The plain passes draw at full visibility, and the sorted passes take over the
 * opaque parts during a fade.
 */
#include "src/stage_parts/stage_parts_dummy_area.h"

#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/material_blocks.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_dummy_area_fade {

// While fading, the opaque parts join the sorted pass, blended, after the translucent ones.
constexpr StagePartsMaterialGroup kFadingOpaque[1] = {{kStageAttrOpaque, 0, 1}};

// The alpha stays in force for later draws, so whoever lowers it must set 1.0 again. The trace
// gets a rounded percentage: 0.65 gives 65.
void SetAlpha(float alpha) {
    vqd::gs_set_color_alpha(alpha);
    StagePartsTraceEvent("alpha", int32_t(alpha * 100.0f + 0.5f));
}

}  // namespace stage_parts_dummy_area_fade
}  // namespace

bool DummyAreaIsShown(const stage::CStageArea* area) { return area != nullptr && area->want == 1 && area->IsSettled() != 0; }

void CStagePartsDummyArea::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    // The area id is the record's first parameter; a record without it builds nothing.
    if (record == nullptr || GetPartTypeBlock(record) == nullptr || GetPartParamCount(record) == 0) return;
    const int32_t areaId = GetPartParamInt(record, 0);
    if (mesh == nullptr) return;
    AttachStagePartGeometry(this, new CStagePartsDummyAreaGeometry(mesh, areaId, record));
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    // Attached whatever the mesh's attributes say: during a fade the sorted passes draw the opaque
    // parts too, so a purely opaque mesh would vanish at the first step without them.
    AttachStagePartRender<CStagePartsRenderSort>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    if ((mesh->AttributeWord() & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}

CStagePartsDummyAreaGeometry::CStagePartsDummyAreaGeometry(IStagePartMesh* mesh, int32_t areaId,
                                                           const StagePartRecord* record)
    : m_mesh(mesh), m_areaId(areaId) {
    std::memset(m_world, 0, sizeof m_world);
    m_world[0][0] = m_world[1][1] = m_world[2][2] = m_world[3][3] = 1.0f;
    GetPartPointPosition(record, m_position, 0);
    GetPartPointRotation(record, m_rotation, 0);
    if (mesh != nullptr) mesh->GetBoundingBox(m_centreOffset, m_halfExtents);
    const stage::CStageArea* area = FindArea();
    // The condition groups as (no area, or area shown) ? 0 : 1. A missing area starts hidden and
    // stays so, because ClipSetup leaves the value alone until the lookup succeeds.
    m_visibility = area == nullptr || DummyAreaIsShown(area) ? 0.0f : 1.0f;
    const float at[4] = {m_position[0] + m_centreOffset[0], m_position[1] + m_centreOffset[1],
                         m_position[2] + m_centreOffset[2], 0.0f};
    m_lightCount = StagePartsFindNearestLights(at, m_lightIds);
}

// Gives a borrowed pointer into the stage's area list. A missing action 7, one of another type, or
// an index outside the list gives null.
stage::CStageArea* CStagePartsDummyAreaGeometry::FindArea() const {
    const auto* stageAction = dynamic_cast<const CActionStage*>(GetActionById(7));
    if (stageAction == nullptr) return nullptr;
    const int32_t index = stageAction->FindAreaIndex(m_areaId);
    if (index < 0 || size_t(index) >= stageAction->streaming.areas.size()) return nullptr;
    return stageAction->streaming.areas[size_t(index)].get();
}

int32_t CStagePartsDummyAreaGeometry::IsVisible(int32_t) {
    float r[4][4];
    vqd::MatrixFromQuat(r, m_rotation);
    float centre[3] = {m_position[0], m_position[1], m_position[2]};
    // The box centre offset is turned by the part's rotation before it is added, as a row vector:
    // an offset of (1, 0, 0) adds row 0 of r.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) centre[j] += m_centreOffset[i] * r[i][j];
    const EntityVec4 c{centre[0], centre[1], centre[2], 0.0f};
    const EntityVec4 h{m_halfExtents[0], m_halfExtents[1], m_halfExtents[2], 0.0f};
    const EntityVec4 q{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    return IsOrientedBoxVisible(&m_viewDepth, c, h, q);
}

void CStagePartsDummyAreaGeometry::ClipSetup() {
    vqd::MatrixFromQuat(m_world, m_rotation);
    for (int c = 0; c < 3; ++c) m_world[3][c] = m_position[c];
    m_world[3][3] = 1.0f;
    for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) WriteDrawNodeDepth(camera, m_viewDepth);
    // The area is looked up every frame: areas come and go while the stage streams.
    const stage::CStageArea* area = FindArea();
    if (area == nullptr) return;
    // From 1.0 the steps give 0.65, 0.30 and then -0.05, which is held at 0 below. There is no
    // fade in: once neither condition holds, the value jumps back to 1.0, even from the middle of
    // a fade.
    if (DummyAreaIsShown(area))
        m_visibility -= kDummyAreaFadeStep;
    else if (m_areaId == kDummyAreaMissionFadeArea && GetCurrentMission() != nullptr && IsMissionFlagBit30() != 0)
        m_visibility -= kDummyAreaMissionFadeStep;
    else
        m_visibility = 1.0f;
    if (m_visibility < 0.0f) m_visibility = 0.0f;
}

void CStagePartsDummyAreaGeometry::BeginDraw() {
    StagePartsBindLights(m_position, m_lightIds, m_lightCount);
    StagePartsSetWorldMatrix(m_world);
}

void CStagePartsDummyAreaGeometry::DrawOpaque() {
    // The exact compare works because ClipSetup assigns 1.0 instead of counting up to it.
    if (m_mesh == nullptr || m_visibility < 1.0f) return;
    BeginDraw();
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsOpaqueGroup, 1);
}

void CStagePartsDummyAreaGeometry::DrawLuminance() {
    if (m_mesh == nullptr || m_visibility < 1.0f) return;
    BeginDraw();
    StagePartsDrawOpaqueLuminance(m_mesh);
}

void CStagePartsDummyAreaGeometry::DrawGlare() {
    // Glare has no faded form in the sorted passes, so it stops at the first fade step.
    if (m_mesh == nullptr || m_visibility < 1.0f) return;
    BeginDraw();
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsGlareGroups, kStagePartsGlareGroupsPlain);
}

void CStagePartsDummyAreaGeometry::DrawSort() {
    using namespace stage_parts_dummy_area_fade;
    if (m_mesh == nullptr || m_visibility <= 0.0f) return;
    BeginDraw();
    const bool fading = m_visibility < 1.0f;
    if (fading) SetAlpha(m_visibility);
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsSortGroups, 3);
    if (fading) {
        StagePartsDrawMaterialGroups(m_mesh, kFadingOpaque, 1);
        SetAlpha(1.0f);
    }
}

void CStagePartsDummyAreaGeometry::DrawSortLuminance() {
    using namespace stage_parts_dummy_area_fade;
    if (m_mesh == nullptr || m_visibility <= 0.0f) return;
    BeginDraw();
    const bool fading = m_visibility < 1.0f;
    if (fading) SetAlpha(m_visibility);
    StagePartsDrawTranslucentLuminance(m_mesh, -1);
    if (fading) {
        // DrawLuminance skips these parts during a fade, so they are drawn here under the lowered
        // alpha.
        StagePartsDrawOpaqueLuminance(m_mesh);
        SetAlpha(1.0f);
    }
}
