/*
 * Checks the roulette collision code at two levels. The shape tests put a ball beside a single
 * capsule, triangle, quadrangle or fan and check what Collide writes into the contact and what
 * Distance answers; some pass a contact on to ResolvePenetration or Bounce. The world tests
 * construct a whole CRouletteCollision and check its pool and heap lists, its turning frets and
 * its nearest-shape search. Constructing a world takes a number from the shared g_Random15State.
 */
#include "src/minigame/11Roulette/roulette_collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gs/debug_shapes.h"
#include "tests/engine/gs/render_fixture.h"
#include "src/wanderer/random15.h"

namespace {

using namespace mng_roulette;
using World = CRouletteCollision;

World::CSphere Ball(RVec at, float r = 0.01f) {
    World::CSphere b;
    b.centre = at;
    b.radius = Splat(r);
    return b;
}

World::CSegment Capsule(RVec p0, RVec p1, float r) {
    World::CSegment s;
    s.p0 = p0;
    s.p1 = p1;
    s.radius = Splat(r);
    return s;
}

// Corner order picks the front side, along (c1 - c0) x (c2 - c0). For kFloor that is (1, 0, 0) x
// (0, 0, -1) = (0, 1, 0); swapping c1 and c2 would turn its normal down.
World::CTriangle Triangle(RVec c0, RVec c1, RVec c2) {
    World::CTriangle t;
    t.c0 = c0;
    t.c1 = c1;
    t.c2 = c2;
    return t;
}

// The floor triangle of the tests: in the plane y = 0, its normal up.
const World::CTriangle kFloor = Triangle({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0});

// At t = 0 and t = 1 Collide still touches while Distance answers kRouletteFar. Past the end there
// is no contact, even with the end point inside the ball: at x = 1.001 it is sqrt(0.001² +
// 0.005²), about 0.0051, away, against a radius of 0.01.
TEST(RouletteShapes, ACapsuleIsTouchedAtItsEndsButAPointOverAnEndIsNotFacedByIt) {
    const World::CSegment s = Capsule({1, 0, 0, 0}, {0, 0, 0, 0}, 0.0f);
    struct Case {
        const char* what;
        RVec at;
        bool contact;
        float distance;
    };
    const Case cases[] = {
        {"over p1 (t = 0)", {0, 0.005f, 0, 0}, true, kRouletteFar},
        {"over p0 (t = 1)", {1, 0.005f, 0, 0}, true, kRouletteFar},
        {"over the middle", {0.5f, 0.005f, 0, 0}, true, 0.005f},
        {"past p0", {1.001f, 0.005f, 0, 0}, false, kRouletteFar},
        {"over the middle, out of reach", {0.5f, 0.02f, 0, 0}, false, 0.02f},
    };
    for (const Case& c : cases) {
        World::CContact contact;
        EXPECT_EQ(s.Collide(contact, Ball(c.at)), c.contact ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(s.Distance(c.at), c.distance) << c.what;
        if (c.contact) {
            EXPECT_EQ(contact.shape, &s);
            EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f) << c.what;
        }
    }
}

TEST(RouletteShapes, AShortCapsuleMeasuresFromItsFirstEndMinusItsRadius) {
    const World::CSegment s = Capsule({0, 0, 0, 0}, {0.001f, 0, 0, 0}, 0.002f);  // 0.001² < 2^-16
    // The point stands over p0, where a longer capsule answers kRouletteFar. This one is so short
    // that it counts as a point: 0.5 to p0 less the radius 0.002 gives 0.498.
    EXPECT_FLOAT_EQ(s.Distance({0, 0.5f, 0, 0}), 0.498f);
}

TEST(RouletteShapes, ATriangleTouchesOnlyABallWhoseCentreProjectsStrictlyInside) {
    struct Case {
        const char* what;
        RVec at;
        bool contact;
    };
    // For kFloor a centre projects inside when x > 0, z < 0 and x - z < 1. So (0.2, -0.2) gives
    // 0.4 and is in, (0.5, -0.5) gives exactly 1 and is on the edge, and (0.8, -0.8) gives 1.6 and
    // is out.
    const Case cases[] = {
        {"inside, above", {0.2f, 0.005f, -0.2f, 0}, true},
        {"on the edge c0-c1", {0.3f, 0.005f, 0, 0}, false},
        {"on the edge c1-c2", {0.5f, 0.005f, -0.5f, 0}, false},
        {"on the corner c0", {0, 0.005f, 0, 0}, false},
        {"outside", {0.8f, 0.005f, -0.8f, 0}, false},
        {"inside, out of reach", {0.2f, 0.02f, -0.2f, 0}, false},
        {"inside, behind the plane within the radius", {0.2f, -0.004f, -0.2f, 0}, true},
        {"inside, behind the plane beyond the radius", {0.2f, -0.02f, -0.2f, 0}, false},
    };
    for (const Case& c : cases) {
        World::CContact contact;
        EXPECT_EQ(kFloor.Collide(contact, Ball(c.at)), c.contact ? 1 : 0) << c.what;
    }
}

TEST(RouletteShapes, ABallBehindATrianglesPlaneIsPushedOutToItsFrontSide) {
    World::CSphere ball = Ball({0.2f, -0.004f, -0.2f, 0});
    World::CContact contact;
    ASSERT_EQ(kFloor.Collide(contact, ball), 1);
    EXPECT_FLOAT_EQ(contact.normal.y, 1.0f);
    // The ball moves from y = -0.004 to 0.01, which is 0.014; the return value is the square of
    // that distance.
    const float moved2 = World::ResolvePenetration(contact, ball);
    EXPECT_FLOAT_EQ(ball.centre.y, 0.01f) << "resting on the front at one radius";
    EXPECT_FLOAT_EQ(moved2, 0.014f * 0.014f);
    EXPECT_FLOAT_EQ(kFloor.Distance({0.2f, -0.004f, -0.2f, 0}), 0.004f) << "unsigned";
}

TEST(RouletteShapes, ADegenerateTriangleNeverTouchesAndFacesNothing) {
    // Collinear corners give a zero cross product, so there is no normal to test against. The
    // first point below lies on the line itself and must still miss.
    const World::CTriangle line = Triangle({0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0});
    for (const RVec at : {RVec{0.5f, 0, 0, 0}, RVec{0.5f, 0.005f, 0, 0}, RVec{0.5f, -0.005f, 0.001f, 0}}) {
        World::CContact contact;
        EXPECT_EQ(line.Collide(contact, Ball(at)), 0);
        EXPECT_EQ(line.Distance(at), kRouletteFar);
    }
}

TEST(RouletteShapes, AQuadrangleTriesItsSecondTriangleWhenTheFirstMisses) {
    World::CQuadrangle q;
    q.c0 = {0, 0, 0, 0};
    q.c1 = {1, 0, 0, 0};
    q.c2 = {1, 0, -1, 0};
    q.c3 = {0, 0, -1, 0};
    World::CContact contact;
    // The two balls lie on either side of the diagonal c0-c2. Both lie exactly on the other
    // diagonal, where x - z = 1, so a split along c1-c3 would make both miss, as an edge does not
    // count as inside.
    EXPECT_EQ(q.Collide(contact, Ball({0.8f, 0.005f, -0.2f, 0})), 1) << "first triangle";
    EXPECT_EQ(q.Collide(contact, Ball({0.2f, 0.005f, -0.8f, 0})), 1) << "second triangle";
    EXPECT_FLOAT_EQ(q.Distance({0.2f, 0.3f, -0.8f, 0}), 0.3f);
    EXPECT_EQ(q.GetKind(), 7);
}

TEST(RouletteShapes, AThinFanTurnsABallAtItsRimAwayAlongTheLineFromTheRimPoint) {
    World::CFan fan;
    fan.p0 = {0.2f, 0.05f, 0, 0};
    fan.p1 = {0.3f, 0.05f, 0, 0};
    fan.capP0 = fan.capP1 = 1;
    // Beyond the outer rim, at an azimuth of a quarter turn (-z), slightly below the band.
    const RVec at = {0, 0.045f, -0.305f, 0};
    World::CContact contact;
    ASSERT_EQ(fan.Collide(contact, Ball(at)), 1);
    EXPECT_EQ(contact.shape, &fan);
    // The ball is 0.005 beyond the rim and 0.005 below it. The gap of about 0.00707 is within the
    // radius of 0.01, and the normal has equal parts of about -0.707 in y and z.
    const float len = std::sqrt(0.005f * 0.005f + 0.005f * 0.005f);
    EXPECT_NEAR(contact.normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(contact.normal.y, -0.005f / len, 1e-5f);
    EXPECT_NEAR(contact.normal.z, -0.005f / len, 1e-5f);
    EXPECT_NEAR(contact.point.z, -0.3f, 1e-6f) << "the rim point itself, radius 0";
    EXPECT_NEAR(fan.Distance(at), len, 1e-6f);
    // Over the band the capsule answers, at any azimuth.
    EXPECT_EQ(fan.Collide(contact, Ball({-0.25f, 0.055f, 0, 0})), 1);
    EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f);
}

TEST(RouletteShapes, BounceDampsRubsAndReflectsTheNormalPartScaledByTheRestitution) {
    World::CSphere floorShape;
    floorShape.restitution = 0.5f;
    floorShape.damping = 0.5f;
    floorShape.friction = 0.1f;
    World::CContact contact;
    contact.normal = {0, 1, 0, 0};
    contact.shape = &floorShape;
    struct Case {
        const char* what;
        RVec v;
        RVec expect;
    };
    // The reflection adds 1 + restitution times the reversed normal part: -0.9 + 1.5 × 0.9 = 0.45.
    // In the second case 1e-7 is damped to 0.5e-7, under the limit, so no friction is taken off
    // and 0.25e-7 is left.
    const Case cases[] = {
        // (0, -2, 0) → damped (0, -1, 0) → rubbed to length 0.9 → normal part reversed ×1.5.
        {"moving", {0, -2, 0, 0}, {0, 0.45f, 0, 0}},
        // Below 1.1920929e-7 after damping: no friction, only damping and the reflection.
        {"at rest", {0, -1e-7f, 0, 0}, {0, -0.5e-7f + 1.5f * 0.5e-7f, 0, 0}},
    };
    for (const Case& c : cases) {
        CRouletteBall ball;
        ball.velocity = c.v;
        EXPECT_EQ(contact.Bounce(ball), &floorShape);
        EXPECT_FLOAT_EQ(ball.velocity.y, c.expect.y) << c.what;
        EXPECT_FLOAT_EQ(ball.velocity.x, 0.0f) << c.what;
    }
}

using RouletteShapesDrawn = render_test::RenderBackend;

TEST_F(RouletteShapesDrawn, DebugDrawingShowsAHitShapeWhiteANearOneGreenAndOthersInTheirColour) {
    World world;
    struct Case {
        int32_t hit;
        int32_t nearBy;
        uint32_t colour;
    };
    const World::CShape* shapes[] = {&world.ringFan, &world.frets[4], &world.fretHeads[2], world.HeapAt(0)};
    for (const World::CShape* shape : shapes) {
        for (const Case c : {Case{1, 1, 0xffffffffu}, Case{0, 1, 0xff00ff00u}, Case{0, 0, shape->debugColour}}) {
            auto* s = const_cast<World::CShape*>(shape);
            s->hitFlag = c.hit;
            s->nearFlag = c.nearBy;
            s->DebugDraw();
            // gs_set_draw_color hands back the colour in force before the call, here the one
            // DebugDraw left. The marker colour set in its place means the next DebugDraw has to
            // set its own to pass.
            EXPECT_EQ(vqd::gs_set_draw_color(0xff123456u), c.colour) << shape->GetKind();
        }
    }
    EXPECT_EQ(world.ringFan.debugColour, 0xffffffffu);
    EXPECT_EQ(world.frets[4].debugColour, 0xff40ff40u);
    EXPECT_EQ(world.fretHeads[2].debugColour, 0xff4040ffu);
    EXPECT_EQ(world.HeapAt(0)->debugColour, 0xff000000u);
}

TEST(RouletteWorld, HoldsTheTableAsWrittenWithFretZeroAtAngleZero) {
    World world;
    // The pool order is fixed: 38 pockets of 3 frets fill places 12 to 125 and the 38 fret heads
    // follow from 126, so 12 + 114 + 38 = 164.
    EXPECT_EQ(world.PoolCount(), 164u);
    EXPECT_EQ(world.HeapCount(), 448u) << "8 deflectors of 8 triangles, 16 capsules and 32 spheres";
    EXPECT_EQ(world.frets[0].p0.x, 0.20695838f);
    EXPECT_EQ(world.frets[0].p0.y, 0.04614577f);
    EXPECT_EQ(world.frets[0].p0.z, 0.0f);
    EXPECT_EQ(world.frets[0].p1.x, 0.19001807f);
    EXPECT_EQ(world.frets[0].p1.y, 0.04614577f);
    EXPECT_EQ(world.fretHeads[0].centre.x, 0.20695838f);
    EXPECT_EQ(world.fretHeads[0].centre.y, 0.04614577f);
    EXPECT_EQ(world.PoolAt(0), &world.bowlFans[0]);
    EXPECT_EQ(world.PoolAt(6), &world.ringFan);
    EXPECT_EQ(world.PoolAt(12), &world.frets[0]);
    EXPECT_EQ(world.PoolAt(126), &world.fretHeads[0]);
    EXPECT_EQ(world.ringFan.p0.x, 0.20695838f);
    EXPECT_EQ(world.ringFan.p1.x, 0.1767555f);
    EXPECT_EQ(world.turretFans[2].p1.y, 0.12683308f);
    struct Part {
        const World::CShape* shape;
        int32_t partId;
        float restitution;
    };
    for (const Part& p : {Part{&world.bowlFans[3], 1, 0.4f}, Part{&world.ringFan, 2, 0.5f},
                          Part{&world.lowerFans[1], 3, 0.4f}, Part{&world.turretFans[0], 4, 0.8f},
                          Part{&world.frets[77], 5, 0.7f}, Part{&world.fretHeads[37], 6, 0.7f}}) {
        EXPECT_EQ(p.shape->partId, p.partId);
        EXPECT_EQ(p.shape->restitution, p.restitution);
    }
}

TEST(RouletteWorld, EachPocketsFretsArePocketZerosTurnedByItsPlaceAndTheWheelAngle) {
    World world;
    const float angle = 0.3f;
    world.SetWheelAngle(angle);
    EXPECT_EQ(world.wheelAngle, angle);
    for (int32_t j : {0, 1, 19, 37}) {
        // 0.16534698 is 2π / 38, the width of one pocket.
        const float theta = float(j) * 0.16534698f + angle;
        for (int32_t k = 0; k < 3; ++k) {
            const RVec expect = TurnY({kRoulettePocketProfile[k][0], kRoulettePocketProfile[k][1], 0, 0}, theta);
            const RVec got = world.frets[3 * j + k].p0;
            EXPECT_NEAR(got.x, expect.x, 1e-7f) << j;
            EXPECT_NEAR(got.z, expect.z, 1e-7f) << j;
            // remainder brings theta into the range -π to π, as AzimuthOf gives it. For j = 37
            // theta is 6.1178 + 0.3 = 6.4178, which becomes about 0.135.
            EXPECT_NEAR(AzimuthOf(got), std::remainder(theta, 6.2831853f), 1e-5f) << j;
        }
        EXPECT_EQ(world.fretHeads[j].radius.w, 0.001f);
    }
}

TEST(RouletteWorld, TheDeflectorsOfOneTableShareOneRestitutionFromTheSharedGenerator) {
    // The generator state is global and building a world moves it on, so it is put back at the
    // end. The checks in between are EXPECTs, which do not return early and skip that.
    const uint32_t saved = g_Random15State;
    // The next state is (x × 85 + 127) & 0x7FFF: from 0 it is 127 (bit 5 set); from 1 it is 212 (clear).
    for (const auto& [state, restitution] : {std::pair<uint32_t, float>{0, 0.8f}, {1, 0.5f}}) {
        g_Random15State = state;
        World world;
        for (uint64_t i = 0; i < world.HeapCount(); ++i) {
            EXPECT_EQ(world.HeapAt(i)->partId, 7);
            EXPECT_EQ(world.HeapAt(i)->restitution, restitution) << i;
        }
        EXPECT_EQ(g_Random15State, (state * 85 + 127) & 0x7FFF) << "one draw per table";
    }
    g_Random15State = saved;
}

TEST(RouletteWorld, TheDeflectorsStandOnTheSlopeEveryEighthOfATurn) {
    World world;
    for (int32_t i = 0; i < 8; ++i) {
        // The raised centre g4 of the first face is the third corner of the deflector's first triangle.
        const auto* first = dynamic_cast<const World::CTriangle*>(world.HeapAt(uint64_t(i) * 56));
        // A deflector takes 448 / 8 = 56 heap entries, starting with a triangle; a null here means
        // that this layout has changed.
        ASSERT_NE(first, nullptr);
        const RVec top = first->c2;
        // The corner is raised at right angles to a slope of 0.2048 rad, which moves it inwards as
        // well as up: 0.30425 - 0.00545 × sin(0.2048) is about 0.30314.
        EXPECT_NEAR(std::hypot(top.x, top.z), 0.30424693f - 0.00545454f * std::sin(0.2048f), 2e-4f) << i;
        // The wrap matters past half a turn: for i = 6 the azimuth is about -1.571 and the place
        // 4.712, a difference of -2π that becomes 0.
        EXPECT_NEAR(std::remainder(AzimuthOf(top) - float(i) * 0.7853982f, 6.2831853f), 0.0f, 1e-3f) << i;
        EXPECT_GT(top.y, 0.06799926f + 0.002f);
    }
}

// A world whose lists hold only the shapes a test gives; the table's own come back before it is destroyed.
class SwappedLists {
public:
    // Only slot 0 of each list is overwritten; a count of 1 or 0 keeps the search from reaching
    // the table's other entries. A null shape stands for an empty list.
    SwappedLists(World& w, World::CShape* pool, World::CShape* heap) : world(w) {
        poolCount = w.poolCount;
        heapCount = w.heapCount;
        pool0 = w.poolShapes[0];
        heap0 = w.heapShapes[0];
        w.poolShapes[0] = pool;
        w.heapShapes[0] = heap;
        w.poolCount = pool != nullptr ? 1 : 0;
        w.heapCount = heap != nullptr ? 1 : 0;
    }
    // Without this the world would keep the short counts and pointers to shapes on the test's
    // stack.
    ~SwappedLists() {
        world.poolShapes[0] = pool0;
        world.heapShapes[0] = heap0;
        world.poolCount = poolCount;
        world.heapCount = heapCount;
    }

private:
    World& world;
    uint64_t poolCount, heapCount;
    World::CShape* pool0;
    World::CShape* heap0;
};

TEST(RouletteWorld, TheNearestShapeSearchPrefersThePoolOnATieAndFindsNothingWhenNothingFacesThePoint) {
    World world;
    World::CSphere a = Ball({0, 0, 0, 0}, 0.5f);
    World::CSphere b = Ball({2, 0, 0, 0}, 0.5f);
    World::CSegment away = Capsule({1, 0, 0, 0}, {2, 0, 0, 0}, 0.0f);
    struct Case {
        const char* what;
        World::CShape* pool;
        World::CShape* heap;
        RVec at;
        const World::CShape* expect;
    };
    // Both balls have radius 0.5, so from x = 1 each surface is 0.5 away and the pool wins. At x =
    // 1.2 the distances are 0.7 and 0.3, at 0.8 the reverse. The capsule answers kRouletteFar at x
    // = 0, which must count as nothing found.
    const Case cases[] = {
        {"equal distance", &a, &b, {1, 0, 0, 0}, &a},
        {"the heap shape nearer", &a, &b, {1.2f, 0, 0, 0}, &b},
        {"the pool shape nearer", &a, &b, {0.8f, 0, 0, 0}, &a},
        {"nothing faces it", &away, nullptr, {0, 0, 0, 0}, nullptr},
        {"only the heap", nullptr, &b, {0, 0, 0, 0}, &b},
    };
    for (const Case& c : cases) {
        SwappedLists lists(world, c.pool, c.heap);
        EXPECT_EQ(world.FindNearestShape(c.at), c.expect) << c.what;
    }
}

TEST(RouletteWorld, ABallDroppedIntoTheWheelFindsTheTableShapes) {
    World world;
    struct Case {
        const char* what;
        RVec at;
        int32_t partId;
    };
    // The fret point, x = 0.198, lies between the ends of fret 0 at 0.190 and 0.207, about 0.00135
    // above it. It relies on a new world having its wheel at angle 0.
    const Case cases[] = {
        {"on the track", {0.35f, 0.085f, 0.0f, 0}, 1},
        {"over a fret", {0.198f, 0.0475f, 0.0f, 0}, 5},
        {"on the turret cone", {0.1f, 0.073f, 0.5f * 0.0f, 0}, 4},
    };
    for (const Case& c : cases) {
        const World::CShape* s = world.FindNearestShape(c.at);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->partId, c.partId) << c.what;
    }
}

}  // namespace
