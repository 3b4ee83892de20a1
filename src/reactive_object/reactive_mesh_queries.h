// Queries of a reactive object's solid shape (its kind's rigid-body shapes placed on the object, or on named
// nodes of its model) against a world-space query shape: whether a triangle touches it (a swung weapon's
// sweep) and where a thick segment first meets it (a beam). Convex shapes are walked face by face as
// world-space triangles and quadrangles.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

class reactive_object;

constexpr uint32_t kMeshHitCap = 80;

// One hit of a segment query: squared distance from the segment's start to the contact point, the point
// on the segment's axis where the shape grown by the segment's radius is met, and the point on the shape.
struct MeshSegmentHit {
    float key = 0.0f;
    ct::vec4 axis{};
    ct::vec4 contact{};
};
struct MeshHitList {
    MeshSegmentHit items[kMeshHitCap];
    uint32_t count = 0;
    // Appends while fewer than the cap are held; later hits are dropped.
    void Add(const ct::segment& s, const ct::vec4& axis, const ct::vec4& contact);
};

// The reciprocal square root of s: one software estimate refined by one Newton step. Not finite for s = 0.
float FaceRsqrtEstimate(float s);
// The face record of world-space corners A, B, C (and D): the unit normal of (B - A) x (C - B) (zero for a
// degenerate face), corner 0 with w = the plane constant.
ct::triangle MakeMeshTriangle(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c);
ct::quadrangle MakeMeshQuad(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c, const ct::vec4& d);

// Shape records are the prepared rigid-body records (native order, convex offsets from their own fields);
// the matrix is row-major (x axis, y axis, z axis, translation).
int ConvexFacesHitTriangle(const uint8_t* shape, const float m[4][4], const ct::triangle& t);
int CylinderFacesHitTriangle(const uint8_t* shape, const float m[4][4], const ct::triangle& t, float* scratch);
void ConvexFacesSegmentHits(const uint8_t* shape, const float m[4][4], const ct::segment& s, MeshHitList* list);
void CylinderFacesSegmentHits(const uint8_t* shape, const float m[4][4], const ct::segment& s, MeshHitList* list);

// 1 at the first shape of the object that the triangle touches, else 0 (also without a render record or
// rigid-body data).
int ObjectHitsTriangle(reactive_object* object, const ct::triangle& t);
// 1 with the nearest hit's axis and contact points when the segment meets the object, else 0.
int ObjectSegmentHit(reactive_object* object, ct::vec4* axis, ct::vec4* contact, const ct::segment& s);
// 1 at the first shape of b that touches a shape of a (spheres, boxes and capsules of b as query shapes of
// a's walk, cylinders and convex meshes of b face by face), else 0; 0 when either lacks a render record or
// rigid-body data.
int ObjectsTouch(reactive_object* a, reactive_object* b);
int ShapesTouch(const uint8_t* imageA, const float baseA[4][4], reactive_object* a, const uint8_t* imageB,
                const float baseB[4][4], reactive_object* b);
// Walks the shapes of a prepared rigid-body image placed by a base matrix (for tests and the object walk).
int ShapesHitTriangle(const uint8_t* image, const float base[4][4], reactive_object* object, const ct::triangle& t);
void ShapesSegmentHits(const uint8_t* image, const float base[4][4], reactive_object* object, const ct::segment& s,
                       MeshHitList* list);

// The world matrix of a named node of the object's model in its current pose (by 32-byte name key): the
// node's matrix in the object's current node palette; false when the object has no render record or
// palette, or its model has no such node.
bool PaletteNodeMatrix(reactive_object* object, const uint8_t key[32], float out[4][4]);
// The node query the shape walks use; a test may install its own (null finds no node).
using ReactiveNodeMatrixQuery = bool (*)(reactive_object* object, const uint8_t key[32], float out[4][4]);
inline ReactiveNodeMatrixQuery g_ReactiveNodeMatrix = PaletteNodeMatrix;
