#include "src/chase/chase_path_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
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

// Invisible walls standing in the collision world while the test holds them (shutter records: centre, half
// width and yaw; 4.0 high from the centre's height).
class Walls {
public:
    explicit Walls(const zelk_test::ChaseSectionWriter& w) : image(w.Build(true)), shutter("walls.bin") {
        ct::reset_world(0);
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        shutter.header = image.data();
        shutter.Place(nullptr);
    }
    ~Walls() {
        shutter.Release(nullptr);
        shutter.header = nullptr;
    }
    std::vector<uint8_t> image;
    CFileChaseProjectShutter shutter;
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

// A route entirely along the forward successors is negative, one that goes against them somewhere positive.
// The empty world gives clear sight, so the distance is the straight one with the route's sign.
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

// With a wall between the two positions the distance is the route cost |c| plus the end corrections k: the
// last edge is cut at the goal's projection and the goal's distance from the edge added, and the same at the
// start's end. Here both ends project at 0.96 of their 125^0.5 edges, 0.8^0.5 off them. The sign is that of
// the route: negative only when it runs along the forward successors.
TEST(ChasePathDistance, BehindAWallTheRouteCostWithItsEndCorrectionsStands) {
    zelk_test::ChaseSectionWriter w;
    w.Shutter(1, {0, 0, 5, 0}, 3.0f, 90.0f);  // across the line from s to g
    Walls walls(w);
    const float L = std::sqrt(125.0f);
    const float want = 2.0f * L + 2.0f * (0.96f * L - L + std::sqrt(0.8f));
    for (bool forward : {false, true}) {
        Graph g;
        CChasePathNode* a = g.Node(0, 0);
        CChasePathNode* round = g.Node(10, 5);
        CChasePathNode* b = g.Node(0, 10);
        g.Edge(a, round);
        g.Edge(round, b);
        if (forward) {
            a->AddSuccessor(round);
            round->AddSuccessor(b);
        }
        const float s[4] = {0, 0, 1, 0}, gp[4] = {0, 0, 9, 0};
        float blockedFrom[4] = {0, 0, 1, 0}, blockedTo[4] = {0, 0, 9, 0};
        ASSERT_EQ(IsChaseLineBlocked(blockedFrom, blockedTo, kChaseDistanceSightMask, kChaseSightHeight), 1);
        float d = 0;
        PathEdge* first = nullptr;
        ASSERT_EQ(ChasePathDistance(&d, &first, nullptr, a, s, b, gp), 1) << forward;
        EXPECT_NEAR(d, forward ? -want : want, 1e-4f) << forward;
        EXPECT_EQ(first, a->FindEdgeTo(round)) << forward;
    }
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

// The nearest node in clear sight of a position (lines raised 1.15, mask 0x113) wins over a nearer hidden
// one; with none in sight the fallback flag gives the nearest, else none. Of equally near nodes the first
// listed stays.
TEST(FindNearestChaseNode, AClearNodeWinsOverANearerHiddenOne) {
    zelk_test::ChaseSectionWriter w;
    w.Shutter(1, {0, 0, 5, 0}, 3.0f, 90.0f);  // a wall across z = 5 from x -3 to 3
    Walls walls(w);
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> nodes;
        int32_t fallback;
        int want;  // index of the node, -1 none
    };
    const Case cases[] = {
        {"clear beats nearer hidden", {{0, 6}, {8, 0}}, 0, 1},
        {"none in sight, no fallback", {{0, 6}, {1, 9}}, 0, -1},
        {"none in sight, fallback", {{1, 9}, {0, 6}}, 1, 1},
        {"equally near clear nodes", {{4, 0}, {-4, 0}, {0, 4}}, 0, 0},
        {"empty group", {}, 1, -1},
    };
    const float p[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        PathGroup group;
        Graph g;
        for (const auto& [x, z] : c.nodes) group.AddNode(g.Node(x, z));
        CChasePathNode* want = c.want < 0 ? nullptr : g.nodes[size_t(c.want)].get();
        EXPECT_EQ(FindNearestChaseNode(&group, p, c.fallback), want) << c.what;
    }
}

// The corridor tests its centre line and two side lines offset by the half width across the horizontal
// direction; a direction without a horizontal part offsets them along z. The points are raised in place.
TEST(IsChaseCorridorBlocked, TheSideLinesCatchWhatTheCentreLineMisses) {
    struct Case {
        float wallX;
        int32_t want;
    };
    const Case cases[] = {{0.35f, 1}, {-0.35f, 1}, {0.6f, 0}};
    for (const Case& c : cases) {
        zelk_test::ChaseSectionWriter w;
        w.Shutter(1, {c.wallX, 0, 5, 0}, 0.05f, 90.0f);  // a narrow wall across z = 5
        Walls walls(w);
        float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 10, 0};
        float ca[4] = {0, 0, 0, 0}, cb[4] = {0, 0, 10, 0};
        EXPECT_EQ(IsChaseLineBlocked(ca, cb, kChaseLineMask, kChaseSightHeight), 0) << c.wallX;
        EXPECT_EQ(IsChaseCorridorBlocked(a, b, 0.35f, kChaseLineMask, kChaseSightHeight), c.want) << c.wallX;
        EXPECT_FLOAT_EQ(a[1], kChaseSightHeight);
        EXPECT_FLOAT_EQ(b[1], kChaseSightHeight);
    }
    // Straight up: a small roof at the height of 2 that only a line offset along z passes through.
    struct Roof {
        float x, z;
        int32_t want;
    };
    const Roof roofs[] = {{0, 0.35f, 1}, {0, -0.35f, 1}, {0.35f, 0, 0}};
    for (const Roof& r : roofs) {
        ct::reset_world(0);
        ct::quadrangle q;
        q.normal = ct::vec4{0, -1, 0, 0};  // facing down, towards the rising lines
        q.corner[0] = ct::vec4{r.x - 0.05f, 2, r.z - 0.05f, -2};
        q.corner[1] = ct::vec4{r.x + 0.05f, 2, r.z - 0.05f, 0};
        q.corner[2] = ct::vec4{r.x + 0.05f, 2, r.z + 0.05f, 0};
        q.corner[3] = ct::vec4{r.x - 0.05f, 2, r.z + 0.05f, 0};
        const uint32_t handle = ct::add_quadrangle(q, 0, kChaseShutterMask, kChaseShutterTag);
        ASSERT_NE(handle, 0xFFFFFFFFu);
        float a[4] = {0, 0, 0, 0}, b[4] = {0, 3, 0, 0};
        EXPECT_EQ(IsChaseCorridorBlocked(a, b, 0.35f, kChaseLineMask, kChaseSightHeight), r.want) << r.x << " " << r.z;
        ct::remove_primitive(handle);
    }
}

