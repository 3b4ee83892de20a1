#include "src/chase/chase_guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/fighter/enemy.h"
#include "src/scene/scene_pass.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/recording_context.h"

namespace {

// A group of chase path nodes at the given points (ids 0x08000001 and up).
class Graph {
public:
    explicit Graph(const std::vector<std::pair<float, float>>& points) {
        for (const auto& [x, z] : points) {
            auto node = std::make_unique<CChasePathNode>(EntityVec4{x, 0.0f, z, 0.0f}, 0.5f);
            node->SetIdFromValue(0x08000001u + uint32_t(nodes.size()));
            group.AddNode(node.get());
            nodes.push_back(std::move(node));
        }
    }
    ~Graph() {
        for (auto& n : nodes) group.RemoveNode(n.get());
    }
    // Search parents that lead back from the last listed node to the first.
    PathNode* Chain(const std::vector<int>& order) {
        for (auto& n : nodes) n->m_searchParent = nullptr;
        for (size_t i = 1; i < order.size(); ++i) nodes[size_t(order[i])]->m_searchParent = nodes[size_t(order[i - 1])].get();
        return nodes[size_t(order.back())].get();
    }
    PathNode* operator[](int i) { return nodes[size_t(i)].get(); }

    PathGroup group;
    std::vector<std::unique_ptr<CChasePathNode>> nodes;
};

std::vector<PathNode*> RouteOf(const CChaseGuide& g) {
    std::vector<PathNode*> out;
    for (uint32_t i = 0; i < g.GetRouteCount(); ++i) out.push_back(g.GetRouteEntry(i).node);
    return out;
}

TEST(ChaseGuideRoute, TwoNodesGiveTheUnitDirectionAndAZeroTangent) {
    Graph graph({{0, 0}, {3, 4}});
    CChaseGuide g;
    ASSERT_EQ(g.SetRoute(graph.Chain({0, 1})), 1);
    ASSERT_EQ(g.GetRouteCount(), 2u);
    EXPECT_FLOAT_EQ(g.GetRouteEntry(0).tangent[0], 0.6f);
    EXPECT_FLOAT_EQ(g.GetRouteEntry(0).tangent[2], 0.8f);
    EXPECT_EQ(g.GetRouteEntry(0).valid, 1u);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(g.GetRouteEntry(1).tangent[c], 0.0f);
    EXPECT_EQ(g.GetRouteEntry(1).valid, 0u);
    EXPECT_EQ(g.startId, 0x08000001u);
    EXPECT_EQ(g.endId, 0x08000002u);
    // A middle node takes twice the unit of the summed unit directions.
    Graph bend({{0, 0}, {1, 0}, {1, 1}});
    ASSERT_EQ(g.SetRoute(bend.Chain({0, 1, 2})), 1);
    const float h = 2.0f / std::sqrt(2.0f);
    EXPECT_NEAR(g.GetRouteEntry(1).tangent[0], h, 1e-5f);
    EXPECT_NEAR(g.GetRouteEntry(1).tangent[2], h, 1e-5f);
}

TEST(ChaseGuideRoute, AddNodeRefusesDuplicatesAndAFullRoute) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 257; ++i) points.push_back({float(i), 0.0f});
    Graph graph(points);
    CChaseGuide g;
    ASSERT_EQ(g.AddNode(graph[0]), 1);
    EXPECT_EQ(g.AddNode(graph[0]), 0);  // already on the route
    EXPECT_EQ(g.GetRouteCount(), 1u);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(g.AddNode(graph[i]), 1) << i;
    EXPECT_EQ(g.AddNode(graph[256]), 0);
    EXPECT_EQ(g.AddNode(graph[3]), 0);
    std::vector<int> all;
    for (int i = 0; i < 257; ++i) all.push_back(i);
    EXPECT_EQ(g.SetRoute(graph.Chain(all)), 0);  // the nodes that fit stay
    EXPECT_EQ(g.GetRouteCount(), 256u);
}

