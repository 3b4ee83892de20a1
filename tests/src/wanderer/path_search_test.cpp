#include <gtest/gtest.h>
#include <cmath>

#include "src/mission/mission_flags.h"
#include "src/wanderer/path_search.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

// A street of four nodes along x: a (0) - b (10) - c (20) - d (30), with a spur e (-10) - a.
class PathSearchTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        g = MakeGroup(0);
        e = MakeNode(g, -10, 0, 0);
        a = MakeNode(g, 0, 0, 0);
        b = MakeNode(g, 10, 0, 0);
        c = MakeNode(g, 20, 0, 0);
        d = MakeNode(g, 30, 0, 0);
        ab = MakeEdge(g, a, b);
        bc = MakeEdge(g, b, c);
        cd = MakeEdge(g, c, d);
        ea = MakeEdge(g, e, a);
    }
    PathNode* Route(const EntityVec4& from, const EntityVec4& to) {
        PathEdge* start = nullptr;
        PathEdge* dest = nullptr;
        return groups->GetPathFinder().Search(g, &start, &dest, from, to, 30.0f, 3);
    }
    PathGroup* g = nullptr;
    PathNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    PathEdge *ab = nullptr, *bc = nullptr, *cd = nullptr, *ea = nullptr;
};

}  // namespace

TEST_F(PathSearchTest, RouteRunsFromTheDestinationSideToTheStartSide) {
    PathEdge* start = nullptr;
    PathEdge* dest = nullptr;
    EXPECT_EQ(groups->FindPath(&start, &dest, nullptr, EntityVec4{5, 0, 0.2f, 0}, EntityVec4{25, 0, 0, 0}, 30.0f, 3), 1);
    EXPECT_EQ(start, ab);
    EXPECT_EQ(dest, cd);
    ASSERT_EQ(FoundPathCount, 2u);
    EXPECT_EQ(FoundPath[0], c);
    EXPECT_EQ(FoundPath[1], b);
    EXPECT_FLOAT_EQ(FoundPathLength(), 10.0f);
}

TEST_F(PathSearchTest, AdjacentAndSameEdges) {
    // The destination edge touches end 0 of the start edge: that one shared node is the route.
    EXPECT_EQ(Route(EntityVec4{5, 0, 0, 0}, EntityVec4{-5, 0, 0, 0}), a);
    ASSERT_EQ(FoundPathCount, 1u);
    EXPECT_EQ(FoundPath[0], a);
    EXPECT_EQ(Route(EntityVec4{2, 0, 0, 0}, EntityVec4{8, 0, 0, 0}), nullptr);
    EXPECT_EQ(FoundPathCount, 0u);
    EXPECT_EQ(FoundPathLength(), 0.0f);
}

TEST_F(PathSearchTest, ClosedEdgesCutTheGraphUnlessAllowed) {
    bc->m_derivedFlags |= kPathEdgeClosed;
    EXPECT_EQ(Route(EntityVec4{5, 0, 0, 0}, EntityVec4{25, 0, 0, 0}), nullptr);
    EXPECT_EQ(FoundPathCount, 0u);
    SetAllowClosedEdges(1);
    EXPECT_EQ(Route(EntityVec4{5, 0, 0, 0}, EntityVec4{25, 0, 0, 0}), b);
}

TEST_F(PathSearchTest, NothingToSnapOrNoGroup) {
    EXPECT_EQ(Route(EntityVec4{5, 0, 100, 0}, EntityVec4{25, 0, 0, 0}), nullptr);
    groups->RemoveGroup(g);
    PathEdge* start = nullptr;
    PathEdge* dest = nullptr;
    EXPECT_EQ(groups->FindPath(&start, &dest, nullptr, EntityVec4{}, EntityVec4{}, 30.0f, 3), 0);
    EXPECT_EQ(groups->FindReachablePoints(EntityVec4{}, 5.0f, 30.0f, 2, nullptr), 0);
}

TEST_F(PathSearchTest, ShortBudgetGivesOnePointTowardEachEnd) {
    EXPECT_EQ(groups->FindReachablePoints(EntityVec4{5, 0, 0, 0}, 2.0f, 30.0f, 2, nullptr), 1);
    ASSERT_EQ(ReachablePointsCount, 2u);
    EXPECT_FLOAT_EQ(ReachablePoints[0].x, 7.0f);
    EXPECT_FLOAT_EQ(ReachablePoints[1].x, 3.0f);
}

