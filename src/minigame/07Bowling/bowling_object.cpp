/*
 * Moves the bowling bodies as rigid bodies and draws them with the stage's own models. Impulses
 * and gravity change the velocities, Integrate turns these into position and orientation, and
 * UpdateWorldInertia then derives the world tensors that the next impulses read.
 * CGeometryObject::Draw submits nothing itself: it hands the body's world matrix and centre to its
 * geometry. The render nodes attached by the CBowlingEntity constructor later draw from that
 * stored matrix, each in its own pass. A body whose stage area or mesh is missing still moves but
 * draws nothing.
 */
#include "src/minigame/07Bowling/bowling_object.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bowling {

namespace {

constexpr CBowlingMaterial kMaterials[4] = {
    {0.0f, 0.0f, 0.0f, 1.0f, 0.5f},
    {0.1f, 0.25f, 0.15f, 1.588f, 0.8f},
    {0.1f, 0.1f, 0.05f, 5.4f, 0.75f},
    {0.25f, 0.2f, 0.1f, kBowlingLargestFloat, 0.4f},
};

// The material groups of the two passes no render node of the bowling bodies reaches, each drawn under
// its own blend and colour-write modes: the sorted lit groups and the glare groups of the stage's models.
constexpr StagePartMaterialGroup kLitAltGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr StagePartMaterialGroup kSpecialGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}};

}  // namespace

// An index outside 0 to 3 falls back to the first material instead of reading past the table.
const CBowlingMaterial& BowlingMaterial(int32_t index) { return kMaterials[index >= 0 && index < 4 ? index : 0]; }

