#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/collision/collision_world.h"

#include "src/effect/blood_manager.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_action.h"
#include "src/cse/cse_resident.h"
#include "src/entity/wall.h"
#include "src/wanderer/path_graph.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_enemy_dispose.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/mission/battle_result.h"
#include "src/mission/scenario_manager.h"
#include "src/file/file_manager.h"
#include "src/file/load_game.h"
#include "src/hact/hact_manager.h"
#include "src/human_preload.h"
#include "src/map/action_map.h"
#include "src/mission/mission_battle.h"
#include "src/msg/ccc.h"
#include "src/entity/entity_management_method.h"
#include <vector>
#include "src/mission/mission_command.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/battle_finish.h"
#include "src/action/action_continue.h"
#include "src/action/act_arms_dispose.h"
#include "src/menu/action_item.h"
#include "src/action/action_visible_manager.h"
#include "src/motion/motion_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/sound/sound_layer_state.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {

class BattleGame : public BattleMissionGame {
protected:
    void SetUp() override {
        BattleMissionGame::SetUp();
        status.hp = 300;
        status.maxHp = 500;
        player.status = &status;
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        slots.Reset();
        BattleMissionGame::TearDown();
    }
    // Runs frames until the mission leaves the given phases (at most n frames).
    // The finish effect plays along.
    void RunWhileIn(std::initializer_list<int32_t> phases, int32_t n = 500) {
        for (int32_t i = 0; i < n; ++i) {
            mission->Update();
            if (CActionBase* effect = GetActionById(kFinishBattleActionId)) effect->Update();
            bool inside = false;
            for (int32_t p : phases) inside = inside || mission->m_phase == p;
            if (!inside && mission->m_phase != -1) return;
        }
    }
    FighterStatusRecord status{};
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(BattleGame, ALostFightWithTheStoryGoingOnEndsIdleWithHealthFromTheScenarioNeverBelowOne) {
    struct Case {
        int32_t healthKind;
        uint16_t before;
        uint16_t after;
    };
    const Case cases[] = {{0, 300, 1}, {1, 300, 120}, {2, 300, 500}, {-1, 300, 300}, {-1, 1, 1}, {-1, 0, 1}};
    for (const Case& c : cases) {
        CScenarioManager::Scenario s;
        s.ints[46] = c.healthKind;
        s.rules[41] = {{5, "", 1, 1}};
        s.conditions[6] = true;
        UseFight(s);
        save->SetChosenPlayLevel(3);  // no continue: the story rule still carries the game on
        mission->m_savedHealth = 120;
        status.hp = c.before;
        mission->m_phase = -1;
        mission->RequestPhase(21);
        RunWhileIn({21, 38, 39});
        EXPECT_EQ(mission->m_phase, 0) << c.healthKind;
        EXPECT_EQ(status.hp, c.after) << c.healthKind << " from " << c.before;
        EXPECT_EQ(GetActionById(kContinueActionId), nullptr);
    }
}

// The fight's set-up remembers the player's health, which a lost fight whose scenario asks for it gives back.
TEST_F(BattleGame, ALostFightCanGiveBackTheHealthTheFightStartedWith) {
    CScenarioManager::Scenario s;
    s.ints[46] = 1;
    s.rules[41] = {{5, "", 1, 1}};
    s.conditions[6] = true;
    UseFight(s);
    save->SetChosenPlayLevel(3);
    status.hp = 240;
    GetMissionVal()->handOver = 1;
    mission->RequestPhase(2);
    mission->Update();
    ASSERT_EQ(mission->m_requestedPhase, 3);
    status.hp = 30;
    mission->m_phase = -1;
    mission->RequestPhase(21);
    RunWhileIn({21, 38, 39});
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(status.hp, 240);
}

TEST_F(BattleGame, ALostFightWithoutTheStoryRuleOffersAContinueUnlessThePlayLevelForbidsIt) {
    for (const uint8_t level : {uint8_t(3), uint8_t(1)}) {
        CScenarioManager::Scenario s;
        s.conditions[6] = true;
        UseFight(s);
        save->SetChosenPlayLevel(level);
        mission->m_phase = -1;
        mission->RequestPhase(21);
        RunWhileIn({21, 38, 39});
        EXPECT_EQ(mission->m_phase, level == 3 ? 27 : 25) << int(level);
    }
}

TEST_F(BattleGame, AWinThatKeepsThePlayerInTheFieldWaitsForTheLoseCondition) {
    CScenarioManager::Scenario s;
    s.ints[28] = 0;
    s.ints[10] = 0;
    s.conditions[5] = true;
    UseFight(s);
    mission->RequestAction(kArmsDisposeActionId, kNoActionId);
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
    ASSERT_NE(arms, nullptr);
    mission->RequestPhase(21);
    RunWhileIn({21});
    EXPECT_EQ(arms->battleFlag, 1) << "the weapons hold still while the fight is decided";
    RunWhileIn({36, 37, 22});
    EXPECT_EQ(mission->m_phase, 23);
    EXPECT_EQ(arms->battleFlag, 0) << "the player stays in the field: the weapons are free again";
    for (int i = 0; i < 3; ++i) mission->Update();
    EXPECT_EQ(mission->m_phase, 23);
    MissionGlobals().battleWordA = 0;
    EXPECT_FALSE(IsBattleEndReported());
    scenarios->m_groups[0].scenarios[0].conditions[6] = true;
    RunWhileIn({23});
    EXPECT_EQ(mission->m_phase, 38);
    EXPECT_TRUE(IsBattleEndReported()) << "the fighters learn that the fight is decided";
}

TEST_F(BattleGame, AWinHandsTheScenariosNextMissionOn) {
    CScenarioManager::Scenario s;
    s.ints[28] = 0;
    s.ints[10] = 1;
    s.conditions[5] = true;
    const int32_t id = UseFight(s);
    scenarios->m_nextTypes[uint32_t(id)] = 300;
    mission->RequestPhase(21);
    RunWhileIn({21, 36, 37, 22});
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(Manager().m_requestedType, 300);
}

// A won fight of a survival run heals a tenth of the maximum health, never beyond it, and returns to the run.
TEST_F(BattleGame, AWonSurvivalFightHealsATenthOfTheMaximumHealthNeverBeyondIt) {
    struct Case {
        uint16_t before, after;
    };
    for (const Case& c : {Case{300, 350}, Case{480, 500}, Case{500, 500}}) {
        CScenarioManager::Scenario s;
        s.ints[28] = 1;
        s.conditions[5] = true;
        UseFight(s);
        CScenarioState::SetNamedFlag(772, 1);
        status.hp = c.before;
        mission->m_phase = -1;
        mission->RequestPhase(21);
        RunWhileIn({21, 36, 37, 22});
        EXPECT_EQ(mission->m_phase, 0) << c.before;
        EXPECT_EQ(status.hp, c.after) << c.before;
        CScenarioState::SetNamedFlag(772, 0);
    }
}

TEST_F(BattleGame, ALostSurvivalFightEndsTheRunThroughItsResultScreenAndPopsTheStackTwice) {
    CScenarioManager::Scenario s;
    s.conditions[6] = true;
    UseFight(s);
    mission->m_manager = g_pMissionManager;
    mission->RequestAction(217, kNoActionId);
    auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(217));
    ASSERT_NE(survival, nullptr);
    CScenarioState::SetNamedFlag(772, 1);  // the manager sets the run's data up first
    save->SetChosenPlayLevel(0);
    mission->m_phase = -1;
    mission->RequestPhase(21);
    RunWhileIn({21, 38, 39});
    EXPECT_EQ(mission->m_phase, 27) << "a survival loss always goes to the game over";
    EXPECT_EQ(survival->defeated, 1);
    ASSERT_NE(g_missionStack, nullptr);
    g_missionStack->Push();
    g_missionStack->Push();
    g_missionStack->Push();
    const int32_t depth = g_missionStack->Top();
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    talk->talkLockSpeaker = 77;
    auto* encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    ASSERT_NE(encounters, nullptr);
    encounters->flags &= ~CActionRandomEncount::kRefreshBit;  // settled, as after its first frame
    mission->RunPhase(30);
    EXPECT_EQ(mission->m_requestedPhase, 44) << "the run's result instead of the title";
    mission->Update();
    EXPECT_NE(GetActionById(222), nullptr);
    actions->DestroyAction(GetActionById(222));
    RunWhileIn({44, 45});
    EXPECT_EQ(mission->m_phase, 46);
    EXPECT_EQ(g_missionStack->Top(), depth - 2);
    EXPECT_EQ(mission->m_requestedPhase, 0);
    EXPECT_EQ(talk->talkLockSpeaker, 0) << "talks with any partner are allowed after the run";
    EXPECT_NE(encounters->flags & CActionRandomEncount::kRefreshBit, 0u) << "the street encounters start afresh";
    CScenarioState::SetNamedFlag(772, 0);
}

