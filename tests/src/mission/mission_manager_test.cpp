#include <gtest/gtest.h>

#include <memory>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

#include "src/action/action_home_window.h"
#include "src/app/shell_facade.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/hud/start_caption.h"
#include "src/input_device_manager.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/msg/ccc.h"
#include "src/mission/mission_desc.h"
#include "src/mission/mission_imp_base.h"
#include "src/mission/mission_kinds.h"
#include "tests/src/mission/mission_fixture.h"

namespace {

TEST(MissionDescTable, FindsTheFirstRowOfATypeAndNothingForCodesWithoutARow) {
    for (int32_t missing : {109, 206, -1, 0, 1001}) EXPECT_EQ(FindMissionDesc(MissionDescList, missing), nullptr) << missing;
    const SMissionDesc* row156 = FindMissionDesc(MissionDescList, 156);
    ASSERT_NE(row156, nullptr);
    EXPECT_EQ(row156[-1].type, 129);
    EXPECT_EQ(row156[1].type, 131);
    EXPECT_EQ(FindMissionDesc(SMissionDescList{MissionDescTable, 0}, 101), nullptr);
}

TEST(MissionDescTable, EveryRowHasOneCategoryBitAndAClass) {
    for (int32_t i = 0; i < MissionDescList.count; ++i) {
        const SMissionDesc& row = MissionDescList.rows[i];
        const uint32_t bits = row.attributes;
        EXPECT_EQ(bits & (bits - 1), 0u) << row.type;
        EXPECT_EQ(bits & 0x07FFFFFFu, 0u) << row.type;
        CMission* mission = CreateMission(&row);
        ASSERT_NE(mission, nullptr) << row.type;
        EXPECT_EQ(mission->m_desc.type, row.type);
        delete mission;
    }
    SMissionDesc other{};
    for (int32_t code : {-5, 0, 109, 1001}) {
        other.type = code;
        EXPECT_EQ(CreateMission(&other), nullptr) << code;
    }
}

TEST(MissionDescTable, SharedClassesTellTheirRowsApartAndExtrasStartNull) {
    int32_t stages[3];
    for (int32_t i = 0; i < 3; ++i) {
        CMission* m = CreateMission(FindMissionDesc(MissionDescList, 201 + i));
        ASSERT_NE(dynamic_cast<CMissionMacroMini01Cabaret*>(m), nullptr);
        stages[i] = m->m_desc.stageId;
        delete m;
    }
    EXPECT_EQ(stages[0], 15);
    EXPECT_EQ(stages[1], 16);
    EXPECT_EQ(stages[2], 2);
    CMission* boat = CreateMission(FindMissionDesc(MissionDescList, 299));
    ASSERT_NE(dynamic_cast<CMissionMacroMini32BoatChaseUltimate*>(boat), nullptr);
    EXPECT_EQ(static_cast<CMissionMacroMini32BoatChaseUltimate*>(boat)->endCountdown, 0);
    EXPECT_EQ(static_cast<CMissionMacroMini32BoatChaseUltimate*>(boat)->succeeded, 0);
    delete boat;
    CMission* sheet = CreateMission(FindMissionDesc(MissionDescList, 102));
    ASSERT_NE(dynamic_cast<CMissionMacroOneShot*>(sheet), nullptr);
    EXPECT_EQ(static_cast<CMissionMacroOneShot*>(sheet)->m_actionId, 94);
    delete sheet;
    CMission* box = CreateMission(FindMissionDesc(MissionDescList, 112));
    EXPECT_EQ(static_cast<CMissionMacroOneShot*>(box)->m_actionId, kNoActionId);
    delete box;
}

TEST_F(MissionGame, TheBootstrapMissionRunsWithTheHandOverRaisedAndNoCategory) {
    CMission* boot = Manager().m_mainMission;
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->m_state, eMissionRunning);
    EXPECT_EQ(boot->m_desc.type, -1);
    EXPECT_EQ(GetMissionVal()->handOver, 1);
    for (auto bit : {IsMissionFlagBit27, IsMissionFlagBit28, IsMissionFlagBit29, IsMissionFlagBit30, IsMissionFlagBit31})
        EXPECT_EQ(bit(), 0);
    EXPECT_FALSE(IsWorldMission());
}

