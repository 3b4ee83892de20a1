#include <gtest/gtest.h>

#include "engine/physics/narrow_geometry.h"
#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

TEST(ConvexBox, BoxRestingOnALargeHullFace) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_box box;
    make_cube_hull(hull, 2.0f, v3(0, 0, 0));
    make_box(box, v3(0.5f, 0.5f, 0.5f), v3(0.3f, 2.4f, -0.2f));  // 0.1 into the hull's top face
    const int n = pb.run(collide_convex_box, &hull, &box);
    ASSERT_GE(n, 4);
    ASSERT_EQ(pb.out.count, uint64_t(n));
    int corners = 0;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        EXPECT_FLOAT_EQ(k.weight(), 1.0f / float(n));
        if (k.shape_a != &box) continue;
        ++corners;
        EXPECT_NEAR(k.normal.y, 1.0f, 1e-5f);  // the hull face's normal
        EXPECT_NEAR(k.point_a.y, 1.9f, 1e-5f);
        EXPECT_NEAR(k.point_b.y, 2.0f, 1e-5f);
    }
    EXPECT_EQ(corners, 4);
}

TEST(ConvexBox, OffCentreHullIsJudgedByItsExtentTowardsTheBox) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_box box;
    make_cube_hull(hull, 1.0f, v3(0, 0, 0));
    // Move the hull's vertices so that all lie above its centre (y from 0.5 to 2.5).
    for (uint32_t i = 0; i < hull.vertex_count; ++i) hull.vertices[i].y += 1.5f;
    hull.box_half = v3(1, 1, 1);
    hull.box_centre = v3(0, 1.5f, 0);
    hull.centre.w = 3.0f;
    make_box(box, v3(1, 0.5f, 1), v3(0, 2.9f, 0));  // bottom face at 2.4, inside the moved hull
    EXPECT_GT(pb.run(collide_convex_box, &hull, &box), 0);
    PairBench none;
    place(box, v3(0, 3.1f, 0));  // bottom face at 2.6, above the hull
    EXPECT_EQ(none.run(collide_convex_box, &hull, &box), 0);
}

TEST(ConvexBox, CoincidentCentresGiveNothing) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_box box;
    make_cube_hull(hull, 1.0f, v3(1, 2, 3));
    make_box(box, v3(0.5f, 0.5f, 0.5f), v3(1, 2, 3));
    EXPECT_EQ(pb.run(collide_convex_box, &hull, &box), 0);
}

TEST(ConvexConvex, SmallHullSinkingIntoALargeFace) {
    PairBench pb;
    cphys_rigid_convex big, small;
    make_cube_hull(big, 2.0f, v3(0, 0, 0));
    make_cube_hull(small, 0.5f, v3(0.2f, 2.4f, 0.1f));
    const int n = pb.run(collide_convex_convex, &big, &small);
    ASSERT_GE(n, 4);
    int sunk = 0;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        EXPECT_FLOAT_EQ(k.weight(), 1.0f / float(n));
        if (k.shape_a == &small && std::fabs(k.normal.y - 1.0f) < 1e-5f) {
            ++sunk;
            EXPECT_NEAR(k.point_a.y, 1.9f, 1e-5f);
            EXPECT_NEAR(k.point_b.y, 2.0f, 1e-5f);
            EXPECT_EQ(k.contact_flags, kContactBelow);  // the big hull lies below the small one
        }
    }
    EXPECT_EQ(sunk, 4);
}

TEST(ConvexConvex, TurnedCubesFaceToFaceMeetByEdgesAndAFaceCentre) {
    PairBench pb;
    cphys_rigid_convex a, b;
    make_cube_hull(a, 1.0f, v3(0, 0, 0));
    make_cube_hull(b, 1.0f, v3(0, 1.95f, 0), turn(v3(0, 1, 0), 0.7853982f));
    EXPECT_EQ(hull_vertex_inside(a, b), 0);
    EXPECT_EQ(hull_edge_crosses(a, b), 1);
    const int n = pb.run(collide_convex_convex, &a, &b);
    ASSERT_GT(n, 1);
    int edges = 0, centres = 0;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& k = pb.at(i);
        if (std::fabs(k.point_a.x) < 1e-5f && std::fabs(k.point_a.z) < 1e-5f) ++centres;
        else ++edges;
        const float up = k.shape_a == &a ? -k.normal.y : k.normal.y;  // the normal pushes A down, B up
        EXPECT_GT(up, 0.0f) << i;
    }
    EXPECT_EQ(centres, 1);
    EXPECT_GT(edges, 0);
}

