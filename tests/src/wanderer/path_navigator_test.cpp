#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

struct NavEdgeRecorder : NavigatorEdgeCallback {
    explicit NavEdgeRecorder(std::vector<PathEdge*>* seen) : seen(seen) {}
    void Invoke(PathEdge* edge) override { seen->push_back(edge); }
    std::vector<PathEdge*>* seen;
};

}  // namespace

TEST(PathNavigatorTarget, ArrivalByRadiusOrByPassingThePlane) {
    struct Case {
        EntityVec4 start, at;
        bool reached;
    };
    const EntityVec4 target{10, 0, 0, 0};
    const Case cases[] = {
        {{0, 0, 0, 0}, {9.5f, 0, 0.5f, 0}, true},    // inside radius 1
        {{0, 0, 0, 0}, {10.5f, 0, 3, 0}, true},      // beyond the plane through the target
        {{0, 0, 0, 0}, {9.0f, 0, 3, 0}, false},      // short of it and outside the radius
        {{0, 0, 0, 0}, {10, 1.5f, 0, 0}, false},     // too far above
        {{9.5f, 0, 0, 0}, {10.5f, 0, 3, 0}, false},  // started inside: no plane test
        {{9.0f, 0, 0, 0}, {10.5f, 0, 3, 0}, false},  // started exactly on the radius: inside
        {{0, 0, 0, 0}, {9.0f, 0, 0, 0}, true},       // exactly on the radius
        {{0, 0, 0, 0}, {10.0f, 0, 3, 0}, true},      // exactly on the plane
    };
    for (const Case& c : cases) {
        Navigator n;
        const int32_t direction = n.SetTarget(target, 1.0f, c.start);
        EXPECT_EQ(direction, c.start.x < 9 ? 1 : 0);
        EXPECT_EQ(n.IsTargetReached(c.at), c.reached) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    Navigator n;
    n.SetTarget(EntityVec4{0, 0, 10, 0}, 1.0f, EntityVec4{});
    EXPECT_EQ(n.TurnToward(EntityVec4{}, 0x4000, 0x1000), -0x1000);
    EXPECT_EQ(n.TurnToward(EntityVec4{}, 0x0100, 0x1000), -0x0100);
}

TEST_F(PathWorldTest, DestinationOnTheWalkersOwnEdge) {
    PathGroup* g = MakeGroup();
    PathEdge* ab = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    PathFindingNavigator n;
    const EntityVec4 d{8, 0, 0.2f, 0};
    EXPECT_FALSE(n.SetDestination(EntityVec4{2, 0, 3, 0}, d, 1.0f, false, false));
    EXPECT_EQ(n.m_status, 4);  // first onto the edge
    EXPECT_EQ(n.CurrentEdge(), ab);
    EXPECT_EQ(ab->NavigatorCount(), 1u);
    EXPECT_FLOAT_EQ(n.m_subTarget.x, 2.0f);
    EXPECT_EQ(n.Step(EntityVec4{2, 0, 0.3f, 0}), 0);
    EXPECT_EQ(n.m_status, 2);  // along it
    EXPECT_FLOAT_EQ(n.m_subTarget.x, 8.0f);
    EXPECT_EQ(n.Step(EntityVec4{7.8f, 0, 0, 0}), 0);
    EXPECT_EQ(n.m_status, 1);  // straight for the destination
    EXPECT_EQ(n.Step(EntityVec4{7.9f, 0, 0.1f, 0}), 1);
    EXPECT_EQ(n.m_status, 0);
}

TEST_F(PathWorldTest, NoFinalTestInsideTheRadiusEndsAtOnce) {
    PathGroup* g = MakeGroup();
    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    MakeEdge(g, MakeNode(g, 0, 0, 20), MakeNode(g, 10, 0, 20));
    PathFindingNavigator n;
    EXPECT_TRUE(n.SetDestination(EntityVec4{5, 0, 0, 0}, EntityVec4{5, 0, 0.5f, 0}, 1.0f, false, true));
    EXPECT_EQ(n.m_status, 0);
}

TEST_F(PathWorldTest, NoGraphMeansAStraightWalk) {
    PathFindingNavigator n;
    EXPECT_FALSE(n.SetDestination(EntityVec4{}, EntityVec4{5, 0, 5, 0}, 1.0f, false, false));
    EXPECT_EQ(n.m_status, 1);
    EXPECT_FLOAT_EQ(n.m_subTarget.z, 5.0f);
}

// Thirteen nodes 10 apart: the ring holds 8 of the 11 route nodes and is refilled by a new search.
TEST_F(PathWorldTest, LongRoutesRefillTheRingWithoutGoingBack) {
    PathGroup* g = MakeGroup();
    std::vector<PathNode*> nodes;
    for (int i = 0; i <= 12; ++i) nodes.push_back(MakeNode(g, float(10 * i), 0, 0));
    for (int i = 0; i < 12; ++i) MakeEdge(g, nodes[i], nodes[i + 1]);
    PathFindingNavigator n;
    std::vector<PathEdge*> entered;
    n.AddEdgeEnteredCallback(new NavEdgeRecorder(&entered));
    const EntityVec4 d{115, 0, 0, 0};
    EXPECT_FALSE(n.SetDestination(EntityVec4{5, 0, 0.1f, 0}, d, 1.0f, false, false));
    EXPECT_EQ(n.m_status, 3);
    EXPECT_EQ(n.m_ring.count, 8);
    std::vector<float> targets;
    int32_t done = 0;
    for (int i = 0; i < 40 && done == 0; ++i) {
        const EntityVec4 at = n.m_subTarget;
        done = n.Step(at);
        targets.push_back(n.m_subTarget.x);
    }
    EXPECT_EQ(done, 1);
    for (size_t i = 1; i < targets.size(); ++i) EXPECT_GE(targets[i], targets[i - 1]) << i;
    ASSERT_GE(targets.size(), 12u);
    EXPECT_FLOAT_EQ(targets[0], 20.0f);
    EXPECT_FLOAT_EQ(targets.back(), 115.0f);
    EXPECT_EQ(entered.size(), 10u);  // one edge entered at every node passed from 1 to 10
}

TEST_F(PathWorldTest, SuspensionMovesTheWalkerToTheTailAndTellsItsOwner) {
    PathGroup* g = MakeGroup();
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    PathFindingNavigator first, second;
    std::vector<PathEdge*> told;
    first.AddSuspendCallback(new NavEdgeRecorder(&told));
    for (PathFindingNavigator* n : {&first, &second}) {
        n->m_currentEdge.reset(e);
        n->AttachToEdge(e);
    }
    first.SetSuspended(true);
    EXPECT_TRUE(first.IsSuspended());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], e);
    EXPECT_EQ(e->m_navigators.Last()->owner, &first);
    EXPECT_EQ(e->NavigatorCount(), 2u);
}

