#include "src/scene/scene_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/scene/draw_node.h"

namespace {

std::vector<int> g_drawLog;

// An action whose draw logs its tag and whose answer to the culling question is set by the test.
class TaggedAction : public CActionBase {
public:
    TaggedAction(int32_t id, int tag) : CActionBase(id, 10, 2, kActionNoParent), m_tag(tag) {}
    void Draw() override { g_drawLog.push_back(m_tag); }
    uint32_t Query(uint32_t* out) override {
        std::memcpy(out, &m_depth, 4);
        return m_seen;
    }
    int m_tag;
    uint32_t m_seen = 1;
    float m_depth = 0.0f;
};

class ScenePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
        g_drawLog.clear();
        savedBias = Brix::texture_lod_bias;
        ForcedSamplerLodBias = 0;
    }
    void TearDown() override {
        nodes.clear();
        visibles.clear();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        Brix::texture_lod_bias = savedBias;
        ForcedSamplerLodBias = 0;
    }
    TaggedAction* Action(int tag) { return new TaggedAction(2000 + tag, tag); }
    CDrawBase* Node(CActionBase* owner, CVisibleBase* visible, uint32_t mask) {
        nodes.push_back(std::make_unique<CDrawBase>(owner, visible, mask, 1));
        return nodes.back().get();
    }
    void Render(int32_t pass) { manager->m_scenePasses[pass]->Render(); }

    CActionManager* manager = nullptr;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
    float savedBias = 0;
    std::vector<std::unique_ptr<CDrawBase>> nodes;
    std::vector<std::unique_ptr<CVisibleBase>> visibles;
};

