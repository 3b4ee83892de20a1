/*
 * Hand-worked contacts check the bowling collision shapes. Small shapes are built through the Init
 * functions and passed to the sphere, point and segment queries, and the results are compared with
 * values that can be computed on paper. Contact records are filled through a pointer: closest lies
 * on the shape struck, point on the sphere's surface, and depth is the radius minus the distance.
 * Where only the yes or no matters, the record pointer is null. The last test covers clearing a
 * record for reuse.
 */
#include "src/minigame/07Bowling/bowling_shapes.h"

#include <gtest/gtest.h>

namespace {

using namespace mng_bowling;
using namespace mng_bowling::CCollision;

// Takes the centre first, the reverse of InitSphere, which wants the radius before the centre.
CSphere Ball(Float4 c, float r) {
    CSphere s;
    InitSphere(s, kShapeSphere, r, c);
    return s;
}

TEST(BowlingShapes, SphereOnPlaneAtItsRadiusTouchesWithDepthZeroAndBehindNever) {
    CPlane plane;
    InitPlane(plane, Float4{0, 0, 0, 0}, Float4{0, 1, 0, 0});
    CObjColInfo c;
    // The limit is inclusive: height 0.5 minus radius 0.5 gives depth 0, and that still counts as
    // a contact.
    ASSERT_TRUE(SphereVsPlane(Ball({1, 0.5f, 2, 0}, 0.5f), plane, &c));
    EXPECT_FLOAT_EQ(c.depth, 0.0f);
    EXPECT_FLOAT_EQ(c.closest.y, 0.0f);
    EXPECT_FLOAT_EQ(c.point.y, 0.0f);
    EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
    EXPECT_FALSE(SphereVsPlane(Ball({1, 0.51f, 2, 0}, 0.5f), plane, nullptr));
    // Behind the plane: no contact, however close the centre is.
    EXPECT_FALSE(SphereVsPlane(Ball({1, -0.01f, 2, 0}, 0.5f), plane, nullptr));
    // The radius of 10 reaches 5 above the plane, yet the centre's side alone rejects it.
    EXPECT_FALSE(SphereVsPlane(Ball({1, -5.0f, 2, 0}, 10.0f), plane, nullptr));
}

TEST(BowlingShapes, SphereBeyondAQuadEdgeEndMeetsTheCornerAlongTheCornerToCentre) {
    CQuad quad;
    // This corner order gives the upward normal: a to b runs along +z, a to d along +x, and z
    // cross x is y.
    InitQuadFull(quad, {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 0});
    ASSERT_FLOAT_EQ(quad.normal.y, 1.0f);
    CObjColInfo c;
    // Beyond corner (1, 0, 1) diagonally, 0.1 up: the nearest point of the quad is the corner.
    const Float4 centre{1.05f, 0.1f, 1.05f, 0};
    // The offset from the corner is (0.05, 0.1, 0.05), about 0.1225 long, so the depth is about
    // 0.0775.
    ASSERT_TRUE(SphereVsQuadEdges(Ball(centre, 0.2f), quad, &c));
    EXPECT_NEAR(c.closest.x, 1.0f, 1e-6f);
    EXPECT_NEAR(c.closest.z, 1.0f, 1e-6f);
    const Float4 want = Unit3(centre - Float4{1, 0, 1, 0});
    EXPECT_NEAR(c.normal.x, want.x, 1e-5f);
    EXPECT_NEAR(c.normal.y, want.y, 1e-5f);
    EXPECT_NEAR(c.normal.z, want.z, 1e-5f);
    EXPECT_NEAR(c.depth, 0.2f - Length3(centre - Float4{1, 0, 1, 0}), 1e-6f);
    // Inside all four edges the contact lies under the centre with the quad normal; too far off, none.
    ASSERT_TRUE(SphereVsQuadEdges(Ball({0.5f, 0.1f, 0.5f, 0}, 0.2f), quad, &c));
    EXPECT_FLOAT_EQ(c.closest.y, 0.0f);
    EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
    // The offset from the corner is now (0.3, 0.1, 0.3), about 0.436 long, well beyond the radius
    // of 0.2.
    EXPECT_FALSE(SphereVsQuadEdges(Ball({1.3f, 0.1f, 1.3f, 0}, 0.2f), quad, nullptr));
}

TEST(BowlingShapes, ClosestPointOnSegmentClampsToTheEnds) {
    CSegment s;
    InitTwoVectors(s, kShapeSegment, {0, 0, 0, 0}, {2, 0, 0, 0});
    struct Case {
        Float4 p;
        float wantX, wantY;
    };
    // As fractions of the segment the three feet lie at -0.5, 1.5 and 0.5; the first two are
    // clamped to 0 and 1.
    const Case cases[] = {
        {{-1, 1, 0, 0}, 0, 0},  // before a
        {{3, 1, 0, 0}, 2, 0},   // beyond b
        {{1, 1, 0, 0}, 1, 0},   // beside the middle: its foot
    };
    for (const Case& c : cases) {
        const Float4 q = ClosestPointOnSegment(c.p, s);
        EXPECT_FLOAT_EQ(q.x, c.wantX) << c.p.x;
        EXPECT_FLOAT_EQ(q.y, c.wantY) << c.p.x;
    }
    EXPECT_TRUE(PointOnSegment(s, {1.5f, 0, 0, 0}));
    EXPECT_FALSE(PointOnSegment(s, {1.5f, 0.01f, 0, 0}));
    // The distance argument decides, not the sphere's own radius: with radius 9 the answer still
    // flips between 0.5, which is inclusive, and 0.49.
    EXPECT_TRUE(SphereNearSegment(0.5f, s, Ball({1, 0.5f, 0, 0}, 9.0f)));
    EXPECT_FALSE(SphereNearSegment(0.49f, s, Ball({1, 0.5f, 0, 0}, 9.0f)));
}

TEST(BowlingShapes, DegenerateTriangleHasTheZeroNormalAndCoversEveryPoint) {
    CTriangle t;
    // The corners are collinear, so the edge cross product is zero and has no direction. The
    // normal must come out as exact zeros, not as the NaN a plain normalisation would give.
    InitTriangle(t, kShapeTriangle, {0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0});
    EXPECT_EQ(t.normal.x, 0.0f);
    EXPECT_EQ(t.normal.y, 0.0f);
    EXPECT_EQ(t.normal.z, 0.0f);
    Float4 q;
    // Starts at a value the query must overwrite, so the 0 expected below cannot be a leftover.
    float d = -1;
    const Float4 p{5, -3, 7, 0};
    // Along a zero normal the distance is 0 and projection moves nothing, so q equals p. A caller
    // cannot count on a degenerate triangle being rejected here.
    ASSERT_TRUE(PointOverTriangle(p, t, &q, &d));
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
    EXPECT_EQ(q.z, p.z);
    EXPECT_EQ(d, 0.0f);
}

TEST(BowlingShapes, PointOverQuadUsesBothHalvesAndRejectsPointsBehind) {
    CQuad quad;
    InitQuadFull(quad, {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 0});
    struct Case {
        Float4 p;
        bool over;
    };
    // The halves share the diagonal from b to d, where x + z = 1: the first point sums to 0.3 and
    // the second to 1.7, one on each side.
    const Case cases[] = {
        {{0.1f, 0.5f, 0.2f, 0}, true},    // triangle a, b, d
        {{0.9f, 0.5f, 0.8f, 0}, true},    // triangle d, b, c
        {{0.5f, -0.1f, 0.5f, 0}, false},  // behind the plane
        {{1.5f, 0.5f, 0.5f, 0}, false},   // outside
    };
    for (const Case& c : cases) EXPECT_EQ(PointOverQuad(c.p, quad, nullptr, nullptr), c.over) << c.p.x;
}

TEST(BowlingShapes, ParallelSegmentsGiveTheFirstStartAndItsNearestPointOnTheSecond) {
    CSegment s1, s2;
    InitTwoVectors(s1, kShapeSegment, {0, 0, 0, 0}, {1, 0, 0, 0});
    InitTwoVectors(s2, kShapeSegment, {-0.5f, 1, 0, 0}, {0.5f, 1, 0, 0});
    Float4 p1, p2;
    // Parallel segments have many equally near pairs, so the result is a convention: the start of
    // s1 at x = 0, and the point of s2 above it, halfway along.
    ClosestPointsOfSegments(s1, s2, &p1, &p2);
    EXPECT_FLOAT_EQ(p1.x, 0.0f);
    EXPECT_FLOAT_EQ(p2.x, 0.0f);
    EXPECT_FLOAT_EQ(p2.y, 1.0f);
    // Crossing segments meet at their crossing.
    InitTwoVectors(s2, kShapeSegment, {0.25f, -1, 1, 0}, {0.25f, 1, -1, 0});
    // The midpoint of s2 is (0.25, 0, 0), which lies on s1.
    ClosestPointsOfSegments(s1, s2, &p1, &p2);
    EXPECT_NEAR(p1.x, 0.25f, 1e-6f);
    EXPECT_NEAR(p2.y, 0.0f, 1e-6f);
    // Two points.
    InitTwoVectors(s1, kShapeSegment, {3, 0, 0, 0}, {3, 0, 0, 0});
    InitTwoVectors(s2, kShapeSegment, {4, 0, 0, 0}, {4, 0, 0, 0});
    // Both lengths are zero, so dividing by a squared length would spoil the result; the points
    // must come back exactly.
    ClosestPointsOfSegments(s1, s2, &p1, &p2);
    EXPECT_EQ(p1.x, 3.0f);
    EXPECT_EQ(p2.x, 4.0f);
}

TEST(BowlingShapes, SphereAgainstSegmentAndQuadFace) {
    CSegment s;
    InitTwoVectors(s, kShapeSegment, {0, 0, 0, 0}, {0, 2, 0, 0});
    CObjColInfo c;
    // The nearest point is (0, 1, 0) at distance 0.3: depth is 0.5 - 0.3 = 0.2, and the sphere's
    // surface point is at x = 0.3 - 0.5 = -0.2.
    ASSERT_TRUE(SphereVsSegment(Ball({0.3f, 1, 0, 0}, 0.5f), s, &c));
    EXPECT_NEAR(c.normal.x, 1.0f, 1e-6f);
    EXPECT_NEAR(c.depth, 0.2f, 1e-6f);
    EXPECT_NEAR(c.point.x, -0.2f, 1e-6f);
    EXPECT_FALSE(SphereVsSegment(Ball({0.6f, 1, 0, 0}, 0.5f), s, nullptr));
    CQuad quad;
    InitQuadFull(quad, {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 0});
    EXPECT_TRUE(SphereVsQuadFace(Ball({0.5f, 0.2f, 0.5f, 0}, 0.25f), quad, nullptr));
    EXPECT_FALSE(SphereVsQuadFace(Ball({0.5f, 0.3f, 0.5f, 0}, 0.25f), quad, nullptr));
}

// A record reused for another shape is emptied: the kind is the new one and no vector of the old shape
// survives.
TEST(BowlingShapes, EmptyConstructorsClearEveryVectorOfAReusedRecord) {
    // The fourth components are nonzero too, so a clear that handled only x, y and z would be
    // caught.
    const Float4 p{1, 2, 3, 4}, q{-5, 6, -7, 8};
    const auto zero = [](Float4 v) { return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0; };
    CSegment s;
    InitTwoVectors(s, kShapeSegment, p, q);
    EXPECT_EQ(&InitEmpty(s, kShapePoint), &s);
    EXPECT_EQ(s.kind, kShapePoint);
    EXPECT_TRUE(zero(s.a) && zero(s.b));
    CPlane pl;
    InitPlane(pl, p, q);
    InitEmpty(pl, kShapePlane);
    EXPECT_EQ(pl.kind, kShapePlane);
    EXPECT_TRUE(zero(pl.point) && zero(pl.normal));
    CTriangle t;
    InitTriangle(t, kShapeTriangle, p, q, {0, 0, 9, 0});
    // The kind is stored as passed, even when it does not match the record's type.
    InitEmpty(t, kShapeSegment);
    EXPECT_EQ(t.kind, kShapeSegment);
    EXPECT_TRUE(zero(t.a) && zero(t.b) && zero(t.c) && zero(t.normal));
    CQuad qd;
    InitQuadFull(qd, p, q, {0, 0, 9, 0}, {0, 9, 0, 0});
    InitEmpty(qd, kShapeQuad);
    EXPECT_EQ(qd.kind, kShapeQuad);
    EXPECT_TRUE(zero(qd.a) && zero(qd.b) && zero(qd.c) && zero(qd.d) && zero(qd.normal));
    // The quad holds this array besides its named corners, so it has to be cleared as well.
    for (const Float4& v : qd.copy) EXPECT_TRUE(zero(v));
}

}  // namespace
