#include "src/stage/stage_mesh_render.h"

#include <cstring>

#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_prop_anim.h"

namespace {
namespace stage_render {

constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
constexpr uint16_t kFrameBits = kStageMeshOpaque | kStageMeshTranslucent | kStageMeshFading | kStageMeshInstances |
                                kStageMeshHighOpaque | kStageMeshHighTranslucent | kStageMeshHighFading |
                                kStageMeshHighListed;
constexpr uint32_t kContentReflection2 = 2;

using MeshList = CStageDataRender::MeshList;

// Walks the created meshes of a list.
template <typename F>
void EachMesh(const MeshList& list, F&& f) {
    if (list.loaders == nullptr) return;
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.loaders[i] == nullptr) continue;
        if (CStageMesh* m = list.loaders[i]->GetStageMesh()) f(m);
    }
}

void SetState(int32_t blend, int32_t depth) {
    vqd::gs_mesh_set_blend(blend);
    vqd::gs_mesh_set_depth(depth);
}

// Draws the materials that carry one of the bits (full material, or texture only), each section after its
// matrices; a section whose matrices cannot be set is not drawn.
void DrawMaterials(CMesh* mesh, uint32_t bits, bool textureOnly, const float (*matrices)[16]) {
    if (mesh == nullptr || mesh->model == nullptr || mesh->materialMasks == nullptr) return;
    vqd::cgs_model* model = mesh->model;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
        if ((mesh->materialMasks[m] & bits) == 0) continue;
        const vqd::cgs_model_part& part = model->parts[m];
        if (textureOnly) MeshApplyNodeTexture(mesh, &part);
        else MeshApplyNodeMaterial(mesh, &part);
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < mesh->SectionCount(); ++k) {
            const vqd::cgs_model_mesh* section = &model->meshes[part.first_mesh + k];
            if (!mesh->SetSectionMatrices(section, matrices)) continue;
            mesh->DrawSection(section);
        }
    }
}

void SetWorld(const float (*m)[4]) { vqd::gs_set_world_matrix(&m[0][0]); }

// Stage lights before a list's meshes: with the thread's stage lighting on the directional light bound, and
// in any case the point lights unbound (each mesh binds its own). The water passes differ: see WaterLights.
void StageLights() { StagePrepareListLights(); }

void Anisotropy(bool on) { vqd::gs_set_sampler_mask_anisotropy(kStageAnisotropySamplers, on ? StageAnisotropyLevel() : 0); }

// The main and second-ground meshes' draw: the mesh's own main pass over its draw tables, its fading
// objects, instance groups and node instances.
void MainDraw(CStageMesh* mesh) { mesh->DrawMain(); }