// The manager keeps the platform-service pointer: the shell's query answers it, null without a manager.
TEST_F(MissionGame, TheShellsInstallServiceIsTheManagersPointer) {
    EXPECT_EQ(Manager().m_installService, nullptr);
    EXPECT_EQ(GetInstallService(), nullptr);
    int service = 0;
    Manager().m_installService = &service;
    EXPECT_EQ(GetInstallService(), &service);
    Manager().Step();
    EXPECT_EQ(Manager().m_installService, &service);
    Manager().m_installService = nullptr;
    ShutdownMissions();
    DestroyMissionManager();
    EXPECT_EQ(GetInstallService(), nullptr);
    CreateMissionManager();
}

// With the heap category stack full the manager's creation cannot push its category, and it pops none
// of its caller's either.
TEST_F(MissionGame, CreationWithTheCategoryStackFullLeavesTheCallersCategories) {
    ShutdownMissions();
    DestroyMissionManager();
    const uint32_t base = vqd::g_heap_category_stack.top;
    while (vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0) == 0) {
    }
    const uint32_t full = vqd::g_heap_category_stack.top;
    CreateMissionManager();
    const uint32_t after = vqd::g_heap_category_stack.top;
    const int32_t current = vqd::heap_current_category();
    while (vqd::g_heap_category_stack.top > base) vqd::heap_pop_category();
    ASSERT_NE(g_pMissionManager, nullptr);
    EXPECT_EQ(after, full);
    EXPECT_EQ(current, vqd::eHEAP_CATEGORY_STAGE);
}

// So does the making of a mission of any kind.
TEST_F(MissionGame, AMissionMadeWithTheCategoryStackFullLeavesTheCallersCategories) {
    const uint32_t base = vqd::g_heap_category_stack.top;
    while (vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0) == 0) {
    }
    const uint32_t full = vqd::g_heap_category_stack.top;
    std::unique_ptr<CMission> mission(CreateMission(FindMissionDesc(MissionDescList, 106)));
    const uint32_t after = vqd::g_heap_category_stack.top;
    const int32_t current = vqd::heap_current_category();
    while (vqd::g_heap_category_stack.top > base) vqd::heap_pop_category();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(after, full);
    EXPECT_EQ(current, vqd::eHEAP_CATEGORY_STAGE);
}

TEST_F(MissionGame, ARequestIsAcceptedWhileIdleRefusedWhileTheSwitchRunsAndIgnoredWhileTheMainMissionStops) {
    EXPECT_TRUE(Manager().RequestMission(124));
    EXPECT_EQ(Manager().m_switchState, 1);
    EXPECT_FALSE(Manager().RequestMission(104));
    Manager().Step();
    EXPECT_EQ(Manager().m_switchState, 2);
    EXPECT_FALSE(Manager().RequestMission(104));
    EXPECT_FALSE(CanRequestMission());
    Manager().Step();
    EXPECT_EQ(Manager().m_switchState, 3);
    EXPECT_EQ(Manager().m_mainMission->m_state, eMissionStopping);
    // Dropped while the main mission is stopping: the answer says so and nothing is stored.
    EXPECT_FALSE(Manager().RequestMission(104));
    EXPECT_EQ(Manager().m_requestedType, 124);
    EXPECT_GT(StepUntilIdle(), 0);
    EXPECT_EQ(Manager().m_currentType, 124);
    EXPECT_NE(dynamic_cast<CMissionSoftwareReset*>(Manager().m_mainMission), nullptr);
}

TEST_F(MissionGame, ARequestForATypeWithoutARowIsRefusedRatherThanReportedAsAccepted) {
    EXPECT_FALSE(Manager().RequestMission(109));
    EXPECT_EQ(Manager().m_switchState, 0);
    EXPECT_TRUE(CanRequestMission());
}

