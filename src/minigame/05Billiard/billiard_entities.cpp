/*
 * Builds the billiard scene's drawable entities and draws them through their geometries. The scene
 * set creates, names and registers the entities; each is given a mesh, then attaches a geometry
 * and the render nodes for its passes. Apart from the clip set-up, the layered geometry's pass
 * methods share one course: leave when hidden or without a mesh, compose the active layer's
 * matrix, set it as the world matrix, open a node palette scope and draw the parts whose attribute
 * bits belong to the pass. The finished set is published through a global pointer that its
 * destructor clears.
 */
#include "src/minigame/05Billiard/billiard_entities.h"

#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_billiard {
namespace {

// The material variant the render state keeps in the low bits of its material flags; reported to the draw
// trace so the order of a draw can be followed.
void SelectMaterialVariant(int32_t variant) { StagePartsTraceEvent("material variant", variant); }

// The table sits at the origin of its stage: every billiard object is lit by the point lights nearest it.
void BindTableLights() {
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t ids[2];
    const int32_t count = StagePartsFindNearestLights(origin, ids);
    StagePartsBindLights(origin, ids, count);
}

// The shadow map is drawn from the view of the manager's camera 1; the view found is put back afterwards.
class CameraOneView {
public:
    // Each early return leaves m_restore false, so without a render context, a camera manager or a
    // camera 1 the current view stays in use and the destructor does nothing.
    CameraOneView() {
        const vqd::render_context* c = vqd::gs_current_render_context();
        if (c == nullptr) return;
        const auto* cameras = dynamic_cast<const CActionCameraManager*>(GetActionById(kCameraManagerActionId));
        const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
        if (camera == nullptr) return;
        // `c` points at the live context, so the view has to be copied out before the new one is
        // set.
        std::memcpy(m_saved, &c->transform.view.m[0][0], sizeof m_saved);
        m_restore = true;
        vqd::gs_set_view_matrix(camera->m_view);
    }
    ~CameraOneView() {
        if (m_restore) vqd::gs_set_view_matrix(m_saved);
    }
    // Copying is ruled out because a second object would put the saved view back a second time.
    CameraOneView(const CameraOneView&) = delete;
    CameraOneView& operator=(const CameraOneView&) = delete;

private:
    float m_saved[16] = {};
    bool m_restore = false;
};

// True as soon as one part carries at least one of the bits; DrawSort uses it to skip the state
// changes of a group that has no parts.
bool MeshHas(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) return true;
    return false;
}

}  // namespace

IStagePartMesh* FindBilliardStageMesh(uint16_t meshId) {
    // An absent action and one of another type both end as a null stage, so the area is read only
    // when there is a stage.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return FindStageMeshById(stage, meshId, stage != nullptr ? stage->streaming.currentArea : nullptr);
}

// With one layer in use this moves what is drawn. With more, the drawn layer is a later one and
// keeps its place until the history advances or the count changes.
void CStagePartsBilliardGeometry::SetPosition(const EntityVec4& position) {
    layers[0].position[0] = position.x;
    layers[0].position[1] = position.y;
    layers[0].position[2] = position.z;
    layers[0].position[3] = position.w;
}

// Raising the count keeps the drawn values: each step moves the active layer up by one along with
// the active index. Layers A, B with k = 3 become A, A, B and then A, A, A, B, so B is still the
// one drawn. Lowering copies nothing, so an earlier layer becomes the drawn one.
void CStagePartsBilliardGeometry::SetLayerCount(uint8_t k) {
    // The 8-bit cast makes k = 255 wrap to a count of 0, for which ActiveIndex falls back to layer
    // 0.
    const uint32_t count = uint8_t(k + 1);
    if (count > layerCount)
        for (uint32_t step = layerCount; step < count; ++step) {
            layers[3] = layers[2];
            layers[2] = layers[1];
            layers[1] = layers[0];
        }
    layerCount = count > 4 ? 4 : count;
}