TEST_F(PathWorldTest, WanderingTurnsBackAtADeadEnd) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* ab = MakeEdge(g, a, b);
    ab->m_capacity = 5;
    WanderingNavigator n;
    ASSERT_TRUE(n.Start(EntityVec4{2, 0, 0, 0}, 0x4000, nullptr));  // heading +x: b is ahead
    EXPECT_EQ(n.m_ring.At(1), b);
    EXPECT_EQ(n.Step(EntityVec4{2, 0, 0, 0}), 1);
    EXPECT_FLOAT_EQ(n.m_subTarget.x, 10.0f);
    EXPECT_EQ(n.Step(EntityVec4{10, 0, 0, 0}), 1);
    EXPECT_FLOAT_EQ(n.m_subTarget.x, 0.0f);
    EXPECT_EQ(n.CurrentEdge(), ab);
    EXPECT_EQ(ab->NavigatorCount(), 1u);
    DeleteEdge(ab);
    EXPECT_EQ(n.Step(EntityVec4{0, 0, 0, 0}), 0);  // its edge is gone: the owner starts again
}

TEST_F(PathWorldTest, OneWayEdgesAreEnteredOnlyFromTheirFirstEnd) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathNode* c = MakeNode(g, 20, 0, 0);    // straight on, but one way toward b
    PathNode* d = MakeNode(g, 10, 0, 10);   // a right angle
    PathEdge* ab = MakeEdge(g, a, b);
    PathEdge* cb = MakeEdge(g, c, b);
    PathEdge* bd = MakeEdge(g, b, d);
    for (PathEdge* e : {ab, cb, bd}) e->m_capacity = 5;
    cb->m_recordFlags |= kPathRecordOneWay;
    WanderingNavigator n;
    // On the one-way edge the walker heads for its end 1 whatever its heading.
    ASSERT_TRUE(n.Start(EntityVec4{15, 0, 0, 0}, 0x4000, cb));
    EXPECT_EQ(n.m_ring.At(1), b);
    for (uint32_t seed : {0u, 100u, 20000u}) {
        g_Random15State = seed;
        n.m_currentEdge.reset(ab);
        n.m_ring.Clear();
        n.m_ring.Push(b);
        n.ChooseNextEdge(EntityVec4{10, 0, 0, 0});
        EXPECT_EQ(n.CurrentEdge(), bd) << seed;
    }
    cb->m_derivedFlags |= kPathEdgeNeverCut;
    int straight = 0;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        g_Random15State = seed * 511;
        n.m_currentEdge.reset(ab);
        n.m_ring.Clear();
        n.m_ring.Push(b);
        n.ChooseNextEdge(EntityVec4{10, 0, 0, 0});
        straight += n.CurrentEdge() == cb;
    }
    EXPECT_GT(straight, 0);
    n.ReleaseEdge();
}