// Whether a mesh draws decal layer n this frame.
bool HasLayer(CStageMesh* mesh, uint32_t layer) {
    return (mesh->meshFlags & kStageMeshTranslucent) != 0 && layer < mesh->DrawGroups();
}
void SkyFarOpaque(const MeshList& list) {
    if (list.count == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    EachMesh(list, [](CStageMesh* m) { m->DrawOpaque(); });
}
// Layer 0 of every mesh, then layer 1 of every mesh ... up to layer 3, then the translucent tables.
void TranslLayersThenTransl(const MeshList& list) {
    for (uint32_t layer = 0; layer < kStageTranslLayers; ++layer)
        EachMesh(list, [layer](CStageMesh* m) { m->DrawTranslLayer(layer); });
    EachMesh(list, [](CStageMesh* m) { m->DrawTransl(); });
}
void SkyFarTransl(const MeshList& list) {
    if (list.count == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    TranslLayersThenTransl(list);
}

// The thread's cull flip for the length of a scope: the reflection draws mirror the geometry, so front
// faces are culled in place of back faces (two-sided draws stay unculled).
class CullFlipScope {
public:
    CullFlipScope() : saved_(vqd::gs_render_state().winding) { vqd::gs_render_state().winding = 1; }
    ~CullFlipScope() { vqd::gs_render_state().winding = saved_; }
    CullFlipScope(const CullFlipScope&) = delete;
    CullFlipScope& operator=(const CullFlipScope&) = delete;

private:
    uint8_t saved_;
};

void Identity(float (*m)[4]) { std::memcpy(m, kIdentity, sizeof kIdentity); }
void GroundOffset(float (*m)[4]) {
    Identity(m);
    m[3][0] = g_StageCameraGround[0];
    m[3][1] = g_StageCameraGround[1];
    m[3][2] = g_StageCameraGround[2];
}

// The matrices an animated prop draws with: its own array, or the thread's node scratch when it has none
// (null when the scratch cannot hold the model's nodes, and then nothing of the prop is drawn).
using AnimationMatrixArray = const float (*)[16];
AnimationMatrixArray AnimationMatrices(const CStageAnimation* a) {
    if (a->worldMatrices != nullptr) return reinterpret_cast<const float(*)[16]>(a->worldMatrices);
    const CMesh* mesh = a->GetMesh();
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->node_count > vqd::kPaletteStagingMatrices)
        return nullptr;
    return vqd::gs_node_scratch();
}

// The animated props' draw: per group the nodes whose material has the bits, each primitive after its bone
// palette or node matrix from the prop's matrix array.
void AnimationDraw(CStageAnimation* a, const StageDrawGroup* groups, uint32_t n, bool luminance) {
    if (a == nullptr || a->visible == 0 || a->GetMesh() == nullptr) return;
    StageLightTypeScope guard(!luminance && a->lightStateOff != 0);
    if (!luminance) {
        // The prop's record: its bounding-sphere centre and its nearest lights; nothing without stage lighting.
        StageDrawRecord record;
        std::memcpy(record.position, a->boundingSphere, sizeof record.position);
        record.lightCount = a->nearLightCount;
        record.lights[0] = uint16_t(a->nearLights[0]);
        record.lights[1] = uint16_t(a->nearLights[1]);
        BindStageRecordLights(record);
    }
    const auto* matrices = AnimationMatrices(a);
    for (uint32_t i = 0; i < n; ++i) {
        SetState(groups[i].blend, groups[i].depth);
        DrawMaterials(a->GetMesh(), groups[i].nodeBits, luminance, matrices);
    }
}

// The thread's shadow pair (v, 0) and its shadow-map variant for rigid or skinned receivers, re-applied;
// then the luminance shaders of that variant are selected.
void AnimationShadowState(uint8_t v, int32_t skinned) {
    vqd::gs_mesh_shadow_state(v, 0);
    CShadowMap::SetVariant(v, skinned);
    CShadowMap::ApplyState();
    if (CShadowMap::Exists()) vqd::gs_mesh_set_selector(CShadowMap::LuminanceState(skinned));
}

// An animated prop into the luminance map: its plain part (pass bit 0x01 opaque, 0x02 translucent) with
// the shadow pair at 0, then its emissive nodes (0x10 or 0x20) texture-only with the shadow pair at 1.
void AnimationLuminance(CStageAnimation* a, bool opaque) {
    if (a == nullptr || a->visible == 0 || a->GetMesh() == nullptr) return;
    CMesh* mesh = a->GetMesh();
    const vqd::cgs_model* model = mesh->model;
    const int32_t skinned = model != nullptr && model->bone_remap != nullptr && model->bone_remap_count > 0 ? 1 : 0;
    const auto* matrices = AnimationMatrices(a);
    const int32_t blend = opaque ? 0 : 1;
    AnimationShadowState(0, skinned);
    SetState(blend, 0);
    mesh->Draw(opaque ? 0x01u : 0x02u, 0, blend, matrices, 0, mesh->MaterialCount());
    AnimationShadowState(1, skinned);
    SetState(blend, 0);
    DrawMaterials(mesh, opaque ? 0x10u : 0x20u, true, matrices);
}

}  // namespace stage_render
}  // namespace

