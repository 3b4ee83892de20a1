#include <gtest/gtest.h>

#include "engine/physics/push_sweep.h"
#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

// Every contact of the range: unit normal, weight 1/n, the given shapes in either order, depth not negative
// beyond rounding.
void expect_manifold(const PairBench& pb, uint64_t n, const cphys_shape* a, const cphys_shape* b) {
    ASSERT_EQ(pb.out.count, n);
    for (uint64_t i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        EXPECT_NEAR(length3(k.normal), 1.0f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(k.weight(), 1.0f / float(n)) << i;
        EXPECT_TRUE((k.shape_a == a && k.shape_b == b) || (k.shape_a == b && k.shape_b == a)) << i;
        EXPECT_GT(depth_of(k), -1e-4f) << i;
    }
}

TEST(BoxBox, StackedBoxesGiveCornerContactsFromBothBoxes) {
    PairBench pb;
    cphys_rigid_box a, b;
    make_box(a, v3(1, 1, 1), v3(0, 0, 0));
    make_box(b, v3(1, 1, 1), v3(0, 1.9f, 0));  // B on top, overlapping by 0.1
    const int n = pb.run(collide_box_box, &a, &b);
    ASSERT_EQ(n, 8);
    expect_manifold(pb, uint64_t(n), &a, &b);
    int from_a = 0, from_b = 0;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        if (k.shape_a == &a) {
            ++from_a;
            EXPECT_NEAR(k.normal.y, -1.0f, 1e-6f);  // B's face that faces A
            EXPECT_NEAR(k.point_a.y, 1.0f, 1e-6f);
            EXPECT_NEAR(k.point_b.y, 0.9f, 1e-5f);
            EXPECT_EQ(k.contact_flags, kContactAbove);
        } else {
            ++from_b;
            EXPECT_NEAR(k.normal.y, 1.0f, 1e-6f);
            EXPECT_EQ(k.contact_flags, kContactBelow);  // exchanged with the shapes
        }
        EXPECT_NEAR(k.material_a.combined.bounce, 1.5f, 1e-6f);
    }
    EXPECT_EQ(from_a, 4);
    EXPECT_EQ(from_b, 4);
}

TEST(BoxBox, SeparatedTouchingOrCoincidentBoxes) {
    cphys_rigid_box a, b;
    make_box(a, v3(1, 1, 1), v3(0, 0, 0));
    make_box(b, v3(1, 1, 1), v3(0, 0, 0));
    struct Case {
        vec4 at;
        bool any;
    };
    const Case cases[] = {
        {v3(0, 0, 0), false},        // coincident centres
        {v3(2.01f, 0, 0), false},    // apart along x
        {v3(1.5f, 1.5f, 1.5f), true},  // corner into corner
        {v3(1.9f, 0.5f, 0), true},
    };
    for (const Case& c : cases) {
        PairBench pb;
        place(b, c.at);
        const int n = pb.run(collide_box_box, &a, &b);
        EXPECT_EQ(n > 0, c.any) << c.at.x;
        EXPECT_EQ(pb.out.count, uint64_t(n));
    }
}

TEST(BoxBox, BoxOnItsEdgeGetsEdgeContacts) {
    PairBench pb;
    cphys_rigid_box a, b;
    // A turned 45 degrees about z lies edge-down into B's top face.
    make_box(a, v3(0.5f, 0.5f, 0.5f), v3(0.2f, 0.7f, 0), turn(v3(0, 0, 1), 0.7853982f));
    make_box(b, v3(1, 0.1f, 1), v3(0, 0, 0));
    const int n = pb.run(collide_box_box, &a, &b);
    ASSERT_GT(n, 0);
    expect_manifold(pb, uint64_t(n), &a, &b);
    bool up = false;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        const float ny = k.shape_a == &a ? k.normal.y : -k.normal.y;
        if (ny > 0.99f) up = true;  // B pushes A up
        EXPECT_GT(ny, 0.0f) << i;
    }
    EXPECT_TRUE(up);
}