void CStagePartsBilliardGeometry::AdvanceHistory() {
    const uint32_t count = layerCount > 4 ? 4 : layerCount;
    // The copy must run upwards: A, B, C, D becomes B, C, D, D, while running downwards would
    // spread D over all four. Writing the test as i + 1 < count also keeps a count of 0 from
    // wrapping below zero.
    for (uint32_t i = 0; i + 1 < count; ++i) layers[i] = layers[i + 1];
}

bool CStagePartsBilliardGeometry::Shown() const { return ActiveLayer().visible != 0; }

void CStagePartsBilliardGeometry::GetLayerMatrix(float out[4][4]) const {
    const BilliardDrawLayer& l = ActiveLayer();
    float m[4][4];
    // The sum below works on a copy, so the layer's stored matrix does not gather the position
    // again at each draw.
    std::memcpy(m, l.matrix, sizeof m);
    // Row 3 holds the translation, and the position is measured along the matrix's own axes. If
    // row 0 is (0, 0, 1, 0), a position of (2, 0, 0) adds (0, 0, 2) to it.
    for (int c = 0; c < 4; ++c) m[3][c] += l.position[0] * m[0][c] + l.position[1] * m[1][c] + l.position[2] * m[2][c];
    vqd::MatrixRotateByQuat(out, m, l.rotation);
}

