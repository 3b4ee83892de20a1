#include <gtest/gtest.h>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

TEST(SpherePairs, UnitSpheresTouchOnlyWhenStrictlyCloser) {
    struct Case {
        float apart;
        int contacts;
    };
    for (const Case& c : {Case{2.0f, 0}, Case{1.99f, 1}, Case{0.0f, 0}}) {
        PairBench pb;
        cphys_rigid_sphere a, b;
        make_sphere(a, 1.0f, v3(c.apart, 0, 0));
        make_sphere(b, 1.0f, v3(0, 0, 0));
        EXPECT_EQ(pb.run(collide_sphere_sphere, &a, &b), c.contacts) << c.apart;
        ASSERT_EQ(pb.out.count, uint64_t(c.contacts));
        if (c.contacts == 0) continue;
        const cphys_contact& k = pb.at(0);
        EXPECT_FLOAT_EQ(k.normal.x, 1.0f);  // from B towards A
        EXPECT_FLOAT_EQ(k.weight(), 1.0f);
        EXPECT_NEAR(depth_of(k), 0.01f, 1e-5f);
        EXPECT_NEAR(k.point_b.x - k.point_a.x, 0.01f, 1e-5f);  // 0.01 x normal
        EXPECT_EQ(k.shape_a, &a);
        EXPECT_EQ(k.shape_b, &b);
        EXPECT_NEAR(k.material_a.combined.bounce, 1.5f, 1e-6f);
        EXPECT_EQ(k.scene, &pb.scene);
    }
}

TEST(SpherePairs, SweptSpheresOverlappingNowUseTheirStartingCentres) {
    PairBench pb;
    cphys_rigid_sphere a, b;
    make_sphere(a, 0.5f, v3(0.3f, 0, 0));
    make_sphere(b, 0.5f, v3(0, 0, 0));
    a.flags |= kBodyFast;
    a.previous_centre = v3(3, 0.2f, 0);  // far apart at the start of the step
    b.previous_centre = v3(0, 0.2f, 0);
    ASSERT_EQ(pb.run(collide_sphere_sphere, &a, &b), 1);
    const cphys_contact& k = pb.at(0);
    EXPECT_FLOAT_EQ(k.normal.x, 1.0f);
    EXPECT_NEAR(k.point_a.x, 2.5f, 1e-6f);
    EXPECT_NEAR(k.point_b.x, 0.5f, 1e-6f);
    EXPECT_NEAR(k.point_a.y, 0.2f, 1e-6f);
}

TEST(SpherePairs, SweptSpheresThatPassedThroughEachOtherTouchAtTheFirstMoment) {
    PairBench pb;
    cphys_rigid_sphere a, b;
    make_sphere(a, 0.5f, v3(-3, 0, 0));  // moved from +3 to -3 through B
    make_sphere(b, 0.5f, v3(0, 0, 0));
    a.previous_centre = v3(3, 0, 0);
    b.flags |= kBodyFast;
    ASSERT_EQ(pb.run(collide_sphere_sphere, &a, &b), 1);
    const cphys_contact& k = pb.at(0);
    EXPECT_NEAR(k.normal.x, 1.0f, 1e-6f);  // A was on the +x side when they met
    EXPECT_NEAR(k.point_a.x, 0.5f, 1e-5f);
    EXPECT_NEAR(k.point_b.x, 0.5f, 1e-5f);
    // Moving apart, or not moving: no contact.
    PairBench pb2;
    a.previous_centre = v3(-2, 0, 0);
    EXPECT_EQ(pb2.run(collide_sphere_sphere, &a, &b), 0);
    a.previous_centre = v3(-3, 0, 0);
    EXPECT_EQ(pb2.run(collide_sphere_sphere, &a, &b), 0);
}

// Approaching fast but still apart when the step ends: they would only meet in a later step.
TEST(SpherePairs, SweptSpheresThatMeetOnlyAfterTheStepGiveNothing) {
    PairBench pb;
    cphys_rigid_sphere a, b;
    make_sphere(a, 0.5f, v3(3, 0, 0));  // moved from +5 to +3; touching would take it to +1
    make_sphere(b, 0.5f, v3(0, 0, 0));
    a.previous_centre = v3(5, 0, 0);
    a.flags |= kBodyFast;
    EXPECT_EQ(pb.run(collide_sphere_sphere, &a, &b), 0);
    EXPECT_EQ(pb.out.count, 0u);
}