// Over the generator's whole cycle each value is drawn once, so the choices split exactly by the weights:
// straight on 0.3989, a right angle 0.183, a U-turn 0.0175. Full edges are chosen the same way.
TEST_F(PathWorldTest, WanderingChoiceFollowsTheTurnWeights) {
    for (bool full : {false, true}) {
        PathGroup* g = MakeGroup();
        PathNode* a = MakeNode(g, 0, 0, 0);
        PathNode* b = MakeNode(g, 10, 0, 0);
        PathEdge* ab = MakeEdge(g, a, b);
        PathEdge* straight = MakeEdge(g, b, MakeNode(g, 20, 0, 0));
        PathEdge* right = MakeEdge(g, b, MakeNode(g, 10, 0, -10));
        PathEdge* back = MakeEdge(g, b, MakeNode(g, 0, 0, 0.0001f));
        Navigator blockers[3];
        for (PathEdge* e : {ab, straight, right, back}) e->m_capacity = full ? 1.0f : 5.0f;
        if (full) {
            int i = 0;
            for (PathEdge* e : {straight, right, back}) blockers[i++].AttachToEdge(e);
        }
        WanderingNavigator n;
        int counts[3] = {};
        g_Random15State = 0;
        for (int i = 0; i < 32768; ++i) {
            n.m_currentEdge.reset(ab);
            n.m_ring.Clear();
            n.m_ring.Push(b);
            n.ChooseNextEdge(EntityVec4{10, 0, 0, 0});
            PathEdge* e = n.CurrentEdge();
            ASSERT_NE(e, ab) << "turned back with candidates left";
            ++counts[e == straight ? 0 : e == right ? 1 : 2];
        }
        const double total = 0.3989 + 0.1826 + 0.0175;
        EXPECT_NEAR(counts[0] / 32768.0, 0.3989 / total, 0.002) << full;
        EXPECT_NEAR(counts[1] / 32768.0, 0.1826 / total, 0.002) << full;
        EXPECT_NEAR(counts[2] / 32768.0, 0.0175 / total, 0.002) << full;
        n.ReleaseEdge();
        if (full) {
            straight->RemoveNavigator(&blockers[0]);
            right->RemoveNavigator(&blockers[1]);
            back->RemoveNavigator(&blockers[2]);
        }
    }
}

// A candidate edge is left out when it is closed, when it has no walker capacity (unless it is never cut or
// the navigator takes full edges), and when it is avoided by a navigator that avoids such edges; with its only
// candidate left out the walker turns back along its own edge.
TEST_F(PathWorldTest, WanderingLeavesOutTheEdgesItMayNotTake) {
    struct Case {
        const char* what;
        uint32_t derived, record;
        float capacity;
        uint32_t navigatorFlags;
        bool taken;
    };
    const Case cases[] = {
        {"open", 0, 0, 5, 0, true},
        {"closed", kPathEdgeClosed, 0, 5, 0, false},
        {"no capacity", 0, 0, 0, 0, false},
        {"no capacity, never cut", kPathEdgeNeverCut, 0, 0, 0, true},
        {"no capacity, full edges taken", 0, 0, 0, kNavigatorAcceptFull, true},
        {"avoided by an avoiding navigator", 0, kPathRecordAvoided, 5, kNavigatorAvoidFlagged, false},
        {"avoided, navigator not avoiding", 0, kPathRecordAvoided, 5, 0, true},
    };
    for (const Case& c : cases) {
        PathGroup* g = MakeGroup();
        PathNode* b = MakeNode(g, 10, 0, 0);
        PathEdge* ab = MakeEdge(g, MakeNode(g, 0, 0, 0), b);
        PathEdge* bd = MakeEdge(g, b, MakeNode(g, 10, 0, 10));
        ab->m_capacity = 5;
        bd->m_capacity = c.capacity;
        bd->m_derivedFlags |= c.derived;
        bd->m_recordFlags |= c.record;
        WanderingNavigator n;
        n.m_flags |= c.navigatorFlags;
        n.m_currentEdge.reset(ab);
        n.m_ring.Push(b);
        n.ChooseNextEdge(EntityVec4{10, 0, 0, 0});
        EXPECT_EQ(n.CurrentEdge(), c.taken ? bd : ab) << c.what;
        n.ReleaseEdge();
    }
}