TEST(ConvexConvex, ApartAlongTheLineOfCentresOrCoincident) {
    cphys_rigid_convex a, b;
    make_cube_hull(a, 1.0f, v3(0, 0, 0));
    make_cube_hull(b, 1.0f, v3(2.05f, 0.3f, 0));  // bounding spheres overlap, extents do not
    PairBench pb;
    EXPECT_EQ(pb.run(collide_convex_convex, &a, &b), 0);
    place(b, v3(0, 0, 0));
    EXPECT_EQ(pb.run(collide_convex_convex, &a, &b), 0);
    EXPECT_EQ(pb.out.count, 0u);
}

TEST(ConvexCapsule, LyingAcrossTheTopFaceGivesTwoFaceContacts) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_capsule cap;
    make_cube_hull(hull, 1.0f, v3(0, 0, 0));
    make_capsule(cap, 0.25f, 1.0f, v3(0.1f, 1.2f, 0.2f), turn(v3(0, 0, 1), 1.5707964f));
    ASSERT_EQ(pb.run(collide_convex_capsule, &hull, &cap), 2);
    for (int i = 0; i < 2; ++i) {
        const cphys_contact& k = pb.at(i);
        EXPECT_FLOAT_EQ(k.weight(), 0.5f);
        EXPECT_NEAR(k.normal.y, -1.0f, 1e-5f);
        EXPECT_NEAR(k.point_a.y, 1.0f, 1e-5f);
        EXPECT_NEAR(k.point_b.y, 0.95f, 1e-5f);
        EXPECT_EQ(k.shape_a, &hull);
    }
}

// Lying on the face within rounding, both ends touch; tipped clearly off parallel, only the lower end does.
TEST(ConvexCapsule, OnlyACapsuleParallelToAFaceTestsBothEnds) {
    struct Case {
        float angle;  // turn about z from upright
        int contacts;
        float first_x;  // where the first face contact's foot lies
    };
    const Case cases[] = {{1.5707964f, 2, 0.6f}, {1.5707964f - 0.05f, 1, 0.6f}, {1.5707964f + 0.05f, 1, -0.4f}};
    for (const Case& c : cases) {
        PairBench pb;
        cphys_rigid_convex hull;
        cphys_rigid_capsule cap;
        make_cube_hull(hull, 1.0f, v3(0, 0, 0));
        make_capsule(cap, 0.25f, 1.0f, v3(0.1f, 1.2f, 0.2f), turn(v3(0, 0, 1), c.angle));
        ASSERT_EQ(pb.run(collide_convex_capsule, &hull, &cap), c.contacts) << c.angle;
        EXPECT_NEAR(pb.at(0).point_a.x, c.first_x, 2e-3f) << c.angle;
        EXPECT_NEAR(pb.at(0).point_a.y, 1.0f, 1e-5f) << c.angle;
        EXPECT_NEAR(pb.at(0).normal.y, -1.0f, 1e-5f) << c.angle;
    }
}

TEST(ConvexCapsule, StandingOnAFaceAndPokedByAVertex) {
    cphys_rigid_convex hull;
    cphys_rigid_capsule cap;
    make_cube_hull(hull, 1.0f, v3(0, 0, 0));
    {
        PairBench pb;
        make_capsule(cap, 0.25f, 1.0f, v3(0.2f, 1.7f, 0.2f));
        ASSERT_EQ(pb.run(collide_convex_capsule, &hull, &cap), 1);
        EXPECT_NEAR(pb.at(0).point_b.y, 0.95f, 1e-5f);
        EXPECT_FLOAT_EQ(pb.at(0).weight(), 1.0f);
    }
    {
        PairBench pb;  // a corner of the hull pokes into the capsule's side
        place(cap, v3(1.0f + 0.15f, 0.5f, 1.0f + 0.15f));
        ASSERT_GE(pb.run(collide_convex_capsule, &hull, &cap), 1);
        const cphys_contact& k = pb.at(0);
        EXPECT_NEAR(k.point_a.x, 1.0f, 1e-5f);
        EXPECT_NEAR(k.point_a.z, 1.0f, 1e-5f);
        EXPECT_NEAR(k.normal.x, -0.7071068f, 1e-4f);  // from the axis towards the vertex
        EXPECT_NEAR(k.normal.z, -0.7071068f, 1e-4f);
    }
    {
        PairBench pb;  // coincident centres
        place(cap, v3(0, 0, 0));
        EXPECT_EQ(pb.run(collide_convex_capsule, &hull, &cap), 0);
    }
}

}  // namespace
