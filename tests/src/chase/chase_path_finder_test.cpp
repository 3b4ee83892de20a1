#include "src/chase/chase_path_finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/collision_world.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_section_objects.h"
#include "tests/support/chase_section_writer.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {
namespace path_finder_test {

// A hand-made chase graph: nodes at given points, edges between them with their two direction masks.
class Graph {
public:
    CChasePathNode* Node(float x, float z, float radius = 0.5f) {
        nodes.push_back(std::make_unique<CChasePathNode>(EntityVec4{x, 0, z, 0}, radius));
        return nodes.back().get();
    }
    CChasePathEdge* Edge(CChasePathNode* a, CChasePathNode* b, uint16_t forward = 0xFFFF, uint16_t backward = 0xFFFF) {
        edges.push_back(std::make_unique<CChasePathEdge>(nullptr, a, b));
        edges.back()->forwardMask = forward;
        edges.back()->backwardMask = backward;
        return edges.back().get();
    }
    ~Graph() {
        edges.clear();  // edges leave their nodes first
        nodes.clear();
    }
    std::vector<std::unique_ptr<CChasePathNode>> nodes;
    std::vector<std::unique_ptr<CChasePathEdge>> edges;
};

TEST(ChasePathFinder, AGoalThatIsTheStartIsTheWholeRoute) {
    Graph g;
    CChasePathNode* s = g.Node(0, 0);
    CChasePathNode* a = g.Node(0, 5);
    g.Edge(s, a);
    s->pathPrevious = a;  // links a former search left
    s->pathNext = a;
    CChasePathFinder f;
    f.Search(nullptr, s, s, 0, 0, nullptr, 1);
    EXPECT_EQ(f.result, s);
    EXPECT_EQ(f.goal, s);
    EXPECT_EQ(s->pathPrevious, nullptr);
    EXPECT_EQ(s->pathNext, nullptr);
    EXPECT_EQ(f.closed.count, 0u);
}

// A one-way edge (forward mask only) is followed from its end 0 alone; an unreachable goal is cleared and
// the result is the last node expanded. Kind masks that share no bit with an edge's mask close it both ways.
TEST(ChasePathFinder, DirectionMasksDecideWhichWayAnEdgeIsTaken) {
    struct Case {
        uint16_t forward, backward;
        uint32_t kinds;
        bool fromEndZero;
        bool reached;
    };
    const Case cases[] = {
        {1, 0, 1, true, true},  {1, 0, 1, false, false}, {2, 2, 1, true, false},
        {3, 1, 2, false, false}, {3, 1, 1, false, true}, {0xFFFF, 0xFFFF, 2, false, true},
    };
    for (const Case& c : cases) {
        Graph g;
        CChasePathNode* e0 = g.Node(0, 0);
        CChasePathNode* e1 = g.Node(0, 10);
        g.Edge(e0, e1, c.forward, c.backward);
        CChasePathNode* from = c.fromEndZero ? e0 : e1;
        CChasePathNode* to = c.fromEndZero ? e1 : e0;
        CChasePathFinder f;
        f.Search(nullptr, from, to, 0, 0, nullptr, c.kinds);
        EXPECT_EQ(f.goal != nullptr, c.reached) << c.forward << " " << c.backward << " " << c.kinds;
        EXPECT_EQ(f.result, c.reached ? to : from);
        if (c.reached) {
            EXPECT_EQ(from->pathNext, to);
            EXPECT_EQ(to->pathPrevious, from);
            EXPECT_EQ(to->pathNext, nullptr);
        }
    }
}

// Of two open nodes of the same cost the one appended first is expanded first (so the flood's last node is
// the second), and a node reached again at an equal cost takes the later parent.
TEST(ChasePathFinder, EqualCostsExpandInAppendOrderAndTheLaterParentWins) {
    Graph g;
    CChasePathNode* s = g.Node(0, 0);
    CChasePathNode* a = g.Node(-3, 4);
    CChasePathNode* b = g.Node(3, 4);
    CChasePathNode* goal = g.Node(0, 8);
    g.Edge(s, a);
    g.Edge(s, b);
    g.Edge(a, goal);
    g.Edge(b, goal);
    CChasePathFinder route;
    route.Search(nullptr, s, goal, 0, 0, nullptr, 1);
    EXPECT_EQ(route.result, goal);
    EXPECT_EQ(goal->m_searchParent, b);
    EXPECT_FLOAT_EQ(goal->m_g, 10.0f);
    EXPECT_EQ(s->pathNext, b);
    EXPECT_EQ(a->pathNext, nullptr);  // off the route: never linked by this search

    Graph h;
    CChasePathNode* hs = h.Node(0, 0);
    CChasePathNode* ha = h.Node(-5, 0);
    CChasePathNode* hb = h.Node(5, 0);
    h.Edge(hs, ha);
    h.Edge(hs, hb);
    CChasePathFinder flood;
    flood.Search(nullptr, hs, nullptr, 0, 0, nullptr, 1);
    EXPECT_EQ(flood.result, hb);
    EXPECT_EQ(flood.goal, nullptr);
    EXPECT_EQ(hs->pathNext, hb);
}

// With the heap category stack full a search cannot push its own category: it still finds the route, and
// the stack and the current category are the caller's as they were.
TEST(ChasePathFinder, ASearchWithTheCategoryStackFullLeavesTheCallersCategories) {
    Graph g;
    CChasePathNode* s = g.Node(0, 0);
    CChasePathNode* goal = g.Node(0, 10);
    g.Edge(s, goal);
    const uint32_t base = vqd::g_heap_category_stack.top;
    while (vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0) == 0) {
    }
    // The caller's own top category differs from the ones below it, so a pop of it would show.
    vqd::heap_pop_category();
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0), 0u);
    const uint32_t full = vqd::g_heap_category_stack.top;
    CChasePathFinder f;
    f.Search(nullptr, s, goal, 0, 0, nullptr, 1);
    const uint32_t after = vqd::g_heap_category_stack.top;
    const int32_t current = vqd::heap_current_category();
    while (vqd::g_heap_category_stack.top > base) vqd::heap_pop_category();
    EXPECT_EQ(f.result, goal);
    EXPECT_EQ(s->pathNext, goal);
    EXPECT_EQ(after, full);
    EXPECT_EQ(current, vqd::eHEAP_CATEGORY_EFFECT);
}