TEST_F(MissionGame, TheFirstRequestWaitsForTheScenarioDataThenSwitchesThroughThePhasesOfBothMissions) {
    scenarios->m_dataLoaded = false;
    RequestStartMission(-1);
    EXPECT_EQ(GetMissionVal()->afterResetType, 102);
    Manager().Step();
    Manager().Step();
    EXPECT_EQ(Manager().m_switchState, 1);
    EXPECT_EQ(Manager().m_firstRequestDone, 0);
    scenarios->m_dataLoaded = true;
    Manager().Step();
    EXPECT_EQ(Manager().m_firstRequestDone, 1);
    EXPECT_EQ(scenarios->m_indexSelections, std::vector<int32_t>{142});
    ASSERT_GT(StepUntilIdle(), 0);
    auto* check = dynamic_cast<CMissionMacroHddCheck*>(Manager().m_mainMission);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(Manager().m_currentType, 142);
    EXPECT_EQ(check->m_state, eMissionRunning);
    EXPECT_EQ(check->m_phase, CMissionMacroHddCheck::kRunningPhase);
    // The boot chain goes on without a second wait: the pass-through hands over the scenario's next type.
    scenarios->m_nextTypes[scenarios->m_currentScenario] = 129;
    Manager().Step();
    EXPECT_EQ(Manager().m_requestedType, 129);
    ASSERT_GT(StepUntilIdle(), 0);
    EXPECT_EQ(Manager().m_currentType, 129);
    EXPECT_EQ(scenarios->m_indexSelections.size(), 1u);
}

// A boot whose story file could not be read holds before the first mission: a story started then would keep
// its flags where no save holds them. The file read later lets the boot go on.
TEST_F(MissionGame, TheFirstRequestWaitsForALoadedStoryFile) {
    CScenarioState::Destroy();
    CScenarioState::Create();  // no file manager here: the story file's read fails at once
    ASSERT_NE(CScenarioState::Get(), nullptr);
    ASSERT_TRUE(CScenarioState::Get()->file->IsLoaded());
    RequestStartMission(-1);
    for (int32_t i = 0; i < 5; ++i) Manager().Step();
    EXPECT_EQ(Manager().m_switchState, 1);
    EXPECT_EQ(Manager().m_firstRequestDone, 0);
    EXPECT_TRUE(scenarios->m_indexSelections.empty());
    ASSERT_TRUE(story.Install());
    Manager().Step();
    EXPECT_EQ(Manager().m_firstRequestDone, 1);
    EXPECT_EQ(scenarios->m_indexSelections, std::vector<int32_t>{142});
}

