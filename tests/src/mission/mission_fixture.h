// A game with an action manager, a scenario manager, the save data, a story state prepared from a written
// story file and a mission manager whose bootstrap mission runs; the scenario fixture answers what the
// mission system asks of the scenario data.
#pragma once

#include <gtest/gtest.h>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/save_data/save_data.h"
#include "tests/support/arena_state_scope.h"
#include "tests/support/scenario_tables_scope.h"
#include "tests/support/written_story_state.h"

class MissionGame : public ::testing::Test {
protected:
    // The story flags start empty; they and the arena state (the arena missions count its rounds) are put back.
    zelk_test::ScenarioTablesScope tables{true};
    zelk_test::ArenaStateScope arena;
    zelk_test::WrittenStoryState story;

    void SetUp() override {
        actions = new CActionManager();
        g_pActionManager = actions;
        CreateAction(0, nullptr);
        scenarios = new CScenarioManager();
        g_pScenarioManager = scenarios;
        save = new CSaveData();
        g_pSaveData = save;
        CreateMissionManager();
        ASSERT_NE(g_pMissionManager, nullptr);
        // The world boots without a data tree: the story comes from a written file, so that the game is
        // ready only as it is with one.
        ASSERT_TRUE(story.Install());
    }
    void TearDown() override {
        ShutdownMissions();
        DestroyMissionManager();
        delete scenarios;
        g_pScenarioManager = nullptr;
        delete save;
        g_pSaveData = nullptr;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        // The fade is game-wide: a test that leaves the screen covered would make the next one's fades end at once.
        ScreenFadeReset();
        // So is the sound layer's hold on cue-sheet loads that a battle's sound set-up switches on.
        snd_cue::ResetDeferredQueue();
    }
    // Steps the manager until its switch has settled (at most n frames); the frames it took.
    // The screen fade advances each frame as the action manager's frame advances it.
    int32_t StepUntilIdle(int32_t n = 50) {
        for (int32_t i = 1; i <= n; ++i) {
            g_pMissionManager->Step();
            ScreenFadeUpdate();
            if (g_pMissionManager->m_switchState == 0) return i;
        }
        return -1;
    }
    CMissionManager& Manager() { return *g_pMissionManager; }

    CActionManager* actions = nullptr;
    CScenarioManager* scenarios = nullptr;
    CSaveData* save = nullptr;
};

// A story battle mission (type 401, the battle attribute) attached to the mission objects.
class BattleMissionGame : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        desc.type = 401;
        desc.attributes = MISSION_ATTR_BATTLE;
        mission = new CMissionMacroBattle(&desc);
        AttachMissionObjects(mission);
    }
    void TearDown() override {
        delete mission;
        MissionGame::TearDown();
    }
    // A fight scenario made current and stacked; its id.
    int32_t UseFight(const CScenarioManager::Scenario& s) {
        scenarios->m_groups.clear();
        scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {s}});
        const int32_t id = int32_t(3u << 16);
        scenarios->m_currentScenario = uint32_t(id);
        CMissionStack::SetScenarioId(uint32_t(id));
        mission->m_scenarioId = id;
        return id;
    }
    // Runs the actions-and-camera phase (12) of a fight that waits for no cover fade, with its waits holding
    // (the conversation data loaded, the world ready); the conversation object it ran with (null: none made).
    CCCC* RunActionsAndCameraPhase() {
        auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        if (talk == nullptr) return nullptr;
        talk->state = 7;
        const uint8_t worldReady = g_worldReady;
        g_worldReady = 1;
        CScenarioManager::Scenario fight;
        fight.ints = {{35, 1}};  // no cover fade to wait for
        UseFight(fight);
        mission->m_requestedPhase = -1;
        mission->RunPhase(12);
        g_worldReady = worldReady;
        return talk;
    }
    SMissionDesc desc{};
    CMissionMacroBattle* mission = nullptr;
};
