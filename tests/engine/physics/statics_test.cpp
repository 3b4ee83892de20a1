// The static-polygon routines of spheres and compounds, and their dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/statics_common.h"
#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using pair_test::PairBench;
using pair_test::v3;

constexpr uint32_t kAllEdges = 0xF0000000u;

// Static polygons of a floor at height y (normal +y), with their bounds filled as the world's gather does.
struct StaticSet {
    std::vector<std::unique_ptr<cphys_shape>> owned;
    std::vector<cphys_shape*> items;
    cphys_shape_array array;

    cphys_static_quad* quad(float y, float half, const vec4& at = v3(0, 0, 0), uint32_t edges = kAllEdges) {
        auto q = std::make_unique<cphys_static_quad>();
        q->normal = v3(0, 1, 0);
        q->corner[0] = at + v3(-half, y, half);
        q->corner[1] = at + v3(half, y, half);
        q->corner[2] = at + v3(half, y, -half);
        q->corner[3] = at + v3(-half, y, -half);
        q->bounds_centre = at + v3(0, y, 0);
        q->bounds_half = v3(half, 0, half);
        q->flags = edges;
        q->material = vec4{0.2f, 0.6f, 0.9f, 0};
        return add(std::move(q));
    }
    cphys_static_triangle* triangle(float y, float half) {
        auto t = std::make_unique<cphys_static_triangle>();
        t->normal = v3(0, 1, 0);
        t->corner[0] = v3(-half, y, half);
        t->corner[1] = v3(half, y, half);
        t->corner[2] = v3(0, y, -half);
        t->bounds_centre = v3(0, y, 0);
        t->bounds_half = v3(half, 0, half);
        t->flags = kAllEdges;
        return add(std::move(t));
    }
    cphys_static_plane* plane(float y) {
        auto p = std::make_unique<cphys_static_plane>();
        p->normal = v3(0, 1, 0);
        p->point = v3(0, y, 0);
        return add(std::move(p));
    }
    template <typename T>
    T* add(std::unique_ptr<T> s) {
        T* raw = s.get();
        owned.push_back(std::move(s));
        items.push_back(raw);
        array.items = items.data();
        array.count = array.capacity = items.size();
        return raw;
    }
};

struct SphereCase {
    cphys_rigid_sphere body;
    phys::cswsphere g{};
    SphereCase(float r, const vec4& from, const vec4& to) {
        body.build_sphere(r, pair_test::mat(0.5f, 0.5f));
        body.place(to, v3(0, 0, 0));
        g.centre = vec4{to.x, to.y, to.z, r};
        g.previous_centre = from;
    }
    int run(PairBench& b, StaticSet& s) {
        b.work.material_a.address = &body.material;
        b.work.material_b = nullptr;
        return collide_sphere_statics(b.work, &body, &g, s.array, b.out);
    }
};

// A sphere resting 0.9 r above each kind of floor: one contact, normal +y, depth 0.1 r.
TEST(SphereStatics, RestingSphereGetsOneContactPerKind) {
    for (int kind = 0; kind < 3; ++kind) {
        StaticSet s;
        cphys_shape* floor = kind == 0 ? static_cast<cphys_shape*>(s.quad(0, 5))
                             : kind == 1 ? static_cast<cphys_shape*>(s.triangle(0, 5))
                                         : static_cast<cphys_shape*>(s.plane(0));
        PairBench b;
        SphereCase sc(2.0f, v3(0, 1.8f, 0), v3(0, 1.8f, 0));
        ASSERT_EQ(sc.run(b, s), 1) << kind;
        ASSERT_EQ(b.out.count, 1u);
        const cphys_contact& c = b.at(0);
        EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
        EXPECT_FLOAT_EQ(c.normal.w, 1.0f);
        EXPECT_NEAR(pair_test::depth_of(c), 0.2f, 1e-5f) << kind;
        EXPECT_EQ(c.shape_a, &sc.body);
        EXPECT_EQ(c.shape_b, floor);
        EXPECT_NE(c.contact_flags & kContactFlagBody, 0u);
        EXPECT_EQ(c.contact_flags & (kContactBelow | kContactAbove), 0u);
        EXPECT_FLOAT_EQ(c.material_a.combined.bounce, 1.0f + (0.5f + floor->material.x) * 0.5f);
    }
}

TEST(SphereStatics, StartBehindOrOnThePlaneGivesNothing) {
    for (float start : {-0.5f, 0.0f, 1.0f / 131072.0f}) {
        StaticSet s;
        s.quad(0, 5);
        s.plane(0);
        PairBench b;
        SphereCase sc(1.0f, v3(0, start, 0), v3(0, 0.5f, 0));
        EXPECT_EQ(sc.run(b, s), 0) << start;
        EXPECT_EQ(b.out.count, 0u);
    }
}

