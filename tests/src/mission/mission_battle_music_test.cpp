// The music of a battle mission over a running stream system: the music phase prepares the fight music
// held, and the actions phase, as the fight begins, starts it.
#include <gtest/gtest.h>

#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/ccc.h"
#include "src/save_data/save_data.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/arena_state_scope.h"
#include "tests/support/scenario_tables_scope.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/written_story_state.h"

namespace {

class BattleMusic : public zelk_test::StreamTest {
protected:
    zelk_test::ScenarioTablesScope tables{true};
    zelk_test::ArenaStateScope arena;
    zelk_test::WrittenStoryState story;

    void SetUp() override {
        StreamTest::SetUp();
        StartActions();
        // The encounter music of a fight with no music of its own (protagonist 0).
        AddStream("data/snda2/stream/btlbgm_enc4_hodan.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        scenarios = new CScenarioManager();
        g_pScenarioManager = scenarios;
        save = new CSaveData();
        g_pSaveData = save;
        CreateMissionManager();
        ASSERT_NE(g_pMissionManager, nullptr);
        ASSERT_TRUE(story.Install());
        // The running mission is a battle.
        running = g_pMissionManager->m_mainMission;
        ASSERT_NE(running, nullptr);
        attributes = running->m_desc.attributes;
        running->m_desc.attributes = MISSION_ATTR_BATTLE;
        desc.type = 401;
        desc.attributes = MISSION_ATTR_BATTLE;
        mission = new CMissionMacroBattle(&desc);
        AttachMissionObjects(mission);
        bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, GetActionById(0)));
        ASSERT_NE(bgm, nullptr);
        talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        ASSERT_NE(talk, nullptr);
        talk->state = kCCCCStateReady;
        worldReady = g_worldReady;
    }
    void TearDown() override {
        g_worldReady = worldReady;
        delete mission;
        if (running != nullptr) running->m_desc.attributes = attributes;
        ShutdownMissions();
        DestroyMissionManager();
        delete scenarios;
        g_pScenarioManager = nullptr;
        delete save;
        g_pSaveData = nullptr;
        snd_cue::ResetDeferredQueue();
        StreamTest::TearDown();
    }
    // A staged fight (no in-field test) that waits for no cover fade, made current and stacked.
    void UseFight() {
        CScenarioManager::Scenario s;
        s.ints = {{35, 1}};
        scenarios->m_groups.clear();
        scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {s}});
        const int32_t id = int32_t(3u << 16);
        scenarios->m_currentScenario = uint32_t(id);
        CMissionStack::SetScenarioId(uint32_t(id));
        mission->m_scenarioId = id;
    }
    void RunPhase(int32_t phase) {
        mission->m_requestedPhase = -1;
        mission->RunPhase(phase);
    }
    // Frames of the stream system and the music manager.
    void Run(int n) {
        for (int i = 0; i < n; ++i) {
            StreamFrames(1);
            bgm->Update();
        }
    }
    static bool Started(int32_t handle) { return handle != -1 && snd_stream::IsStarted(static_cast<uint32_t>(handle)); }

    CScenarioManager* scenarios = nullptr;
    CSaveData* save = nullptr;
    CMission* running = nullptr;
    uint32_t attributes = 0;
    SMissionDesc desc{};
    CMissionMacroBattle* mission = nullptr;
    CActionSoundBGMManager* bgm = nullptr;
    CCCC* talk = nullptr;
    uint8_t worldReady = 0;
};

// The fight music waits, held and buffered, through the staging; the actions phase starts it, and the end
// of the fight can then stop it.
TEST_F(BattleMusic, TheFightsMusicIsPreparedHeldAndStartsAsTheFightBegins) {
    UseFight();
    RunPhase(6);
    ASSERT_EQ(mission->m_requestedPhase, 10);
    EXPECT_STREQ(bgm->m_adx.name, "btlbgm_enc4_hodan.adx");
    EXPECT_EQ(bgm->m_adxStartState, 1);
    Run(5);
    const int32_t music = bgm->m_adx.handle;
    ASSERT_NE(music, -1);
    EXPECT_FALSE(Started(music)) << "held through the staging";
    g_worldReady = 1;
    RunPhase(12);
    ASSERT_EQ(mission->m_requestedPhase, 19);
    EXPECT_EQ(bgm->m_adx.handle, music);
    EXPECT_TRUE(Started(music));
    EXPECT_FALSE(snd_stream::IsStopping(static_cast<uint32_t>(music)));
    EXPECT_EQ(bgm->m_started, 1);
    Run(3);
    EXPECT_TRUE(Started(music));
    bgm->StopBattleBgm(30);
    EXPECT_TRUE(snd_stream::IsStopping(static_cast<uint32_t>(music)));
}

}  // namespace