// MatApply treats vectors as columns, so the product a * b applies b first and then a. The world
// matrices of the draw code use the row form instead, with the translation in elements 12 to 14,
// and must not be mixed with these.
Mat44 MatMul(const Mat44& a, const Mat44& b) {
    Mat44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Mat44 Transpose(const Mat44& a) {
    Mat44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

// Only the upper 3x3 part is used: a translation in the matrix has no effect, and w passes through
// unchanged.
Float4 MatApply(const Mat44& a, Float4 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z, v.w};
}

// Expects a unit quaternion, since nothing is normalised here and another length would scale or
// skew the result. For example, (0, 0, 0.7071, 0.7071), a quarter turn about z, gives m[0][1] = -1
// and m[1][0] = 1, which takes the x axis to the y axis.
Mat44 RotationOfQuat(Float4 q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat44 r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - z * w);
    r.m[0][2] = 2 * (x * z + y * w);
    r.m[1][0] = 2 * (x * y + z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - x * w);
    r.m[2][0] = 2 * (x * z - y * w);
    r.m[2][1] = 2 * (y * z + x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// The product turns by b first and then by a, so the order of the arguments matters.
Float4 QuatMul(Float4 a, Float4 b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Float4 QuatNormalise(Float4 q) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion of length zero has no direction to keep and becomes the identity, which also
    // avoids the division by zero.
    return l > 0.0f ? Float4{q.x / l, q.y / l, q.z / l, q.w / l} : Float4{0, 0, 0, 1};
}

Float4 QuatRotate(Float4 q, Float4 v) { return MatApply(RotationOfQuat(q), v); }

CObject::CObject(int32_t materialIndex) {
    const CBowlingMaterial& m = BowlingMaterial(materialIndex);
    mass = m.mass;
    restitution = m.restitution;
    stickFactor = m.stickFactor;
    dynamicFriction = m.dynamicFriction;
    staticFriction = m.staticFriction;
}

// The impulse changes the velocity by its size over the mass, and the spin by its lever arm about
// the centre. An impulse of 3 on a mass of 1.5 adds 2 to the velocity; if its line runs through
// the centre, the cross product is zero and no spin is added. The world inverse inertia must match
// the current orientation.
void CObject::ApplyImpulse(Float4 point, Float4 impulse) {
    velocity = velocity + impulse * (1.0f / mass);
    angularVelocity = angularVelocity + MatApply(worldInverseInertia, Cross3(point - position, impulse));
}

// Gives the velocity change at the point, measured along the direction, that a unit impulse along
// it would cause; dividing a wanted velocity change by it gives the impulse. The direction must
// have unit length. For a mass of 2 and a line through the centre the spin term vanishes and the
// result is 0.5.
float CObject::GetImpulseDenominator(Float4 point, Float4 direction) {
    const Float4 r = point - position;
    return 1.0f / mass + Dot3(direction, Cross3(MatApply(worldInverseInertia, Cross3(r, direction)), r));
}

void CObject::TurnOrientation(Float4 w, float dt) {
    const float len2 = Dot3(w, w);
    // Spins slower than about 0.0001 are left out, which keeps the division by the length below
    // well defined. The negated test also returns for a NaN.
    if (!(len2 > 1e-8f)) return;
    const float len = std::sqrt(len2);
    const float half = len * dt * 0.5f;
    const float s = std::sin(half) / len;
    // Builds the turn about the spin axis from half the angle. A spin of (0, 2, 0) over 0.5 has a
    // half angle of 0.5, which is a turn of 1 radian about y.
    const Float4 turn{w.x * s, w.y * s, w.z * s, std::cos(half)};
    // The turn stands on the left because the spin is given in world axes. Normalising the old
    // orientation first stops rounding errors from building up over many steps.
    orientation = QuatMul(turn, QuatNormalise(orientation));
}

// The rotation matrices and world tensors still belong to the old orientation afterwards, until
// UpdateWorldInertia runs.
void CObject::Integrate(float dt) {
    position = position + velocity * dt;
    TurnOrientation(angularVelocity, dt);
}

// Adds a fixed amount that depends on neither the mass nor a time step, so the number of calls
// sets how fast a body falls.
void CObject::ApplyGravity() { velocity.y += kBowlingGravityStep; }

// Carries the local tensors into world axes as R * I * transpose(R). Both products read the
// rotation and its transpose, so these two are refreshed first.
void CObject::UpdateWorldInertia() {
    rotation = RotationOfQuat(orientation);
    rotationTransposed = Transpose(rotation);
    worldInertia = MatMul(MatMul(rotation, localInertia), rotationTransposed);
    worldInverseInertia = MatMul(MatMul(rotation, localInverseInertia), rotationTransposed);
}

void CObject::ClearSavedState() {
    savedPosition = savedVelocity = savedAngularVelocity = Float4{};
    // The identity stands in for a zero quaternion, so restoring without an earlier save still
    // gives a valid orientation.
    savedOrientation = Float4{0, 0, 0, 1};
}

void CObject::SaveState() {
    savedPosition = position;
    savedVelocity = velocity;
    savedAngularVelocity = angularVelocity;
    savedOrientation = orientation;
}

// Only the motion is put back. The rotation and the world tensors are derived values and are not
// saved, so they need UpdateWorldInertia before the next impulse is worked out.
void CObject::RestoreState() {
    position = savedPosition;
    velocity = savedVelocity;
    angularVelocity = savedAngularVelocity;
    orientation = savedOrientation;
}

// Leaves the saved state and the derived matrices as they are.
void CObject::ResetMotion() {
    position = velocity = angularVelocity = Float4{};
    orientation = Float4{0, 0, 0, 1};
}

// A point away from the centre also moves with the spin: at rest with a spin of (0, 0, 2), the
// point one unit along x moves at 2 along y.
Float4 CObject::GetPointVelocity(Float4 point) { return velocity + Cross3(angularVelocity, point - position); }

namespace {

// The cast yields null when the action is missing or of another type, and callers go on to test
// for that.
CActionStage* BowlingStageAction() { return dynamic_cast<CActionStage*>(GetActionById(7)); }

// The alley's loaded area, whose blocks hold the models of the lane's bodies; null while the stage action or
// its area is missing.
stage::CStageArea* BowlingStageArea(CActionStage* stage) {
    return stage != nullptr ? stage->streaming.currentArea : nullptr;
}

// A render node that calls one draw of the bowling geometry in the passes of its mask while culling finds
// the geometry visible.
template <uint32_t PassMask, void (CStagePartsBowlingGeometry::*Op)()>
class CBowlingGeometryRender : public render {
public:
    explicit CBowlingGeometryRender(geometry* g) : render(g) {}
    void Register() override { Setup(StagePartsNodeOwner(), m_geometry, PassMask, 1); }
    void DrawBody() override {
        // The cast is unchecked, so such a node may only be attached to an entity whose geometry
        // is a CStagePartsBowlingGeometry.
        if (m_geometry != nullptr) (static_cast<CStagePartsBowlingGeometry*>(m_geometry)->*Op)();
    }
    void SetDrawnGeometry(geometry* g) { m_geometry = g; }
};

}  // namespace

CStagePartsBowlingGeometry::CStagePartsBowlingGeometry(IStagePartMesh* m, int32_t modelId)
    : mesh(m), modelKind(modelId == 0 ? 2 : 1) {}

// Culling sees only the enabled flag. The shown flag is tested by the two shadow draws alone, so
// clearing it takes away the shadow while the body itself is still drawn.
int32_t CStagePartsBowlingGeometry::IsVisible(int32_t) { return enabled; }

void CStagePartsBowlingGeometry::SetModel(int32_t modelId) {
    CActionStage* stage = BowlingStageAction();
    stage::CStageArea* area = BowlingStageArea(stage);
    if (area == nullptr) return;
    // An unknown id keeps the current mesh. The model kind and the attached render nodes are not
    // chosen again for the new one.
    if (IStagePartMesh* m = FindStageMeshById(stage, uint16_t(modelId), area)) mesh = m;
}

// Copies the matrix, so the caller may pass the top of a matrix stack and pop it right after.
void CStagePartsBowlingGeometry::SetWorld(const float* matrix) { std::memcpy(world, matrix, sizeof world); }

void CStagePartsBowlingGeometry::PushWorld() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load(world);
    vqd::gs_set_world_matrix(stack->top);
}

// Runs the draw with the stored world matrix set and then restores the stack. When the push fails
// the draw is skipped along with the pop, so the stack stays balanced.
template <typename F>
void CStagePartsBowlingGeometry::WithWorld(F&& draw) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load(world);
    float top[4][4];
    std::memcpy(top, stack->top, sizeof top);
    StagePartsSetWorldMatrix(top);
    draw();
    stack->pop();
}

