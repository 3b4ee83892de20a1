/*
 * Runs the heat of an arena floor and draws the floor with that heat as shader scalar. Update
 * polls the scenario flag, raises the heat and derives the burn radius and the number of particle
 * effects from it. The draw methods read the stored heat, while the fighters reach the radius
 * through the hazard function the constructor installs. The active floor and the flag are
 * file-wide state shared by all floors, so visibility and hazard follow the last Update.
 */
#include "src/stage_parts/stage_parts_heat_floor.h"

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter_hits.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_heat_floor_state {

// Not an owning pointer: Update sets or clears it, and a floor that is destroyed while active
// clears it.
CStagePartsHeatFloorGeometry* g_active = nullptr;
int32_t g_activeFlag = 0;

constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

bool StageLoaded() {
    // The cast gives null both for an absent action and for one of another type, so either case
    // counts as not loaded.
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(7));
    return stage != nullptr && stage->IsLoaded() != 0;
}

}  // namespace stage_parts_heat_floor_state
}  // namespace

CStagePartsHeatFloorGeometry* GetActiveHeatFloor() { return stage_parts_heat_floor_state::g_active; }
int32_t IsHeatFloorActive() { return stage_parts_heat_floor_state::g_activeFlag; }

const FighterHazard* GetHeatFloorHazard() {
    const CStagePartsHeatFloorGeometry* floor = GetActiveHeatFloor();
    if (floor == nullptr) return nullptr;
    // The burning zone is centred on the world origin.
    static FighterHazard hazard;
    // One static object serves all callers: the pointer stays valid, but the radius in it is the
    // one written by the latest call.
    hazard.radius = floor->m_burnRadius;
    return &hazard;
}

void CStagePartsHeatFloor::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    (void)record;
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return;
    // The geometry goes on first because each render node attached below takes the last geometry
    // in the part's list as the one it draws.
    AttachStagePartGeometry(this, new CStagePartsHeatFloorGeometry(mesh));
    const uint32_t word = mesh->AttributeWord();
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
    if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}

