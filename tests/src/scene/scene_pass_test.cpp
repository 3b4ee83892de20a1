/*
 * Renders single scene passes, or whole frames, of a newly built action manager and checks which
 * nodes draw, in what order and with what render state. Tagged draws and the steps around them
 * append to one global log, so a test can compare a pass with a list of tags, and a draw also
 * copies state from the current render context. The fixture supplies a plain in-memory context and
 * puts the globals back afterwards. Nodes tied to a visible node draw nowhere until CullDrawNodes
 * has asked about them, so tests with such nodes sweep before they render. Several tests also
 * write the manager's pass lists directly to set up orders and limits.
 */
#include "src/scene/scene_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/framework_actions.h"
#include "src/effect/effect_glass.h"
#include "src/effect/effect_waterface.h"
#include "src/effect/screen_effect_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/water.h"
#include "tests/support/pib_writer.h"

namespace {

// Shared by node draws, screen-effect steps and hooks, so that their order relative to one another
// can be checked. Tests that render several times clear it between cases.
std::vector<int> g_drawLog;

// What a node's draw saw of the render state.
struct SeenState {
    // Taken from draw_params[2] of the context that was current at the draw.
    uint32_t meshParam;
    // The low four bits of blend_key; the per-target bytes above them are left out.
    uint32_t blendMode;
    uint32_t cullIndex;
    // Bit 0 of raster_extra[1], which pass 6 sets while it draws the mirrored world.
    uint32_t cullFlip;
};
// Gets one entry per tagged draw while a context is current, so its size also counts the draws.
std::vector<SeenState> g_seen;

// Log tags of the neighbours' steps around the passes (draws log their own tags, below 100).
enum StepTag {
    kTagGlareSetup = 100, kTagGlassEnd, kTagUmbrellaEnd, kTagGlareCompose, kTagAntiAlias, kTagSharpen,
    kTagLayer10, kTagLayer8 = kTagLayer10 + 8 - 10, kTagLayer7 = kTagLayer10 + 7 - 10,
    // The pass number is added to this base: pass 10 logs 210 and pass 11 logs 211.
    kTagHumanStep = 200,
};

// Replaces the recording of screen effects with log entries. A test installs it through
// ScreenEffectManagerSlot(), where the passes find it.
class LoggingScreenEffects : public CScreenEffectManager {
public:
    int32_t ScreenGlowPassBegin() override {
        g_drawLog.push_back(kTagGlareSetup);
        // The answer decides whether pass 13 goes on: with 0 the nodes, the umbrella step and the
        // compose step are all skipped.
        return glare;
    }
    void ScreenGlowPassEnd() override { g_drawLog.push_back(kTagGlareCompose); }
    void RecordAntiAliasing() override { g_drawLog.push_back(kTagAntiAlias); }
    void RecordSharpening() override { g_drawLog.push_back(kTagSharpen); }
    // The 2-D effects in their order: pictures, gradation, fade.
    void Draw2dEffects() override {
        for (int32_t layer : {10, 8, 7}) g_drawLog.push_back(kTagLayer10 + layer - 10);
    }
    int32_t glare = 1;
};

// An action whose draw logs its tag and whose answer to the culling question is set by the test.
class TaggedAction : public CActionBase {
public:
    TaggedAction(int32_t id, int tag) : CActionBase(id, 10, 2, kActionNoParent), m_tag(tag) {}
    void Draw() override {
        g_drawLog.push_back(m_tag);
        // The state is read at the moment of the draw, because a pass may put it back before
        // Render returns, as pass 6 does with the cull flip.
        if (const vqd::render_context* c = vqd::gs_current_render_context())
            g_seen.push_back({c->draw_params[2], uint32_t(c->blend_key & 0xF), c->raster_extra[0], c->raster_extra[1] & 1});
    }
    uint32_t Query(uint32_t* out) override {
        // Passes the float's bit pattern through the integer slot. A numeric conversion would turn
        // a depth of 7.5 into 7, and the reader would then take those bits for a float.
        std::memcpy(out, &m_depth, 4);
        return m_seen;
    }
    int m_tag;
    uint32_t m_seen = 1;
    float m_depth = 0.0f;
};

// Owns the manager, the context, the draw nodes and the visible nodes of one test. Actions are
// made with plain new and not deleted by the tests; they are left to the manager's DestroyAll.
class ScenePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        // Set before a test creates its first action or node, since those are made without being
        // handed a manager.
        g_pActionManager = manager;
        // The context that was current is kept and made current again in TearDown, before the
        // fixture's own context is freed.
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
        g_drawLog.clear();
        g_seen.clear();
        savedBias = Brix::texture_lod_bias;
        ForcedSamplerLodBias = 0;
    }
    void TearDown() override {
        // Draw nodes go first: they were built with pointers to visible nodes and owners, and the
        // manager's lists still point at them. Visible nodes follow, then the actions, then the
        // manager.
        nodes.clear();
        visibles.clear();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        Brix::texture_lod_bias = savedBias;
        ForcedSamplerLodBias = 0;
        ScreenEffectManagerSlot() = nullptr;
        g_HumanRenderPassStep = nullptr;
        g_HumanRenderShadowConstants = nullptr;
        g_UmbrellaGlareEndStep = nullptr;
        DestroyWaterfaceEffect();
        WaterState::Reset();
    }
    // The id is 2000 plus the tag, so two actions with the same tag also share an id.
    TaggedAction* Action(int tag) { return new TaggedAction(2000 + tag, tag); }
    // Bit p of the mask enters the node in pass p, so 1u << 11 means pass 11. The closing 1
    // registers it persistently, while a 0 passed to Register is for one frame.
    CDrawBase* Node(CActionBase* owner, CVisibleBase* visible, uint32_t mask) {
        nodes.push_back(std::make_unique<CDrawBase>(owner, visible, mask, 1));
        return nodes.back().get();
    }
    // Runs one pass with no sweep and no list copy before it. A node made just before is still
    // drawn, because registering also adds it to the current frame's list.
    void Render(int32_t pass) { manager->m_scenePasses[pass]->Render(); }

    CActionManager* manager = nullptr;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
    float savedBias = 0;
    // Held through pointers so that a node keeps its address when the vector grows; the pass lists
    // store raw addresses.
    std::vector<std::unique_ptr<CDrawBase>> nodes;
    std::vector<std::unique_ptr<CVisibleBase>> visibles;
};

