/*
 * Moves the table's objects and turns their state into matrices for drawing. Integrate advances
 * position and rotation from the two velocities, and UpdateDrawMatrix then builds the world matrix
 * from the result, so a frame has to call them in that order. The quaternion helpers serve both
 * steps and expect unit rotations.
 */
#include "src/minigame/30Bakara/bakara_object.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/entity/entity_registry.h"

namespace mng_bakara {

BkVec4 BkQuatMul(const BkVec4& a, const BkVec4& b) {
    BkVec4 r;
    r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    return r;
}

BkVec4 BkQuatRotate(const BkVec4& q, const BkVec4& v) {
    // t = 2 (q.xyz × v); v + w t + q.xyz × t.
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    BkVec4 r;
    r.x = v.x + q.w * tx + (q.y * tz - q.z * ty);
    r.y = v.y + q.w * ty + (q.z * tx - q.x * tz);
    r.z = v.z + q.w * tz + (q.x * ty - q.y * tx);
    r.w = v.w;
    return r;
}

BkVec4 BkQuatFromTableY(int32_t angle16, float ySign) {
    // A ySign of -1 negates the axis and so gives the opposite turn.
    return BkVec4{0.0f, ySign * vqd::angle16_sin(angle16), 0.0f, vqd::angle16_cos(angle16)};
}

void CObject::Integrate() {
    position.x += velocity.x;
    position.y += velocity.y;
    position.z += velocity.z;
    position.w += velocity.w;
    const BkVec4& s = angularVelocity;
    const float squared = s.x * s.x + s.y * s.y + s.z * s.z;
    // The position has already moved, so an object without spin still travels. Leaving here also
    // keeps the division by theta away from zero.
    if (!(squared > 1e-8f)) return;
    const float theta = std::sqrt(squared);
    // Scales the spin vector to axis times sin(theta/2), theta being the turn per frame in
    // radians. For (0, 0.2, 0), k is about 0.499 and the quaternion about (0, 0.0998, 0, 0.995).
    const float k = std::sin(theta * 0.5f) / theta;
    const BkVec4 spin{s.x * k, s.y * k, s.z * k, std::cos(theta * 0.5f)};
    BkVec4 r = rotation;
    // Renormalising every time keeps rounding errors from building up, since BkQuatRotate is only
    // right for unit length. A zero quaternion is left alone to avoid dividing by zero.
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (length > 0.0f) r = BkVec4{r.x / length, r.y / length, r.z / length, r.w / length};
    rotation = BkQuatMul(spin, r);
}

void CObject::ResetMotion() {
    position = BkVec4{};
    velocity = BkVec4{};
    angularVelocity = BkVec4{};
    rotation = kBkQuatIdentity;
}

void CGeometryObject::ClearTag() {
    tag = 0;
    entity.SetShown(0);
    entity.SetShadow(0);
    pivot = BkVec4{};
}

void CGeometryObject::UpdateDrawMatrix() {
    // Rows are the turned unit axes; a local point p lands at R(p - pivot) + pivot + position.
    const BkVec4 ax = BkQuatRotate(rotation, BkVec4{1.0f, 0.0f, 0.0f, 0.0f});
    const BkVec4 ay = BkQuatRotate(rotation, BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    const BkVec4 az = BkQuatRotate(rotation, BkVec4{0.0f, 0.0f, 1.0f, 0.0f});
    // Subtracting the turned pivot keeps the pivot point still: with pivot (1, 0, 0) and a half
    // turn about Y it becomes (-1, 0, 0), the translation gains 2 in x, and the pivot lands back
    // on 1.
    const BkVec4 turnedPivot = BkQuatRotate(rotation, BkVec4{pivot.x, pivot.y, pivot.z, 0.0f});
    const float m[16] = {ax.x, ax.y, ax.z, 0.0f,
                         ay.x, ay.y, ay.z, 0.0f,
                         az.x, az.y, az.z, 0.0f,
                         position.x + pivot.x - turnedPivot.x, position.y + pivot.y - turnedPivot.y,
                         position.z + pivot.z - turnedPivot.z, 1.0f};
    std::memcpy(drawMatrix, m, sizeof m);
    CStagePartsBakaraGeometry* g = entity.geometry;
    if (g == nullptr) return;
    std::memcpy(g->world, m, sizeof m);
    // The geometry receives the plain position here, without the pivot correction that the matrix
    // contains.
    g->SetPosition(EntityVec4{position.x, position.y, position.z, position.w});
}

void CGeometryObject::Register(const char* name) { entity.SetNameAndRegister(name); }

void CGeometryObject::Unregister() {
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(&entity);
}

}  // namespace mng_bakara
