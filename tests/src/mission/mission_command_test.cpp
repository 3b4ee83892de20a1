#include <gtest/gtest.h>

#include "src/effect/effect_confetti.h"
#include "src/effect/screen_effect_manager.h"
#include "src/light_manager/light_manager.h"
#include "tests/src/light_manager/light_manager_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_camera.h"
#include "src/camera/pre_battle_camera.h"
#include "src/entity/wall.h"
#include "src/action/action_event.h"
#include "src/action/screen_fade.h"
#include "src/menu/action_item.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_action_manager.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_param.h"
#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_flags.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/human_model_table_writer.h"
#include "src/file/file_human_model.h"
#include "src/fighter/name_key.h"
#include "src/menu/protagonist_models.h"
#include "src/costume_table.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/file/file_stage_flag.h"
#include "src/effect/weather_managers.h"
#include "tests/support/stage_flag_writer.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/sound/sound_layer_state.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/walker_generator.h"

namespace {

class MissionCommands : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        command = Manager().m_mainMission->m_command;
        ASSERT_NE(command, nullptr);
    }
    // A scenario of the fixture's group 2 with the given texts; its id.
    int32_t AddScenario(std::map<int32_t, std::string> texts, std::map<int32_t, int32_t> ints = {}) {
        CScenarioManager::Scenario s;
        s.texts = std::move(texts);
        s.ints = std::move(ints);
        if (scenarios->m_groups.empty()) scenarios->m_groups.push_back(CScenarioManager::Group{2, 0, {}});
        scenarios->m_groups[0].scenarios.push_back(s);
        return int32_t(2u << 16 | uint32_t(scenarios->m_groups[0].scenarios.size() - 1));
    }
    CMissionCommand* command = nullptr;
};

// The caption by texts takes the texture's name once into its path, and shows without a texture too (the
// arena's caption has none).
TEST_F(MissionCommands, TheCaptionByTextsLoadsItsTextureByNameAndShowsWithoutOne) {
    auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    CMission* mission = Manager().GetActiveMission();
    ASSERT_NE(mission, nullptr);
    const uint32_t saved = mission->m_desc.attributes;
    mission->m_desc.attributes |= 1u << 30;  // a battle
    ASSERT_NE(IsMissionFlagBit30(), 0);
    command->ShowCaptionByName("Round", "street01", 3);
    EXPECT_EQ(caption->GetTexturePath(), "data/2d/cse/caption/street01.dds");
    EXPECT_EQ(caption->GetText(), "Round");
    caption->Reset();
    command->ShowCaptionByName("Arena", nullptr, 0xFF01);
    EXPECT_EQ(caption->GetText(), "Arena");
    EXPECT_EQ(caption->GetTexturePath(), "");
    EXPECT_FALSE(caption->IsReady());  // opened: its layout loads
    mission->m_desc.attributes = saved;
    caption->DestroyNow();
}

TEST_F(MissionCommands, FadeScreenTakesItsColourBytesAndFadesOutOnlyForDirectionOne) {
    struct Case {
        int32_t direction;
        float target;
    };
    for (const Case& c : {Case{1, 1.0f}, Case{0, 0.0f}, Case{2, 0.0f}}) {
        ScreenFadeReset();
        command->FadeScreen(c.direction, 10.0f, 0x00332211u, 1);
        EXPECT_EQ(g_ScreenFade.target, c.target) << c.direction;
        EXPECT_EQ(g_ScreenFade.c1, 0x11);
        EXPECT_EQ(g_ScreenFade.c2, 0x22);
        EXPECT_EQ(g_ScreenFade.c3, 0x33);
    }
    // While a fade runs, a fade without force keeps the colour but starts.
    command->FadeScreen(1, 10.0f, 0x00332211u, 1);
    ASSERT_TRUE(ScreenFadeIsActive());
    command->FadeScreen(1, 20.0f, 0x00FFFFFFu, 0);
    EXPECT_EQ(g_ScreenFade.c1, 0x11);
    EXPECT_TRUE(ScreenFadeIsActive());
    EXPECT_EQ(g_ScreenFade.target, 1.0f);
}

TEST_F(MissionCommands, TheDirectionKeyReadsTheScenarioTextAndDefaultsToDown) {
    struct Case {
        const char* text;
        int32_t key;
    };
    for (const Case& c : {Case{"UP", 0x1000}, Case{"LEFT", 0x4000}, Case{"RIGHT", 0x8000}, Case{"DOWN", 0x2000}, Case{"up", 0x2000}}) {
        const int32_t id = AddScenario({{32, c.text}});
        EXPECT_EQ(CMissionCommand::GetDirectionKey(id), c.key) << c.text;
    }
    EXPECT_EQ(CMissionCommand::GetDirectionKey(-1), 0x2000);
    EXPECT_EQ(CMissionCommand::GetDirectionKey(AddScenario({})), 0x2000);
}

TEST_F(MissionCommands, TheScenarioLabelIsCopiedWithinTheDestinationOnlyAtASwitch) {
    const int32_t id = AddScenario({{32, "UP"}, {33, "a label longer than the destination"}});
    CMissionStack::SetScenarioId(uint32_t(id));
    char dest[12];
    std::memset(dest, 'x', sizeof dest);
    command->CopyScenarioLabel(dest, 8);  // no switch flagged: nothing
    EXPECT_EQ(dest[0], 'x');
    Manager().m_param->AddChange(kChangeSwitch);
    command->CopyScenarioLabel(dest, 8);
    EXPECT_STREQ(dest, "a label");
    EXPECT_EQ(dest[8], 'x');  // not a byte beyond the destination
    EXPECT_EQ(g_ControlOverrides[25], 0x1000);
}