TEST(BoxBox, PushVectorIsTheApproachWhenASweepsTowardsB) {
    const vec4 n = v3(0, 1, 0);
    // A moved up towards B by 0.5 during the step: its motion replaces the push vector.
    vec4 m = push_vector(n, 0.1f, v3(0, 0, 0), v3(0, -0.5f, 0), v3(0, 2, 0), v3(0, 2, 0));
    EXPECT_FLOAT_EQ(m.y, 0.5f);
    // A moved away from B: the push vector along n.
    m = push_vector(n, 0.1f, v3(0, 0, 0), v3(0, 0.5f, 0), v3(0, 2, 0), v3(0, 2, 0));
    EXPECT_FLOAT_EQ(m.y, 0.1f * kPushScale);
    // B falling onto A counts as A approaching B.
    m = push_vector(n, 0.1f, v3(0, 0, 0), v3(0, 0, 0), v3(0, 2, 0), v3(0, 2.3f, 0));
    EXPECT_NEAR(m.y, 0.3f, 1e-6f);
}

TEST(BoxBox, FastFallingBoxSweepsItsCornersFromWhereTheyWere) {
    PairBench pb;
    cphys_rigid_box a, b;
    make_box(a, v3(1, 1, 1), v3(0, 0, 0));
    make_box(b, v3(1, 1, 1), v3(0, 1.7f, 0));
    b.previous_centre = v3(0, 2.2f, 0);  // B fell 0.5 this step, 0.3 deep now
    const int n = pb.run(collide_box_box, &a, &b);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        if (k.shape_a != &a) continue;
        EXPECT_NEAR(k.normal.y, -1.0f, 1e-6f);
        EXPECT_NEAR(k.point_b.y, 0.7f, 1e-5f);  // on B's bottom face
    }
}

TEST(BoxBox, FullBufferKeepsTheContactsThatFit) {
    PairBench pb(3);
    cphys_rigid_box a, b;
    make_box(a, v3(1, 1, 1), v3(0, 0, 0));
    make_box(b, v3(1, 1, 1), v3(0.1f, 1.9f, 0.05f));
    EXPECT_EQ(pb.run(collide_box_box, &a, &b), 3);
    ASSERT_EQ(pb.out.count, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(pb.at(i).weight(), 1.0f / 3.0f);
}

TEST(BoxCapsule, LyingFlatOnTheTopFaceGivesBothEnds) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_capsule cap;
    make_box(box, v3(2, 1, 2), v3(0, 0, 0));
    make_capsule(cap, 0.25f, 1.0f, v3(0.3f, 1.2f, 0), turn(v3(0, 0, 1), 1.5707964f));  // axis along -x
    ASSERT_EQ(pb.run(collide_box_capsule, &box, &cap), 2);
    expect_manifold(pb, 2, &box, &cap);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pb.at(i).normal.y, -1.0f, 1e-5f);
        EXPECT_NEAR(pb.at(i).point_a.y, 1.0f, 1e-5f);
        EXPECT_NEAR(depth_of(pb.at(i)), 0.05f, 1e-5f);
        EXPECT_EQ(pb.at(i).shape_a, &box);
    }
}

TEST(BoxCapsule, UprightGivesTheLowerEndOnly) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_capsule cap;
    make_box(box, v3(2, 1, 2), v3(0, 0, 0));
    make_capsule(cap, 0.25f, 1.0f, v3(0.5f, 1.7f, 0.5f));
    ASSERT_EQ(pb.run(collide_box_capsule, &box, &cap), 1);
    EXPECT_NEAR(pb.at(0).point_b.y, 0.95f, 1e-5f);
    EXPECT_FLOAT_EQ(pb.at(0).weight(), 1.0f);
}

TEST(BoxCapsule, AcrossAnEdgeTheEdgeGivesTheContact) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_capsule cap;
    make_box(box, v3(1, 1, 1), v3(0, 0, 0));
    // Axis along z, crossing above the top edge at x = 1, y = 1; both ends beyond the box.
    make_capsule(cap, 0.3f, 4.0f, v3(1.1f, 1.1f, 0), turn(v3(1, 0, 0), 1.5707964f));
    const int n = pb.run(collide_box_capsule, &box, &cap);
    ASSERT_GE(n, 1);
    const cphys_contact& k = pb.at(0);
    EXPECT_NEAR(k.point_a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(k.point_a.y, 1.0f, 1e-5f);
    EXPECT_NEAR(k.normal.x, -0.7071068f, 1e-4f);
    EXPECT_NEAR(k.normal.y, -0.7071068f, 1e-4f);
    // Far above: the separating axes reject it.
    PairBench far;
    place(cap, v3(0, 1.6f, 0), turn(v3(1, 0, 0), 1.5707964f));
    EXPECT_EQ(far.run(collide_box_capsule, &box, &cap), 0);
}

