#include "src/tool_src/sweep_edge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/shape_math.h"

namespace {

using ct::vec4;

vec4 V(float x, float y, float z, float w = 0.0f) { return {x, y, z, w}; }

// An edge along x at y 0, swept by d; the sweep plane's normal from the edge and the sweep.
struct Edge {
    vec4 p0, p1, d, n;
};
Edge MakeEdge(const vec4& p0, const vec4& p1, const vec4& d) {
    return {p0, p1, d, ct::cross(p1 - p0, d)};
}

SweepHit Triangle(const Edge& e, const vec4& a, const vec4& b, const vec4& c, const vec4& n, SweepHit hit = {}) {
    SweepEdgeTriangle(e.p0, e.p1, e.d, e.n, a, b, c, n, &hit);
    return hit;
}

void ExpectHit(const SweepHit& h, float t, const vec4& p, const char* what) {
    ASSERT_EQ(h.hit, 1) << what;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(h.time[i], t) << what << " component " << i;
    EXPECT_NEAR(h.point.x, p.x, 1e-6f) << what;
    EXPECT_NEAR(h.point.y, p.y, 1e-6f) << what;
    EXPECT_NEAR(h.point.z, p.z, 1e-6f) << what;
}

void ExpectUntouched(const SweepHit& h, const char* what) {
    EXPECT_EQ(h.hit, 0) << what;
    EXPECT_EQ(h.time.x, 1.0f) << what;
    EXPECT_EQ(h.point.x, 0.0f) << what;
}

const Edge kFlatEdge = MakeEdge(V(-1, 0, -1), V(1, 0, -1), V(0, 0, 2));
// A wide triangle in the plane z = 0, facing +z.
const vec4 kWideA = V(-5, -5, 0), kWideB = V(5, -5, 0), kWideC = V(0, 5, 0), kUpZ = V(0, 0, 1);

TEST(SweepEdge, AnEndpointRunsIntoTheFaceHalfWay) {
    ExpectHit(Triangle(kFlatEdge, kWideA, kWideB, kWideC, kUpZ), 0.5f, V(-1, 0, 0), "P0's path");
}

TEST(SweepEdge, APolygonEdgeCrossesTheSweptArea) {
    // A small upright triangle at x = 0 whose lower edge (z 0.5) the sweep meets three quarters of the way.
    const SweepHit h = Triangle(kFlatEdge, V(0, -1, 0.5f), V(0, 1, 0.5f), V(0, 1, 3), V(1, 0, 0));
    ExpectHit(h, 0.75f, V(0, 0, 0.5f), "lower edge");
}

TEST(SweepEdge, AnEdgeThroughThePolygonAtItsStartHitsAtTimeZero) {
    const Edge through = MakeEdge(V(-1, 0, -1), V(1, 0, 1), V(0, 0, 2));
    ExpectHit(Triangle(through, kWideA, kWideB, kWideC, kUpZ), 0.0f, V(0, 0, 0), "start");
    // A record at time 0 keeps its contact; one at a later time takes the start contact.
    SweepHit atZero;
    atZero.hit = 1;
    atZero.time = V(0, 0, 0, 0);
    atZero.point = V(7, 7, 7);
    ExpectHit(Triangle(through, kWideA, kWideB, kWideC, kUpZ, atZero), 0.0f, V(7, 7, 7), "kept");
    SweepHit later = atZero;
    later.time = V(0.25f, 0.25f, 0.25f, 0.25f);
    ExpectHit(Triangle(through, kWideA, kWideB, kWideC, kUpZ, later), 0.0f, V(0, 0, 0), "replaced");
}

TEST(SweepEdge, AStartCrossingOnTheBoundaryCountsAsInside) {
    // The crossing at the origin lies on the triangle's corner.
    const Edge through = MakeEdge(V(-1, 0, -1), V(1, 0, 1), V(0, 0, 2));
    ExpectHit(Triangle(through, V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), kUpZ), 0.0f, V(0, 0, 0), "corner");
}

TEST(SweepEdge, RejectionsAndDegenerateInputLeaveTheRecord) {
    struct Case {
        const char* what;
        Edge edge;
        vec4 a, b, c, n;
    };
    const Case cases[] = {
        {"every corner on one side of the sweep plane", kFlatEdge, V(-5, 1, 0), V(5, 1, 0), V(0, 5, 0), kUpZ},
        {"the swept area on one side of the polygon's plane", kFlatEdge, V(-5, -5, 3), V(5, -5, 3), V(0, 5, 3), kUpZ},
        {"a sweep along the polygon's plane", MakeEdge(V(-1, 0, -1), V(1, 0, -1), V(0, 2, 0)), kWideA, kWideB,
         kWideC, kUpZ},
        {"a polygon of no area", MakeEdge(V(-1, 0, -1), V(1, 0, 1), V(0, 0, 2)), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0),
         kUpZ},
        {"a zero sweep", MakeEdge(V(-1, 0, -1), V(1, 0, -1), V(0, 0, 0)), kWideA, kWideB, kWideC, kUpZ},
    };
    for (const Case& c : cases) ExpectUntouched(Triangle(c.edge, c.a, c.b, c.c, c.n), c.what);
}

