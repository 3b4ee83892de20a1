#include "src/chase/chase_navigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {

class ChaseNavigatorTest : public chase_test::ChaseWorldTest {
protected:
    CChasePathNode* Node(float x, float z) {
        nodes_.push_back(std::make_unique<CChasePathNode>(EntityVec4{x, 0, z, 0}, 1.0f));
        return nodes_.back().get();
    }
    CChasePathEdge* Edge(CChasePathNode* a, CChasePathNode* b) {
        edges_.push_back(std::make_unique<CChasePathEdge>(nullptr, a, b));
        return edges_.back().get();
    }
    void TearDown() override {
        edges_.clear();
        nodes_.clear();
        ChaseWorldTest::TearDown();
    }
    std::vector<std::unique_ptr<CChasePathNode>> nodes_;
    std::vector<std::unique_ptr<CChasePathEdge>> edges_;
};

// Near the end of its edge the cursor follows the edge to the to node's first forward successor; a
// successor that no edge of the to node reaches leaves the cursor where it is (the edge is not changed).
TEST_F(ChaseNavigatorTest, TheCursorMovesOnlyOntoAnEdgeThatReachesTheSuccessor) {
    struct Case {
        bool joined;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        CChasePathNode* a = Node(0, 0);
        CChasePathNode* b = Node(0, 10);
        CChasePathNode* s = Node(0, 20);
        CChasePathNode* other = Node(5, 10);
        CChasePathEdge* ab = Edge(a, b);
        Edge(b, other);  // listed first at b: examined, never taken
        CChasePathEdge* bs = c.joined ? Edge(b, s) : nullptr;
        b->AddSuccessor(s);
        Chaser* f = Place<Chaser>(c.joined ? 1 : 2, kRoleChaser, 0, 9.8f);
        std::vector<std::string> heard;
        CChaseFighterNavigator nav(nullptr);
        nav.path.SetEdge(f, a, b, ab);
        nav.path.Update(f, nullptr);
        EXPECT_EQ(nav.path.edge, c.joined ? static_cast<PathEdge*>(bs) : static_cast<PathEdge*>(ab));
        EXPECT_EQ(nav.path.from, c.joined ? b : a);
        EXPECT_EQ(nav.path.to, c.joined ? s : b);
        // The listener re-laid its waypoints along the current edge.
        ASSERT_GE(nav.waypoints.count, 1u);
        EXPECT_FLOAT_EQ(nav.waypoints.entries[0].position.z, c.joined ? 20.0f : 10.0f);
    }
}

// The walk ahead along the route's path links stops after as many steps as its graph can hold, so links
// that run in a circle cannot keep it going.
TEST_F(ChaseNavigatorTest, AWalkAheadOverCircularLinksEnds) {
    CChasePathNode* a = Node(0, 0);
    CChasePathNode* b = Node(0, 10);
    CChasePathEdge* ab = Edge(a, b);
    a->pathNext = b;
    b->pathNext = a;
    Chaser* f = Place<Chaser>(1, kRoleChaser, 0, 0);
    CChasePathNavigator nav;
    nav.SetEdge(f, a, b, ab);
    float out[4] = {};
    nav.GetPositionAhead(out, f, 1.0e9f);
    EXPECT_TRUE(std::isfinite(out[2]));
}

// Destroying a navigator returns its own callback body and every other body left in the list.
TEST_F(ChaseNavigatorTest, EachNavigatorBindsItselfOnceAndReleasesTheList) {
    auto nav = std::make_unique<CChaseFighterNavigator>(nullptr);
    ASSERT_NE(nav->path.callbacks, nullptr);
    EXPECT_EQ(nav->path.callbacks->m_next, nullptr);
    int32_t calls = 0;
    auto count = [](void* object, const ChaseEdgeUpdateArgs&) { ++*static_cast<int32_t*>(object); };
    ChaseEdgeDelegate* extra = ChaseEdgeDelegate::Take(&calls, count);
    extra->m_next = nav->path.callbacks;
    nav->path.callbacks = extra;
    CChasePathNode* a = Node(0, 0);
    CChasePathNode* b = Node(0, 10);
    nav->path.Notify(ChaseEdgeUpdateArgs{nullptr, a, b});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nav->waypoints.count, 1u);  // the empty world: the far end is in sight at once
    nav.reset();  // ASan reports a body that is not returned
}

}  // namespace
