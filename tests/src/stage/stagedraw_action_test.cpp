/*
 * Drives the stage draw action through its switches, its sort objects and its per-frame update,
 * and checks which draws come out of the scene passes. The fixture replaces the block walk and the
 * water and reflection draws with functions that append names to one global log, so a test reads
 * the order of drawing as a list of strings. Switches add standing nodes to the pass lists, while
 * sort objects join only the current frame's list, so they must be submitted after BeginFrame and
 * before Render. Update starts the sort objects' count again at zero.
 */
#include "src/stage/stage_draw_action.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/stage/stage_mesh_render.h"
#include "src/stage/stage_state.h"
#include "tests/src/stage/stagedraw_fixture.h"

namespace {
namespace stagedraw_action_test {

using R = CStageDataRender;
using stage_draw_nodes_detail::VisitBlock;
using stage_draw_nodes_detail::VisitBlockDecal;

std::vector<std::string> g_log;

// Tells the walks apart by comparing the visitor's address with the template instances the tests
// know. An unknown visitor is logged as "?", so an unexpected walk fails the comparison of lists
// instead of passing unnoticed.
void LogWalk(StageBlockVisit visit, uint32_t arg) {
    if (visit == &VisitBlock<&R::DrawOpaqueGlare>) g_log.push_back("OpaqueGlare");
    else if (visit == &VisitBlock<&R::DrawTranslGlare>) g_log.push_back("TranslGlare");
    else if (visit == &VisitBlockDecal<&R::DrawDecalGlare>) g_log.push_back("DecalGlare" + std::to_string(arg));
    else if (visit == &VisitBlock<&R::SetMeshMatrices>) g_log.push_back("Matrices");
    else if (visit == &VisitBlock<&R::ResetMeshFlags>) g_log.push_back("Reset");
    else g_log.push_back("?");
}
void LogWater(CActionBase*) { g_log.push_back("Water"); }
void LogWaterLum(CActionBase*) { g_log.push_back("WaterLum"); }
void LogReflection(CActionBase*) { g_log.push_back("Reflection"); }

std::vector<std::pair<uintptr_t, uintptr_t>> g_sortDraws;
void SortDraw(void* data, void* part) { g_sortDraws.push_back({uintptr_t(data), uintptr_t(part)}); }

class StageDrawAction : public stagedraw_test::StageDrawFixture {
protected:
    void SetUp() override {
        StageDrawFixture::SetUp();
        g_log.clear();
        g_sortDraws.clear();
        g_StageForEachBlock = &LogWalk;
        g_StageActionDraws[kStageOpDrawWater] = &LogWater;
        g_StageActionDraws[kStageOpDrawWaterLuminanceMap] = &LogWaterLum;
        g_StageActionDraws[kStageOpDrawReflection] = &LogReflection;
        StageFlagsStandIn = 0;
        // The cast gives null both when no action was created and when it has another type; a
        // fatal failure here makes the framework skip the test body.
        action = dynamic_cast<CActionStageDraw*>(CreateAction(kStageDrawActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        StageFlagsStandIn = 0;
        StageLoadedStandIn = true;
        StageDrawFixture::TearDown();
    }
    std::vector<std::string> DrawPass(int32_t pass) {
        g_log.clear();
        BeginFrame();
        Render(pass);
        return g_log;
    }
    CActionStageDraw* action = nullptr;
};

TEST_F(StageDrawAction, TwoBlocksShareOneGlareGroupUntilBothLetGo) {
    auto* glare = action->glareSwitch;
    glare->On();
    CStageFlexDrawGlare* first = glare->object;
    ASSERT_NE(first, nullptr);
    glare->On();
    EXPECT_EQ(glare->object, first);
    EXPECT_EQ(glare->count, 2);
    // Six nodes make up the group: one opaque, four decal and one translucent.
    EXPECT_EQ(PassCount(13), 6u);
    // The first Off only lowers the count from 2 to 1, so the object and its nodes stay; the
    // second reaches 0 and removes both.
    glare->Off();
    EXPECT_EQ(glare->object, first);
    EXPECT_EQ(PassCount(13), 6u);
    glare->Off();
    EXPECT_EQ(glare->object, nullptr);
    EXPECT_EQ(PassCount(13), 0u);
}

TEST_F(StageDrawAction, AnOffWithoutAnOnLeavesMinusOneAndTheNextOnCreatesTheObject) {
    auto* reflection = action->reflectionSwitch;
    reflection->Off();
    EXPECT_EQ(reflection->count, -1);
    EXPECT_EQ(reflection->object, nullptr);
    // The count goes from -1 to 1. A plain increment would give 0, which would look as if nobody
    // held the object just created.
    reflection->On();
    EXPECT_EQ(reflection->count, 1);
    ASSERT_NE(reflection->object, nullptr);
    EXPECT_EQ(PassCount(6), 1u);
    reflection->object->node->Draw();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Reflection"}));
}

TEST_F(StageDrawAction, TheGlarePassDrawsOpaqueThenDecalGroupsThenTranslucent) {
    action->glareSwitch->On();
    EXPECT_EQ(DrawPass(13), (std::vector<std::string>{"OpaqueGlare", "DecalGlare0", "DecalGlare1", "DecalGlare2",
                                                       "DecalGlare3", "TranslGlare"}));
}

TEST_F(StageDrawAction, WaterNodesFollowTheStageFlagsAtTheTimeTheSwitchTurnsOn) {
    struct Case {
        uint32_t flags;
        uint32_t mainPass, luminancePass;
    };
    // Bit 0x20 decides whether there is a water node at all, and 0x80 adds the luminance node only
    // on top of it: 0x80 alone gives 0 and 0, 0x20 gives 1 and 0, and 0xA0 gives 1 and 1.
    const Case cases[] = {{0x00, 0, 0}, {0x80, 0, 0}, {0x20, 1, 0}, {0xA0, 1, 1}};
    for (const Case& c : cases) {
        StageFlagsStandIn = c.flags;
        action->waterSwitch->On();
        EXPECT_EQ(PassCount(10), c.mainPass) << c.flags;
        EXPECT_EQ(PassCount(4), c.luminancePass) << c.flags;
        // A change of the flags while on takes effect only at the next off-to-on.
        StageFlagsStandIn = 0xA0;
        action->waterSwitch->On();
        EXPECT_EQ(PassCount(10), c.mainPass) << c.flags;
        action->waterSwitch->Off();
        action->waterSwitch->Off();
        EXPECT_EQ(PassCount(10), 0u);
    }
    StageFlagsStandIn = 0xA0;
    action->waterSwitch->On();
    EXPECT_EQ(DrawPass(10), (std::vector<std::string>{"Water"}));
    EXPECT_EQ(DrawPass(4), (std::vector<std::string>{"WaterLum"}));
}

TEST_F(StageDrawAction, AHiddenActionsFlexNodesDrawNothingButSortObjectsStillDraw) {
    action->glareSwitch->On();
    action->TakeSortObjects();
    action->SetFlag3(1);
    EXPECT_TRUE(DrawPass(13).empty());
    // The first argument is a mask of passes: 4096 is 1 << 12, so the object lands in pass 12,
    // just as 32 in other tests is 1 << 5 for pass 5. It is submitted after DrawPass because that
    // call starts a new frame list.
    action->AddSortObject(4096, reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), 0.5f, &SortDraw);
    Render(12);
    EXPECT_EQ(g_sortDraws.size(), 1u);
}

// Hiding the stage hides its draw action with it: the flex nodes draw nothing until the stage shows again.
TEST_F(StageDrawAction, HidingTheStageHidesTheFlexNodesUntilItShowsAgain) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    g_StageForEachBlock = &LogWalk;  // the stage installs its own block walk
    action->glareSwitch->On();
    action->TakeSortObjects();
    // Comparing with this list after the stage returns shows that hiding suspends the nodes
    // without losing or reordering them. The check that it is not empty keeps two empty lists from
    // passing as equal.
    const std::vector<std::string> shown = DrawPass(13);
    ASSERT_FALSE(shown.empty());
    stage->SetFlag3(1);
    EXPECT_TRUE(DrawPass(13).empty());
    stage->SetFlag3(0);
    EXPECT_EQ(DrawPass(13), shown);
}

TEST_F(StageDrawAction, TakeAndReleaseRunOnceAndSubmissionsOutsideThemChangeNothing) {
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw);
    EXPECT_EQ(action->GetUsedCount(), 0u);
    action->TakeSortObjects();
    CStageDrawSortObject* first = action->GetSortObject(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(action->GetSortObject(1023), nullptr);
    action->TakeSortObjects();
    EXPECT_EQ(action->GetSortObject(0), first);
    action->ReleaseSortObjects();
    EXPECT_EQ(action->GetSortObject(0), nullptr);
    action->ReleaseSortObjects();
    EXPECT_EQ(action->GetFlags() & CActionStageDraw::kFlagSortObjectsTaken, 0u);
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw);
    EXPECT_EQ(action->GetUsedCount(), 0u);
    // The pool gives the same objects again.
    action->TakeSortObjects();
    std::set<CStageDrawSortObject*> objects;
    for (uint32_t i = 0; i < CActionStageDraw::kSortObjectCount; ++i) objects.insert(action->GetSortObject(i));
    EXPECT_EQ(objects.size(), 1024u);
    EXPECT_TRUE(objects.count(first) == 1);
}

TEST_F(StageDrawAction, The1025thSubmissionIsDroppedAndTheNextFrameStartsAtZero) {
    action->TakeSortObjects();
    BeginFrame();
    // The indices run from 0 to 1024 with depths from 0.00 to 10.24. The last submission finds no
    // object left, so the deepest one kept is number 1023 at 10.23, and it is drawn last.
    for (uintptr_t i = 0; i < 1025; ++i)
        action->AddSortObject(32, reinterpret_cast<void*>(i), nullptr, float(i) * 0.01f, &SortDraw);
    EXPECT_EQ(manager->m_framePassLists[5].count, 1024u);
    Render(5);
    ASSERT_EQ(g_sortDraws.size(), 1024u);
    EXPECT_EQ(g_sortDraws.back().first, 1023u);  // sorted by depth: the deepest last
    // Without this update the count would still be past the pool's size and the next submission
    // would be dropped as well.
    action->Update();
    g_sortDraws.clear();
    BeginFrame();
    action->AddSortObject(32, reinterpret_cast<void*>(7), reinterpret_cast<void*>(9), 1.0f, &SortDraw);
    EXPECT_EQ(action->GetUsedCount(), 1u);
    Render(5);
    EXPECT_EQ(g_sortDraws, (std::vector<std::pair<uintptr_t, uintptr_t>>{{7, 9}}));
}

TEST_F(StageDrawAction, ASortObjectRestoresTheSubmittersWorldMatrix) {
    action->TakeSortObjects();
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    std::memcpy(context->transform.world.m, m, sizeof m);
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw);
    // Changing the context after the submission tells a copied matrix from a reference to the live
    // one: object 0 must keep its translation of 5, 6, 7.
    std::memset(context->transform.world.m, 0, sizeof m);
    BeginFrame();
    // Frame-only registration: the object is in this frame's list only.
    EXPECT_EQ(PassCount(12), 0u);
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw);
    Render(12);
    EXPECT_EQ(context->transform.world.m[3][0], 0.0f);  // the second submission's matrix (zero) last
    EXPECT_EQ(action->GetSortObject(0)->world[3][1], 6.0f);
}

