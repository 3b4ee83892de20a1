/*
 * Checks single rope steps on hand-placed nodes, with expected values worked out on paper. A link
 * holds pointers to two nodes and moves them directly, so the tests read results from the nodes
 * themselves. The first two tests cover length and angle corrections, which change positions; the
 * last covers how one node turns force into velocity and position, and how floor, drag and spring
 * act on it.
 */
#include "src/minigame/27Fishing/fishing_rope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void PutNode(CFishingRopeNode& n, float x, float y, float z) {
    n.position[0] = x;
    n.position[1] = y;
    n.position[2] = z;
}

float Distance(const CFishingRopeNode& a, const CFishingRopeNode& b) {
    const float d[4] = {a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2], 0};
    return FishingLength3(d);
}

// The link starts 1 long and must end 0.25 long, an excess of 0.75. Solving both ends moves A and
// B by 0.375 towards the midpoint at 0.5, in either order; the one-sided solvers put the whole
// 0.75 on the free end.
TEST(FishingRope, LinkCorrectionsKeepTheirFixedEndOrTheMidpoint) {
    const struct {
        const char* what;
        int solver;  // 0 both, 1 both reversed, 2 from A, 3 from B
        float ax, bx;  // where A and B end up along x
    } cases[] = {
        {"both", 0, 0.375f, 0.625f},
        {"both reversed", 1, 0.375f, 0.625f},
        {"from A", 2, 0.0f, 0.25f},
        {"from B", 3, 0.75f, 1.0f},
    };
    for (const auto& c : cases) {
        CFishingRopeNode a, b;
        PutNode(a, 0.0f, 0.0f, 0.0f);
        PutNode(b, 1.0f, 0.0f, 0.0f);
        CFishingRopeLink link;
        link.nodeA = &a;
        link.nodeB = &b;
        switch (c.solver) {
            case 0: link.SolveBoth(0.25f); break;
            case 1: link.SolveBothReverse(0.25f); break;
            case 2: link.SolveFromA(0.25f); break;
            default: link.SolveFromB(0.25f); break;
        }
        EXPECT_NEAR(a.position[0], c.ax, 1e-6f) << c.what;
        EXPECT_NEAR(b.position[0], c.bx, 1e-6f) << c.what;
        EXPECT_NEAR(link.GetLength(), 0.25f, 1e-6f) << c.what;
    }
    // The fixed end is left exactly where it was.
    CFishingRopeNode a, b;
    PutNode(a, 0.3f, -1.7f, 2.9f);
    PutNode(b, 4.0f, 1.0f, -3.0f);
    CFishingRopeLink link;
    link.nodeA = &a;
    link.nodeB = &b;
    link.SolveFromA(0.25f);
    // Exact comparison is deliberate: even a rounding-sized change to the held end would fail.
    EXPECT_EQ(a.position[0], 0.3f);
    EXPECT_EQ(a.position[1], -1.7f);
    EXPECT_EQ(a.position[2], 2.9f);
}

TEST(FishingRope, AngleLimitOpensAJointBentTooFarAndLeavesAStraighterOne) {
    const struct {
        float bend;  // degrees of the joint
        int32_t acted;
        float after;
    } cases[] = {{170.0f, 1, 178.0f}, {179.0f, 0, 179.0f}, {90.0f, 1, 178.0f}};
    for (const auto& c : cases) {
        CFishingRopeNode a, middle, b;
        PutNode(a, -1.0f, 0.0f, 0.0f);
        PutNode(middle, 0.0f, 0.0f, 0.0f);
        // A joint of 180 degrees is straight, so B is turned away from the straight line by the
        // remainder: a bend of 170 gives 10 degrees, converted to radians.
        const float off = (180.0f - c.bend) * 0.017453292f;
        PutNode(b, 2.0f * std::cos(off), 2.0f * std::sin(off), 0.0f);
        CFishingRopeLink link;
        link.nodeA = &a;
        link.nodeB = &b;
        EXPECT_NEAR(link.AngleAt(middle), c.bend, 1e-3f);
        EXPECT_EQ(link.LimitAngle(178.0f, middle), c.acted) << c.bend;
        EXPECT_NEAR(link.AngleAt(middle), c.after, 1e-2f) << c.bend;
        // The correction swings B around the middle node, so its distance of 2 must survive while
        // A stays put.
        EXPECT_NEAR(Distance(b, middle), 2.0f, 1e-5f) << c.bend;
        EXPECT_EQ(a.position[0], -1.0f);
    }
}

TEST(FishingRope, NodeStepsFromRestUnderItsWeightAndStaysAboveTheWater) {
    CFishingRopeNode n;
    EXPECT_FLOAT_EQ(n.force[1], -0.98f);
    n.Step(0.01f);
    // The new velocity drives the position in the same step: -0.098 * 0.01 = -0.00098. Using the
    // old velocity of zero would leave the node where it was.
    EXPECT_NEAR(n.velocity[1], -0.098f, 1e-7f);
    EXPECT_NEAR(n.position[1], -0.00098f, 1e-8f);
    // After a step the force is back to the weight alone and the acceleration is cleared, so
    // nothing carries over into the next one.
    EXPECT_FLOAT_EQ(n.force[1], -0.98f);
    EXPECT_EQ(n.force[0], 0.0f);
    EXPECT_EQ(n.acceleration[1], 0.0f);

    CFishingRopeNode low;
    low.floorY = -2.05f;
    low.position[1] = -3.0f;
    low.velocity[1] = -4.0f;
    low.ClampToFloor();
    EXPECT_EQ(low.position[1], -2.05f);
    // The clamp corrects position alone; the downward speed is kept.
    EXPECT_EQ(low.velocity[1], -4.0f);

    // Drag works against the velocity; a spring towards a target flushes what is too small to matter.
    CFishingRopeNode moving;
    moving.velocity[0] = 2.0f;
    moving.ApplyDrag(0.5f);
    EXPECT_FLOAT_EQ(moving.force[0], -1.0f);
    const float target[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    CFishingRopeNode sprung;
    sprung.target = target;
    sprung.velocity[1] = 1e-39f;
    sprung.SpringTo(500.0f, 0.1f, 0.01f);
    // The target is 1 away, so 1 * 500 * 0.01 gives 5, and losing a tenth leaves 4.5. The 1e-39 on
    // the y axis is below the smallest normal float and must become exactly zero.
    EXPECT_FLOAT_EQ(sprung.velocity[0], 4.5f);
    EXPECT_EQ(sprung.velocity[1], 0.0f);
}

}  // namespace
