// Edge detours: joining rings of neighbouring closed edges, trimming beyond bridges, merging coincident
// points into one node, building nodes and edges, and deleting everything again.
#include <gtest/gtest.h>

#include "src/wanderer/path_detour.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

DetourSegment DetourTestAxis(float length = 100.0f) {
    DetourSegment s;
    s.origin = EntityVec4{0, 0, 0, 0};
    s.direction = EntityVec4{1, 0, 0, 0};
    s.end = EntityVec4{length, 0, 0, length};
    return s;
}

class DetourTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        street = MakeGroup(0);
    }
    void TearDown() override {
        for (PathEdgeDetour* d : detours) delete d;
        detours.clear();
        EXPECT_EQ(DetourNodeIds().Used(), 0u);
        EXPECT_EQ(DetourEdgeIds().Used(), 0u);
        PathWorldTest::TearDown();
    }
    PathEdgeDetour* NewDetour() {
        detours.push_back(new PathEdgeDetour);
        return detours.back();
    }
    // Points along x at the given positions (z as given), radius r.
    static void Fill(DetourRing& ring, std::initializer_list<float> xs, float z = 0, float r = 1.0f) {
        for (float x : xs) ring.AddPoint(DetourTestAxis(), EntityVec4{x, 0, z, 1}, r);
    }
    uint64_t NodesOfStreet() { return street->m_nodes.Count(); }
    uint64_t EdgesOfStreet() { return street->m_edges.Count(); }

    PathGroup* street = nullptr;
    std::vector<PathEdgeDetour*> detours;
};

TEST_F(DetourTest, PointsKeepTheirOrderAlongTheSegmentAndSmallEndsAreTrimmed) {
    DetourRing& ring = NewDetour()->rings[0];
    ring.AddPoint(DetourTestAxis(), EntityVec4{5, 0, 0, 1}, 1.0f);
    ring.AddPoint(DetourTestAxis(), EntityVec4{-3, 0, 0, 1}, 0.2f);  // clamped to 0, small
    ring.AddPoint(DetourTestAxis(), EntityVec4{2, 0, 0, 1}, 1.0f);
    DetourPoint* last = ring.AddPoint(DetourTestAxis(), EntityVec4{9, 0, 0, 1}, 0.1f);
    last->flags |= kDetourPointEnd;  // a small end point stays
    ASSERT_EQ(ring.Count(), 4u);
    EXPECT_FLOAT_EQ(ring.At(0)->position.x, -3);
    EXPECT_FLOAT_EQ(ring.At(1)->position.x, 2);
    EXPECT_TRUE(ring.At(0)->Has(kDetourPointSmall));
    ring.TrimEnds();
    ASSERT_EQ(ring.Count(), 3u);
    EXPECT_FLOAT_EQ(ring.At(0)->position.x, 2);
    EXPECT_EQ(ring.At(2), last);
}

TEST_F(DetourTest, JoinMergesCoincidentPointsAndBridgesOverlappingOnes) {
    struct Case {
        float gap;        // z distance between the rings' middle points
        float radius;
        bool merged;
        bool bridged;
    };
    constexpr Case kCases[] = {
        {0.05f, 0.3f, true, false},  // merged: the merge link already joins the best pair
        {0.15f, 0.3f, false, true},  // too far to merge, circles overlap
        {0.15f, 0.05f, false, false},
    };
    for (const Case& c : kCases) {
        PathEdgeDetour* a = NewDetour();
        PathEdgeDetour* b = NewDetour();
        Fill(a->rings[0], {0, 10, 20}, 0, c.radius);
        Fill(b->rings[1], {30, 10, 40}, c.gap, c.radius);
        a->Join(*b);
        DetourPoint* p = a->rings[0].At(1);
        DetourPoint* q = b->rings[1].At(0);
        ASSERT_FLOAT_EQ(q->position.x, 10);
        EXPECT_EQ(p->Has(kDetourPointCoincident), c.merged) << c.gap;
        EXPECT_EQ(q->Has(kDetourPointCoincident), c.merged) << c.gap;
        EXPECT_EQ(p->Has(kDetourPointBridged), c.bridged) << c.gap << " " << c.radius;
        EXPECT_EQ(p->links.Count(), uint64_t(c.merged) + uint64_t(c.bridged)) << c.gap;
    }
}