// A submission that names its matrix is drawn there whatever the thread holds; one from a thread without a
// render context (a task thread) is drawn at the identity, not at what the object held last frame.
TEST_F(StageDrawAction, ASortObjectTakesAGivenWorldMatrixAndTheIdentityWithoutAContext) {
    action->TakeSortObjects();
    const float placed[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw, nullptr, placed);
    EXPECT_EQ(action->GetSortObject(0)->world[3][2], 7.0f);
    EXPECT_EQ(context->transform.world.m[3][2], 0.0f);  // the thread's own matrix is left alone
    action->Update();  // the next frame uses object 0 again
    // Object 0 still holds the translation 5, 6, 7 from the first submission, so a missing context
    // must overwrite it. The 0 at [3][2] rules out the old matrix, and the 1 at [2][2] rules out
    // one that was merely zeroed.
    vqd::gs_set_current_render_context(nullptr);
    action->AddSortObject(4096, nullptr, nullptr, 0.0f, &SortDraw);
    vqd::gs_set_current_render_context(context.get());
    EXPECT_EQ(action->GetSortObject(0)->world[3][2], 0.0f);
    EXPECT_EQ(action->GetSortObject(0)->world[2][2], 1.0f);
}

TEST_F(StageDrawAction, TheUpdatePreparesEveryBlockOnlyOnceTheStageIsLoaded) {
    action->Update();
    EXPECT_TRUE(g_log.empty()) << "no stage action";
    MakeStage(3);
    StageLoadedStandIn = false;
    action->Update();
    EXPECT_TRUE(g_log.empty()) << "not loaded";
    StageLoadedStandIn = true;
    action->Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Matrices", "Reset"}));
}