TEST_F(MissionCommands, PushingKeepsTheEntryWhenAskedAndPoppingAnEmptyStackResetsIt) {
    g_missionStack->Reset();
    CMissionStack::SetMissionType(77);
    GetMissionVal()->keepPosition = 1;
    Manager().m_mainMission->m_desc.type = 300;
    command->PushMissionStack();
    EXPECT_EQ(GetMissionVal()->keepPosition, 0);
    EXPECT_EQ(g_missionStack->Entry(0)->missionType, 77);
    command->PushMissionStack();
    EXPECT_EQ(g_missionStack->Entry(1)->missionType, 300);
    EXPECT_EQ(command->PopMissionStack(), -1);
    EXPECT_EQ(g_missionStack->Top(), 0);
    command->PopMissionStack();
    CMissionStack::SetStageId(9);
    command->PopMissionStack();  // empty: reset
    EXPECT_EQ(CMissionStack::GetStageId(), -1);
}

// Popping the stack hands the current scenario back to the stack: an override the popped mission made current
// does not outlive it.
TEST_F(MissionCommands, PoppingTheStackLetsTheScenarioManagerFollowTheStackAgain) {
    g_missionStack->Reset();
    CMissionStack::SetScenarioId(0x00020001u);
    command->PushMissionStack();
    CMissionStack::SetScenarioId(0x00020005u);
    g_pScenarioManager->SetCurrentScenario(0x00020005);
    ASSERT_EQ(g_pScenarioManager->GetOverride(), 0x00020005);
    EXPECT_EQ(command->PopMissionStack(), 0x00020001);
    EXPECT_EQ(g_pScenarioManager->GetOverride(), -1);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x00020001u);
}

// A mission brought up from the field pushes the return point from its own start, while the field's mission
// still runs: the stack returns to the field's mission, not to the one that pushed.
TEST_F(MissionCommands, AMissionPushingFromItsStartReturnsToTheMissionThatRuns) {
    g_missionStack->Reset();
    Manager().m_mainMission->m_desc.type = 300;
    SMissionDesc desc{};
    desc.type = 401;
    CMission next(&desc);
    AttachMissionObjects(&next);
    ASSERT_NE(next.m_command, nullptr);
    next.m_command->PushMissionStack();
    EXPECT_EQ(g_missionStack->Entry(0)->missionType, 300);
}

TEST_F(MissionCommands, StackedScenarioRulesSetFlagsAtOnceOrQueueThem) {
    CScenarioManager::Scenario s;
    s.rules[18] = {{3, "", 4, 1}, {-1, "", 5, 1}, {6, "", 2, 1}};
    scenarios->m_groups.push_back(CScenarioManager::Group{5, 0, {s}});
    CMissionStack::SetScenarioId(5u << 16);
    CScenarioState::SetFlag(3, 4, false);
    CScenarioState::SetFlag(6, 2, false);
    const int32_t queued = CScenarioState::QueuedCount();
    command->ApplyStackedScenarioRules(18, 0);
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 0);
    EXPECT_EQ(CScenarioState::QueuedCount(), queued + 2);
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(6, 2, 1), 1);
    CScenarioState::SetFlag(3, 4, false);
    command->ApplyStackedScenarioRules(18, 1);
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 1);
    CScenarioState::SetFlag(3, 4, false);
    CScenarioState::SetFlag(6, 2, false);
}

TEST_F(MissionCommands, CoverAndUncoverRaiseAndLowerTheTalkBlockAndHudHide) {
    const int32_t talk = GetTalkBlockCount();
    command->CoverScreen(Manager().m_param);
    EXPECT_EQ(GetTalkBlockCount(), talk + 1);
    EXPECT_EQ(actions->m_hudHideCount, 1);
    EXPECT_EQ(g_ScreenFade.target, 1.0f);
    command->UncoverScreen(Manager().m_param);
    EXPECT_EQ(GetTalkBlockCount(), talk);
    EXPECT_EQ(actions->m_hudHideCount, 0);
}

TEST_F(MissionCommands, SnowStartsOnlyForAScenarioThatAsksForIt) {
    for (int32_t value : {0, -1, 2}) {
        scenarios->m_currentScenario = uint32_t(AddScenario({}, {{53, value}}));
        command->StartSnow();
        EXPECT_EQ(GetActionById(51) != nullptr, value == 2) << value;
        command->StopSnow();
        EXPECT_EQ(GetActionById(51), nullptr);
    }
}

TEST_F(MissionCommands, TheWorldResetClearsTheStackTheGlobalsAndTheHudHide) {
    g_missionStack->Reset();
    CMissionStack::SetStageId(4);
    g_missionStack->Push();
    GetMissionVal()->fightMode = 1;
    actions->AddHudHide(1);
    command->ResetWorldState();
    EXPECT_EQ(g_missionStack->Top(), -1);
    EXPECT_EQ(CMissionStack::GetStageId(), -1);
    EXPECT_EQ(GetMissionVal()->fightMode, 0);
    EXPECT_EQ(GetMissionVal()->resetWord, 1);
    EXPECT_EQ(actions->m_hudHideCount, 0);
}

}  // namespace

