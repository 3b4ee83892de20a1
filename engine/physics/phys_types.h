// Result codes, shape kinds, body flags and the small vector and quaternion helpers that every physics
// record and operation shares. Vectors are the collision layer's four-float records.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/collision/shape_math.h"
#include "engine/collision/shape_records.h"

namespace vqd {

using ct::vec4;

// Set-up results (platform result codes).
constexpr int32_t kPhysOk = 0;
constexpr int32_t kPhysInvalidArg = int32_t(0x80070057u);        // E_INVALIDARG
constexpr int32_t kPhysFail = int32_t(0x80004005u);              // E_FAIL
constexpr int32_t kPhysAbort = int32_t(0x80004004u);             // E_ABORT
constexpr int32_t kPhysOutOfMemory = int32_t(0x8007000Eu);       // E_OUTOFMEMORY
constexpr int32_t kPhysNoInterface = int32_t(0x80004002u);       // E_NOINTERFACE
constexpr int32_t kPhysAlreadyInitialized = int32_t(0x800401F1u);  // CO_E_ALREADYINITIALIZED
constexpr int32_t kPhysNotInitialized = int32_t(0x800401F0u);      // CO_E_NOTINITIALIZED

// Shape kinds; the kind class is kind & 0xF00.
constexpr uint32_t kShapeSphere = 256;
constexpr uint32_t kShapeComplex = 257;
constexpr uint32_t kShapeBox = 258;
constexpr uint32_t kShapeConvex = 259;
constexpr uint32_t kShapeCapsule = 260;
constexpr uint32_t kShapeCylinder = 261;  // child kind only
constexpr uint32_t kShapeStaticQuad = 512;
constexpr uint32_t kShapeStaticTriangle = 513;
constexpr uint32_t kShapeStaticPlane = 514;
constexpr uint32_t kShapeKinematicSphere = 1024;
constexpr uint32_t kShapeKinematicBox = 1025;
constexpr uint32_t kShapeKinematicCapsule = 1026;
constexpr uint32_t kClassRigid = 0x100;
constexpr uint32_t kClassStatic = 0x200;
constexpr uint32_t kClassKinematicPrimitive = 0x400;
constexpr uint32_t kClassExtra = 0x800;

// Body flags.
constexpr uint32_t kBodyFast = 0x2;
constexpr uint32_t kBodySlow = 0x4;
constexpr uint32_t kBodySlowTurning = 0x8;
constexpr uint32_t kBodyFlaggedContact = 0x10;
constexpr uint32_t kBodyResting = 0x100;
constexpr uint32_t kBodyWoke = 0x200;
constexpr uint32_t kBodyRotation = 0x400;
constexpr uint32_t kBodyParticle = 0x1000;
constexpr uint32_t kBodyKinematic = 0x2000;
constexpr uint32_t kBodyKinematicAsDynamic = 0x4000;
constexpr uint32_t kBodyFullInertia = 0x8000;
constexpr uint32_t kBodyThin = 0x10000;
constexpr uint32_t kBodyCylinder = 0x20000;
constexpr uint32_t kBodyTouchedDynamic = 0x80000;
constexpr uint32_t kBodyTouchedKinematic = 0x100000;
constexpr uint32_t kBodyTouchedStatic = 0x400000;
constexpr uint32_t kBodyNotBuilt = 0x800000;

// Contact flags.
constexpr uint32_t kContactSkip = 0x1;
constexpr uint32_t kContactFlagBody = 0x2;
constexpr uint32_t kContactCountHit = 0x4;
constexpr uint32_t kContactBelow = 0x100;
constexpr uint32_t kContactAbove = 0x200;

constexpr float kPhysFloatMax = std::numeric_limits<float>::max();
constexpr float kPhysEpsilon = 1.1920929e-7f;
constexpr float kPhysTiny = 1.0f / 65536.0f;

// Hamilton product a ⊗ b of quaternions (x, y, z, w).
inline vec4 quat_mul(const vec4& a, const vec4& b) {
    return vec4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline vec4 vec3(float x, float y, float z) { return vec4{x, y, z, 0.0f}; }
inline vec4 zero_w(const vec4& v) { return vec4{v.x, v.y, v.z, 0.0f}; }
inline float length3(const vec4& v);
inline vec4 quat_normalize(const vec4& q) {
    const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(l2 > 0.0f)) return vec4{0.0f, 0.0f, 0.0f, 1.0f};
    const float inv = 1.0f / std::sqrt(l2);
    return vec4{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
inline float length3(const vec4& v) { return std::sqrt(ct::dot(v, v)); }
// Every one of x, y and z within tol of zero.
inline bool near_zero3(const vec4& v, float tol) {
    return std::fabs(v.x) <= tol && std::fabs(v.y) <= tol && std::fabs(v.z) <= tol;
}

// A symmetric 3 x 3 matrix (or any 3 x 3) as three rows.
struct mat3 {
    vec4 row[3];
};
inline vec4 mat3_mul(const mat3& m, const vec4& v) {
    return vec4{ct::dot(m.row[0], v), ct::dot(m.row[1], v), ct::dot(m.row[2], v), 0.0f};
}

}  // namespace vqd