TEST_F(StageDrawAction, IsHazuroStageAsksTheStageAction) {
    EXPECT_FALSE(IsHazuroStage());
    CActionStage* stage = MakeStage(5);
    EXPECT_FALSE(IsHazuroStage());
    // Writing the field alone flips the answer, so the id is read from the stage action at the
    // call and not remembered from its creation.
    stage->m_stageId = 0;
    EXPECT_TRUE(IsHazuroStage());
}

TEST_F(StageDrawAction, StageMeshObjectsReachTheSortObjectsThroughTheNodeSeam) {
    action->TakeSortObjects();
    StageDrawNodesReset();
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_TRUE(StageDrawNodeAdd(4096, nullptr, nullptr, nullptr, -3.0f, identity));
    EXPECT_EQ(action->GetUsedCount(), 1u);
    EXPECT_EQ(action->GetSortObject(0)->m_cameraDepth[0], -3.0f);
    // Frame after frame: the seam's log and the objects start again with each update.
    for (int frame = 0; frame < 3; ++frame) {
        action->Update();
        // The action's count rises to 1,100 although there are 1,024 objects, because it counts
        // submissions and not objects kept, while the seam's log stops at 1,024. If Update did not
        // restart the count, the second round would end at 2,200.
        for (int i = 0; i < 1100; ++i) StageDrawNodeAdd(4096, nullptr, nullptr, nullptr, 0.0f, identity);
        EXPECT_EQ(action->GetUsedCount(), 1100u) << frame;
        EXPECT_EQ(StageDrawNodesAdded(), 1024u);
    }
    action->Update();
    EXPECT_TRUE(StageDrawNodeAdd(4096, nullptr, nullptr, nullptr, -3.0f, identity));
    EXPECT_EQ(action->GetUsedCount(), 1u);
    action->DestroyNow();
    EXPECT_EQ(g_StageSortObjectHook, nullptr);
    EXPECT_TRUE(StageDrawNodeAdd(4096, nullptr, nullptr, nullptr, -3.0f, identity));
}

