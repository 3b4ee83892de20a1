// Teardown orders the record dispatch can produce: a node record retired before its edge's, and a group
// manager torn down while another owner's groups are registered with it.
#include <gtest/gtest.h>

#include "src/entity/entity_management_method.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/navigator.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

constexpr uint32_t kTdGroup = 0x07000031u;
constexpr uint32_t kTdNodeA = 0x08000031u, kTdNodeB = 0x08000032u, kTdNodeC = 0x08000033u;
constexpr uint32_t kTdEdgeAB = 0x09000031u, kTdEdgeAC = 0x09000032u;

class PathTeardownTest : public PathWorldTest {
protected:
    void TearDown() override {
        for (auto& r : placed) {
            if (r->linkA.ListNumber() != kRecordStateNone) set.Unlink(&r->linkA);
            if (r->linkB.ListNumber() != kRecordStateNone) set.Unlink(&r->linkB);
        }
        PathWorldTest::TearDown();
    }
    // Puts a loaded record into the set's delete-pending list, as the stage does when its placement goes.
    void RetireRecord(size_t index) { set.Append(ePlacementDeletePending, &placed[index]->linkA); }
};

}  // namespace

// B's record goes first: the edge A-B, whose own record stays, must leave its group and its walker, so the
// queries that walk the group never reach the freed node (run under the address sanitizer as well).
TEST_F(PathTeardownTest, ANodeRetiredBeforeItsEdgeTakesTheEdgeOutOfTheGraph) {
    GroupRecord(kTdGroup, {"", 10, 0});
    NodeRecord(kTdNodeA, {{0, 0, 0}, kTdGroup, 50});
    NodeRecord(kTdNodeB, {{10, 0, 0}, kTdGroup, 50});
    NodeRecord(kTdNodeC, {{0, 0, 10}, kTdGroup, 50});
    EdgeRecord(kTdEdgeAB, {kTdGroup, 0, 1, "", kTdNodeA, kTdNodeB, 100, 100});
    EdgeRecord(kTdEdgeAC, {kTdGroup, 0, 1, "", kTdNodeA, kTdNodeC, 100, 100});
    const std::vector<Entity*> made = Load();
    auto* g = dynamic_cast<PathGroup*>(made[0]);
    auto* ab = dynamic_cast<PathEdge*>(made[4]);
    auto* ac = dynamic_cast<PathEdge*>(made[5]);
    ASSERT_TRUE(g && ab && ac);
    ASSERT_EQ(g->m_edges.Count(), 2u);
    PathFindingNavigator walker;
    EXPECT_FALSE(walker.SetDestination(EntityVec4{5, 0, 0.2f, 0}, EntityVec4{8, 0, 0, 0}, 1.0f, false, false));
    ASSERT_EQ(walker.CurrentEdge(), ab);

    RetireRecord(2);  // node B
    nodes->SyncAll(0);
    ASSERT_EQ(g_pEntityManager->FindById(kTdNodeB), nullptr);
    ASSERT_EQ(g_pEntityManager->FindById(kTdEdgeAB), ab);  // the edge's record is still placed

    EXPECT_EQ(g->m_edges.Count(), 1u);
    EXPECT_EQ(ab->m_group, nullptr);
    EXPECT_EQ(ab->GetEndNode(0), nullptr);
    EXPECT_EQ(ab->GetEndNode(1), nullptr);
    EXPECT_EQ(ab->NavigatorCount(), 0u);
    EXPECT_EQ(walker.CurrentEdge(), nullptr);
    EXPECT_NE(walker.m_flags & kNavigatorSuspended, 0u);
    // A's list no longer names the retired edge; the other edge still joins A and C.
    auto* a = dynamic_cast<PathNode*>(made[1]);
    auto* c = dynamic_cast<PathNode*>(made[3]);
    EXPECT_EQ(a->m_edgeEnds.Count(), 1u);
    EXPECT_EQ(a->FindEdgeTo(c), ac);
    // Nearest-edge queries over the group and over the manager see only A-C, even from the middle of A-B.
    EntityVec4 at{};
    EXPECT_EQ(g->FindNearestEdge(&at, EntityVec4{5, 0, 0.1f, 0}, kPathLargestFloat, 0), ac);
    EXPECT_EQ(groups->FindNearestEdge(&at, nullptr, EntityVec4{5, 0, 0.1f, 0}, kPathLargestFloat, 0), ac);
    EXPECT_EQ(g->FindNearestEdgeOutline(&at, EntityVec4{5, 0, 0.1f, 0}, 100.0f, 1), ac);
    // The retired edge keeps its last shape for anyone still holding it.
    EXPECT_FLOAT_EQ(ab->ClosestPoint(EntityVec4{5, 0, 3, 0}).x, 5.0f);
    EXPECT_FLOAT_EQ(ab->WidthAt(EntityVec4{5, 0, 0, 0}), 1.0f);

    // The edge's own record going later deletes it cleanly.
    RetireRecord(4);
    edges->SyncAll(0);
    EXPECT_EQ(g_pEntityManager->FindById(kTdEdgeAB), nullptr);
    EXPECT_EQ(edges->Count(), 1u);
}