TEST(ChasePathFinder, AnOpenNodeAtTheClosedCostIsClosedNotUpdated) {
    Graph g;
    CChasePathNode* s = g.Node(0, 0);
    CChasePathNode* a = g.Node(0, 2);
    CChasePathNode* b = g.Node(0, 4);
    CChasePathNode* c = g.Node(2, 2);
    g.Edge(s, a);
    g.Edge(s, c);
    g.Edge(a, b);
    g.Edge(c, b);
    CChasePathFinder f;
    // Expand by hand: s, then a, whose neighbour b is marked as a node not to be expanded.
    f.Search(nullptr, s, s, 0, 0, nullptr, 1);
    f.open.Free();
    f.closed.Free();
    f.goal = nullptr;
    s->m_g = 0;
    s->m_searchParent = nullptr;
    f.open.Append(s);
    f.Step();  // s: a and c open
    f.Step();  // a: b open
    b->m_g = kChaseClosedCost;
    f.Step();  // c: b reached again and closed
    EXPECT_TRUE(f.closed.Contains(b));
    EXPECT_FALSE(f.open.Contains(b));
    EXPECT_EQ(b->m_searchParent, a);
    EXPECT_TRUE(f.Step());  // nothing left
}

class ChasePathFinderWalls : public chase_test::ChaseWorldTest {};

// The wall in front of the fighter (seen from its opponent) makes an edge 10,000 dearer in a goal search:
// a detour wins, and without one the blocked edge is still taken. With hard = 1 it is never taken.
TEST_F(ChasePathFinderWalls, AWallMakesAnEdgeDearerButLeavesItUsableWhenItIsTheOnlyWay) {
    struct Case {
        bool detour;
        int32_t hard;
        bool reached;
        float cost;
    };
    const Case cases[] = {{true, 0, true, -1.0f}, {false, 0, true, 10004.0f}, {false, 1, false, 0.0f}};
    Fighter* f = Place<Player>(0, kRolePlayer, 0, 0);
    Place<Chaser>(1, kRoleChaser, 0, 20);
    f->SetChaseTarget(1);
    for (const Case& c : cases) {
        Graph g;
        CChasePathNode* s = g.Node(0, -1);
        CChasePathNode* goal = g.Node(0, 3);
        g.Edge(s, goal);  // crosses the wall at z = 1 (20 x 5% in front of the fighter)
        CChasePathNode* d = c.detour ? g.Node(6, 1) : nullptr;
        if (d != nullptr) {
            g.Edge(s, d);
            g.Edge(d, goal);
        }
        CChasePathFinder finder;
        finder.Search(nullptr, s, goal, 1, c.hard, f, 1);
        EXPECT_EQ(finder.goal != nullptr, c.reached) << c.detour << c.hard;
        if (c.detour) { EXPECT_EQ(goal->m_searchParent, d); }
        if (c.cost > 0) { EXPECT_FLOAT_EQ(goal->m_g, c.cost); }
        // Without avoidance the straight edge is cheapest.
        CChasePathFinder plain;
        plain.Search(nullptr, s, goal, 0, c.hard, f, 1);
        EXPECT_EQ(goal->m_searchParent, s);
        EXPECT_FLOAT_EQ(goal->m_g, 4.0f);
    }
}