TEST_F(ScenePassTest, CameraMasksComeFromThePassTableAndPausedFramesRunOnly20To22) {
    // Bit p stands for pass p. 0x000FFFB0 has bits 4, 5 and 7 to 19, so camera 0 serves those
    // passes; 0x0000000C gives camera 2 passes 2 and 3, and 0x00700001 gives camera 4 passes 0 and
    // 20 to 22.
    EXPECT_EQ(SceneCameras.cameraMask[0], 0x000FFFB0u);
    EXPECT_EQ(SceneCameras.cameraMask[4], 0x00700001u);
    EXPECT_EQ(SceneCameras.cameraMask[2], 0x0000000Cu);
    const PassOrder& paused = manager->m_passOrders[ePassOrderPaused];
    ASSERT_EQ(paused.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(paused.passes[i]->GetPass(), 20 + i);
    for (int order = 0; order < ePassOrderCount; ++order) {
        // ePassOrderAll is exempt from the check: it is the one order that may hold passes 7 to 9.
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
    // With no visible node to ask, the mask has all bits set and matches whichever camera a pass
    // uses, so no sweep is needed before Render.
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
    // Pass 11 belongs to camera 0 and pass 6 to camera 1, so this one node needs an answer from
    // two cameras.
    CDrawBase* ns = Node(seen, visibles[0].get(), (1u << 11) | (1u << 6));
    CDrawBase* nh = Node(hidden, visibles[1].get(), 1u << 11);
    EXPECT_EQ(ns->m_nodeMask, 0u) << "not asked yet: drawn nowhere";
    CullDrawNodes();
    // A yes adds the camera's whole pass mask, not just the bits of the passes the node is in.
    EXPECT_EQ(ns->m_nodeMask, SceneCameras.cameraMask[0] | SceneCameras.cameraMask[1]);
    EXPECT_EQ(nh->m_nodeMask, 0u);
    EXPECT_EQ(ns->m_cameraDepth[0], 7.5f);
    EXPECT_EQ(ns->m_cameraDepth[1], 7.5f) << "camera 1 asked through the work list";
    EXPECT_EQ(visibles[0]->m_askedMask, SceneCameras.cameraMask[0] | SceneCameras.cameraMask[1]);
    Render(11);
    EXPECT_EQ(g_drawLog, (std::vector<int>{1}));
}

// A visible node whose answer per camera the test scripts (bit c: seen by camera c), counting questions.
class ScriptedVisible : public CVisibleBase {
public:
    explicit ScriptedVisible(CActionBase* owner) : CVisibleBase(owner, 1) {}
    int32_t UpdateVisibility() override {
        ++asks;
        // Runs before the answer is given, so a test can change the draw list in the middle of a
        // sweep.
        if (onAsk) onAsk();
        // The sweep sets currentCamera before it asks. With seenCameras at 0b00101, cameras 0 and
        // 2 get 1 and the others 0.
        return (seenCameras >> SceneCameras.currentCamera) & 1;
    }
    uint32_t seenCameras = 0;
    int asks = 0;
    std::function<void()> onAsk;
};

TEST_F(ScenePassTest, EachSweepForgetsTheLastAnswersAndKeepsEveryAnswerOfItsOwn) {
    // Two draw nodes per visible node: one in pass 2 (camera 2, asked after the walk) and one in pass 11
    // (camera 0, asked during the walk). The walk meets the pass-11 node first for one visible node and
    // second for the other, so an answer written into a node the walk has not reached yet must survive.
    const uint32_t cam0 = SceneCameras.cameraMask[0];
    const uint32_t cam2 = SceneCameras.cameraMask[2];
    // These two checks guard the set-up: if the pass table moved pass 2 or pass 11 to another
    // camera, the expected masks below would no longer mean anything.
    ASSERT_NE(cam2 & (1u << 2), 0u);
    ASSERT_NE(cam0 & (1u << 11), 0u);
    TaggedAction* owner = Action(1);
    auto* shadowFirst = new ScriptedVisible(owner);
    auto* mainFirst = new ScriptedVisible(owner);
    visibles.emplace_back(shadowFirst);
    visibles.emplace_back(mainFirst);
    // The draw list holds the newest node first.
    CDrawBase* sfMain = Node(owner, shadowFirst, 1u << 11);
    CDrawBase* sfShadow = Node(owner, shadowFirst, 1u << 2);
    CDrawBase* mfShadow = Node(owner, mainFirst, 1u << 2);
    CDrawBase* mfMain = Node(owner, mainFirst, 1u << 11);
    // Newest first, the walk meets mfMain, mfShadow, sfShadow, sfMain. So mainFirst is reached
    // through its pass-11 node and shadowFirst through its pass-2 node.
    ASSERT_EQ(manager->DrawList().next_owner(), mfMain);

    struct Case {
        uint32_t before, now;  // cameras seeing the visible nodes in the last sweep and in this one
        uint32_t want;
    };
    // The bits are cameras, bit 0 on the right. In the last row all five cameras saw the nodes
    // before and just camera 2 does now, so the camera 0 bits of the earlier sweep have to
    // disappear and cam2 alone remains.
    const Case cases[] = {
        {0b00101, 0b00000, 0u},          {0b00000, 0b00101, cam0 | cam2}, {0b00001, 0b00100, cam2},
        {0b00100, 0b00001, cam0},        {0b00101, 0b00101, cam0 | cam2}, {0b00000, 0b00000, 0u},
        {0b11111, 0b00100, cam2},
    };
    for (const Case& c : cases) {
        for (ScriptedVisible* v : {shadowFirst, mainFirst}) v->seenCameras = c.before;
        // The first sweep leaves the old answers in the nodes; the counters are reset after it, so
        // that the second sweep alone is counted.
        CullDrawNodes();
        for (ScriptedVisible* v : {shadowFirst, mainFirst}) {
            v->seenCameras = c.now;
            v->asks = 0;
        }
        CullDrawNodes();
        for (CDrawBase* n : {sfMain, sfShadow, mfShadow, mfMain})
            EXPECT_EQ(n->m_nodeMask, c.want) << "before " << c.before << " now " << c.now;
        for (ScriptedVisible* v : {shadowFirst, mainFirst}) {
            EXPECT_EQ(v->asks, 2) << "cameras 0 and 2, once each; before " << c.before << " now " << c.now;
            // Asked and seen are kept apart: the asked mask covers both cameras even when the
            // answer was no.
            EXPECT_EQ(v->m_askedMask, cam0 | cam2);
            EXPECT_EQ(v->m_seenMask, c.want);
        }
        g_drawLog.clear();
        Render(11);
        Render(2);
        std::vector<int> drawn;
        // Both visible nodes have one draw node in each of the two passes, and the same action
        // owns them all, hence two entries of tag 1 per pass.
        if (c.want & cam0) drawn.insert(drawn.end(), {1, 1});
        if (c.want & cam2) drawn.insert(drawn.end(), {1, 1});
        EXPECT_EQ(g_drawLog, drawn) << "before " << c.before << " now " << c.now;
    }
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
    // Unregister followed by Setup enters the node again at the end of the list, so pass 10 now
    // lists the extra node of a first, then na, nb and nc.
    for (CDrawBase* n : {na, nb, nc}) {
        n->Unregister();
        n->Setup(n->GetOwner(), nullptr, 1u << 10, 1);
    }
    EXPECT_EQ(na->m_sortKeyOpaque, 5) << "Setup keeps the sort keys";
    Render(10);
    // The -1 of c comes first. na and nb tie at 5 and keep their list order, so b is last, and the
    // extra node of a falls between c and b.
    EXPECT_EQ(g_drawLog, (std::vector<int>{3, 1, 1, 2}));
}

TEST_F(ScenePassTest, TheVisibilityWalkFollowsTheDrawListThroughEveryChange) {
    // Each step changes the list (or not) and runs two sweeps: the first after the change, the second
    // with nothing changed; both must ask exactly the visible nodes the list reaches, once a camera.
    const uint32_t cam0 = SceneCameras.cameraMask[0];
    const uint32_t cam2 = SceneCameras.cameraMask[2];
    TaggedAction* owner = Action(1);
    std::vector<ScriptedVisible*> v;
    for (int i = 0; i < 6; ++i) {
        v.push_back(new ScriptedVisible(owner));
        // Cameras 0 and 2 both get a yes, so the number of questions depends only on which passes
        // the draw nodes are in.
        v.back()->seenCameras = 0b00101;
        visibles.emplace_back(v.back());
    }
    // The draw list holds the newest node first: the tail node is walked last.
    Node(owner, v[5], 1u << 11);
    CDrawBase* n0 = Node(owner, v[0], 1u << 11);
    CDrawBase* n1 = Node(owner, v[1], 1u << 11);
    CDrawBase* n2 = Node(owner, v[2], 1u << 11);
    Node(owner, nullptr, 1u << 11);  // no visible node: never asked for
    const auto sweep = [&](const std::vector<int>& wantAsks, const char* step) {
        // The second round repeats the sweep on an unchanged list, where the walk kept from the
        // first one is used again. The counters start from zero in both rounds.
        for (int round = 0; round < 2; ++round) {
            for (ScriptedVisible* x : v) x->asks = 0;
            CullDrawNodes();
            for (size_t i = 0; i < v.size(); ++i)
                EXPECT_EQ(v[i]->asks, wantAsks[i]) << step << ", visible " << i << ", sweep " << round;
        }
    };
    sweep({1, 1, 1, 0, 0, 1}, "three nodes");
    // Pass 11 is camera 0's and pass 2 is camera 2's, so v[3] is asked twice per sweep from here
    // on.
    CDrawBase* n3 = Node(owner, v[3], (1u << 11) | (1u << 2));
    sweep({1, 1, 1, 2, 0, 1}, "a node registered");
    EXPECT_EQ(n3->m_nodeMask, cam0 | cam2);
    n1->Unregister();
    sweep({1, 0, 1, 2, 0, 1}, "a node unregistered");
    // The node now stands for v[4] and sits in pass 2 alone, so one question from camera 2 is due,
    // and its mask must hold nothing of its earlier life in pass 11.
    n1->Setup(owner, v[4], 1u << 2, 1);
    sweep({1, 0, 1, 2, 1, 1}, "a node set up with another visible node and pass");
    EXPECT_EQ(n1->m_nodeMask, cam2);
    EXPECT_EQ(v[4]->m_askedMask, cam2);
    // The node stays registered but loses its gate: it draws for any camera again, and v[2] is no
    // longer asked.
    n2->DetachVisible();
    sweep({1, 0, 0, 2, 1, 1}, "a visible node detached");
    EXPECT_EQ(n2->m_nodeMask, 0xFFFFFFFFu);

    // During a question (nothing changed before it, so the kept walk runs): the node the walk would
    // reach next leaves the list and is never reached, and the walk goes on to the tail.
    bool unregistered = false;
    v[3]->onAsk = [&] {
        // v[3] is asked for two cameras in a sweep; the flag makes sure n0 is taken out at the
        // first question only.
        if (!unregistered) n0->Unregister();
        unregistered = true;
    };
    for (ScriptedVisible* x : v) x->asks = 0;
    CullDrawNodes();
    EXPECT_EQ(v[3]->asks, 2);
    EXPECT_EQ(v[0]->asks, 0) << "left the list before the walk reached it";
    EXPECT_EQ(v[5]->asks, 1) << "the walk goes on after the node that left";
    // A node entering the list's head during a question waits for the next sweep.
    CDrawBase* late = nullptr;
    v[5]->onAsk = [&] {
        // The null check keeps this to one new node, since v[5] is asked again in the sweeps that
        // follow.
        if (late == nullptr) late = Node(owner, v[2], 1u << 11);
    };
    for (ScriptedVisible* x : v) x->asks = 0;
    CullDrawNodes();
    EXPECT_EQ(v[2]->asks, 0) << "entered behind the walk";
    ASSERT_NE(late, nullptr);
    // Not asked yet, so the node is drawn nowhere this frame; the next sweep gives it camera 0's
    // mask.
    EXPECT_EQ(late->m_nodeMask, 0u);
    sweep({0, 0, 1, 2, 1, 1}, "after the changes during questions");
    EXPECT_EQ(late->m_nodeMask, cam0);
}

TEST_F(ScenePassTest, ASortedPassOrdersEachFrameAsTheMergeSortOfItsListInRegistrationOrder) {
    // 300 people in a depth-sorted pass over 60 frames: depths drift a little (the sort starts from the
    // last frame's order), jump now and then (too much to mend: sorted afresh), tie often, and people
    // enter and leave the pass. Each frame's order must be the merge sort's of the list as registered.
    constexpr int kPass = 12;
    constexpr int kPeople = 300;
    std::vector<CDrawBase*> people;
    std::vector<int> step(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        people.push_back(Node(Action(i % 90), nullptr, 1u << kPass));
        // 37 and 200 share no factor, so persons i and i + 200 get the same step: 100 pairs start
        // out tied, before the first drift.
        step[i] = (i * 37) % 200;
    }
    // The fixed seed repeats the same sequence on every run, so a failing frame can be reproduced.
    uint32_t x = 99;
    const auto next = [&x](uint32_t m) {
        x = x * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat after short periods in a generator
        // that wraps at a power of two.
        return (x >> 8) % m;
    };
    for (int frame = 0; frame < 60; ++frame) {
        const bool jump = frame % 13 == 7;
        // Frames 7, 20, 33, 46 and 59 redraw every step from 0 to 199; in the others a step moves
        // by -1, 0 or 1.
        for (int i = 0; i < kPeople; ++i) step[i] = jump ? int(next(200)) : step[i] + int(next(3)) - 1;
        if (frame % 9 == 4) people[next(kPeople)]->Unregister();
        if (frame % 11 == 5)
            for (CDrawBase* p : people)
                if (!p->IsRegistered()) {
                    // Somebody who returns goes to the end of the registered list, which changes
                    // the order in which ties must come out.
                    p->Register(1);
                    break;
                }
        // A depth of a quarter step is exact in the key (a hundredth of the depth).
        for (int i = 0; i < kPeople; ++i) people[i]->m_cameraDepth[0] = float(step[i]) * 0.25f;
        PassNodeList& frameList = manager->m_framePassLists[kPass];
        const PassNodeList& registered = manager->m_passLists[kPass];
        // Stands in for the copy made at the start of a real frame. Without it the pass would get
        // its own sorted result of the last frame as input, and ties would no longer be judged by
        // registration order.
        frameList.count = registered.count;
        std::memcpy(frameList.nodes, registered.nodes, registered.count * sizeof(CDrawBase*));

        std::vector<SceneSortRecord> records(frameList.count);
        // The order holds pointers into records, which is sized once above and must not grow while
        // they are in use.
        std::vector<SceneSortRecord*> order(frameList.count), space(frameList.count);
        for (uint32_t i = 0; i < frameList.count; ++i) {
            const CDrawBase* n = frameList.nodes[i];
            const int k = step[std::find(people.begin(), people.end(), n) - people.begin()];
            // The expected key is worked out in integers: step 3 gives depth 0.75 and key 75,
            // which is 25 * 3.
            records[i] = {25 * k, frameList.nodes[i]};
            order[i] = &records[i];
        }
        if (order.size() >= 2) SceneMergeSort(order.data(), uint32_t(order.size()), space.data());
        Render(kPass);
        ASSERT_EQ(frameList.count, order.size());
        for (uint32_t i = 0; i < frameList.count; ++i)
            ASSERT_EQ(frameList.nodes[i], order[i]->node) << "frame " << frame << " place " << i;
    }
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
    // 5.0 marks "not touched". Pass 10 writes the bias of 2.0 while passes 0, 21 and 22 leave the
    // 5.0; with the forced flag set, 0.0 arrives in all four, in pass 10 ahead of the 2.0.
    const Case cases[] = {{10, 0, 2.0f}, {0, 0, 5.0f}, {21, 0, 5.0f}, {22, 0, 5.0f},
                          {10, 1, 0.0f}, {0, 1, 0.0f}, {21, 1, 0.0f}, {22, 1, 0.0f}};
    for (const Case& c : cases) {
        for (float& b : context->lod_bias) b = 5.0f;
        ForcedSamplerLodBias = c.forced;
        Render(c.pass);
        EXPECT_EQ(context->lod_bias[0], c.want) << c.pass << " forced " << int(c.forced);
        EXPECT_EQ(context->lod_bias[15], c.want) << c.pass << " forced " << int(c.forced);
    }
    // Render puts the pass number back to -1, the value for being outside any pass.
    EXPECT_EQ(SceneCameras.currentPass, -1);
}

// An action that, in the update of the frames it is told to, enters a node of its own for that frame only.
class FrameOnlyRegistrar : public TaggedAction {
public:
    FrameOnlyRegistrar(int tag, uint32_t mask) : TaggedAction(2000 + tag, tag), m_node(this, nullptr, mask, 0) {}
    void Update() override {
        // Update runs after the frame's lists were copied from the persistent ones, so a node
        // entered here lasts until the next copy overwrites them.
        if (m_registerNextUpdate) m_node.Register(0);
        m_registerNextUpdate = false;
    }
    CDrawBase m_node;
    bool m_registerNextUpdate = false;
};

TEST_F(ScenePassTest, FrameOnlyNodesLeaveAtTheNextCopyAndUnregisterRemovesTheLastMatch) {
    TaggedAction* a = Action(1);
    Node(a, nullptr, (1u << 11) | (1u << 14));
    auto* b = new FrameOnlyRegistrar(2, (1u << 11) | (1u << 14));
    const auto holds = [this](int pass, const CDrawBase* n) {
        const PassNodeList& l = manager->m_framePassLists[pass];
        return std::find(l.nodes, l.nodes + l.count, n) != l.nodes + l.count;
    };
    // Frame 1 enters the node during its update: this frame's passes draw it after the persistent node.
    // Frame 2 copies the persistent arrays again and it is gone from both passes, with no Unregister.
    const struct {
        bool enter;
        bool drawn;
    } frames[] = {{true, true}, {false, false}, {true, true}};
    for (const auto& f : frames) {
        b->m_registerNextUpdate = f.enter;
        g_drawLog.clear();
        manager->RunFrame();
        // The node is in passes 11 and 14, so a frame that draws it logs its tag twice.
        EXPECT_EQ(std::count(g_drawLog.begin(), g_drawLog.end(), 2), f.drawn ? 2 : 0) << f.enter;
        EXPECT_EQ(std::count(g_drawLog.begin(), g_drawLog.end(), 1), 2) << "the persistent node draws every frame";
        for (int pass : {11, 14}) {
            EXPECT_EQ(holds(pass, &b->m_node), f.drawn) << pass;
            EXPECT_EQ(manager->m_passLists[pass].count, 1u) << "a frame-only node never enters the persistent array";
        }
    }
    // The last frame above drew the node, so one more frame without a request shows that it leaves
    // again.
    manager->RunFrame();
    for (int pass : {11, 14}) EXPECT_FALSE(holds(pass, &b->m_node));

    CDrawBase* n1 = Node(a, nullptr, 1u << 15);
    CDrawBase* n2 = Node(a, nullptr, 1u << 15);
    PassNodeList& list = manager->m_passLists[15];
    // Listed twice by hand, because the result then tells which entry Unregister takes: n1, n2
    // remains if it is the last one, n2, n1 if it were the first.
    list.nodes[list.count++] = n1;  // n1 listed twice: n1, n2, n1
    n1->Unregister();
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.nodes[0], n1);
    EXPECT_EQ(list.nodes[1], n2);
    list.count = 1;
}

TEST_F(ScenePassTest, APassRefusesItsNode8193AndReportsIt) {
    TaggedAction* a = Action(1);
    // Only the counts are raised, not the entries. The persistent list is full and the frame list
    // has one place left, so a single registration shows both a refusal and the last place being
    // filled.
    manager->m_passLists[16].count = kPassNodeCapacity;
    manager->m_framePassLists[16].count = kPassNodeCapacity - 1;
    const uint32_t before = DrawNodeRefusals();
    CDrawBase* n = Node(a, nullptr, 1u << 16);
    EXPECT_EQ(manager->m_passLists[16].count, kPassNodeCapacity);
    EXPECT_EQ(manager->m_framePassLists[16].count, kPassNodeCapacity);
    EXPECT_EQ(manager->m_framePassLists[16].nodes[kPassNodeCapacity - 1], n);
    EXPECT_GT(DrawNodeRefusals(), before);
    // The entries below the raised counts were not filled, so the lists are emptied before
    // TearDown destroys the nodes.
    manager->m_passLists[16].count = 0;
    manager->m_framePassLists[16].count = 0;
}

TEST_F(ScenePassTest, EachNodeDrawsWithTheRowsBlendModeAndMeshWordAndCullIndexZero) {
    TaggedAction* a = Action(1);
    Node(a, nullptr, (1u << 7) | (1u << 10) | (1u << 12));
    struct Case {
        int pass;
        uint32_t meshParam, blendMode;
    };
    const Case cases[] = {{7, 7, 0}, {10, 0, 0}, {12, 0, 1}};
    for (const Case& c : cases) {
        // The starting values differ from every expected one, so a pass that failed to set the
        // state would be noticed.
        context->draw_params[2] = 3;
        context->raster_extra[0] = 2;
        // The custom blend mode 14 with its own per-target bytes: a plain mode puts the bytes back.
        context->blend_key = (0x0102030405060ull << 8) | 14;
        g_seen.clear();
        Render(c.pass);
        ASSERT_EQ(g_seen.size(), 1u) << c.pass;
        EXPECT_EQ(g_seen[0].meshParam, c.meshParam) << c.pass;
        EXPECT_EQ(g_seen[0].blendMode, c.blendMode) << c.pass;
        EXPECT_EQ(g_seen[0].cullIndex, 0u) << c.pass;
        // The six custom bytes above the mode must all be back at 0xF0; otherwise a plain mode
        // would go on using the masks of mode 14.
        EXPECT_EQ((context->blend_key >> 8) & 0xFFFFFFFFFFFFull, 0xF0F0F0F0F0F0ull) << c.pass;
        EXPECT_EQ((context->raster_key >> 2) & 3, vqd::kCullTable[0][0]) << c.pass;
    }
}

TEST_F(ScenePassTest, GlarePassRunsItsStepsAroundTheNodesAndSkipsThemWhenEmpty) {
    LoggingScreenEffects effects;
    ScreenEffectManagerSlot() = &effects;
    // A glass without a model is never visible: its flag shows whether the end of the pass culled the panes.
    EffectGlassElem* glass = EffectGlassMngr::CreateGlass(GlassDesc{});
    ASSERT_NE(glass, nullptr);
    // 7 is a marker: it stays while the panes are not culled and becomes 0 once the end of the
    // pass has culled them.
    glass->visible = 7;
    g_UmbrellaGlareEndStep = [] { g_drawLog.push_back(kTagUmbrellaEnd); };
    Render(13);
    EXPECT_TRUE(g_drawLog.empty()) << "an empty glare list neither sets up nor ends the glare";
    EXPECT_EQ(glass->visible, 7u);

    TaggedAction* a = Action(1);
    Node(a, nullptr, 1u << 13);
    Render(13);
    EXPECT_EQ(g_drawLog, (std::vector<int>{kTagGlareSetup, 1, kTagUmbrellaEnd, kTagGlareCompose}));
    EXPECT_EQ(glass->visible, 0u);
    EffectGlassMngr::DestroyGlass(glass);

    g_drawLog.clear();
    // With the set-up refused, neither the node nor the two closing steps may follow.
    effects.glare = 0;
    Render(13);
    EXPECT_EQ(g_drawLog, (std::vector<int>{kTagGlareSetup})) << "a refused set-up leaves the pass undrawn";
}

TEST_F(ScenePassTest, TwoDDepthPassFramesItsNodesWithAntiAliasingSharpeningAndLayers) {
    LoggingScreenEffects effects;
    ScreenEffectManagerSlot() = &effects;
    TaggedAction* a = Action(1);
    Node(a, nullptr, 1u << 21);
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const uint8_t savedAvailable = Brix::cas_available;
    const int32_t savedType = settings.get_cas_type(false);
    // Switched on for both cases, so that the sharpening type is the one thing that differs. The
    // settings are shared by the whole process and are put back at the end.
    Brix::cas_available = 1;
    struct Case {
        int32_t casType;
        std::vector<int> want;
    };
    // Anti-aliasing comes before the nodes, and sharpening comes after them but before the 2-D
    // layers, so the layers are laid over the sharpened picture.
    const Case cases[] = {
        {0, {kTagAntiAlias, 1, kTagLayer10, kTagLayer8, kTagLayer7}},
        {1, {kTagAntiAlias, 1, kTagSharpen, kTagLayer10, kTagLayer8, kTagLayer7}},
    };
    for (const Case& c : cases) {
        settings.set_cas_type(c.casType, false);
        g_drawLog.clear();
        manager->m_scenePasses[21]->Render();
        EXPECT_EQ(g_drawLog, c.want) << "sharpening type " << c.casType;
    }
    settings.set_cas_type(savedType, false);
    Brix::cas_available = savedAvailable;
}

TEST_F(ScenePassTest, HumanPassStepRunsForEveryActivePassAndShadowConstantsOnlyWithAShadowMap) {
    static std::vector<int>* log = &g_drawLog;
    g_HumanRenderPassStep = [](int32_t pass) { log->push_back(kTagHumanStep + pass); };
    // -1 would show up in the log if this hook ran. The test creates no shadow map, so the
    // expected list has none.
    g_HumanRenderShadowConstants = [] { log->push_back(-1); };
    TaggedAction* a = Action(1);
    Node(a, nullptr, (1u << 10) | (1u << 11));
    Render(10);
    Render(11);
    EXPECT_EQ(g_drawLog, (std::vector<int>{kTagHumanStep + 10, 1, kTagHumanStep + 11, 1}));
}

TEST_F(ScenePassTest, ReflectionPassDrawsMirroredOnlyWhileAReflectionIsRequested) {
    TaggedAction* a = Action(1);
    // No visible node gates it, so the reflection request alone decides whether it draws.
    Node(a, nullptr, 1u << 6);
    Render(6);
    EXPECT_TRUE(g_drawLog.empty()) << "no reflection record: pass 6 draws nothing";
    WaterState::EnableReflection(1);
    // Cleared first, so that a set flag during the draw must come from the pass itself.
    context->raster_extra[1] = 0;
    Render(6);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].cullFlip, 1u) << "the mirrored world is drawn with the faces turned";
    EXPECT_EQ(context->raster_extra[1] & 1, 0u) << "and the flag is off again afterwards";
    EXPECT_EQ((context->raster_key >> 2) & 3, vqd::kCullTable[0][0]);
    WaterState::DisableReflection(1);
}

