#include "src/chase/chase_path_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_section_objects.h"
#include "src/chase/world_object_segment.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/shape_math.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/chase_section_writer.h"

namespace {

using zelk_test::ChaseSectionWriter;

// A path section over an image the test holds, built with its own pool.
class PathSection {
public:
    explicit PathSection(const ChaseSectionWriter& w) : image(w.Build(false)), section("t_path.bin") {
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        section.header = image.data();
        section.Build(&pool);
    }
    ~PathSection() {
        section.Release(&pool);
        section.header = nullptr;
    }
    std::vector<CChasePathNode*> Nodes() const {
        std::vector<CChasePathNode*> out;
        PathGroup* g = section.GetGroup();
        for (PathLink* l = g->m_nodes.First(); l != nullptr; l = g->m_nodes.Next(l))
            out.push_back(static_cast<CChasePathNode*>(l->owner));
        return out;
    }
    std::vector<CChasePathEdge*> Edges() const {
        std::vector<CChasePathEdge*> out;
        PathGroup* g = section.GetGroup();
        for (PathLink* l = g->m_edges.First(); l != nullptr; l = g->m_edges.Next(l))
            out.push_back(static_cast<CChasePathEdge*>(l->owner));
        return out;
    }
    std::vector<uint8_t> image;
    ChaseEntityNumberPool pool;
    CFileChaseProjectPath section;
};

TEST(ChasePathGraph, OneWayChainsListSuccessorsAndLetOnlyKindFourBack) {
    for (uint32_t flags : {0u, 1u, 2u, 4u}) {
        ChaseSectionWriter w;
        w.PathDefinition(9, flags, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1}).PathPoint(3, {0, 0, 20, 1});
        PathSection s(w);
        ASSERT_NE(s.section.GetGroup(), nullptr);
        EXPECT_EQ(s.section.GetGroup()->GetId(), 0x07000009u);
        const auto nodes = s.Nodes();
        const auto edges = s.Edges();
        ASSERT_EQ(nodes.size(), 3u);
        ASSERT_EQ(edges.size(), 2u);
        EXPECT_EQ(nodes[0]->GetId(), 0x08000001u);
        EXPECT_EQ(edges[1]->GetId(), 0x09000002u);  // numbered after its first end
        const bool oneWay = (flags & 3u) == 0;
        for (CChasePathEdge* e : edges) {
            EXPECT_EQ(e->forwardMask, 7);
            EXPECT_EQ(e->backwardMask, oneWay ? 4 : 7);
            EXPECT_NE(e->GetFlags() & kChaseEdgeBuiltFlag, 0u);
        }
        EXPECT_EQ(nodes[0]->successorCount, oneWay ? 1u : 0u);
        EXPECT_EQ(nodes[0]->HasSuccessor(nodes[1]), oneWay);
        EXPECT_EQ(nodes[2]->successorCount, 0u);
        EntityVec4 mid{};
        edges[0]->GetPosition(&mid);
        EXPECT_EQ(mid.z, 5.0f);  // at the midpoint
    }
}

// A link joins two nodes of its own graph, each way with its record's mask and the build bit; a link with an end
// in another section's graph is not made.
TEST(ChasePathGraph, ExplicitLinksJoinNodesOfTheirOwnGraphWithTheirMasks) {
    struct Registry {  // the links find their ends by id; it outlives the sections
        CActEntityManager entities;
        Registry() { g_pEntityManager = &entities; }
        ~Registry() { g_pEntityManager = nullptr; }
    } registry;
    ChaseSectionWriter other;
    other.PathDefinition(2, 1, 0).FreePathPoint(30, {50, 0, 0, 0.5f});
    PathSection elsewhere(other);
    constexpr uint32_t kNode = kPathNodeEntityKind << 24;
    ChaseSectionWriter w;
    w.PathDefinition(1, 1, 0)
        .FreePathPoint(10, {0, 0, 0, 0.5f})
        .FreePathPoint(11, {0, 0, 10, 0.5f})
        .PathLink(40, kNode | 10, kNode | 11, 0, 0x10, 0x20)
        .PathLink(41, kNode | 10, kNode | 30, 0, 1, 1)
        .PathLink(42, kNode | 30, kNode | 11, 0, 1, 1);
    PathSection s(w);
    ASSERT_NE(s.section.GetGroup(), nullptr);
    std::vector<CChasePathEdge*> links;
    for (CChasePathEdge* e : s.Edges())
        if (e->record != nullptr) links.push_back(e);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->record->head.id, 40u);
    EXPECT_EQ(links[0]->GetEndNode(0)->GetId(), kNode | 10);
    EXPECT_EQ(links[0]->GetEndNode(1)->GetId(), kNode | 11);
    EXPECT_EQ(links[0]->forwardMask, 0x14);
    EXPECT_EQ(links[0]->backwardMask, 0x24);
}