TEST(ChaseGuideRoute, UpdatesKeepExtendLoopOrRefuse) {
    Graph graph({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    struct Case {
        const char* what;
        std::vector<int> route, chain;
        int32_t strict;
        int32_t result;
        std::vector<int> after;
        uint32_t loop;
    };
    const Case cases[] = {
        {"chain along the route", {0, 1, 2, 3}, {1, 2, 3}, 1, 1, {0, 1, 2, 3}, 0},
        {"chain runs past the end", {0, 1, 2}, {1, 2, 3, 4}, 1, 1, {0, 1, 2, 3, 4}, 0},
        {"re-enters the start after the end", {0, 1, 2, 3}, {2, 3, 0, 1}, 0, 1, {0, 1, 2, 3}, 1},
        {"leaves the route", {0, 1, 2, 3}, {1, 5, 6}, 0, 0, {0, 1, 2, 3}, 0},
        {"single node", {0, 1, 2}, {1}, 0, 0, {0, 1, 2}, 0},
        {"no node in common", {0, 1, 2}, {5, 6, 7}, 0, 0, {0, 1, 2}, 0},
        {"strict: four tail differences", {0, 1, 2, 3, 4}, {0, 5, 6, 7, 8}, 1, 0, {0, 1, 2, 3, 4}, 0},
        {"strict: three tail differences", {0, 1, 2, 3, 4}, {0, 1, 6, 7, 8}, 1, 0, {0, 1, 2, 3, 4}, 0},
        // Four differences where the tails are compared, though the chain would extend the route.
        {"strict: an extension four off at the tail", {0, 1, 2, 3}, {1, 2, 3, 4, 5}, 1, 0, {0, 1, 2, 3}, 0},
        {"that extension, not strict", {0, 1, 2, 3}, {1, 2, 3, 4, 5}, 0, 1, {0, 1, 2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        CChaseGuide g;
        ASSERT_EQ(g.SetRoute(graph.Chain(c.route)), 1) << c.what;
        const uint32_t endBefore = g.endId;
        PathNode* goal = graph.Chain(c.chain);
        EXPECT_EQ(g.UpdateRoute(goal, c.strict), c.result) << c.what;
        std::vector<PathNode*> want;
        for (int i : c.after) want.push_back(graph[i]);
        EXPECT_EQ(RouteOf(g), want) << c.what;
        EXPECT_EQ(g.loopFlag, c.loop) << c.what;
        // The end id moves only with a successful update.
        EXPECT_EQ(g.endId, c.result == 1 ? goal->GetId() : endBefore) << c.what;
    }
}

// Once a route loops, a chain inside it keeps the loop only when it starts at the route's start; a chain that
// leaves the loop is refused and leaves loop and end as they were.
TEST(ChaseGuideRoute, ALoopStaysOnlyForAChainFromTheRoutesStart) {
    Graph graph({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    struct Case {
        const char* what;
        std::vector<int> chain;
        int32_t result;
        uint32_t loop;
    };
    const Case cases[] = {
        {"from the start", {0, 1, 2}, 1, 1},
        {"from a node off the route", {5, 0, 1}, 1, 0},
        {"wrapping onto a node off the route", {2, 3, 5}, 0, 1},  // refused: the loop and the end stay
    };
    for (const Case& c : cases) {
        CChaseGuide g;
        ASSERT_EQ(g.SetRoute(graph.Chain({0, 1, 2, 3})), 1);
        ASSERT_EQ(g.UpdateRoute(graph.Chain({2, 3, 0, 1}), 0), 1);
        ASSERT_EQ(g.loopFlag, 1u);
        const uint32_t endBefore = g.endId;
        PathNode* goal = graph.Chain(c.chain);
        EXPECT_EQ(g.UpdateRoute(goal, 0), c.result) << c.what;
        EXPECT_EQ(g.loopFlag, c.loop) << c.what;
        EXPECT_EQ(g.endId, c.result == 1 ? goal->GetId() : endBefore) << c.what;
        EXPECT_EQ(RouteOf(g), (std::vector<PathNode*>{graph[0], graph[1], graph[2], graph[3]})) << c.what;
    }
}

TEST(ChaseGuideRoute, ChainsFollowOnlyTheGroupsNodesAndEndOnALoop) {
    Graph graph({{0, 0}, {1, 0}, {2, 0}});
    CChasePathNode stranger(EntityVec4{5, 0, 5, 0}, 0.5f);
    graph.Chain({0, 1, 2});
    graph[0]->m_searchParent = &stranger;  // left over from a search on another graph
    EXPECT_EQ(CChaseGuide::BuildChain(graph[2]).size(), 3u);
    graph[0]->m_searchParent = graph[2];  // parents that run in a circle
    const std::vector<PathNode*> chain = CChaseGuide::BuildChain(graph[2]);
    EXPECT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain.back(), graph[2]);
}

TEST(ChaseGuideQuaternion, ShortestArcAndHalfTurn) {
    const float z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, back[3] = {0, 0, -1};
    float q[4];
    QuaternionFromTo(q, z, x);
    EXPECT_NEAR(q[1], std::sqrt(0.5f), 1e-5f);  // a quarter turn about +y
    EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-5f);
    QuaternionFromTo(q, z, back);
    EXPECT_FLOAT_EQ(q[3], 0.0f);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], 1.0f, 1e-5f);
    EXPECT_NEAR(q[0] * z[0] + q[1] * z[1] + q[2] * z[2], 0.0f, 1e-5f);  // the axis is perpendicular
}

class ChaseGuideStrip : public ::testing::Test {
protected:
    void SetUp() override {
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        r.baseValueA = 100;
        me = std::make_unique<Enemy>(r);
        me->OnSetup();
        slots.SetPlayer(me.get());
    }
    void TearDown() override {
        slots.Reset();
        SceneCameras.currentPass = 0;
    }
    zelk_test::TestFighterSlots slots;
    std::unique_ptr<Enemy> me;
};

TEST_F(ChaseGuideStrip, SamplesRunEveryQuarterUnitFromThePlayerToTheGoal) {
    Graph graph({{0, 0}, {0, 10}, {0, 20}});
    CChaseGuide g;
    ASSERT_EQ(g.SetRoute(graph.Chain({0, 1, 2})), 1);
    g.player[2] = 2.0f;
    g.goal[2] = 17.0f;
    g.Update();
    ASSERT_GT(g.GetSampleCount(), 10u);
    EXPECT_GT(g.GetSample(0).position[2], 2.0f - 0.3f);
    EXPECT_LT(g.GetSample(g.GetSampleCount() - 1).position[2], 17.0f + 0.01f);
    for (uint32_t i = 1; i < g.GetSampleCount(); ++i) {
        const float dz = g.GetSample(i).position[2] - g.GetSample(i - 1).position[2];
        EXPECT_NEAR(dz, kChaseGuideSampleSpacing, 0.02f) << i;
    }
    // Heading along +z: no rotation.
    EXPECT_NEAR(g.GetSample(3).orientation[3], 1.0f, 1e-3f);
    // Without the player nothing is sampled.
    slots.Reset();
    g.Update();
    EXPECT_EQ(g.GetSampleCount(), 0u);
}

TEST_F(ChaseGuideStrip, TheStripIsDrawnInItsPassWithAnAlphaOfOneToEighty) {
    Graph graph({{0, 0}, {0, 40}});
    CChaseGuide g;
    ASSERT_EQ(g.SetRoute(graph.Chain({0, 1})), 1);
    g.enabled = 1;
    g.shown = 1;
    g.closeness = 1.0f;
    g.goal[2] = 40.0f;
    for (int i = 0; i < 60; ++i) g.Update();  // faded in
    ASSERT_GE(g.GetSampleCount(), 2u);
    zelk_test::recording_context rc;
    SceneCameras.currentPass = 10;
    g.Draw();
    EXPECT_TRUE(zelk_test::immediate_quads(rc).empty());
    SceneCameras.currentPass = kChaseGuideDrawPass;
    g.Draw();
    const auto quads = zelk_test::immediate_quads(rc);
    ASSERT_EQ(quads.size(), g.GetSampleCount() - 1);
    uint32_t brightest = 0;
    for (const auto& q : quads)
        for (uint32_t c : q.colour) {
            const uint32_t alpha = c >> 24;
            EXPECT_GE(alpha, 1u);
            EXPECT_LE(alpha, 80u);
            brightest = std::max(brightest, alpha);
            EXPECT_EQ(c & 0xFFFFFFu, 0x0000FFu);  // closeness 1: all of the second hue
        }
    EXPECT_EQ(brightest, 80u);  // fully shown in the middle, faded at the ends
    // The first vertices take the alpha of the second sample, a quarter unit on: 0.25 / 4 x 80.
    EXPECT_EQ(quads.front().colour[0] >> 24, 5u);
    EXPECT_NEAR(quads[40].y[0], 0.1f, 1e-4f);  // raised above the samples
    EXPECT_NEAR(std::fabs(quads[40].x[0] - quads[40].x[3]), 2.0f * kChaseGuideHalfWidth, 1e-4f);
    // A hidden guide fades to the lowest alpha but is never fully transparent.
    g.shown = 0;
    for (int i = 0; i < 60; ++i) g.Update();
    rc.clear();
    g.Draw();
    for (const auto& q : zelk_test::immediate_quads(rc))
        for (uint32_t c : q.colour) EXPECT_EQ(c >> 24, 1u);
}

}  // namespace
