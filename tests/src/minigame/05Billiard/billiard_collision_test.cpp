#include "src/minigame/05Billiard/billiard_collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/05Billiard/billiard_model.h"

namespace {

using namespace mng_billiard;
using namespace mng_billiard::CBilliardCollision;

CBilliardBall BallAt(float x, float y, float z, float r = 0.029f) {
    CBilliardBall b;
    b.position = {x, y, z, 0.0f};
    b.radius = BVec4::Splat(r);
    return b;
}

TEST(BilliardCollision, PlaneTouchesOnlyBelowRestingHeight) {
    CPlane bed;
    bed.normal = {0.0f, 1.0f, 0.0f};
    bed.point = {0.0f, 0.74f, 0.0f};
    bed.part = 0;
    bed.restitution = 0.4f;
    // 0.75 + 0.25 is exactly 1.0 in binary, so s is exactly 0 there.
    CBilliardBall ball = BallAt(0.0f, 1.0f, 0.0f, 0.25f);
    bed.point.y = 0.75f;
    CPlane contact;
    contact.restitution = -5.0f;
    EXPECT_FALSE(bed.Collide(&contact, ball)) << "resting exactly on the plane is no contact";
    EXPECT_EQ(contact.restitution, -5.0f) << "a miss writes nothing";
    ball.position.y = std::nextafter(1.0f, 0.0f);
    ASSERT_TRUE(bed.Collide(&contact, ball));
    EXPECT_EQ(contact.restitution, 0.4f);
    EXPECT_EQ(contact.normal.y, 1.0f);
    EXPECT_TRUE(bed.Collide(nullptr, ball)) << "a null contact still answers";
}

TEST(BilliardCollision, BallOnTheAxisMeetsTheRimTowardsPlusXPlusZ) {
    CCircle circle;
    circle.centre = {0.0f, 0.74f, 0.0f};
    circle.radius = BVec4::Splat(0.07f);
    const BVec4 c = circle.ClosestPoint({0.0f, 0.9f, 0.0f});
    const float k = 0.07f / std::sqrt(2.0f);
    EXPECT_NEAR(c.x, k, 1e-6f);
    EXPECT_NEAR(c.z, k, 1e-6f);
    EXPECT_FLOAT_EQ(c.y, 0.74f);

    CCylinder cyl;
    cyl.base = {1.0f, 0.653f, 0.0f};
    cyl.radius = BVec4::Splat(0.0732f);
    cyl.height = 0.087f;
    cyl.clampBottom = cyl.clampTop = 1;
    const BVec4 top = cyl.ClosestPoint({1.0f, 2.0f, 0.0f});
    EXPECT_NEAR(top.y, 0.653f + 0.087f, 1e-6f) << "clamped to the top";
    EXPECT_NEAR(top.x - 1.0f, 0.0732f / std::sqrt(2.0f), 1e-6f);
    const BVec4 bottom = cyl.ClosestPoint({1.0f, 0.1f, 0.0f});
    EXPECT_FLOAT_EQ(bottom.y, 0.653f) << "clamped to the bottom";
}

TEST(BilliardCollision, HatchUsesThePlateAtExactlyItsRadius) {
    CHatch hatch;
    hatch.centre = {0.0f, 0.74f, 0.0f};
    hatch.radius = BVec4::Splat(0.0625f);
    hatch.restitution = 0.4f;
    hatch.rimRestitution = 0.0f;
    hatch.part = 2;
    hatch.edgeFlags = 1;
    // Horizontal distance exactly r (0.0625 is exact): the plate decides.
    CBilliardBall ball = BallAt(0.0625f, 0.76f, 0.0f);
    EXPECT_FALSE(hatch.OverHole(ball.position));
    CPlane contact;
    ASSERT_TRUE(hatch.Collide(&contact, ball));
    EXPECT_EQ(contact.restitution, 0.4f) << "the plate carries the hatch's restitution";
    EXPECT_EQ(contact.part, 2);
    // A hair inside: the rim circle answers, with the rim restitution.
    ball.position.x = 0.0624f;
    EXPECT_TRUE(hatch.OverHole(ball.position));
    ball.position.y = 0.74f;
    ball.position.x = 0.05f;
    ASSERT_TRUE(hatch.Collide(&contact, ball));
    EXPECT_EQ(contact.restitution, 0.0f);
}

TEST(BilliardCollision, SegmentEndsCountInCollideButNotInDistance) {
    CSegment seg;
    seg.a = {1.0f, 0.0f, 0.0f};
    seg.b = {0.0f, 0.0f, 0.0f};
    seg.radius = BVec4::Splat(0.0f);
    // t = 1 (at a) and t = 0 (at b): on the axis, no caps needed.
    for (float x : {0.0f, 1.0f}) {
        CBilliardBall ball = BallAt(x, 0.01f, 0.0f);
        CPlane contact;
        ASSERT_TRUE(seg.Collide(&contact, ball)) << x;
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f);
        EXPECT_EQ(seg.Distance(ball.position).x, FLT_MAX) << "the ends are exclusive for Distance, no caps";
    }
    EXPECT_FALSE(seg.Collide(nullptr, BallAt(1.01f, 0.0f, 0.0f))) << "beyond the ends with no caps";
    EXPECT_EQ(seg.Distance({2.0f, 0.0f, 0.0f}).x, FLT_MAX);
    seg.capA = 1;
    EXPECT_NEAR(seg.Distance({2.0f, 0.0f, 0.0f}).x, 1.0f, 1e-6f);
    EXPECT_NEAR(seg.Distance({0.5f, 0.25f, 0.0f}).x, 0.25f, 1e-6f);
}