TEST_F(BattleGame, ARetryRestoresTheSnapshotAndStartsTheFightAgain) {
    CScenarioManager::Scenario s;
    const int32_t id = UseFight(s);
    save->TakeSnapshot(1);
    save->m_image[100] = 0x5A;
    mission->m_fightBegun = 1;
    auto* item = dynamic_cast<CActionItem*>(CreateAction(kItemActionId, nullptr));
    ASSERT_NE(item, nullptr);
    item->m_fightMode = 0;
    mission->RequestPhase(34);
    mission->Update();
    for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
    mission->Update();
    EXPECT_EQ(mission->m_state, eMissionStarting);
    EXPECT_EQ(mission->m_retrying, 1);
    EXPECT_EQ(mission->m_fightBegun, 0);
    EXPECT_EQ(item->m_fightMode, 1) << "the retried fight runs with the fight items";
    EXPECT_EQ(save->m_image[100], 0) << "the game data of the fight's start";
    EXPECT_EQ(save->GetTally(game_data::kTallyContinues), 1) << "the retry is counted after the restore";
    EXPECT_EQ(CMissionStack::GetScenarioId(), uint32_t(id));
    EXPECT_EQ(CScenarioState::TestNamedFlag(1601, 1), 1);
    CScenarioState::SetNamedFlag(1601, 0);
}

TEST_F(BattleGame, AnEasyRetryRunsOnEasyAndCountsTheChangeOnlyWhenTheEasyAnswerWasGiven) {
    CScenarioManager::Scenario s;
    UseFight(s);
    constexpr uint32_t kEasyTally = game_data::kTallySectionAt + 4 + 4 * game_data::kTallyEasyContinues;
    constexpr uint32_t kContinueTally = game_data::kTallySectionAt + 4 + 4 * game_data::kTallyContinues;
    for (const int32_t easy : {0, 1}) {
        save->m_image[game_data::kDifficultyAt] = 2;
        save->WriteS32(kEasyTally, 4);
        save->WriteS32(kContinueTally, 9999);  // the tallies stop at 9,999
        CProtagonistRecord* record = save->GetProtagonistRecord(4);
        record->maxHealth = 1000;
        record->health = 300;
        save->TakeSnapshot(1);  // the fight's start: the retry counts from here
        auto* screen = dynamic_cast<CActionContinue*>(CreateAction(kContinueActionId, nullptr));
        ASSERT_NE(screen, nullptr);
        screen->easyChosen = easy;
        mission->RequestPhase(34);
        mission->Update();
        for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
        mission->Update();
        EXPECT_EQ(save->m_image[game_data::kDifficultyAt], easy != 0 ? 0 : 2) << easy;
        EXPECT_EQ(save->GetLoweredRetries(), easy != 0 ? 5 : 4) << easy;
        EXPECT_EQ(save->GetTally(game_data::kTallyContinues), 9999) << easy;
        EXPECT_EQ(record->health, easy != 0 ? 1000 : 300) << "the easy difficulty starts with full health";
        if (CActionBase* left = GetActionById(kContinueActionId)) left->DestroyNow();
        mission->m_retrying = 0;
        mission->m_state = eMissionRunning;
    }
    CScenarioState::SetNamedFlag(1601, 0);
}