namespace {

class MissionWorldSteps : public MissionCommands {
protected:
    CActionPtcMan* Particles() {
        if (GetPtcManager() == nullptr) CreateAction(kActionIdPtcMan, GetActionById(0));
        return GetPtcManager();
    }
    void Flag(uint32_t changes) {
        Manager().m_param->m_changes = changes;
    }
};

TEST_F(MissionWorldSteps, ParticlesAreDroppedByHowMuchOfTheWorldChanges) {
    CActionPtcMan* particles = Particles();
    ASSERT_NE(particles, nullptr);
    struct Case {
        const char* what;
        uint32_t changes;
        int32_t type;
        uint32_t sequence;
        int32_t killAll, ungrouped, exceptCommon, exceptStage;
        int32_t param35 = -1;  // parameter 35 of the current scenario (-1: absent)
    };
    const Case cases[] = {
        {"new stage", kChangeWorld, 300, 0, 1, 0, 1, 0},
        {"new stage, ultimate battle starting", kChangeWorld, 409, kMissionSequenceRunning, 1, 0, 0, 0},
        {"new category, the stage needs no preload", kChangeAttributes, 300, 0, 0, 1, 0, 1, 1},
        {"new category, the stage needs its preload", kChangeAttributes, 300, 0, 1, 0, 0, 1},
        {"nothing changed", 0, 300, 0, 0, 0, 0, 0},
    };
    CScenarioManager::Group group;
    group.scenarios.resize(1);
    scenarios->m_groups.push_back(group);
    scenarios->m_currentScenario = 0;
    for (const Case& c : cases) {
        scenarios->m_groups.back().scenarios[0].ints.clear();
        if (c.param35 != -1) scenarios->m_groups.back().scenarios[0].ints[35] = c.param35;
        Flag(c.changes);
        CMission* mission = Manager().m_mainMission;
        mission->m_desc.type = c.type;
        mission->m_stateFlags = c.sequence;
        const int32_t killAll = particles->m_killAllCalls, ungrouped = particles->m_ungroupedKills;
        const int32_t exceptCommon = particles->m_exceptCommonUnloads, exceptStage = particles->m_exceptCommonAndStageUnloads;
        command->SetupMissionParticles();
        EXPECT_EQ(particles->m_killAllCalls - killAll, c.killAll) << c.what;
        EXPECT_EQ(particles->m_ungroupedKills - ungrouped, c.ungrouped) << c.what;
        EXPECT_EQ(particles->m_exceptCommonUnloads - exceptCommon, c.exceptCommon) << c.what;
        EXPECT_EQ(particles->m_exceptCommonAndStageUnloads - exceptStage, c.exceptStage) << c.what;
    }
    Manager().m_mainMission->m_stateFlags = 0;
}

// A story change that brings the scenario's stage lights sends the loaded stage back through its loaded step
// (its areas relink their blocks); a change without them only refreshes the areas and the stage stays loaded.
TEST_F(MissionWorldSteps, AStoryChangeWithTheStageLightsRunsTheStagesLoadedStepAgain) {
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    ASSERT_TRUE(stage->Load(3, 0, 0));
    for (int i = 0; i < 2; ++i) stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    struct Case {
        int32_t param35;  // 1: the scenario keeps the lights
        uint32_t loadedSteps;
    };
    for (const Case& c : {Case{0, 1u}, Case{1, 0u}}) {
        scenarios->m_currentScenario = uint32_t(AddScenario({}, {{35, c.param35}}));
        Flag(kChangeAttributes);
        const uint32_t before = stage->loadedStepCount;
        command->SetupStageForMission(-1);
        EXPECT_EQ(stage->IsLoaded(), c.loadedSteps == 0 ? 1 : 0) << c.param35;
        stage->Update();
        EXPECT_EQ(stage->IsLoaded(), 1) << c.param35;
        EXPECT_EQ(stage->loadedStepCount - before, c.loadedSteps) << c.param35;
    }
    Flag(0);
    actions->DestroyAction(stage);
}

TEST_F(MissionWorldSteps, TheWeaponsAreFencedInTheBattleWallsBoxOrNotAtAll) {
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
    if (arms == nullptr) arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    if (CActionBase* wall = GetActionById(kBattleAreaWallActionId)) wall->DestroyNow();
    command->ResetBattleArea();
    EXPECT_GT(arms->activeBoxHalfExtents[0], 1e30f) << "no wall: an unbounded box";
    // With the wall the box is the wall's: move its box and see the weapons follow.
    arms->activeBoxHalfExtents[0] = 1.0f;
    auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(CreateAction(kBattleAreaWallActionId, nullptr));
    ASSERT_NE(wall, nullptr);
    command->ResetBattleArea();
    EXPECT_EQ(arms->activeBoxHalfExtents[0], wall->AreaHalfExtents().x);
    EXPECT_EQ(arms->activeBoxCentre[2], wall->AreaCentre().z);
    wall->DestroyNow();
}

TEST_F(MissionWorldSteps, TheStageStepResetsTheScreenEffectsOfTheOldScene) {
    const bool made = GetScreenEffectManager() == nullptr;
    if (made) CreateScreenEffectManager();
    CScreenEffectManager* effects = GetScreenEffectManager();
    ASSERT_NE(effects, nullptr);
    effects->ccApplied = 1;
    Flag(0);
    command->SetupStageForMission(-1);
    EXPECT_EQ(effects->ccApplied, 0) << "the new stage applies its colour correction again";
    if (made) DestroyScreenEffectManager();
}

// A restarted talk is told whether the stage changed, and the wanderers' path range follows the stage: short
// on the rooftop, long elsewhere.
TEST_F(MissionWorldSteps, ARestartedTalkKnowsWhetherTheMissionRoamsFreeAndTheWalkersRangeFollowsTheStage) {
    CCCC* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    auto* groups = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent);
    ASSERT_NE(g_pWalkerGenerator, nullptr);
    CMission* mission = Manager().GetActiveMission();
    ASSERT_NE(mission, nullptr);
    const uint32_t saved = mission->m_desc.attributes;
    struct Case {
        uint32_t attributes;
        uint32_t changes;
        int32_t stageId;
        uint32_t areaArgument;  // 1 in free roam, whether or not the world changed
        float divisor;
    };
    const Case cases[] = {
        {MISSION_ATTR_ADVENTURE, kChangeWorld, kWalkerGeneratorRoofStage, 1, 1.0f},
        {MISSION_ATTR_ADVENTURE, 0, 3, 1, 30.0f},
        {MISSION_ATTR_BATTLE, kChangeWorld, 3, 0, 30.0f},
        {MISSION_ATTR_BATTLE, 0, 3, 0, 30.0f},
    };
    for (const Case& c : cases) {
        mission->m_desc.attributes = c.attributes;
        Flag(c.changes);
        stage->m_stageId = c.stageId;
        command->RestartTalk(1);
        EXPECT_EQ(talk->areaArgument, c.areaArgument) << c.attributes << " " << c.changes;
        EXPECT_EQ(g_pWalkerGenerator->DepthDivisor(), c.divisor) << c.stageId;
    }
    mission->m_desc.attributes = saved;
    Flag(0);
    actions->DestroyAction(groups);
    actions->DestroyAction(stage);
}