TEST(BilliardCollision, TriangleInsideReportsFirstVertexAndQuadDiagonalIsNoEdge) {
    CTriangle tri;
    tri.vertex0 = {0.0f, 0.0f, 0.0f};
    tri.vertex1 = {0.0f, 0.0f, 1.0f};
    tri.vertex2 = {1.0f, 0.0f, 0.0f};
    CPlane contact;
    ASSERT_TRUE(tri.Collide(&contact, BallAt(0.2f, 0.02f, 0.2f)));
    EXPECT_FLOAT_EQ(contact.normal.y, 1.0f);
    EXPECT_EQ(contact.point.x, 0.0f);
    EXPECT_EQ(contact.point.z, 0.0f);
    // Outside with no edge flags: nothing.
    EXPECT_FALSE(tri.Collide(nullptr, BallAt(-0.01f, 0.0f, 0.5f)));
    tri.edge0 = 1;  // V0-V1 along z
    EXPECT_TRUE(tri.Collide(nullptr, BallAt(-0.01f, 0.0f, 0.5f)));

    CTriangle flat;
    flat.vertex0 = {0.0f, 0.0f, 0.0f};
    flat.vertex1 = {1.0f, 0.0f, 0.0f};
    flat.vertex2 = {2.0f, 0.0f, 0.0f};
    EXPECT_FALSE(flat.Collide(nullptr, BallAt(0.5f, 0.0f, 0.0f))) << "degenerate never hits";

    CQuadrangle quad;
    quad.corner0 = {0.0f, 0.0f, 0.0f};
    quad.corner1 = {0.0f, 0.0f, 1.0f};
    quad.corner2 = {1.0f, 0.0f, 1.0f};
    quad.corner3 = {1.0f, 0.0f, 0.0f};
    quad.restitution = 0.3f;
    // Over the diagonal C0-C2: the strict inside test fails on both halves, and the diagonal is no edge.
    EXPECT_FALSE(quad.Collide(nullptr, BallAt(0.5f, 0.01f, 0.5f)));
    ASSERT_TRUE(quad.Collide(&contact, BallAt(0.25f, 0.01f, 0.5f)));
    EXPECT_EQ(contact.restitution, 0.3f);
}

TEST(BilliardCollision, SegmentCrossingFaces) {
    CQuadrangle wall;
    wall.corner0 = {0.0f, 0.0f, -1.0f};
    wall.corner1 = {0.0f, 1.0f, -1.0f};
    wall.corner2 = {0.0f, 1.0f, 1.0f};
    wall.corner3 = {0.0f, 0.0f, 1.0f};
    CSegment cue;
    cue.a = {-1.0f, 0.3f, 0.2f};
    cue.b = {1.0f, 0.3f, 0.2f};
    EXPECT_TRUE(SegmentCrossesQuadrangle(wall, cue));
    cue.b = {-0.5f, 0.3f, 0.2f};
    EXPECT_FALSE(SegmentCrossesQuadrangle(wall, cue)) << "stops short";
    cue.a = {-1.0f, 0.3f, 0.2f};
    cue.b = {-1.0f, 0.6f, 0.5f};
    EXPECT_FALSE(SegmentCrossesQuadrangle(wall, cue)) << "parallel";
}

TEST(BilliardCollision, CushionKeepsEightyPercentBedDoesNotDamp) {
    CPlane cushion;
    cushion.normal = {-1.0f, 0.0f, 0.0f};
    cushion.part = 1;
    cushion.restitution = 1.0f;
    CBilliardBall ball = BallAt(0.0f, 0.769f, 0.0f);
    ball.Velocity = {0.01f, 0.0f, 0.0f};
    ApplyContactResponse(cushion, ball);
    EXPECT_NEAR(ball.Velocity.x, -0.008f, 1e-8f);

    CPlane bed;
    bed.normal = {0.0f, 1.0f, 0.0f};
    bed.part = 0;
    bed.restitution = 1.0f;
    ball.Velocity = {0.01f, -0.001f, 0.0f};
    ApplyContactResponse(bed, ball);
    EXPECT_NEAR(ball.Velocity.x, 0.01f, 1e-8f);
    EXPECT_NEAR(ball.Velocity.y, 0.001f, 1e-8f);
}

