/*
 * Draws small stage meshes through two geometry classes that hold their transform differently. One
 * multiplies m_face by m_placement for each draw, so turn and placement can be written separately;
 * the other draws with a finished m_world. In both, m_position feeds only the caster bound and the
 * lights, so code that moves a die must update it along with the matrix. The attach functions
 * create the geometry and register render nodes; the draws set world matrix and node palette
 * before submitting parts.
 */
#include "src/stage_parts/stage_parts_dice.h"

#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/cloth_obj.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_dice_table {

constexpr float kDieHalf = 0.2f;
constexpr float kDieRadius = 0.34641016f;  // |(0.2, 0.2, 0.2)|

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// out = Rz(angle) x m, with Rz rows (c, s, 0), (-s, c, 0), (0, 0, 1): rows x and y of m change.
void RotateZ16(float out[4][4], const float m[4][4], int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    float r[4][4];
    // The result is built in a copy, so out may be the same array as m, as in SetDieFace; rows z
    // and w pass through unchanged.
    std::memcpy(r, m, sizeof r);
    for (int k = 0; k < 4; ++k) {
        r[0][k] = c * m[0][k] + s * m[1][k];
        r[1][k] = -s * m[0][k] + c * m[1][k];
    }
    std::memcpy(out, r, sizeof r);
}

void DrawPartsWith(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) StagePartsDrawPartItems(mesh, p);
}

}  // namespace stage_parts_dice_table
}  // namespace

CStagePartsChohanGeometry::CStagePartsChohanGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {
    using namespace stage_parts_dice_table;
    Identity(m_face);
    Identity(m_placement);
    const vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    uint32_t node = 0, subtree = 0;
    // Each early exit keeps the identity set above; a negative search result means the node was
    // not found.
    if (model == nullptr || model->nodes == nullptr ||
        vqd::cgs_model_find_node(model, &node, &subtree, vqd::gs_make_name_key("RHPOS0")) < 0 || node >= model->node_count)
        return;
    // The rest transform: translation by the node's rest position, then its rest rotation.
    const vqd::cgs_model_node& n = model->nodes[node];
    float rest[4][4], identity[4][4];
    Identity(identity);
    vqd::MatrixRotateByQuat(rest, identity, n.vectors[1]);
    for (int c = 0; c < 3; ++c) rest[3][c] = n.vectors[0][c];
    // With the inverse as face matrix, the node's rest pose lands on the origin that m_placement
    // then moves. A failed inversion falls back to the identity.
    if (!InvertMatrix44(m_face, rest)) Identity(m_face);
}

// Points are row vectors, so m_face acts first, in model space; a pure rotation there leaves the
// translation of m_placement as it is.
void CStagePartsChohanGeometry::GetWorldMatrix(float out[4][4]) const { vqd::MulMatrixAffine(out, m_face, m_placement); }

void CStagePartsChohanGeometry::ClipSetup() {
    using namespace stage_parts_dice_table;
    const float sphere[4] = {m_position[0], m_position[1], m_position[2], kDieRadius};
    const float half[4] = {kDieHalf, kDieHalf, kDieHalf, kDieHalf};
    CShadowMap::AddCasterBounds(sphere, half, 1);
}

void CStagePartsChohanGeometry::DrawShadow() {
    if (m_mesh == nullptr) return;
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);  // the thread's scratch palette
    // Two passes put the parts matching 0x11 before those matching 0x22; a part with bits from
    // both masks is drawn in both.
    stage_parts_dice_table::DrawPartsWith(m_mesh, 0x11);
    stage_parts_dice_table::DrawPartsWith(m_mesh, 0x22);
}

void CStagePartsChohanGeometry::DrawLuminance() {
    if (m_mesh == nullptr) return;
    // No nearest lights were looked up: only the stage's directional light is bound.
    StagePartsBindLights(m_position, m_lightIds, 0);
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);  // the thread's scratch palette
    StagePartsDrawOpaqueLuminance(m_mesh);
}

void CStagePartsChohanGeometry::DrawOpaque() {
    if (m_mesh == nullptr) return;
    // While a light set is selected, the count of 0 clears point lights that an earlier draw left
    // bound.
    StagePartsBindLights(m_position, m_lightIds, 0);
    float world[4][4];
    GetWorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);  // the thread's scratch palette
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsOpaqueGroup, 1);
}

CStagePartsChohanGeometry* AttachChohanGeometry(CStagePartsChohan* entity, uint16_t meshId) {
    if (entity == nullptr) return nullptr;
    auto* stageAction = dynamic_cast<CActionStage*>(GetActionById(7));
    IStagePartMesh* mesh = FindStageMeshById(stageAction, meshId, stageAction != nullptr ? stageAction->streaming.currentArea : nullptr);
    if (mesh == nullptr) return nullptr;
    auto* g = new CStagePartsChohanGeometry(mesh);
    entity->m_geometry = g;
    AttachStagePartGeometry(entity, g);
    // The attribute word picks the passes the entity joins: the caster bound is added regardless,
    // and the opaque bit brings the shadow draw with it.
    const uint32_t word = mesh->AttributeWord();
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(entity);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaqueAlways>(entity);
        AttachStagePartRender<CStagePartsRenderShadowAlways>(entity);
    }
    if ((word & kStageAttrLuminanceSingle) != 0) AttachStagePartRender<CStagePartsRenderLuminanceAlways>(entity);
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlareAlways>(entity);
    return g;
}