// A fast sphere passing through the plane within one step: the contact is made at the touching position and
// its normal is the plane's, not the backward c - Q of the tunnelled centre.
TEST(SphereStatics, TunnelledSphereTakesThePlaneNormal) {
    for (int kind = 0; kind < 2; ++kind) {
        StaticSet s;
        if (kind == 0) s.quad(0, 5); else s.plane(0);
        PairBench b;
        SphereCase sc(1.0f, v3(0.5f, 5, 0), v3(0.5f, -1, 0));
        ASSERT_EQ(sc.run(b, s), 1) << kind;
        const cphys_contact& c = b.at(0);
        EXPECT_FLOAT_EQ(c.normal.x, 0.0f);
        EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
        EXPECT_NEAR(c.point_b.y, 0.0f, 1e-6f);
        EXPECT_NEAR(c.point_a.y, -2.0f, 1e-6f);
    }
}

// A sphere that crosses the plane is tested one hundredth of its step past where its surface reaches the plane:
// there it grazes the quad's edge, though at the reaching point itself it would still be clear.
TEST(SphereStatics, CrossingSphereIsTestedJustPastWhereItReachesThePlane) {
    StaticSet s;
    s.quad(0, 2);
    PairBench b;
    // Reaches the plane at a quarter of the step, 0.02 outside the edge x = -2; 0.01 outside a hundredth later.
    SphereCase sc(0.5f, v3(-2.27f, 1.0f, 0), v3(-1.27f, -1.0f, 0));
    EXPECT_EQ(sc.run(b, s), 1);
}

TEST(SphereStatics, DisabledEdgeAndFarBoundsSkipTheQuad) {
    struct Row { uint32_t edges; vec4 quad_at; vec4 sphere_at; int expect; };
    const Row rows[] = {
        {kAllEdges, v3(0, 0, 0), v3(0, 0.5f, 2.3f), 1},
        {kAllEdges & ~(1u << 28), v3(0, 0, 0), v3(0, 0.5f, 2.3f), 0},  // the sphere lies off edge 0 (V0-V1, at +z)
        {kAllEdges & ~(1u << 29), v3(0, 0, 0), v3(0, 0.5f, 2.3f), 1},
        // Edge 0 through the origin: the disabled edge's closest point is the origin itself.
        {kAllEdges & ~(1u << 28), v3(0, 0, -2), v3(0, 0.5f, 0.3f), 0},
        // Within r of the plane but farther than r from the edge's closest point.
        {kAllEdges, v3(0, 0, -2), v3(0, 0.5f, 0.95f), 0},
        {kAllEdges, v3(0, 0, -2), v3(0, 0.5f, 0.8f), 1},
    };
    for (const Row& r : rows) {
        StaticSet s;
        s.quad(0, 2, r.quad_at, r.edges);
        PairBench b;
        SphereCase sc(1.0f, r.sphere_at, r.sphere_at);
        EXPECT_EQ(sc.run(b, s), r.expect) << std::hex << r.edges << std::dec << " at z " << r.sphere_at.z;
    }
    // Bounds that do not hold the sphere (enlarged by r) skip the quad whatever its corners say.
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 2);
    q->bounds_centre = v3(10, 0, 0);
    PairBench b;
    SphereCase sc(1.0f, v3(0, 0.5f, 0), v3(0, 0.5f, 0));
    EXPECT_EQ(sc.run(b, s), 0);
}

TEST(SphereStatics, DeepestPolygonWinsAndLaterOneOnTies) {
    {
        StaticSet s;
        s.quad(0, 5);
        cphys_static_quad* later = s.quad(0, 5);
        PairBench b;
        SphereCase sc(1.0f, v3(0, 0.9f, 0), v3(0, 0.9f, 0));
        ASSERT_EQ(sc.run(b, s), 1);
        EXPECT_EQ(b.at(0).shape_b, later);
    }
    {
        StaticSet s;
        cphys_static_quad* deeper = s.quad(0.2f, 5);
        s.quad(0, 5);
        PairBench b;
        SphereCase sc(1.0f, v3(0, 0.9f, 0), v3(0, 0.9f, 0));
        ASSERT_EQ(sc.run(b, s), 1);
        EXPECT_EQ(b.at(0).shape_b, deeper);
        EXPECT_NEAR(pair_test::depth_of(b.at(0)), 0.3f, 1e-5f);
    }
}

TEST(SphereStatics, GroupMaskFiltersAndFullBufferRefuses) {
    StaticSet s;
    s.quad(0, 5)->collide_group = 0x4;
    PairBench b;
    SphereCase sc(1.0f, v3(0, 0.9f, 0), v3(0, 0.9f, 0));
    sc.body.collide_mask = 0x3;
    EXPECT_EQ(sc.run(b, s), 0);
    sc.body.collide_mask = 0x4;
    PairBench full(0);
    EXPECT_EQ(sc.run(full, s), 0);
    EXPECT_EQ(sc.run(b, s), 1);
}

