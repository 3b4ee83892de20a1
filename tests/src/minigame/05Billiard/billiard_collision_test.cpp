/*
 * Checks the billiard collision shapes, the responses to a contact and the table model built from
 * those shapes. A shape's Collide takes a ball and, on a hit, fills a CPlane with the normal, part
 * and restitution of the contact. ApplyContactResponse takes such a plane and changes the ball's
 * velocity and spin, and ResolveBallContact does the same job for two balls. The shape tests work
 * at exact boundaries, where a strict or an inclusive comparison decides the result. The model
 * tests then pin the number, order, corners and materials of the shapes that make up the pocket
 * table (kind 0) and the carom table (kind 1).
 */
#include "src/minigame/05Billiard/billiard_collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/05Billiard/billiard_model.h"

namespace {

using namespace mng_billiard;
using namespace mng_billiard::CBilliardCollision;

// Sets only the position and the radius, the latter in all four lanes. The tests count on a new
// ball having no velocity or spin until they set one.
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
    // A value no shape here uses, so that a write on a miss would show.
    contact.restitution = -5.0f;
    EXPECT_FALSE(bed.Collide(&contact, ball)) << "resting exactly on the plane is no contact";
    EXPECT_EQ(contact.restitution, -5.0f) << "a miss writes nothing";
    // The nearest float below 1.0, which makes the gap 1.0 - 0.75 - 0.25 just negative. The
    // smallest overlap already counts as a contact.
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
    // The point lies on the circle's axis, so there is no horizontal direction to normalise. The
    // fallback direction is (1, 0, 1) / sqrt(2), which puts the rim point at 0.07 / 1.41421 =
    // 0.0495 in both x and z.
    const BVec4 c = circle.ClosestPoint({0.0f, 0.9f, 0.0f});
    const float k = 0.07f / std::sqrt(2.0f);
    EXPECT_NEAR(c.x, k, 1e-6f);
    EXPECT_NEAR(c.z, k, 1e-6f);
    EXPECT_FLOAT_EQ(c.y, 0.74f);

    CCylinder cyl;
    cyl.base = {1.0f, 0.653f, 0.0f};
    cyl.radius = BVec4::Splat(0.0732f);
    cyl.height = 0.087f;
    // With both clamps on, the height of the closest point stays between 0.653 and 0.740: a point
    // at y 2.0 gets the top and one at y 0.1 the bottom.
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
    // OverHole compares strictly, so a ball at exactly the radius is still on the plate. Its
    // centre is 0.02 above the plate, less than its radius of 0.029, so the plate reports a
    // contact.
    EXPECT_FALSE(hatch.OverHole(ball.position));
    CPlane contact;
    ASSERT_TRUE(hatch.Collide(&contact, ball));
    EXPECT_EQ(contact.restitution, 0.4f) << "the plate carries the hatch's restitution";
    EXPECT_EQ(contact.part, 2);
    // A hair inside: the rim circle answers, with the rim restitution.
    ball.position.x = 0.0624f;
    EXPECT_TRUE(hatch.OverHole(ball.position));
    ball.position.y = 0.74f;
    // The centre is now level with the rim and 0.0625 - 0.05 = 0.0125 away from it, well inside
    // the ball's radius.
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
        // The centre is 0.01 above a segment of zero radius, so the ball overlaps it by 0.019 and
        // the contact normal points straight up.
        CBilliardBall ball = BallAt(x, 0.01f, 0.0f);
        CPlane contact;
        ASSERT_TRUE(seg.Collide(&contact, ball)) << x;
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f);
        EXPECT_EQ(seg.Distance(ball.position).x, FLT_MAX) << "the ends are exclusive for Distance, no caps";
    }
    // The ball reaches 0.019 past the end point a, but without a cap only the stretch between the
    // ends counts.
    EXPECT_FALSE(seg.Collide(nullptr, BallAt(1.01f, 0.0f, 0.0f))) << "beyond the ends with no caps";
    EXPECT_EQ(seg.Distance({2.0f, 0.0f, 0.0f}).x, FLT_MAX);
    // A cap makes the end point itself count, so a point at x 2 is 1.0 away from a at x 1. Points
    // beside the middle keep their perpendicular distance, 0.25 in the second check.
    seg.capA = 1;
    EXPECT_NEAR(seg.Distance({2.0f, 0.0f, 0.0f}).x, 1.0f, 1e-6f);
    EXPECT_NEAR(seg.Distance({0.5f, 0.25f, 0.0f}).x, 0.25f, 1e-6f);
}