TEST_F(BattleGame, TheStagingPhasesFollowTheFormOfTheFightAndTheRetry) {
    struct Case {
        int32_t phase;
        int32_t retrying;
        int32_t encounterKind;
        int32_t inField;
        int32_t next;
    };
    CreateAction(kCCCCActionId, nullptr);
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->state = kCCCCStateReady;
    CreateAction(4, nullptr);  // the motion manager: no archive on its way in
    const Case cases[] = {
        {6, 0, 0, 0, 10}, {6, 1, 1, 1, 7}, {6, 1, 0, 0, 10},   // music and field set-up
        {10, 0, 0, 0, 7}, {10, 0, 1, 1, 7},                   // no battle-area wall: straight on
        {8, 0, 0, 1, 9}, {8, 1, 1, 1, 16},                    // the field fight
        {9, 0, 0, 0, 12},                                     // field set-up
        {19, 0, 0, 0, 16}, {19, 1, 1, 1, 10}, {19, 1, 0, 0, 16},
        {15, 0, 0, 1, 13},
    };
    UseFight({});
    for (const Case& c : cases) {
        mission->m_retrying = c.retrying;
        mission->m_encounterKind = c.encounterKind;
        mission->m_inFieldFight = c.inField;
        mission->m_requestedPhase = -1;
        mission->RunPhase(c.phase);
        EXPECT_EQ(mission->m_requestedPhase, c.next) << "phase " << c.phase << " retrying " << c.retrying << " kind "
                                                     << c.encounterKind;
    }
    mission->m_retrying = 0;
    mission->m_fightBegun = 0;
    mission->RunPhase(6);
    EXPECT_EQ(mission->m_fightBegun, 1) << "the fight music starts the fight";
}

TEST_F(BattleGame, TheHandOverWaitsForTheCaptionAndGoesStraightToRunningAfterARetry) {
    UseFight({});
    CMissionVal* g = GetMissionVal();
    ASSERT_NE(g, nullptr);
    for (const int32_t retrying : {0, 1}) {
        mission->m_openingHeatMode = 0;
        mission->m_retrying = retrying;
        mission->m_state = eMissionStarting;
        g->battleWordE = 0;
        g->battleWordB = 1;
        mission->m_requestedPhase = -1;
        mission->RunPhase(17);
        EXPECT_EQ(mission->m_requestedPhase, -1) << "the start caption has not been shown";
        g->battleWordE = 1;
        mission->RunPhase(17);
        EXPECT_EQ(g->battleWordB, 0);
        EXPECT_EQ(mission->m_retrying, 0);
        if (retrying != 0) {
            EXPECT_EQ(mission->m_state, eMissionRunning);
            EXPECT_EQ(mission->m_requestedPhase, 21);
        } else {
            EXPECT_EQ(mission->m_requestedPhase, 0);
        }
    }
}

// The hand-over starts the encounter's fighters: the reinforcement wave is switched on, after a retry too.
TEST_F(BattleGame, TheHandOverStartsTheEncountersFightersAndTheirReinforcements) {
    UseFight({});
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    CMissionVal* g = GetMissionVal();
    ASSERT_NE(g, nullptr);
    for (const int32_t retrying : {0, 1}) {
        dispose->reinforceActive = 0;
        mission->m_openingHeatMode = 0;
        mission->m_retrying = retrying;
        g->battleWordE = 0;
        mission->RunPhase(17);
        EXPECT_EQ(dispose->reinforceActive, 0u) << "still waiting for the start caption";
        g->battleWordE = 1;
        mission->RunPhase(17);
        EXPECT_EQ(dispose->reinforceActive, 1u) << retrying;
    }
}

// The staging waits for the fight's disposition before it shows the caption and goes on.
TEST_F(BattleGame, TheStagingWaitsForTheFightsDisposition) {
    UseFight({});
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    dispose->loadRequested = 1;  // asked for, and no file in yet
    mission->m_requestedPhase = -1;
    mission->RunPhase(3);
    EXPECT_EQ(mission->m_requestedPhase, -1);
    dispose->loadRequested = 0;  // nothing to wait for
    mission->RunPhase(3);
    EXPECT_EQ(mission->m_requestedPhase, 4);
}

// A street encounter's disposition (its path names "random_encount.bin") gets its records made from the
// engaged group once it is in; any other disposition keeps its own.
TEST_F(BattleGame, TheStagingMakesAStreetEncountersRecordsAndLeavesOtherDispositionsAlone) {
    UseFight({});
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    struct Case {
        const char* path;
        uint32_t records;
    };
    for (const Case& c : {Case{"data/enemy_dispose/random_encount.bin", 2u}, Case{"data/enemy_dispose/ene_st_x_0001.bin", 0u}}) {
        auto* file = new CFileEnemyDispose(nullptr, 2, 1, 1, kFileLoadAlloc, 0);
        std::snprintf(file->path, sizeof file->path, "%s", c.path);
        dispose->AdoptFile(file);
        dispose->loadRequested = 0;  // in
        mission->m_requestedPhase = -1;
        mission->RunPhase(3);
        EXPECT_EQ(mission->m_requestedPhase, 4) << c.path;
        EXPECT_EQ(file->countLoop, c.records) << c.path;
        if (c.records != 0) { EXPECT_EQ(file->GetRecord(0)->entity_id, kDisposePlayerEntityId) << "record 0 is the player"; }
        // The made records' enemies are asked for, not the player.
        ASSERT_NE(file->preload, nullptr);
        EXPECT_EQ(file->preload->count, c.records == 0 ? 0u : c.records - 1) << c.path;
    }
}

// Once the disposition is in, a staged fight takes its player record's place into the mission stack (where
// the fight places the player and plays its opening) and asks for its enemies' models; a fight in the field
// keeps the place where the player stands.
TEST_F(BattleGame, TheStagingTakesTheDispositionsPlayerStartIntoTheStackAndPreloadsItsEnemies) {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    struct Case {
        int32_t p35;        // 1 with parameter 28 = 1 and kind 1: a fight in the field
        bool takesRecord;   // the stack takes the record's place
    };
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        CScenarioManager::Scenario fight;
        fight.kind = 1;
        fight.ints = {{28, 1}};
        if (c.p35 != -1) fight.ints[35] = c.p35;
        UseFight(fight);
        auto* file = new CFileEnemyDispose(nullptr, 2, 1, 0, kFileLoadAlloc, 0);
        std::snprintf(file->path, sizeof file->path, "%s", "data/enemy_dispose/ene_st_x_0001.bin");
        ASSERT_TRUE(file->Allocate(2));
        file->count = file->countLoop = 2;
        EnemyDisposeRecord* enemy = &file->records[0];  // the player need not come first
        enemy->side = 2;
        MakeNameKey(enemy->model_key, "c_em_thug");
        EnemyDisposeRecord* start = &file->records[1];
        start->side = 1;
        const float place[4] = {12.0f, 0.5f, -3.0f, 1.0f};
        std::memcpy(start->position, place, sizeof place);
        start->heading = 0x4000;
        dispose->AdoptFile(file);
        dispose->loadRequested = 0;  // in
        const float standing[4] = {1.0f, 0.0f, 2.0f, 1.0f};
        CMissionStack::SetSavedPosition(standing);
        CMissionStack::SetSavedHeading(0x1000);
        mission->m_requestedPhase = -1;
        mission->RunPhase(3);
        ASSERT_EQ(mission->m_requestedPhase, 4) << c.p35;
        float saved[4];
        CMissionStack::GetSavedPosition(saved);
        const float* want = c.takesRecord ? place : standing;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(saved[i], want[i]) << c.p35 << " " << i;
        EXPECT_EQ(CMissionStack::GetSavedHeading(), c.takesRecord ? 0x4000 : 0x1000) << c.p35;
        // The enemy's model, and not the player's, went into the disposition's preload, once.
        EXPECT_EQ(file->preloadPending, 0) << c.p35;
        ASSERT_NE(file->preload, nullptr);
        EXPECT_EQ(file->preload->count, 1u) << c.p35;
        mission->RunPhase(3);
        EXPECT_EQ(file->preload->count, 1u) << "preloaded once";
    }
}

