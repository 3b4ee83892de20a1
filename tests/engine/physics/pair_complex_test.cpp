/*
 * Checks contacts between a compound body and a box, a sphere or another compound. The first four
 * tests call the pair routines directly with a prepared work record, and the last reaches them
 * through a body's collide call on a scene. In the direct tests the return value only tells
 * whether there was a hit, so the number of contacts is read from the output buffer.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

// A compound of two sphere children of radius 0.5 at local x = -1 and +1 with their own frictions.
struct TwoSpheres {
    // Declared before the body, so the children are destroyed after it.
    cphys_child_shape left, right;
    cphys_rigid_complex body;
    TwoSpheres(const vec4& at, float friction_left, float friction_right) {
        const vec4 ml{0.2f, friction_left, 1, 0}, mr{0.2f, friction_right, 1, 0};
        // Fatal gtest assertions cannot be used in a constructor, so a failed build is reported
        // here but construction goes on.
        EXPECT_EQ(build_child_sphere(&left, 0.5f, &ml), 0);
        EXPECT_EQ(build_child_sphere(&right, 0.5f, &mr), 0);
        set_child_pose(&left, v3(-1, 0, 0), no_turn());
        set_child_pose(&right, v3(1, 0, 0), no_turn());
        cphys_child_shape* kids[] = {&left, &right};
        // The compound's own friction of 0.5 differs from the children's 0.8 and 0.2 in the box
        // test, so using it by mistake would show up there.
        EXPECT_EQ(body.build_compound_with_children(kids, 2, vec4{0.2f, 0.5f, 1, 0}), 0);
        place(body, at);
    }
};

TEST(CompoundPairs, TwoSpheresOnABoxGiveOneContactEachWithTheirOwnFriction) {
    PairBench pb;
    cphys_rigid_box box;
    make_box(box, v3(2, 1, 2), v3(0, 0, 0), no_turn(), mat(0.2f, 0.5f));
    TwoSpheres c(v3(0, 1.4f, 0), 0.8f, 0.2f);
    EXPECT_EQ(collide_complex_box(pb.work, &c.body, &box, shape_geometry(&box), pb.out), 1);
    ASSERT_EQ(pb.out.count, 2u);
    const float frictions[] = {0.6324555f, 0.3162278f};  // root of 0.5 x 0.8 and of 0.5 x 0.2
    for (int i = 0; i < 2; ++i) {
        const cphys_contact& k = pb.at(i);
        EXPECT_EQ(k.shape_a, &box);  // a sphere child against a box: box-sphere with the box first
        EXPECT_EQ(k.shape_b, &c.body);
        EXPECT_NEAR(k.normal.y, -1.0f, 1e-5f);
        // The box top is at y = 1 and the spheres reach down to 1.4 - 0.5 = 0.9, which leaves 0.1
        // of overlap.
        EXPECT_NEAR(depth_of(k), 0.1f, 1e-5f);
        EXPECT_NEAR(k.point_b.x, i == 0 ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(k.material_a.combined.friction, frictions[i], 1e-5f);
        // Placing the body cleared its scene, while the bench put its own scene in the work
        // record, so this shows that the contact takes the compound's.
        EXPECT_EQ(k.scene, c.body.scene);
    }
}

TEST(CompoundPairs, ABoxChildComesFirstAgainstASphere) {
    PairBench pb;
    cphys_child_shape cube, ball;
    const vec4 m{0.2f, 0.5f, 1, 0};
    ASSERT_EQ(build_child_box(&cube, 0.5f, 0.5f, 0.5f, &m), 0);
    ASSERT_EQ(build_child_sphere(&ball, 0.25f, &m), 0);
    set_child_pose(&ball, v3(0, 3, 0), no_turn());
    cphys_child_shape* kids[] = {&cube, &ball};
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound_with_children(kids, 2, m), 0);
    place(c, v3(0, 0, 0));
    cphys_rigid_sphere s;
    // The sphere is set from the cube's actual world centre. At 0.8 along x it overlaps the cube
    // by 0.5 + 0.5 - 0.8 = 0.2, while the ball child 3 higher is out of reach.
    make_sphere(s, 0.5f, v3(c.children[0]->box.centre.x + 0.8f, c.children[0]->box.centre.y, 0));
    EXPECT_EQ(collide_complex_sphere(pb.work, &c, &s, shape_geometry(&s), pb.out), 1);
    ASSERT_EQ(pb.out.count, 1u);
    EXPECT_EQ(pb.at(0).shape_a, &c);
    EXPECT_EQ(pb.at(0).shape_b, &s);
    EXPECT_NEAR(pb.at(0).normal.x, -1.0f, 1e-5f);
}

TEST(CompoundPairs, ACompoundWithoutChildrenOrFarAwayGivesNothing) {
    PairBench pb;
    cphys_rigid_box box;
    make_box(box, v3(1, 1, 1), v3(0, 0, 0));
    cphys_rigid_complex empty;
    // Bounds set by hand to overlap the box, so that the lack of children, not distance, has to
    // give the zero.
    empty.compound_centre = vec4{0, 0.5f, 0, 2.0f};
    empty.box_centre = v3(0, 0.5f, 0);
    empty.box_half = v3(1, 1, 1);
    EXPECT_EQ(collide_complex_box(pb.work, &empty, &box, shape_geometry(&box), pb.out), 0);
    TwoSpheres far(v3(0, 5, 0), 0.5f, 0.5f);
    EXPECT_EQ(collide_complex_box(pb.work, &far.body, &box, shape_geometry(&box), pb.out), 0);
    EXPECT_EQ(collide_complex_complex(pb.work, &empty, &far.body, pb.out), 0);
    EXPECT_EQ(pb.out.count, 0u);
}

TEST(CompoundPairs, CompoundAgainstCompoundTriesEveryChildPair) {
    PairBench pb;
    TwoSpheres a(v3(0, 0, 0), 0.5f, 0.5f);
    TwoSpheres b(v3(2.9f, 0, 0), 0.5f, 0.5f);  // b.left (at 1.9) overlaps a.right (at 1) only
    EXPECT_EQ(collide_complex_complex(pb.work, &a.body, &b.body, pb.out), 1);
    ASSERT_EQ(pb.out.count, 1u);
    const cphys_contact& k = pb.at(0);
    EXPECT_EQ(k.shape_a, &a.body);
    EXPECT_EQ(k.shape_b, &b.body);
    EXPECT_NEAR(k.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(depth_of(k), 0.1f, 1e-5f);
    // Overlapping wholly in line: each of a's children meets each of b's that is within reach.
    PairBench all;
    TwoSpheres c(v3(0, 0.5f, 0), 0.5f, 0.5f);
    EXPECT_EQ(collide_complex_complex(all.work, &a.body, &c.body, all.out), 1);
    // Matching children are 0.5 apart, under the radius sum of 1, but crossed ones are about 2.06
    // apart, so two of the four pairs touch.
    EXPECT_EQ(all.out.count, 2u);
}

TEST(CompoundPairs, TheCollisionPassReachesTheCompoundRoutines) {
    physics_test::SceneFixture f;
    cphys_rigid_box box;
    make_box(box, v3(2, 1, 2), v3(0, 0, 0));
    TwoSpheres c(v3(0, 1.4f, 0), 0.5f, 0.5f);
    // The box goes in first because the collide call below names it by list index 0.
    ASSERT_EQ(f.scene.add_shape(&box), 0);
    ASSERT_EQ(f.scene.add_shape(&c.body), 0);
    f.scene.gravity_dir = v3(0, -1, 0);
    EXPECT_EQ(box.collide(0, &f.scene.lists), 1);
    ASSERT_EQ(f.contacts.count, 2u);
    EXPECT_EQ(f.contacts.entries[0].shape_b, &c.body);
    EXPECT_EQ(f.contacts.entries[0].contact_flags, kContactAbove);  // the compound lies above the box
}

}  // namespace