// A compound of two unit spheres 3 apart.
struct CompoundCase {
    cphys_child_shape k1, k2;
    cphys_rigid_complex body;
    explicit CompoundCase(const vec4& at) {
        const vec4 m = pair_test::mat(0.5f, 0.5f);
        EXPECT_EQ(build_child_sphere(&k1, 1.0f, &m), 0);
        EXPECT_EQ(build_child_sphere(&k2, 1.0f, &m), 0);
        set_child_pose(&k1, v3(-1.5f, 0, 0), vec4{0, 0, 0, 1});
        set_child_pose(&k2, v3(1.5f, 0, 0), vec4{0, 0, 0, 1});
        cphys_child_shape* kids[2] = {&k1, &k2};
        EXPECT_EQ(body.build_compound_with_children(kids, 2, m), 0);
        // Placed twice, so the children's previous centres are where they are now (at rest).
        EXPECT_EQ(body.place(at, v3(0, 0, 0)), 0);
        EXPECT_EQ(body.place(at, v3(0, 0, 0)), 0);
    }
    int run(PairBench& b, StaticSet& s) { return collide_complex_statics(b.work, &body, s.array, b.out); }
};

TEST(CompoundStatics, ChildrenShareTheWeight) {
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    PairBench b;
    CompoundCase cc(v3(0, 0.9f, 0));
    ASSERT_EQ(cc.run(b, s), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.at(i).shape_a, &cc.body);
        EXPECT_EQ(b.at(i).shape_b, q);
        EXPECT_FLOAT_EQ(b.at(i).normal.w, 0.5f);
        EXPECT_FLOAT_EQ(b.at(i).normal.y, 1.0f);
    }
    EXPECT_NEAR(b.at(0).point_a.x, -1.5f, 1e-5f);
    EXPECT_NEAR(b.at(1).point_a.x, 1.5f, 1e-5f);
}

// Children see only the first 16 gathered polygons: of 20 equal floors the 16th is the latest they see.
TEST(CompoundStatics, ChildrenSeeTheFirstSixteen) {
    StaticSet s;
    std::vector<cphys_static_quad*> floors;
    for (int i = 0; i < 20; ++i) floors.push_back(s.quad(0, 5));
    PairBench b;
    CompoundCase cc(v3(0, 0.9f, 0));
    ASSERT_EQ(cc.run(b, s), 2);
    EXPECT_EQ(b.at(0).shape_b, floors[15]);
    EXPECT_EQ(b.at(1).shape_b, floors[15]);
}

TEST(CompoundStatics, FastCompoundCrossingAPlaneGetsOneSweptContact) {
    StaticSet s;
    cphys_static_plane* p = s.plane(0);
    PairBench b;
    CompoundCase cc(v3(0, -0.5f, 0));
    cc.body.previous_position = v3(0, 3, 0);
    cc.body.flags |= kBodyFast;
    ASSERT_EQ(cc.run(b, s), 1);
    ASSERT_EQ(b.out.count, 1u);
    const cphys_contact& c = b.at(0);
    EXPECT_EQ(c.shape_b, p);
    EXPECT_EQ(c.shape_a, &cc.body);
    EXPECT_GT(c.normal.y, 0.99f);
    EXPECT_FLOAT_EQ(c.normal.w, 1.0f);
    EXPECT_NEAR(c.point_b.y, 0.0f, 1e-5f);
    EXPECT_NEAR(c.point_a.y, -0.5f - cc.body.extents.y, 1e-5f);
    // Without the fast flag the children run instead (both spheres reach the plane).
    PairBench slow;
    cc.body.flags &= ~kBodyFast;
    EXPECT_EQ(cc.run(slow, s), 0);  // their centres started below the plane: one-sided, nothing
}

TEST(CompoundStatics, NothingNearGivesNothing) {
    StaticSet s;
    s.quad(0, 5, v3(40, 0, 0));
    s.plane(-10);
    PairBench b;
    CompoundCase cc(v3(0, 0.9f, 0));
    EXPECT_EQ(cc.run(b, s), 0);
    EXPECT_EQ(b.out.count, 0u);
}

// A box body with its geometry moved from `from` to where it was placed.
struct BoxCase {
    cphys_rigid_box body;
    BoxCase(const vec4& half, const vec4& at, const vec4& orient = pair_test::no_turn()) {
        pair_test::make_box(body, half, at, orient);
    }
    int run(PairBench& b, StaticSet& s) {
        b.work.material_a.address = &body.material;
        b.work.material_b = nullptr;
        return collide_box_statics(b.work, &body, static_cast<const phys::cswbox*>(&body), s.array, b.out);
    }
};