CStagePartsDiceGeometry::CStagePartsDiceGeometry(IStagePartMesh* model) : m_model(model) {
    stage_parts_dice_table::Identity(m_world);
}

// Leaves m_world alone: the matrix must be written separately, or the bound and lights move while
// the drawn die stays put.
void CStagePartsDiceGeometry::SetPosition(const EntityVec4& position) {
    geometry::SetPosition(position);
    m_position[0] = position.x;
    m_position[1] = position.y;
    m_position[2] = position.z;
    m_position[3] = position.w;
}

void CStagePartsDiceGeometry::ClipSetup() {
    // A sphere of radius sqrt(3) reaches the corners of a cube of half size 1 in any rotation; the
    // box itself stays axis-aligned and ignores the turn in m_world.
    const float centre[4] = {m_position[0], m_position[1], m_position[2], 1.7320508f};
    const float half[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CShadowMap::AddCasterBoundsOriented(centre, half, rotation, 1);
}

void CStagePartsDiceGeometry::DrawShadow() {
    if (m_model == nullptr || m_shown == 0) return;
    StagePartsSetWorldMatrix(m_world);
    const StagePartsNodePaletteScope nodes(m_model, m_world);  // the thread's scratch palette
    stage_parts_dice_table::DrawPartsWith(m_model, 0x11);
    stage_parts_dice_table::DrawPartsWith(m_model, 0x22);
}

void CStagePartsDiceGeometry::DrawLuminance() {
    if (m_model == nullptr) return;
    StagePartsSetWorldMatrix(m_world);
    const StagePartsNodePaletteScope nodes(m_model, m_world);
    StagePartsDrawOpaqueLuminance(m_model);
}

void CStagePartsDiceGeometry::DrawOpaque() {
    if (m_model == nullptr || m_shown == 0) return;
    uint16_t lights[2] = {0xFFFF, 0xFFFF};
    // Looked up again in each draw, so the lights follow a moving die; a count of 0 clears the
    // point lights.
    const int32_t count = StagePartsFindNearestLights(m_position, lights);
    StagePartsBindLights(m_position, lights, count);
    StagePartsSetWorldMatrix(m_world);
    const StagePartsNodePaletteScope nodes(m_model, m_world);
    StagePartsDrawMaterialGroups(m_model, kStagePartsOpaqueGroup, 1);
}

void CStagePartsDiceGeometry::DrawSort() {
    if (m_model == nullptr || m_shown == 0) return;
    uint16_t lights[2] = {0xFFFF, 0xFFFF};
    const int32_t count = StagePartsFindNearestLights(m_position, lights);
    StagePartsBindLights(m_position, lights, count);
    StagePartsSetWorldMatrix(m_world);
    const StagePartsNodePaletteScope nodes(m_model, m_world);
    StagePartsDrawMaterialGroups(m_model, kStagePartsSortGroups, 3);
}

CStagePartsDiceGeometry* AttachDiceGeometry(Entity* entity, IStagePartMesh* model) {
    if (entity == nullptr) return nullptr;
    // The model may still be null here, so no attribute word is read: all four nodes are attached
    // and the draws test m_model when they run.
    auto* g = new CStagePartsDiceGeometry(model);
    AttachStagePartGeometry(entity, g);
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(entity);
    AttachStagePartRender<CStagePartsRenderShadowAlways>(entity);
    AttachStagePartRender<CStagePartsRenderLuminanceAlways>(entity);
    AttachStagePartRender<CStagePartsRenderOpaqueAlways>(entity);
    return g;
}

// Replaces m_face outright, so the inverse rest transform from the constructor is lost; a face
// outside 2-6 writes the identity.
void SetDieFace(CStagePartsChohanGeometry* geometry, int32_t face) {
    using namespace stage_parts_dice_table;
    if (geometry == nullptr) return;
    float m[4][4];
    Identity(m);
    switch (face) {
        // 0x4000 is a quarter turn: face 2 sends the model's +x axis to +y, and face 5, at three
        // quarters (0xC000), sends -x there. Faces 3 and 4 pair up likewise about x, and 6 is a
        // half turn from 1, so opposite faces add up to 7.
        case 2: RotateZ16(m, m, 0x4000); break;
        case 3: vqd::MatrixRotateX16(m, m, 0x4000); break;
        case 4: vqd::MatrixRotateX16(m, m, 0xC000); break;
        case 5: RotateZ16(m, m, 0xC000); break;
        case 6: vqd::MatrixRotateX16(m, m, 0x8000); break;
        default: break;
    }
    std::memcpy(geometry->m_face, m, sizeof m);
}
