// The district's job-drawn nodes on the real backend: workers record into draw contexts and the frame
// plays every node's commands in the pass's node order, whichever thread recorded them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/gs/render_frame_event.h"
#include "engine/system/job.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "tests/engine/gs/render_fixture.h"

namespace {
namespace stagedraw_jobs_test {

using R = CStageDataRender;
using stage_draw_nodes_detail::VisitBlock;
using stage_draw_nodes_detail::VisitBlockDecal;

std::atomic<uint32_t> g_workerCalls{0};

// Each member of the main pass records a probe numbered by its place in the pass order.
uint32_t NumberOf(StageBlockVisit visit, uint32_t arg) {
    if (visit == &VisitBlock<&R::DrawAnimationOpaque>) return 2;
    if (visit == &VisitBlock<&R::DrawGnd>) return 3;
    if (visit == &VisitBlock<&R::DrawFarOpaque>) return 4;
    if (visit == &VisitBlock<&R::DrawSkyOpaque>) return 5;
    if (visit == &VisitBlock<&R::DrawSkyTransl>) return 6;
    if (visit == &VisitBlock<&R::DrawFarTransl>) return 7;
    if (visit == &VisitBlockDecal<&R::DrawDecal>) return 8 + arg;
    if (visit == &VisitBlock<&R::DrawAnimationTransl>) return 12;
    return 99;
}

void Walk(StageBlockVisit visit, uint32_t arg) {
    const uint32_t slot = vqd::gs_worker_slot();
    if (slot != 0) g_workerCalls.fetch_add(1);
    // Three blocks, as a stage of three areas would have.
    for (uint32_t block = 0; block < 3; ++block) render_test::probe(slot != 0 ? 1 : 0, NumberOf(visit, arg) * 10 + block);
}
void StageOwnDraw(CActionBase*) {
    const uint32_t slot = vqd::gs_worker_slot();
    if (slot != 0) g_workerCalls.fetch_add(1);
    for (uint32_t block = 0; block < 3; ++block) render_test::probe(slot != 0 ? 1 : 0, 10 + block);
}

class StageDrawJobs : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        ASSERT_EQ(vqd::job_system_start(), 0u);
        manager = new CActionManager();
        g_pActionManager = manager;
        g_StageForEachBlock = &Walk;
        g_StageActionDraws[kStageOpDraw] = &StageOwnDraw;
        g_workerCalls = 0;
    }
    void TearDown() override {
        g_StageForEachBlock = nullptr;
        g_StageActionDraws[kStageOpDraw] = nullptr;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::job_frame_end();
        vqd::job_system_stop();
        RenderBackend::TearDown();
    }
    // What the main opaque pass does: its nodes in ascending order value (stable), each drawn.
    void DrawMainPass() {
        std::vector<CDrawBase*> nodes(manager->m_passLists[10].nodes,
                                      manager->m_passLists[10].nodes + manager->m_passLists[10].count);
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](CDrawBase* a, CDrawBase* b) { return a->m_sortKeyOpaque < b->m_sortKeyOpaque; });
        for (CDrawBase* n : nodes) n->Draw();
    }
    CActionManager* manager = nullptr;
};

TEST_F(StageDrawJobs, WorkerRecordedNodesPlayInTheirPlaceInThePass) {
    vqd::gs_set_render_thread_enabled(0);
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = ST_HAZURO;
    ASSERT_EQ(CreateStageDrawNodes(stage), kStageDrawNodeCount);
    for (int frame = 0; frame < 3; ++frame) {
        {
            std::lock_guard<std::mutex> g(render_test::g_probe_lock);
            render_test::g_probe_log.clear();
        }
        render_test::probe(0, 1);
        DrawMainPass();
        render_test::probe(0, 999);
        vqd::job_wait_all();
        vqd::gs_flip();
        std::vector<uint32_t> numbers;
        for (const render_test::probe_run& r : render_test::probe_log()) numbers.push_back(r.number);
        std::vector<uint32_t> want = {1};
        // The main pass: Draw, AnimO, Gnd, FarO, SkyO, SkyT, FarT, Decal 0-3, AnimT; three blocks each.
        for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
            for (uint32_t block = 0; block < 3; ++block) want.push_back(n * 10 + block);
        want.push_back(999);
        EXPECT_EQ(numbers, want) << "frame " << frame;
        vqd::job_frame_end();
    }
    // Nodes 3, 4 and the four decal nodes of the pass ran on workers each frame.
    EXPECT_EQ(g_workerCalls.load(), 3u * 6u);
    EXPECT_EQ(vqd::g_render.open_draw_contexts.load(), 0u);
}

}  // namespace stagedraw_jobs_test
}  // namespace
