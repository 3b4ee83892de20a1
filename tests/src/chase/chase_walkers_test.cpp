/*
 * Exercises the walker section of a chase in its three steps: Build copies the part of the
 * pedestrian graph that lies inside the section's areas, SpawnWalkers places one walker per walker
 * record on it, and Release takes both away. Build must come first, since the walkers are placed
 * on its group unless the settings name another one. Numbers for nodes, edges and walkers come
 * from a ChaseEntityNumberPool shared by the steps, and the tests watch its count to see that they
 * all return. A walker record's word3 ties the steps together: it holds the spawned walker's id,
 * or 0.
 */
#include "src/chase/chase_walkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/support/chase_section_writer.h"

namespace {

using zelk_test::ChaseSectionWriter;
using zelk_test::ChaseVec;

// A walker section over an image the test holds.
class WalkerSection {
public:
    // The image is declared before the section, so it is built first and outlives it. The section
    // only borrows the bytes through header, and they must be prepared before it reads a record.
    explicit WalkerSection(const ChaseSectionWriter& w, bool big = false) : image(w.Build(big)), section("t_walker.bin") {
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        section.header = image.data();
    }
    ~WalkerSection() {
        // Release needs the pool and the records, so it runs here, before the members are
        // destroyed and while header is still set. Clearing header afterwards keeps the section's
        // own destructor away from bytes that belong to the vector.
        section.Release(&pool);
        section.header = nullptr;
    }
    // Gives an empty list when no group was built. The cast relies on Build making its edges as
    // CChasePathEdge; the nodes are checked for their class in a test.
    std::vector<CChasePathEdge*> Edges() const {
        std::vector<CChasePathEdge*> out;
        if (PathGroup* g = section.GetWalkerGroup())
            for (PathLink* l = g->m_edges.First(); l != nullptr; l = g->m_edges.Next(l))
                out.push_back(static_cast<CChasePathEdge*>(l->owner));
        return out;
    }
    std::vector<PathNode*> Nodes() const {
        std::vector<PathNode*> out;
        if (PathGroup* g = section.GetWalkerGroup())
            for (PathLink* l = g->m_nodes.First(); l != nullptr; l = g->m_nodes.Next(l)) out.push_back(static_cast<PathNode*>(l->owner));
        return out;
    }
    std::vector<uint8_t> image;
    CFileChaseProjectWalker section;
    ChaseEntityNumberPool pool;
};

class ChaseWalkers : public PathWorldTest {
protected:
    // The pedestrian graph: a line of nodes along +x at the given x positions, joined in order.
    void Street(const std::vector<float>& xs) {
        street = MakeGroup(0);
        PathNode* previous = nullptr;
        for (float x : xs) {
            PathNode* n = MakeNode(street, x, 0, 0);
            n->SetIdFromValue(0x08100000u + uint32_t(streetNodes.size()));
            streetNodes.push_back(n);
            // The node's number is taken before it joins the list and the edge's after, so a
            // street of two nodes has nodes ending in 0 and 1 and an edge ending in 2.
            if (previous != nullptr) MakeEdge(street, previous, n)->SetIdFromValue(0x09100000u + uint32_t(streetNodes.size()));
            previous = n;
        }
    }
    PathGroup* street = nullptr;
    std::vector<PathNode*> streetNodes;
};

TEST_F(ChaseWalkers, BuildCopiesThePedestrianGraphInsideTheAreas) {
    Street({0, 5, 10, 50});
    ChaseSectionWriter w;
    // The area is centred on x = 5 and reaches 7 to either side, from -2 to 12. The start at x = 1
    // lies inside it and on the first edge.
    w.WalkerSetting(0x04000021, {1, 0, 0, 0}, 7, 0).Area(2, {5, 0, 0, 0}, {7, 2, 2, 0});
    WalkerSection s(w);
    s.section.Build(&s.pool);
    PathGroup* g = s.section.GetWalkerGroup();
    ASSERT_NE(g, nullptr);
    // The group takes the low 24 bits of the setting's id, 0x21 of 0x04000021, and puts its own
    // kind in the top byte.
    EXPECT_EQ(g->GetId(), kPathGroupEntityKind << 24 | 0x21u);
    const auto nodes = s.Nodes();
    ASSERT_EQ(nodes.size(), 3u);  // the node at 50 lies outside
    EXPECT_FLOAT_EQ(nodes[0]->Position().x, 0.0f);
    EXPECT_FLOAT_EQ(nodes[2]->Position().x, 10.0f);
    for (PathNode* n : nodes) {
        EXPECT_NE(dynamic_cast<CChasePathNode*>(n), nullptr);
        EXPECT_EQ(n->GetId() >> 24, kPathNodeEntityKind);
        EXPECT_GE(n->GetId() & 0xFFFFFFu, kChasePooledIdBase);
    }
    const auto edges = s.Edges();
    // The edge from 10 to 50 is not copied because one of its ends lies outside.
    ASSERT_EQ(edges.size(), 2u);
    for (CChasePathEdge* e : edges) {
        EXPECT_EQ(e->forwardMask, 7);
        EXPECT_EQ(e->backwardMask, 7);
        EXPECT_NE(e->GetFlags() & kChaseEdgeBuiltFlag, 0u);
        EXPECT_EQ(e->GetId() >> 24, kPathEdgeEntityKind);
        EXPECT_EQ(e->m_capacity, 8.0f);  // the width value the walkers read
    }
    // Three nodes and two edges, one number each.
    EXPECT_EQ(s.pool.InUse(), 5u);
    // WalkerSection's destructor calls Release once more, so a second call on a section already
    // released has to do nothing.
    s.section.Release(&s.pool);
    EXPECT_EQ(s.section.GetWalkerGroup(), nullptr);
    EXPECT_EQ(s.pool.InUse(), 0u);  // node and edge numbers both went back
}

TEST_F(ChaseWalkers, ANodeInTwoAreasIsCopiedTwiceTheSecondCopyALeaf) {
    Street({0, 5, 10, 50});
    ChaseSectionWriter w;
    // The areas cover -2 to 12 and 9 to 11, so only the node at 10 is in both. That adds one node
    // and one edge to the three nodes and two edges of a single area.
    w.WalkerSetting(1, {1, 0, 0, 0}, 7, 0).Area(2, {5, 0, 0, 0}, {7, 2, 2, 0}).Area(3, {10, 0, 0, 0}, {1, 1, 1, 0});
    WalkerSection s(w);
    s.section.Build(&s.pool);
    EXPECT_EQ(s.Nodes().size(), 4u);
    EXPECT_EQ(s.Edges().size(), 3u);
    uint32_t atTen = 0;
    for (PathNode* n : s.Nodes()) atTen += n->Position().x == 10.0f ? 1 : 0;
    EXPECT_EQ(atTen, 2u);
}

TEST_F(ChaseWalkers, BuildNeedsSourceZeroAreasAStreetAndANearbyEdge) {
    struct Case {
        // The pedestrian street and the area can each be left out, and areaAt doubles as a switch:
        // 5 puts the area on the street, another value also moves it to z = 100.
        const char* what;
        uint32_t source;
        bool area;
        bool street;
        ChaseVec start;
        float areaAt;
        bool built;
    };
    const Case cases[] = {
        {"source 0", 0, true, true, {1, 0, 0, 0}, 5, true},
        {"source 1 builds nothing", 1, true, true, {1, 0, 0, 0}, 5, false},
        {"source 2 builds nothing", 2, true, true, {1, 0, 0, 0}, 5, false},
        {"no area", 0, false, true, {1, 0, 0, 0}, 5, false},
        {"no street", 0, true, false, {1, 0, 0, 0}, 5, false},
        // A start outside every area starts at the first area's centre, which is near the street.
        {"start outside the areas", 0, true, true, {500, 0, 500, 0}, 5, true},
        // The first area lies 100 away from every pedestrian edge.
        {"no edge within 30", 0, true, true, {500, 0, 500, 0}, 100, false},
    };
    for (const Case& c : cases) {
        if (c.street) Street({0, 5, 10});
        ChaseSectionWriter w;
        w.WalkerSetting(1, c.start, 7, c.source);
        if (c.area) w.Area(2, {c.areaAt, 0, c.areaAt == 5 ? 0.0f : 100.0f, 0}, {7, 2, 2, 0});
        WalkerSection s(w);
        s.section.Build(&s.pool);
        EXPECT_EQ(s.section.GetWalkerGroup() != nullptr, c.built) << c.what;
        if (street != nullptr) {
            // The next pass must not find this street, above all the one that expects none. The
            // section is released after this, at the end of the pass, so its copies have to manage
            // without the nodes they were made from.
            for (PathNode* n : streetNodes) street->RemoveNode(n);
            groups->RemoveGroup(street);
            street = nullptr;
            streetNodes.clear();
        }
    }
}

TEST_F(ChaseWalkers, ALongStreetIsCopiedWithoutRecursionUpToFiveHundredTwelveEdges) {
    std::vector<float> xs;
    // 700 nodes give 699 edges, and the area from -50 to 750 holds them all. The limit on visited
    // edges is therefore what ends the copy.
    for (int i = 0; i < 700; ++i) xs.push_back(float(i));
    Street(xs);
    ChaseSectionWriter w;
    w.WalkerSetting(1, {0.5f, 0, 0, 0}, 7, 0).Area(2, {350, 0, 0, 0}, {400, 2, 2, 0});
    WalkerSection s(w);
    s.section.Build(&s.pool);
    EXPECT_EQ(s.section.GetVisitedCount(), kChaseWalkerVisitedEdges);
    EXPECT_EQ(s.Edges().size(), size_t(kChaseWalkerVisitedEdges));
    // The start lies on the first edge, so the copied part is one unbroken chain, and a chain of
    // 512 edges has 513 nodes.
    EXPECT_EQ(s.Nodes().size(), size_t(kChaseWalkerVisitedEdges) + 1);
}

TEST_F(ChaseWalkers, PlacementPointsAreNodesThenEdgeQuartersWithoutRepeats) {
    PathGroup* g = MakeGroup(-1);
    PathNode* a = MakeNode(g, 0, 0, 0);
    PathNode* b = MakeNode(g, 0.005f, 0, 0);  // closer than 0.01: the same point
    PathNode* c = MakeNode(g, 4, 0, 0);
    PathNode* d = MakeNode(g, 4, 0, 1);
    MakeEdge(g, a, c);  // 4 long
    MakeEdge(g, c, d);  // 1 long: too short
    (void)b;
    const auto points = CFileChaseProjectWalker::CollectPlacementPoints(g, 10);
    // The nodes give x = 0, 4 and 4, the last being d, which differs from c in z. The edge from a
    // to c then adds its quarters at 1, 2 and 3.
    const std::vector<float> xs = {0, 4, 4, 1, 2, 3};
    ASSERT_EQ(points.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(points[i][0], xs[i]) << i;
    EXPECT_EQ(CFileChaseProjectWalker::CollectPlacementPoints(g, 2).size(), 2u);  // stops at n
    // The same seed gives the same order, another seed another.
    auto first = points, again = points, other = points;
    // The order has to depend on the seed alone, so that the seed stored in the settings places
    // the walkers the same way on every run.
    CFileChaseProjectWalker::ShufflePlacementPoints(&first, 99);
    CFileChaseProjectWalker::ShufflePlacementPoints(&again, 99);
    CFileChaseProjectWalker::ShufflePlacementPoints(&other, 12345);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

class ChaseWalkerSpawn : public ChaseWalkers {
protected:
    void SetUp() override {
        ChaseWalkers::SetUp();
        // SpawnWalkers puts its walkers under this manager, and its instance count tells the tests
        // how many are in the street.
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    }
    CActionWandererManager* wanderers = nullptr;
};

TEST_F(ChaseWalkerSpawn, WalkersShareTooFewPointsShiftedByTheirRecordIndexAndLeaveByTheirIds) {
    Street({0, 5});
    ChaseSectionWriter w;
    // Records 0 and 1 are the settings and the area: the walkers are records 2-6.
    w.WalkerSetting(1, {1, 0, 0, 0}, 3, 0).Area(2, {2, 0, 0, 0}, {4, 2, 2, 0});
    // All five records carry the position 0, so where a walker ends up comes from the placement
    // points and not from its record.
    for (uint32_t i = 0; i < 5; ++i) w.Walker(10 + i, {}, "c_em_walker");
    WalkerSection s(w);
    s.section.Build(&s.pool);
    // Two nodes and the three quarters of the 5-long edge: five points for five walkers.
    ASSERT_EQ(CFileChaseProjectWalker::CollectPlacementPoints(s.section.GetWalkerGroup(), 5).size(), 5u);
    s.section.SpawnWalkers(&s.pool);
    std::vector<Wanderer*> walkers;
    for (uint32_t r = 2; r < 7; ++r) {
        // SpawnWalkers writes the new walker's id into the record, which is how both this test and
        // Release find it again.
        const auto* record = reinterpret_cast<const WalkerRecord*>(s.section.GetRecord(r));
        ASSERT_NE(record->head.word3, 0) << r;
        auto* walker = dynamic_cast<Wanderer*>(g_pEntityManager->FindById(uint32_t(record->head.word3)));
        ASSERT_NE(walker, nullptr) << r;
        EXPECT_GE(walker->GetId() & 0xFFFFFFu, kChaseWalkerIdBase);
        EXPECT_EQ(walker->GetId() >> 24, 0u);
        EXPECT_NE(walker->GetFlags() & 0x80000000u, 0u);
        EXPECT_NE(walker->m_statusWord & 0x2000u, 0u);
        EXPECT_NE(dynamic_cast<AIChip_WalkOnPath*>(GetRootAIChip(walker)), nullptr);
        EXPECT_EQ(walker->m_managerLinks.links[0].list_number(), eWandererPlaced);  // the street leaves it alone
        // With five points, records 5 and 6 are past the first five: floor(r / 5) = 1 shifts them by 0.1.
        EntityVec4 p{};
        walker->GetPosition(&p);
        // The street runs along z = 0, so z shows the shift by itself: records 2 to 4 stay at 0
        // and records 5 and 6 stand at 0.1. The shift goes by the record's index in the section,
        // not by its place among the walkers.
        const float shift = r >= 5 ? 0.1f : 0.0f;
        EXPECT_NEAR(p.z, shift, 1e-5f) << r;
        walkers.push_back(walker);
    }
    // A walker the street removed itself is not deleted again at the release.
    wanderers->DeleteEntity(walkers[0]);
    // Kept so that the zero after the release means something: numbers really were taken before.
    const uint64_t inUse = s.pool.InUse();
    s.section.Release(&s.pool);
    for (uint32_t r = 2; r < 7; ++r)
        EXPECT_EQ(reinterpret_cast<const WalkerRecord*>(s.section.GetRecord(r))->head.word3, 0);
    EXPECT_EQ(wanderers->InstanceCount(), 0);
    EXPECT_EQ(s.pool.InUse(), 0u);
    EXPECT_GT(inUse, 0u);
}

// Without a number from the pool a walker could never be released by id: it is not left in the street.
TEST_F(ChaseWalkerSpawn, AWalkerWithoutANumberDoesNotJoinTheChase) {
    Street({0, 5});
    ChaseSectionWriter w;
    w.WalkerSetting(1, {1, 0, 0, 0}, 3, 0).Area(2, {2, 0, 0, 0}, {4, 2, 2, 0}).Walker(10, {}, "c_em_walker");
    WalkerSection s(w);
    s.section.Build(&s.pool);
    ASSERT_NE(s.section.GetWalkerGroup(), nullptr);
    uint16_t n = 0;
    // The pool is emptied only after Build, which needs numbers for its own nodes and edges. The
    // group exists, so the missing number is the one thing that stops the walker.
    while (s.pool.Take(&n)) {
    }
    s.section.SpawnWalkers(&s.pool);
    EXPECT_EQ(wanderers->InstanceCount(), 0);
    EXPECT_EQ(reinterpret_cast<const WalkerRecord*>(s.section.GetRecord(2))->head.word3, 0);
}

TEST_F(ChaseWalkerSpawn, NoGroupOrNoPointSpawnsNoWalker) {
    Street({0, 5});
    ChaseSectionWriter w;
    // Source 2 leaves the section without a group although a street and an area are there, and so
    // without points to place the walker on.
    w.WalkerSetting(1, {1, 0, 0, 0}, 3, 2).Area(2, {2, 0, 0, 0}, {4, 2, 2, 0}).Walker(10, {}, "c_em_walker");
    WalkerSection s(w);
    s.section.Build(&s.pool);
    s.section.SpawnWalkers(&s.pool);
    EXPECT_EQ(wanderers->InstanceCount(), 0);
    // Source 1 walks the group the settings name.
    PathGroup* named = MakeGroup(-1);
    named->SetIdFromValue(0x07000042);
    // A single node gives a single placement point, which is enough for the one walker. This
    // section has no area, as nothing is copied for it.
    MakeNode(named, 3, 0, 3);
    ChaseSectionWriter w1;
    w1.WalkerSetting(1, {1, 0, 0, 0}, 3, 1, 0x07000042).Walker(10, {}, "c_em_walker");
    WalkerSection s1(w1);
    s1.section.Build(&s1.pool);
    // Build makes no group of its own for source 1; the walker below is placed on the named group,
    // which SpawnWalkers looks up by the id in the settings.
    EXPECT_EQ(s1.section.GetWalkerGroup(), nullptr);
    s1.section.SpawnWalkers(&s1.pool);
    EXPECT_EQ(wanderers->InstanceCount(), 1);
}

}  // namespace
