/*
 * Builds small path graphs, all but one straight from code, and checks what their edges, nodes and
 * groups answer. An edge takes its geometry from its two nodes and two half-widths, and the
 * group's queries measure a point against the resulting strips. The nearest-edge query also leaves
 * its measure in the shared LastNearestEdgeDistance, which has to be read before the next query.
 * The later tests delete nodes and edges and check that the links to the group and the navigators
 * are undone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/navigator.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

// A navigator that, like the path-finding one, goes back onto its edge whenever it is suspended.
class ReattachingNavigator : public Navigator {
public:
    void SetSuspended(bool s) override {
        Navigator::SetSuspended(s);
        ++suspensions;
        SuspendNotice();
    }
    int32_t suspensions = 0;
};

}  // namespace

TEST_F(PathWorldTest, EdgeGeometryFromItsNodes) {
    PathGroup* g = MakeGroup();
    // The widths are half-widths: 1.0 and 0.5 put the corners 1 and 0.5 either side of the centre
    // line, so the area is (1.0 + 0.5) x 10 = 15.
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 0, 0, 10), 1.0f, 0.5f);
    EXPECT_EQ(e->GetAngle(), 0);
    EXPECT_FLOAT_EQ(e->m_length, 10.0f);
    EXPECT_FLOAT_EQ(e->m_area, 15.0f);
    const float want[4][3] = {{-1, 0, 0}, {-0.5f, 0, 10}, {0.5f, 0, 10}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e->m_corners[i].x, want[i][0], 1e-5) << i;
        EXPECT_NEAR(e->m_corners[i].z, want[i][2], 1e-5) << i;
    }
    EXPECT_NEAR(e->m_normal.y, 1.0f, 1e-5);
    EXPECT_NEAR(e->m_corners[0].w, 0.0f, 1e-5);  // plane distance of corner 0
}

TEST_F(PathWorldTest, NearestEdgeMeasureInsideOnAndOutsideTheCorridor) {
    PathGroup* g = MakeGroup();
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    struct Case {
        float z, measure;
    };
    // The measure is -1 on the centre line, 0 at the half-width of 0.5, and outside that the
    // distance from the border: 1.0 - 0.5 = 0.5. The centre is only 0.5 from the border, so the
    // inside value is not a plain distance.
    for (const Case c : {Case{0, -1.0f}, Case{0.5f, 0.0f}, Case{1.0f, 0.5f}}) {
        EntityVec4 point;
        EXPECT_EQ(g->FindNearestEdge(&point, EntityVec4{5, 0, c.z, 0}, kPathLargestFloat, 0), e) << c.z;
        EXPECT_NEAR(LastNearestEdgeDistance, c.measure, 1e-5) << c.z;
        EXPECT_FLOAT_EQ(point.x, 5.0f);
    }
    EXPECT_EQ(g->FindNearestEdge(nullptr, EntityVec4{5, 0, 1.0f, 0}, 0.4f, 0), nullptr);  // beyond the limit
    EXPECT_EQ(LastNearestEdgeDistance, kPathLargestFloat);
}

TEST_F(PathWorldTest, FilteredQueryTriesEqualKeysInListOrder) {
    PathGroup* g = MakeGroup();
    // Measures 0.1004 (listed first) and 0.1000: both truncate to key 102.
    PathEdge* first = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    PathEdge* second = MakeEdge(g, MakeNode(g, 0, 0, 1.2004f), MakeNode(g, 10, 0, 1.2004f));
    // The point is 0.6004 from the first line and 0.6 from the second; less the half-width of 0.5
    // that leaves 0.1004 and 0.1. The unfiltered query compares these exactly and takes the
    // second, while the filtered one sees a tie.
    const EntityVec4 p{5, 0, 0.6004f, 0};
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 0), second);
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 1), first);
    EXPECT_NEAR(LastNearestEdgeDistance, 0.1004f, 1e-4);
}

// A filtered query passes over a nearer edge when the sight line to its point is blocked, and takes the next
// one in measure order that can be seen.
TEST_F(PathWorldTest, AFilteredQueryPassesOverAnEdgeItCannotSee) {
    ct::reset_world(0);
    PathGroup* g = MakeGroup();
    PathEdge* hidden = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    PathEdge* seen = MakeEdge(g, MakeNode(g, 0, 0, 3), MakeNode(g, 10, 0, 3));
    const EntityVec4 p{5, 0, 1.2f, 0};
    // The ball spans z 0.4 to 0.8, between the point at 1.2 and the hidden edge at 0. The other
    // edge lies the opposite way, at z 3, so its sight line stays clear.
    const uint32_t ball = ct::add_sphere(ct::vec4{5, kClearSightLift, 0.6f, 0.2f}, 0, 1u << kSightCategory);
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 0), hidden);
    EntityVec4 point;
    EXPECT_EQ(g->FindNearestEdge(&point, p, kPathLargestFloat, 1), seen);
    EXPECT_NEAR(point.z, 3.0f, 1e-5);
    ct::remove_primitive(ball);
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 1), hidden);
}

TEST_F(PathWorldTest, ClosedAndZeroLengthEdgesAreSkipped) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathEdge* zero = MakeEdge(g, a, MakeNode(g, 0, 0, 0));
    PathEdge* closed = MakeEdge(g, a, MakeNode(g, 10, 0, 0));
    PathEdge* open = MakeEdge(g, MakeNode(g, 0, 0, 5), MakeNode(g, 10, 0, 5));
    closed->m_derivedFlags |= kPathEdgeClosed;
    const EntityVec4 p{5, 0, 0.1f, 0};
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 0), open);
    SetAllowClosedEdges(1);
    EXPECT_EQ(g->FindNearestEdge(nullptr, p, kPathLargestFloat, 0), closed);
    // Asked directly, the zero-length edge reads as its first end rather than dividing by its length.
    EXPECT_FLOAT_EQ(zero->WidthAt(p), 0.5f);
    EXPECT_FLOAT_EQ(zero->HeightAt(p), 0.0f);
    EXPECT_TRUE(std::isfinite(zero->LateralOffset(p, 0)));
}

TEST_F(PathWorldTest, CrossPointKeepsItsSideRelativeToTheWayOut) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* e = MakeEdge(g, a, b, 1.0f, 1.0f);
    // n is +z here.
    EXPECT_NEAR(e->CrossPoint(a, 1.0f).z, 1.0f, 1e-5);
    // Leaving from b turns the sides round: the +1 that gave z = 1 from a gives z = -1 here, while
    // 0 stays on the centre line.
    EXPECT_NEAR(e->CrossPoint(b, 1.0f).z, -1.0f, 1e-5);
    EXPECT_NEAR(e->CrossPoint(b, 0.0f).z, 0.0f, 1e-5);
    struct Case {
        int32_t heading;
        float want;
    };
    for (const Case c : {Case{0x4000, -0.5f}, Case{0xC000, 0.5f}})
        EXPECT_NEAR(e->LateralOffset(EntityVec4{5, 0, 0.5f, 0}, c.heading), c.want, 1e-5) << c.heading;
    EXPECT_TRUE(e->Contains(EntityVec4{5, 0, 0.9f, 0}));
    EXPECT_FALSE(e->Contains(EntityVec4{5, 0, 1.1f, 0}));
    EXPECT_TRUE(e->Contains(EntityVec4{-0.5f, 0, 0, 0}));  // inside the end's half-width circle
}

TEST_F(PathWorldTest, FindEdgeToReturnsTheFirstAttachedEdge) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    // This edge is made from b to a, so finding it from a shows that the search ignores an edge's
    // direction.
    PathEdge* first = MakeEdge(g, b, a);
    MakeEdge(g, a, b);
    EXPECT_EQ(a->FindEdgeTo(b), first);
    EXPECT_EQ(a->FindEdgeTo(MakeNode(g, 3, 0, 3)), nullptr);
}

TEST_F(PathWorldTest, OutlineQueryAnswersOnlyWhenEnabledAndLeavesThePointAlone) {
    PathGroup* g = MakeGroup();
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 1, 0), MakeNode(g, 10, 1, 0));
    const EntityVec4 p{5, 1, 0.8f, 0};
    EntityVec4 out;
    EXPECT_EQ(g->FindNearestEdgeOutline(&out, p, 1.0f, 0), nullptr);
    EXPECT_EQ(g->FindNearestEdgeOutline(&out, p, 1.0f, 1), e);
    EXPECT_NEAR(out.x, 5.0f, 1e-5);
    EXPECT_EQ(g->FindNearestEdgeOutline(&out, p, 0.2f, 1), nullptr);  // 0.3 from the outline
    // Heights count double: a point 0.4 above the strip is 0.8 away.
    EXPECT_EQ(g->FindNearestEdgeOutline(&out, EntityVec4{5, 1.4f, 0.5f, 0}, 0.7f, 1), nullptr);
    // The z of 0.5 is on the strip's border, so height alone counts: 0.4 x 2 = 0.8 fails the 0.7
    // limit above and passes 0.9.
    EXPECT_EQ(g->FindNearestEdgeOutline(&out, EntityVec4{5, 1.4f, 0.5f, 0}, 0.9f, 1), e);
}

TEST_F(PathWorldTest, DeletingANodeCutsItsEdgesFromBothEnds) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* e = MakeEdge(g, a, b);
    // DeleteNode also drops the node from the fixture's list, or TearDown would delete it a second
    // time. The edge object lives on, so its links can still be read below.
    DeleteNode(a);
    EXPECT_EQ(b->m_edgeEnds.Count(), 0u);
    EXPECT_EQ(g->m_nodes.Count(), 1u);
    // The edge can no longer be measured: it leaves its group too.
    EXPECT_EQ(e->m_group, nullptr);
    EXPECT_EQ(g->m_edges.Count(), 0u);
}

// An area cut and a vanishing edge reach every walker once, even those that go back onto the edge.
TEST_F(PathWorldTest, NavigatorsHearOfCutsAndLossOnce) {
    PathGroup* g = MakeGroup();
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    ReattachingNavigator n[3];
    for (ReattachingNavigator& nav : n) {
        nav.m_currentEdge.reset(e);
        nav.AttachToEdge(e);
    }
    // Each navigator goes back onto the edge while the edge is still notifying the others; with
    // three of them, a skipped or repeated one shows in its suspension count.
    e->NotifyNavigators(2);
    for (ReattachingNavigator& nav : n) {
        EXPECT_EQ(nav.suspensions, 1);
        EXPECT_NE(nav.m_flags & kNavigatorAreaCut, 0u);
        EXPECT_EQ(nav.m_attached, 1);
    }
    EXPECT_EQ(e->NavigatorCount(), 3u);
    // The navigators are suspended a second time here, but must end up detached with no current
    // edge, or they would keep a pointer to freed memory.
    DeleteEdge(e);
    for (ReattachingNavigator& nav : n) {
        EXPECT_EQ(nav.suspensions, 2);
        EXPECT_EQ(nav.CurrentEdge(), nullptr);
        EXPECT_EQ(nav.m_attached, 0);
    }
}

TEST_F(PathWorldTest, NarrowShutterBitFollowsTheGroupKindAndWidth) {
    struct Case {
        int32_t kind;
        uint16_t w0;
        bool narrow;
    };
    // Stored widths are hundredths, so 10 is 0.1 and 15 is 0.15: in a kind 2 group the first sets
    // the bit and the second does not, and a kind 0 group leaves it clear even at 0.1. End 1 is
    // 1.0 in each case, so one narrow end is enough.
    const Case cases[] = {{2, 10, true}, {2, 15, false}, {0, 10, false}};
    uint32_t uid = 1;
    for (const Case& c : cases) {
        const uint32_t group = 0x07000000u | uid++, n0 = 0x08000000u | uid++, n1 = 0x08000000u | uid++;
        GroupRecord(group, {"", 10, c.kind});
        NodeRecord(n0, {{0, 0, 0}, group, 50});
        NodeRecord(n1, {{10, 0, 0}, group, 50});
        EdgeRecord(0x09000000u | uid++, {group, 0, 1, "", n0, n1, c.w0, 100});
    }
    const std::vector<Entity*> made = Load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case writes a group, two nodes and an edge, so the edges are entries 3, 7 and 11.
        auto* e = dynamic_cast<PathEdge*>(made[4 * i + 3]);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ((e->m_derivedFlags & kPathEdgeNarrowShutter) != 0, cases[i].narrow) << i;
    }
}