TEST(BoxCapsule, FirstEndInsideTheBoxStillTriesTheSecond) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_capsule cap;
    make_box(box, v3(1, 1, 1), v3(0, 0, 0));
    // Axis along +x: E1 at x = 0.5 inside the box, E2 at x = 1.1 just outside the +x face.
    make_capsule(cap, 0.25f, 0.6f, v3(0.8f, 0, 0), turn(v3(0, 0, 1), -1.5707964f));
    ASSERT_EQ(pb.run(collide_box_capsule, &box, &cap), 1);
    EXPECT_NEAR(pb.at(0).normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(pb.at(0).point_a.x, 1.0f, 1e-5f);
}

// Upright above a top edge: the lower end is nearer the edge than twice the radius but not within it, and the
// segment stays clear of every edge.
TEST(BoxCapsule, EndBeyondItsRadiusFromTheBoxGivesNothing) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_capsule cap;
    make_box(box, v3(1, 1, 1), v3(0, 0, 0));
    make_capsule(cap, 0.25f, 1.0f, v3(1.2f, 1.7f, 0));  // lower end at (1.2, 1.2, 0), 0.283 from the edge
    EXPECT_EQ(pb.run(collide_box_capsule, &box, &cap), 0);
    PairBench near;
    place(cap, v3(1.15f, 1.65f, 0), no_turn());  // 0.212 from the edge
    EXPECT_GE(near.run(collide_box_capsule, &box, &cap), 1);
}

TEST(CapsuleCapsule, ParallelCrossingEndToEndAndCoincident) {
    cphys_rigid_capsule a, b;
    make_capsule(a, 0.5f, 2.0f, v3(0.9f, 0, 0));
    make_capsule(b, 0.5f, 2.0f, v3(0, 0.5f, 0));
    {
        PairBench pb;
        ASSERT_EQ(pb.run(collide_capsule_capsule, &a, &b), 1);
        const cphys_contact& k = pb.at(0);
        EXPECT_NEAR(k.normal.x, 1.0f, 1e-6f);
        EXPECT_NEAR(k.point_a.y, 0.0f, 1e-6f);  // across from A's middle
        EXPECT_NEAR(k.point_a.x, 0.4f, 1e-6f);
        EXPECT_NEAR(k.point_b.x, 0.5f, 1e-6f);
    }
    {
        PairBench pb;  // crossing: A along y, B along z, 0.8 apart in x
        place(a, v3(0.8f, 0, 0));
        place(b, v3(0, 0, 0), turn(v3(1, 0, 0), 1.5707964f));
        ASSERT_EQ(pb.run(collide_capsule_capsule, &a, &b), 1);
        EXPECT_NEAR(pb.at(0).normal.x, 1.0f, 1e-5f);
        EXPECT_NEAR(depth_of(pb.at(0)), 0.2f, 1e-5f);
    }
    {
        PairBench pb;  // end to end along y
        place(a, v3(0, 2.9f, 0));
        place(b, v3(0, 0, 0));
        ASSERT_EQ(pb.run(collide_capsule_capsule, &a, &b), 1);
        EXPECT_NEAR(pb.at(0).point_a.y, 1.4f, 1e-5f);
        EXPECT_NEAR(pb.at(0).point_b.y, 1.5f, 1e-5f);
    }
    {
        PairBench pb;  // coincident centres
        place(a, v3(0, 0, 0));
        EXPECT_EQ(pb.run(collide_capsule_capsule, &a, &b), 0);
        // Crossing segments that touch while the centres differ: no usable normal.
        place(a, v3(0, 0.5f, 0), turn(v3(1, 0, 0), 1.5707964f));
        EXPECT_EQ(pb.run(collide_capsule_capsule, &a, &b), 0);
        EXPECT_EQ(pb.out.count, 0u);
    }
}

}  // namespace
