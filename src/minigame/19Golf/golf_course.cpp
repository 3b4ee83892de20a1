/*
 * Forwards drawing and a flag value to the golf stage's action, shows one hole's part of the stage
 * through scenario flags, and draws a stage mesh as a placed model. An entity looks its mesh up by
 * id, wraps it in a geometry object and attaches the render nodes for the passes. Each draw method
 * of the geometry sets the world matrix and node palette first, then draws the mesh parts whose
 * material attribute shares a bit with that pass's mask. Visibility is decided separately from the
 * projected position and is tested at the start of each pass.
 */
#include "src/minigame/19Golf/golf_course.h"

#include <cmath>
#include <cstring>

#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/msg/scenario_state.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_golf {

CGolfCourse::CGolfCourse() {
    // Without an action manager m_stage stays null, and Draw and SetStageFlag then do nothing.
    if (g_pActionManager != nullptr) m_stage = GetActionById(kGolfStageActionId);
}

CGolfCourse::~CGolfCourse() { ClearHoleAreas(); }

void CGolfCourse::Draw() {
    if (m_stage != nullptr) m_stage->Draw();
}

// Adds the first hole's area without clearing the others; SetHoleArea is the call that leaves a
// single area shown.
void CGolfCourse::ShowStartArea() { SetScenarioFlagByName(kHoleAreaFlags[0], 1); }

void CGolfCourse::SetHoleArea(int32_t hole) {
    ClearHoleAreas();
    // Hole 9 gives index 8, while 0 or 10 falls back to index 0, so the table is not read out of
    // range.
    SetScenarioFlagByName(kHoleAreaFlags[hole >= 1 && hole <= kGolfHoleCount ? hole - 1 : 0], 1);
}

void CGolfCourse::ClearHoleAreas() {
    for (const char* name : kHoleAreaFlags) SetScenarioFlagByName(name, 0);
}

void CGolfCourse::SetStageFlag(uint32_t value) {
    if (m_stage != nullptr) m_stage->SetFlag3(value);
}

namespace {

void GolfWorldMatrix(const float flat[16], float out[4][4]) { std::memcpy(out, flat, 16 * sizeof(float)); }

// The golf stage's point lights nearest the origin, with its directional light, light every golf model.
void BindGolfStageLights() {
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t ids[2] = {};
    const int32_t count = StagePartsFindNearestLights(origin, ids);
    StagePartsBindLights(origin, ids, count);
}

}  // namespace

// One shared bit is enough: mask 0x11 matches a part with 0x01 or 0x10. The mesh is dereferenced
// untested, so callers check it for null first.
bool CStagePartsGolfGeometry::HasParts(uint32_t bits) const {
    for (uint32_t p = 0; p < m_mesh->PartCount(); ++p)
        if ((m_mesh->PartMaterialAttribute(p) & bits) != 0) return true;
    return false;
}

// Draws in part order with the world matrix and node palette the caller has set. With
// PartState::None a part is drawn with whatever material state is current.
void CStagePartsGolfGeometry::DrawParts(uint32_t bits, PartState state) {
    for (uint32_t p = 0; p < m_mesh->PartCount(); ++p) {
        if ((m_mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        if (state == PartState::Texture)
            m_mesh->ApplyPartTexture(p);
        else if (state == PartState::Material)
            m_mesh->ApplyPartMaterial(p);
        StagePartsDrawPartItems(m_mesh, p);
    }
}

void CStagePartsGolfGeometry::ClipSetup() {
    // Without a mesh there is nothing to cast a shadow.
    if (m_visible == 0 || m_castsShadow == 0 || m_mesh == nullptr) return;
    const float* h = kGolfCasterHalfExtents;
    // The fourth value is the box's half diagonal, about 0.413 here, so a sphere of that radius
    // around the position encloses the whole box.
    const float centre[4] = {m_position[0], m_position[1], m_position[2], std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])};
    const float extents[4] = {h[0], h[1], h[2], 0.0f};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CShadowMap::AddCasterBoundsOriented(centre, extents, identity, 1);
}