TEST_F(ScenePassTest, CameraMasksComeFromThePassTableAndPausedFramesRunOnly20To22) {
    EXPECT_EQ(SceneCameras.cameraMask[0], 0x000FFFB0u);
    EXPECT_EQ(SceneCameras.cameraMask[4], 0x00700001u);
    EXPECT_EQ(SceneCameras.cameraMask[2], 0x0000000Cu);
    const PassOrder& paused = manager->m_passOrders[ePassOrderPaused];
    ASSERT_EQ(paused.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(paused.passes[i]->GetPass(), 20 + i);
    for (int order = 0; order < ePassOrderCount; ++order) {
        if (order == ePassOrderAll) continue;
        for (int i = 0; i < manager->m_passOrders[order].count; ++i) {
            const int pass = manager->m_passOrders[order].passes[i]->GetPass();
            EXPECT_TRUE(pass < 7 || pass > 9) << "tool passes never run";
        }
    }
}

TEST_F(ScenePassTest, NodesWithoutVisibleNodeDrawEveryFrameInRegistrationOrder) {
    TaggedAction* a = Action(1);
    TaggedAction* b = Action(2);
    CDrawBase* na = Node(a, nullptr, 1u << 11);
    Node(b, nullptr, 1u << 11);
    EXPECT_EQ(na->m_nodeMask, 0xFFFFFFFFu);
    Render(11);
    EXPECT_EQ(g_drawLog, (std::vector<int>{1, 2}));
}

TEST_F(ScenePassTest, VisibleNodesGateTheirDrawNodesPerCamera) {
    TaggedAction* seen = Action(1);
    TaggedAction* hidden = Action(2);
    hidden->m_seen = 0;
    seen->m_depth = 7.5f;
    visibles.push_back(std::make_unique<CVisibleBase>(seen, 1));
    visibles.push_back(std::make_unique<CVisibleBase>(hidden, 1));
    CDrawBase* ns = Node(seen, visibles[0].get(), (1u << 11) | (1u << 6));
    CDrawBase* nh = Node(hidden, visibles[1].get(), 1u << 11);
    EXPECT_EQ(ns->m_nodeMask, 0u) << "not asked yet: drawn nowhere";
    CullDrawNodes();
    EXPECT_EQ(ns->m_nodeMask, SceneCameras.cameraMask[0] | SceneCameras.cameraMask[1]);
    EXPECT_EQ(nh->m_nodeMask, 0u);
    EXPECT_EQ(ns->m_cameraDepth[0], 7.5f);
    EXPECT_EQ(ns->m_cameraDepth[1], 7.5f) << "camera 1 asked through the work list";
    EXPECT_EQ(visibles[0]->m_askedMask, SceneCameras.cameraMask[0] | SceneCameras.cameraMask[1]);
    Render(11);
    EXPECT_EQ(g_drawLog, (std::vector<int>{1}));
}

TEST_F(ScenePassTest, SortPassesAreStableAndDepthKeysRoundToEven) {
    TaggedAction* a = Action(1);
    TaggedAction* b = Action(2);
    TaggedAction* c = Action(3);
    CDrawBase* na = Node(a, nullptr, 1u << 12);
    CDrawBase* nb = Node(b, nullptr, 1u << 12);
    CDrawBase* nc = Node(c, nullptr, 1u << 12);
    na->m_cameraDepth[0] = 0.006f;  // key 1
    nb->m_cameraDepth[0] = 0.004f;  // key 0
    nc->m_cameraDepth[0] = 0.005f;  // 0.5 rounds to even: key 0, after b
    Render(12);
    EXPECT_EQ(g_drawLog, (std::vector<int>{2, 3, 1}));
    g_drawLog.clear();
    na->m_sortKeyOpaque = 5;
    nb->m_sortKeyOpaque = 5;
    nc->m_sortKeyOpaque = -1;
    Node(a, nullptr, 1u << 10);  // a second node of a: listed after the others
    for (CDrawBase* n : {na, nb, nc}) {
        n->Unregister();
        n->Setup(n->GetOwner(), nullptr, 1u << 10, 1);
    }
    EXPECT_EQ(na->m_sortKeyOpaque, 5) << "Setup keeps the sort keys";
    Render(10);
    EXPECT_EQ(g_drawLog, (std::vector<int>{3, 1, 1, 2}));
}

TEST_F(ScenePassTest, TextureLodBiasSkipsPasses0And21And22ButTheForcedBiasReachesEveryPass) {
    Brix::texture_lod_bias = 2.0f;
    TaggedAction* a = Action(1);
    Node(a, nullptr, (1u << 10) | (1u << 0) | (1u << 21) | (1u << 22));
    struct Case {
        int pass;
        uint8_t forced;
        float want;
    };
    const Case cases[] = {{10, 0, 2.0f}, {0, 0, 5.0f}, {21, 0, 5.0f}, {22, 0, 5.0f},
                          {10, 1, 0.0f}, {0, 1, 0.0f}, {21, 1, 0.0f}, {22, 1, 0.0f}};
    for (const Case& c : cases) {
        for (float& b : context->lod_bias) b = 5.0f;
        ForcedSamplerLodBias = c.forced;
        Render(c.pass);
        EXPECT_EQ(context->lod_bias[0], c.want) << c.pass << " forced " << int(c.forced);
        EXPECT_EQ(context->lod_bias[15], c.want) << c.pass << " forced " << int(c.forced);
    }
    EXPECT_EQ(SceneCameras.currentPass, -1);
}

TEST_F(ScenePassTest, FrameOnlyNodesLeaveAtTheNextCopyAndUnregisterRemovesTheLastMatch) {
    TaggedAction* a = Action(1);
    CDrawBase frameOnly(a, nullptr, 1u << 14, 0);
    frameOnly.Register(0);
    EXPECT_EQ(manager->m_passLists[14].count, 0u);
    EXPECT_EQ(manager->m_framePassLists[14].count, 1u);
    CDrawBase* n1 = Node(a, nullptr, 1u << 14);
    CDrawBase* n2 = Node(a, nullptr, 1u << 14);
    PassNodeList& list = manager->m_passLists[14];
    list.nodes[list.count++] = n1;  // n1 listed twice: n1, n2, n1
    n1->Unregister();
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.nodes[0], n1);
    EXPECT_EQ(list.nodes[1], n2);
    list.count = 1;
    frameOnly.Unregister();
}

TEST_F(ScenePassTest, APassRefusesItsNode8193AndReportsIt) {
    TaggedAction* a = Action(1);
    manager->m_passLists[16].count = kPassNodeCapacity;
    manager->m_framePassLists[16].count = kPassNodeCapacity - 1;
    const uint32_t before = DrawNodeRefusals();
    CDrawBase* n = Node(a, nullptr, 1u << 16);
    EXPECT_EQ(manager->m_passLists[16].count, kPassNodeCapacity);
    EXPECT_EQ(manager->m_framePassLists[16].count, kPassNodeCapacity);
    EXPECT_EQ(manager->m_framePassLists[16].nodes[kPassNodeCapacity - 1], n);
    EXPECT_GT(DrawNodeRefusals(), before);
    manager->m_passLists[16].count = 0;
    manager->m_framePassLists[16].count = 0;
}

}  // namespace