// Resuming the mission's world restarts the area that is up: the talk state is reset and the database is
// evaluated afresh from the built state; an area that was stopped starts again instead.
TEST_F(MissionWorldSteps, AResumedTalkRestartsTheAreaThatIsUpAndStartsOneThatWasStopped) {
    CCCC* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    stage->m_stageId = 152;  // a stage without wanderer placement: its area is built at once
    command->RestartTalk(1);
    ASSERT_EQ(talk->areaActive, 1u);
    ASSERT_EQ(talk->state, kCCCCStateBuilt);
    talk->state = kCCCCStateReady;  // its talks run
    talk->talkDbDirty = 0;
    talk->nearTalkPending = 1;
    talk->promptIndex = 2;
    command->RestartTalk(0);
    EXPECT_EQ(talk->state, kCCCCStateBuilt) << "back to the built state, waiting for talks to be enabled";
    EXPECT_EQ(talk->talkDbDirty, 1u) << "evaluated afresh";
    EXPECT_EQ(talk->nearTalkPending, 0u);
    EXPECT_EQ(talk->promptIndex, -1);
    EXPECT_EQ(talk->areaActive, 1u);
    // A stopped area starts again.
    talk->StopArea();
    command->RestartTalk(0);
    EXPECT_EQ(talk->areaActive, 1u);
    EXPECT_TRUE(talk->state == kCCCCStateWaitPlacement || talk->state == kCCCCStateBuilt) << talk->state;
    actions->DestroyAction(stage);
}

// Leaving a world stops the system sound manager's weather loop and roaming sound with the mission's sounds;
// starting the next sets its ambience up for the incoming weather, and a battle switches the battle sound on.
TEST_F(MissionWorldSteps, LeavingAWorldStopsItsAmbienceAndStartingABattleSetsTheWeatherAndBattleSound) {
    new CActionSoundSEManager(kSoundSEManagerActionId, 20, 2, kActionNoParent);
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sys->m_environment.m_loopHandle = 3;  // the weather loop and the roaming sound of the old world play
    sys->m_environment.m_roamingHandle = 4;
    command->LeaveWorld(Manager().m_param);
    EXPECT_EQ(sys->m_environment.m_loopHandle, -1);
    EXPECT_EQ(sys->m_environment.m_roamingHandle, -1);
    SMissionDesc in{};
    in.attributes = MISSION_ATTR_BATTLE;
    in.weather = 1;
    Manager().m_param->m_incoming = in;
    CMission* mission = Manager().GetActiveMission();
    ASSERT_NE(mission, nullptr);
    const uint32_t saved = mission->m_desc.attributes;
    mission->m_desc.attributes = MISSION_ATTR_BATTLE;
    g_SoundLayer.battle = 0;
    command->StartWorld(Manager().m_param);
    EXPECT_EQ(sys->m_environment.m_weatherKind, 1);
    EXPECT_EQ(g_SoundLayer.battle, 1);
    EXPECT_TRUE(SoundHoldsCues()) << "the battle's sheets wait until its fight is shown";
    SoundPlayHeldCues();
    // Which story windows load the battle's sheets at once: the sound story's no-defer windows, not the
    // fight-story windows the music keeps running through.
    struct Window {
        int32_t open;  // the story flag that opens it (the next one closes it)
        bool holds;
    };
    for (const Window w : {Window{1426, false}, Window{863, false}, Window{1437, true}, Window{1448, true}}) {
        CScenarioState::SetNamedFlag(w.open, 1);
        g_SoundLayer.battle = 0;
        command->StartWorld(Manager().m_param);
        EXPECT_EQ(SoundHoldsCues(), w.holds) << w.open;
        SoundPlayHeldCues();
        CScenarioState::SetNamedFlag(w.open, 0);
    }
    mission->m_desc.attributes = saved;
}