TEST_F(PathSearchTest, BudgetSpreadsOverTheGraphAndRepeatsThinAway) {
    // From 5 on a-b, 12 units reach 17 (beyond b) and -7 (beyond a, on the spur); the point past b is
    // reported twice, once when c is found beyond the budget and once from the closed neighbour c.
    groups->FindReachablePoints(EntityVec4{5, 0, 0, 0}, 12.0f, 30.0f, 2, nullptr);
    int at17 = 0, atMinus7 = 0;
    for (uint64_t i = 0; i < ReachablePointsCount; ++i) {
        at17 += std::fabs(ReachablePoints[i].x - 17.0f) < 1e-4f;
        atMinus7 += std::fabs(ReachablePoints[i].x + 7.0f) < 1e-4f;
    }
    EXPECT_GE(at17, 2);
    EXPECT_GE(atMinus7, 1);
    ThinReachablePoints(0.1f);
    at17 = atMinus7 = 0;
    for (uint64_t i = 0; i < ReachablePointsCount; ++i) {
        at17 += std::fabs(ReachablePoints[i].x - 17.0f) < 1e-4f;
        atMinus7 += std::fabs(ReachablePoints[i].x + 7.0f) < 1e-4f;
    }
    EXPECT_EQ(at17, 1);
    EXPECT_EQ(atMinus7, 1);
    EXPECT_EQ(ReachablePointsCount, 2u);
}

// Wall points on a street a (0) - b (10) - c (20) seen from 5 on a-b: a dead end gives a record at the
// node itself; the budget's end gives a record where it falls.
TEST_F(PathWorldTest, WallPointsAtDeadEndsAndAtTheBudget) {
    struct Case {
        float budget;
        float want[2];
    };
    const Case cases[] = {{30.0f, {0.0f, 20.0f}}, {8.0f, {0.0f, 13.0f}}};
    PathGroup* g = MakeGroup(0);
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathNode* c = MakeNode(g, 20, 0, 0);
    PathEdge* ab = MakeEdge(g, a, b);
    PathEdge* bc = MakeEdge(g, b, c);
    for (const Case& k : cases) {
        groups->GetPathFinder().FindWallPoints(g, EntityVec4{5, 0, 0.1f, 0}, k.budget, 30.0f, 0);
        ASSERT_EQ(WallPointsCount, 2u) << k.budget;
        EXPECT_FLOAT_EQ(WallPoints[0].point.x, k.want[0]) << k.budget;
        EXPECT_EQ(WallPoints[0].edge, ab);
        EXPECT_FLOAT_EQ(WallPoints[1].point.x, k.want[1]) << k.budget;
        EXPECT_EQ(WallPoints[1].edge, bc);
    }
    groups->GetPathFinder().FindWallPoints(g, EntityVec4{5, 0, 50, 0}, 8.0f, 30.0f, 0);  // nothing within reach
    EXPECT_EQ(WallPointsCount, 0u);
}

namespace {

// A square block a (0, 0) - b (10, 0) - c (10, 10) - d (0, 10), edges ab, bc, cd, da, seen from 5 on a-b:
// both ways round meet on c-d, so the budget decides what the meeting edge gives.
class PathCycleTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        g = MakeGroup(0);
        a = MakeNode(g, 0, 0, 0);
        b = MakeNode(g, 10, 0, 0);
        c = MakeNode(g, 10, 0, 10);
        d = MakeNode(g, 0, 0, 10);
        ab = MakeEdge(g, a, b);
        bc = MakeEdge(g, b, c);
        cd = MakeEdge(g, c, d);
        da = MakeEdge(g, d, a);
    }
    PathGroup* g = nullptr;
    PathNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    PathEdge *ab = nullptr, *bc = nullptr, *cd = nullptr, *da = nullptr;
};

struct CyclePoint {
    float x, z;
    int edge;  // wall records: 0 ab, 1 bc, 2 cd, 3 da
};

}  // namespace

