// Shared set-up of the stage drawing tests: an action manager with its scene passes, a render context of
// the test's own on the calling thread, the stage action (id 7) and helpers that start a frame's draw lists
// and render one pass.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace stagedraw_test {

class StageDrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
        for (auto& op : g_StageActionDraws) op = nullptr;
        g_StageForEachBlock = nullptr;
        g_StageNodeDrawCounts.inlineCalls = 0;
        g_StageNodeDrawCounts.jobCalls = 0;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        for (auto& op : g_StageActionDraws) op = nullptr;
        g_StageForEachBlock = nullptr;
    }
    CActionStage* MakeStage(int32_t stageId) {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        EXPECT_NE(stage, nullptr);
        if (stage != nullptr) stage->m_stageId = stageId;
        return stage;
    }
    // The frame start of the action manager: this frame's lists begin as the persistent ones.
    void BeginFrame() {
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            const uint32_t count = manager->m_passLists[pass].count;
            manager->m_framePassLists[pass].count = count;
            std::memcpy(manager->m_framePassLists[pass].nodes, manager->m_passLists[pass].nodes,
                        count * sizeof(CDrawBase*));
        }
    }
    void Render(int32_t pass) { manager->m_scenePasses[pass]->Render(); }
    uint32_t PassCount(int32_t pass) const { return manager->m_passLists[pass].count; }

    CActionManager* manager = nullptr;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
};

}  // namespace stagedraw_test