// Leaving a world gives back the stage's sheets and the environment's sounds, but the mission's set and
// its sound mode stay for a next mission of the same mode; the district's line emitters are forgotten.
TEST_F(MissionWorldSteps, LeavingAWorldReleasesTheStageSheetsAndKeepsTheMissionSet) {
    auto* se = new CActionSoundSEManager(kSoundSEManagerActionId, 20, 2, kActionNoParent);
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    se->m_soundMode = 1;
    se->m_missionSheets[0] = 2;
    se->m_missionCount = 1;
    se->m_stageSheets[0] = 1080;
    se->m_stageCount = 1;
    SndLineEmitter road;
    road.handle = 7;
    ASSERT_TRUE(sys->m_environment.AddLineEmitter(road));
    command->LeaveWorld(Manager().m_param);
    EXPECT_EQ(se->m_stageCount, 0);
    EXPECT_EQ(se->m_missionCount, 1);
    EXPECT_EQ(se->m_soundMode, 1);
    EXPECT_EQ(sys->m_environment.m_emitterCount, 0);
}

// A start-up without a full set-up reloads the mission's set only when the last stage reserved slots of its
// own (the stage reload flag); a set that merely exists is left as it is.
TEST_F(MissionWorldSteps, APartialSoundSetUpReloadsTheSetOnlyAfterAStageReload) {
    auto* se = new CActionSoundSEManager(kSoundSEManagerActionId, 20, 2, kActionNoParent);
    struct Case {
        int32_t missionSheets;
        int32_t stageReload;
        int32_t wantMode;  // 2: the adventure set was loaded; 1: the battle set stayed
    };
    const Case kCases[] = {{1, 0, 1}, {0, 1, 2}, {1, 1, 2}, {0, 0, 1}};
    SMissionDesc in{};
    in.attributes = MISSION_ATTR_ADVENTURE;
    Manager().m_param->m_incoming = in;
    for (const Case& c : kCases) {
        se->m_soundMode = 1;
        se->m_missionCount = c.missionSheets;
        se->m_missionSheets[0] = 2;
        se->m_stageReload = c.stageReload;
        command->PlayMissionSound(nullptr, 0);
        EXPECT_EQ(se->m_soundMode, c.wantMode) << c.missionSheets << " " << c.stageReload;
    }
}

TEST_F(MissionWorldSteps, EnteringTheWorldStoresTheIncomingProtagonistAndResetsTheTalkDataForARebuild) {
    SMissionDesc in{};
    in.attributes = MISSION_ATTR_ADVENTURE;
    in.type = 300;
    in.protagonist = 2;
    Manager().m_param->m_incoming = in;
    CCCC* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, GetActionById(0)));
    ASSERT_NE(talk, nullptr);
    Flag(kChangeRebuild);
    command->EnterWorld(Manager().m_param);
    EXPECT_EQ(Manager().m_protagonist, 2);
    EXPECT_EQ(GetCurrentProtagonist(), 2);
    EXPECT_EQ(talk->state, 8);
    EXPECT_EQ(talk->areaActive, 0u);
    // The rebuilt world's area starts again (built at once when its stage has no placement file).
    command->RestartTalk(1);
    EXPECT_EQ(talk->areaActive, 1u);
    EXPECT_TRUE(talk->state == kCCCCStateWaitPlacement || talk->state == kCCCCStateBuilt) << talk->state;
}

}  // namespace