void CStagePartsBowlingGeometry::DrawParts(uint32_t flags) {
    if (mesh == nullptr) return;
    for (uint32_t i = 0; i < mesh->PartCount(); ++i) {
        // One shared bit is enough: with flags 0x11 a part of attribute 0x12 is drawn, and a part
        // that has both bits is still drawn only once per call.
        if ((mesh->PartMaterialAttribute(i) & flags) == 0) continue;
        mesh->ApplyPartMaterial(i);
        mesh->DrawPartItems(i);
    }
}

void CStagePartsBowlingGeometry::CalcNodeMatrices() {
    vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    if (model == nullptr) return;
    // The scratch holds a bounded number of nodes: a model it cannot hold keeps the palette it had.
    if (vqd::gs_model_calc_node_world(model, nullptr) == nullptr) return;
    vqd::gs_model_calc_node_matrices(model, nullptr, nullptr);
    StagePartsTraceEvent("nodes", int32_t(model->node_count));
}

void CStagePartsBowlingGeometry::BindLights() {
    // Without a selected light set there is nothing to choose from, and the bound lights stay as
    // they are.
    if (StagePartsSelectedLightSet() == 0) return;
    EntityVec4 centre;
    GetCenter(&centre);
    const float at[4] = {centre.x, centre.y, centre.z, 1.0f};
    const uint16_t ids[2] = {uint16_t(lightKey), 0};
    StagePartsBindLights(at, ids, 1);
}

