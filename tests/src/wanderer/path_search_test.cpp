#include <gtest/gtest.h>
#include <cmath>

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