namespace {

TEST_F(MissionCommands, FinishingAppliesTheOutcomeRulesPopsTheReturnPointAndRequestsItsMission) {
    CScenarioManager::Scenario s;
    s.rules[18] = {{7, "", 1, 1}};
    s.rules[19] = {{7, "", 2, 1}};
    scenarios->m_groups.push_back(CScenarioManager::Group{9, 0, {s}});
    g_missionStack->Reset();
    CMissionStack::SetScenarioId(9u << 16);
    CMissionStack::SetMissionType(300);
    CMissionStack::SetStageId(14);
    g_missionStack->Push();
    CMissionStack::SetStageId(60);
    const int32_t queued = CScenarioState::QueuedCount();
    Manager().m_mainMission->Finish(true);
    EXPECT_EQ(CScenarioState::QueuedCount(), queued + 1);  // the success rules go through the deferred queue
    EXPECT_EQ(CMissionStack::GetStageId(), 14);
    EXPECT_EQ(g_missionStack->Top(), -1);
    EXPECT_EQ(Manager().m_switchState, 1);
    EXPECT_EQ(Manager().m_requestedType, 300);
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(CScenarioState::TestFlag(7, 1, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(7, 2, 1), 0);
    CScenarioState::SetFlag(7, 1, false);
}

// An event's preparation pack: the stacked scenario's parameter 22 names a pack, loaded for the present time
// of day; -1 leaves the stage its own pack.
TEST_F(MissionCommands, TheStagePrepPackIsTheScenariosPackForThePresentTimeOfDay) {
    std::vector<zelk_test::StageFlagSpec> records(4);
    for (int32_t i = 0; i < 4; ++i) records[size_t(i)].packStage = i;
    const std::string image = zelk_test::StageFlagFile(records);
    CFileStageFlag flags{nullptr, 2, 0, 0};
    ASSERT_TRUE(flags.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    CFileStageFlag* const ownFlags = stage->stageFlags;  // the stage's own table goes with the stage
    stage->stageFlags = &flags;
    const int32_t savedTime = g_GameTimeOfDay;
    g_GameTimeOfDay = 0;
    CMissionStack::SetScenarioId(uint32_t(AddScenario({}, {{22, 2}})));
    command->LoadStagePrepPack();
    EXPECT_EQ(stage->texturePacks.texturePackStage, 2);
    EXPECT_EQ(stage->texturePacks.texturePackTime, 0);
    stage->ReleaseTexturePack();
    CMissionStack::SetScenarioId(uint32_t(AddScenario({}, {{22, -1}})));
    command->LoadStagePrepPack();
    EXPECT_EQ(stage->texturePacks.texturePackStage, -1) << "no scenario pack (and no loaded stage to reapply)";
    g_GameTimeOfDay = savedTime;
    stage->ReleaseTexturePack();
    stage->stageFlags = ownFlags;
    actions->DestroyAction(stage);
}

// Snow asked for by a scenario finds the snow manager with no requests queued from before.
TEST_F(MissionCommands, StartedSnowBeginsWithoutTheRequestsOfTheMissionBefore) {
    scenarios->m_currentScenario = uint32_t(AddScenario({}, {{53, 1}}));
    command->StartSnow();
    auto* snow = dynamic_cast<CActSnowManager*>(GetActionById(kActionIdSnowManager));
    ASSERT_NE(snow, nullptr);
    const uint8_t block[8] = {1};
    ASSERT_TRUE(snow->AddRequest(block, sizeof block));
    command->StartSnow();  // the next mission's snow, with the manager kept alive
    EXPECT_EQ(snow->RequestCount(), 0);
    command->StopSnow();
    command->StopSnow();
}

// The snow the mission asked for may be ended by another owner (a timeline snow's last stop ends the
// manager whoever made it): the mission's next request brings the snow back.
TEST_F(MissionCommands, SnowEndedByAnotherOwnerComesBackAtTheMissionsNextRequest) {
    scenarios->m_currentScenario = uint32_t(AddScenario({}, {{53, 1}}));
    command->StartSnow();
    ASSERT_NE(GetActionById(kActionIdSnowManager), nullptr);
    ::StopSnow();
    ASSERT_EQ(GetActionById(kActionIdSnowManager), nullptr);
    command->StartSnow();
    EXPECT_NE(GetActionById(kActionIdSnowManager), nullptr);
    command->StopSnow();
    EXPECT_EQ(GetActionById(kActionIdSnowManager), nullptr) << "one request, one release";
    command->StopSnow();  // the first request's release, its snow long gone
    EXPECT_EQ(Manager().m_actions->FindLive(kActionIdSnowManager), CMissionActionManager::kNone);
}

// Snow another owner made under the same id after the mission's snow was ended is not the mission's: the
// mission's releases leave it playing.
TEST_F(MissionCommands, SnowAnotherOwnerMadeUnderTheSameIdOutlivesTheMissionsReleases) {
    scenarios->m_currentScenario = uint32_t(AddScenario({}, {{53, 1}}));
    command->StartSnow();
    ::StopSnow();
    ASSERT_EQ(GetActionById(kActionIdSnowManager), nullptr);
    CActionBase* theirs = CreateAction(kActionIdSnowManager, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(Manager().m_actions->FindLive(kActionIdSnowManager), CMissionActionManager::kNone);
    command->StopSnow();
    EXPECT_EQ(GetActionById(kActionIdSnowManager), theirs);
    ::StopSnow();
}

TEST_F(MissionCommands, ConfettiComesOnlyForAScenarioThatAsksForItAndOnlyOnce) {
    for (int32_t value : {0, -1, 1}) {
        scenarios->m_currentScenario = uint32_t(AddScenario({}, {{55, value}}));
        command->CreateConfetti();
        EffectConfettiBanknoteMngr* first = EffectConfettiBanknoteMngr::GetInstance();
        EXPECT_EQ(first != nullptr, value == 1) << value;
        command->CreateConfetti();
        EXPECT_EQ(EffectConfettiBanknoteMngr::GetInstance(), first) << "no second shower";
        command->DeleteConfetti();
        EXPECT_EQ(EffectConfettiBanknoteMngr::GetInstance(), nullptr);
    }
}

TEST_F(MissionCommands, StageLightsTakeTheSetAndFileOfTheScenariosLightWord) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    lights->requestedFileNo = -7;
    scenarios->m_currentScenario = uint32_t(AddScenario({}, {{14, -1}}));
    command->ApplyStageLights();
    EXPECT_EQ(lights->requestedFileNo, -7) << "-1 keeps the lights";
    scenarios->m_currentScenario = uint32_t(AddScenario({}, {{14, (3 << 16) | 12}}));
    command->ApplyStageLights();
    EXPECT_EQ(lights->requestedFileNo, 12);
    // What the stage hands over next applies only when it carries the number asked for.
    zelk_test::LightBankRecord light;
    light.id = 12001;
    std::vector<std::string> files;  // the bank data stays the stage's
    files.reserve(2);
    for (uint32_t bank : {11u, 12u}) {
        files.push_back(zelk_test::light_bank_file({.bank = bank}, {light}));
        lights->LoadPointLightBank(files.back().data(), uint32_t(files.back().size()), "a.plb");
        EXPECT_EQ(lights->bankNo == int32_t(bank), bank == 12) << bank;
    }
    EXPECT_NE(lights->bankTable[1], nullptr);
    const bool madeScratch =
        vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;  // the reader's
    for (int32_t fileNo : {9, 12}) {
        const std::string file = light_manager_test::DirFile(fileNo);
        lights->LoadDirLightFile(file.data(), uint32_t(file.size()), "a.dlb");
        EXPECT_EQ(lights->charaFileNo == fileNo, fileNo == 12) << fileNo;
    }
    if (madeScratch) vqd::scratch_block_release();
    lights->ResetLights();
}

TEST_F(MissionCommands, TheScenarioParticlesAreTheAreaArchivesOfTheStackedScenariosList) {
    auto* particles = GetPtcManager();
    if (particles == nullptr) particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    CMissionStack::SetScenarioId(uint32_t(AddScenario({})));
    command->LoadScenarioParticles();
    EXPECT_EQ(particles->m_archives[3], nullptr) << "no list, nothing loads";
    CMissionStack::SetScenarioId(uint32_t(AddScenario({{20, "ab1,cd2"}})));
    command->LoadScenarioParticles();
    EXPECT_NE(particles->m_archives[3], nullptr);
    EXPECT_NE(particles->m_archives[4], nullptr);
    EXPECT_EQ(particles->m_archives[5], nullptr);
    particles->DropAllArchives();
}

TEST_F(MissionCommands, TheBattleStyleFollowsTheStackedScenariosDirectionButNotDown) {
    auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId));
    if (item == nullptr) item = dynamic_cast<CActionItem*>(CreateAction(kItemActionId, nullptr));
    ASSERT_NE(item, nullptr);
    item->m_directionStyle = 0;
    CMissionStack::SetScenarioId(uint32_t(AddScenario({{32, "LEFT"}})));
    command->SetBattleStyleFromScenario();
    EXPECT_EQ(item->m_directionStyle, 0x4000);
    CMissionStack::SetScenarioId(uint32_t(AddScenario({{32, "DOWN"}})));
    command->SetBattleStyleFromScenario();
    EXPECT_EQ(item->m_directionStyle, 0x4000) << "down keeps the style";
}

TEST_F(MissionCommands, TheArmsHoldAndTheCutSceneWordsAreSetAndClearedAlone) {
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
    if (arms == nullptr) arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    arms->suppressFlags = 1;
    command->SetArmsDisposeHold();
    EXPECT_EQ(arms->suppressFlags, 3u);
    command->ClearArmsDisposeHold();
    EXPECT_EQ(arms->suppressFlags, 1u);

    auto* event = dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent));
    if (event == nullptr) event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
    ASSERT_NE(event, nullptr);
    // A record's name field is 16 bytes with no room for a terminator.
    const char name[17] = "ev_0123456789abc";
    char record[20];
    std::memcpy(record, name, 16);
    std::memset(record + 16, 'X', 4);
    command->SetEventName(record, 0x10);
    EXPECT_STREQ(event->name, "ev_0123456789abc");
    command->FlagEventEnding();
    EXPECT_EQ(event->startFlags, 0x14u);
    command->SetEventHold(7);
    EXPECT_EQ(event->hold, 7);
}

}  // namespace