StageLightTypeScope::StageLightTypeScope(bool on) {
    CActLightManager* lights = on ? GetLightManager() : nullptr;
    if (lights != nullptr) saved_ = lights->SetLightStateMode(0), active_ = true;
}

StageLightTypeScope::~StageLightTypeScope() {
    if (!active_) return;
    if (CActLightManager* lights = GetLightManager()) lights->SetLightStateMode(saved_);
}

StageShadowReceiveScope::StageShadowReceiveScope(int32_t value) : saved_(StageSetShadowReceive(value)) {}
StageShadowReceiveScope::~StageShadowReceiveScope() { StageSetShadowReceive(saved_); }

uint32_t StageMeshGroupMask(const CMesh* mesh) {
    uint32_t mask = 0;
    if (mesh == nullptr || mesh->materialMasks == nullptr) return 0;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) mask |= mesh->materialMasks[m];
    return mask;
}

uint32_t StageAnisotropyLevel() {
    const int32_t f = g_StageTextureFiltering < 0 ? 0 : (g_StageTextureFiltering > 4 ? 4 : g_StageTextureFiltering);
    return 1u << f;
}

const CStageDataRender::MeshList& CStageDataRender::NormalList() const {
    if (alternateModel != 0 && lists[kLow].count > 0) return lists[kLow];
    return lists[kNormal];
}

// ---- frame preparation

void CStageDataRender::SetMeshMatrices() {
    using namespace stage_render;
    if (visible == 0) return;
    float world[4][4];
    const vqd::render_context* c = vqd::gs_current_render_context();
    // Each mesh keeps the camera's view and its world matrix, and its bins are emptied and its objects
    // culled by jobs that the walk waits for.
    auto prepare = [&](CStageMesh* m) { m->PrepareWalk(c != nullptr ? c->transform.view.m : nullptr, world); };
    Identity(world);
    EachMesh(NormalList(), prepare);
    EachMesh(lists[kGround], prepare);
    EachMesh(lists[kGround2], prepare);
    EachMesh(lists[kWater], prepare);
    GroundOffset(world);
    EachMesh(lists[kSky], prepare);
    EachMesh(lists[kFar], prepare);
    if ((contentFlags & kContentReflection2) != 0) {
        // Second-reflection models take the planar reflection matrix when one is set.
        Identity(world);
        WaterState::GetReflectionMatrix(&world[0][0]);
        EachMesh(lists[kReflection2], prepare);
    }
}

void CStageDataRender::ResetMeshFlags() {
    using namespace stage_render;
    if (visible == 0) return;
    auto reset = [](CStageMesh* m) {
        m->ShowAllMeshesIfInView(m->M);
        m->meshFlags = uint16_t((m->meshFlags | kStageMeshWalkDue) & ~kFrameBits);
    };
    EachMesh(NormalList(), reset);
    EachMesh(lists[kGround], reset);
    EachMesh(lists[kGround2], reset);
    EachMesh(lists[kWater], reset);
    EachMesh(lists[kSky], reset);
    EachMesh(lists[kFar], reset);
    if ((contentFlags & kContentReflection2) != 0)
        EachMesh(lists[kReflection2], [&reset](CStageMesh* m) {
            Identity(m->M);
            reset(m);
        });
}

void CStageDataRender::ClipSetup() {
    using namespace stage_render;
    if (visible == 0) return;
    auto add = [](CStageMesh* m) { g_StageMeshUpdates.Add(m); };
    SetWorld(kIdentity);
    EachMesh(NormalList(), add);
    for (int32_t i = 0; i < animationCount; ++i)
        if (animations != nullptr && animations[i] != nullptr) animations[i]->UpdateVisibility();
    EachMesh(lists[kGround], add);
    EachMesh(lists[kGround2], add);
    EachMesh(lists[kWater], add);
    if ((contentFlags & kContentReflection2) != 0) EachMesh(lists[kReflection2], add);
    EachMesh(lists[kSky], add);
    EachMesh(lists[kFar], add);
}