TEST(ChasePathGraph, LoopsCloseOntoTheirPointOrTheFirstAndFreePointsStayOutOfTheChain) {
    struct Case {
        uint32_t loopId;
        size_t edges;
        uint32_t closesOnto;  // record id of the loop edge's end 1, 0 none
    };
    const Case cases[] = {{0, 2, 0}, {2, 3, 2}, {77, 3, 1}, {3, 2, 0}};
    for (const Case& c : cases) {
        ChaseSectionWriter w;
        w.PathDefinition(1, 0, c.loopId)
            .PathPoint(1, {0, 0, 0, 1})
            .FreePathPoint(50, {40, 0, 0, 1})
            .PathPoint(2, {0, 0, 10, 1})
            .PathPoint(3, {0, 0, 20, 1})
            .Area(99, {1000, 0, 1000, 0}, {1, 1, 1, 0});  // holds no point: no automatic edges
        PathSection s(w);
        const auto edges = s.Edges();
        ASSERT_EQ(edges.size(), c.edges) << c.loopId;
        EXPECT_EQ(s.Nodes().size(), 4u);
        if (c.closesOnto != 0) {
            EXPECT_EQ(edges.back()->GetEndNode(0)->GetId(), 0x08000003u);
            EXPECT_EQ(edges.back()->GetEndNode(1)->GetId(), 0x08000000u | c.closesOnto);
        }
        for (CChasePathEdge* e : edges)
            EXPECT_NE(e->GetEndNode(0)->GetId() & 0xFFFFFFu, 50u) << "free points are not chained";
    }
}

TEST(ChasePathGraph, AutomaticEdgesJoinAreaPointsWithoutAShortRouteOrAPointInTheWay) {
    // Two chains side by side, two-way: a-b-c along z at x 0 (c far ahead), and d alone at x 6.
    ChaseSectionWriter w;
    w.PathDefinition(1, 1, 0)
        .PathPoint(1, {0, 0, 0, 0.5f})
        .PathPoint(2, {0, 0, 10, 0.5f})
        .PathPoint(3, {0, 0, 20, 0.5f})
        .FreePathPoint(4, {6, 0, 10, 0.5f})
        .FreePathPoint(5, {100, 0, 100, 0.5f})
        .Area(9, {0, 0, 10, 0}, {10, 5, 15, 0});
    PathSection s(w);
    const auto edges = s.Edges();
    // Chained 1-2, 2-3; automatic 2-4 (nearest), then 3-4 and 1-4 (equally far: the later pair goes first);
    // 1-3 runs through 2 (and costs 1.0 of the straight line): no edge; 5 lies outside the area.
    ASSERT_EQ(edges.size(), 5u);
    std::vector<std::pair<uint32_t, uint32_t>> automatic;
    for (CChasePathEdge* e : edges)
        if ((e->GetId() & 0xFFFFFFu) >= kChasePooledIdBase)
            automatic.push_back({e->GetEndNode(0)->GetId() & 0xFF, e->GetEndNode(1)->GetId() & 0xFF});
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{2, 4}, {3, 4}, {1, 4}};
    EXPECT_EQ(automatic, want);
    EXPECT_EQ(s.pool.InUse(), 3u);
    s.section.Release(&s.pool);
    EXPECT_EQ(s.pool.InUse(), 0u);  // the pooled numbers go back
    EXPECT_EQ(s.section.GetGroup(), nullptr);
}