// The actions-and-camera phase asks for the story's motions (the protagonist's pack and the story pack),
// except on a retry, when they are in already.
TEST_F(BattleGame, TheActionsPhaseAsksForTheStorysMotionsUnlessRetrying) {
    CreateAction(kCCCCActionId, nullptr);
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->state = 7;
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
    ASSERT_NE(motions, nullptr);
    const uint8_t worldReady = g_worldReady;
    g_worldReady = 1;
    CScenarioManager::Scenario fight;
    fight.ints = {{35, 1}};  // no cover fade to wait for
    UseFight(fight);
    for (const int32_t retrying : {1, 0}) {
        motions->Update();  // what it asked for when built cannot load here and goes
        ASSERT_EQ(motions->GetArchiveQueueCount(), 0u);
        mission->m_retrying = retrying;
        mission->m_requestedPhase = -1;
        mission->RunPhase(12);
        ASSERT_EQ(mission->m_requestedPhase, 19) << retrying;
        const bool asked = retrying == 0;
        EXPECT_EQ(motions->GetArchiveState(3) != Motion::kArchiveIdle, asked) << "the first protagonist's pack, " << retrying;
        EXPECT_EQ(motions->GetArchiveState(22) != Motion::kArchiveIdle, asked) << "the story pack, " << retrying;
    }
    g_worldReady = worldReady;
}

// The actions-and-camera phase marks the conversation object's start done once it has staged the fight.
TEST_F(BattleGame, TheActionsPhaseMarksTheTalkStartDone) {
    CCCC* talk = RunActionsAndCameraPhase();
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(mission->m_requestedPhase, 19) << "the phase ran";
    EXPECT_EQ(talk->startDone, 1u);
}

TEST_F(BattleGame, SettingsOpenWithTheHeatActionOnlyWhenTheScenarioNamesOne) {
    struct Case {
        int32_t opening;
        int32_t retrying;
        int32_t battleOpening;
        int32_t heatMode;
    };
    for (const Case c : {Case{-1, 0, -1, 0}, Case{0, 0, 0, 1}, Case{0, 1, -1, 0}, Case{1, 0, 1, 1}}) {
        CScenarioManager::Scenario s;
        s.ints[40] = c.opening;
        UseFight(s);
        mission->m_retrying = c.retrying;
        mission->RunPhase(1);
        EXPECT_EQ(mission->m_battleOpening, c.battleOpening) << c.opening << " " << c.retrying;
        EXPECT_EQ(mission->m_openingHeatMode, c.heatMode) << c.opening << " " << c.retrying;
    }
}

}  // namespace

namespace {

TEST_F(BattleGame, TheSetUpPlacesTheFightAndOnARetryPutsTheItemAndGaugesBackToTheirIdleState) {
    for (const int32_t retrying : {0, 1}) {
        CScenarioManager::Scenario s;
        const int32_t id = UseFight(s);
        scenarios->m_placementsApplied.clear();
        mission->RequestAction(kArmsDisposeActionId, kNoActionId);
        mission->RequestAction(kItemActionId, kNoActionId);
        auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
        auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId));
        ASSERT_NE(arms, nullptr);
        ASSERT_NE(item, nullptr);
        arms->battleFlag = 0;
        item->m_fightMode = 1;
        mission->m_retrying = retrying;
        GetMissionVal()->handOver = 1;
        mission->RequestPhase(2);
        mission->Update();
        EXPECT_EQ(mission->m_requestedPhase, 3);
        ASSERT_EQ(scenarios->m_placementsApplied.size(), 1u);
        EXPECT_EQ(scenarios->m_placementsApplied[0], std::make_pair(id, 1));
        EXPECT_EQ(arms->battleFlag, 1) << "the weapons know a fight is on";
        EXPECT_EQ(item->m_fightMode, retrying != 0 ? 0 : 1) << retrying;
        EXPECT_EQ(GetActionById(2) != nullptr, retrying == 0) << "a retry keeps the camera it has";
        mission->ReleaseAction(2);
    }
}

TEST_F(BattleGame, TheEndOfAFightTakesItsPlacementBackUnlessTheGameGoesToTheTitle) {
    const int32_t id = UseFight({});
    scenarios->m_placementsApplied.clear();
    mission->Shutdown();
    ASSERT_EQ(scenarios->m_placementsApplied.size(), 1u);
    EXPECT_EQ(scenarios->m_placementsApplied[0], std::make_pair(id, 0));
}

}  // namespace

