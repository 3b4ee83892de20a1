#include "src/minigame/12Poker/poker_entity.h"

#include <cmath>
#include <cstring>

#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/mesh.h"
#include "src/minigame/12Poker/poker_random.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_poker {

namespace {

// The passes a card draws in, and what each draws; the sort-luminance and glare passes keep the empty base
// operations, so a card shows nothing there.
using RenderOpaque = CStagePartsRender<0x400, 1, &CStagePartsGeometry::DrawOpaque>;
using RenderSort = CStagePartsRender<0x1000, 1, &CStagePartsGeometry::DrawSort>;
using RenderGlare = CStagePartsRender<0x2000, 1, &CStagePartsGeometry::DrawGlare>;
using RenderLuminance = CStagePartsRender<0x10, 1, &CStagePartsGeometry::DrawLuminance>;
using RenderSortLuminance = CStagePartsRender<0x20, 1, &CStagePartsGeometry::DrawSortLuminance>;
using RenderClipSetup = CStagePartsRender<0x2, 1, &CStagePartsGeometry::ClipSetup>;
using RenderShadow = CStagePartsRender<0x4, 1, &CStagePartsGeometry::DrawShadow>;

constexpr uint32_t kCasterMask = 1;

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

void DrawPartsWith(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) StagePartsDrawPartItems(mesh, p);
}

// The rotation of a matrix whose rows may carry a scale, as a quaternion (x, y, z, w).
void RotationOf(const float m[4][4], float q[4]) {
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int k = 0; k < 3; ++k) r[i][k] = len > 0.0f ? m[i][k] / len : (i == k ? 1.0f : 0.0f);
    }
    const float trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (r[1][2] - r[2][1]) / s;
        q[1] = (r[2][0] - r[0][2]) / s;
        q[2] = (r[0][1] - r[1][0]) / s;
        return;
    }
    int i = 0;
    if (r[1][1] > r[0][0]) i = 1;
    if (r[2][2] > r[i][i]) i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float s = std::sqrt(1.0f + r[i][i] - r[j][j] - r[k][k]) * 2.0f;
    q[i] = 0.25f * s;
    q[3] = (r[j][k] - r[k][j]) / s;
    q[j] = (r[j][i] + r[i][j]) / s;
    q[k] = (r[k][i] + r[i][k]) / s;
}

}  // namespace

// ---- geometry

CStagePartsPokerGeometry::CStagePartsPokerGeometry(IStagePartMesh* m) : mesh(m) { Identity(world); }

void CStagePartsPokerGeometry::ClipSetup() {
    if (!Drawable(true)) return;
    float centre[4] = {}, half[4] = {};
    mesh->GetBoundingBox(centre, half);
    float placed[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c)
        placed[c] = centre[0] * world[0][c] + centre[1] * world[1][c] + centre[2] * world[2][c] + world[3][c];
    placed[3] = centre[3];
    float rotation[4];
    RotationOf(world, rotation);
    StagePartsTraceEvent("caster", 0);
    CShadowMap::AddCasterBoundsOriented(placed, half, rotation, kCasterMask);
}

void CStagePartsPokerGeometry::DrawShadow() {
    if (!Drawable(true)) return;
    // The layer's caster shaders: the skinned pair for a model that asks for it, else the rigid one.
    const vqd::cgs_model* model = mesh->Model();
    const uint32_t set = vqd::gs_render_state().light_set % vqd::kGsLightSets;
    const int32_t skinned = model != nullptr && model->shadow_selector != 0 ? 1 : 0;
    vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][skinned] | g_MeshShadowSelectors.casterBase[set]);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    DrawPartsWith(mesh, 0x11);
    DrawPartsWith(mesh, 0x22);
}

void CStagePartsPokerGeometry::DrawLuminance() {
    if (!Drawable(false)) return;
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawOpaqueLuminance(mesh);
}