// A part is drawn once per call if it shares at least one bit with the mask: 0x11 takes parts with
// 0x01, 0x10 or both. Callers must have ruled out a null mesh and set the world matrix and node
// palette first.
void CStagePartsBilliardGeometry::DrawParts(uint32_t bits, bool textureOnly) {
    for (uint32_t p = 0; p < m_mesh->PartCount(); ++p) {
        if ((m_mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        if (textureOnly)
            m_mesh->ApplyPartTexture(p);
        else
            m_mesh->ApplyPartMaterial(p);
        StagePartsDrawPartItems(m_mesh, p);
    }
}

void CStagePartsBilliardGeometry::ClipSetup() {
    if (!Shown()) return;
    const BilliardDrawLayer& l = ActiveLayer();
    // The fourth lane is the half-diagonal of the box, the radius of a sphere around it: a ball's
    // extents of 0.029 give about 0.0502.
    const float centre[4] = {l.position[0], l.position[1], l.position[2],
                             std::sqrt(casterExtent[0] * casterExtent[0] + casterExtent[1] * casterExtent[1] +
                                       casterExtent[2] * casterExtent[2])};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CShadowMap::AddCasterBoundsOriented(centre, casterExtent, identity, 1);
}

void CStagePartsBilliardGeometry::DrawShadow() {
    if (!Shown() || m_mesh == nullptr) return;
    // The object must be named so that it lives to the end of the function; both part groups are
    // then drawn from camera 1 before the old view returns.
    const CameraOneView view;
    float world[4][4];
    GetLayerMatrix(world);
    StagePartsSetWorldMatrix(world);
    // The first shadow-map layer's bias pair, which the layer set-up wrote before the casters drew.
    if (g_pShadowMap != nullptr) vqd::gs_set_depth_bias(g_pShadowMap->m_depthBias[0][0], g_pShadowMap->m_depthBias[0][1]);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    // The two groups differ in variant. A part with bits from both masks, such as 0x30, is drawn
    // in each.
    SelectMaterialVariant(0);
    DrawParts(0x11, false);
    SelectMaterialVariant(1);
    DrawParts(0x22, false);
}

void CStagePartsBilliardGeometry::DrawLuminance() {
    if (!Shown() || m_mesh == nullptr) return;
    float world[4][4];
    GetLayerMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    StagePartsSetShadowValues(0, 0);
    m_mesh->DrawOpaqueQueueTranslucent();
    // Only the queue draw above runs with the values 0, 0; they change before the parts are drawn
    // with their textures alone.
    StagePartsSetShadowValues(1, 0);
    StagePartsSetBlendMode(0);
    DrawParts(0x10, true);
}

// The counterpart of DrawLuminance for the other group: parts with 0x20 instead of 0x10, the
// luminance queue, and blend mode 1 for the parts.
void CStagePartsBilliardGeometry::DrawSortLuminance() {
    if (!Shown() || m_mesh == nullptr) return;
    float world[4][4];
    GetLayerMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    StagePartsSetShadowValues(0, 0);
    m_mesh->DrawLuminanceQueueTranslucent();
    StagePartsSetShadowValues(1, 0);
    StagePartsSetBlendMode(1);
    DrawParts(0x20, true);
}

void CStagePartsBilliardGeometry::DrawOpaque() {
    if (!Shown() || m_mesh == nullptr) return;
    float world[4][4];
    GetLayerMatrix(world);
    BindTableLights();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    StagePartsSetBlendMode(0);
    DrawParts(0x11, false);
}

void CStagePartsBilliardGeometry::DrawSort() {
    if (!Shown() || m_mesh == nullptr) return;
    float world[4][4];
    GetLayerMatrix(world);
    BindTableLights();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    struct Sub {
        uint32_t bits;
        int32_t blend, variant;
    };
    // The groups are drawn in this order, each with its own blend mode and variant. A mesh whose
    // parts carry only 0x40 skips the first and last and draws once, with blend mode 1 and variant
    // 3.
    for (const Sub& s : {Sub{0x22, 0, 1}, Sub{0x44, 1, 3}, Sub{0x8, 1, 2}}) {
        if (!MeshHas(m_mesh, s.bits)) continue;
        StagePartsSetBlendMode(s.blend);
        SelectMaterialVariant(s.variant);
        DrawParts(s.bits, false);
    }
}

void CStagePartsBilliardGeometry::DrawGlare() {
    if (!Shown() || m_mesh == nullptr) return;
    float world[4][4];
    GetLayerMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    StagePartsSetBlendMode(0);
    SelectMaterialVariant(0);
    // Parts with 0x100 are drawn first and are the only ones here with blend mode 0; the groups
    // below all use mode 1.
    DrawParts(0x100, false);
    struct Sub {
        uint32_t bits;
        int32_t variant;
    };
    for (const Sub& s : {Sub{0x1000, 0}, Sub{0x2200, 1}, Sub{0x8800, 2}}) {
        StagePartsSetBlendMode(1);
        SelectMaterialVariant(s.variant);
        DrawParts(s.bits, false);
    }
}

// There is no visible flag or layer here: only a missing mesh stops the draw, and every part is
// drawn whatever its attribute bits.
void CStagePartsArrowGeometry::DrawSort() {
    if (m_mesh == nullptr) return;
    BindTableLights();
    SelectMaterialVariant(1);
    StagePartsSetWorldMatrix(matrix);
    const StagePartsNodePaletteScope nodes(m_mesh, matrix);
    for (uint32_t p = 0; p < m_mesh->PartCount(); ++p) StagePartsDrawPartItems(m_mesh, p);
}

CBilliardEntityStageParts::CBilliardEntityStageParts(uint16_t meshId) {
    m_geometry = new CStagePartsBilliardGeometry(FindBilliardStageMesh(meshId));
    AttachStagePartGeometry(this, m_geometry);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    AttachStagePartRender<CStagePartsRenderSort>(this);
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    AttachStagePartRender<CStagePartsRenderShadow>(this);
    AttachStagePartRender<CStagePartsRenderGlare>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
}

CBilliardEntityRewardPlane::CBilliardEntityRewardPlane(int32_t n) : CBilliardEntityStageParts(uint16_t(n + 101)) {
    // A new geometry has one layer in use, so layer 0 is the active one and this flag is what the
    // passes test.
    m_geometry->layers[0].visible = 1;
}

CBilliardEntityMesh::CBilliardEntityMesh(IStagePartMesh* mesh) {
    m_geometry = new CStagePartsArrowGeometry(mesh);
    AttachStagePartGeometry(this, m_geometry);
    AttachStagePartRender<CStagePartsRenderSort>(this);
}

namespace {

CBilliardSceneEntities* g_sceneEntities = nullptr;

// Returns the entity with its own type, so creation, registration and assignment to a typed member
// fit in one expression.
template <class E>
E* Register(E* e, const char* name) {
    e->SetNameAndRegister(name);
    return e;
}

void SetCasterExtent(CStagePartsBilliardGeometry* g, float x, float y, float z) {
    g->casterExtent[0] = x;
    g->casterExtent[1] = y;
    g->casterExtent[2] = z;
    g->casterExtent[3] = 0.0f;
}

// Takes an entity apart in the reverse of the order its constructor attached things: render nodes,
// then geometry, then the entity. Null is accepted.
void DestroyEntity(Entity* e) {
    if (e == nullptr) return;
    e->DestroyRenderers();
    e->DestroyGeometries();
    delete e;
}

}  // namespace

CBilliardSceneEntities* GetBilliardSceneEntities() { return g_sceneEntities; }

CBilliardSceneEntities::CBilliardSceneEntities(IStagePartMesh* markerMesh) {
    arrow = Register(new CBilliardEntityArrow(110), "CBilliardEntityArrow");
    arrow->GetBilliardGeometry()->layers[0].visible = 1;
    marker = Register(new CBilliardEntityMesh(markerMesh), "CBilliardEntityMesh");
    for (CBilliardEntityCue*& cue : cues) {
        cue = Register(new CBilliardEntityCue(999), "CBilliardEntityCue");
        SetCasterExtent(cue->GetBilliardGeometry(), 0.0058f, 1.5f, 0.0058f);
    }
    for (uint16_t i = 0; i < 16; ++i) {
        balls[i] = Register(new CBilliardEntityBall(i), "CBilliardEntityBall");
        SetCasterExtent(balls[i]->GetBilliardGeometry(), 0.029f, 0.029f, 0.029f);
    }
    for (int32_t n = 0; n < 3; ++n) {
        rewardPlanes[n] = Register(new CBilliardEntityRewardPlane(n), "CBilliardEntityRewardPlane");
        rewardPlanes[n]->SetHidden(1);
    }
    extraBall = Register(new CBilliardEntityBall(0), "CBilliardEntityBall");
    // Mesh ids repeat, but each entity has its own geometry, so the two balls on mesh 16 are
    // placed independently.
    const uint16_t fourBallMeshes[4] = {0, 17, 16, 16};
    for (int32_t i = 0; i < 4; ++i) fourBall[i] = Register(new CBilliardEntityBall(fourBallMeshes[i]), "CBilliardEntityBall");
    // Published last, so the getter does not return a set whose members are still being created.
    g_sceneEntities = this;
}

CBilliardSceneEntities::~CBilliardSceneEntities() {
    // Cleared before the entities go, and only if it still points here; a set built later keeps
    // its own entry.
    if (g_sceneEntities == this) g_sceneEntities = nullptr;
    for (auto*& e : fourBall) DestroyEntity(e), e = nullptr;
    DestroyEntity(extraBall);
    for (auto*& e : rewardPlanes) DestroyEntity(e), e = nullptr;
    for (auto*& e : balls) DestroyEntity(e), e = nullptr;
    for (auto*& e : cues) DestroyEntity(e), e = nullptr;
    DestroyEntity(marker);
    DestroyEntity(arrow);
}

// The pointers filled in are borrowed, so they must not be used once these entities are destroyed.
void FillBilliardEntityGeometries(const CBilliardSceneEntities& e, BilliardEntityGeometries& out) {
    out = BilliardEntityGeometries{};
    // The return type is spelled out because the geometry has two bases and the table wants a
    // pointer to the layered interface; the conversion happens here.
    const auto of = [](const auto* entity) -> IBilliardLayeredGeometry* {
        return entity != nullptr ? entity->GetBilliardGeometry() : nullptr;
    };
    for (int32_t i = 0; i < 16; ++i) out.balls[i] = of(e.balls[i]);
    out.spareBall = of(e.extraBall);
    for (int32_t i = 0; i < 4; ++i) out.fourBallBalls[i] = of(e.fourBall[i]);
    for (int32_t i = 0; i < 2; ++i) out.cues[i] = of(e.cues[i]);
    for (int32_t i = 0; i < 3; ++i) out.rewardPlanes[i] = of(e.rewardPlanes[i]);
}

void CBilliardSceneEntities::ShowRewardPlane(int32_t n) {
    for (int32_t i = 0; i < 3; ++i)
        if (rewardPlanes[i] != nullptr) rewardPlanes[i]->SetHidden(i + 1 == n ? 1 : 0);
}

}  // namespace mng_billiard