TEST_F(DetourTest, RingsWhoseEndPointsShareANodeAreNotJoined) {
    PathNode* shared = MakeNode(street, 10, 0, 0);
    shared->SetUniqueId(kPathNodeEntityKind, 77);
    PathEdgeDetour* a = NewDetour();
    PathEdgeDetour* b = NewDetour();
    Fill(a->rings[0], {0, 10});
    Fill(b->rings[0], {10, 20});
    for (DetourPoint* p : {a->rings[0].At(1), b->rings[0].At(0)}) {
        p->flags |= kDetourPointEnd;
        p->nodeId = shared->GetId();
    }
    a->Join(*b);
    EXPECT_TRUE(a->rings[0].At(1)->links.Empty());
    EXPECT_FALSE(a->rings[0].At(1)->Has(kDetourPointCoincident));
}

TEST_F(DetourTest, TrimmingStopsAtTheFirstBridgeFromEachFreeEnd) {
    DetourRing& ring = NewDetour()->rings[0];
    Fill(ring, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ring.At(3)->flags |= kDetourPointBridged;
    ring.At(1)->flags |= kDetourPointCoincident;  // merged points are never trimmed
    ring.At(9)->flags |= kDetourPointEnd;          // no trimming from an end point
    ring.At(7)->flags |= kDetourPointBridged;
    ring.TrimBeyondBridges();
    const bool want[10] = {true, false, true, false, false, false, false, false, false, false};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ring.At(i)->Has(kDetourPointTrimmed), want[i]) << i;
}

TEST_F(DetourTest, MergedPointsShareOneNodeAndTrimmedOnesGetNone) {
    // Two closed edges side by side: ring 0 of each meets the other at x = 10 (merged), the first ring's
    // point 0 lies beyond a bridge and is trimmed.
    PathNode* n0 = MakeNode(street, 0, 0, -5);
    PathNode* n1 = MakeNode(street, 20, 0, -5);
    PathEdge* closed = MakeEdge(nullptr, n0, n1, 1.0f, 1.0f);
    const uint64_t streetNodes = NodesOfStreet();
    PathEdgeDetour* a = NewDetour();
    PathEdgeDetour* b = NewDetour();
    Fill(a->rings[0], {0, 5, 10, 15});
    Fill(b->rings[0], {10, 25});
    b->rings[0].At(0)->position.z = 0.05f;
    a->rings[0].At(0)->flags |= kDetourPointTrimmed;
    a->Join(*b);
    ASSERT_TRUE(a->rings[0].At(2)->Has(kDetourPointCoincident));
    a->MergeCoincidentPoints();
    b->MergeCoincidentPoints();
    a->CreateNodes(closed);
    b->CreateNodes(closed);
    EXPECT_EQ(a->rings[0].At(0)->nodeId, kDetourNoId);
    EXPECT_EQ(a->rings[0].At(2)->nodeId, b->rings[0].At(0)->nodeId);
    EXPECT_TRUE(a->rings[0].At(2)->Has(kDetourPointMerged));
    // Points 1, 2 (shared), 3 of a and 1 of b.
    EXPECT_EQ(NodesOfStreet(), streetNodes + 4);
    auto* node = dynamic_cast<PathNode*>(g_pEntityManager->FindById(a->rings[0].At(1)->nodeId));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetId() >> 24, kPathNodeEntityKind);
    EXPECT_GE(node->GetId() & 0xFFFFFF, kDetourIdBase);
    EXPECT_LT(node->GetId() & 0xFFFFFF, kDetourIdBase + kDetourIdPoolSize);
    EXPECT_FLOAT_EQ(node->Position().y, closed->HeightAt(node->Position()));

    a->CreateEdges(closed);
    b->CreateEdges(closed);
    EXPECT_EQ(a->rings[0].At(0)->edgeId, kDetourNoId);  // trimmed and unmerged: no ring edge
    EXPECT_NE(a->rings[0].At(1)->edgeId, kDetourNoId);
    EXPECT_NE(b->rings[0].At(0)->edgeId, kDetourNoId);
    auto* e = dynamic_cast<PathEdge*>(g_pEntityManager->FindById(a->rings[0].At(1)->edgeId));
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->m_derivedFlags & kPathEdgeDetourBuilt, 0u);
    EXPECT_TRUE(a->OwnsEdge(e));
    EXPECT_FALSE(b->OwnsEdge(e));
    EXPECT_FALSE(a->OwnsEdge(closed));

    // The shared node outlives the first detour while the second still uses it.
    const uint32_t shared = b->rings[0].At(0)->nodeId;
    a->Destroy();
    EXPECT_NE(g_pEntityManager->FindById(shared), nullptr);
    b->Destroy();
    EXPECT_EQ(g_pEntityManager->FindById(shared), nullptr);
    EXPECT_EQ(NodesOfStreet(), streetNodes);
    DeleteEdge(closed);
}