namespace {

// A fight in the field holds the street encounters' talks (named flag 9) from its set-up on; its end lets
// them go, so that the beaten leader's closing talk can be chosen.
TEST_F(BattleGame, TheEndOfAFightLetsTheStreetEncountersTalkAgain) {
    UseFight({});
    CScenarioState::SetNamedFlag(9, 1);
    ASSERT_EQ(CScenarioState::TestNamedFlag(9, 1), 1);
    mission->Shutdown();
    EXPECT_EQ(CScenarioState::TestNamedFlag(9, 0), 1);
}

// The blood of a fight does not outlast it.
TEST_F(BattleGame, TheEndOfAFightClearsTheBloodDecals) {
    UseFight({});
    auto* blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
    ASSERT_NE(blood, nullptr);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_GE(blood->Spawn(blood->records[0], identity), 0);
    ASSERT_TRUE(blood->HasSplash());
    mission->Shutdown();
    EXPECT_FALSE(blood->HasSplash());
}

TEST_F(BattleGame, ARetryClearsTheBloodDecalsOfTheLostFight) {
    UseFight({});
    auto* blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
    ASSERT_NE(blood, nullptr);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_GE(blood->Spawn(blood->records[0], identity), 0);
    mission->RequestPhase(34);
    mission->Update();
    for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
    mission->Update();
    ASSERT_EQ(mission->m_retrying, 1);
    EXPECT_FALSE(blood->HasSplash());
    CScenarioState::SetNamedFlag(1601, 0);
}

// A retry drops what the heat-action manager kept of the lost fight and puts it back into its fight mode.
TEST_F(BattleGame, ARetryRestartsTheHeatActionManagersFightState) {
    UseFight({});
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    hact->m_flags = kHActFlagKind7Ended;  // the lost fight's state, and no fight mode
    hact->m_leader = 2;
    mission->RequestPhase(34);
    mission->Update();
    for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
    mission->Update();
    ASSERT_EQ(mission->m_retrying, 1);
    EXPECT_NE(hact->m_flags & kHActFlagKind0, 0u) << "the retried fight has its heat actions";
    EXPECT_EQ(hact->m_flags & kHActFlagKind7Ended, 0u);
    EXPECT_EQ(hact->GetLeader(), -1);
    CScenarioState::SetNamedFlag(1601, 0);
}

// A retry sends the lost fight's onlookers back to idling and takes down the opening camera still up: the
// automatic one when it is there, else the motion one.
TEST_F(BattleGame, ARetryReleasesTheOnlookersAndStopsThePreBattleCamera) {
    UseFight({});
    auto* wanderers = dynamic_cast<CActionWandererManager*>(CreateAction(kWandererManagerActionId, nullptr));
    ASSERT_NE(wanderers, nullptr);
    struct Case {
        bool automatic;
        bool motionStays;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        ASSERT_NE(CreateAction(kPreBtlCamMotionId, nullptr), nullptr);
        if (c.automatic) { ASSERT_NE(CreateAction(kPreBtlCamAutoId, nullptr), nullptr); }
        ASSERT_TRUE(wanderers->AddReIdleId(0x2A000001u));  // an onlooker of the fight, as its chip lists it
        mission->m_retrying = 0;
        mission->RequestPhase(34);
        mission->Update();
        for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
        mission->Update();
        ASSERT_EQ(mission->m_retrying, 1) << c.automatic;
        EXPECT_EQ(wanderers->ReIdleCount(), 0u) << c.automatic;
        EXPECT_EQ(GetActionById(kPreBtlCamAutoId), nullptr) << c.automatic;
        EXPECT_EQ(GetActionById(kPreBtlCamMotionId) != nullptr, c.motionStays) << c.automatic;
        if (CActionBase* motion = GetActionById(kPreBtlCamMotionId)) motion->DestroyNow();
        CScenarioState::SetNamedFlag(1601, 0);
    }
}

// Setting up the field for a fight in the field settles the random encounter, and the conversation action looks
// at its talks again (what is on offer follows the encounter's flags), also when the encounter's flag was
// already set from an earlier fight; a staged fight does neither.
TEST_F(BattleGame, AFightInTheFieldHasTheTalkDataUpdateAsItSetsTheFieldUp) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    for (const int32_t p35 : {1, 0}) {
        CScenarioManager::Scenario fight;
        fight.kind = 1;
        fight.ints = {{28, 1}, {35, p35}};
        UseFight(fight);
        CScenarioState::SetNamedFlag(9, 1);  // left set by an earlier fight
        talk->talkDbDirty = 0;
        mission->m_requestedPhase = -1;
        mission->RunPhase(9);
        ASSERT_EQ(mission->m_requestedPhase, 12) << p35;
        EXPECT_EQ(talk->talkDbDirty != 0, p35 == 1) << p35;
    }
    CScenarioState::SetNamedFlag(9, 0);
}

// The fence of a fight in the field comes down with the fight; a staged fight leaves the walls alone.
TEST_F(BattleGame, TheEndOfAFightInTheFieldTakesItsFenceDown) {
    UseFight({});
    // A path graph crossed by the fence at two points.
    PathGraph graph;
    PathCrossingNode nodes[2];
    nodes[0].position = {0, 0, -20, 0};
    nodes[1].position = {0, 0, 20, 0};
    PathCrossingEdge edge;
    edge.ends[0] = &nodes[0];
    edge.ends[1] = &nodes[1];
    edge.forward = {0, 0, 1, 0};
    edge.length = 40;
    edge.width[0] = edge.width[1] = 0.2f;
    for (float z : {10.0f, -10.0f}) graph.m_crossings.push_back({{0, 0, z, 0}, &edge});
    WandererPathGraphSlot() = &graph;
    ct::reset_world(0);
    auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(CreateAction(kBattleAreaWallActionId, nullptr));
    ASSERT_NE(wall, nullptr);
    for (const int32_t inField : {0, 1}) {
        wall->BuildWalls(EntityVec4{0.0f, 0.0f, 0.0f, 0.0f}, 30.0f);
        ASSERT_GT(wall->WallCount(), 0u);
        mission->m_inFieldFight = inField;
        mission->Shutdown();
        EXPECT_EQ(wall->WallCount() == 0, inField == 1) << inField;
        wall->ClearWalls();
    }
    WandererPathGraphSlot() = nullptr;
}

TEST_F(BattleGame, TheEndOfAFightGivesBackThePlayLevelAnEasyRetryLowered) {
    UseFight({});
    save->SetChosenPlayLevel(2);
    save->SetDifficulty(0);
    mission->Shutdown();
    EXPECT_EQ(save->GetDifficulty(), 2);
}

}  // namespace