void CStagePartsGolfGeometry::DrawShadow() {
    if (m_visible == 0 || m_castsShadow == 0 || m_mesh == nullptr) return;
    float world[4][4];
    GolfWorldMatrix(m_world, world);
    StagePartsSetWorldMatrix(world);
    // The scope has a name so that it lasts until the method returns; an unnamed temporary would
    // be destroyed before the parts are drawn.
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    // Both shadow layers: the opaque parts on the first, the cut-out parts on the second.
    DrawParts(0x11, PartState::Material);
    DrawParts(0x22, PartState::Material);
}

void CStagePartsGolfGeometry::DrawLuminance() {
    if (m_visible == 0 || m_mesh == nullptr) return;
    float world[4][4];
    GolfWorldMatrix(m_world, world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    // The luminance map takes the opaque layer alone, drawn with no material of its own and with shadow
    // receiving off; nothing translucent is drawn or queued from this pass.
    StagePartsSetShadowValues(0, 0);
    if (HasParts(0x01)) {
        StagePartsSetBlendMode(0);
        StagePartsSetColorWriteMode(0);
        DrawParts(0x01, PartState::None);
    }
    // Set back before the test for 0x10 parts, so the early return leaves the same values as the
    // full path.
    StagePartsSetShadowValues(1, 0);
    if (!HasParts(0x10)) return;
    StagePartsSetBlendMode(0);
    DrawParts(0x10, PartState::Texture);
}

void CStagePartsGolfGeometry::DrawOpaque() {
    if (m_visible == 0 || m_mesh == nullptr) return;
    BindGolfStageLights();
    float world[4][4];
    GolfWorldMatrix(m_world, world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    if (!HasParts(0x11)) return;
    StagePartsSetBlendMode(0);
    StagePartsSetColorWriteMode(0);
    DrawParts(0x11, PartState::Material);
}

void CStagePartsGolfGeometry::DrawSort() {
    if (m_visible == 0 || m_mesh == nullptr) return;
    BindGolfStageLights();
    float world[4][4];
    GolfWorldMatrix(m_world, world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    struct Group {
        uint32_t bits;
        int32_t blend, mode;
    };
    // The list order is the draw order. A part with bits of two groups is drawn once for each.
    for (const Group& g : {Group{0x22, 0, 1}, Group{0x44, 1, 3}, Group{0x08, 1, 2}}) {
        if (!HasParts(g.bits)) continue;
        StagePartsSetBlendMode(g.blend);
        StagePartsSetColorWriteMode(g.mode);
        DrawParts(g.bits, PartState::Material);
    }
}

CGolfEntity::CGolfEntity(int32_t meshId) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kGolfStageActionId));
    // The mesh may come back null; the geometry still gets built, and its passes test for that.
    IStagePartMesh* mesh =
        FindStageMeshById(stage, uint16_t(meshId), stage != nullptr ? stage->streaming.currentArea : nullptr);
    m_geometry = new CStagePartsGolfGeometry(mesh);
    AttachStagePartGeometry(this, m_geometry);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    AttachStagePartRender<CStagePartsRenderGlare>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    AttachStagePartRender<CStagePartsRenderShadow>(this);
}

void CGolfEntity::UpdateScreenVisibility() {
    float unit[4] = {};
    float pixel[4] = {};
    vqd::gs_project_to_screen(m_geometry->m_position, unit);
    vqd::gs_unit_to_screen(unit, pixel);
    // The limits are inclusive: x = 2000 still shows the model, 2001 hides it. A hidden model also
    // skips ClipSetup and DrawShadow, so its shadow goes with it.
    m_geometry->m_visible = IsWithinGolfScreen(pixel[0], pixel[1]) ? 1 : 0;
}

}  // namespace mng_golf