TEST_F(MissionGame, ListenersHearTheSwitchEventsInOrderWithTheSwitchRecord) {
    std::vector<int32_t> heard;
    const IMissionParam* seen = nullptr;
    CMissionCallBackListener listener(5, "test");
    for (int32_t e = 0; e < kMissionEventCount; ++e)
        listener.Bind(e, CMissionCallBackListener::Handler([&, e](const IMissionParam* p) {
            heard.push_back(e);
            seen = p;
        }));
    Manager().RequestMission(124);
    StepUntilIdle();
    Manager().Step();
    EXPECT_EQ(heard, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(seen, Manager().m_param);
}

TEST_F(MissionGame, PlayTimeGrowsByTheFrameStepAndStopsAtTheCap) {
    struct Case {
        uint32_t before, speed, after;
    };
    const Case cases[] = {
        {0, 1, 1}, {10, 0, 11}, {10, 3, 13}, {215999939u, 5, 215999940u}, {215999940u, 1, 215999940u}, {215999941u, 1, 215999941u},
    };
    for (const Case& c : cases) {
        save->m_playTime = c.before;
        actions->m_gameSpeed = c.speed;
        Manager().Step();
        EXPECT_EQ(save->m_playTime, c.after) << c.before << " + " << c.speed;
    }
}

TEST_F(MissionGame, TheGameModeHaltStopsTheWholeStep) {
    actions->m_gameMode = 19;
    save->m_playTime = 0;
    Manager().RequestMission(124);
    Manager().Step();
    EXPECT_EQ(save->m_playTime, 0u);
    EXPECT_EQ(Manager().m_switchState, 1);
    OnSystemResetRequest();
    actions->m_gameMode = 0;
}

TEST_F(MissionGame, TheSystemResetRequestsTheReturnToTitleOnlyWhileIdle) {
    OnSystemResetRequest();
    EXPECT_EQ(Manager().m_switchState, 1);
    EXPECT_EQ(Manager().m_requestedType, 124);
    Manager().m_switchState = 2;
    Manager().m_requestedType = 0;
    OnSystemResetRequest();
    EXPECT_EQ(Manager().m_requestedType, 0);
    Manager().m_switchState = 0;
}

// The manager installs its reset callback in the second holder of the input system's listener, and takes
// it out again when it goes.
TEST_F(MissionGame, TheResetCallbackSitsInTheInputSystemsSecondHolder) {
    ShutdownMissions();
    DestroyMissionManager();
    ASSERT_EQ(g_pInputDeviceManager, nullptr);
    new CActInputDeviceManager();
    CActInputDeviceManager::InputSystemListener* listener = g_pInputDeviceManager->GetSystemListener();
    ASSERT_NE(listener, nullptr);
    CreateMissionManager();
    ASSERT_NE(g_pMissionManager, nullptr);
    EXPECT_EQ(listener->GetCallback(0), nullptr);
    EXPECT_NE(listener->GetCallback(1), nullptr);
    DestroyMissionManager();
    EXPECT_EQ(listener->GetCallback(1), nullptr);
    delete g_pInputDeviceManager;
    CreateMissionManager();
}

TEST_F(MissionGame, ThePauseSituationFollowsTheMainMissionType) {
    struct Case {
        int32_t type, situation;
    };
    const Case cases[] = {{201, 5}, {204, 5}, {205, 6}, {232, 19}, {233, 19}, {231, 24}, {229, 25},
                          {235, 29}, {236, 30}, {238, 31}, {237, 25}, {299, 31}, {206, 37}, {300, 0},
                          {404, 1}, {104, 2}, {1000, 2}};
    for (const Case& c : cases) {
        Manager().m_mainMission->m_desc.type = c.type;
        EXPECT_EQ(Manager().GetPauseSituation(), c.situation) << c.type;
    }
}

TEST_F(MissionGame, ARestartRunsTheStartSequenceOfTheRunningMissionAndAWaitHasNoTimeout) {
    CMission* mission = Manager().m_mainMission;
    const float place[4] = {1, 2, 3, 0};
    EXPECT_EQ(RequestMissionRestartAt(place, 0x4000, 7), mission);
    EXPECT_EQ(CMissionStack::GetStageId(), 7);
    EXPECT_EQ(mission->m_state, 5);
    Manager().Step();  // 5: covers the screen
    EXPECT_EQ(mission->m_state, 6);
    EXPECT_NE(mission->m_stateFlags & kMissionSequenceRunning, 0u);
    Manager().Step();  // 6 -> 7
    Manager().Step();  // 7 -> 8 (no stage: nothing to wait for)
    EXPECT_EQ(mission->m_state, 8);
    for (int i = 0; i < 20; ++i) Manager().Step();
    EXPECT_EQ(mission->m_state, 8);  // waits for the stage's areas, which never come
}

// The home window holds the arrival of the start sequence until it has settled (its first frame).
TEST_F(MissionGame, TheStartSequenceWaitsForTheHomeWindowToSettle) {
    CMission* mission = Manager().m_mainMission;
    mission->m_stateFlags |= kMissionSequenceRunning;
    mission->m_state = 10;
    // The screen is covered, as the sequence has it by now.
    ScreenFadeStart(1, 1.0f, kScreenFadeDefaultPriority);
    for (int i = 0; i < 3; ++i) ScreenFadeUpdate();
    ASSERT_TRUE(ScreenFadeIsDone());
    auto* home = dynamic_cast<CActionHomeWindow*>(CreateAction(kHomeWindowActionId, GetActionById(0)));
    ASSERT_NE(home, nullptr);
    for (int i = 0; i < 3; ++i) Manager().Step();
    EXPECT_EQ(mission->m_state, 10) << "the window has not run a frame yet";
    home->Update();
    Manager().Step();
    EXPECT_EQ(mission->m_state, 11) << "the window's first frame settles it";
    home->DestroyNow();
}

TEST_F(MissionGame, AnInPlaceRestartKeepsTheWorldAndEndsRunningWithTheCountsBack) {
    CMission* mission = Manager().m_mainMission;
    g_HumansReady = 1;
    // The start caption of this game has no layout to load: without it the caption counts as ready.
    if (CActionBase* caption = GetActionById(kStartCaptionActionId)) caption->DestroyNow();
    // The world's conversation area is up, as the mission's first start left it.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->StartArea(1);
    const int32_t talkBlock = GetTalkBlockCount();
    // The scenario data moves the player to place 1, where the player stands.
    scenarios->PlacePlayerStart(1);
    ASSERT_EQ(mission->m_state, 5);
    Manager().Step();
    EXPECT_EQ(mission->m_state, 6);
    EXPECT_EQ(actions->m_hudHideCount, 1);
    EXPECT_EQ(GetTalkBlockCount(), talkBlock + 1);
    int32_t frames = 0;
    while (mission->m_state != eMissionRunning && frames < 20) {
        Manager().Step();
        ++frames;
    }
    EXPECT_EQ(mission->m_state, eMissionRunning);
    EXPECT_LE(frames, 5);  // no 60-frame countdown on this path
    EXPECT_EQ(actions->m_hudHideCount, 0);
    EXPECT_EQ(GetTalkBlockCount(), talkBlock);
    EXPECT_EQ(GetMissionVal()->restartInPlace, 0);
    EXPECT_EQ(mission->m_stateFlags & (kMissionSequenceRunning | kMissionKeepsStage), 0u);
    EXPECT_EQ(Manager().m_param->m_changes, 0u);
}

TEST(MissionWithoutManager, QueriesAnswerTheirNeutralValues) {
    ASSERT_EQ(g_pMissionManager, nullptr);
    EXPECT_EQ(RequestMissionRestart(), nullptr);
    EXPECT_TRUE(CanRequestMission());
    EXPECT_EQ(GetCurrentMission(), CurrentMissionStandIn);
    EXPECT_TRUE(IsWorldMission());
}

// A kind whose factory answer is null keeps the main mission running: the switch ends at once.
TEST_F(MissionGame, ASwitchWhoseNextMissionCannotBeBuiltLeavesTheMainMissionRunning) {
    CMission* boot = Manager().m_mainMission;
    SMissionDesc rows[1] = {};
    rows[0].type = 555;  // a row the factory has no class for
    rows[0].attributes = MISSION_ATTR_SYSTEM;
    const SMissionDescList list{rows, 1};
    Manager().m_descList = &list;
    EXPECT_TRUE(Manager().RequestMission(555));
    Manager().Step();
    EXPECT_EQ(Manager().m_switchState, 0);
    EXPECT_EQ(Manager().m_mainMission, boot);
    EXPECT_EQ(boot->m_state, eMissionRunning);
    EXPECT_TRUE(CanRequestMission());
    Manager().m_descList = &MissionDescList;
}

TEST(MissionDescTable, RowsCarryTheCategoryAndStageOfTheirType) {
    struct Case {
        int32_t type;
        uint32_t attributes;
        int32_t stage;
    };
    const Case cases[] = {{101, MISSION_ATTR_SYSTEM, -1},    {103, MISSION_ATTR_EVENT, -1},     {156, MISSION_ATTR_SYSTEM, -1},
                          {201, MISSION_ATTR_MINIGAME, 15},  {205, MISSION_ATTR_MINIGAME, 123}, {228, MISSION_ATTR_MINIGAME, 34},
                          {238, MISSION_ATTR_MINIGAME, 10},  {299, MISSION_ATTR_MINIGAME, 10},  {300, MISSION_ATTR_ADVENTURE, -1},
                          {307, MISSION_ATTR_ADVENTURE, -1}, {401, MISSION_ATTR_BATTLE, -1},    {412, MISSION_ATTR_BATTLE, 54},
                          {414, MISSION_ATTR_BATTLE, -1},    {1000, MISSION_ATTR_EVENT, -1}};
    for (const Case& c : cases) {
        const SMissionDesc* row = FindMissionDesc(MissionDescList, c.type);
        ASSERT_NE(row, nullptr) << c.type;
        EXPECT_EQ(row->attributes, c.attributes) << c.type;
        EXPECT_EQ(row->stageId, c.stage) << c.type;
    }
}

// While the switch builds the incoming mission (its second state) the outgoing one is still the active
// mission; past that state, with the hand-over raised, the incoming one is.
TEST_F(MissionGame, TheIncomingMissionBecomesActiveOnlyPastTheSwitchsSecondState) {
    CMission* outgoing = Manager().m_mainMission;
    ASSERT_TRUE(Manager().RequestMission(142));
    Manager().Step();
    ASSERT_EQ(Manager().m_switchState, 2);
    ASSERT_NE(Manager().m_nextMission, nullptr);
    ASSERT_NE(GetMissionVal()->handOver, 0);
    EXPECT_EQ(GetCurrentMission(), outgoing);
    Manager().Step();
    ASSERT_EQ(Manager().m_switchState, 3);
    EXPECT_EQ(GetCurrentMission(), Manager().m_nextMission);
}

// A restart keeps the stage (no clear request, no cover wait) only when the world stays on the same stage and
// that stage is not stage 0.
TEST_F(MissionGame, ARestartKeepsTheStageOnlyOnTheSameStageOtherThanStageZero) {
    struct Case {
        int32_t outgoing, stage;
        bool keeps;
    };
    CMission* mission = Manager().m_mainMission;
    for (const Case& c : {Case{5, 5, true}, Case{0, 0, false}, Case{5, 6, false}}) {
        mission->m_state = eMissionRunning;
        mission->m_stateFlags = 0;
        Manager().m_param->m_outgoing.stageId = c.outgoing;
        const float place[4] = {};
        ASSERT_EQ(RequestMissionRestartAt(place, 0, c.stage), mission);
        Manager().Step();
        ASSERT_EQ(mission->m_state, 6);
        EXPECT_EQ((mission->m_stateFlags & kMissionKeepsStage) != 0, c.keeps) << c.outgoing << " " << c.stage;
    }
}

// On the world path the end of the start sequence waits for a running fade, but for 60 frames at most.
TEST_F(MissionGame, TheWorldPathWaitsSixtyFramesAtMostForARunningFade) {
    CMission* mission = Manager().m_mainMission;
    if (CActionBase* caption = GetActionById(kStartCaptionActionId)) caption->DestroyNow();
    mission->m_stateFlags |= kMissionSequenceRunning;
    mission->m_state = 12;
    ScreenFadeReset();
    ScreenFadeStart(600, 1.0f, kScreenFadeDefaultPriority);
    ASSERT_TRUE(ScreenFadeIsActive());
    Manager().Step();
    ASSERT_EQ(mission->m_state, 13);
    int32_t frames = 0;
    while (mission->m_state == 13 && frames < 100) {
        Manager().Step();
        ++frames;
    }
    EXPECT_EQ(mission->m_state, eMissionRunning);
    EXPECT_EQ(frames, 61) << "60 frames of waiting, then the frame that ends the sequence";
    ScreenFadeReset();
}

// A world mission that starts with no scenario on the stack and no stage of its own goes to stage 150, which an
// empty stack takes as well; a system mission keeps no stage.
TEST_F(MissionGame, AWorldMissionWithoutAScenarioOrAStageStartsOnStage150) {
    struct Case {
        uint32_t attributes;
        int32_t stage;
    };
    for (const Case& c : {Case{MISSION_ATTR_ADVENTURE, 150}, Case{MISSION_ATTR_MINIGAME, 150}, Case{MISSION_ATTR_SYSTEM, -1}}) {
        g_missionStack->Reset();
        SMissionDesc d{};
        d.attributes = c.attributes;
        d.type = 300;
        d.stageId = -1;
        CMission mission(&d);
        SMissionDesc outgoing{};
        outgoing.type = 205;
        mission.PrepareStart(&outgoing);
        EXPECT_EQ(mission.m_desc.stageId, c.stage) << std::hex << c.attributes;
        EXPECT_EQ(CMissionStack::GetStageId(), c.stage) << std::hex << c.attributes;
        EXPECT_EQ(CMissionStack::GetMissionType(), 205);
    }
}

// With a scenario on the stack that asks to keep its state (parameter 28 is 0), a battle enters it again
// without marking a restart, while the side-game battle (412) always restarts it.
TEST_F(MissionGame, TheSideGameBattleAlwaysRestartsTheStackedScenario) {
    CScenarioManager::Scenario fight;
    fight.ints = {{28, 0}};
    scenarios->m_groups = {CScenarioManager::Group{3, 0, {fight}}};
    struct Case {
        int32_t type, restart;
    };
    for (const Case& c : {Case{401, 0}, Case{412, 1}}) {
        g_missionStack->Reset();
        CMissionStack::SetScenarioId(3u << 16);
        scenarios->m_currentScenario = 3u << 16;
        GetMissionVal()->scenarioRestart = 0;
        g_resumedFromSave = 0;
        const int32_t reentries = scenarios->m_stackedReentries;
        SMissionDesc d{};
        d.attributes = MISSION_ATTR_BATTLE;
        d.type = c.type;
        CMission mission(&d);
        mission.PrepareStart(nullptr);
        EXPECT_EQ(scenarios->m_stackedReentries, reentries + 1) << c.type;
        EXPECT_EQ(GetMissionVal()->scenarioRestart, c.restart) << c.type;
    }
}

}  // namespace