TEST(BilliardCollision, TriangleInsideReportsFirstVertexAndQuadDiagonalIsNoEdge) {
    CTriangle tri;
    // V1 lies along +z and V2 along +x from V0, and in that order the cross product of the two
    // sides points to +y. Swapping them would turn the normal downwards.
    tri.vertex0 = {0.0f, 0.0f, 0.0f};
    tri.vertex1 = {0.0f, 0.0f, 1.0f};
    tri.vertex2 = {1.0f, 0.0f, 0.0f};
    CPlane contact;
    ASSERT_TRUE(tri.Collide(&contact, BallAt(0.2f, 0.02f, 0.2f)));
    EXPECT_FLOAT_EQ(contact.normal.y, 1.0f);
    // The contact carries vertex 0 and not the spot under the ball at (0.2, 0.2). It places the
    // plane and must not be read as the point of touch.
    EXPECT_EQ(contact.point.x, 0.0f);
    EXPECT_EQ(contact.point.z, 0.0f);
    // Outside with no edge flags: nothing.
    EXPECT_FALSE(tri.Collide(nullptr, BallAt(-0.01f, 0.0f, 0.5f)));
    // The ball's centre is 0.01 outside this side, so it touches only once the side is enabled as
    // an edge.
    tri.edge0 = 1;  // V0-V1 along z
    EXPECT_TRUE(tri.Collide(nullptr, BallAt(-0.01f, 0.0f, 0.5f)));

    // The three corners are on one line, so the cross product is zero and there is no normal to
    // test against.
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
    // This point is clear of the diagonal and inside one half. The restitution reported is the
    // quadrangle's own.
    ASSERT_TRUE(quad.Collide(&contact, BallAt(0.25f, 0.01f, 0.5f)));
    EXPECT_EQ(contact.restitution, 0.3f);
}

TEST(BilliardCollision, SegmentCrossingFaces) {
    CQuadrangle wall;
    wall.corner0 = {0.0f, 0.0f, -1.0f};
    wall.corner1 = {0.0f, 1.0f, -1.0f};
    wall.corner2 = {0.0f, 1.0f, 1.0f};
    wall.corner3 = {0.0f, 0.0f, 1.0f};
    // The wall stands at x 0, so this cue passes through it at height 0.3. Ending at x -0.5 stops
    // it short, and with both ends at x -1 it never changes its distance to the wall's plane.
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
    // Restitution 1.0 turns 0.01 into -0.01, and the cushion part then keeps 80 percent of it,
    // which gives -0.008.
    EXPECT_NEAR(ball.Velocity.x, -0.008f, 1e-8f);

    CPlane bed;
    bed.normal = {0.0f, 1.0f, 0.0f};
    bed.part = 0;
    bed.restitution = 1.0f;
    ball.Velocity = {0.01f, -0.001f, 0.0f};
    ApplyContactResponse(bed, ball);
    // On the bed only the y component is turned round. The speed along the cloth passes through
    // without the cushion's factor.
    EXPECT_NEAR(ball.Velocity.x, 0.01f, 1e-8f);
    EXPECT_NEAR(ball.Velocity.y, 0.001f, 1e-8f);
}