// The ways round reach c and d at 15. With the budget past the nodes the meeting edge c-d is covered (25),
// met exactly (20: the meeting point three times), or left short (19: one point from each side); a budget
// that ends at or before the nodes gives the points on the edges toward them (15, 14), and a node at exactly
// the budget is a wall record at its own place.
TEST_F(PathCycleTest, TheMeetingEdgeOfTwoWaysRoundGivesItsPointsByTheBudget) {
    struct Case {
        float budget;
        std::vector<CyclePoint> reachable, wall;
    };
    const Case cases[] = {
        {25.0f, {}, {}},
        {20.0f, {{5, 10, 2}, {5, 10, 2}, {5, 10, 2}}, {}},
        {19.0f, {{6, 10, 2}, {4, 10, 2}}, {{6, 10, 2}, {4, 10, 2}}},
        {15.0f, {{0, 10, 3}, {10, 10, 1}, {10, 10, 1}, {10, 10, 1}}, {{0, 10, 3}, {10, 10, 1}}},
        {14.0f, {{0, 9, 3}, {10, 9, 1}, {10, 9, 1}}, {{0, 9, 3}, {10, 9, 1}}},
    };
    PathEdge* const edgeOf[4] = {ab, bc, cd, da};
    for (const Case& k : cases) {
        EXPECT_EQ(groups->FindReachablePoints(EntityVec4{5, 0, 0.1f, 0}, k.budget, 30.0f, 0, g), 1);
        ASSERT_EQ(ReachablePointsCount, k.reachable.size()) << k.budget;
        for (size_t i = 0; i < k.reachable.size(); ++i) {
            EXPECT_NEAR(ReachablePoints[i].x, k.reachable[i].x, 1e-4f) << k.budget << " point " << i;
            EXPECT_NEAR(ReachablePoints[i].z, k.reachable[i].z, 1e-4f) << k.budget << " point " << i;
        }
        groups->GetPathFinder().FindWallPoints(g, EntityVec4{5, 0, 0.1f, 0}, k.budget, 30.0f, 0);
        ASSERT_EQ(WallPointsCount, k.wall.size()) << k.budget;
        for (size_t i = 0; i < k.wall.size(); ++i) {
            EXPECT_NEAR(WallPoints[i].point.x, k.wall[i].x, 1e-4f) << k.budget << " record " << i;
            EXPECT_NEAR(WallPoints[i].point.z, k.wall[i].z, 1e-4f) << k.budget << " record " << i;
            EXPECT_EQ(WallPoints[i].edge, edgeOf[k.wall[i].edge]) << k.budget << " record " << i;
        }
    }
}

// From A the search goes first by X, which lies nearer the destination, and opens N from there; the shorter
// way by Y is found later and does not change N: the route keeps the detour.
TEST_F(PathWorldTest, ANodeReachedFirstByALongDetourKeepsThatWay) {
    PathGroup* g = MakeGroup(0);
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* s = MakeNode(g, 0, 0, -2);
    PathNode* x = MakeNode(g, 14, 0, 14);
    PathNode* y = MakeNode(g, -10, 0, 12);
    PathNode* n = MakeNode(g, 4, 0, -2);
    PathNode* t = MakeNode(g, 13, 0, 15);
    PathEdge* as = MakeEdge(g, a, s);
    MakeEdge(g, a, x);
    MakeEdge(g, a, y);
    MakeEdge(g, x, n);
    MakeEdge(g, y, n);
    PathEdge* nt = MakeEdge(g, n, t);
    PathEdge* start = nullptr;
    PathEdge* dest = nullptr;
    EXPECT_EQ(groups->GetPathFinder().Search(g, &start, &dest, EntityVec4{0, 0, -1, 0}, EntityVec4{8.5f, 0, 6.5f, 0},
                                             30.0f, 0),
              a);
    EXPECT_EQ(start, as);
    EXPECT_EQ(dest, nt);
    ASSERT_EQ(FoundPathCount, 3u);
    EXPECT_EQ(FoundPath[0], n);
    EXPECT_EQ(FoundPath[1], x);
    EXPECT_EQ(FoundPath[2], a);
    const float byX = std::sqrt(10.0f * 10 + 16 * 16) + std::sqrt(14.0f * 14 + 14 * 14);
    EXPECT_NEAR(FoundPathLength(), byX, 1e-3f);
    EXPECT_NEAR(n->m_g, 1.0f + byX, 1e-3f);
    EXPECT_EQ(y->m_searchState, 2);  // Y was expanded before N was reached
}