TEST(BoxStatics, FlatBoxOnAQuadGetsFourCornerContacts) {
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    PairBench b;
    BoxCase bc(v3(1, 0.5f, 1), v3(0, 0.49f, 0));
    ASSERT_EQ(bc.run(b, s), 4);
    for (int i = 0; i < 4; ++i) {
        const cphys_contact& c = b.at(i);
        EXPECT_EQ(c.shape_a, &bc.body);
        EXPECT_EQ(c.shape_b, q);
        EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
        EXPECT_FLOAT_EQ(c.normal.w, 0.25f);
        EXPECT_NEAR(c.point_a.y, -0.01f, 1e-5f);
        EXPECT_NEAR(c.point_b.y, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(std::fabs(c.point_a.x), 1.0f);
        EXPECT_FLOAT_EQ(c.material_a.combined.bounce, 1.0f + (0.5f + q->material.x) * 0.5f);
    }
    // Lifted clear of the quad: nothing.
    PairBench clear;
    BoxCase up(v3(1, 0.5f, 1), v3(0, 0.51f, 0));
    EXPECT_EQ(up.run(clear, s), 0);
}

TEST(BoxStatics, FastBoxThroughAThinQuadGetsOneSweptContact) {
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    PairBench b;
    BoxCase bc(v3(0.5f, 0.5f, 0.5f), v3(0, -0.4f, 0));
    bc.body.previous_centre = v3(0, 3, 0);
    bc.body.flags |= kBodyFast;
    ASSERT_EQ(bc.run(b, s), 1);
    ASSERT_EQ(b.out.count, 1u);
    const cphys_contact& c = b.at(0);
    EXPECT_EQ(c.shape_b, q);
    EXPECT_FLOAT_EQ(c.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(c.normal.w, 1.0f);
    EXPECT_LT(c.point_a.y, 0.0f);  // on the far side of the quad
    EXPECT_NEAR(c.point_a.y, -0.4f - bc.body.extents.y, 1e-5f);
    EXPECT_NEAR(c.point_b.y, 0.0f, 1e-5f);
}

// A box turned edge-down beside the edge of a step: the quad's edge passes through the box, no corner
// reaches the quad and no quad vertex enters the box, so only an enabled edge gives contacts.
TEST(BoxStatics, EdgeContactsOnlyFromEnabledEdges) {
    const vec4 turned = pair_test::turn(v3(0, 0, 1), 0.78539816f);
    for (uint32_t edges : {kAllEdges, 0u, kAllEdges & ~(1u << 29)}) {
        StaticSet s;
        s.quad(0, 2, v3(0, 0, 0), edges);
        PairBench b;
        BoxCase bc(v3(0.5f, 0.5f, 0.5f), v3(2.2f, 0.5f, 0), turned);
        const int n = bc.run(b, s);
        if (edges == kAllEdges) {
            ASSERT_GE(n, 1);
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(b.at(i).point_b.x, 2.0f, 1e-4f);  // on the quad's edge 1
                EXPECT_NEAR(b.at(i).point_b.y, 0.0f, 1e-5f);
                EXPECT_NEAR(length3(b.at(i).normal), 1.0f, 1e-5f);
            }
        } else {
            EXPECT_EQ(n, 0) << std::hex << edges;
        }
    }
}

// More small quads near the box than the quad list holds: the further ones in front are taken as planes.
TEST(BoxStatics, OverflowingQuadsActAsPlanes) {
    StaticSet s;
    std::vector<cphys_static_quad*> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back(s.quad(0, 0.2f, v3(-0.9f + 0.15f * float(i), 0, 0)));
    PairBench b;
    BoxCase bc(v3(1, 0.5f, 1), v3(0, 0.49f, 0));
    const int n = bc.run(b, s);
    // Four corner contacts (tile vertices and edges inside the box may add vertex and edge contacts).
    int corner_contacts = 0;
    for (int i = 0; i < n; ++i) {
        const cphys_contact& c = b.at(i);
        if (!(std::fabs(std::fabs(c.point_a.x) - 1.0f) < 1e-5f && std::fabs(std::fabs(c.point_a.z) - 1.0f) < 1e-5f))
            continue;
        ++corner_contacts;
        const size_t idx = size_t(std::find(tiles.begin(), tiles.end(), c.shape_b) - tiles.begin());
        ASSERT_LT(idx, tiles.size());
        // The corners at x = +1 lie outside every tile; only a tile taken as its plane meets them.
        if (c.point_a.x > 0.0f) {
            EXPECT_GE(idx, 8u);
        }
    }
    EXPECT_EQ(corner_contacts, 4);
}

// A box falling onto a static quad through the scene comes to rest on it.
TEST(BoxStatics, FallingBoxRestsOnAQuadThroughTheScene) {
    physics_test::SceneFixture f;
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    ASSERT_TRUE(f.statics.push(q));
    cphys_rigid_box box;
    box.build_box(0.5f, 0.5f, 0.5f, pair_test::mat(0.1f, 0.5f));
    ASSERT_EQ(box.place(v3(0, 1.5f, 0), v3(0, 0, 0)), 0);
    ASSERT_EQ(f.scene.add_shape(&box), 0);
    for (int i = 0; i < 240; ++i) f.scene.step();
    EXPECT_GT(box.position.y, 0.4f);
    EXPECT_LT(box.position.y, 0.6f);
}

struct CapsuleCase {
    cphys_rigid_capsule body;
    CapsuleCase(float r, float len, const vec4& at, const vec4& orient = pair_test::no_turn()) {
        pair_test::make_capsule(body, r, len, at, orient);
    }
    int run(PairBench& b, StaticSet& s) {
        b.work.material_a.address = &body.material;
        b.work.material_b = nullptr;
        return collide_capsule_statics(b.work, &body, static_cast<const phys::cswcapsule*>(&body), s.array, b.out);
    }
};
const vec4 kLying = pair_test::turn(v3(0, 0, 1), 1.5707964f);  // the capsule's axis along x

TEST(CapsuleStatics, LyingCapsuleGetsBothEndsAtHalfWeight) {
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    PairBench b;
    CapsuleCase cc(0.5f, 2.0f, v3(0, 0.49f, 0), kLying);
    ASSERT_EQ(cc.run(b, s), 2);
    for (int i = 0; i < 2; ++i) {
        const cphys_contact& c = b.at(i);
        EXPECT_EQ(c.shape_b, q);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c.normal.w, 0.5f);
        EXPECT_NE(c.contact_flags & kContactCountHit, 0u);
        EXPECT_NEAR(c.point_a.y, -0.01f, 1e-5f);
        EXPECT_NEAR(c.point_b.y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(c.point_a.x), 1.0f, 1e-5f);
    }
}