// Several drawing threads submit at once: every submission gets its own index, the first 1,024 are kept
// and the rest dropped, with no two threads writing one object.
TEST_F(StageDrawAction, ConcurrentSubmissionsGetDistinctObjects) {
    action->TakeSortObjects();
    BeginFrame();
    constexpr int kThreads = 8;
    constexpr uintptr_t kEach = 200;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread needs a context of its own, because a submission without a given matrix
            // takes the world matrix from the context current on its thread. It is detached before
            // the lambda ends, since it lives on this thread's stack.
            vqd::render_context own;
            vqd::gs_set_current_render_context(&own);
            ready.fetch_add(1);
            // Spinning until the eight threads have arrived makes the submissions overlap;
            // otherwise the early threads might finish before the later ones began.
            while (ready.load() < kThreads) {
            }
            for (uintptr_t i = 0; i < kEach; ++i)
                action->AddSortObject(4096, reinterpret_cast<void*>(uintptr_t(t) * 1000 + i + 1), nullptr, 0.0f,
                                      &SortDraw);
            vqd::gs_set_current_render_context(nullptr);
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(action->GetUsedCount(), uint32_t(kThreads * kEach));
    std::set<uintptr_t> data;
    // The value t * 1000 + i + 1 is unique, because i stays below 200, and it is never 0. So 1,024
    // distinct values mean that no object was written twice, and a 0 would mean that an index was
    // claimed but its object not filled.
    for (uint32_t i = 0; i < CActionStageDraw::kSortObjectCount; ++i) data.insert(uintptr_t(action->GetSortObject(i)->data));
    EXPECT_EQ(data.size(), 1024u);
    EXPECT_EQ(data.count(0), 0u);
    EXPECT_EQ(manager->m_framePassLists[12].count, 1024u);
}

// The sort objects' pool is one block of the instance heap, whatever category the creator has current,
// recorded in the heap's allocation records under the pool's name.
TEST_F(StageDrawAction, TheSortObjectPoolIsAnInstanceBlockRecordedUnderThePoolName) {
    // The fixture's action was created before this heap existed, so it is destroyed first and a
    // new one is created below, once the heap is up.
    manager->DestroyAll();
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x100000), 0u);
    struct HeapDown {
        // Runs on any return from the test, a failed assertion included, and pops the categories
        // still pushed, down to the base level of 1, before the heap goes down.
        ~HeapDown() {
            while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
            vqd::heap_shutdown();
            vqd::heap_release_tracking_table();
        }
    } down;
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_INSTANCE, 0, 0x80000, 64, 0);
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_EFFECT, 0, 0x10000, 64, 0);
    // Making the effect category current while the action is created gives the pool a wrong place
    // to land. The range check at the end then shows that it asks for the instance category
    // itself.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0), 0u);
    action = dynamic_cast<CActionStageDraw*>(CreateAction(kStageDrawActionId, nullptr));
    ASSERT_NE(action, nullptr);
    vqd::heap_pop_category();
    const vqd::heap_tracking_record* record = nullptr;
    for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i)
        if (std::strcmp(vqd::g_heap_tracking_table.records[i].file,
                        "CStageDrawSortObject,otl::Pool::AllocCategory<eHEAP_CATEGORY_INSTANCE>") == 0)
            record = &vqd::g_heap_tracking_table.records[i];
    ASSERT_NE(record, nullptr);
    const vqd::block_heap& instance = vqd::g_game_heap.sub_heaps[vqd::eHEAP_CATEGORY_INSTANCE][0];
    const auto* block = reinterpret_cast<const char*>(record->address);
    EXPECT_TRUE(block >= reinterpret_cast<const char*>(instance.first_block) && block < instance.end);
    // The actions must go now, because HeapDown runs at the end of the scope and their blocks have
    // to be freed into a heap that still exists.
    manager->DestroyAll();
    action = nullptr;
}

}  // namespace stagedraw_action_test
}  // namespace