// Record ids in the pooled range are bad data: the nodes and the chained edge they number were never lent by
// the pool, so the release gives back only the link's and the automatic edges' numbers and leaves the
// numbers another holder took from the same pool alone.
TEST(ChasePathGraph, ReleaseGivesBackOnlyTheNumbersThePoolLent) {
    constexpr uint32_t kLow = kChasePooledIdBase, kHigh = kChasePooledIdBase + 1;
    ChaseSectionWriter w;
    w.PathDefinition(1, 1, 0)
        .PathPoint(kLow, {0, 0, 0, 0.5f})
        .PathPoint(kHigh, {0, 0, 10, 0.5f})
        .FreePathPoint(5, {6, 0, 5, 0.5f})
        .PathLink(7, kPathNodeEntityKind << 24 | kLow, kPathNodeEntityKind << 24 | kHigh, 0, 1, 1);
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    uint16_t held[2] = {};
    ASSERT_TRUE(pool.Take(&held[0]));  // numbers 0 and 1 belong to another section
    ASSERT_TRUE(pool.Take(&held[1]));
    section.Build(&pool);
    ASSERT_NE(section.GetGroup(), nullptr);
    uint32_t pooledEdges = 0;
    for (PathLink* l = section.GetGroup()->m_edges.First(); l != nullptr; l = section.GetGroup()->m_edges.Next(l)) {
        const auto* e = static_cast<CChasePathEdge*>(l->owner);
        pooledEdges += e->record != nullptr || (e->GetId() & 0xFFFFFFu) > kHigh ? 1 : 0;
    }
    ASSERT_GE(pooledEdges, 2u);  // the link and at least one automatic edge
    EXPECT_EQ(pool.InUse(), 2u + pooledEdges);
    section.Release(&pool);
    section.header = nullptr;
    EXPECT_EQ(pool.InUse(), 2u);
    // The other holder's numbers are still out: the pool lends neither again.
    for (uint32_t i = 2; i < kChasePoolNumbers; ++i) {
        uint16_t n = 0;
        ASSERT_TRUE(pool.Take(&n));
        ASSERT_NE(n, held[0]);
        ASSERT_NE(n, held[1]);
    }
}

TEST(ChasePathGraph, ACandidateNearTheLineKeepsThePairApart) {
    ChaseSectionWriter w;  // 1 and 3 see each other, but 2 stands within twice its radius of the line
    w.PathDefinition(1, 1, 0)
        .FreePathPoint(1, {0, 0, 0, 0.5f})
        .FreePathPoint(2, {0.9f, 0, 10, 0.5f})
        .FreePathPoint(3, {0, 0, 20, 0.5f});
    PathSection s(w);
    for (CChasePathEdge* e : s.Edges()) {
        const uint32_t a = e->GetEndNode(0)->GetId() & 0xFF, b = e->GetEndNode(1)->GetId() & 0xFF;
        EXPECT_FALSE((a == 1 && b == 3) || (a == 3 && b == 1));
    }
    EXPECT_EQ(s.Edges().size(), 2u);
}

// A wide point beside the line keeps a pair apart though the way round it is too long to count as a route.
TEST(ChasePathGraph, AWidePointWithinTwiceItsRadiusOfTheLineKeepsThePairApart) {
    ChaseSectionWriter w;  // 2 stands 5 from the line 1-3: more than its radius 3, less than twice it
    w.PathDefinition(1, 1, 0)
        .FreePathPoint(1, {0, 0, 0, 0.5f})
        .FreePathPoint(2, {5, 0, 10, 3})
        .FreePathPoint(3, {0, 0, 20, 0.5f});
    PathSection s(w);
    std::vector<std::pair<uint32_t, uint32_t>> joined;
    for (CChasePathEdge* e : s.Edges()) joined.push_back({e->GetEndNode(0)->GetId() & 0xFF, e->GetEndNode(1)->GetId() & 0xFF});
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{2, 3}, {1, 2}};  // equally far: the later pair first
    EXPECT_EQ(joined, want);
}

