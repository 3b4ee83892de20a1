/*
 * Turns one mesh of the current stage area into an entity drawn under its owner's matrix.
 * CBJEntity looks the mesh up once, when it is built, gives it to a geometry object and attaches
 * the render nodes that call the geometry's pass hooks. SetDrawMatrix() writes the matrix and
 * flags those passes read, so it has to run before them to count in the same frame. When the mesh
 * was not found the entity still exists, but each of its draws returns at once.
 */
#include "src/minigame/13BlackJack/blackjack_entity.h"

#include <cstring>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/auth_play_tracks.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kBJStageActionId = 7;
}

IStagePartMesh* FindBJStageMesh(int32_t id) {
    // The lookup takes 16 bits: without this test 0x10001 would be cut to 1 and find another mesh.
    if (id < 0 || id > 0xFFFF) return nullptr;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kBJStageActionId));
    return FindStageMeshById(stage, uint16_t(id), stage != nullptr ? stage->streaming.currentArea : nullptr);
}

CStagePartsBlackjackGeometry::CStagePartsBlackjackGeometry(IStagePartMesh* m) : mesh(m) {
    // Identity until the owner sets a matrix; enabled starts at 0, so nothing is drawn before the
    // first SetDrawMatrix().
    world[0][0] = world[1][1] = world[2][2] = world[3][3] = 1.0f;
}

void CStagePartsBlackjackGeometry::BindLightsHere() const {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || StagePartsSelectedLightSet() == 0) return;
    // The stage's directional light once per context, then the stage lights as they fall at the origin.
    const uint32_t slot = vqd::gs_worker_slot();
    if (lights->boundDirSet[slot] != 1) {
        lights->boundDirSet[slot] = 1;
        lights->BindStageDirLight();
    }
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    lights->BindStageLightsAt(origin);
}

void CStagePartsBlackjackGeometry::AddShadowCaster() {
    if (mesh == nullptr || enabled == 0 || castsShadow == 0) return;
    float bounds[2][4];
    mesh->GetBoundingBox(bounds[0], bounds[1]);
    float caster[3][4];
    // The box goes through world first, so a moved or turned mesh casts its shadow from where it
    // is drawn.
    TransformPointAndAxis(caster, bounds, &world[0][0]);
    CShadowMap::AddCasterBoundsOriented(caster, 1);
}

void CStagePartsBlackjackGeometry::DrawMasked() {
    if (mesh == nullptr || enabled == 0 || castsShadow == 0) return;
    StagePartsSetWorldMatrix(world);
    // Named so that it lives until the function returns; an unnamed temporary would end before the
    // draws below.
    const StagePartsNodePaletteScope nodes(mesh, world);
    // The depth layers are drawn in the shadow map's depth state.
    CShadowMap::ApplyDepthState();
    StagePartsTraceEvent("depthstate", 1);
    // Two sweeps keep the order: parts matching 0x11 come before parts matching 0x22, and a part
    // with bits of both, such as 0x21, is drawn twice.
    for (uint32_t bits : {0x11u, 0x22u})
        for (uint32_t p = 0; p < mesh->PartCount(); ++p)
            if ((mesh->PartMaterialAttribute(p) & bits) != 0) StagePartsDrawPartItems(mesh, p);
}

void CStagePartsBlackjackGeometry::DrawOpaque(ShadowMapStates) {
    if (mesh == nullptr || enabled == 0) return;
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawOpaqueLuminance(mesh);
}

void CStagePartsBlackjackGeometry::DrawLit() {
    if (mesh == nullptr || enabled == 0) return;
    BindLightsHere();
    if ((mesh->AttributeWord() & kStageAttrOpaque) == 0) return;
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawMaterialGroups(mesh, kStagePartsOpaqueGroup, 1);
}

void CStagePartsBlackjackGeometry::DrawBlended() {
    if (mesh == nullptr || enabled == 0) return;
    BindLightsHere();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawMaterialGroups(mesh, kStagePartsSortGroups, 3);
}

CBJEntity::CBJEntity(int32_t id) : meshId(id) {
    // The pointer is kept for SetDrawMatrix(); the defaulted destructor does not delete the
    // geometry.
    geometry = new CStagePartsBlackjackGeometry(FindBJStageMesh(id));
    AttachStagePartGeometry(this, geometry);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    AttachStagePartRender<CStagePartsRenderSort>(this);
    AttachStagePartRender<CStagePartsRenderGlare>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    AttachStagePartRender<CStagePartsRenderShadow>(this);
}

void CBJEntity::SetDrawMatrix(const float* matrix, int32_t visible, int32_t onTop) {
    if (geometry == nullptr) return;
    // A null matrix keeps the last one, so the flags can be changed alone.
    if (matrix != nullptr) std::memcpy(geometry->world, matrix, sizeof geometry->world);
    geometry->enabled = visible != 0 ? 1u : 0u;
    // onTop reaches only the two shadow caster passes; the other draws look at enabled alone.
    geometry->castsShadow = onTop != 0 ? 1u : 0u;
}

}  // namespace mng_blackjack