namespace {

TEST_F(BattleGame, TheEndOfAFightEndsItsHeatActionModesAndGivesTheMapBackTheStageItLeft) {
    UseFight({});
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    auto* map = dynamic_cast<CActionMap*>(CreateAction(kActionMapId, GetActionById(0)));
    ASSERT_NE(hact, nullptr);
    ASSERT_NE(map, nullptr);
    hact->ResetForBattle();
    ASSERT_NE(hact->m_flags & kHActFlagKind0, 0u);
    // The fight moved from stage 5 to stage 6: the map was told it was leaving 5 for 6.
    CMissionParam& record = *g_pMissionManager->m_param;
    record.m_outgoing.stageId = 5;
    record.m_incoming.stageId = 6;
    record.m_outgoing.attributes = record.m_incoming.attributes = MISSION_ATTR_ADVENTURE;
    record.m_outgoing.type = record.m_incoming.type = 300;
    map->EnterStage(5);
    mission->Shutdown();
    EXPECT_EQ(hact->m_flags & (kHActFlagKind0 | kHActFlagEnabled), 0u) << "no fight mode is left for the field";
    EXPECT_EQ(map->StageRefs(5), 0) << "the map lets the stage go once the fight ends";
}

}  // namespace

namespace {

// While the battle is brought up (phases 7 to 19) the encounter's fighters are
// asked each frame to take up their battle state; a battle opening with a heat action leaves them alone, and
// so do the phases before and after.
TEST_F(BattleGame, ThePhasesThatBringTheBattleUpRefreshTheEncountersFighters) {
    struct Counting : Fighter {
        int32_t refreshes = 0;
        void RefreshBattleState() override { ++refreshes; }
    };
    Counting counted;
    counted.status = &status;
    slots.Reset();
    slots.SetPlayer(&counted);
    UseFight({});
    struct Case {
        int32_t phase;
        int32_t opening;
        int32_t want;
    };
    const Case cases[] = {
        {7, -1, 1}, {8, -1, 1}, {9, -1, 1}, {12, -1, 1}, {16, -1, 1}, {19, -1, 1}, {9, 1, 1},
        {9, 0, 0},  // the opening heat action keeps its fighters as they are
        {6, -1, 0}, {21, -1, 0}, {36, -1, 0},
    };
    for (const Case& c : cases) {
        counted.refreshes = 0;
        mission->m_battleOpening = c.opening;
        mission->RunPhase(c.phase);
        EXPECT_EQ(counted.refreshes, c.want) << "phase " << c.phase << ", opening " << c.opening;
    }
}

// The fight's start (the hand-over, not a retry's) has the placement manager keep its opponents for a
// restart and counts a battle start in the street encounters: the fifth asks them for a refresh.
TEST_F(BattleGame, TheFightsStartKeepsItsOpponentsAndCountsABattleStart) {
    UseFight({});
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    auto* encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    ASSERT_NE(encounters, nullptr);
    dispose->CreateSnapshotStore();
    FighterStatusRecord enemyStatus{};
    enemyStatus.hp = enemyStatus.maxHp = 120;
    Fighter enemy;
    enemy.status = &enemyStatus;
    slots.Place(3, &enemy);
    slots.Manager()->activeOpponentMask |= SlotBit(3);
    encounters->flags = 0;
    CMissionVal* g = GetMissionVal();
    ASSERT_NE(g, nullptr);
    const auto saved = [&] {
        int32_t n = 0;
        for (uint32_t i = 0; i < kDisposeSnapshotRecords; ++i) n += dispose->snapshotStore[i].use_state == 0 ? 1 : 0;
        return n;
    };
    const auto handOver = [&](int32_t retrying) {
        mission->m_openingHeatMode = 0;
        mission->m_retrying = retrying;
        g->battleWordE = 1;
        mission->RunPhase(17);
    };
    handOver(1);
    EXPECT_EQ(encounters->battleStartCount, 0) << "a retry's hand-over is no new battle start";
    EXPECT_EQ(saved(), 0);
    handOver(0);
    EXPECT_EQ(encounters->battleStartCount, 1);
    EXPECT_EQ(saved(), 1) << "the opponent is kept";
    for (int32_t i = 2; i <= 4; ++i) handOver(0);
    EXPECT_EQ(encounters->battleStartCount, 4);
    EXPECT_EQ(encounters->flags & 0x80000000u, 0u);
    handOver(0);
    EXPECT_EQ(encounters->battleStartCount, 0);
    EXPECT_NE(encounters->flags & 0x80000000u, 0u) << "the fifth battle start asks for a refresh";
    slots.Place(3, nullptr);
}

// While the fight runs, a game loaded over it (the load screen in its load mode) starts the street
// encounters afresh; the save screen, or no screen, leaves them.
TEST_F(BattleGame, AGameLoadedOverTheRunningFightResetsTheStreetEncounters) {
    UseFight({});
    auto* encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    ASSERT_NE(encounters, nullptr);
    struct Case {
        const char* what;
        int32_t screenMode;  // -1: no load-game screen
        int32_t resets;
    };
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    for (const Case& c : {Case{"no screen", -1, 0}, Case{"the save screen", 1, 0}, Case{"the load screen", 0, 1}}) {
        talk->talkLockSpeaker = 77;
        if (c.screenMode >= 0) {
            auto* load = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, nullptr));
            ASSERT_NE(load, nullptr) << c.what;
            load->Begin(c.screenMode, 0, 0, 0);
        }
        const int32_t before = encounters->m_resets;
        mission->RunPhase(21);
        EXPECT_EQ(encounters->m_resets - before, c.resets) << c.what;
        EXPECT_EQ(talk->talkLockSpeaker, c.resets != 0 ? 0 : 77) << c.what << ": the exclusive talk";
        if (CActionBase* load = GetActionById(kLoadGameActionId)) load->DestroyNow();
    }
}

// A fight that leaves for a mission of other attributes gives back the motions of its fighting style (the
// protagonists' packs, the story pack and the world's); a pack it did not bring stays.
TEST_F(BattleGame, TheEndOfAFightIntoOtherAttributesGivesItsStyleMotionsBack) {
    UseFight({});
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
    ASSERT_NE(motions, nullptr);
    motions->Update();  // what it asked for when built cannot load here and goes
    ASSERT_EQ(motions->GetArchiveQueueCount(), 0u);
    // Three of the style's packs and one other (the manager queues four requests at most).
    const std::initializer_list<int32_t> style = {1, 22, 27};
    for (int32_t archive : style) motions->RequestArchive(archive, false, false);
    motions->RequestArchive(9, false, false);
    for (const bool attributesChange : {false, true}) {
        g_pMissionManager->m_param->m_changes = attributesChange ? kChangeAttributes : 0u;
        mission->Shutdown();
        for (int32_t archive : style)
            EXPECT_EQ(motions->GetArchiveState(archive) == Motion::kArchiveReleasedWhileLoading, attributesChange)
                << archive << " " << attributesChange;
        EXPECT_EQ(motions->GetArchiveState(9), Motion::kArchiveLoading);
    }
}