TEST(BilliardCollision, SpinIsAddedOnTheBedAndSideSpinBendsAtTheWall) {
    CPlane bed;
    bed.normal = {0.0f, 1.0f, 0.0f};
    bed.restitution = 0.0f;
    CBilliardBall ball = BallAt(0.0f, 0.769f, 0.0f);
    ball.Spin = {0.001f, 0.0f, 0.0f};
    // SpinMagnitude and SpinDecaySteps set how much a bed contact takes off the spin: 0.001 / 10 =
    // 0.0001, which leaves 0.0009. The spin is added to the velocity at its full 0.001.
    ball.SpinMagnitude = 0.001f;
    ball.SpinDecaySteps = 10;
    ApplyContactResponse(bed, ball);
    EXPECT_NEAR(ball.Velocity.x, 0.001f, 1e-9f);
    EXPECT_NEAR(ball.Spin.x, 0.0009f, 1e-9f) << "shortened by magnitude / steps";

    CPlane wall;
    wall.normal = {0.0f, 0.0f, -1.0f};
    wall.restitution = 1.0f;
    // Assigning a new ball clears the velocity and spin left over from the bed contact.
    ball = BallAt(0.0f, 0.769f, 0.0f);
    ball.Velocity = {0.0f, 0.0f, 0.01f};
    ball.Spin = {0.5f, 0.0f, 0.0f};
    ball.English = {0.02f, 0.0f, 0.0f};
    ApplyContactResponse(wall, ball);
    EXPECT_EQ(ball.Spin.x, 0.0f) << "a wall removes the follow spin";
    EXPECT_EQ(ball.English.x, 0.0f);
    // The part is left at its default here, and the cushion's 80 percent does not apply: the side
    // spin changes the direction of travel but not the speed.
    EXPECT_NEAR(Length3(ball.Velocity), 0.01f, 1e-7f) << "speed kept";
    EXPECT_GT(ball.Velocity.x, 0.0f) << "bent towards the side spin";
}

TEST(BilliardCollision, BallContactExchangesNormalsAndMovesOnlyTheFirst) {
    // The centres are 0.05 apart and the radii add up to 0.058, so the balls overlap by 0.008. The
    // first ball is moved back by that whole amount, which makes the order of the arguments
    // matter.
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
    // Two balls in the same place give no direction to part along. The fallback is the x axis, and
    // the first ball moves the full 0.058 to the negative side.
    CBilliardBall c = BallAt(0.0f, 0.769f, 0.0f), d = BallAt(0.0f, 0.769f, 0.0f);
    ResolveBallContact(c, d);
    EXPECT_NEAR(c.position.x, -0.058f, 1e-6f) << "coincident balls part along +x";
}

