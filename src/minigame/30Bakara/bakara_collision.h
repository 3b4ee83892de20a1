// The small spheres the baccarat table decides arrival with: a moving card, the camera and a motion request
// have reached their goal when a probe sphere at their position overlaps the goal's sphere.
#pragma once

#include <cstdint>

namespace mng_bakara {

// Four floats: a point or direction (w unused) or a quaternion (x, y, z, w).
struct BkVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

namespace CCollision {

using CVector = BkVec4;

constexpr int32_t kShapeSphere = 3;

class CShape {
public:
    int32_t kind = 0;
};

class CPoint : public CShape {
public:
    CVector centre;
};

class CSphere : public CPoint {
public:
    // The radius in all four lanes, so the overlap test compares lane by lane.
    CVector radius;
};

CSphere MakeSphere(const CVector& centre, float radius);
// Kind set, centre and radius zero.
CSphere InitShape(int32_t kind);
// The distance of the centres (x, y, z) is at most the sum of the radii in every lane.
bool SpheresOverlap(const CSphere& a, const CSphere& b);

}  // namespace CCollision
}  // namespace mng_bakara