// A child manager of the conversation object that records which placement changes reach it.
std::vector<int32_t> g_battleSyncedManagers;
class BattleRecordingManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void SyncAll(int32_t) override { g_battleSyncedManagers.push_back(GetId()); }
    void SyncDeletions(int32_t) override { g_battleSyncedManagers.push_back(-GetId()); }
};

TEST_F(BattleGame, TheTalkStartAppliesThePlacementChangesToEveryManagerOrOnlyToAction30) {
    CreateAction(kCCCCActionId, nullptr);
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    while (CActionBase* child = talk->GetFirstChild()) child->DestroyNow();
    for (const CCCCChildEntry& e : kCCCCChildTable) new BattleRecordingManager(e.actionId, 10, 2, kCCCCActionId);
    struct Case {
        int32_t p35;  // -1: the scenario has no parameter of kind 35
        std::vector<int32_t> synced;
    };
    std::vector<int32_t> all;
    for (int32_t i = kCCCCChildCount - 1; i >= 0; --i) all.push_back(kCCCCChildTable[i].actionId);
    const Case cases[] = {{-1, all}, {0, all}, {1, {30}}};
    for (const Case& c : cases) {
        CScenarioManager::Scenario fight;
        if (c.p35 >= 0) fight.ints = {{35, c.p35}};
        UseFight(fight);
        g_battleSyncedManagers.clear();
        talk->state = kCCCCStateWaitPlacement;  // not loaded yet: nothing is applied
        mission->RunPhase(19);
        EXPECT_TRUE(g_battleSyncedManagers.empty()) << c.p35;
        talk->state = kCCCCStateBuilt;
        mission->RunPhase(19);
        EXPECT_EQ(g_battleSyncedManagers, c.synced) << "parameter 35 = " << c.p35;
    }
}

}  // namespace

namespace {

// While a battle is staged the sound layer holds back the cue sheets asked for (its battle state); they
// load, each as often as it was asked for, once the fight is uncovered, and the end of the fight lets go
// of a hold that is still on.
TEST_F(BattleGame, SheetsAskedForWhileTheFightIsStagedLoadWhenItIsUncoveredOrEnds) {
    constexpr uint32_t kSheet = 701;
    const std::string bytes = zelk_test::write_sound_def({{kSheet, "other_battle_a"}});
    std::vector<uint32_t> table((bytes.size() + 3) / 4, 0);
    std::memcpy(table.data(), bytes.data(), bytes.size());
    ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
    UseFight({});
    const uint8_t worldReady = g_worldReady;
    g_worldReady = 1;
    for (bool uncover : {true, false}) {
        snd_sys_port::BuildSlots();
        SoundSetBattleState(1);
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 1, 0), 1);
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 1, 0), 1);
        EXPECT_EQ(snd_cue::IsSheetInSlots(kSheet), 0) << "held while the fight is staged";
        EXPECT_EQ(snd_cue::IsSheetQueued(kSheet), 1);
        if (uncover) {
            mission->m_requestedPhase = -1;
            mission->RunPhase(16);
            ASSERT_NE(mission->m_requestedPhase, -1) << "the fight was uncovered";
        } else {
            mission->Shutdown();
        }
        EXPECT_FALSE(SoundHoldsCues()) << (uncover ? "uncovered" : "ended");
        EXPECT_EQ(snd_cue::IsSheetQueued(kSheet), 0);
        ASSERT_EQ(snd_cue::IsSheetInSlots(kSheet), 1);
        EXPECT_EQ(snd_sys_port::ActiveSlots().head->m_refCount, 2) << "one load for every request held";
        snd_cue::UnreserveAllSlots();
    }
    g_worldReady = worldReady;
    snd_cue::ClearSheetTable();
}

}  // namespace

namespace {

// The opening heat action is the only one that may start while the battle is staged: once it is asked for,
// the heat-action manager refuses every further request (a fighter's own start among them) until it is
// enabled again; a battle without an opening leaves the manager's requests open.
// No fighter stands in this fight: a heat action asked for by name is reserved at once.
class EmptyBattle : public BattleMissionGame {};

TEST_F(EmptyBattle, TheOpeningHeatActionShutsOutOtherHeatActionsOnceAskedFor) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry entry;
    entry.name = "hOpening";
    entry.archiveNo = 4321;
    entry.kind = 4;  // requested by name
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    actor.selector = 3;  // a slot without a fighter: playable in an empty fight
    entry.actors.push_back(actor);
    spec.entries.push_back(entry);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    talk->state = 7;
    const uint8_t worldReady = g_worldReady;
    g_worldReady = 1;
    struct Case {
        int32_t opening;  // parameter 40: -1 none, 1 the opening is played from the actions phase
        bool requested;
        bool enabledAfter;
    };
    for (const Case c : {Case{-1, false, true}, Case{1, true, false}}) {
        hact->ResetPlayState();
        hact->m_state = eHActIdle;
        hact->m_flags |= kHActFlagEnabled;
        CScenarioManager::Scenario fight;
        fight.ints = {{35, 1}, {40, c.opening}};  // no cover fade to wait for
        fight.texts[37] = "hOpening";
        UseFight(fight);
        mission->m_battleOpening = c.opening;
        mission->m_openingHeatMode = c.opening == -1 ? 0 : 1;
        mission->m_retrying = 1;  // the fight's actions are in already
        mission->m_requestedPhase = -1;
        mission->RunPhase(12);
        ASSERT_EQ(mission->m_requestedPhase, 19) << c.opening;
        EXPECT_EQ(hact->IsActiveOrReserved(), c.requested) << "the opening was asked for, " << c.opening;
        EXPECT_EQ((hact->m_flags & kHActFlagEnabled) != 0, c.enabledAfter) << c.opening;
        hact->ResetPlayState();
        hact->m_state = eHActIdle;
        hact->m_flags |= kHActFlagEnabled;
        EXPECT_EQ(hact->RequestByName("hOpening", nullptr, 0), 1) << "the table itself takes requests";
    }
    g_worldReady = worldReady;
}

}  // namespace