TEST(BilliardCollision, SpinIsAddedOnTheBedAndSideSpinBendsAtTheWall) {
    CPlane bed;
    bed.normal = {0.0f, 1.0f, 0.0f};
    bed.restitution = 0.0f;
    CBilliardBall ball = BallAt(0.0f, 0.769f, 0.0f);
    ball.Spin = {0.001f, 0.0f, 0.0f};
    ball.SpinMagnitude = 0.001f;
    ball.SpinDecaySteps = 10;
    ApplyContactResponse(bed, ball);
    EXPECT_NEAR(ball.Velocity.x, 0.001f, 1e-9f);
    EXPECT_NEAR(ball.Spin.x, 0.0009f, 1e-9f) << "shortened by magnitude / steps";

    CPlane wall;
    wall.normal = {0.0f, 0.0f, -1.0f};
    wall.restitution = 1.0f;
    ball = BallAt(0.0f, 0.769f, 0.0f);
    ball.Velocity = {0.0f, 0.0f, 0.01f};
    ball.Spin = {0.5f, 0.0f, 0.0f};
    ball.English = {0.02f, 0.0f, 0.0f};
    ApplyContactResponse(wall, ball);
    EXPECT_EQ(ball.Spin.x, 0.0f) << "a wall removes the follow spin";
    EXPECT_EQ(ball.English.x, 0.0f);
    EXPECT_NEAR(Length3(ball.Velocity), 0.01f, 1e-7f) << "speed kept";
    EXPECT_GT(ball.Velocity.x, 0.0f) << "bent towards the side spin";
}

TEST(BilliardCollision, BallContactExchangesNormalsAndMovesOnlyTheFirst) {
    CBilliardBall a = BallAt(0.0f, 0.769f, 0.0f), b = BallAt(0.05f, 0.769f, 0.0f);
    a.Velocity = {0.02f, 0.0f, 0.0f};
    a.English = b.English = {0.1f, 0.0f, 0.0f};
    ResolveBallContact(a, b);
    EXPECT_NEAR(a.Velocity.x, 0.0f, 1e-8f);
    EXPECT_NEAR(b.Velocity.x, 0.02f, 1e-8f);
    EXPECT_NEAR(a.position.x, -0.008f, 1e-6f);
    EXPECT_EQ(b.position.x, 0.05f);
    EXPECT_EQ(a.English.x, 0.0f);
    EXPECT_EQ(b.English.x, 0.0f);
    CBilliardBall c = BallAt(0.0f, 0.769f, 0.0f), d = BallAt(0.0f, 0.769f, 0.0f);
    ResolveBallContact(c, d);
    EXPECT_NEAR(c.position.x, -0.058f, 1e-6f) << "coincident balls part along +x";
}

TEST(BilliardModel, BuildsThePocketAndCaromTables) {
    struct Case {
        int32_t kind;
        uint64_t shapes, faces, beds, cushions, rails, drops, spheres;
    };
    for (const Case& c : {Case{0, 87, 42, 4, 6, 16, 11, 6}, Case{1, 11, 4, 1, 4, 4, 0, 0}}) {
        CBilliardModel m(c.kind);
        EXPECT_EQ(m.shapes.count, c.shapes) << c.kind;
        EXPECT_EQ(m.faces.count, c.faces) << c.kind;
        EXPECT_EQ(m.bedFaces.count, c.beds) << c.kind;
        EXPECT_EQ(m.cushions.count, c.cushions) << c.kind;
        EXPECT_EQ(m.rails.count, c.rails) << c.kind;
        EXPECT_EQ(m.dropShapes.count, c.drops) << c.kind;
        EXPECT_EQ(m.catchSpheres.count, c.spheres) << c.kind;
        for (const auto& p : m.pockets) EXPECT_EQ(p.shapes.count, c.kind == 0 ? 8u : 0u);
        ASSERT_NE(m.bedPlane, nullptr);
        ASSERT_NE(m.floorPlane, nullptr);
        EXPECT_EQ(m.floorPlane->part, kPartFloor);
    }
    CBilliardModel pocket(0);
    for (uint64_t i = 0; i < pocket.catchSpheres.count; ++i)
        EXPECT_EQ(pocket.catchSpheres.items[i]->index, int32_t(i));
    // A ball centred on pocket 1's opening radius meets the plate, not the rim.
    const auto* hatch = static_cast<const CHatch*>(pocket.pockets[1].shapes.items[0]);
    EXPECT_EQ(hatch->part, kPartPocketOpening);
    EXPECT_FALSE(hatch->OverHole({0.07f, 0.76f, -0.708f}));
    // The side jaws have no edges; the corner jaws do.
    const auto* sideJaw = static_cast<const CQuadrangle*>(pocket.pockets[1].shapes.items[6]);
    EXPECT_EQ(sideJaw->part, kPartPocketJaw);
    EXPECT_EQ(sideJaw->edge0, 0);
    const auto* cornerJaw = static_cast<const CQuadrangle*>(pocket.pockets[2].shapes.items[6]);
    EXPECT_EQ(cornerJaw->part, kPartPocketJaw);
    EXPECT_EQ(cornerJaw->edge0, 1);
    EXPECT_EQ(cornerJaw->restitution, 0.8f);
    EXPECT_EQ(cornerJaw->vertexRestitution, 0.4f);
}

}  // namespace