// A street of nodes 0..m along x from 0.5 on its first edge to its last edge: the route holds m - 1 nodes.
// The result list holds 128; a longer route is refused whole rather than cut.
TEST_F(PathWorldTest, ARouteLongerThanTheResultListIsRefused) {
    for (uint32_t m : {129u, 130u}) {
        PathGroup* g = MakeGroup(0);
        std::vector<PathNode*> street;
        for (uint32_t i = 0; i <= m; ++i) street.push_back(MakeNode(g, float(i), 0, 0));
        std::vector<PathEdge*> streetEdges;
        for (uint32_t i = 0; i < m; ++i) streetEdges.push_back(MakeEdge(g, street[i], street[i + 1], 0.1f, 0.1f));
        PathEdge* start = streetEdges.front();
        PathEdge* dest = streetEdges.back();
        PathNode* got = groups->GetPathFinder().Search(g, &start, &dest, EntityVec4{0.5f, 0, 0, 0},
                                                       EntityVec4{float(m) - 0.5f, 0, 0, 0}, 30.0f, 0);
        if (m - 1 <= kFoundPathCapacity) {
            EXPECT_EQ(got, street[1]) << m;
            ASSERT_EQ(FoundPathCount, uint64_t(m - 1)) << m;
            EXPECT_EQ(FoundPath[0], street[m - 1]);
            EXPECT_FLOAT_EQ(FoundPathLength(), float(m - 2));
        } else {
            EXPECT_EQ(got, nullptr) << m;
            EXPECT_EQ(FoundPathCount, 0u) << m;
        }
        for (PathEdge* e : streetEdges) DeleteEdge(e);
        for (PathNode* p : street) DeleteNode(p);
        groups->RemoveGroup(g);
    }
}

// Of two open nodes with equal estimates the one opened first is taken: the destination edge P-Q is reached
// at P, whose edge from A comes first in A's list.
TEST_F(PathWorldTest, OfEqualEstimatesTheNodeOpenedFirstIsTaken) {
    PathGroup* g = MakeGroup(0);
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 0, 0, -20);
    PathNode* p = MakeNode(g, -5, 0, 10);
    PathNode* q = MakeNode(g, 5, 0, 10);
    PathEdge* start = MakeEdge(g, a, b);
    MakeEdge(g, a, p);
    MakeEdge(g, a, q);
    PathEdge* dest = MakeEdge(g, p, q);
    ASSERT_EQ(groups->GetPathFinder().Search(g, &start, &dest, EntityVec4{0, 0, 0, 0}, EntityVec4{0, 0, 10, 0}, 30.0f, 0),
              a);
    ASSERT_EQ(FoundPathCount, 2u);
    EXPECT_EQ(FoundPath[0], p);
    EXPECT_FLOAT_EQ(p->m_f, q->m_f);
}

// A budget that ends exactly at the far end of the snapped edge gives the point at that end.
TEST_F(PathWorldTest, ABudgetEndingAtTheFarNodeGivesItsPoint) {
    PathGroup* g = MakeGroup(0);
    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    groups->FindReachablePoints(EntityVec4{2, 0, 0, 0}, 8.0f, 30.0f, 0, g);
    ASSERT_EQ(ReachablePointsCount, 1u);
    EXPECT_FLOAT_EQ(ReachablePoints[0].x, 10.0f);
}

// While the active mission has attribute bit 30, the spread does not cross an edge marked for it.
TEST_F(PathSearchTest, UnderMissionBit30TheSpreadSkipsMarkedEdges) {
    const uint32_t saved = MissionAttributeStandIn;
    bc->m_derivedFlags |= kPathEdgeNoSpreadUnderMission;
    for (const bool marked : {false, true}) {
        MissionAttributeStandIn = marked ? (saved | 0x40000000u) : (saved & ~0x40000000u);
        groups->FindReachablePoints(EntityVec4{5, 0, 0, 0}, 12.0f, 30.0f, 2, nullptr);
        bool past = false, spur = false;
        for (uint64_t i = 0; i < ReachablePointsCount; ++i) {
            past |= std::fabs(ReachablePoints[i].x - 17.0f) < 1e-4f;
            spur |= std::fabs(ReachablePoints[i].x + 7.0f) < 1e-4f;
        }
        EXPECT_EQ(past, !marked) << marked;
        EXPECT_TRUE(spur) << marked;
    }
    MissionAttributeStandIn = saved;
}