TEST(CapsuleStatics, UprightCapsuleGetsItsLowerEndOnly) {
    StaticSet s;
    s.quad(0, 5);
    PairBench b;
    CapsuleCase cc(0.5f, 2.0f, v3(0, 1.49f, 0));
    ASSERT_EQ(cc.run(b, s), 1);
    EXPECT_NEAR(b.at(0).point_a.y, -0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(b.at(0).normal.w, 1.0f);
}

// An end whose direction makes n·g = 0.005 with the floor: a plane skips that end, a polygon tests it.
TEST(CapsuleStatics, NearlyFlatEndSkipsPlanesNotPolygons) {
    const vec4 tilt = pair_test::turn(v3(0, 0, 1), std::acos(0.005f));
    for (bool as_plane : {true, false}) {
        StaticSet s;
        if (as_plane) s.plane(0); else s.quad(0, 5);
        PairBench b;
        CapsuleCase cc(0.5f, 2.0f, v3(0, 0.49f, 0), tilt);
        ASSERT_NEAR(cc.body.axis.y, 0.005f, 1e-5f);
        EXPECT_EQ(cc.run(b, s), as_plane ? 1 : 2) << as_plane;
    }
}

TEST(CapsuleStatics, CapsuleOverAStepEdgeGetsAnEdgeContact) {
    for (bool edge_on : {true, false}) {
        StaticSet s;
        s.quad(0, 2, v3(0, 0, 0), edge_on ? kAllEdges : kAllEdges & ~(1u << 29));  // edge 1 runs along x = 2
        PairBench b;
        CapsuleCase cc(0.5f, 2.0f, v3(2, 0.49f, 0), kLying);
        const int n = cc.run(b, s);
        int at_edge = 0;
        for (int i = 0; i < n; ++i)
            if (std::fabs(b.at(i).point_b.x - 2.0f) < 1e-5f) {
                ++at_edge;
                EXPECT_NEAR(b.at(i).normal.y, 1.0f, 1e-5f);
                EXPECT_NEAR(b.at(i).point_a.y, -0.01f, 1e-5f);
            }
        EXPECT_EQ(at_edge, edge_on ? 1 : 0);
        EXPECT_EQ(n, edge_on ? 2 : 1);  // the end over the quad, and the edge
    }
}

TEST(CapsuleStatics, FastCapsuleCrossingGetsOneContact) {
    StaticSet s;
    s.quad(0, 5);
    PairBench b;
    CapsuleCase cc(0.5f, 2.0f, v3(0, 0.3f, 0), kLying);
    cc.body.previous_centre = v3(0, 4, 0);
    cc.body.flags |= kBodyFast;
    ASSERT_EQ(cc.run(b, s), 1);
    EXPECT_EQ(b.out.count, 1u);
    EXPECT_NEAR(b.at(0).normal.y, 1.0f, 1e-5f);
    EXPECT_LT(b.at(0).point_a.y, 0.0f);
}

struct HullCase {
    cphys_rigid_convex body;
    HullCase(float h, const vec4& at, const vec4& orient = pair_test::no_turn()) {
        pair_test::make_cube_hull(body, h, at, orient);
    }
    int run(PairBench& b, StaticSet& s) {
        b.work.material_a.address = &body.material;
        b.work.material_b = nullptr;
        return collide_convex_statics(b.work, &body, static_cast<const phys::cswconvex*>(&body), s.array, b.out);
    }
    // The scene's collision pass of the hull alone against the static set; the number of contacts it made.
    int pass(PairBench& b, StaticSet& s) {
        cphys_shape* self[1] = {&body};
        cphys_shape_array bodies;
        bodies.items = self;
        bodies.count = bodies.capacity = 1;
        cphys_collide_lists lists;
        lists.bodies = &bodies;
        lists.statics = &s.array;
        lists.contacts = &b.out;
        const uint64_t before = b.out.count;
        collide_body(body, 0, &lists);
        return int(b.out.count - before);
    }
};

TEST(ConvexStatics, CubeHullOnAQuadGetsItsFourLowerVertices) {
    StaticSet s;
    cphys_static_quad* q = s.quad(0, 5);
    PairBench b;
    HullCase hc(0.5f, v3(0, 0.49f, 0));
    ASSERT_EQ(hc.run(b, s), 4);
    for (int i = 0; i < 4; ++i) {
        const cphys_contact& c = b.at(i);
        EXPECT_EQ(c.shape_a, &hc.body);
        EXPECT_EQ(c.shape_b, q);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c.normal.w, 0.25f);
        EXPECT_NEAR(c.point_a.y, -0.01f, 1e-5f);
        EXPECT_NEAR(c.point_b.y, 0.0f, 1e-5f);
    }
    PairBench clear;
    HullCase up(0.5f, v3(0, 0.51f, 0));
    EXPECT_EQ(up.run(clear, s), 0);
}