// A path point's node answers the entity its record links to (none for a link id of 0 or one that names
// nothing); a free path point's node answers its flag 0x100. A node without a record answers neither.
TEST_F(ChasePathFinderWalls, NodesAnswerTheirRecordsLinkAndFlag) {
    zelk_test::ChaseSectionWriter w;
    w.PathDefinition(9, 1, 0)
        .PathPoint(1, {0, 0, 0, 1})
        .PathPoint(2, {0, 0, 10, 1}, 0, 0x08000001u)
        .PathPoint(3, {0, 0, 20, 1}, 0, 0x08000077u)
        .FreePathPoint(4, {5, 0, 0, 1}, 0x101)
        .FreePathPoint(5, {5, 0, 10, 1}, 0x001);
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    auto node = [](uint32_t n) { return dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(0x08000000u | n)); };
    struct Case {
        uint32_t record;
        uint32_t linked;  // record number of the linked node, 0 none
        uint32_t flag;
    };
    const Case cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0x100}, {5, 0, 0}};
    for (const Case& c : cases) {
        CChasePathNode* n = node(c.record);
        ASSERT_NE(n, nullptr) << c.record;
        EXPECT_EQ(n->GetLinkedEntity(), c.linked != 0 ? node(c.linked) : nullptr) << c.record;
        EXPECT_EQ(n->HasLinkFlag100(), c.flag) << c.record;
    }
    Graph g;
    CChasePathNode* bare = g.Node(0, 0);
    EXPECT_EQ(bare->GetLinkedEntity(), nullptr);
    EXPECT_EQ(bare->HasLinkFlag100(), 0u);
    section.Release(&pool);
    section.header = nullptr;
}

}  // namespace path_finder_test
}  // namespace
