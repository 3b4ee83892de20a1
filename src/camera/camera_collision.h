// Collision queries that keep camera eyes and look-at points out of walls, floors and ceilings: a sphere
// sweep with a hit fraction, a sweep followed by a push-out, a push-out of a sphere from the polygons around
// it, and a swept-segment probe. Each takes the collision mask of the kinds it tests. Points are four
// floats whose w is ignored unless stated.
#pragma once

#include <cstdint>

// Collision masks of the camera queries: look-at points and eyes (with lines of sight).
constexpr uint32_t kCameraMaskTarget = 4;
constexpr uint32_t kCameraMaskEye = 32;
// At most this many polygons are examined by one push-out.
constexpr uint32_t kCameraMaxContacts = 32;
// The fraction reported when nothing is hit.
constexpr float kCameraNoHitFraction = 10.0f;

// One polygon the push-out touches.
struct CameraContact {
    uint32_t polygon;
    uint32_t valid;
    uint32_t face;
    float distance;
    float closest[4];
    float direction[4];  // unit, from the closest point to the centre
    float alongNormal;   // |direction . normal|
    float pushed[4];     // the centre pushed along the normal to the plane distance
    float push[4];       // the move that takes the centre out of the polygon
};

// Sweeps a sphere; writes the hit point (to when nothing is hit) and returns true on a hit. The fraction
// |hit - from| / |to - from| (10 without a hit) and the hit normal (zero without a hit) are optional.
bool CameraSweepSphere(float* out, const float* from, const float* to, float radius, uint32_t mask, float* fraction,
                       float* normal);
// Sweeps a sphere of a quarter of the radius, then pushes the end out with the full radius.
void CameraSweepAndPush(float* out, const float* from, const float* to, float radius, uint32_t mask);
// Moves the sphere's centre (radius in w) out of the polygons it penetrates.
void CameraPushSphereOut(float* out, const float* sphere, uint32_t mask);
// True when the segment a-b moved along move touches a polygon: the smallest contact fraction, its point
// and the polygon's normal.
struct CameraSegmentHit {
    float fraction;
    float point[4];
    float normal[4];
};
bool CameraSweepSegmentTest(const float* a, const float* b, const float* move, uint32_t mask, CameraSegmentHit* result);
// The contact point (without a hit the midpoint of a and b plus the move), the fraction (10 without a hit)
// and the normal (zero without a hit).
void CameraSweepSegment(float* out, const float* a, const float* b, const float* move, uint32_t mask, float* fraction,
                        float* normal);
// Sorts contacts by distance, ascending; equal distances keep their order (bottom-up merge sort through
// scratch, a stack area when scratch is null and count fits kCameraMaxContacts).
void CameraSortContacts(CameraContact* contacts, uint32_t count, CameraContact* scratch);
// The barycentric weights (u, v, w = 1 - u - v) of the point's projection onto the triangle's plane;
// u = v = -1, w = 2 for a degenerate triangle.
void TriangleBarycentric(float* out, const float* a, const float* b, const float* c, const float* point);