TEST(ConvexStatics, FastHullThroughATriangleGetsOneContact) {
    StaticSet s;
    cphys_static_triangle* t = s.triangle(0, 5);
    PairBench b;
    HullCase hc(0.5f, v3(0, -0.3f, 0));
    hc.body.previous_centre = v3(0, 3, 0);
    hc.body.flags |= kBodyFast;
    ASSERT_EQ(hc.run(b, s), 1);
    EXPECT_EQ(b.out.count, 1u);
    EXPECT_EQ(b.at(0).shape_b, t);
    EXPECT_NEAR(b.at(0).normal.y, 1.0f, 1e-5f);
    EXPECT_LT(b.at(0).point_a.y, 0.0f);
}

// A hull whose centre started behind the quad's plane meets it only through flagged edges.
TEST(ConvexStatics, HullBehindThePlaneMeetsOnlyFlaggedEdges) {
    const vec4 turned = pair_test::turn(v3(0, 0, 1), 0.78539816f);
    for (uint32_t edges : {kAllEdges, 0u}) {
        StaticSet s;
        s.quad(0, 2, v3(0, 0, 0), edges);
        PairBench b;
        HullCase hc(0.5f, v3(2.2f, -0.1f, 0), turned);
        const int n = hc.run(b, s);
        if (edges == 0u) {
            EXPECT_EQ(n, 0);
        } else {
            ASSERT_GE(n, 1);
            for (int i = 0; i < n; ++i) EXPECT_NEAR(b.at(i).point_b.x, 2.0f, 1e-4f);
        }
    }
}

// A compound of two boxes on a quad: the corner contacts of both children share one weight.
TEST(CompoundStatics, TwoBoxesShareTheWeightOfAllCornerContacts) {
    StaticSet s;
    s.quad(0, 5);
    const vec4 m = pair_test::mat(0.5f, 0.5f);
    cphys_child_shape k1, k2;
    ASSERT_EQ(build_child_box(&k1, 0.5f, 0.5f, 0.5f, &m), 0);
    ASSERT_EQ(build_child_box(&k2, 0.5f, 0.5f, 0.5f, &m), 0);
    set_child_pose(&k1, v3(-1, 0, 0), vec4{0, 0, 0, 1});
    set_child_pose(&k2, v3(1, 0, 0), vec4{0, 0, 0, 1});
    cphys_child_shape* kids[2] = {&k1, &k2};
    cphys_rigid_complex body;
    ASSERT_EQ(body.build_compound_with_children(kids, 2, m), 0);
    ASSERT_EQ(body.place(v3(0, 0.49f, 0), v3(0, 0, 0)), 0);
    ASSERT_EQ(body.place(v3(0, 0.49f, 0), v3(0, 0, 0)), 0);
    PairBench b;
    ASSERT_EQ(collide_complex_statics(b.work, &body, s.array, b.out), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(b.at(i).normal.w, 0.125f);
        EXPECT_EQ(b.at(i).shape_a, &body);
        EXPECT_NEAR(b.at(i).point_a.y, -0.01f, 1e-5f);
    }
}