TEST_F(ScenePassTest, WaterMaskPassesHandTheParticlesMaskFlagToTheWaterSurfaceAndStepIt) {
    EffectWaterface* water = CreateWaterfaceEffect();
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 10, 2, kActionNoParent);
    ASSERT_EQ(GetPtcManager(), particles);
    {  // only mask B is in use: one live instance of a body whose emitter draws into it
        zelk_test::PibBody body;
        body.id = 5;
        body.emitters.emplace_back();
        // The mask bits of an emitter sit from bit 6 of its flag word upwards.
        body.emitters[0].flagWord |= kPtcEmitWaterMaskB << 6;
        const std::string bytes = zelk_test::write_pib(body);
        particles->AddSource(bytes.data(), uint32_t(bytes.size()), 0);
        ASSERT_NE(particles->Play(5), nullptr);
    }
    TaggedAction* a = Action(1);
    Node(a, nullptr, (1u << 16) | (1u << 17));
    struct Case {
        int pass;
        int32_t flag;
        uint32_t steps[2];
    };
    // The step counters run on across both cases: pass 16 steps the first, then pass 17 the
    // second, so the rows depend on their order. Pass 16 hands over flag 0, as no particle draws
    // into its mask, and still takes its step.
    const Case cases[] = {{16, 0, {1, 0}}, {17, 1, {1, 1}}};
    for (const Case& c : cases) {
        // Set by hand so that the pass can be seen to clear it.
        water->maskDrawn = 1;
        Render(c.pass);
        EXPECT_EQ(water->maskFlag, c.flag) << c.pass;
        EXPECT_EQ(water->maskDrawn, 0) << c.pass;
        EXPECT_EQ(water->maskSteps[0], c.steps[0]) << c.pass;
        EXPECT_EQ(water->maskSteps[1], c.steps[1]) << c.pass;
    }
}

TEST_F(ScenePassTest, SignInWaitsOneUpdateThenEndsItselfAndHoldsPass10) {
    auto* signIn = new CActNpSignIn(2100, 10, 2, kActionNoParent);
    EXPECT_EQ(signIn->m_signInState, CActNpSignIn::kWaiting);
    // Compared with the count before, so the check does not depend on what else may be in pass 10.
    const uint32_t before = manager->m_passLists[10].count;
    signIn->CreateDrawNode();
    EXPECT_EQ(manager->m_passLists[10].count, before + 1) << "registered at once in pass 10";
    signIn->Update();
    EXPECT_EQ(signIn->m_signInState, CActNpSignIn::kDone);
    // Update marks the action as killed but does not delete it, which is why its state and flags
    // can still be read here.
    EXPECT_NE(signIn->GetFlags() & kActionFlagKilled, 0u);
}

}  // namespace