void CStagePartsPokerGeometry::DrawOpaque() {
    if (!Drawable(false)) return;
    BindNearestLights();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawMaterialGroups(mesh, kStagePartsOpaqueGroup, 1);
}

void CStagePartsPokerGeometry::DrawSort() {
    if (!Drawable(false)) return;
    BindNearestLights();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(mesh, world);
    StagePartsDrawMaterialGroups(mesh, kStagePartsSortGroups, 3);
}

void CStagePartsPokerGeometry::BindNearestLights() {
    // The stage's directional light and the point lights nearest the card where it lies now.
    uint16_t lights[2];
    const int32_t count = StagePartsFindNearestLights(position, lights);
    StagePartsBindLights(position, lights, count);
}

// ---- entities

CPKEntity::CPKEntity(int32_t meshId) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kPokerStageActionIdForMeshes));
    IStagePartMesh* found =
        FindStageMeshById(stage, uint16_t(meshId), stage != nullptr ? stage->streaming.currentArea : nullptr);
    geometry = new CStagePartsPokerGeometry(found);
    // A hidden entity makes its geometry hidden as it is attached.
    AttachStagePartGeometry(this, geometry);
    AttachStagePartRender<RenderOpaque>(this);
    AttachStagePartRender<RenderSort>(this);
    AttachStagePartRender<RenderGlare>(this);
    AttachStagePartRender<RenderLuminance>(this);
    AttachStagePartRender<RenderSortLuminance>(this);
    AttachStagePartRender<RenderClipSetup>(this);
    AttachStagePartRender<RenderShadow>(this);
}

CPKEntity::~CPKEntity() = default;

void CPKEntityCard::SetFrame(const float matrix[16], const float pos[4], int32_t dealt) {
    visible = dealt;
    if (geometry == nullptr) return;
    std::memcpy(geometry->world, matrix, sizeof geometry->world);
    std::memcpy(geometry->position, pos, sizeof geometry->position);
    geometry->visible = dealt;
}

// ---- camera

void CPKCamera::Enter() {
    std::memcpy(m_eye, kPokerShots[0].eye, sizeof m_eye);
    std::memcpy(m_target, kPokerShots[0].lookAt, sizeof m_target);
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(m_up, up, sizeof m_up);
    SetFov(kPokerCameraFov);
}

void CPKCamera::SetShot(int32_t s) {
    shot = s;
    StartShot();
}

void CPKCamera::StartShot() {
    if (shot == 1 || shot == 2) {
        const PokerShot& p = kPokerShots[shot - 1];
        std::memcpy(targetEye, p.eye, sizeof targetEye);
        std::memcpy(targetLookAt, p.lookAt, sizeof targetLookAt);
        framesLeft = float(p.steps);
        for (int c = 0; c < 4; ++c) {
            eyeStep[c] = (targetEye[c] - m_eye[c]) / float(p.steps);
            lookAtStep[c] = (targetLookAt[c] - m_target[c]) / float(p.steps);
        }
    }
    moving = 1;
}

void CPKCamera::Update() {
    ++updates;
    if (moving == 0 || (shot != 1 && shot != 2)) return;
    if (framesLeft > 0.0f) {
        framesLeft -= 1.0f;
        for (int c = 0; c < 4; ++c) {
            m_eye[c] += eyeStep[c];
            m_target[c] += lookAtStep[c];
        }
        // The steps add up with rounding: the last one lands exactly, so the shot always arrives.
        if (framesLeft <= 0.0f) {
            std::memcpy(m_eye, targetEye, sizeof m_eye);
            std::memcpy(m_target, targetLookAt, sizeof m_target);
        }
    }
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) d2 += (m_eye[c] - targetEye[c]) * (m_eye[c] - targetEye[c]);
    const float arrival = kPokerShots[shot - 1].arrival;
    if (d2 <= arrival * arrival) moving = 0;
}

}  // namespace mng_poker