// The tip of a sloping triangle pokes 0.1 into a box's bottom face: no corner enters the triangle, so the
// tip gives the one polygon-vertex contact, with the bottom face's inward normal.
TEST(BoxStatics, TriangleTipInTheBottomFaceGivesOneVertexContact) {
    StaticSet s;
    cphys_static_triangle* t = s.triangle(0, 1);
    t->corner[0] = v3(0.1f, 0.1f, 0.1f);
    t->corner[1] = v3(-3, -3, 2);
    t->corner[2] = v3(3, -3, 2);
    const vec4 n = ct::cross(t->corner[1] - t->corner[0], t->corner[2] - t->corner[0]);
    t->normal = n * (1.0f / length3(n));
    t->bounds_centre = v3(0, -1.45f, 1.05f);
    t->bounds_half = v3(3, 1.55f, 0.95f);
    t->flags = 0;  // no edge contacts
    ASSERT_GT(t->normal.y, 0.0f);
    PairBench b;
    BoxCase bc(v3(0.5f, 0.5f, 0.5f), v3(0, 0.5f, 0));
    ASSERT_EQ(bc.run(b, s), 1);
    const cphys_contact& c = b.at(0);
    EXPECT_EQ(c.shape_b, t);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c.normal.w, 1.0f);
    EXPECT_NEAR(c.point_b.y, 0.1f, 1e-6f);  // the tip
    EXPECT_NEAR(c.point_a.y, 0.0f, 1e-6f);  // its foot on the bottom face
    EXPECT_NEAR(c.point_a.x, 0.1f, 1e-6f);
}