TEST_F(ChasePathFinderWalls, AWallWhoseRaysMissIsASphereJustInFrontOfTheOther) {
    Fighter* f = Place<Player>(0, kRolePlayer, 0, 0);
    Fighter* o = Place<Chaser>(1, kRoleChaser, 0, 20);
    const ChaseWall w = CChasePathFinder::BuildWall(f, o);  // in front of o as seen from f
    EXPECT_FLOAT_EQ(w.sphere.z, 19.0f);
    EXPECT_FLOAT_EQ(w.sphere.w, 0.5f);
    EXPECT_FLOAT_EQ(w.capsule.end.w, 0.0f);
    EXPECT_FLOAT_EQ(w.capsule.start.w, 0.5f);
}

// The signed distance on one node: the straight distance, negative when the goal lies further along the
// node's first forward edge.
TEST(ChasePathDistance, OnOneNodeTheSignFollowsTheFirstForwardEdge) {
    Graph g;
    CChasePathNode* n = g.Node(0, 0);
    CChasePathNode* next = g.Node(0, 10);
    g.Edge(n, next);
    n->AddSuccessor(next);
    struct Case {
        float sz, gz, want;
    };
    const Case cases[] = {{1, 4, -3}, {4, 1, 3}, {2, 2, 0}};
    for (const Case& c : cases) {
        const float s[4] = {0, 0, c.sz, 0}, gp[4] = {0, 0, c.gz, 0};
        float d = 99;
        PathEdge* first = reinterpret_cast<PathEdge*>(1);
        EXPECT_EQ(ChasePathDistance(&d, &first, nullptr, n, s, n, gp), 1);
        EXPECT_FLOAT_EQ(d, c.want) << c.sz << " " << c.gz;
    }
}

// A route entirely along the forward successors is negative, one that goes against them somewhere positive;
// without sight (the empty world gives clear sight, so the route cost stands when sight is refused by a
// same-position pair on different nodes) the distance is the route cost with its end corrections.
TEST(ChasePathDistance, ARouteAlongTheForwardSuccessorsIsNegative) {
    Graph g;
    CChasePathNode* a = g.Node(0, 0);
    CChasePathNode* b = g.Node(0, 10);
    CChasePathNode* c = g.Node(0, 20);
    g.Edge(a, b);
    g.Edge(b, c);
    a->AddSuccessor(b);
    b->AddSuccessor(c);
    const float s[4] = {0, 0, 1, 0}, gp[4] = {0, 0, 18, 0};
    float d = 0;
    PathEdge* first = nullptr;
    ASSERT_EQ(ChasePathDistance(&d, &first, nullptr, a, s, c, gp), 1);
    EXPECT_FLOAT_EQ(d, -17.0f);
    EXPECT_EQ(first, a->FindEdgeTo(b));
    ASSERT_EQ(ChasePathDistance(&d, &first, nullptr, c, gp, a, s), 1);
    EXPECT_FLOAT_EQ(d, 17.0f);
    float cost = 0;
    EXPECT_EQ(ChasePathCost(&cost, c, a), 1);
    EXPECT_FLOAT_EQ(cost, 20.0f);
}

