// The screen-effect manager's test fixture: frames tick at the full rate, and the manager, the shadow map and the
// render size are the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/framework_actions.h"
#include "src/effect/screen_effect_manager.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"

namespace screen_effect_fixture {

// Frames that tick at the full rate unless a test says otherwise.
class ScreenEffects : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        savedFps = Brix::graphics_settings::instance().get_fps_mode(false);
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        ScreenEffectManagerSlot() = &manager;
        CShadowMap::Create();
        std::memcpy(savedRenderSize, g_ScreenSizes.renderSize, sizeof savedRenderSize);
        g_ScreenSizes.renderSize[0] = g_ScreenSizes.renderSize[1] = 100.0f;
    }
    void TearDown() override {
        ScreenEffectManagerSlot() = nullptr;
        actions.DestroyAll();
        g_pActionManager = saved;
        Brix::graphics_settings::instance().set_fps_mode(savedFps, false);
        MissionAttributeStandIn = savedMission;
        CShadowMap::Destroy();
        std::memcpy(g_ScreenSizes.renderSize, savedRenderSize, sizeof savedRenderSize);
    }
    // The scene front end's covered pixels for a percentage of the 100 x 100 render size.
    static void SetCoverage(float percent) { g_pShadowMap->m_coveredPixels = uint32_t(percent * 100.0f); }
    CActionStage* LoadedStage() {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        if (stage != nullptr) stage->stageStateFlags |= CActionStage::kStageLoaded;
        return stage;
    }
    float FadeAlphaAfterUpdate() {
        manager.Update();
        return manager.GetWeight(kScreenEffectFade, 0);
    }

    CActionManager actions;
    CActionManager* saved = nullptr;
    int32_t savedFps = 0;
    uint32_t savedMission = 0;
    float savedRenderSize[2] = {};
    CScreenEffectManager manager;
};

}  // namespace screen_effect_fixture