CStagePartsHeatFloorGeometry::CStagePartsHeatFloorGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {
    if (mesh != nullptr) mesh->GetBoundingBox(m_centre, m_halfExtents);
    const float at[4] = {m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
    m_lightCount = StagePartsFindNearestLights(at, m_lightIds);
    m_palette.Allocate(mesh, "src/stage_parts_heat_floor");
    m_palette.Compute(stage_parts_heat_floor_state::kIdentity);
    // A new floor leaves no floor active, so the hazard function returns null until an Update
    // finds the flag set.
    stage_parts_heat_floor_state::g_active = nullptr;
    // The fighters take the active floor as the stage's hazard.
    SetFighterHazardService(&GetHeatFloorHazard);
}

CStagePartsHeatFloorGeometry::~CStagePartsHeatFloorGeometry() {
    KillHeatParticles();
    // Another floor may be the active one by now; it stays.
    if (stage_parts_heat_floor_state::g_active == this) stage_parts_heat_floor_state::g_active = nullptr;
    // KillHeatParticles returns early when there is no particle manager, so the links are emptied
    // here in that case too.
    for (PtcLink& link : m_particles) link.reset(nullptr);
}

// The burn radius is not touched here; the next Update that heats the floor derives it from the
// new heat.
void CStagePartsHeatFloorGeometry::ResetHeat() {
    m_heat = 0.0f;
    KillHeatParticles();
}

void CStagePartsHeatFloorGeometry::KillHeatParticles() {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    for (PtcLink& link : m_particles) {
        CPtcInstance* instance = link.get();
        if (instance == nullptr) continue;
        // The link is emptied before the instance is deleted, so it does not refer to an instance
        // that is being destroyed.
        link.reset(nullptr);
        particles->DeleteInstance(instance);
    }
}

void CStagePartsHeatFloorGeometry::SpawnHeatParticles(int32_t count) {
    if (!stage_parts_heat_floor_state::StageLoaded()) return;
    vqd::gs_set_matrix_stack_identity();
    CActionPtcMan* particles = GetPtcManager();
    // Slot i plays effect kHeatFloorFirstEffect + i. A slot whose link still has an instance is
    // skipped, which lets Update call this every frame without starting an effect twice. A count
    // of 0 starts nothing.
    const int32_t n = count < 3 ? count : 3;
    for (int32_t i = 0; i < n; ++i) {
        if (m_particles[i].get() != nullptr || particles == nullptr) continue;
        m_particles[i].reset(particles->Play(kHeatFloorFirstEffect + uint32_t(i), this));
    }
}

void CStagePartsHeatFloorGeometry::Update() {
    using namespace stage_parts_heat_floor_state;
    g_activeFlag = CScenarioState::TestNamedFlag(kHeatFloorNamedFlag, 1);
    if (g_activeFlag == 0) {
        g_active = nullptr;
        return;
    }
    // The floor becomes active before the caption test, so it remains a hazard with its present
    // radius while the caption holds the heat.
    g_active = this;
    // The arena's caption holds the heat where it is.
    if (GetActionById(kHeatFloorCaptionActionId) != nullptr) return;
    // The rate is added per update, not per second: at 0.02 the climb from 0 to 60 takes about
    // 3000 updates.
    m_heat += m_heatRate;
    if (m_heat > kHeatFloorMaxHeat) m_heat = kHeatFloorMaxHeat;
    // At heat 30 the radius is 30 * 3.7 / 60 + 0.8 = 2.65, and the effect count below is 30 * 3 /
    // 60 + 0.7 = 2.2, cut to 2.
    m_burnRadius = m_heat * 3.7f / 60.0f + 0.8f;
    SpawnHeatParticles(int32_t(m_heat * 3.0f / 60.0f + 0.7f));
}

int32_t CStagePartsHeatFloorGeometry::IsVisible(int32_t) {
    const EntityVec4 centre{m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
    const EntityVec4 half{m_halfExtents[0], m_halfExtents[1], m_halfExtents[2], 0.0f};
    float depth = 0.0f;
    // The box is tested even while the flag is clear, so m_cullState holds the view result alone
    // and only the return value combines both.
    m_cullState = IsBoxInViewFrustum(&depth, centre, half, stage_parts_heat_floor_state::kIdentity);
    return m_cullState != 0 && stage_parts_heat_floor_state::g_activeFlag != 0 ? 1 : 0;
}

void CStagePartsHeatFloorGeometry::ClipSetup() {
    vqd::gs_set_matrix_stack_identity();
    m_palette.Compute(stage_parts_heat_floor_state::kIdentity);
}

// The opaque, sorted and glare draws pass true; the luminance draws pass false and bind no lights.
void CStagePartsHeatFloorGeometry::BeginDraw(bool lights) {
    if (lights) {
        const float at[4] = {m_centre[0] + m_offset[0], m_centre[1] + m_offset[1], m_centre[2] + m_offset[2], 0.0f};
        StagePartsBindLights(at, m_lightIds, m_lightCount);
    }
    // The floor is drawn where its mesh data places it.
    StagePartsSetWorldMatrix(stage_parts_heat_floor_state::kIdentity);
}

void CStagePartsHeatFloorGeometry::DrawOpaque() {
    if (m_mesh == nullptr) return;
    // The null test comes first because every path that sets the scalar must also put the previous
    // value back, or later draws would get this floor's heat.
    const float previous = vqd::gs_set_shader_scalar(m_heat);
    // This has to be a named local: it then lives until the function returns and spans the draws,
    // where an unnamed temporary would end on this line.
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw(true);
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsOpaqueGroup, 1);
    vqd::gs_set_shader_scalar(previous);
}

void CStagePartsHeatFloorGeometry::DrawSort() {
    if (m_mesh == nullptr) return;
    const float previous = vqd::gs_set_shader_scalar(m_heat);
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw(true);
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsSortGroups, 3);
    vqd::gs_set_shader_scalar(previous);
}

void CStagePartsHeatFloorGeometry::DrawGlare() {
    if (m_mesh == nullptr) return;
    const float previous = vqd::gs_set_shader_scalar(m_heat);
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw(true);
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsGlareGroups, 4);
    vqd::gs_set_shader_scalar(previous);
}

void CStagePartsHeatFloorGeometry::DrawSortLuminance() {
    if (m_mesh == nullptr) return;
    const float previous = vqd::gs_set_shader_scalar(m_heat);
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw(false);
    StagePartsDrawTranslucentLuminance(m_mesh, 1);
    vqd::gs_set_shader_scalar(previous);
}

void CStagePartsHeatFloorGeometry::DrawHeatLuminance() {
    if (m_mesh == nullptr) return;
    const float previous = vqd::gs_set_shader_scalar(m_heat);
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw(false);
    StagePartsDrawOpaqueLuminance(m_mesh);
    vqd::gs_set_shader_scalar(previous);
}