namespace {

TEST_F(MissionCommands, AStartedWorldMakesItsPlacementSetLiveAndThePlayThatBeginsLetsTalksStart) {
    CCCC* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->m_placementActive = 0;
    talk->talksEnabled = 0;
    command->RestartTalk(1);
    EXPECT_EQ(talk->m_placementActive, 1) << "the entity managers follow the started world's placement";
    EXPECT_EQ(talk->talksEnabled, 0u) << "talks wait for the play to begin";
    command->EnableTalks();
    EXPECT_EQ(talk->talksEnabled, 1u);
}

// A battle's pre-battle camera ends once it has played out: the command that starts it lets it end on its own
// word (and on the skip button where skipping is allowed); any other camera mode leaves that alone.
TEST_F(MissionCommands, StartingThePreBattleCameraLetsAFinishedOneEndTheCameraMode) {
    auto* camera = dynamic_cast<CActionCamera*>(CreateAction(kCameraActionId, nullptr));
    ASSERT_NE(camera, nullptr);
    command->SetCameraMode(kCameraActionIdle);
    EXPECT_EQ(camera->m_flags & kCameraActionSkippable, 0u);
    auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, nullptr));
    ASSERT_NE(shot, nullptr);
    shot->JumpToEnd();
    command->SetCameraMode(kCameraActionPreBattle);
    EXPECT_NE(camera->m_flags & kCameraActionSkippable, 0u);
    EXPECT_EQ(camera->IsNotInSpecialMode(), 0) << "the battle waits while it plays";
    camera->Update();
    EXPECT_EQ(camera->m_mode, kCameraActionEnding) << "the played-out camera ends";
    camera->Update();
    EXPECT_EQ(camera->IsNotInSpecialMode(), 1) << "and the battle may go on";
}

}  // namespace