void CStagePartsBowlingGeometry::AddShadowCasterBounds() {
    if (enabled == 0 || shown == 0 || mesh == nullptr) return;
    float centre[4], half[4];
    mesh->GetBoundingBox(centre, half);
    // Takes the box centre into the world in row-vector form. With no rotation and a translation
    // of (2, 0, 5), a centre of (0, 1, 0) lands at (2, 1, 5). The half extents stay in model axes,
    // which is why the matrix is passed along with them.
    const float c[4] = {centre[0] * world[0] + centre[1] * world[4] + centre[2] * world[8] + world[12],
                        centre[0] * world[1] + centre[1] * world[5] + centre[2] * world[9] + world[13],
                        centre[0] * world[2] + centre[1] * world[6] + centre[2] * world[10] + world[14], 0.0f};
    CShadowMap::AddCasterBoundsOriented(c, half, world, 1);
    StagePartsTraceEvent("caster", 1);
}

void CStagePartsBowlingGeometry::DrawShadowDepth() {
    if (enabled == 0 || shown == 0 || mesh == nullptr) return;
    WithWorld([this] {
        CalcNodeMatrices();
        CShadowMap::ApplyDepthState();
        StagePartsTraceEvent("depthstate", 1);
        // The depth layers of the lit node groups: the first group, then the second.
        for (uint32_t group : {0x11u, 0x22u}) {
            StagePartsTraceEvent("depth", int32_t(group));
            DrawParts(group);
        }
    });
}

void CStagePartsBowlingGeometry::DrawOpaque() {
    if (enabled == 0 || mesh == nullptr) return;
    WithWorld([this] {
        // The 0x1 parts are drawn with the shadow values at zero, and the shadow map's state is
        // applied only after them, for the 0x10 parts. Swapping the two steps would draw the first
        // group under that state too.
        StagePartsSetShadowValues(0, 0);
        DrawParts(0x1);
        CShadowMap::ApplyState();
        StagePartsTraceEvent("shadowstate", 1);
        DrawParts(0x10);
    });
}

void CStagePartsBowlingGeometry::DrawOpaqueAlt() {
    if (enabled == 0 || mesh == nullptr) return;
    WithWorld([this] {
        StagePartsSetShadowValues(0, 0);
        DrawParts(0x2);
        CShadowMap::ApplyState();
        StagePartsTraceEvent("shadowstate", 1);
        DrawParts(0x20);
    });
}

void CStagePartsBowlingGeometry::DrawLit() {
    if (enabled == 0 || mesh == nullptr) return;
    // The lights are picked by the geometry's centre, so the body's Draw must have stored its
    // current position before.
    BindLights();
    WithWorld([this] {
        CalcNodeMatrices();
        DrawParts(0x11);
    });
}

void CStagePartsBowlingGeometry::DrawLitAlt() {
    if (enabled == 0 || mesh == nullptr) return;
    BindLights();
    WithWorld([this] {
        for (const StagePartMaterialGroup& g : kLitAltGroups) StagePartsDrawGroup(mesh, g, kGroupApplyMaterial);
    });
}

void CStagePartsBowlingGeometry::DrawSpecial() {
    if (enabled == 0 || mesh == nullptr) return;
    WithWorld([this] {
        for (const StagePartMaterialGroup& g : kSpecialGroups) StagePartsDrawGroup(mesh, g, kGroupApplyMaterial);
    });
}

