#include "src/sound/sound_story_phase.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "src/action/action_manager.h"
#include "src/effect/cutscene_event.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"

namespace {

class StoryPhaseTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (uint32_t& w : CScenarioState::s_named) w = 0;
        for (auto& name : CScenarioState::s_names) name[0] = '\0';
        CurrentMissionStandIn = nullptr;
        if (manager != nullptr) {
            manager->DestroyAll();
            delete manager;
            g_pActionManager = nullptr;
        }
    }
    static void Set(std::initializer_list<int32_t> slots) {
        for (int32_t s : slots) CScenarioState::SetNamedFlag(s, 1);
    }
    CActionManager* manager = nullptr;
};

TEST_F(StoryPhaseTest, WindowsNeedTheFirstFlagAndNotTheSecond) {
    EXPECT_FALSE(IsStoryWindow863());
    Set({864});
    EXPECT_FALSE(IsStoryWindow863());  // first clear: closed whatever the second holds
    Set({863});
    EXPECT_FALSE(IsStoryWindow863());
    CScenarioState::SetNamedFlag(864, 0);
    EXPECT_TRUE(IsStoryWindow863());
    Set({1432});
    EXPECT_TRUE(IsStoryWindow1432To1436());
    Set({1436});
    EXPECT_FALSE(IsStoryWindow1432To1436());
    EXPECT_FALSE(IsStoryFlag1106());
    Set({1106});
    EXPECT_TRUE(IsStoryFlag1106());
}

TEST_F(StoryPhaseTest, CompositesAnswerForAnyMember) {
    EXPECT_FALSE(IsSoundStoryPhase4());
    Set({1632});
    EXPECT_TRUE(IsSoundStoryPhase4());
    EXPECT_FALSE(IsSoundStoryBgmHold());
    Set({771});
    EXPECT_TRUE(IsSoundStoryBgmHold());
    Set({1453});
    EXPECT_TRUE(IsSoundStoryPhase5());
    Set({1446});
    EXPECT_FALSE(IsSoundStoryPhase5());
    Set({1428});
    EXPECT_TRUE(IsSoundStoryPhase3());
    EXPECT_TRUE(IsSoundStoryNoDefer());
    Set({921});
    EXPECT_TRUE(IsSoundStoryPhase6());
}

TEST_F(StoryPhaseTest, PhaseWindowRunsThroughTheChainUnlessAScenOverridesIt) {
    EXPECT_FALSE(IsStoryPhaseWindow());
    Set({1437});
    EXPECT_TRUE(IsStoryPhaseWindow());
    manager = new CActionManager();
    g_pActionManager = manager;
    auto* scene = new CActionEvent(kActionIdEvent, 2, 2, kActionNoParent);
    EXPECT_TRUE(IsStoryPhaseWindow());
    scene->m_windowOverride = 1;
    EXPECT_FALSE(IsStoryPhaseWindow());
    scene->m_windowOverride = 0;
    // 1448 and 1449 set, 1450 clear: window 1449 is open although window 1448 is not.
    Set({1438, 1448, 1449});
    EXPECT_FALSE(IsStoryWindow1448());
    EXPECT_TRUE(IsStoryWindow1449());
    EXPECT_TRUE(IsStoryPhaseWindow());
    // The gap between two windows is outside.
    for (uint32_t& w : CScenarioState::s_named) w = 0;
    Set({1437, 1438});
    EXPECT_FALSE(IsStoryPhaseWindow());
}

TEST_F(StoryPhaseTest, WindowsByNameAndMissionType) {
    EXPECT_FALSE(IsStoryWindowP1C3Test());
    SetScenarioFlagByName("P1C3_接客テストについて", 1);
    EXPECT_TRUE(IsStoryWindowP1C3Test());
    SetScenarioFlagByName("P1C3_条件をのむ", 1);
    EXPECT_FALSE(IsStoryWindowP1C3Test());
    EXPECT_FALSE(IsStoryWindowP3C4Talk());  // no names configured
    g_StoryWindowP3C4Talk = {"talk_begin", "talk_end"};
    SetScenarioFlagByName("talk_begin", 1);
    EXPECT_TRUE(IsStoryWindowP3C4Talk());
    g_StoryWindowP3C4Talk = {"", ""};
    CMission mission;
    mission.m_kind = 409;
    EXPECT_FALSE(IsMissionType409());
    CurrentMissionStandIn = &mission;
    EXPECT_TRUE(IsMissionType409());
}

}  // namespace