// The automatic phase stops as soon as the project's pool holds 1,024 numbers in use.
TEST(ChasePathGraph, AutomaticEdgesStopWhenThePoolIsNearlyAllLent) {
    ChaseSectionWriter w;  // three free points apart: three automatic edges with a pool to spare
    w.PathDefinition(1, 1, 0)
        .FreePathPoint(1, {0, 0, 0, 0.5f})
        .FreePathPoint(2, {10, 0, 0, 0.5f})
        .FreePathPoint(3, {0, 0, 15, 0.5f});
    for (const uint32_t lentBefore : {0u, kChaseAutoPoolStop - 1}) {
        std::vector<uint8_t> image = w.Build(false);
        ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        CFileChaseProjectPath section("t_path.bin");
        section.header = image.data();
        auto pool = std::make_unique<ChaseEntityNumberPool>();
        uint16_t n = 0;
        for (uint32_t i = 0; i < lentBefore; ++i) ASSERT_TRUE(pool->Take(&n));
        section.Build(pool.get());
        ASSERT_NE(section.GetGroup(), nullptr);
        EXPECT_EQ(section.GetGroup()->m_edges.Count(), lentBefore == 0 ? 3u : 1u) << lentBefore;
        section.Release(pool.get());
        section.header = nullptr;
    }
}

// Two points that see each other are joined; a wall in the collision world between them keeps them apart.
TEST(ChasePathGraph, AWallBetweenTwoPointsKeepsThemApart) {
    ct::reset_world(0);
    ChaseSectionWriter wall;
    wall.Shutter(1, {5, 0, 0, 0}, 5.0f, 0.0f);  // across the line from x 0 to x 10
    std::vector<uint8_t> wallImage = wall.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(wallImage.data(), wallImage.size()));
    CFileChaseProjectShutter shutter("t_shutter.bin");
    shutter.header = wallImage.data();
    for (const bool walled : {false, true}) {
        if (walled) shutter.Place(nullptr);
        ChaseSectionWriter w;
        w.PathDefinition(1, 1, 0).FreePathPoint(1, {0, 0, 0, 0.5f}).FreePathPoint(2, {10, 0, 0, 0.5f});
        PathSection s(w);
        EXPECT_EQ(s.Edges().size(), walled ? 0u : 1u) << walled;
    }
    shutter.Release(nullptr);
    shutter.header = nullptr;
}

TEST(ChasePathGraph, RouteCostFollowsEdgesBothWays) {
    ChaseSectionWriter w;
    w.PathDefinition(1, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 3, 1}).PathPoint(3, {4, 0, 3, 1});
    w.FreePathPoint(4, {50, 0, 50, 1}).Area(99, {1000, 0, 1000, 0}, {1, 1, 1, 0});
    PathSection s(w);
    const auto nodes = s.Nodes();
    float cost = -1;
    EXPECT_EQ(ChasePathCost(&cost, nodes[2], nodes[0]), 1);  // against the one-way direction
    EXPECT_FLOAT_EQ(cost, 7.0f);
    EXPECT_EQ(ChasePathCost(&cost, nodes[0], nodes[3]), 0);
    EXPECT_EQ(cost, 0.0f);
}