CBowlingEntity::CBowlingEntity(int32_t modelId) : m_geometry(nullptr) {
    CActionStage* stage = BowlingStageAction();
    stage::CStageArea* area = BowlingStageArea(stage);
    // With no area the geometry stays null, which is why each method below tests for it.
    if (area == nullptr) return;
    IStagePartMesh* mesh = FindStageMeshById(stage, uint16_t(modelId), area);
    m_geometry = new CStagePartsBowlingGeometry(mesh, modelId);
    AttachStagePartGeometry(this, m_geometry);
    // An entity made hidden keeps its model out of the culled set as well.
    if ((GetFlags() & kEntityFlagHidden) != 0) m_geometry->m_hidden = 1;
    // Without a mesh the geometry stays attached, but no render node is made for it.
    if (mesh == nullptr) return;
    // The mask joins the 0x1 and 0x10 groups that DrawLit and DrawOpaque draw; a mesh with neither
    // bit gets just the two shadow nodes.
    if ((mesh->AttributeWord() & 0x11u) != 0) {
        AttachStagePartRender<CBowlingGeometryRender<1024, &CStagePartsBowlingGeometry::DrawLit>>(this);
        AttachStagePartRender<CBowlingGeometryRender<16, &CStagePartsBowlingGeometry::DrawOpaque>>(this);
    }
    AttachStagePartRender<CBowlingGeometryRender<2, &CStagePartsBowlingGeometry::AddShadowCasterBounds>>(this);
    AttachStagePartRender<CBowlingGeometryRender<4, &CStagePartsBowlingGeometry::DrawShadowDepth>>(this);
}

CBowlingEntity::~CBowlingEntity() { ReleaseAttachments(); }

int32_t CBowlingEntity::ForwardToModule() { return m_geometry != nullptr ? m_geometry->IsVisible(0) : 0; }

void CBowlingEntity::SetModel(int32_t modelId) {
    if (m_geometry != nullptr) m_geometry->SetModel(modelId);
}

void CBowlingEntity::SetGeometryEnabled(int32_t flag) {
    if (m_geometry != nullptr) m_geometry->enabled = flag;
}
void CBowlingEntity::SetGeometryShown(int32_t flag) {
    // Without a geometry the flag is dropped, and IsGeometryShown goes on returning 0.
    if (m_geometry != nullptr) m_geometry->shown = flag;
}
int32_t CBowlingEntity::IsGeometryShown() { return m_geometry != nullptr ? m_geometry->shown : 0; }

CGeometryObject::CGeometryObject(int32_t modelId, int32_t materialIndex)
    : CObject(materialIndex), CBowlingEntity(modelId) {}

void CGeometryObject::Draw() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // When the push fails the geometry keeps the matrix and the centre of the last successful
    // call.
    if (stack == nullptr || !stack->push()) return;
    stack->load_identity();
    // translation(position) x rotation x translation(-centreOfMassOffset) in the stack's row-vector form:
    // the model origin lands at position - R(centreOfMassOffset).
    const Float4 rc = QuatRotate(orientation, centreOfMassOffset);
    const Float4 origin = position - rc;
    stack->translate(origin.x, origin.y, origin.z);
    // Brings the translation back to the body's position, the point about which the rotation below
    // turns.
    stack->translate(rc.x, rc.y, rc.z);
    const float q[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    stack->rotate_quat(q);
    stack->translate(-centreOfMassOffset.x, -centreOfMassOffset.y, -centreOfMassOffset.z);
    if (m_geometry != nullptr) {
        // Must come before the pop, which discards the matrix built here.
        m_geometry->SetWorld(stack->top);
        // The geometry draws at the body's position: culling and the lit passes' choice of the nearest stage
        // lights read it as the model's centre.
        m_geometry->SetPosition(EntityVec4{position.x, position.y, position.z, 1.0f});
    }
    stack->pop();
}

void CGeometryObject::Deactivate() {
    CObject::Deactivate();
    // Clearing enabled already stops the drawing; clearing shown as well makes IsGeometryShown
    // report 0 for an inactive body.
    SetGeometryEnabled(0);
    SetGeometryShown(0);
}

void RegisterBowlingBody(CGeometryObject& body, const char* className) {
    ++g_EntityChangeCounter;
    // The active bit is added to the flags already set, so a body made hidden stays hidden.
    body.SetFlags(body.GetFlags() | kEntityFlagActive);
    body.SetNameAndRegister(className);
}

void UnregisterBowlingBody(CGeometryObject& body) {
    // After the entity manager is gone there is no list left to leave, and the call does nothing.
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(&body);
}

}  // namespace mng_bowling
