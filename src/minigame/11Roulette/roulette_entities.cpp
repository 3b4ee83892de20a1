#include "src/minigame/11Roulette/roulette_entities.h"

#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_roulette {
namespace {
namespace roulette_entities {

constexpr float kOrigin[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void DrawPartsWith(IStagePartMesh* mesh, uint16_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) StagePartsDrawPartItems(mesh, p);
}

// The seven passes a table piece draws in, in the order its nodes are linked.
using RenderOpaque = CStagePartsRender<0x400, 1, &CStagePartsGeometry::DrawOpaque>;
using RenderSort = CStagePartsRender<0x1000, 1, &CStagePartsGeometry::DrawSort>;
using RenderGlare = CStagePartsRender<0x2000, 1, &CStagePartsGeometry::DrawGlare>;
using RenderLuminance = CStagePartsRender<0x10, 1, &CStagePartsGeometry::DrawLuminance>;
using RenderSortLuminance = CStagePartsRender<0x20, 1, &CStagePartsGeometry::DrawSortLuminance>;
using RenderClipSetup = CStagePartsRender<0x2, 1, &CStagePartsGeometry::ClipSetup>;
using RenderShadow = CStagePartsRender<0x4, 1, &CStagePartsGeometry::DrawShadow>;

// The depth-offset draw sees the piece from 0.001 further back along the current camera's line of sight, so
// that it never fights the table surface it rests on; the camera's own view comes back afterwards.
class DepthOffsetView {
public:
    DepthOffsetView() {
        camera_ = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
        if (camera_ == nullptr) return;
        // Row layout: the last row is the view's translation, so the shift is along the view's own z.
        float view[16];
        std::memcpy(view, camera_->m_view, sizeof view);
        view[14] -= kDepthOffset;
        vqd::gs_set_view_matrix(view);
        StagePartsTraceEvent("view", 1);
    }
    ~DepthOffsetView() {
        if (camera_ == nullptr) return;
        vqd::gs_set_view_matrix(camera_->m_view);
        StagePartsTraceEvent("view", 0);
    }
    DepthOffsetView(const DepthOffsetView&) = delete;
    DepthOffsetView& operator=(const DepthOffsetView&) = delete;

private:
    static constexpr float kDepthOffset = 0.001f;
    CCameraBase* camera_ = nullptr;
};

// The shadow map's caster shader pair of the thread's light set for a skinned or a rigid mesh, with the
// common bits, as every caster of a shadow layer takes it.
void SelectCasterShaders(const IStagePartMesh* mesh) {
    const vqd::cgs_model* model = mesh->Model();
    const int32_t skinned = model != nullptr && model->bone_remap != nullptr && model->bone_remap_count > 0 ? 1 : 0;
    const uint32_t set = vqd::gs_render_state().light_set % 8;
    vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][skinned] | g_MeshShadowSelectors.casterBase[set]);
}

// The table is lit as the stage is at its origin, wherever the piece stands: the stage's directional light
// and the stage point lights nearest the origin. Nothing is bound while the context has no light set
// selected (the passes that draw unlit).
void BindTableLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || StagePartsSelectedLightSet() == 0) return;
    lights->BindStageDirLight();
    lights->BindStageLightsAt(kOrigin);
}

IStagePartMesh* CurrentStageMesh(int32_t id) {
    auto* stageAction = dynamic_cast<CActionStage*>(GetActionById(7));
    if (id < 0 || id > 0xFFFF) return nullptr;
    return FindStageMeshById(stageAction, uint16_t(id), stageAction != nullptr ? stageAction->streaming.currentArea : nullptr);
}

}  // namespace roulette_entities
}  // namespace

CStagePartsRouletteGeometry::CStagePartsRouletteGeometry(IStagePartMesh* m) : mesh(m) {}

void CStagePartsRouletteGeometry::GetWorldMatrix(float out[4][4]) const {
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    vqd::MatrixRotateByQuat(out, identity, rotation);
    for (int c = 0; c < 3; ++c) out[3][c] = position[c];
}

void CStagePartsRouletteGeometry::ClipSetup() {
    if (!Drawn() || enabled == 0) return;
    const float centre[4] = {position[0], position[1], position[2], kRouletteCasterRadius};
    const float unturned[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CShadowMap::AddCasterBoundsOriented(centre, kRouletteCasterHalf, unturned, 1);
    StagePartsTraceEvent("caster", 1);
}

void CStagePartsRouletteGeometry::DrawShadow() {
    if (!Drawn() || enabled == 0) return;
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const roulette_entities::DepthOffsetView offset;
    const StagePartsNodePaletteScope nodes(mesh, world);
    roulette_entities::SelectCasterShaders(mesh);
    StagePartsSetBlendMode(0);
    roulette_entities::DrawPartsWith(mesh, 0x11);
    StagePartsSetColorWriteMode(1);
    roulette_entities::DrawPartsWith(mesh, 0x22);
    StagePartsSetColorWriteMode(0);
}

void CStagePartsRouletteGeometry::DrawLuminance() {
    if (!Drawn()) return;
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawOpaqueLuminance(mesh);
}

void CStagePartsRouletteGeometry::DrawOpaque() {
    if (!Drawn()) return;
    roulette_entities::BindTableLights();
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    // Each part with its own material, as the luminance pass draws them.
    StagePartsDrawMaterialGroups(mesh, kStagePartsOpaqueGroup, 1);
}

void CStagePartsRouletteGeometry::DrawSort() {
    if (!Drawn()) return;
    roulette_entities::BindTableLights();
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    // Translucent, additive and the rest, each group with its blend and colour-write modes and every part
    // with its own material; the default colour writes come back for whoever draws next.
    StagePartsDrawMaterialGroups(mesh, kStagePartsSortGroups, 3);
    StagePartsSetColorWriteMode(0);
}

CRouletteEntity::CRouletteEntity(int32_t id) : meshId(id) {
    using namespace roulette_entities;
    // A mesh the stage does not have still gets its geometry, which then draws nothing.
    geometry = new CStagePartsRouletteGeometry(CurrentStageMesh(id));
    // Also hides the geometry when the entity is hidden already.
    AttachStagePartGeometry(this, geometry);
    AttachStagePartRender<RenderOpaque>(this);
    AttachStagePartRender<RenderSort>(this);
    AttachStagePartRender<RenderGlare>(this);
    AttachStagePartRender<RenderLuminance>(this);
    AttachStagePartRender<RenderSortLuminance>(this);
    AttachStagePartRender<RenderClipSetup>(this);
    AttachStagePartRender<RenderShadow>(this);
}

CRouletteEntity::~CRouletteEntity() = default;

void CRouletteEntity::Place(const EntityVec4& p, const EntityVec4& turn) {
    SetPositionRaw(p);
    rotation = turn;
    if (geometry == nullptr) return;
    geometry->position[0] = p.x, geometry->position[1] = p.y, geometry->position[2] = p.z, geometry->position[3] = p.w;
    geometry->rotation[0] = turn.x, geometry->rotation[1] = turn.y, geometry->rotation[2] = turn.z, geometry->rotation[3] = turn.w;
}

}  // namespace mng_roulette