TEST(SweepEdge, OnlyTheEndpointOnTheFacesBackSideIsFollowed) {
    // e.n >= 0, so P0's path is followed; it stays under the face while P1's path (-0.5 to 0.5) lands inside the
    // triangle at (1, 0, 0). The triangle's own edges meet the swept area outside it (t 1.125 and s 1.375).
    const Edge tilted = MakeEdge(V(-1, 0, -3), V(1, 0, -0.5f), V(0, 0, 1));
    ExpectUntouched(Triangle(tilted, V(0.5f, -1, 0), V(0.5f, 1, 0), V(3, 1, 0), kUpZ), "P1's path not followed");
    // The flat edge with the face turned over: e.n = 0 still follows P0 and finds the same contact.
    ExpectHit(Triangle(kFlatEdge, kWideA, kWideC, kWideB, V(0, 0, -1)), 0.5f, V(-1, 0, 0), "turned face");
}

TEST(SweepEdge, TheFourthComponentOfEveryInputIsIgnored) {
    Edge e = kFlatEdge;
    e.p0.w = 9;
    e.p1.w = -3;
    e.d.w = 100;
    e.n.w = 5;
    ExpectHit(Triangle(e, V(-5, -5, 0, 7), V(5, -5, 0, 1), V(0, 5, 0, -8), V(0, 0, 1, 42)), 0.5f, V(-1, 0, 0), "w");
}

TEST(SweepEdge, AnEqualTimeKeepsTheContactFoundFirst) {
    SweepHit held;
    held.hit = 1;
    held.time = V(0.5f, 0.5f, 0.5f, 0.5f);
    held.point = V(3, 3, 3);
    ExpectHit(Triangle(kFlatEdge, kWideA, kWideB, kWideC, kUpZ, held), 0.5f, V(3, 3, 3), "tie");
    held.time = V(0.6f, 0.6f, 0.6f, 0.6f);
    ExpectHit(Triangle(kFlatEdge, kWideA, kWideB, kWideC, kUpZ, held), 0.5f, V(-1, 0, 0), "earlier");
}

TEST(SweepEdge, AQuadrangleIsItsTwoTrianglesAboutTheDiagonal) {
    // P0's path lands at (-3, 0, 0): in the square, but in the half (v0, v2, v3) only; no polygon edge crosses the
    // swept strip x -3..-2.
    const Edge left = MakeEdge(V(-3, 0, -1), V(-2, 0, -1), V(0, 0, 2));
    const vec4 v0 = V(-4, -4, 0), v1 = V(4, -4, 0), v2 = V(4, 4, 0), v3 = V(-4, 4, 0);
    SweepHit hit;
    SweepEdgeQuadrangle(left.p0, left.p1, left.d, left.n, v0, v1, v2, v3, kUpZ, &hit);
    ExpectHit(hit, 0.5f, V(-3, 0, 0), "second triangle");
    EXPECT_EQ(Triangle(left, v0, v1, v2, kUpZ).hit, 0) << "the first triangle alone misses";
}

TEST(SweepEdge, BarycentricWeightsAndTheEarliestKeeper) {
    vec4 u{}, v{}, w{};
    BarycentricWeights(V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), V(1, 2, 0, 99), &u, &v, &w);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(u[i], 0.25f);
        EXPECT_FLOAT_EQ(v[i], 0.25f);
        EXPECT_FLOAT_EQ(w[i], 0.5f);
    }
    SweepHit hit;
    KeepEarliestHit(V(0.9f, 0.9f, 0.9f, 0.9f), V(1, 1, 1), &hit);
    EXPECT_EQ(hit.hit, 1);  // an empty record takes any candidate
    KeepEarliestHit(V(0.95f, 0.95f, 0.5f, 0.95f), V(2, 2, 2), &hit);
    EXPECT_EQ(hit.point.x, 2.0f) << "one earlier component is enough";
    KeepEarliestHit(V(0.95f, 0.95f, 0.5f, 0.95f), V(3, 3, 3), &hit);
    EXPECT_EQ(hit.point.x, 2.0f) << "an equal time changes nothing";
}

}  // namespace