TEST(BilliardModel, BuildsThePocketAndCaromTables) {
    struct Case {
        int32_t kind;
        uint64_t shapes, faces, beds, cushions, rails, drops, spheres;
    };
    // The pocket total adds up as 4 beds, 6 cushions, 16 rails, 11 drop shapes, 6 * 8 pocket
    // shapes and 2 planes, 87 in all. The carom total is 1 + 4 + 4 + 2 = 11. The catch spheres are
    // not part of that sum. The 42 faces are 6 cushions, 24 pocket walls and 12 jaws.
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
    // The casts below rely on the order inside a pocket: the hatch at 0, the walls at 2 to 5 and
    // the jaws at 6 and 7. A change of that order would make a static_cast treat one type as
    // another.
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

// One sample shape of each build step, its corners taken from the table layout: a mirrored jaw, a turned
// side jaw, a wall at the wrong angle or a rail pair with its second rectangle flipped the wrong way moves one.
TEST(BilliardModel, SampleShapesOfEachStepSitWhereTheTableLayoutPutsThem) {
    const CBilliardModel pocket(0), carom(1);
    // Offsets from a pocket's centre to its wall at 45 degrees, about 0.0518 each. The expected z
    // is the centre minus the sine term, so a growing angle runs towards -z.
    const float c45 = 0.0732f * std::cos(0.7853982f), s45 = 0.0732f * std::sin(0.7853982f);
    // The angle is -225 degrees, the same direction as +135, so the cosine term is negative and
    // the sine term positive.
    const float c135 = 0.0732f * std::cos(-3.9269908f), s135 = 0.0732f * std::sin(-3.9269908f);
    struct Case {
        const char* what;
        const CShape* shape;
        float corners[4][3];
        // Either 0 or 1, and it stands for all four edge flags of the shape together.
        int32_t edges;
        uint8_t part;
        float restitution, vertexRestitution, friction;
    };
    // Corners are listed in the shape's own order, since that order decides which way a face
    // points. Corner jaw 0 of pocket 5 and that of pocket 3 mirror each other in x, yet the first
    // begins at its end by the cushion (1.1908) and the second at its far end (-1.23224). The swap
    // keeps both facing their pocket.
    const Case kCases[] = {
        {"pocket bed 1", pocket.bedFaces.items[1],
         {{-1.2308f, 0.74f, 0.7282f}, {-0.07f, 0.74f, 0.7282f}, {-0.07f, 0.74f, -0.7282f}, {-1.2308f, 0.74f, -0.7282f}},
         0, kPartBed, 0.4f, 0.4f, 1e-4f},
        {"pocket cushion 5", pocket.cushions.items[5],
         {{1.2930982f, 0.74f, -0.5538f}, {1.2930982f, 0.74f, 0.5538f}, {1.2930982f, 0.79f, 0.5538f},
          {1.2930982f, 0.79f, -0.5538f}},
         1, kPartCushion, 1.0f, 1.0f, 1e-4f},
        {"carom cushion 1", carom.cushions.items[1],
         {{1.4545083f, 0.74f, 0.6420308f}, {-1.4545083f, 0.74f, 0.6420308f}, {-1.4545083f, 0.79f, 0.6420308f},
          {1.4545083f, 0.79f, 0.6420308f}},
         1, kPartCushion, 1.0f, 1.0f, 1e-4f},
        {"pocket 2 wall 1, from angle 0 to pi/4", pocket.pockets[2].shapes.items[3],
         {{1.284f + 0.0732f, 0.74f, -0.637f}, {1.284f + 0.0732f, 0.79f, -0.637f},
          {1.284f + c45, 0.79f, -0.637f - s45}, {1.284f + c45, 0.74f, -0.637f - s45}},
         1, kPartPocketWall, 0.0125f, 0.0125f, 1e-4f},
        {"pocket 3 wall 0, from angle -5pi/4 to -pi", pocket.pockets[3].shapes.items[2],
         {{-1.284f + c135, 0.74f, 0.637f - s135}, {-1.284f + c135, 0.79f, 0.637f - s135},
          {-1.284f - 0.0732f, 0.79f, 0.637f}, {-1.284f - 0.0732f, 0.74f, 0.637f}},
         1, kPartPocketWall, 0.0125f, 0.0125f, 1e-4f},
        {"pocket 4 side jaw 0, turned half a turn", pocket.pockets[4].shapes.items[6],
         {{-0.08f, 0.74f, 0.6420308f}, {-0.08f, 0.79f, 0.6420308f}, {-0.07f, 0.79f, 0.669f}, {-0.07f, 0.74f, 0.669f}},
         0, kPartPocketJaw, 0.8f, 0.4f, 1e-4f},
        {"pocket 5 corner jaw 0, mirrored across the long axis", pocket.pockets[5].shapes.items[6],
         {{1.1908f, 0.74f, 0.6420308f}, {1.1908f, 0.79f, 0.6420308f}, {1.23224f, 0.79f, 0.68876f},
          {1.23224f, 0.74f, 0.68876f}},
         1, kPartPocketJaw, 0.8f, 0.4f, 1e-4f},
        {"pocket 0 corner jaw 1, mirrored across the short axis", pocket.pockets[0].shapes.items[7],
         {{-1.33576f, 0.74f, -0.58524f}, {-1.33576f, 0.79f, -0.58524f}, {-1.2930982f, 0.79f, -0.5538f},
          {-1.2930982f, 0.74f, -0.5538f}},
         1, kPartPocketJaw, 0.8f, 0.4f, 1e-4f},
        {"pocket 3 corner jaw 0, turned half a turn", pocket.pockets[3].shapes.items[6],
         {{-1.23224f, 0.74f, 0.68876f}, {-1.23224f, 0.79f, 0.68876f}, {-1.1908f, 0.79f, 0.6420308f},
          {-1.1908f, 0.74f, 0.6420308f}},
         1, kPartPocketJaw, 0.8f, 0.4f, 1e-4f},
        {"rail 1, the first pair's far side", pocket.rails.items[1],
         {{-1.1908f, 0.79f, 0.6420308f}, {-1.1908f, 0.79f, 0.8f}, {-0.08f, 0.79f, 0.8f}, {-0.08f, 0.79f, 0.6420308f}},
         1, kPartRailTop, 0.4f, 0.4f, 1e-4f},
        {"rail 5, the end pair's other end", pocket.rails.items[5],
         {{1.4545083f, 0.79f, 0.5538f}, {1.4545083f, 0.79f, -0.5538f}, {1.2930982f, 0.79f, -0.5538f},
          {1.2930982f, 0.79f, 0.5538f}},
         1, kPartRailTop, 0.4f, 0.4f, 1e-4f},
        {"rail 9, the first corner quad's last corner", pocket.rails.items[9],
         {{1.3772f, 0.79f, 0.5538f}, {1.3772f, 0.79f, 0.8f}, {1.4545083f, 0.79f, 0.8f}, {1.4545083f, 0.79f, 0.5538f}},
         1, kPartRailTop, 0.4f, 0.4f, 1e-4f},
        {"carom rail 3", carom.rails.items[3],
         {{1.4545083f, 0.79f, 0.8f}, {1.4545083f, 0.79f, -0.8f}, {1.2930982f, 0.79f, -0.8f}, {1.2930982f, 0.79f, 0.8f}},
         1, kPartRailTop, 0.4f, 0.4f, 1e-4f},
        {"trough 3, the left end", pocket.dropShapes.items[8],
         {{-1.3772f, 0.45f, 0.778f}, {-1.3772f, 0.45f, -0.778f}, {-1.3772f, 0.624f, -0.778f}, {-1.3772f, 0.624f, 0.778f}},
         0, kPartTrough, 0.0f, 0.0f, 1e-4f},
        {"trough 5, the rough floor", pocket.dropShapes.items[10],
         {{-1.3772f, 0.566f, 0.778f}, {1.3772f, 0.566f, 0.778f}, {1.3772f, 0.566f, -0.778f}, {-1.3772f, 0.566f, -0.778f}},
         0, kPartTrough, 0.0f, 0.0f, 0.05f},
    };
    for (const Case& c : kCases) {
        const auto* q = dynamic_cast<const CQuadrangle*>(c.shape);
        // Stops at a shape of another type, because the lines below read through this pointer.
        ASSERT_NE(q, nullptr) << c.what;
        const BVec4 got[4] = {q->corner0, q->corner1, q->corner2, q->corner3};
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k].x, c.corners[k][0], 1e-5f) << c.what << " corner " << k;
            EXPECT_NEAR(got[k].y, c.corners[k][1], 1e-5f) << c.what << " corner " << k;
            EXPECT_NEAR(got[k].z, c.corners[k][2], 1e-5f) << c.what << " corner " << k;
        }
        // The sum has to be 0 or 4, so a shape with only some of its edges enabled fails.
        EXPECT_EQ(q->edge0 + q->edge1 + q->edge2 + q->edge3, 4 * c.edges) << c.what;
        EXPECT_EQ(q->part, c.part) << c.what;
        EXPECT_FLOAT_EQ(q->restitution, c.restitution) << c.what;
        EXPECT_FLOAT_EQ(q->vertexRestitution, c.vertexRestitution) << c.what;
        // The table has no column for the edge restitution. In these samples it equals the vertex
        // restitution, even on the jaws, where the face itself has 0.8 and both of these have 0.4.
        EXPECT_FLOAT_EQ(q->edgeRestitution, c.vertexRestitution) << c.what;
        EXPECT_FLOAT_EQ(q->friction, c.friction) << c.what;
    }
    // The cue-clearance faces run cushions, then each pocket's four walls, then the side and corner jaws.
    EXPECT_EQ(pocket.faces.items[6], pocket.pockets[0].shapes.items[2]);
    // Index 30 is 6 cushions plus 6 * 4 walls. The two side pockets take two jaws each, so the
    // corner jaws begin at 34, and they begin with pocket 2, not pocket 0.
    EXPECT_EQ(pocket.faces.items[30], pocket.pockets[1].shapes.items[6]);
    EXPECT_EQ(pocket.faces.items[34], pocket.pockets[2].shapes.items[6]);
    // The drop shapes: the six cylinders 0.087 under each opening, then the trough.
    const auto* cylinder = dynamic_cast<const CCylinder*>(pocket.dropShapes.items[4]);
    // The drop list holds the cylinders at 0 to 5 in pocket order and the trough at 6 to 10. Entry
    // 4 is thus the side pocket at z 0.708, with its base at 0.74 - 0.087 = 0.653.
    ASSERT_NE(cylinder, nullptr);
    EXPECT_NEAR(cylinder->base.x, 0.0f, 1e-6f);
    EXPECT_NEAR(cylinder->base.y, 0.653f, 1e-6f);
    EXPECT_NEAR(cylinder->base.z, 0.708f, 1e-6f);
    EXPECT_FLOAT_EQ(cylinder->radius.x, 0.07f);
}

}  // namespace
