/*
 * Checks the mission kinds behind the side activities (IF7, ultimate challenges, survival runs,
 * master lessons, voice talk) by running single phases and looking at what they leave in the
 * protagonist record, scenario flags, mission stack and action list. The fixture owns one mission
 * at a time, built from a type number. Because phases are called directly and not reached through
 * a played sequence, tests first set the conditions a phase waits for, such as handOver,
 * startDelay or battleWordE. Much of this state is global, so tests reset fades, flags and stack
 * entries around their cases. A second helper puts a one-row ultimate table where the scenario
 * manager keeps its loaded files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_survival_battle_manager.h"
#include "src/action/screen_fade.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/fighter/fighter.h"
#include "src/activity/if7.h"
#include "src/activity/if7_gauges.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_side_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/protagonist_record.h"
#include "src/action/action_ultimate_result.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_tutorial.h"
#include "src/file/file_ultimate.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/tutorial_ultimate_writer.h"

namespace {

class SideKindGame : public MissionGame {
protected:
    // The mission is deleted while the base fixture's game objects still exist. The ultimate fight
    // count and index are global and would otherwise carry over into the next test.
    void TearDown() override {
        mission.reset();
        ResetUltimateFights();
        MissionGame::TearDown();
    }
    // Replaces the fixture's mission with one of the given type and returns it as T, or null if
    // CreateMission produced another class. The fixture keeps ownership, so the returned pointer
    // is valid only until the next Make or mission.reset().
    template <typename T>
    T* Make(int32_t type) {
        desc = SMissionDesc{};
        desc.type = type;
        // The new mission is constructed before reset deletes the old one, so the old destructor
        // runs last. A test that needs the old mission's global effects gone first must call
        // mission.reset() itself before Make.
        mission.reset(CreateMission(&desc));
        T* m = dynamic_cast<T*>(mission.get());
        if (m != nullptr) {
            AttachMissionObjects(m);
            m->m_manager = g_pMissionManager;
        }
        return m;
    }
    SMissionDesc desc{};
    std::unique_ptr<CMission> mission;
};

TEST_F(SideKindGame, AnIF7FightGivesTheProtagonistHisOwnHealthHeatAndMeterBackWonOrLost) {
    CProtagonistRecord* record = save->GetProtagonistRecord(4);
    ASSERT_NE(record, nullptr);
    // These values differ from the ones the fight brings in (1400 health, meter 0), so the checks
    // at the end can tell a real give-back from a record that was merely left alone.
    record->health = 320;
    record->maxHealth = 600;
    record->heat = 45.0f;
    record->maxHeat = 300.0f;
    record->heatBonusBits = 0x15;
    record->meter = 777;
    auto* fight = Make<CMissionMacroIF7Battle>(412);
    ASSERT_NE(fight, nullptr);
    GetMissionVal()->handOver = 1;
    fight->RunPhase(2);
    ASSERT_NE(fight->if7Action, nullptr);
    EXPECT_EQ(fight->if7Action->GetBattleRow(), 0);  // the battle is set up (no opponent id: row 0)
    EXPECT_EQ(record->health, 1400);
    EXPECT_EQ(record->maxHealth, 1400);
    EXPECT_EQ(record->meter, 0);
    // Stands for the wear of the fight: neither the 3 nor the empty heat may show up in the record
    // after Shutdown.
    record->health = 3;
    record->heat = 0.0f;
    EXPECT_EQ(fight->GetLoseNextPhase(), 22) << "a loss ends like a win";
    fight->RunPhase(22);
    EXPECT_EQ(fight->m_requestedPhase, 0);
    fight->Shutdown();
    EXPECT_EQ(record->health, 320);
    EXPECT_EQ(record->maxHealth, 600);
    EXPECT_EQ(record->heat, 45.0f);
    EXPECT_EQ(record->maxHeat, 300.0f);
    EXPECT_EQ(record->heatBonusBits, 0x15u);
    EXPECT_EQ(record->meter, 777);
    EXPECT_EQ(fight->if7Action, nullptr);
}

TEST_F(SideKindGame, TheIF7StartDelayRunsDownOnlyWithoutAFadeInPhase13AndOnEveryFrameOf17) {
    auto* fight = Make<CMissionMacroIF7Battle>(412);
    ASSERT_NE(fight, nullptr);
    ScreenFadeReset();
    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    fight->RunPhase(13);
    // The delay begins at 60 and phase 13 holds it there while the fade runs. Without a fade phase
    // 13 takes it to 59, and phase 17 then takes it to 58 although a new fade has been started.
    EXPECT_EQ(fight->startDelay, 60);
    ScreenFadeReset();
    fight->RunPhase(13);
    EXPECT_EQ(fight->startDelay, 59);
    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    fight->RunPhase(17);
    EXPECT_EQ(fight->startDelay, 58);
    ScreenFadeReset();
}

// Once started, the IF7 game runs its opening banner; when that has run its course the fight is handed over.
TEST_F(SideKindGame, TheStartedIF7GameHandsTheFightOverOnceItsOpeningHasRun) {
    auto* fight = Make<CMissionMacroIF7Battle>(412);
    ASSERT_NE(fight, nullptr);
    GetMissionVal()->handOver = 1;
    fight->RunPhase(2);
    ASSERT_NE(fight->if7Action, nullptr);
    // Skips the start delay, which would otherwise use up 60 frames before the game could start.
    fight->startDelay = 0;
    MissionGlobals().battleWordE = 1;
    // With -1 as the mark for no request, the loop below can see the moment phase 17 asks for
    // phase 0.
    fight->m_requestedPhase = -1;
    fight->RunPhase(17);
    ASSERT_TRUE(fight->if7Action->IsStarted());
    CActionBase* gauges = GetActionById(kIF7GaugeManagerActionId);
    ASSERT_NE(gauges, nullptr);
    int32_t frames = 0;
    // The limit of 120 turns a hand-over that never comes into a failed check instead of an
    // endless loop. The gauges are updated before the phase, so the phase looks at the opening as
    // it stands in the same frame. The count includes the frame that hands over: a request made in
    // the first pass would give frames == 1.
    for (; frames < 120 && fight->m_requestedPhase == -1; ++frames) {
        gauges->Update();
        fight->RunPhase(17);
    }
    EXPECT_EQ(fight->m_requestedPhase, 0) << "handed over after " << frames << " frames";
    EXPECT_EQ(frames, kIF7FinishFrames);
    MissionGlobals().battleWordE = 0;
    fight->Shutdown();
    mission.reset();
}

// Without an opening heat action the IF7 game waits for the fight's sounds, its reactive meshes and the
// battle's start word before it starts.
TEST_F(SideKindGame, TheIF7GameStartsOnlyOnceItsSoundsMeshesAndTheBattleStartAreIn) {
    struct Case {
        int32_t meshesLoading;
        int32_t battleWordE;
        bool started;
    };
    // The first row holds the start back by the loading meshes, the second by the missing start
    // word; only the third meets both conditions.
    const Case cases[] = {{1, 1, false}, {0, 0, false}, {0, 1, true}};
    for (const Case& c : cases) {
        auto* fight = Make<CMissionMacroIF7Battle>(412);
        ASSERT_NE(fight, nullptr);
        GetMissionVal()->handOver = 1;
        fight->RunPhase(2);
        ASSERT_NE(fight->if7Action, nullptr);
        // With no delay left, the countdown cannot be the reason a game has not started.
        fight->startDelay = 0;
        g_RObjMeshesLoading = c.meshesLoading;
        MissionGlobals().battleWordE = c.battleWordE;
        fight->RunPhase(17);
        EXPECT_EQ(fight->if7Action->IsStarted(), c.started) << c.meshesLoading << " " << c.battleWordE;
        // Both globals are cleared before the next round, so its mission is made and set up
        // without values left from this case.
        g_RObjMeshesLoading = 0;
        MissionGlobals().battleWordE = 0;
        fight->Shutdown();
        mission.reset();
    }
}

// Every fight of a challenge counts as a battle started unless its scenario's parameter 28 is 0, as any
// battle does, yet only the first fight keeps a return point.
TEST_F(SideKindGame, EveryUltimateFightCountsAsABattleStartedButOnlyTheFirstPushes) {
    struct Case {
        int32_t param28;
        int32_t counted;
    };
    for (const Case c : {Case{1, 5}, Case{0, 0}}) {
        CScenarioManager::Scenario challenge;
        challenge.ints[28] = c.param28;
        scenarios->m_groups = {CScenarioManager::Group{5, 0, {challenge}}};
        // The scenario id carries the group number above its low 16 bits: 5 << 16 is 0x50000,
        // which selects the group installed above.
        scenarios->m_currentScenario = 0x50000;
        ResetUltimateFights();
        SetUltimateFightCount(5);
        g_missionStack->Reset();
        const int16_t before = g_missionStack->Top();
        // The tally is compared as a difference, so the check does not depend on what the save
        // data already holds.
        const int32_t tally = save->GetTally(game_data::kTallyBattleStarts);
        for (int32_t fight = 0; fight < 5; ++fight) {
            auto* m = Make<CMissionMacroUltimateBattle>(409);
            ASSERT_NE(m, nullptr);
            m->Start();
            EXPECT_EQ(g_missionStack->Top(), before + 1) << c.param28 << " fight " << fight;
            // Moved on by hand because this test never runs phase 22, which advances the index
            // when a fight hands on to the next. Start pushes a return point at index 0 and leaves
            // the stack alone at 1 to 4.
            ++ultimateFightIndex;
            mission.reset();
        }
        EXPECT_EQ(save->GetTally(game_data::kTallyBattleStarts) - tally, c.counted) << c.param28;
    }
    g_missionStack->Reset();
    scenarios->m_groups.clear();
}

TEST_F(SideKindGame, AFiveFightUltimateChallengeHandsOnFourTimesAndThenReturns) {
    SetUltimateFightCount(5);
    g_missionStack->Reset();
    const int16_t before = g_missionStack->Top();
    int32_t handedOn = 0;
    for (int32_t fight = 0; fight < 5; ++fight) {
        auto* m = Make<CMissionMacroUltimateBattle>(409);
        ASSERT_NE(m, nullptr);
        m->Start();
        EXPECT_EQ(g_missionStack->Top(), before + 1) << "only the first fight pushes, fight " << fight;
        Manager().m_requestedType = -1;
        EXPECT_EQ(m->GetWinNextPhase(), 22);
        m->RunPhase(22);
        // Fights 0 to 3 hand on at once and request phase 0, moving the index from 0 to 4. Fight 4
        // is the last of the five and goes by way of the result screen.
        if (fight < 4) {
            EXPECT_EQ(m->m_requestedPhase, 0);
            ++handedOn;
        } else {
            // Holds in two cases: there is no result screen, or there is one and phase 22 has not
            // requested anything yet.
            EXPECT_TRUE(dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId)) == nullptr ||
                        m->m_requestedPhase == -1)
                << "the last fight waits for the result screen";
            // Destroying the screen stands for the player leaving it. The request is then set back
            // to -1, so the 0 checked below must come from the second run of phase 22.
            if (CActionBase* screen = GetActionById(kUltimateResultActionId)) actions->DestroyAction(screen);
            m->m_requestedPhase = -1;
            m->RunPhase(22);
            EXPECT_EQ(m->m_requestedPhase, 0);
        }
    }
    EXPECT_EQ(handedOn, 4);
    // The last fight does not advance the index: four hand-ons leave it at 4.
    EXPECT_EQ(ultimateFightIndex, 4);
    EXPECT_EQ(g_missionStack->Top(), before) << "the last fight pops what the first pushed";
}

TEST_F(SideKindGame, ASurvivalWinAsksWhetherToFinishUnlessItWasTheBoss) {
    // The story data's boss group: its first flag stands for the fight against the run's final opponent.
    int32_t group = -1, bit = -1;
    ASSERT_TRUE(CScenarioState::FindGroupByName(CMissionMacroSurvivalBattle::kBossFlagGroupName, &group, &bit));
    auto* fight = Make<CMissionMacroSurvivalBattle>(413);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->bossFlagGroup, group);
    EXPECT_EQ(fight->bossFlagBit, bit);
    EXPECT_FALSE(fight->IsBossFight());
    // With the boss flag clear, a win leads to 47, the reward phase; with the flag set it leads to
    // 44 instead.
    EXPECT_EQ(fight->GetWinNextPhase(), 47);
    CScenarioState::SetFlag(group, bit, true);
    EXPECT_TRUE(fight->IsBossFight());
    EXPECT_EQ(fight->GetWinNextPhase(), 44) << "the boss win skips the reward and the question";
    CScenarioState::SetFlag(group, bit, false);
    for (const int32_t answer : {0, 1}) {
        // Phase 43 acts on the stored answer: 1 goes on with the run through phase 22, 0 finishes
        // it through phase 44.
        fight->finishAnswer = answer;
        fight->RunPhase(43);
        EXPECT_EQ(fight->m_requestedPhase, answer != 0 ? 22 : 44) << answer;
    }
    // A story whose data has no boss group: the fight is never the boss's.
    mission.reset();
    // The fight looks its boss group up while it is being made, so the story without that group
    // has to be installed before the next Make. The group then stays -1, and a win takes the
    // ordinary way through 47.
    zelk_test::ScenarioStateDesc without = zelk_test::plain_story_state();
    std::erase_if(without.groups, [](const zelk_test::ScenarioStateDesc::Group& g) {
        return g.name == CMissionMacroSurvivalBattle::kBossFlagGroupName;
    });
    ASSERT_TRUE(story.Install(without));
    fight = Make<CMissionMacroSurvivalBattle>(413);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->bossFlagGroup, -1);
    EXPECT_FALSE(fight->IsBossFight()) << "an unknown boss group tests false";
    EXPECT_EQ(fight->GetWinNextPhase(), 47);
}

// The boss won ends the run whatever the finish answer holds: the field's talks are free again.
TEST_F(SideKindGame, ASurvivalBossWinEndsTheRun) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    int32_t group = -1, bit = -1;
    ASSERT_TRUE(CScenarioState::FindGroupByName(CMissionMacroSurvivalBattle::kBossFlagGroupName, &group, &bit));
    struct Case {
        bool boss;
        int32_t talkLockAfter;
    };
    // With the same answer of 1, the boss win clears the lock from 7 to 0 and the ordinary win
    // keeps it at 7, so the difference comes from the flag alone.
    for (const Case c : {Case{true, 0}, Case{false, 7}}) {
        CScenarioState::SetFlag(group, bit, c.boss ? 1 : 0);
        talk->talkLockSpeaker = 7;
        auto* fight = Make<CMissionMacroSurvivalBattle>(413);
        ASSERT_NE(fight, nullptr);
        fight->finishAnswer = 1;  // the question was never asked or answered "go on"
        fight->FinishWin();
        EXPECT_EQ(talk->talkLockSpeaker, c.talkLockAfter) << c.boss;
        mission.reset();
    }
    CScenarioState::SetFlag(group, bit, 0);
}

// A survival run talks in talk mode 1 while its stretch runs; ending the run frees the field's talks from
// the run's exclusive talk, going on with the run keeps it.
TEST_F(SideKindGame, ASurvivalRunTalksInItsOwnModeAndItsEndFreesTheExclusiveTalk) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    auto* stretch = Make<CMissionMacroSurvivalBattleAdventure>(305);
    ASSERT_NE(stretch, nullptr);
    stretch->Start();
    EXPECT_EQ(talk->talkMode, 1);
    stretch->Shutdown();
    EXPECT_EQ(talk->talkMode, 0);
    mission.reset();
    for (const int32_t answer : {1, 0}) {
        // Set again for each answer, so that each round starts from a held lock and a 0 afterwards
        // can only come from this round's FinishWin.
        talk->talkLockSpeaker = 7;
        auto* fight = Make<CMissionMacroSurvivalBattle>(413);
        ASSERT_NE(fight, nullptr);
        fight->finishAnswer = answer;
        fight->FinishWin();
        EXPECT_EQ(talk->talkLockSpeaker, answer != 0 ? 7 : 0) << answer;
        mission.reset();
    }
}

// Quitting a survival run marks the extra as interrupted in the game data's story flags.
TEST_F(SideKindGame, QuittingASurvivalRunMarksTheExtraInterrupted) {
    auto* stretch = Make<CMissionMacroSurvivalBattleAdventure>(305);
    ASSERT_NE(stretch, nullptr);
    // The flag must start clear, or the 1 found afterwards would say nothing about Finish.
    ASSERT_EQ(CScenarioState::IsFlagSetByName(kExtraInterruptedFlagName), 0);
    stretch->Finish(true);
    EXPECT_EQ(CScenarioState::IsFlagSetByName(kExtraInterruptedFlagName), 1);
    int32_t group = -1, bit = -1;
    ASSERT_TRUE(CScenarioState::FindFlagByName(kExtraInterruptedFlagName, &group, &bit));
    // Reading the flag by group and bit must agree with reading it by name.
    EXPECT_EQ(CScenarioState::TestFlag(group, bit, 1), 1);
}

// Each free stretch of a survival run settles the run's flags as a won fight does: the marks of the last fight
// and its fight flag are cleared, and the run flag is raised when the running mission is an adventure (a battle
// leaves it).
TEST_F(SideKindGame, ASurvivalStretchSettlesTheRunsFlagsByTheRunningMissionsKind) {
    CMission* running = GetCurrentMission();
    ASSERT_NE(running, nullptr);
    // The running mission belongs to the fixture and its attributes are edited in place below, so
    // they are kept here and put back at the end.
    const uint32_t attributes = running->m_desc.attributes;
    struct Case {
        uint32_t attributes;
        int32_t flagBefore, flagAfter;
    };
    // The flag is raised only for an adventure that is not also a battle. In the other rows it
    // keeps its earlier value, as the last one shows: with both attributes set, 0 stays 0.
    const Case kCases[] = {
        {MISSION_ATTR_ADVENTURE, 0, 1},
        {MISSION_ATTR_ADVENTURE, 1, 1},
        {MISSION_ATTR_BATTLE, 0, 0},
        {MISSION_ATTR_BATTLE, 1, 1},
        {MISSION_ATTR_ADVENTURE | MISSION_ATTR_BATTLE, 0, 0},
    };
    auto* stretch = Make<CMissionMacroSurvivalBattleAdventure>(305);
    ASSERT_NE(stretch, nullptr);
    stretch->StoreResumeData();  // the run's first stretch brings the survival manager
    auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId));
    ASSERT_NE(survival, nullptr);
    for (const Case& c : kCases) {
        running->m_desc.attributes = c.attributes;
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, c.flagBefore);
        // Marks the manager as if a fight had been both won and lost and another begun, so that
        // the zeros checked below must come from StoreResumeData.
        survival->battleWon = 1;
        survival->defeated = 1;
        survival->OnFightStart();  // the last fight of the run
        stretch->StoreResumeData();
        // Folded to 0 or 1, so the comparison holds whatever nonzero value a set flag returns.
        EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1) != 0 ? 1 : 0, c.flagAfter)
            << c.attributes << " " << c.flagBefore;
        EXPECT_EQ(survival->battleWon, 0) << c.attributes << " " << c.flagBefore;
        EXPECT_EQ(survival->defeated, 0) << c.attributes << " " << c.flagBefore;
        EXPECT_EQ(survival->fightFlag, 0) << c.attributes << " " << c.flagBefore;
    }
    running->m_desc.attributes = attributes;
    CScenarioState::SetNamedFlag(kSurvivalRunFlag, 0);
}

TEST_F(SideKindGame, ASurvivalRewardIsGivenShownForTwoSecondsAndThenTheScreenFades) {
    auto* fight = Make<CMissionMacroSurvivalBattle>(413);
    ASSERT_NE(fight, nullptr);
    const int32_t before = CountItemInList(0, 19);
    fight->RunPhase(47);
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_item, 19) << "without a survival manager the reward is item 19";
    EXPECT_EQ(CountItemInList(0, 19), before + 1);
    EXPECT_EQ(fight->m_requestedPhase, 48);
    fight->RunPhase(48);
    EXPECT_EQ(fight->rewardCountdown, 120) << "the countdown waits for the window's layout";
    // Until the layout is ready the countdown stays at 120. From here each run of phase 48 takes
    // one off, and the 120th closes the window; at 60 frames a second that is the two seconds in
    // the test's name.
    window->m_layoutReady = true;
    for (int i = 0; i < 120; ++i) fight->RunPhase(48);
    EXPECT_EQ(fight->rewardClosed, 1);
    EXPECT_TRUE(window->m_closing);
    // Phase 48 moves on only once the window is gone, so it is removed by hand. The fade is reset
    // first so that the target of 1.0 checked below comes from this run of the phase.
    window->DestroyNow();
    ScreenFadeReset();
    fight->RunPhase(48);
    EXPECT_EQ(fight->m_requestedPhase, 49);
    EXPECT_EQ(g_ScreenFade.target, 1.0f) << "the screen fades out once the window is gone";
}

TEST_F(SideKindGame, TheVoiceTalkAdventureHoldsTheSpecialFacesWhileItExists) {
    EXPECT_EQ(g_voiceTalkActive, 0);
    auto* talk = Make<CMissionMacroVoiceTalk>(307);
    ASSERT_NE(talk, nullptr);
    // The flag is already up although neither Start nor a phase has run, and deleting the mission
    // is enough to lower it again.
    EXPECT_EQ(g_voiceTalkActive, 1);
    EXPECT_EQ(VoiceTalkMacroRunning, 1);
    mission.reset();
    EXPECT_EQ(g_voiceTalkActive, 0);
}

}  // namespace

namespace {

// An ultimate table of one challenge row, as the scenario manager holds it once loaded.
class UltimateTableFixture {
public:
    // The table is converted in place and its records point into bytes, so that string must stay
    // unchanged while the table is in use. The scenario manager gets a pointer to the table
    // member, which ties the slot to this object: it must not be copied or moved and has to
    // outlive the phases that read it.
    explicit UltimateTableFixture(const zelk_test::UltimateRow& row) : bytes(zelk_test::write_ultimate_table({row})) {
        uint32_t count = 0;
        ok = ConvertUltimateTable(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), nullptr, 0, &count);
        table.records = reinterpret_cast<const UltimateRecord*>(bytes.data());
        table.count = count;
        if (g_pScenarioManager != nullptr) g_pScenarioManager->ready_files[4] = &table;
    }
    // The slot is emptied before the table goes away, so the manager keeps no dangling pointer.
    // The records belong to the string, so the table gives them up before its own destructor runs.
    ~UltimateTableFixture() {
        if (g_pScenarioManager != nullptr) g_pScenarioManager->ready_files[4] = nullptr;
        table.records = nullptr;
    }
    std::string bytes;
    // A constructor cannot use the ASSERT macros, so the result of the conversion is kept here for
    // the test to check.
    bool ok = false;
    CFileUltimate table{"ultimate.bin", 0u, 0u, 0};
};

TEST_F(SideKindGame, AnUltimateFightHealsByTheChallengesShareOfTheMaximumHealthNeverBeyondIt) {
    struct Case {
        bool table;
        int32_t percent;
        uint16_t before;
        uint16_t after;
    };
    // The heal is the given percentage of the 1000 maximum: 500 + 250 gives 750, 900 + 250 would
    // be 1150 and stops at 1000, and 100 + 330 gives 430. Without a table the 50 is never written
    // to a row, and the health stays at 300.
    for (const Case c : {Case{true, 25, 500, 750}, Case{true, 25, 900, 1000}, Case{true, 33, 100, 430},
                         Case{false, 50, 300, 300}}) {
        zelk_test::UltimateRow row;
        row.recoveryPercent = c.percent;
        std::unique_ptr<UltimateTableFixture> table;
        if (c.table) {
            table = std::make_unique<UltimateTableFixture>(row);
            ASSERT_TRUE(table->ok);
        }
        CProtagonistRecord* record = save->GetProtagonistRecord(4);
        ASSERT_NE(record, nullptr);
        record->maxHealth = 1000;
        record->health = c.before;
        auto* fight = Make<CMissionMacroUltimateBattle>(409);
        ASSERT_NE(fight, nullptr);
        GetMissionVal()->handOver = 1;
        fight->RunPhase(2);
        EXPECT_EQ(fight->m_requestedPhase, 3);
        EXPECT_EQ(record->health, c.after) << c.percent << " " << c.before;
        EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 0) << "no tutorial row";
        // The mission is deleted before the table, which leaves its slot at the end of the round.
        mission.reset();
    }
}

TEST_F(SideKindGame, AnUltimateFightOnATutorialRowRunsTheTutorialUntilItsShutdown) {
    zelk_test::UltimateRow row;
    // This value makes the row a tutorial row: phase 2 then raises flag 638 and creates the
    // tutorial action, and Shutdown must undo both.
    row.missionValue = 1;
    UltimateTableFixture table(row);
    ASSERT_TRUE(table.ok);
    auto* fight = Make<CMissionMacroUltimateBattle>(409);
    ASSERT_NE(fight, nullptr);
    GetMissionVal()->handOver = 1;
    fight->RunPhase(2);
    EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 1);
    EXPECT_NE(GetActionById(kTutorialActionId), nullptr);
    fight->Shutdown();
    EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 0);
    EXPECT_EQ(GetActionById(kTutorialActionId), nullptr);
}

TEST_F(SideKindGame, AnUltimateFightStartsFromAnEmptySpawnTableOnTheStacksFightStage) {
    CScenarioManager::Scenario s;
    // This 6 is the stage id expected from the mission stack at the end, reached through the
    // scenario id set on both the manager and the stack.
    s.ints[11] = 6;
    scenarios->m_groups.push_back(CScenarioManager::Group{7, 0, {s}});
    scenarios->m_currentScenario = 7u << 16;
    CMissionStack::SetScenarioId(7u << 16);
    auto* fight = Make<CMissionMacroUltimateBattle>(409);
    ASSERT_NE(fight, nullptr);
    fight->RequestAction(kDisposeManagerActionId, kNoActionId);
    auto* placement = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    ASSERT_NE(placement, nullptr);
    // The first run of phase 2 finds no hand-over and must leave the old record alone; only the
    // second run, with handOver at 1, may empty the table.
    GetMissionVal()->handOver = 0;
    placement->CreateSnapshotStore();
    ASSERT_NE(placement->snapshotStore, nullptr);
    placement->snapshotStore[0].use_state = 0;  // a fighter of the fight before
    fight->RunPhase(2);
    EXPECT_EQ(placement->snapshotStore[0].use_state, 0) << "waits for the hand-over";
    GetMissionVal()->handOver = 1;
    fight->RunPhase(2);
    ASSERT_NE(placement->snapshotStore, nullptr);
    // An empty record carries 255 in use_state, so the 0 planted in the first one must be gone as
    // well.
    for (uint32_t i = 0; i < kDisposeSnapshotRecords; ++i) EXPECT_EQ(placement->snapshotStore[i].use_state, 255) << i;
    EXPECT_EQ(CMissionStack::GetStageId(), 6);
    fight->Shutdown();
    EXPECT_EQ(placement->snapshotStore, nullptr);
}

TEST_F(SideKindGame, ALostMasterFightMarksTheLessonFailed) {
    auto* fight = Make<CMissionMacroMasterBattle>(408);
    ASSERT_NE(fight, nullptr);
    fight->RequestAction(kTutorialActionId, kNoActionId);
    CActionTutorial* lesson = FindTutorialWindow();
    ASSERT_NE(lesson, nullptr);
    // Losing has to leave the lesson failed and not just unfinished, so both readings are checked:
    // NotFailed gives 0 and IsSucceeded gives false.
    fight->OnLoseEffect();
    EXPECT_EQ(lesson->NotFailed(), 0);
    EXPECT_EQ(lesson->IsSucceeded(), false);
}

}  // namespace