// ---- draws

void CStageDataRender::DrawNormal() {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    EachMesh(NormalList(), [](CStageMesh* m) { MainDraw(m); });
}

void CStageDataRender::DrawGnd() {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    Anisotropy(true);
    {
        StageShadowReceiveScope on(1);
        // The ground meshes' own draw is the main one: both tables (the second with shadow-receive off, the
        // lit items each with their own lights), the attached items, the instance groups and the node
        // instances (deferred on the city stage).
        EachMesh(lists[kGround], [](CStageMesh* m) { MainDraw(m); });
        EachMesh(lists[kGround2], [](CStageMesh* m) { MainDraw(m); });
    }
    Anisotropy(false);
}

void CStageDataRender::DrawDecal(uint32_t layer) {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    Anisotropy(true);
    {
        StageShadowReceiveScope on(1);
        // Only this layer's own two tables: each of the four decal nodes draws its own layer, so no
        // translucent node is blended more than once a frame (second table with shadow-receive off first).
        auto draw = [layer](CStageMesh* m) {
            if (!HasLayer(m, layer)) return;
            m->DrawTranslLayer(layer);
        };
        EachMesh(lists[kGround], draw);
        EachMesh(lists[kGround2], draw);
    }
    Anisotropy(false);
}

void CStageDataRender::DrawDecalGlare(uint32_t layer) {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    Anisotropy(true);
    {
        StageShadowReceiveScope off(0);
        auto draw = [layer](CStageMesh* m) {
            if ((m->meshFlags & kStageMeshHighTranslucent) == 0 || layer >= m->DrawGroups()) return;
            SetWorld(m->M);
            DrawStageLayerGlare(m, layer);
        };
        EachMesh(lists[kGround], draw);
        EachMesh(lists[kGround2], draw);
    }
    Anisotropy(false);
}

void CStageDataRender::DrawDecalLuminanceMap(uint32_t layer) {
    using namespace stage_render;
    if (visible == 0) return;
    Anisotropy(true);
    // Only this layer's own first table: each decal node draws its own layer into the luminance map.
    auto draw = [layer](CStageMesh* m) {
        if (HasLayer(m, layer)) m->DrawLayerLuminance(layer);
    };
    EachMesh(lists[kGround], draw);
    EachMesh(lists[kGround2], draw);
    Anisotropy(false);
    EachMesh(NormalList(), draw);
}

void CStageDataRender::DrawLuminanceMap() {
    using namespace stage_render;
    if (visible == 0) return;
    Anisotropy(true);
    EachMesh(lists[kGround], [](CStageMesh* m) { m->DrawLuminanceMap(); });
    EachMesh(lists[kGround2], [](CStageMesh* m) { m->DrawLuminanceMap(); });
    Anisotropy(false);
    EachMesh(NormalList(), [](CStageMesh* m) { m->DrawLuminanceMap(); });
}

void CStageDataRender::DrawOpaqueGlare() {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    auto draw = [](CStageMesh* m) { m->DrawOpaqueGlare(); };
    EachMesh(lists[kGround], draw);
    EachMesh(lists[kGround2], draw);
    EachMesh(NormalList(), draw);
    static constexpr StageDrawGroup kWalk[4] = {
        {0x100, 0x100, 0, 0}, {0x1000, 0x1000, 1, 0}, {0x2200, 0x2200, 1, 1}, {0x8800, 0x8800, 1, 2}};
    for (int32_t i = 0; i < animationCount; ++i)
        if (animations != nullptr) AnimationDraw(animations[i], kWalk, 4, false);
}

