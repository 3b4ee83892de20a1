/*
 * Checks which scene pass each stage draw node registers in, the order the nodes draw in, and
 * whether a node runs inline or through a job. The stage's block walk is replaced by a logger: a
 * node passes a visitor and an argument to g_StageForEachBlock, LogWalk turns the visitor's
 * address back into a short name, and the tests compare g_log with an expected sequence. The
 * second half runs the mesh-list walkers over made-up mesh pointers and reads the shadow-receive
 * switch from inside the callback.
 */
#include "src/stage/stage_draw_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/mesh_stage.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_mesh_render.h"
#include "tests/src/stage/stagedraw_fixture.h"

namespace {
namespace stagedraw_nodes_test {

using R = CStageDataRender;
using stage_draw_nodes_detail::VisitBlock;
using stage_draw_nodes_detail::VisitBlockDecal;

std::vector<std::string> g_log;

void LogClip(CActionBase*) { g_log.push_back("ClipSetup"); }
void LogDraw(CActionBase*) { g_log.push_back("Draw"); }

struct Named {
    StageBlockVisit visit;
    const char* name;
};
// Each visitor is its own template instantiation, so its address tells which member a node asked
// for. A visitor missing from this table is logged as "?" and breaks the comparison, so a new node
// needs an entry here.
const Named kVisits[] = {
    {&VisitBlock<&R::DrawLuminanceMap>, "Lum"},
    {&VisitBlock<&R::DrawGnd>, "Gnd"},
    {&VisitBlock<&R::DrawFarOpaque>, "FarO"},
    {&VisitBlock<&R::DrawSkyOpaque>, "SkyO"},
    {&VisitBlock<&R::DrawSkyTransl>, "SkyT"},
    {&VisitBlock<&R::DrawFarTransl>, "FarT"},
    {&VisitBlockDecal<&R::DrawDecalLuminanceMap>, "DecalLum"},
    {&VisitBlockDecal<&R::DrawDecal>, "Decal"},
    {&VisitBlock<&R::DrawAnimationOpaque>, "AnimO"},
    {&VisitBlock<&R::DrawAnimationTransl>, "AnimT"},
    {&VisitBlock<&R::DrawAnimationOpaqueLuminanceMap>, "AnimOLum"},
    {&VisitBlock<&R::DrawAnimationTranslLuminanceMap>, "AnimTLum"},
};

// The stage's block walk, logging which member each node asked for (and the decal layer).
void LogWalk(StageBlockVisit visit, uint32_t arg) {
    for (const Named& n : kVisits)
        if (n.visit == visit) {
            // Decal visitors are shared by four nodes that differ in the argument alone, so the
            // layer goes into the name: layer 2 logs as Decal2 or DecalLum2. For other visitors
            // the argument is dropped.
            const bool decal = std::string(n.name).find("Decal") != std::string::npos;
            g_log.push_back(decal ? std::string(n.name) + std::to_string(arg) : n.name);
            return;
        }
    g_log.push_back("?");
}

class StageDrawNodes : public stagedraw_test::StageDrawFixture {
protected:
    void SetUp() override {
        StageDrawFixture::SetUp();
        g_log.clear();
        // The hooks go in after the base set-up, which nulls them.
        g_StageActionDraws[kStageOpClipSetup] = &LogClip;
        g_StageActionDraws[kStageOpDraw] = &LogDraw;
        g_StageForEachBlock = &LogWalk;
    }
    std::vector<std::string> DrawPass(int32_t pass) {
        // Cleared first, so the returned copy holds this pass alone. BeginFrame then brings the
        // frame's lists up to date with nodes made or destroyed since the last call.
        g_log.clear();
        BeginFrame();
        Render(pass);
        return g_log;
    }
};

TEST_F(StageDrawNodes, TwentyNodesRegisterInTheirPassesWithTheirMasks) {
    CActionStage* stage = MakeStage(3);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(CreateStageDrawNodes(stage), kStageDrawNodeCount);
    struct Case {
        int32_t pass;
        uint32_t nodes;
    };
    // 0x2: node 1; 0x10: nodes 2, 9, 11, 13, 15, 19, 20; 0x680: nodes 3, 4, 10, 12, 14, 16, 17, 18;
    // 0x400: nodes 5-8 as well.
    const Case cases[] = {{1, 1}, {4, 7}, {7, 8}, {9, 8}, {10, 12}, {13, 0}, {6, 0}};
    // A pass number is a bit position in the mask: 0x10 is pass 4, and 0x680 is passes 7, 9 and
    // 10. Pass 10 therefore holds 8 nodes from 0x680 plus 4 from 0x400, while 6 and 13 have no bit
    // set.
    for (const Case& c : cases) EXPECT_EQ(PassCount(c.pass), c.nodes) << "pass " << c.pass;
}

TEST_F(StageDrawNodes, TheMainPassDrawsInOrderValueOrderWithDecalsBetweenFarAndTranslucentAnimation) {
    CActionStage* stage = MakeStage(3);
    CreateStageDrawNodes(stage);
    EXPECT_EQ(DrawPass(10), (std::vector<std::string>{"Draw", "AnimO", "Gnd", "FarO", "SkyO", "SkyT", "FarT",
                                                       "Decal0", "Decal1", "Decal2", "Decal3", "AnimT"}));
    EXPECT_EQ(DrawPass(4), (std::vector<std::string>{"Lum", "AnimOLum", "DecalLum0", "DecalLum1", "DecalLum2",
                                                      "DecalLum3", "AnimTLum"}));
    EXPECT_EQ(DrawPass(1), (std::vector<std::string>{"ClipSetup"}));
}

TEST_F(StageDrawNodes, OffTheDistrictEveryNodeDrawsInlineAndInTheDistrictTheHeavyOnesGoToJobs) {
    struct Case {
        int32_t stageId;
        uint32_t inlineCalls, jobCalls;
    };
    // Passes 4 and 10: 19 nodes; of them nodes 2, 3, 4 and the eight decal nodes use jobs.
    const Case cases[] = {{3, 19, 0}, {0, 8, 11}};
    for (const Case& c : cases) {
        CActionStage* stage = MakeStage(c.stageId);
        CreateStageDrawNodes(stage);
        // Zeroed per case, so the counts cover just the two passes below: 7 nodes in pass 4 and 12
        // in pass 10. For stage 0, 3 + 8 of these 19 go to jobs and 8 stay inline.
        g_StageNodeDrawCounts.inlineCalls = 0;
        g_StageNodeDrawCounts.jobCalls = 0;
        DrawPass(4);
        const std::vector<std::string> main = DrawPass(10);
        EXPECT_EQ(g_StageNodeDrawCounts.inlineCalls.load(), c.inlineCalls) << c.stageId;
        EXPECT_EQ(g_StageNodeDrawCounts.jobCalls.load(), c.jobCalls) << c.stageId;
        // Without running job workers the job form records on this thread: same calls, same order.
        EXPECT_EQ(main.size(), 12u) << c.stageId;
        // The next case makes its own stage; with this one alive, its nodes would still sit in the
        // passes and be counted too.
        stage->DestroyNow();
    }
}

TEST_F(StageDrawNodes, AHiddenStageSkipsEveryNodeIncludingTheClipSetup) {
    // Stage 0 sends the heavy nodes down the job path, so this covers skipped jobs as well as
    // skipped inline draws.
    CActionStage* stage = MakeStage(0);
    CreateStageDrawNodes(stage);
    stage->SetFlag3(1);
    for (int32_t pass : {1, 4, 10}) EXPECT_TRUE(DrawPass(pass).empty()) << pass;
    stage->SetFlag3(0);
    EXPECT_EQ(DrawPass(1).size(), 1u);
}

TEST_F(StageDrawNodes, TheStageActionMakesItsNodesAndOffersItsOwnDrawsToThem) {
    CActionStage* stage = MakeStage(3);
    // Removes the logging hooks, so the non-null check below can be met only by what
    // CreateDrawNode installs.
    for (auto& op : g_StageActionDraws) op = nullptr;
    stage->CreateDrawNode();
    EXPECT_EQ(PassCount(10), 12u);
    EXPECT_EQ(PassCount(1), 1u);
    for (auto op : g_StageActionDraws) EXPECT_NE(op, nullptr);
    // A stage that has not loaded draws nothing through them.
    g_StageForEachBlock = nullptr;
    EXPECT_TRUE(DrawPass(10).empty());
}

TEST_F(StageDrawNodes, DestroyingTheStageRemovesItsNodesFromThePasses) {
    CActionStage* stage = MakeStage(3);
    CreateStageDrawNodes(stage);
    ASSERT_EQ(PassCount(10), 12u);
    stage->DestroyNow();
    for (int32_t pass : {1, 4, 10}) EXPECT_EQ(PassCount(pass), 0u) << pass;
}

// ---- mesh-list walkers and the shadow-receive switch

class FakeLoader : public IStageMeshLoader {
public:
    explicit FakeLoader(CStageMesh* m) : mesh(m) {}
    CStageMesh* GetStageMesh() const override { return mesh; }
    CStageMesh* mesh;
};

std::vector<std::pair<CStageMesh*, uint32_t>> g_walked;
// Starts at -99, which is neither switch value, so a walk that makes no call cannot pass for one
// that saw 0.
int32_t g_receiveSeen = -99;
void Walk(CStageMesh* m) { g_walked.push_back({m, 0}); }
void WalkValue(CStageMesh* m, uint32_t v) {
    g_walked.push_back({m, v});
    g_receiveSeen = StageShadowReceive();
}

class MeshWalkers : public stagedraw_test::StageDrawFixture {
protected:
    void SetUp() override {
        StageDrawFixture::SetUp();
        g_walked.clear();
        hadShadowMap = CShadowMap::Exists();
        // Created only if missing, and the flag makes TearDown destroy only a map this fixture
        // created.
        if (!hadShadowMap) CShadowMap::Create();
    }
    void TearDown() override {
        if (!hadShadowMap) CShadowMap::Destroy();
        StageDrawFixture::TearDown();
    }
    bool hadShadowMap = false;
};

TEST_F(MeshWalkers, WalkersSkipLoadersWithoutAMeshAndKeepListOrder) {
    // The walkers hand the pointer on and the callbacks just store it, so these addresses must not
    // be read through.
    auto* a = reinterpret_cast<CStageMesh*>(uintptr_t(0x1000));
    auto* b = reinterpret_cast<CStageMesh*>(uintptr_t(0x2000));
    FakeLoader la(a), none(nullptr), lb(b);
    IStageMeshLoader* list[] = {&la, &none, &lb, nullptr};
    ForEachCreatedMesh(list, 4, &Walk);
    EXPECT_EQ(g_walked, (std::vector<std::pair<CStageMesh*, uint32_t>>{{a, 0}, {b, 0}}));
    g_walked.clear();
    ForEachCreatedMeshShadowOff(list, 4, &WalkValue, 7);
    EXPECT_EQ(g_walked, (std::vector<std::pair<CStageMesh*, uint32_t>>{{a, 7}, {b, 7}}));
}

TEST_F(MeshWalkers, ShadowOffWalksWithReceiveOffAndPutsTheSavedValueAndMirrorBitBack) {
    auto* a = reinterpret_cast<CStageMesh*>(uintptr_t(0x1000));
    FakeLoader la(a);
    IStageMeshLoader* list[] = {&la};
    for (int32_t saved : {1, 0}) {
        StageSetShadowReceive(saved);
        g_receiveSeen = -99;
        ForEachCreatedMeshShadowOff(list, 1, &WalkValue, 0);
        EXPECT_EQ(g_receiveSeen, 0) << saved;
        EXPECT_EQ(StageShadowReceive(), saved);
        EXPECT_EQ((context->draw_params[1] & 8u) != 0, saved != 0) << saved;
    }
    // A count of 0 changes nothing, not even the mirror bit.
    StageSetShadowReceive(1);
    // Clearing the bit by hand makes it disagree with the switch, which is 1. Any save and restore
    // would set it again, so a bit still clear shows that a count of 0 returns before touching the
    // switch.
    context->draw_params[1] &= ~8u;
    context->dirty = 0;
    ForEachCreatedMeshShadowOff(list, 0, &WalkValue, 0);
    EXPECT_EQ(context->draw_params[1] & 8u, 0u);
    EXPECT_EQ(context->dirty, 0u);
    StageSetShadowReceive(0);
}

}  // namespace stagedraw_nodes_test
}  // namespace
