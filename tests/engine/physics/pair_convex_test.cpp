#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/narrow_geometry.h"
#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

// The scene's collision pass of `first` against one later body in the list: the pass picks the pair routine
// for the two kinds and prepares the work record. The contacts land in pb.out.
void pass_pair(PairBench& pb, cphys_rigid_dynamic& first, cphys_shape& second) {
    cphys_shape* items[2] = {&first, &second};
    cphys_shape_array bodies;
    bodies.items = items;
    bodies.count = bodies.capacity = 2;
    cphys_collide_lists lists;
    lists.bodies = &bodies;
    lists.contacts = &pb.out;
    first.scene = &pb.scene;
    collide_body(first, 0, &lists);
    first.scene = nullptr;
}

// A hull from world-space vertices and outward-wound triangles, placed at its vertex centroid so that its
// vertices land where they were given.
void make_hull(cphys_rigid_convex& h, const std::vector<vec4>& world, const std::vector<uint16_t>& triangles) {
    std::vector<float> v;
    vec4 centroid{};
    for (const vec4& p : world) {
        v.insert(v.end(), {p.x, p.y, p.z});
        centroid = centroid + p;
    }
    centroid = centroid * (1.0f / float(world.size()));
    ASSERT_EQ(h.build_convex_triangles(v.data(), uint32_t(world.size()), 12, triangles.data(),
                                       uint32_t(triangles.size()), mat(0.5f, 0.5f)),
              0);
    place(h, centroid);
    for (size_t i = 0; i < world.size(); ++i) ASSERT_NEAR(ct::distance_sq(h.vertices[i], world[i]), 0.0f, 1e-10f);
}

// A tetrahedron whose base triangle (vertices 0-2, heights y0-y2) lies under its apex (vertex 3, at 1.5).
void make_base_down_tetrahedron(cphys_rigid_convex& h, float y0, float y1, float y2) {
    make_hull(h, {v3(1, y0, 0), v3(-0.5f, y1, 0.8660254f), v3(-0.5f, y2, -0.8660254f), v3(0, 1.5f, 0)},
              {0, 1, 2, 3, 1, 0, 3, 2, 1, 3, 0, 2});
}

// The kinds of convex-box contact, told apart by their shapes and by where point_a lies on the hull.
struct ConvexBoxKinds {
    int vertex = 0, corner = 0, edge = 0, centre = 0;
    const cphys_contact* centre_contact = nullptr;
};
ConvexBoxKinds sort_convex_box(const PairBench& pb, const cphys_rigid_convex& hull, const cphys_rigid_box& box) {
    ConvexBoxKinds k;
    for (uint64_t i = 0; i < pb.out.count; ++i) {
        const cphys_contact& c = pb.at(i);
        if (c.shape_a == &box) {
            ++k.corner;
            continue;
        }
        bool at_vertex = false, at_centre = false;
        for (uint32_t v = 0; v < hull.vertex_count; ++v)
            at_vertex |= ct::distance_sq(c.point_a, hull.vertices[v]) < 1e-10f;
        for (uint32_t f = 0; f < hull.face_count; ++f) {
            vec4 z{};
            if (hull_face_centre(hull, f, &z)) at_centre |= ct::distance_sq(c.point_a, z) < 1e-10f;
        }
        if (at_vertex) ++k.vertex;
        else if (at_centre) ++k.centre, k.centre_contact = &c;
        else ++k.edge;
    }
    return k;
}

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

// A tetrahedron standing on a box's top face on its base, one base vertex 0.05 in and the other two 0.01 clear:
// that vertex gives the one vertex contact, and with so few vertex contacts the base's centre (0.01 in) gives
// the face-centre contact. Both have the top face's normal and their foot on the top face.
TEST(ConvexBox, TetrahedronWithOneVertexInGetsItAndItsBaseCentre) {
    PairBench pb;
    cphys_rigid_convex hull;
    cphys_rigid_box box;
    make_base_down_tetrahedron(hull, 0.45f, 0.51f, 0.51f);
    make_box(box, v3(2, 0.5f, 2), v3(0, 0, 0));
    pass_pair(pb, hull, box);
    ASSERT_EQ(pb.out.count, 2u);
    const cphys_contact& v = pb.at(0);
    const cphys_contact& z = pb.at(1);
    for (const cphys_contact* c : {&v, &z}) {
        EXPECT_EQ(c->shape_a, &hull);
        EXPECT_EQ(c->shape_b, &box);
        EXPECT_NEAR(c->normal.y, 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c->weight(), 0.5f);
        EXPECT_NEAR(c->point_b.y, 0.5f, 1e-6f);
        EXPECT_NEAR(c->point_b.x, c->point_a.x, 1e-6f);  // straight down the push
        EXPECT_NEAR(c->point_b.z, c->point_a.z, 1e-6f);
    }
    EXPECT_NEAR(ct::distance_sq(v.point_a, v3(1, 0.45f, 0)), 0.0f, 1e-10f);
    EXPECT_NEAR(ct::distance_sq(z.point_a, v3(0, 0.49f, 0)), 0.0f, 1e-10f);
}

