// The bowling bodies' own collision shapes (points, planes, segments, spheres, triangles, quads) and the
// geometric tests that fill a contact record for the bowling collision world.
#pragma once

#include <cmath>
#include <cstdint>

namespace mng_bowling {

// Four floats; dot products, lengths and cross products use x, y and z only.
struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

inline Float4 operator+(Float4 a, Float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Float4 operator-(Float4 a, Float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Float4 operator*(Float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Float4 operator-(Float4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline float Dot3(Float4 a, Float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float4 Cross3(Float4 a, Float4 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float Length3(Float4 a) { return std::sqrt(Dot3(a, a)); }
// a divided by its length (the zero vector stays zero).
inline Float4 Unit3(Float4 a) {
    const float l = Length3(a);
    return l > 0.0f ? Float4{a.x / l, a.y / l, a.z / l, a.w} : Float4{0, 0, 0, a.w};
}

constexpr float kShapeEpsilon = 1.1920929e-7f;

enum EShapeKind : int32_t {
    kShapePoint = 0,
    kShapePlane = 1,
    kShapeSegment = 2,
    kShapeSphere = 3,
    kShapeTriangle = 4,
    kShapeQuad = 5,
};

// One contact found by a shape test; the collision world resolves it. A fresh record is all 0 with id -1.
struct CObjColInfo {
    Float4 closest;         // closest point on the other shape (or the other sphere's centre)
    Float4 normal;          // unit, from the other body towards this body
    Float4 point;           // on this body's sphere surface, towards the closest point
    float depth = 0;        // radius minus the distance from the centre to the closest point
    float restitution = 0;
    float slideOverride = 0;  // 0 = none
    float stickOverride = 0;  // 0 = none
    Float4 normalImpulse;
    Float4 frictionImpulse;
    Float4 pointVelocity;
    Float4 relativeVelocity;
    int32_t id = -1;
};

namespace CCollision {

struct CShape {
    int32_t kind = 0;
};
struct CPoint : CShape {
    Float4 position;
};
struct CSphere : CPoint {
    Float4 radius;  // one float in all four lanes
    float Radius() const { return radius.x; }
};
struct CPlane : CShape {
    Float4 point;
    Float4 normal;
};
// A body may keep further vectors behind the two end points.
struct CSegment : CShape {
    Float4 a;
    Float4 b;
};
struct CTriangle : CShape {
    Float4 a, b, c;
    Float4 normal;
};
struct CQuad : CShape {
    Float4 a, b, c, d;
    Float4 normal;
    Float4 copy[4];
};

// Constructors; each returns the record it filled.
CSegment& InitTwoVectors(CSegment& s, int32_t kind, Float4 p, Float4 q);
CSegment& InitTwoZeroVectors(CSegment& s, int32_t kind);
CSphere& InitTwoZeroVectors(CSphere& s, int32_t kind);
CPoint& InitPoint(CPoint& s, int32_t kind, Float4 p);
CSphere& InitSphere(CSphere& s, int32_t kind, float radius, Float4 centre);
CQuad& InitQuadEmpty(CQuad& q);
CQuad& SetQuadCorners(CQuad& q, Float4 a, Float4 b, Float4 c, Float4 d);
CPlane& InitPlane(CPlane& p, Float4 point, Float4 normal);
CPlane& InitPlaneFromTriangle(CPlane& p, const CTriangle& t);
CPlane& InitPlaneFromQuad(CPlane& p, const CQuad& q);
CTriangle& InitTriangle(CTriangle& t, int32_t kind, Float4 a, Float4 b, Float4 c);
CQuad& InitQuad(CQuad& q, int32_t kind, Float4 a, Float4 b, Float4 c, Float4 d);
CQuad& InitQuadFull(CQuad& q, Float4 a, Float4 b, Float4 c, Float4 d);
// The kind and every vector 0: two vectors (segment, plane), four (triangle) or all of them (quad).
CSegment& InitEmpty(CSegment& s, int32_t kind);
CPlane& InitEmpty(CPlane& p, int32_t kind);
CTriangle& InitEmpty(CTriangle& t, int32_t kind);
CQuad& InitEmpty(CQuad& q, int32_t kind);

// Queries and tests. Any contact argument may be null: the test then only answers.
Float4 TriangleNormal(Float4 a, Float4 b, Float4 c);
bool IsMovingInto(Float4 v, Float4 n);
Float4 ClosestPointOnSegment(Float4 p, const CSegment& segment);
bool SphereNearSegment(float distance, const CSegment& segment, const CSphere& sphere);
bool PointOnSegment(const CSegment& segment, Float4 p);
bool PointInFrontOfPlane(Float4 p, const CPlane& plane);
float DistanceToPlane(Float4 p, const CPlane& plane);
Float4 ProjectOnPlane(Float4 p, const CPlane& plane, float* distance);
bool PointOverTriangle(Float4 p, const CTriangle& t, Float4* q, float* distance);
bool PointOverQuad(Float4 p, const CQuad& quad, Float4* q, float* distance);
bool SphereVsPlane(const CSphere& sphere, const CPlane& plane, CObjColInfo* contact);
bool SphereVsQuadPlane(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact);
bool SphereVsQuadEdges(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact);
bool SphereVsSegment(const CSphere& sphere, const CSegment& segment, CObjColInfo* contact);
bool SphereVsTriangle(const CSphere& sphere, const CTriangle& t, CObjColInfo* contact);
bool SphereVsQuadFace(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact);
void FillContact(const CSphere& sphere, CObjColInfo* contact, Float4 normal, Float4 p);
void ClosestPointsOfSegments(const CSegment& s1, const CSegment& s2, Float4* p1, Float4* p2);

}  // namespace CCollision
}  // namespace mng_bowling
