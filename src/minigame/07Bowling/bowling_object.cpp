#include "src/minigame/07Bowling/bowling_object.h"

#include <cmath>
#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bowling {

namespace {

constexpr CBowlingMaterial kMaterials[4] = {
    {0.0f, 0.0f, 0.0f, 1.0f, 0.5f},
    {0.1f, 0.25f, 0.15f, 1.588f, 0.8f},
    {0.1f, 0.1f, 0.05f, 5.4f, 0.75f},
    {0.25f, 0.2f, 0.1f, kBowlingLargestFloat, 0.4f},
};

}  // namespace

const CBowlingMaterial& BowlingMaterial(int32_t index) { return kMaterials[index >= 0 && index < 4 ? index : 0]; }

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

Float4 MatApply(const Mat44& a, Float4 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z, v.w};
}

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

Float4 QuatMul(Float4 a, Float4 b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Float4 QuatNormalise(Float4 q) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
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

void CObject::ApplyImpulse(Float4 point, Float4 impulse) {
    velocity = velocity + impulse * (1.0f / mass);
    angularVelocity = angularVelocity + MatApply(worldInverseInertia, Cross3(point - position, impulse));
}

float CObject::GetImpulseDenominator(Float4 point, Float4 direction) {
    const Float4 r = point - position;
    return 1.0f / mass + Dot3(direction, Cross3(MatApply(worldInverseInertia, Cross3(r, direction)), r));
}

void CObject::TurnOrientation(Float4 w, float dt) {
    const float len2 = Dot3(w, w);
    if (!(len2 > 1e-8f)) return;
    const float len = std::sqrt(len2);
    const float half = len * dt * 0.5f;
    const float s = std::sin(half) / len;
    const Float4 turn{w.x * s, w.y * s, w.z * s, std::cos(half)};
    orientation = QuatMul(turn, QuatNormalise(orientation));
}

void CObject::Integrate(float dt) {
    position = position + velocity * dt;
    TurnOrientation(angularVelocity, dt);
}

void CObject::ApplyGravity() { velocity.y += kBowlingGravityStep; }

void CObject::UpdateWorldInertia() {
    rotation = RotationOfQuat(orientation);
    rotationTransposed = Transpose(rotation);
    worldInertia = MatMul(MatMul(rotation, localInertia), rotationTransposed);
    worldInverseInertia = MatMul(MatMul(rotation, localInverseInertia), rotationTransposed);
}

void CObject::ClearSavedState() {
    savedPosition = savedVelocity = savedAngularVelocity = Float4{};
    savedOrientation = Float4{0, 0, 0, 1};
}

void CObject::SaveState() {
    savedPosition = position;
    savedVelocity = velocity;
    savedAngularVelocity = angularVelocity;
    savedOrientation = orientation;
}

void CObject::RestoreState() {
    position = savedPosition;
    velocity = savedVelocity;
    angularVelocity = savedAngularVelocity;
    orientation = savedOrientation;
}

void CObject::ResetMotion() {
    position = velocity = angularVelocity = Float4{};
    orientation = Float4{0, 0, 0, 1};
}

Float4 CObject::GetPointVelocity(Float4 point) { return velocity + Cross3(angularVelocity, point - position); }

void CStagePartsBowlingGeometry::SetMatrix(const float* m) { std::memcpy(matrix, m, sizeof matrix); }

void CStagePartsBowlingGeometry::DrawAt(Float4 position) {
    drawPosition = position;
    ++drawCount;
}

CBowlingEntity::CBowlingEntity(int32_t modelId) : m_geometry(new CStagePartsBowlingGeometry) { SetModel(modelId); }

CBowlingEntity::~CBowlingEntity() { delete m_geometry; }

int32_t CBowlingEntity::ForwardToFirstModule() { return m_geometry->IsVisible(); }

void CBowlingEntity::SetModel(int32_t modelId) {
    if (IStagePartMesh* mesh = FindStageMeshById(nullptr, uint16_t(modelId), nullptr)) m_geometry->SetModel(mesh);
}

void CBowlingEntity::SetGeometryEnabled(int32_t flag) { m_geometry->enabled = flag; }
void CBowlingEntity::SetGeometryShown(int32_t flag) { m_geometry->shown = flag; }
int32_t CBowlingEntity::IsGeometryShown() { return m_geometry->shown; }

CGeometryObject::CGeometryObject(int32_t modelId, int32_t materialIndex)
    : CObject(materialIndex), CBowlingEntity(modelId) {}

void CGeometryObject::Draw() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load_identity();
    // translation(position) x rotation x translation(-centreOfMassOffset) in the stack's row-vector form:
    // the model origin lands at position - R(centreOfMassOffset).
    const Float4 rc = QuatRotate(orientation, centreOfMassOffset);
    const Float4 origin = position - rc;
    stack->translate(origin.x, origin.y, origin.z);
    stack->translate(rc.x, rc.y, rc.z);
    const float q[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    stack->rotate_quat(q);
    stack->translate(-centreOfMassOffset.x, -centreOfMassOffset.y, -centreOfMassOffset.z);
    m_geometry->SetMatrix(stack->top);
    m_geometry->DrawAt(position);
    stack->pop();
}

void CGeometryObject::Deactivate() {
    CObject::Deactivate();
    m_geometry->enabled = 0;
    m_geometry->shown = 0;
}

}  // namespace mng_bowling