// The face-centre contact comes only with fewer than three vertex contacts or with one to three corner
// contacts. The hexagonal prism has a box's bottom corner in its top face and three of its top vertices in the
// box's bottom face.
TEST(ConvexBox, FaceCentreContactOnlyWithFewVertexOrSomeCornerContacts) {
    enum Setup { kBoxOnLargeHull, kSmallHullOnBox, kBoxCornerInPrism };
    struct Row {
        Setup setup;
        int vertex, corner, centre;
        float centre_normal_y, centre_b_y;
    };
    const Row rows[] = {
        {kBoxOnLargeHull, 0, 4, 1, -1.0f, 1.9f},
        {kSmallHullOnBox, 4, 0, 0, 0, 0},
        {kBoxCornerInPrism, 3, 1, 1, -1.0f, 0.95f},
    };
    for (const Row& r : rows) {
        PairBench pb;
        cphys_rigid_convex hull;
        cphys_rigid_box box;
        switch (r.setup) {
            case kBoxOnLargeHull:
                make_cube_hull(hull, 2.0f, v3(0, 0, 0));
                make_box(box, v3(0.5f, 0.5f, 0.5f), v3(0.3f, 2.4f, -0.2f));
                break;
            case kSmallHullOnBox:
                make_cube_hull(hull, 0.5f, v3(0.2f, 0.95f, 0.1f));
                make_box(box, v3(2, 0.5f, 2), v3(0, 0, 0));
                break;
            case kBoxCornerInPrism:
                ASSERT_EQ(hull.build_cylinder(6, 1.0f, 2.0f, mat(0.5f, 0.5f)), 0);
                place(hull, v3(0, 0, 0));
                // Turned by 45 degrees about y, so that its corners point along x and z: one bottom corner
                // lies at (0, 0.95, 0.5).
                make_box(box, v3(1, 0.5f, 1), v3(0, 1.45f, 0.5f - 1.4142135f), turn(v3(0, 1, 0), 0.7853982f));
                break;
        }
        pass_pair(pb, hull, box);
        const ConvexBoxKinds k = sort_convex_box(pb, hull, box);
        EXPECT_EQ(k.vertex, r.vertex) << r.setup;
        EXPECT_EQ(k.corner, r.corner) << r.setup;
        ASSERT_EQ(k.centre, r.centre) << r.setup;
        for (uint64_t i = 0; i < pb.out.count; ++i) EXPECT_FLOAT_EQ(pb.at(i).weight(), 1.0f / float(pb.out.count));
        if (k.centre_contact == nullptr) continue;
        EXPECT_EQ(k.centre_contact->shape_b, &box);
        EXPECT_NEAR(k.centre_contact->normal.y, r.centre_normal_y, 1e-5f) << r.setup;  // the box face's normal
        EXPECT_NEAR(k.centre_contact->point_b.y, r.centre_b_y, 1e-5f) << r.setup;     // on that face
    }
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

// A capsule along z whose axis runs just over the cube's top face and out over its front top edge. Within 2^-8
// of the edge (|w|^2 within 2^-16) the edge gives no contact and the edge step ends; the face step still runs,
// and the end over the top face gives its face contact. A little higher the edge gives its contact first.
// Tipped to pass 0.002 over whichever top edge along x comes first in edge order and 0.1 over the other, the
// later edge is never reached: the ended edge step leaves the pair without contacts.
TEST(ConvexCapsule, EdgeAtTheAxisEndsTheEdgeStepAndTheFaceStepRuns) {
    cphys_rigid_convex hull;
    make_cube_hull(hull, 1.0f, v3(0, 0, 0));
    // +1 when the top front edge (y = 1, z = 1) comes before the top back edge in edge order, else -1.
    int front = -1, back = -1;
    for (uint32_t i = 0; i < hull.edge_count; ++i) {
        const vec4 p = hull.vertices[hull.edges[i].a], q = hull.vertices[hull.edges[i].b];
        if (std::fabs(p.y - 1) > 1e-5f || std::fabs(q.y - 1) > 1e-5f || std::fabs(p.z - q.z) > 1e-5f) continue;
        (p.z > 0 ? front : back) = int(i);
    }
    ASSERT_GE(front, 0);
    ASSERT_GE(back, 0);
    const float first_side = front < back ? 1.0f : -1.0f;

    struct Row {
        float over_first, over_other;  // the axis's height over the top face above the two top edges
        float centre_z, half_length;
        int contacts;
        bool edge_first;  // the first contact is the crossed edge's
    };
    const Row rows[] = {
        {0.002f, 0.002f, 0.9f, 0.8f, 1, false},
        {0.01f, 0.01f, 0.9f, 0.8f, 2, true},
        {0.002f, 0.1f, 0.0f, 1.3f, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.over_first);
        // The axis goes through (0.2, 1 + over_first, side) and (0.2, 1 + over_other, -side).
        const float side = r.over_first == r.over_other ? 1.0f : first_side;
        const vec4 dir = v3(0, r.over_first - r.over_other, 2.0f * side);
        const float angle = std::atan2(dir.z, dir.y);  // the capsule's own y axis turned about x onto dir
        const float y_at = 1.0f + r.over_first + (r.over_other - r.over_first) * (1.0f - r.centre_z) * 0.5f;
        cphys_rigid_capsule cap;
        make_capsule(cap, 0.25f, 2.0f * r.half_length, v3(0.2f, y_at, r.centre_z * side), turn(v3(1, 0, 0), angle));
        PairBench pb;
        pass_pair(pb, hull, cap);
        ASSERT_EQ(pb.out.count, uint64_t(r.contacts));
        for (int i = 0; i < r.contacts; ++i) {
            const cphys_contact& k = pb.at(i);
            EXPECT_NEAR(k.normal.y, -1.0f, 1e-4f) << i;
            EXPECT_NEAR(k.point_b.y, k.point_a.y + r.over_first - 0.25f, 1e-4f) << i;
            const bool on_edge = std::fabs(k.point_a.z - 1.0f) < 1e-4f;
            EXPECT_EQ(on_edge, r.edge_first && i == 0) << i;
            if (!on_edge) {
                EXPECT_NEAR(k.point_a.z, r.centre_z - r.half_length, 1e-4f) << i;  // the back end's foot
            }
        }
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