TEST(ChasePathDistance, AnUnreachableGoalAnswersOnlyForClearSight) {
    Graph g;
    CChasePathNode* a = g.Node(0, 0);
    CChasePathNode* b = g.Node(0, 10);
    const float s[4] = {0, 0, 0, 0}, gp[4] = {0, 0, 10, 0};
    float d = 0;
    PathEdge* first = reinterpret_cast<PathEdge*>(8);
    EXPECT_EQ(ChasePathDistance(&d, &first, nullptr, a, s, b, gp), 1);  // the empty world: clear sight
    EXPECT_FLOAT_EQ(d, 10.0f);
    EXPECT_EQ(first, reinterpret_cast<PathEdge*>(8));  // unwritten without a route
}

// Along the forward edges: past the whole path the walk ends at the last node; an edge with a negative stop
// value ends it on that edge, overshooting its end 1.
TEST(ChasePathPointAhead, TheWalkEndsAtTheLastNodeOrOvershootsANegativeStop) {
    Graph g;
    CChasePathNode* a = g.Node(0, 0);
    CChasePathNode* b = g.Node(0, 10);
    CChasePathNode* c = g.Node(0, 20);
    CChasePathEdge* ab = g.Edge(a, b);
    CChasePathEdge* bc = g.Edge(b, c);
    struct Case {
        int32_t stopAb;
        float distance;
        float wantZ;
        CChasePathEdge* wantEdge;
    };
    const Case cases[] = {{0, 15, 15, bc}, {0, 5, 5, ab}, {0, 500, 20, bc}, {-1, 15, 15, ab}, {0, 10, 10, ab}};
    for (const Case& k : cases) {
        ab->stop = k.stopAb;
        float out[4] = {};
        CChasePathEdge* e = nullptr;
        CChasePathFinder::GetPointAhead(out, &e, a, k.distance);
        EXPECT_FLOAT_EQ(out[2], k.wantZ) << k.distance << " " << k.stopAb;
        EXPECT_EQ(e, k.wantEdge);
    }
    float out[4] = {};
    CChasePathEdge* e = ab;
    CChasePathFinder::GetPointAhead(out, &e, c, 3);  // no forward edge
    EXPECT_FLOAT_EQ(out[2], 20.0f);
    EXPECT_EQ(e, nullptr);
}

TEST(ChaseSegmentParameter, ProjectsUnclampedAndAnswersZeroForAPoint) {
    const float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 10, 0}, p[4] = {3, 0, 15, 0}, q[4] = {0, 0, -5, 0};
    EXPECT_FLOAT_EQ(ChaseSegmentParameter(a, b, p), 1.5f);
    EXPECT_FLOAT_EQ(ChaseSegmentParameter(a, b, q), -0.5f);
    EXPECT_FLOAT_EQ(ChaseSegmentParameter(a, a, p), 0.0f);
}

// The two sight tests of the signed distance each raise their own copies of the points: a wall that starts
// above the raised line leaves the sight clear, so the straight distance wins over the long way round.
TEST(ChasePathDistance, EachSightTestRaisesThePointsOnce) {
    ct::reset_world(0);
    zelk_test::ChaseSectionWriter w;
    w.Shutter(1, {0, 2.0f, 5, 0}, 3.0f, 90.0f);  // a wall from 2 to 6 up, across the line
    std::vector<uint8_t> image = w.Build(true);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectShutter shutter("wall.bin");
    shutter.header = image.data();
    shutter.Place(nullptr);
    float high[4] = {0, 0, 0, 0}, highTo[4] = {0, 0, 10, 0};
    ASSERT_EQ(IsChaseLineBlocked(high, highTo, kChaseDistanceSightMask, 2.3f), 1);  // the wall is there
    EXPECT_FLOAT_EQ(high[1], 2.3f);  // raised in place
    Graph g;
    CChasePathNode* s = g.Node(0, 0);
    CChasePathNode* goal = g.Node(0, 10);
    CChasePathNode* round = g.Node(10, 5);
    g.Edge(s, round);
    g.Edge(round, goal);
    const float sp[4] = {0, 0, 0, 0}, gp[4] = {0, 0, 10, 0};
    float d = 0;
    PathEdge* first = nullptr;
    ASSERT_EQ(ChasePathDistance(&d, &first, nullptr, s, sp, goal, gp), 1);
    EXPECT_FLOAT_EQ(d, 10.0f);
    EXPECT_FLOAT_EQ(sp[1], 0.0f);
    shutter.Release(nullptr);
    shutter.header = nullptr;
}

}  // namespace path_finder_test
}  // namespace