namespace {

// On the story stages that keep a prop set per play level, the fight shows the set of the current level
// from its staging on and takes it down at its end; other stages keep their scene flags as they are.
TEST_F(BattleGame, TheFightShowsThePlayLevelsPropSetOfItsStageUntilItEnds) {
    auto* arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    ASSERT_EQ(GetActionById(7), stage);
    char stid[64];
    ASSERT_TRUE(stage::StageScenarioName(5, stid, sizeof stid));
    // The story's flags of group 6, bits 1 to 3, are the stage's scenes 150 to 152.
    zelk_test::ScenarioStateDesc desc = zelk_test::plain_story_state();
    for (int32_t scene = 0; scene < 3; ++scene) desc.groups[6].flags[size_t(1 + scene)] = std::string(stid) + "_SCN" + std::to_string(150 + scene);
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    CMission* running = Manager().m_mainMission;
    ASSERT_NE(running, nullptr);
    const uint32_t attributes = running->m_desc.attributes;
    running->m_desc.attributes = MISSION_ATTR_BATTLE;
    UseFight({});
    struct Case {
        int32_t stageId;
        bool staged[3];  // scenes 150-152 once the fight is staged (all three set before)
        bool ended[3];
    };
    for (const Case& c : {Case{5, {false, true, false}, {false, false, false}},
                          Case{4, {true, true, true}, {true, true, true}}}) {
        stage->m_stageId = c.stageId;
        stage->sceneFlagGroup[c.stageId] = 6;
        for (int32_t scene = 0; scene < 3; ++scene) CScenarioState::SetFlag(6, 1 + scene, true);
        save->SetDifficulty(1);
        mission->m_retrying = 1;  // the stage is kept
        mission->m_requestedPhase = -1;
        mission->RunPhase(4);
        ASSERT_EQ(mission->m_requestedPhase, 5) << c.stageId;
        for (int32_t scene = 0; scene < 3; ++scene)
            EXPECT_EQ(CScenarioState::TestFlag(6, 1 + scene, 1) != 0, c.staged[scene]) << c.stageId << " " << scene;
        mission->m_retrying = 0;
        mission->Shutdown();
        for (int32_t scene = 0; scene < 3; ++scene)
            EXPECT_EQ(CScenarioState::TestFlag(6, 1 + scene, 1) != 0, c.ended[scene]) << c.stageId << " " << scene;
    }
    running->m_desc.attributes = attributes;
    ASSERT_TRUE(story.Install());
}

}  // namespace

namespace {

// A retry in the field stands the beaten player up again where the fight began, with the health of the
// fight's start; a staged fight rebuilds its player with the world instead.
TEST_F(BattleGame, ARetryInTheFieldStandsTheBeatenPlayerUpAtTheSavedSpot) {
    CProtagonistRecord* record = save->GetProtagonistRecord(4);
    ASSERT_NE(record, nullptr);
    player.status = record;  // the player's fighter works on the game data's record
    const float saved[4] = {4.0f, 0.0f, -9.0f, 0.0f};
    CMissionStack::SetSavedPosition(saved);
    for (const int32_t inField : {1, 0}) {
        CScenarioManager::Scenario fight;
        if (inField != 0) {
            fight.kind = 1;
            fight.ints = {{28, 1}, {35, 1}};
        }
        UseFight(fight);
        save->m_image[game_data::kDifficultyAt] = 2;
        record->maxHealth = 900;
        record->health = 400;
        save->TakeSnapshot(1);  // the fight's start
        record->health = 0;
        player.stateFlags |= kStateFlagDead | kStateFlagKnockedOut;
        mission->RequestPhase(34);
        mission->Update();
        for (int32_t i = 0; i < 40; ++i) ScreenFadeUpdate();
        mission->Update();
        ASSERT_EQ(mission->m_state, eMissionStarting) << inField;
        EXPECT_EQ(player.IsDead() == 0, inField == 1) << inField;
        EXPECT_EQ((player.stateFlags & kStateFlagKnockedOut) == 0, inField == 1) << inField;
        EXPECT_EQ(record->health, 400) << "the health of the fight's start, " << inField;
        if (inField != 0) {
            EXPECT_EQ(player.m_position.x, 4.0f);
        }
        player.stateFlags &= ~(kStateFlagDead | kStateFlagKnockedOut);
        mission->m_retrying = 0;
        mission->m_state = eMissionRunning;
    }
    player.status = &status;
    CScenarioState::SetNamedFlag(9, 0);
    CScenarioState::SetNamedFlag(1601, 0);
}

// In the ultimate challenge the protagonist may change from fight to fight: the stage phase asks for the
// protagonist's HUD, and the music phase waits for it when the protagonist changed.
TEST_F(BattleGame, TheUltimateChallengeLoadsTheProtagonistsHudWithTheStageAndWaitsForIt) {
    CreateAction(kCCCCActionId, nullptr);
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->state = kCCCCStateReady;
    CreateAction(4, nullptr);  // the motion manager: no archive on its way in
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    ASSERT_NE(stage->AreAllAreasReady(), 0);
    UseFight({});
    struct Case {
        int32_t ultimate;  // named flag 5
        bool protagonistChanges;
        bool asked;     // phase 5 asks for the protagonist's HUD
        bool waits;     // phase 6 waits while it is not loaded
    };
    for (const Case c : {Case{1, true, true, true}, Case{1, false, true, false}, Case{0, true, false, false}}) {
        CScenarioState::SetNamedFlag(5, c.ultimate);
        ReleaseHudIconSet();
        Manager().m_param->m_changes = c.protagonistChanges ? kChangeProtagonist : 0u;
        mission->m_requestedPhase = -1;
        mission->RunPhase(5);
        ASSERT_EQ(mission->m_requestedPhase, 6) << c.ultimate << c.protagonistChanges;
        EXPECT_EQ(GetHudIconLayout() != nullptr, c.asked) << c.ultimate << c.protagonistChanges;
        ReleaseHudIconSet();  // not loaded yet
        mission->m_requestedPhase = -1;
        mission->RunPhase(6);
        EXPECT_EQ(mission->m_requestedPhase == -1, c.waits) << c.ultimate << c.protagonistChanges;
        mission->m_fightBegun = 0;
    }
    Manager().m_param->m_changes = 0;
    CScenarioState::SetNamedFlag(5, 0);
    ReleaseHudIconSet();
}

}  // namespace