void CStageDataRender::DrawTranslGlare() {
    using namespace stage_render;
    if (visible == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    auto draw = [](CStageMesh* m) { m->DrawTranslGlare(); };
    EachMesh(lists[kGround], draw);
    EachMesh(lists[kGround2], draw);
    EachMesh(NormalList(), draw);
}

void CStageDataRender::DrawSkyOpaque() {
    if (visible != 0) stage_render::SkyFarOpaque(lists[kSky]);
}
void CStageDataRender::DrawFarOpaque() {
    if (visible != 0) stage_render::SkyFarOpaque(lists[kFar]);
}
void CStageDataRender::DrawSkyTransl() {
    if (visible != 0) stage_render::SkyFarTransl(lists[kSky]);
}
void CStageDataRender::DrawFarTransl() {
    if (visible != 0) stage_render::SkyFarTransl(lists[kFar]);
}

void CStageDataRender::DrawReflectionOpaque() {
    using namespace stage_render;
    if (visible == 0 || (contentFlags & kContentReflection2) == 0 || lists[kReflection2].count == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    CullFlipScope flip;
    EachMesh(lists[kReflection2], [](CStageMesh* m) { m->DrawOpaque(); });
    for (uint32_t layer = 0; layer < kStageTranslLayers; ++layer)
        EachMesh(lists[kReflection2], [layer](CStageMesh* m) { m->DrawTranslLayer(layer); });
}

void CStageDataRender::DrawReflectionTransl() {
    using namespace stage_render;
    if (visible == 0 || (contentFlags & kContentReflection2) == 0 || lists[kReflection2].count == 0) return;
    StageLights();
    StageShadowReceiveScope off(0);
    CullFlipScope flip;
    EachMesh(lists[kReflection2], [](CStageMesh* m) { m->DrawTransl(); });
}

void CStageDataRender::DrawAnimationOpaque() {
    using namespace stage_render;
    if (visible == 0 || animations == nullptr) return;
    static constexpr StageDrawGroup kGroups[1] = {{0x11, 0x11, 0, 0}};
    for (int32_t i = 0; i < animationCount; ++i) AnimationDraw(animations[i], kGroups, 1, false);
}

void CStageDataRender::DrawAnimationTransl() {
    using namespace stage_render;
    if (visible == 0 || animations == nullptr) return;
    // Group C is 0x88 (read as the third translucent group of the node materials).
    static constexpr StageDrawGroup kGroups[3] = {{0x22, 0x22, 0, 1}, {0x44, 0x44, 1, 3}, {0x88, 0x88, 1, 2}};
    for (int32_t i = 0; i < animationCount; ++i) AnimationDraw(animations[i], kGroups, 3, false);
}

void CStageDataRender::DrawAnimationOpaqueLuminanceMap() {
    using namespace stage_render;
    if (visible == 0 || animations == nullptr) return;
    for (int32_t i = 0; i < animationCount; ++i) AnimationLuminance(animations[i], true);
}

void CStageDataRender::DrawAnimationTranslLuminanceMap() {
    using namespace stage_render;
    if (visible == 0 || animations == nullptr) return;
    for (int32_t i = 0; i < animationCount; ++i) AnimationLuminance(animations[i], false);
}

// ---- water

namespace {
namespace stage_render {
// The water pass's light preparation: both the directional light and the point lights only while the
// thread's stage lighting is on; otherwise nothing is touched (the fog mode stays the stage's).
void WaterLights() { StagePrepareThreadLights(); }
}  // namespace stage_render
}  // namespace

void CStageDataRender::DrawWaterOpaque() {
    using namespace stage_render;
    if (visible == 0) return;
    WaterLights();
    EachMesh(lists[kWater], [](CStageMesh* m) { m->DrawOpaque(); });
}

void CStageDataRender::DrawWaterTransl() {
    using namespace stage_render;
    if (visible == 0) return;
    WaterLights();
    EachMesh(lists[kWater], [](CStageMesh* m) { m->DrawTranslWithTexelSize(); });
}

void CStageDataRender::DrawWaterLuminanceMap() {
    using namespace stage_render;
    if (visible == 0) return;
    EachMesh(lists[kWater], [](CStageMesh* m) { m->DrawLuminanceMap(); });
}
