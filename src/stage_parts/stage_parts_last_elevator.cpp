/*
 * Builds the geometry and render nodes of a shaft in which one mesh slides down and jumps back
 * while a second stays put. Update moves the travel and derives the shader value from it,
 * ClipSetup turns the travel into world matrices and node palettes, and the draw methods hand both
 * meshes to one shared routine. ClipSetup therefore has to run after Update and before the draws,
 * or they show the previous position. The lights are chosen once, at construction.
 */
#include "src/stage_parts/stage_parts_last_elevator.h"

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_last_elevator_shaft {

constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

}  // namespace stage_parts_last_elevator_shaft
}  // namespace

void CStagePartsLastElevator::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* moving = FindStagePartMesh(id);
    // Without a moving mesh or a record the part gets neither geometry nor render nodes. A missing
    // still mesh does not stop the set-up.
    if (moving == nullptr || record == nullptr) return;
    // The still mesh is named by parameter 0, when the record has one.
    IStagePartMesh* still = GetPartParamCount(record) >= 1 ? FindStagePartMesh(uint16_t(GetPartParamInt(record, 0))) : nullptr;
    AttachStagePartGeometry(this, new CStagePartsLastElevatorGeometry(moving, still));
    // The attribute words are merged because each draw pass runs over both meshes: a pass is
    // needed as soon as one of them has material for it.
    const uint32_t word = moving->AttributeWord() | (still != nullptr ? still->AttributeWord() : 0);
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
    if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}

CStagePartsLastElevatorGeometry::CStagePartsLastElevatorGeometry(IStagePartMesh* moving, IStagePartMesh* still)
    : m_moving(moving), m_still(still) {
    std::memcpy(m_movingWorld, stage_parts_last_elevator_shaft::kIdentity, sizeof m_movingWorld);
    std::memcpy(m_stillWorld, stage_parts_last_elevator_shaft::kIdentity, sizeof m_stillWorld);
    // With a null mesh the centre and half extents keep their zero defaults.
    if (moving != nullptr) moving->GetBoundingBox(m_centre, m_halfExtents);
    const float at[4] = {m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
    m_lightCount = StagePartsFindNearestLights(at, m_lightIds);
    m_movingPalette.Allocate(moving, "src/stage_parts_last_elevator");
    m_stillPalette.Allocate(still, "src/stage_parts_last_elevator");
    m_movingPalette.Compute(m_movingWorld);
    m_stillPalette.Compute(m_stillWorld);
}

int32_t CStagePartsLastElevatorGeometry::IsVisible(int32_t) {
    // The tested box is the moving mesh's own, at rest: neither the travel nor the still mesh
    // changes it.
    const EntityVec4 centre{m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
    const EntityVec4 half{m_halfExtents[0], m_halfExtents[1], m_halfExtents[2], 0.0f};
    float depth = 0.0f;
    m_cullState = IsBoxInViewFrustum(&depth, centre, half, stage_parts_last_elevator_shaft::kIdentity);
    return m_cullState;
}

void CStagePartsLastElevatorGeometry::Update() {
    m_travel -= kLastElevatorStep;
    // Adding the wrap length instead of resetting to zero keeps the overshoot, so the motion stays
    // even. A full run takes about 240 updates (20 / 0.0833).
    if (m_travel < -kLastElevatorWrap) m_travel += kLastElevatorWrap;
    // Works out as -0.2 times the travel: a travel of -5 gives 1.0. Wrapping by 20 units moves the
    // value by 4, a whole number.
    m_shaderValue = m_travel * 4.0f * -0.05f;
}

void CStagePartsLastElevatorGeometry::ClipSetup() {
    vqd::gs_set_matrix_stack_identity();
    // Both matrices start again from identity, since the loop below adds to the translation row
    // and would otherwise pile up the travel of earlier frames.
    std::memcpy(m_stillWorld, stage_parts_last_elevator_shaft::kIdentity, sizeof m_stillWorld);
    std::memcpy(m_movingWorld, stage_parts_last_elevator_shaft::kIdentity, sizeof m_movingWorld);
    // The moving mesh shifts along the vertical axis of the frame.
    for (int c = 0; c < 4; ++c) m_movingWorld[3][c] += m_travel * m_movingWorld[1][c];
    // The palettes are derived from the world matrices, so they come after the shift.
    m_stillPalette.Compute(m_stillWorld);
    m_movingPalette.Compute(m_movingWorld);
}

template <typename F>
void CStagePartsLastElevatorGeometry::DrawBoth(bool lights, F&& draw) {
    if (m_moving == nullptr) return;
    // The earlier scalar is kept and put back at the end, so later draws do not inherit the
    // shaft's value. The return above comes before this, when there is nothing to restore.
    const float previous = vqd::gs_set_shader_scalar(m_shaderValue);
    if (lights) {
        const float at[4] = {m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
        StagePartsBindLights(at, m_lightIds, m_lightCount);
    }
    {
        // Each mesh has its own block so that its palette scope ends before the other mesh's
        // palette is put in place.
        const StagePartsNodePaletteScope nodes(m_movingPalette);
        StagePartsSetWorldMatrix(m_movingWorld);
        draw(m_moving);
    }
    if (m_still != nullptr) {
        const StagePartsNodePaletteScope nodes(m_stillPalette);
        StagePartsSetWorldMatrix(m_stillWorld);
        draw(m_still);
    }
    vqd::gs_set_shader_scalar(previous);
}

void CStagePartsLastElevatorGeometry::DrawOpaque() {
    DrawBoth(true, [](IStagePartMesh* mesh) { StagePartsDrawMaterialGroups(mesh, kStagePartsOpaqueGroup, 1); });
}

void CStagePartsLastElevatorGeometry::DrawSort() {
    DrawBoth(true, [](IStagePartMesh* mesh) { StagePartsDrawMaterialGroups(mesh, kStagePartsSortGroups, 3); });
}

void CStagePartsLastElevatorGeometry::DrawGlare() {
    DrawBoth(true, [](IStagePartMesh* mesh) { StagePartsDrawMaterialGroups(mesh, kStagePartsGlareGroups, 4); });
}

void CStagePartsLastElevatorGeometry::DrawSortLuminance() {
    DrawBoth(false, [](IStagePartMesh* mesh) { StagePartsDrawTranslucentLuminance(mesh, 1); });
}

void CStagePartsLastElevatorGeometry::DrawShaftLuminance() {
    DrawBoth(false, [](IStagePartMesh* mesh) { StagePartsDrawOpaqueLuminance(mesh); });
}