TEST_F(DetourTest, EdgePropertiesReplaceDerivedFlagsAndDropOneWay) {
    PathNode* n0 = MakeNode(street, 0, 0, -5);
    PathNode* n1 = MakeNode(street, 20, 0, -5);
    PathEdge* closed = MakeEdge(nullptr, n0, n1, 1.0f, 1.0f);
    PathEdgeDetour* d = NewDetour();
    Fill(d->rings[0], {0, 5, 10});
    d->CreateNodes(closed);
    d->CreateEdges(closed);
    for (uint64_t i = 0; i + 1 < d->rings[0].Count(); ++i)
        if (auto* e = dynamic_cast<PathEdge*>(g_pEntityManager->FindById(d->rings[0].At(i)->edgeId))) e->m_generatorValue = 0.5f;
    const DetourEdgeProperties props{0.02f, "model", kPathRecordOneWay | 0x10u, 0x00400000u};
    d->rings[0].ApplyEdgeProperties(props);
    for (uint64_t i = 0; i + 1 < d->rings[0].Count(); ++i) {
        auto* e = dynamic_cast<PathEdge*>(g_pEntityManager->FindById(d->rings[0].At(i)->edgeId));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_recordFlags, 0x10u);
        EXPECT_EQ(e->m_derivedFlags, 0x00400000u);
        EXPECT_FLOAT_EQ(e->m_density, 0.02f);
        EXPECT_FLOAT_EQ(e->m_capacity, 0.02f * e->m_area);
        EXPECT_STREQ(e->m_modelName, "model");
        EXPECT_EQ(e->m_generatorValue, 0.0f);
    }
    // The nearest detour edge answers through the closed edge.
    closed->m_detour = d;
    EntityVec4 at;
    PathEdge* nearest = closed->FindNearestDetourEdge(&at, EntityVec4{7, 0, 3, 1});
    ASSERT_NE(nearest, nullptr);
    EXPECT_FLOAT_EQ(at.x, 7);
    closed->m_detour = nullptr;
    EXPECT_EQ(closed->FindNearestDetourEdge(&at, EntityVec4{7, 0, 3, 1}), nullptr);
    d->Destroy();
    DeleteEdge(closed);
}

TEST_F(DetourTest, IdPoolsRefuseWhenEmptyAndReuseReturnedNumbers) {
    DetourIdPool pool;
    for (uint32_t i = 0; i < kDetourIdPoolSize; ++i) EXPECT_EQ(pool.Take(), int32_t(i));
    EXPECT_EQ(pool.Take(), -1);
    EXPECT_EQ(pool.Used(), kDetourIdPoolSize);
    pool.Give(17);
    pool.Give(17);  // twice: the second is ignored
    EXPECT_EQ(pool.Used(), kDetourIdPoolSize - 1);
    EXPECT_EQ(pool.Take(), 17);
    EXPECT_EQ(pool.Take(), -1);
}

TEST_F(DetourTest, FullRingsAndClustersRefuseMorePoints) {
    DetourRing& ring = NewDetour()->rings[0];
    for (uint32_t i = 0; i < kDetourRingCapacity; ++i)
        ASSERT_NE(ring.AddPoint(DetourTestAxis(), EntityVec4{float(i), 0, 0, 1}, 1), nullptr);
    EXPECT_EQ(ring.AddPoint(DetourTestAxis(), EntityVec4{1, 0, 0, 1}, 1), nullptr);
    // 40 rings each with a point at the same spot: one cluster; it takes at most 32 of them.
    std::vector<PathEdgeDetour*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(NewDetour());
        Fill(many.back()->rings[0], {50});
    }
    for (size_t i = 1; i < many.size(); ++i) many[0]->Join(*many[i]);
    many[0]->MergeCoincidentPoints();
    int merged = 0;
    for (PathEdgeDetour* d : many) merged += d->rings[0].At(0)->Has(kDetourPointMerged) ? 1 : 0;
    EXPECT_EQ(merged, int(kDetourClusterCapacity));
}