// A static triangle's corner inside the hull gives the one corner contact, with the hull face it entered:
// the sloping triangle's tip lies 0.1 inside the bottom face and no hull vertex reaches the triangle. Moved
// sideways as well as down during the step, the tip entered the bottom face slanting, and the normal follows
// its path. A triangle that a hull vertex already reached gives no corner contact, though its tip lies 0.01
// inside the bottom face.
TEST(ConvexStatics, TriangleCornerInsideTheHullGivesOneCornerContactUnlessAVertexReachedIt) {
    struct Row {
        const char* name;
        vec4 corner[3];
        vec4 centre, moved;  // the hull's centre and its motion during the step
        int vertex_contacts;
        bool corner_contact;
        vec4 normal, foot;  // the corner contact's normal and its point on the hull
    };
    const float k = 0.70710678f;
    const Row rows[] = {
        {"sloping tip", {v3(0.1f, 0.1f, 0.1f), v3(-3, -3, 2), v3(3, -3, 2)}, v3(0, 0.5f, 0), v3(0, 0, 0), 0, true,
         v3(0, 1, 0), v3(0.1f, 0, 0.1f)},
        {"sloping tip, hull moving", {v3(0.1f, 0.1f, 0.1f), v3(-3, -3, 2), v3(3, -3, 2)}, v3(0, 0.5f, 0),
         v3(0.2f, -0.2f, 0), 0, true, v3(-k, k, 0), v3(0.2f, 0, 0.1f)},
        {"flat tip under two vertices", {v3(0.1f, 0, 0.1f), v3(-9, 0, 3), v3(9, 0, 3)}, v3(0, 0.49f, 0),
         v3(0, 0, 0), 2, false, v3(0, 0, 0), v3(0, 0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StaticSet s;
        cphys_static_triangle* t = s.triangle(0, 1);
        vec4 lo = r.corner[0], hi = r.corner[0];
        for (int i = 0; i < 3; ++i) {
            t->corner[i] = r.corner[i];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::fmin(lo[a], r.corner[i][a]);
                hi[a] = std::fmax(hi[a], r.corner[i][a]);
            }
        }
        const vec4 n = ct::cross(t->corner[1] - t->corner[0], t->corner[2] - t->corner[0]);
        t->normal = n * (1.0f / length3(n));
        t->bounds_centre = (lo + hi) * 0.5f;
        t->bounds_half = (hi - lo) * 0.5f;
        t->flags = 0;  // no edge contacts
        ASSERT_GT(t->normal.y, 0.0f);
        PairBench b;
        HullCase hc(0.5f, r.centre);
        hc.body.previous_centre = r.centre - r.moved;
        const int got = hc.pass(b, s);
        ASSERT_EQ(got, r.vertex_contacts + (r.corner_contact ? 1 : 0));
        for (int i = 0; i < got; ++i) {
            const cphys_contact& c = b.at(i);
            EXPECT_EQ(c.shape_a, &hc.body);
            EXPECT_EQ(c.shape_b, t);
            EXPECT_FLOAT_EQ(c.normal.w, 1.0f / float(got));
            const bool is_corner = ct::distance_sq(c.point_b, r.corner[0]) < 1e-10f;
            EXPECT_EQ(is_corner, r.corner_contact) << i;
            if (!is_corner) {
                EXPECT_NEAR(c.point_a.y, r.centre.y - 0.5f, 1e-5f) << i;  // a bottom vertex of the hull
                continue;
            }
            EXPECT_NEAR(ct::distance_sq(c.normal, r.normal), 0.0f, 1e-10f) << i;
            EXPECT_NEAR(ct::distance_sq(c.point_a, r.foot), 0.0f, 1e-10f) << i;  // on the bottom face
        }
    }
}

// A hull vertex that started deeper behind the plane than the thickness is ignored for that plane. The cube
// (half 0.5, thickness 0.5) stands on an edge, its two lowest vertices 0.707 below the centre.
TEST(ConvexStatics, VertexAlreadyDeeperThanTheThicknessIsIgnored) {
    const vec4 on_edge = pair_test::turn(v3(0, 0, 1), 0.78539816f);
    struct Row { float centre_y; int expect; };
    for (const Row& r : {Row{0.3f, 2}, Row{0.1f, 0}}) {
        StaticSet s;
        s.plane(0);
        PairBench b;
        HullCase hc(0.5f, v3(0, r.centre_y, 0), on_edge);
        ASSERT_FLOAT_EQ(hc.body.extents.z, 0.5f);
        EXPECT_EQ(hc.run(b, s), r.expect) << r.centre_y;
    }
}

// Every kind of body leaves out the statics whose group its mask does not hold.
TEST(StaticsGroups, EveryKindSkipsStaticsOutsideItsMask) {
    struct Kind {
        const char* what;
        int (*run)(uint32_t mask, StaticSet& s, PairBench& b);
    };
    const Kind kinds[] = {
        {"box",
         [](uint32_t mask, StaticSet& s, PairBench& b) {
             BoxCase bc(v3(1, 0.5f, 1), v3(0, 0.49f, 0));
             bc.body.collide_mask = mask;
             return bc.run(b, s);
         }},
        {"capsule",
         [](uint32_t mask, StaticSet& s, PairBench& b) {
             CapsuleCase cc(0.5f, 2.0f, v3(0, 0.49f, 0), kLying);
             cc.body.collide_mask = mask;
             return cc.run(b, s);
         }},
        {"hull",
         [](uint32_t mask, StaticSet& s, PairBench& b) {
             HullCase hc(0.5f, v3(0, 0.49f, 0));
             hc.body.collide_mask = mask;
             return hc.run(b, s);
         }},
        {"compound",
         [](uint32_t mask, StaticSet& s, PairBench& b) {
             CompoundCase cc(v3(0, 0.9f, 0));
             cc.body.collide_mask = mask;
             return cc.run(b, s);
         }},
    };
    for (const Kind& k : kinds) {
        StaticSet s;
        s.quad(0, 5)->collide_group = 0x4;
        PairBench shut, open;
        EXPECT_EQ(k.run(0x3, s, shut), 0) << k.what;
        EXPECT_EQ(shut.out.count, 0u) << k.what;
        EXPECT_GT(k.run(0x4, s, open), 0) << k.what;
    }
}

// Each child of a compound meets the statics with its own material.
TEST(CompoundStatics, ChildrenMeetTheFloorWithTheirOwnMaterials) {
    const vec4 m1 = pair_test::mat(0.5f, 0.2f), m2 = pair_test::mat(0.5f, 0.8f);
    cphys_child_shape k1, k2;
    ASSERT_EQ(build_child_sphere(&k1, 1.0f, &m1), 0);
    ASSERT_EQ(build_child_sphere(&k2, 1.0f, &m2), 0);
    set_child_pose(&k1, v3(-1.5f, 0, 0), vec4{0, 0, 0, 1});
    set_child_pose(&k2, v3(1.5f, 0, 0), vec4{0, 0, 0, 1});
    cphys_child_shape* kids[2] = {&k1, &k2};
    cphys_rigid_complex body;
    ASSERT_EQ(body.build_compound_with_children(kids, 2, pair_test::mat(0.5f, 0.5f)), 0);
    ASSERT_EQ(body.place(v3(0, 0.9f, 0), v3(0, 0, 0)), 0);
    ASSERT_EQ(body.place(v3(0, 0.9f, 0), v3(0, 0, 0)), 0);
    StaticSet s;
    s.quad(0, 5);
    PairBench b;
    ASSERT_EQ(collide_complex_statics(b.work, &body, s.array, b.out), 2);
    const float f1 = b.at(0).material_a.combined.friction, f2 = b.at(1).material_a.combined.friction;
    ASSERT_GT(f1, 0.0f);
    EXPECT_NEAR(f2 / f1, 2.0f, 1e-5f) << "sqrt(0.8 / 0.2)";
}

}  // namespace