TEST(SpherePairs, BoxSphereFromTheFaceAndNothingFromInside) {
    PairBench pb;
    cphys_rigid_box box;
    cphys_rigid_sphere s;
    make_box(box, v3(1, 1, 1), v3(0, 0, 0));
    make_sphere(s, 0.5f, v3(0.2f, 1.4f, 0));
    ASSERT_EQ(pb.run(collide_box_sphere, &box, &s), 1);
    const cphys_contact& k = pb.at(0);
    EXPECT_NEAR(k.normal.y, -1.0f, 1e-6f);  // from the sphere into the box
    EXPECT_NEAR(k.point_a.y, 1.0f, 1e-6f);
    EXPECT_NEAR(k.point_a.x, 0.2f, 1e-6f);
    EXPECT_NEAR(depth_of(k), 0.1f, 1e-5f);
    EXPECT_EQ(k.contact_flags, kContactAbove);  // the sphere lies above the box

    PairBench inside;
    place(s, v3(0.2f, 0.3f, 0));
    EXPECT_EQ(inside.run(collide_box_sphere, &box, &s), 0);
    // A turned box: the sphere near an edge gets the edge point.
    PairBench edge;
    place(box, v3(0, 0, 0), turn(v3(0, 0, 1), 0.7853982f));
    place(s, v3(0, 1.414f + 0.3f, 0));
    ASSERT_EQ(edge.run(collide_box_sphere, &box, &s), 1);
    EXPECT_NEAR(edge.at(0).point_a.y, 1.4142135f, 1e-4f);
    EXPECT_NEAR(edge.at(0).normal.y, -1.0f, 1e-5f);
}

TEST(SpherePairs, CapsuleSphereAndTheSphereOnTheSegment) {
    PairBench pb;
    cphys_rigid_capsule cap;
    cphys_rigid_sphere s;
    make_capsule(cap, 0.5f, 2.0f, v3(0, 0, 0));  // segment y in [-1, 1]
    make_sphere(s, 0.5f, v3(0.9f, 0.5f, 0));
    ASSERT_EQ(pb.run(collide_capsule_sphere, &cap, &s), 1);
    const cphys_contact& k = pb.at(0);
    EXPECT_NEAR(k.normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(k.point_a.x, 0.5f, 1e-6f);
    EXPECT_NEAR(k.point_b.x, 0.4f, 1e-6f);
    EXPECT_NEAR(depth_of(k), 0.1f, 1e-5f);
    // Beyond the end cap.
    PairBench end;
    place(s, v3(0, 1.9f, 0));
    ASSERT_EQ(end.run(collide_capsule_sphere, &cap, &s), 1);
    EXPECT_NEAR(end.at(0).normal.y, -1.0f, 1e-6f);
    // The sphere's centre on the segment: no usable normal, no contact.
    PairBench on;
    place(s, v3(0, 0.5f, 0));
    EXPECT_EQ(on.run(collide_capsule_sphere, &cap, &s), 0);
    EXPECT_EQ(on.out.count, 0u);
}

TEST(SpherePairs, ConvexSphereTakesTheDeepestFeature) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_sphere s;
    make_cube_hull(hull, 1.0f, v3(0, 0, 0));
    make_sphere(s, 0.5f, v3(0.3f, 1.3f, 0.2f));
    ASSERT_EQ(pb.run(collide_convex_sphere, &hull, &s), 1);
    EXPECT_NEAR(pb.at(0).normal.y, -1.0f, 1e-5f);
    EXPECT_NEAR(depth_of(pb.at(0)), 0.2f, 1e-5f);
    EXPECT_NEAR(pb.at(0).point_a.y, 1.0f, 1e-5f);
    // Near the edge between the top and the +x face: the edge point, normal from the centre to it.
    PairBench edge;
    place(s, v3(1.2f, 1.2f, 0));
    ASSERT_EQ(edge.run(collide_convex_sphere, &hull, &s), 1);
    EXPECT_NEAR(edge.at(0).normal.x, -0.7071068f, 1e-4f);
    EXPECT_NEAR(edge.at(0).normal.y, -0.7071068f, 1e-4f);
    EXPECT_NEAR(edge.at(0).point_a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(edge.at(0).point_a.y, 1.0f, 1e-5f);
    // Inside the hull: behind every face, nothing.
    PairBench inside;
    place(s, v3(0.2f, 0.3f, 0));
    EXPECT_EQ(inside.run(collide_convex_sphere, &hull, &s), 0);
}

}  // namespace