// An edge that carries exactly as many walkers as its capacity is full: a free edge is taken before it.
TEST_F(PathWorldTest, WanderingTakesAFreeEdgeBeforeOneCarryingItsCapacity) {
    PathGroup* g = MakeGroup();
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* ab = MakeEdge(g, MakeNode(g, 0, 0, 0), b);
    PathEdge* straight = MakeEdge(g, b, MakeNode(g, 20, 0, 0));
    PathEdge* right = MakeEdge(g, b, MakeNode(g, 10, 0, -10));
    ab->m_capacity = right->m_capacity = 5;
    straight->m_capacity = 1;
    Navigator walker;
    walker.AttachToEdge(straight);
    WanderingNavigator n;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        g_Random15State = seed * 511;
        n.m_currentEdge.reset(ab);
        n.m_ring.Clear();
        n.m_ring.Push(b);
        n.ChooseNextEdge(EntityVec4{10, 0, 0, 0});
        EXPECT_EQ(n.CurrentEdge(), right) << seed;
    }
    n.ReleaseEdge();
    straight->RemoveNavigator(&walker);
}

// With both ends ahead, or both behind, the walk starts toward the nearer end.
TEST_F(PathWorldTest, WanderingStartsTowardTheNearerEndWhenTheHeadingDoesNotChoose) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* ab = MakeEdge(g, a, b);
    ab->m_capacity = 5;
    for (const int32_t heading : {0, 0x8000}) {  // +z: both ends behind; -z: both ahead
        WanderingNavigator n;
        ASSERT_TRUE(n.Start(EntityVec4{2, 0, heading == 0 ? 1.0f : -1.0f, 0}, heading, ab));
        EXPECT_EQ(n.m_ring.At(1), a) << heading;
        n.ReleaseEdge();
    }
}

// A navigator attached to one edge and attached to another leaves the first.
TEST_F(PathWorldTest, AttachingToAnotherEdgeLeavesTheFirst) {
    PathGroup* g = MakeGroup();
    PathNode* b = MakeNode(g, 10, 0, 0);
    PathEdge* ab = MakeEdge(g, MakeNode(g, 0, 0, 0), b);
    PathEdge* bc = MakeEdge(g, b, MakeNode(g, 20, 0, 0));
    WanderingNavigator n;
    ASSERT_TRUE(n.Start(EntityVec4{5, 0, 0, 0}, 0x4000, ab));
    ASSERT_EQ(ab->NavigatorCount(), 1u);
    n.AttachToEdge(bc);
    EXPECT_EQ(ab->NavigatorCount(), 0u);
    EXPECT_EQ(bc->NavigatorCount(), 1u);
    n.DetachFromEdge(bc);
    EXPECT_EQ(bc->NavigatorCount(), 0u);
}

// A way is clear when its centre line and both lines a quarter unit to its sides are; a way no longer than
// 0.5 needs only its centre line.
TEST(PathNavigatorWay, AWayIsClearOnlyWhenBothSideLinesAre) {
    ct::reset_world(0);
    struct Case {
        float length;
        float ballX;  // a ball on the line at this sideways offset, half-way along
        bool clear;
    };
    const Case cases[] = {
        {10.0f, 0.0f, false}, {10.0f, kClearSightShift, false}, {10.0f, -kClearSightShift, false},
        {10.0f, 0.6f, true},  {0.8f, -kClearSightShift, false}, {0.4f, -kClearSightShift, true},
    };
    for (const Case& c : cases) {
        const uint32_t ball =
            ct::add_sphere(ct::vec4{c.ballX, kClearSightLift, c.length / 2, 0.1f}, 0, 1u << kSightCategory);
        EXPECT_EQ(IsWayClear(EntityVec4{0, 0, 0, 0}, EntityVec4{0, 0, c.length, 0}), c.clear) << c.length << " " << c.ballX;
        ct::remove_primitive(ball);
    }
}

// The corridor's half-width is the edge's own, or, where the edge is narrower than 0.05, the node radii's
// blend; an end's width is that of the end where the node sits.
TEST_F(PathWorldTest, TheCorridorWidthFallsBackOnTheNodeRadii) {
    PathGroup* g = MakeGroup();
    PathNode* a = MakeNode(g, 0, 0, 0, 1.0f);
    PathNode* b = MakeNode(g, 10, 0, 0, 3.0f);
    PathEdge* wide = MakeEdge(g, a, b, 0.5f, 1.5f);
    PathEdge* thin = MakeEdge(g, a, b, 0.01f, 0.01f);
    EXPECT_FLOAT_EQ(EdgeWidthAt(wide, EntityVec4{5, 0, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(EdgeWidthAt(thin, EntityVec4{5, 0, 0, 0}), 2.0f);
    EXPECT_FLOAT_EQ(EdgeEndWidth(wide, a), 0.5f);
    EXPECT_FLOAT_EQ(EdgeEndWidth(wide, b), 1.5f);
}