// A point is inside an area when its offset, turned back by the area's yaw, lies within the half extents; the
// area's own axes are those a yaw about the vertical axis gives a placed object.
TEST(ChaseArea, APointIsInsideWhenItsOffsetTurnedBackByTheYawLiesWithinTheHalfExtents) {
    AreaRecord area{};
    area.head.position[0] = 10, area.head.position[1] = 5, area.head.position[2] = -2;
    area.halfExtents[0] = 4, area.halfExtents[1] = 2, area.halfExtents[2] = 0.5f;
    area.yawDegrees = 30;
    const float yaw = 30.0f * 3.14159265f / 180.0f;
    struct Case {
        float along, up, across;  // in the area's own axes
        bool inside;
    };
    const Case cases[] = {
        {3.9f, 0, 0, true},   {4.1f, 0, 0, false},  {0, 1.9f, 0, true},     {0, 2.1f, 0, false},
        {0, 0, 0.45f, true},  {0, 0, 0.55f, false}, {0, -1.9f, 0.45f, true}, {-3.9f, -1.9f, -0.45f, true},
    };
    for (const Case& c : cases) {
        // The object's x axis turned by the yaw is (cos, 0, -sin), its z axis (sin, 0, cos).
        const float p[3] = {10 + c.along * std::cos(yaw) + c.across * std::sin(yaw), 5 + c.up,
                            -2 - c.along * std::sin(yaw) + c.across * std::cos(yaw)};
        EXPECT_EQ(IsInsideChaseArea(p, area), c.inside) << c.along << " " << c.up << " " << c.across;
    }
    // Turned the other way, a point far along the area's length is outside its narrow side.
    const float mirrored[3] = {10 + 3.9f * std::cos(yaw), 5, -2 + 3.9f * std::sin(yaw)};
    EXPECT_FALSE(IsInsideChaseArea(mirrored, area));
}

TEST(ChasePathGraph, StartNodesComeFromTheCandidates) {
    ChaseSectionWriter none;
    none.PathDefinition(1, 0, 0).PathPoint(1, {});
    PathSection empty(none);
    g_Random15State = 1234;
    EXPECT_EQ(empty.section.GetRandomStartNodeId(), 0u);
    EXPECT_EQ(g_Random15State, 1234u);  // not advanced
    EXPECT_EQ(empty.section.GetFirstStartNodeId(), 0u);

    ChaseSectionWriter w;
    w.PathDefinition(1, 0, 0).PathPoint(1, {}).PathPoint(2, {}, 1).FreePathPoint(3, {}, 1);
    PathSection s(w);
    EXPECT_EQ(s.section.GetFirstStartNodeId(), 2u);
    g_Random15State = 0;  // next value 127: odd picks the second candidate
    EXPECT_EQ(s.section.GetRandomStartNodeId(), 3u);
}

TEST(ChasePathGraph, WithoutADefinitionNothingIsBuilt) {
    ChaseSectionWriter w;
    w.PathPoint(1, {}, 1);
    PathSection s(w);
    EXPECT_EQ(s.section.GetGroup(), nullptr);
    EXPECT_EQ(s.section.GetFirstStartNodeId(), 1u);
}

// ---- Objects of the weapons-in-the-world manager in the way of a chase path.

reactive_object* MakePlainObject(const uint8_t*, const EntityVec4& position, const float*, int32_t, int32_t, int32_t,
                                 int32_t) {
    auto* o = new reactive_object();
    o->SetPosition(position);
    return o;
}