namespace {
namespace stage_models_test {

// The human model table as the boot load leaves it: a row for the first stage naming the player's and the
// partner's model and the second protagonist.
class StageModels : public MissionCommands {
protected:
    void SetUp() override {
        MissionCommands::SetUp();
        // Every protagonist in his own clothes: no chosen costume stands before the table.
        for (int32_t p = 0; p < kCostumePersons; ++p) SetSavedCostume(p, kCostumeDefault);
        bytes_ = zelk_test::write_human_model_table({{"STID_TE_0019", "c_cm_hodan_o", "c_ck_other", "SEKIMON"}}, false);
        ASSERT_TRUE(BinaryTablePrepare(bytes_.data(), uint32_t(bytes_.size())));
        table_.table = bytes_.data();
        g_pFileHumanModel = &table_;
    }
    void TearDown() override {
        for (int32_t p = 0; p < kCostumePersons; ++p) SetSavedCostume(p, kCostumeDefault);
        g_pFileHumanModel = nullptr;
        MissionCommands::TearDown();
    }
    static constexpr int32_t kFirstStage = 150;
    std::string bytes_;
    CFileHumanModel table_{nullptr, 2, kFileLoadAlloc};
};

TEST_F(StageModels, ThePartnersChosenCostumeStandsBeforeTheStagesModel) {
    struct Case {
        uint8_t choice;  // costume slot 4 of the save data
        const char* model;
    };
    const Case cases[] = {{kCostumeDefault, "c_ck_other"}, {2, "c_ck_tamsel12_k"}, {0, "c_ck_tamsel13_fuyu"}};
    for (const Case& c : cases) {
        g_pSaveData->Section(kCostumeChoiceSection)[kCostumeChoiceAt + 4] = c.choice;
        EXPECT_STREQ(command->GetPartnerModelName(kFirstStage), c.model) << int(c.choice);
    }
}

TEST_F(StageModels, TheStagesRowNamesTheModelsAndTheProtagonistAndAStageWithoutOneTakesTheDefaults) {
    EXPECT_STREQ(command->GetStagePlayerModelName(kFirstStage, 1), "c_cm_hodan_o");
    EXPECT_STREQ(command->GetPartnerModelName(kFirstStage), "c_ck_other");
    EXPECT_EQ(command->GetStageProtagonist(kFirstStage), 1);
    // A stage no row names: the protagonist's own clothes, the partner's default and the current protagonist.
    EXPECT_STREQ(command->GetStagePlayerModelName(3, 2), GetDefaultModelName(2));
    EXPECT_STREQ(command->GetPartnerModelName(3), "c_ck_tamsel12");
    EXPECT_EQ(command->GetStageProtagonist(3), GetCurrentProtagonist());
    // The mission's descriptor takes them for its stage.
    CMission* mission = Manager().m_mainMission;
    mission->m_desc.stageId = kFirstStage;
    mission->RefreshModels();
    EXPECT_EQ(mission->m_desc.protagonist, 1);
    uint8_t key[32];
    EXPECT_EQ(std::memcmp(mission->m_desc.playerModelKey, MakeNameKey(key, "c_cm_hodan_o"), 32), 0);
    EXPECT_EQ(std::memcmp(mission->m_desc.partnerModelKey, MakeNameKey(key, "c_ck_other"), 32), 0);
}

}  // namespace stage_models_test
}  // namespace

namespace {

// The start sequence's HUD step switches the icon set to the incoming protagonist, and a switch that changes
// the protagonist waits for that set to load.
TEST_F(MissionCommands, TheHudStepSelectsTheIncomingProtagonistsIconSetAndTheCompareWaitsForIt) {
    CMissionCompare* compare = Manager().m_mainMission->m_compare;
    ASSERT_NE(compare, nullptr);
    CMissionParam record;
    record.m_incoming.protagonist = 2;
    record.AddChange(kChangeProtagonist);
    zelk_test::CseProjects projects({{"pjs_hud_icon02", zelk_test::CsbProjectSpec{}}});
    ReleaseHudIconSet();
    command->SelectProtagonistHud(&record);
    ASSERT_NE(GetHudIconLayout(), nullptr);
    EXPECT_FALSE(compare->IsProtagonistHudLoaded(&record));  // "pjs_hud_icon02" is still loading
    for (int i = 0; i < 4 && !compare->IsProtagonistHudLoaded(&record); ++i) zelk_test::CseProjects::Pump();
    EXPECT_TRUE(compare->IsProtagonistHudLoaded(&record));
    EXPECT_TRUE(GetHudIconLayout()->IsBuilt());
    CCSEObjAll* selected = GetHudIconLayout();
    command->SelectProtagonistHud(&record);  // the same protagonist: the set stays
    EXPECT_EQ(GetHudIconLayout(), selected);
    CMissionParam same;
    EXPECT_TRUE(compare->IsProtagonistHudLoaded(&same));  // no protagonist change: nothing to wait for
    ReleaseHudIconSet();
}

namespace command_rules_test {

// A retire applies the failure rules, clears named flag 1035 and hands the stacked mission on.
TEST_F(MissionCommands, RetiringAppliesTheFailureRulesClearsFlag1035AndRequestsTheStackedMission) {
    CScenarioManager::Scenario s;
    s.rules[19] = {{7, "", 2, 1}};
    scenarios->m_groups.push_back(CScenarioManager::Group{9, 0, {s}});
    g_missionStack->Reset();
    CMissionStack::SetScenarioId(9u << 16);
    CMissionStack::SetMissionType(300);
    g_missionStack->Push();
    CScenarioState::SetNamedFlag(1035, 1);
    Manager().m_mainMission->Retire();
    EXPECT_EQ(CScenarioState::TestNamedFlag(1035, 1), 0);
    EXPECT_EQ(Manager().m_requestedType, 300);
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(CScenarioState::TestFlag(7, 2, 1), 1);
    CScenarioState::SetFlag(7, 2, false);
}

// A rule may name its group instead of numbering it: without a bit of its own it takes the group's first flag.
TEST_F(MissionCommands, ARuleThatNamesItsGroupTakesTheGroupsFlagUnlessItGivesABit) {
    CScenarioManager::Scenario s;
    s.rules[17] = {{-1, "G5", -1, 1}, {-1, "G6", 3, 1}};
    scenarios->m_groups.push_back(CScenarioManager::Group{5, 0, {s}});
    CMissionStack::SetScenarioId(5u << 16);
    command->ApplyStackedScenarioRules(17, 1);
    EXPECT_EQ(CScenarioState::TestFlag(5, 0, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(6, 3, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(6, 0, 1), 0);
    CScenarioState::SetFlag(5, 0, false);
    CScenarioState::SetFlag(6, 3, false);
}

}  // namespace command_rules_test

}  // namespace