// A point at the same place along the segment as one already there goes after it; a radius of exactly 0.25
// is not small; a small point that stands for no node is trimmed from either end of the ring.
TEST_F(DetourTest, EqualPlacesKeepTheirOrderAndSmallFreeEndsGoFromBothEnds) {
    DetourRing& ring = NewDetour()->rings[0];
    DetourPoint* first = ring.AddPoint(DetourTestAxis(), EntityVec4{5, 0, 0, 1}, 1.0f);
    DetourPoint* second = ring.AddPoint(DetourTestAxis(), EntityVec4{5, 0, 2, 1}, kDetourSmallRadius);
    ring.AddPoint(DetourTestAxis(), EntityVec4{1, 0, 0, 1}, 0.2f);
    ring.AddPoint(DetourTestAxis(), EntityVec4{9, 0, 0, 1}, 0.2f);
    ASSERT_EQ(ring.Count(), 4u);
    EXPECT_EQ(ring.At(1), first);
    EXPECT_EQ(ring.At(2), second);
    EXPECT_FALSE(second->Has(kDetourPointSmall));
    EXPECT_TRUE(ring.At(3)->Has(kDetourPointSmall));
    ring.TrimEnds();
    ASSERT_EQ(ring.Count(), 2u);
    EXPECT_EQ(ring.At(0), first);
    EXPECT_EQ(ring.At(1), second);
}

// Two overlapping points that both stand for end nodes are not bridged.
TEST_F(DetourTest, EndPointsAreNeverBridgedToEachOther) {
    for (const bool ends : {false, true}) {
        PathEdgeDetour* a = NewDetour();
        PathEdgeDetour* b = NewDetour();
        Fill(a->rings[0], {0, 10});
        Fill(b->rings[0], {10.5f, 20});
        DetourPoint* p = a->rings[0].At(1);
        DetourPoint* q = b->rings[0].At(0);
        if (ends) {
            p->flags |= kDetourPointEnd;
            q->flags |= kDetourPointEnd;
            p->nodeId = 0x08FFFF01u;  // two different nodes
            q->nodeId = 0x08FFFF02u;
        }
        a->Join(*b);
        EXPECT_EQ(p->Has(kDetourPointBridged), !ends) << ends;
        EXPECT_EQ(p->links.Count(), ends ? 0u : 1u) << ends;
        p->nodeId = q->nodeId = kDetourNoId;
    }
}

// Trimming looks for a bridge among the first n / 2 + 1 points from each free end: in a ring of ten, a bridge
// at index 5 is found from both ends and every other point is trimmed.
TEST_F(DetourTest, TrimmingFindsABridgeInTheMiddleOfAnEvenRing) {
    DetourRing& ring = NewDetour()->rings[0];
    Fill(ring, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ring.At(5)->flags |= kDetourPointBridged;
    ring.TrimBeyondBridges();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ring.At(i)->Has(kDetourPointTrimmed), i != 5) << i;
}

// A trimmed point that was merged with a point of another ring keeps its ring edge; ring edges take their
// points' radii as their end widths.
TEST_F(DetourTest, ATrimmedButMergedPointKeepsItsRingEdge) {
    PathNode* n0 = MakeNode(street, 0, 0, -5);
    PathNode* n1 = MakeNode(street, 20, 0, -5);
    PathEdge* closed = MakeEdge(nullptr, n0, n1, 1.0f, 1.0f);
    PathEdgeDetour* a = NewDetour();
    PathEdgeDetour* b = NewDetour();
    a->rings[0].AddPoint(DetourTestAxis(), EntityVec4{0, 0, 0, 1}, 1.5f);
    a->rings[0].AddPoint(DetourTestAxis(), EntityVec4{5, 0, 0, 1}, 0.5f);
    Fill(b->rings[0], {0, 20});
    b->rings[0].At(0)->position.z = 0.05f;
    a->Join(*b);
    DetourPoint* kept = a->rings[0].At(0);
    ASSERT_TRUE(kept->Has(kDetourPointCoincident));
    kept->flags |= kDetourPointTrimmed;
    a->MergeCoincidentPoints();
    b->MergeCoincidentPoints();
    a->CreateNodes(closed);
    b->CreateNodes(closed);
    a->CreateEdges(closed);
    b->CreateEdges(closed);
    ASSERT_NE(kept->edgeId, kDetourNoId);
    auto* e = dynamic_cast<PathEdge*>(g_pEntityManager->FindById(kept->edgeId));
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->GetEndWidth(0), 1.5f);  // the merged pair's node has the radius of the point it was made at
    EXPECT_FLOAT_EQ(e->GetEndWidth(1), 0.5f);
    a->Destroy();
    b->Destroy();
    DeleteEdge(closed);
}

}  // namespace