// A manager whose objects are boxes of one model: set up (render record and body slots) unless asked not to.
class ChaseObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakePlainObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    // A box of half extents (hx, hy, hz) centred at the position, turned by a yaw about the vertical axis.
    reactive_object* Box(float x, float y, float z, float hx, float hy, float hz, float yawDegrees = 0.0f,
                         bool setUp = true) {
        models.push_back(std::make_unique<robj_test::TestModel>(std::vector<std::string>{"root"}));
        vqd::cgs_model& m = models.back()->model;
        m.bounds[0][3] = std::sqrt(hx * hx + hy * hy + hz * hz);
        m.bounds[1][0] = hx, m.bounds[1][1] = hy, m.bounds[1][2] = hz;
        uint8_t key[16];
        MakeUpperNameKey16("OBJ", key);
        const float half = yawDegrees * 3.14159265f / 360.0f;
        const float q[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        reactive_object* o = arms->SpawnObjectAt(key, EntityVec4{x, y, z, 0}, q, 0, 1, 1, nullptr);
        EXPECT_NE(o, nullptr);
        if (o == nullptr) return nullptr;
        o->SetRotation(q);
        if (setUp) {
            o->CreateRenderFromModel(&m);
            o->CreatePalettesFromModel(&m);
        }
        return o;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    std::vector<std::unique_ptr<robj_test::TestModel>> models;
};

TEST_F(ChaseObjects, ACorridorIsBlockedByABoxItsCapsuleMeets) {
    // The corridor runs from (0, 0, 0) to (0, 0, 10); the larger of the two radii (1.0) is the capsule's.
    PathNode a(EntityVec4{0, 0, 0, 0}, 0.5f), b(EntityVec4{0, 0, 10, 0}, 1.0f);
    struct Case {
        float x, z, hx, hz, yaw;
        bool blocked;
    };
    const Case cases[] = {
        {1.5f, 5.0f, 0.5f, 0.5f, 0.0f, true},     // its face touches the capsule: boundary inside
        {1.6f, 5.0f, 0.5f, 0.5f, 0.0f, false},    // just beside it
        {0.0f, -1.6f, 0.5f, 0.5f, 0.0f, false},   // before the first end, beyond the rounded cap
        {0.0f, 11.4f, 0.5f, 0.5f, 0.0f, true},    // within the cap at the far end
        {2.5f, 5.0f, 0.1f, 2.0f, 0.0f, false},    // a long box along the corridor, beside it
        {2.5f, 5.0f, 0.1f, 2.0f, 90.0f, true},    // the same turned across it
    };
    for (const Case& c : cases) {
        reactive_object* o = Box(c.x, 0.0f, c.z, c.hx, 0.5f, c.hz, c.yaw);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(PathNode::IsCorridorBlockedByObject(&a, &b, 0), c.blocked) << "box at x " << c.x << " z " << c.z;
        EXPECT_EQ(PathNode::IsCorridorBlockedByObject(&b, &a, 0), c.blocked) << "either way round";
        o->state |= kObjDisposeRequested;  // out of the next case's way
    }
}

// The segment meets the object's collision box where the object stands and as it is turned; an object
// without a body never answers.
TEST_F(ChaseObjects, ASegmentCrossesAnObjectsPlacedBox) {
    // The segment runs along +z at x = 0 from z = 0 to z = 10; the box is 0.2 wide and 2 long.
    const ct::segment seg = ct::make_segment(ct::vec4{0, 0, 0, 0}, ct::vec4{0, 0, 10, 0}, 0.0f);
    struct Case {
        float x, z, yaw;
        bool setUp;
        bool hits;
    };
    const Case cases[] = {
        {0.0f, 5.0f, 0.0f, true, true},     // on the line
        {0.5f, 5.0f, 0.0f, true, false},    // beside it
        {1.5f, 5.0f, 90.0f, true, true},    // beside it but turned across the line
        {0.0f, 12.5f, 0.0f, true, false},   // past the end
        {0.0f, 5.0f, 0.0f, false, false},   // no body or box
    };
    for (const Case& c : cases) {
        reactive_object* o = Box(c.x, 0.0f, c.z, 0.1f, 0.5f, 2.0f, c.yaw, c.setUp);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(WorldObjectBoxHitsSegment(o, seg), c.hits) << "box at x " << c.x << " z " << c.z << " yaw " << c.yaw;
        o->state |= kObjDisposeRequested;
    }
    EXPECT_FALSE(WorldObjectBoxHitsSegment(nullptr, seg));
}

TEST_F(ChaseObjects, ObjectsThatCannotStandInTheWayAreIgnored) {
    PathNode a(EntityVec4{0, 0, 0, 0}, 1.0f), b(EntityVec4{0, 0, 10, 0}, 1.0f);
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t kind;
        uint32_t kindFlags;
        bool setUp;
        bool blocked, blockedIncluding;
    };
    const Case cases[] = {
        {"lying in the way", 0, 0, 0, true, true, true},
        {"held", kObjHeld, 0, 0, true, false, false},
        {"of kind 9", 0, 9, 0, true, false, false},
        {"a weapon item", kObjWeapon, 0, kKindItem, true, false, false},
        {"a weapon", kObjWeapon, 0, 0, true, true, true},
        {"an item that is no weapon", 0, 0, kKindItem, true, true, true},
        {"flagged 0x400", kObjNoWorldFade, 0, 0, true, false, true},
        {"not set up: no body", 0, 0, 0, false, false, false},
        {"retired", kObjRetired, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        reactive_object* o = Box(0.0f, 0.0f, 5.0f, 0.5f, 0.5f, 0.5f, 0.0f, c.setUp);
        ASSERT_NE(o, nullptr);
        o->state |= c.flags;
        o->params.kind = c.kind;
        o->params.flags = c.kindFlags;
        EXPECT_EQ(PathNode::IsCorridorBlockedByObject(&a, &b, 0), c.blocked) << c.what;
        EXPECT_EQ(PathNode::IsCorridorBlockedByObject(&a, &b, 1), c.blockedIncluding) << c.what << ", included";
        o->state |= kObjDisposeRequested;
    }
}

TEST_F(ChaseObjects, ANodeTouchesOnlyFixedObjectsUnlessTheCallerIncludesTheRest) {
    PathNode node(EntityVec4{0, 0, 0, 0}, 1.0f);
    struct Case {
        float x;
        float yaw;
        uint32_t flags;
        bool touching, touchingIncluding;
    };
    const Case cases[] = {
        {1.5f, 0.0f, kObjRestricted, true, true},   // the nearest face at exactly the radius
        {1.6f, 0.0f, kObjRestricted, false, false},
        {1.5f, 0.0f, 0, false, true},               // loose: only when included
        {1.6f, 45.0f, kObjRestricted, true, true},  // turned, its edge reaches in (0.5 x sqrt 2 from its centre)
        {1.5f, 0.0f, kObjRestricted | kObjNoWorldFade, false, true},
    };
    for (const Case& c : cases) {
        reactive_object* o = Box(c.x, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, c.yaw);
        ASSERT_NE(o, nullptr);
        o->state |= c.flags;
        EXPECT_EQ(PathNode::IsTouchingObject(&node, 0), c.touching) << "x " << c.x << " yaw " << c.yaw;
        EXPECT_EQ(PathNode::IsTouchingObject(&node, 1), c.touchingIncluding) << "x " << c.x << " yaw " << c.yaw;
        o->state |= kObjDisposeRequested;
    }
}

TEST_F(ChaseObjects, WithoutTheManagerNothingStandsInTheWay) {
    Box(0.0f, 0.0f, 5.0f, 0.5f, 0.5f, 0.5f)->state |= kObjRestricted;
    PathNode a(EntityVec4{0, 0, 0, 0}, 1.0f), b(EntityVec4{0, 0, 10, 0}, 1.0f), c(EntityVec4{0, 0, 5, 0}, 1.0f);
    EXPECT_TRUE(PathNode::IsCorridorBlockedByObject(&a, &b, 0));
    EXPECT_TRUE(PathNode::IsTouchingObject(&c, 0));
    actions.DestroyAll();
    EXPECT_FALSE(PathNode::IsCorridorBlockedByObject(&a, &b, 0));
    EXPECT_FALSE(PathNode::IsTouchingObject(&c, 0));
}

TEST_F(ChaseObjects, AnObjectInTheCorridorKeepsTheAutomaticEdgeAway) {
    for (bool objectInTheWay : {false, true}) {
        reactive_object* o = objectInTheWay ? Box(0.3f, 0.0f, 5.0f, 0.5f, 0.5f, 0.5f) : nullptr;
        ChaseSectionWriter w;
        w.PathDefinition(1, 1, 0).FreePathPoint(1, {0, 0, 0, 0.5f}).FreePathPoint(2, {0, 0, 10, 0.5f});
        PathSection s(w);
        EXPECT_EQ(s.Edges().size(), objectInTheWay ? 0u : 1u);
        if (o != nullptr) o->state |= kObjDisposeRequested;
    }
}

}  // namespace