// Thinning removes the later points closer than the distance; a point exactly that far stays.
TEST(PathSearchThinning, PointsExactlyTheDistanceApartStay) {
    struct Case {
        float d;
        uint64_t left;
    };
    for (const Case c : {Case{2.0f, 3}, Case{2.001f, 2}, Case{0.5f, 3}}) {
        ReachablePointsCount = 0;
        for (float x : {0.0f, 2.0f, 4.5f}) ReachablePoints[ReachablePointsCount++] = EntityVec4{x, 0, 0, 0};
        ThinReachablePoints(c.d);
        EXPECT_EQ(ReachablePointsCount, c.left) << c.d;
    }
    ReachablePointsCount = 0;
}

// The result lists are fixed storage: a hub with 300 spokes, each ending beyond the budget, gives the first
// 256 points and records and drops the rest.
TEST_F(PathWorldTest, TheResultListsKeepTheirFirst256Entries) {
    PathGroup* g = MakeGroup(0);
    PathNode* hub = MakeNode(g, 0, 0, 0);
    for (int32_t i = 0; i < 300; ++i) {
        const float angle = 6.2831853f * float(i) / 300.0f;
        MakeEdge(g, hub, MakeNode(g, 10 * std::sin(angle), 0, 10 * std::cos(angle)), 0.05f, 0.05f);
    }
    const EntityVec4 nearHub{0, 0, 0.5f, 0};  // on the first spoke
    groups->FindReachablePoints(nearHub, 1.0f, 30.0f, 0, g);
    EXPECT_EQ(ReachablePointsCount, uint64_t(kReachablePointsCapacity));
    groups->GetPathFinder().FindWallPoints(g, nearHub, 1.0f, 30.0f, 0);
    EXPECT_EQ(WallPointsCount, uint64_t(kWallPointsCapacity));
}

// A narrow shutter edge gives no wall record: the node past it, beyond the budget, waits open with the budget
// spent and is taken up later, so the boundary lies at that node on the edge beyond it (a normal edge would
// give a record at 13 on b-c instead).
TEST_F(PathWorldTest, ANarrowEdgeGivesNoWallRecordAndMovesTheBoundaryPastIt) {
    PathGroup* g = MakeGroup(0);
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathNode* c = MakeNode(g, 20, 0, 0);
    PathNode* d = MakeNode(g, 30, 0, 0);
    PathEdge* ab = MakeEdge(g, a, b);
    PathEdge* bc = MakeEdge(g, b, c);
    PathEdge* cd = MakeEdge(g, c, d);
    bc->m_derivedFlags |= kPathEdgeNarrowShutter;
    groups->GetPathFinder().FindWallPoints(g, EntityVec4{5, 0, 0.1f, 0}, 8.0f, 30.0f, 0);
    ASSERT_EQ(WallPointsCount, 2u);
    EXPECT_FLOAT_EQ(WallPoints[0].point.x, 0.0f);  // the dead end at a
    EXPECT_EQ(WallPoints[0].edge, ab);
    EXPECT_FLOAT_EQ(WallPoints[1].point.x, 20.0f);
    EXPECT_EQ(WallPoints[1].edge, cd);
}

// The meeting edge of two ways round gives no wall record when it is narrow.

TEST_F(PathCycleTest, ANarrowMeetingEdgeGivesNoWallRecords) {
    cd->m_derivedFlags |= kPathEdgeNarrowShutter;
    groups->GetPathFinder().FindWallPoints(g, EntityVec4{5, 0, 0.1f, 0}, 19.0f, 30.0f, 0);
    EXPECT_EQ(WallPointsCount, 0u);  // without the narrow bit one record from each side on c-d
}
