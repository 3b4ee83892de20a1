#include <gtest/gtest.h>

#include <cstring>

#include "src/cloth_action.h"
#include "src/cloth_human.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_range.h"
#include "src/map/action_map.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/msg/ccc.h"

#include "src/action/action_continue.h"
#include "src/action/action_home_window.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/effect/blood_manager.h"
#include "src/file/loading.h"
#include "src/save_data/protagonist_record.h"
#include "src/scene/scene_settings.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/hud/start_caption.h"
#include "tests/support/caption_record_writer.h"
#include "tests/support/cse_projects.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_pause.h"
#include "src/action/action_tenkei_select.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission_adventure.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_resume.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/resume_block_writer.h"
#include "tests/support/fighter_slots.h"
#include "src/fighter/fighter.h"

namespace {

class AdventureGame : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        desc.type = 300;
        desc.attributes = MISSION_ATTR_ADVENTURE;
        mission = new CMissionMacroAdventure(&desc);
        AttachMissionObjects(mission);
    }
    void TearDown() override {
        delete mission;
        g_worldReady = worldReady;
        MissionGame::TearDown();
    }
    // A motion manager with no archive on its way in (the two it asks for at its creation given back).
    static MotionManager* MotionManagerAtRest() {
        auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
        if (motions == nullptr) return nullptr;
        motions->ReleaseArchive(Motion::kArchivePattern);
        motions->ReleaseArchive(Motion::kArchiveCommon);
        return motions;
    }
    // The conversation's start staged and the world culled: what handing control over waits for.
    static CCCC* TalkStartedAndWorldReady() {
        auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        if (talk != nullptr) talk->startDone = 1;
        g_worldReady = 1;
        return talk;
    }
    const uint8_t worldReady = g_worldReady;
    // Makes the given scenario the current one; its id.
    int32_t UseScenario(const CScenarioManager::Scenario& s) {
        scenarios->m_groups.push_back(CScenarioManager::Group{7, 0, {s}});
        const int32_t id = int32_t(7u << 16);
        scenarios->m_currentScenario = uint32_t(id);
        return id;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            mission->Update();
            ScreenFadeUpdate();
        }
    }
    // The hideout selection with its layout built and the select pause past its first frame.
    void MakeHideoutMenusReady() {
        auto* hideout = dynamic_cast<CActionTenkeiSelect*>(CreateAction(kTenkeiSelectActionId, nullptr));
        ASSERT_NE(hideout, nullptr);
        hideout->built |= 0x80000000u;
        auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
        ASSERT_NE(select, nullptr);
        select->OnFirstFrame();
    }
    SMissionDesc desc{};
    CMissionMacroAdventure* mission = nullptr;
};

TEST_F(AdventureGame, AnEndFlagWithoutTheEndRuleDoesNothing) {
    UseScenario({});
    CScenarioState::SetNamedFlag(10, 1);
    mission->RequestPhase(21);
    Frames(3);
    EXPECT_EQ(mission->m_phase, 21);
    EXPECT_EQ(actions->m_hudHideCount, 0);
}

TEST_F(AdventureGame, ADefeatCoversTheScreenAndOffersAContinueUnlessThePlayLevelForbidsIt) {
    struct Case {
        uint8_t playLevel;
        int32_t next;
    };
    for (const Case c : {Case{3, 27}, Case{2, 25}, Case{0, 25}}) {
        CScenarioManager::Scenario s;
        s.rules[38] = {{5, "", 1, 1}};
        scenarios->m_groups.clear();
        UseScenario(s);
        save->SetChosenPlayLevel(c.playLevel);
        CScenarioState::SetNamedFlag(10, 1);
        actions->m_hudHideCount = 0;
        mission->RequestPhase(21);
        Frames(2);
        EXPECT_EQ(mission->m_phase, 38) << int(c.playLevel);
        EXPECT_EQ(actions->m_hudHideCount, 1);
        int32_t framesIn39 = 0;
        for (int32_t i = 0; i < 80 && (mission->m_phase == 38 || mission->m_phase == 39); ++i) {
            Frames(1);
            if (mission->m_phase == 39) ++framesIn39;
        }
        EXPECT_EQ(mission->m_phase, c.next) << int(c.playLevel);
        if (c.playLevel == 3) { EXPECT_GT(framesIn39, 30) << "waits for the 60-frame cover"; }
        mission->m_phase = 0;
        mission->m_requestedPhase = -1;
    }
}

TEST_F(AdventureGame, AnEndWithTheLeaveRuleAppliesTheFailureRulesAndHandsTheStackedMissionOn) {
    CScenarioManager::Scenario s;
    s.ints[28] = 2;
    s.rules[38] = {{5, "", 1, 1}};
    s.rules[41] = {{5, "", 2, 1}};
    s.rules[43] = {{6, "", 3, 1}};
    const int32_t id = UseScenario(s);
    mission->m_resumeScenarioId = id;
    CMissionStack::SetMissionType(300);
    CMissionStack::SetScenarioId(uint32_t(id));
    ASSERT_NE(g_missionStack, nullptr);
    ASSERT_TRUE(g_missionStack->Push());
    CMissionStack::SetMissionType(401);
    CScenarioState::SetNamedFlag(10, 1);
    mission->RequestPhase(21);
    Frames(2);
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(CScenarioState::TestFlag(6, 3, 1), 1);
    EXPECT_EQ(Manager().m_requestedType, 300);
}

TEST_F(AdventureGame, AClearFlagEndsTheMissionOnlyWhenItLeavesTheStack) {
    for (const int32_t leaves : {0, 2}) {
        CScenarioManager::Scenario s;
        s.ints[28] = leaves;
        s.rules[42] = {{4, "", 9, 1}};
        scenarios->m_groups.clear();
        const int32_t id = UseScenario(s);
        mission->m_resumeScenarioId = id;
        CMissionStack::SetScenarioId(uint32_t(id));
        CScenarioState::SetFlag(4, 9, 0);
        CScenarioState::SetNamedFlag(12, 1);
        mission->m_phase = 21;
        EXPECT_EQ(mission->CheckClearFlag(), leaves == 2);
        EXPECT_EQ(CScenarioState::TestFlag(4, 9, 1), leaves == 2 ? 1 : 0);
        EXPECT_EQ(mission->m_requestedPhase, leaves == 2 ? 0 : -1);
        mission->m_requestedPhase = -1;
    }
}

TEST_F(AdventureGame, TheFieldActionsAreTheHideoutSelectionAndTheTwoPauseActions) {
    mission->RequestFieldActions();
    for (int32_t id : {176, kSelectPauseActionId, kPauseManagerId}) EXPECT_NE(GetActionById(id), nullptr) << id;
    mission->ReleaseFieldActions();
    for (int32_t id : {176, kSelectPauseActionId, kPauseManagerId}) EXPECT_EQ(GetActionById(id), nullptr) << id;
}

TEST_F(AdventureGame, ARetryRestoresTheSnapshotAndStartsAgainWithRetryingSet) {
    UseScenario({});
    save->m_image[40] = 7;
    save->TakeSnapshot(0);
    save->m_image[40] = 9;
    mission->m_resumeScenarioId = int32_t(7u << 16);
    mission->RequestPhase(34);
    Frames(1);
    EXPECT_EQ(mission->m_phase, 34);
    for (int32_t i = 0; i < 60 && mission->m_state != eMissionStarting; ++i) Frames(1);
    EXPECT_EQ(save->m_image[40], 7);
    EXPECT_EQ(save->GetTally(game_data::kTallyContinues), 1) << "the retry is counted in the restored data";
    EXPECT_EQ(save->GetLoweredRetries(), 0) << "no easy answer: no difficulty change";
    EXPECT_EQ(mission->m_retrying, 1);
    EXPECT_EQ(mission->m_state, eMissionStarting);
    EXPECT_EQ(mission->m_requestedPhase, 1);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 7u << 16);
}

TEST_F(AdventureGame, ARetryDropsTheFlagChangesQueuedBeforeTheGameOver) {
    UseScenario({});
    save->TakeSnapshot(0);
    CScenarioState::QueueFlag(3, 5, 1);  // a talk of the lost play queued it; no flush came before the defeat
    mission->m_resumeScenarioId = int32_t(7u << 16);
    mission->RequestPhase(34);
    for (int32_t i = 0; i < 60 && mission->m_state != eMissionStarting; ++i) Frames(1);
    ASSERT_EQ(mission->m_state, eMissionStarting);
    EXPECT_EQ(CScenarioState::QueuedCount(), 0);
    CScenarioState::FlushQueuedFlags();  // the next mission change or talk end
    EXPECT_EQ(CScenarioState::TestFlag(3, 5, 1), 0) << "the restored story keeps the flag as it was saved";
}

TEST_F(AdventureGame, StartCoversTheScreenUnlessItReloadsInPlaceAndRetainsTheFieldActions) {
    CScenarioManager::Scenario s;
    s.ints[35] = 1;
    UseScenario(s);
    MissionGlobals().continueCount = 3;
    MissionGlobals().cameraWord = 4;
    mission->Start();
    EXPECT_EQ(actions->m_hudHideCount, 1);
    EXPECT_EQ(MissionGlobals().continueCount, 0) << "a field starts with no continues taken";
    EXPECT_EQ(MissionGlobals().cameraWord, 0);
    g_resumedFromSave = 1;
    CMissionMacroAdventure loaded(&desc);
    AttachMissionObjects(&loaded);
    loaded.Start();
    EXPECT_EQ(loaded.m_startedFromLoad, 1);
    EXPECT_EQ(actions->m_hudHideCount, 2);
    g_resumedFromSave = 0;
}

TEST_F(AdventureGame, TheEndOfTheTransitionGoesStraightToRunningOnlyAfterARetry) {
    MakeHideoutMenusReady();
    for (const int32_t retrying : {0, 1}) {
        UseScenario({});
        mission->m_menusOpened = 0;
        ASSERT_NE(GetMissionVal(), nullptr);
        GetMissionVal()->hideoutReturn = 1;
        GetMissionVal()->keepPosition = 1;
        actions->m_hudHideCount = 1;
        mission->m_state = eMissionStarting;
        mission->m_retrying = retrying;
        mission->RequestPhase(14);
        mission->Update();
        EXPECT_EQ(actions->m_hudHideCount, 0) << retrying;
        EXPECT_EQ(GetMissionVal()->hideoutReturn, 0);
        EXPECT_EQ(GetMissionVal()->keepPosition, 0);
        EXPECT_EQ(mission->m_state, retrying != 0 ? eMissionRunning : eMissionStarting);
        EXPECT_EQ(mission->m_requestedPhase, retrying != 0 ? 20 : 0);
        EXPECT_EQ(mission->m_retrying, retrying) << "an adventure never clears its retry";
        scenarios->m_groups.clear();
    }
}

TEST_F(AdventureGame, BackFromTheHideoutTheTransitionWaitsForTheMenusThenOpensTheHomeMenuOnce) {
    UseScenario({});
    GetMissionVal()->hideoutReturn = 1;
    mission->m_state = eMissionStarting;
    mission->RequestPhase(14);
    // Neither menu there yet, then the selection built but the select pause before its first frame.
    mission->Update();
    auto* hideout = dynamic_cast<CActionTenkeiSelect*>(CreateAction(kTenkeiSelectActionId, nullptr));
    ASSERT_NE(hideout, nullptr);
    hideout->built |= 0x80000000u;
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->IsReady());
    mission->Update();
    EXPECT_EQ(mission->m_menusOpened, 0);
    EXPECT_EQ(GetActionById(kHomeWindowActionId), nullptr);
    EXPECT_EQ(GetMissionVal()->hideoutReturn, 1) << "the transition waits";
    select->OnFirstFrame();
    mission->Update();
    EXPECT_EQ(mission->m_menusOpened, 1);
    CActionBase* home = GetActionById(kHomeWindowActionId);
    EXPECT_NE(home, nullptr);
    EXPECT_EQ(GetMissionVal()->hideoutReturn, 0);
    // Opened once: a later end of a transition makes no second home menu.
    GetMissionVal()->hideoutReturn = 1;
    mission->RequestPhase(14);
    mission->Update();
    EXPECT_EQ(GetActionById(kHomeWindowActionId), home);
}

}  // namespace

namespace {

TEST_F(AdventureGame, TheEndOfTheMissionGivesBackThePlayLevelAnEasyRetryLowered) {
    UseScenario({});
    save->SetChosenPlayLevel(3);
    save->SetDifficulty(0);
    mission->Shutdown();
    EXPECT_EQ(save->GetDifficulty(), 3);
}

}  // namespace

namespace {

TEST_F(AdventureGame, AFieldOpenedFromTheStartTakesTheFieldsHeatActionsAndItsEndEndsThem) {
    UseScenario({});
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    hact->ResetForBattle();  // a fight's modes left over
    ASSERT_NE(MotionManagerAtRest(), nullptr);
    mission->m_openingMode = 1;
    mission->RequestPhase(7);
    Frames(1);
    ASSERT_EQ(mission->m_requestedPhase, 12) << "the player was placed";
    EXPECT_EQ(hact->m_flags, kHActFlagEnabled) << "requests taken, no fight kind searchable";
    mission->Shutdown();
    EXPECT_EQ(hact->m_flags, 0u);
}

// Handing control to the player warms every cloth set up again and lets the heat actions search the ranges
// that were made while a fight kept them inactive.
TEST_F(AdventureGame, HandingControlOverWarmsTheClothUpAndActivatesTheHeatActionRanges) {
    UseScenario({});
    ASSERT_NE(CreateAction(kClothActionId, nullptr), nullptr);
    CClothHuman set;
    set.m_warmup = 0;
    ASSERT_NE(CreateAction(kHActManagerAction, nullptr), nullptr);
    const HActRangeBody body{};
    CHActRange range(nullptr, &body);
    ASSERT_EQ(range.listNode.list, 0) << "made inactive";
    TalkStartedAndWorldReady();
    mission->RequestPhase(13);
    Frames(1);
    ASSERT_EQ(mission->m_requestedPhase, 14) << "control was handed over";
    EXPECT_EQ(set.m_warmup, 1);
    EXPECT_EQ(range.listNode.list, 1);
}

TEST_F(AdventureGame, TheFieldTellsTheMapItLeavesTheStageWhenThePlayerIsPlacedAndThatItEntersAnotherAtItsEnd) {
    UseScenario({});
    CMissionParam& record = *g_pMissionManager->m_param;
    record.m_outgoing.stageId = 5;
    record.m_incoming.stageId = 6;
    record.m_outgoing.attributes = record.m_incoming.attributes = MISSION_ATTR_ADVENTURE;
    record.m_outgoing.type = record.m_incoming.type = 300;
    ASSERT_NE(MotionManagerAtRest(), nullptr);
    mission->RequestPhase(7);
    Frames(1);
    ASSERT_EQ(mission->m_requestedPhase, 12) << "the player was placed";
    // Placing the player brings the map action in, told of the stage it now shows.
    auto* map = dynamic_cast<CActionMap*>(GetActionById(kActionMapId));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->StageRefs(6), 1) << "the incoming stage's map is loaded";
    map->EnterStage(5);
    mission->Shutdown();
    EXPECT_EQ(map->StageRefs(5), 0) << "the outgoing stage's map is let go";
}

}  // namespace

namespace {

// The settings phase puts the loading screen up behind the cover, and taking the stage over gives a
// protagonist beaten to 0 in the last mission 1 health.
TEST_F(AdventureGame, TheSettingsShowTheLoadingScreenAndTheTakeOverLiftsAHealthOfZeroToOne) {
    UseScenario({});  // kind 35 absent: the start covers the screen
    auto* loading = dynamic_cast<CActionLoading*>(CreateAction(kLoadingActionId, nullptr));
    ASSERT_NE(loading, nullptr);
    CProtagonistRecord* protagonist = save->GetProtagonistRecord(4);
    ASSERT_NE(protagonist, nullptr);
    protagonist->health = 0;
    ASSERT_EQ(GetMissionVal()->handOver, 1);
    mission->RequestPhase(1);
    Frames(1);
    EXPECT_NE(loading->GetLoadingFlags() & kLoadingFlagRequested, 0u);
    EXPECT_EQ(mission->m_requestedPhase, 5) << "the stage was taken over at once";
    EXPECT_EQ(protagonist->health, 1);
}

// The player is placed only once the motion archives asked for are in: a motion manager still loading its
// archives, or none at all, holds the phase.
TEST_F(AdventureGame, ThePlayerIsPlacedOnlyOnceTheMotionArchivesAreIn) {
    UseScenario({});
    mission->RequestPhase(7);
    Frames(3);
    EXPECT_EQ(mission->m_phase, 7) << "no motion manager";
    EXPECT_EQ(mission->m_requestedPhase, -1);
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
    ASSERT_NE(motions, nullptr);
    Frames(2);
    EXPECT_EQ(mission->m_requestedPhase, -1) << "the two archives of its creation are on their way in";
    motions->ReleaseArchive(Motion::kArchivePattern);
    motions->ReleaseArchive(Motion::kArchiveCommon);
    Frames(1);
    EXPECT_EQ(mission->m_requestedPhase, 12);
}

// Control passes to the player only once the conversation's start is staged and the world has been culled
// again.
TEST_F(AdventureGame, ControlIsHandedOverOnlyOnceTheTalkStartIsStagedAndTheWorldIsReady) {
    UseScenario({});
    struct Case {
        uint32_t startDone;
        uint8_t world;
        bool handed;
    };
    for (const Case c : {Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}}) {
        CCCC* talk = TalkStartedAndWorldReady();
        ASSERT_NE(talk, nullptr);
        talk->startDone = c.startDone;
        g_worldReady = c.world;
        mission->m_requestedPhase = -1;
        mission->RunPhase(13);
        EXPECT_EQ(mission->m_requestedPhase == 14, c.handed) << c.startDone << " " << int(c.world);
    }
}

// The music phase stages the conversation's start, has the world culled anew before control passes, asks
// for the field's sound managers and puts the sound spheres into the field's mode.
TEST_F(AdventureGame, TheMusicPhaseStagesTheTalkStartAndSetsTheFieldsSounds) {
    CScenarioManager::Scenario s;
    s.ints = {{35, 1}};  // no cover fade to wait for
    UseScenario(s);
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    talk->state = 7;
    talk->startDone = 0;
    auto* spheres = dynamic_cast<CActionSoundSphereManager*>(CreateAction(kSoundSphereManagerActionId, nullptr));
    ASSERT_NE(spheres, nullptr);
    spheres->SetMode(1);
    g_worldReady = 1;
    mission->RunPhase(12);
    ASSERT_EQ(mission->m_requestedPhase, 13);
    EXPECT_EQ(talk->startDone, 1u);
    EXPECT_EQ(g_worldReady, 0);
    EXPECT_EQ(spheres->GetMode(), 0);
    for (int32_t id : {124, 153, 184}) EXPECT_NE(GetActionById(id), nullptr) << id;
}

// The running phase gives back the environment sound that an opening heat action muted: the loop comes back
// at once.
TEST_F(AdventureGame, TheRunningStateUnmutesTheEnvironmentOnceTheOpeningHasPlayed) {
    UseScenario({});
    auto* sys = dynamic_cast<CActionSoundSysManager*>(CreateAction(kSoundSysManagerActionId, nullptr));
    ASSERT_NE(sys, nullptr);
    MuteEnvironmentSound();
    mission->m_openingMode = 0;
    mission->RunPhase(20);
    EXPECT_EQ(mission->m_requestedPhase, 21);
    EXPECT_EQ(sys->m_muteFlag, 0);
    EXPECT_FLOAT_EQ(sys->m_environment.m_loopVolume.current, 0.5f);
    EXPECT_EQ(mission->m_openingMode, -1);
    // A field whose opening did not mute the environment leaves the loop at its own level.
    sys->m_environment.m_loopVolume.Start(0.27f, 0);
    mission->m_openingMode = 0;
    mission->RunPhase(20);
    EXPECT_FLOAT_EQ(sys->m_environment.m_loopVolume.current, 0.27f);
}

// The take-down tells the stage the field is left and leaves the sound spheres in the field's mode and the
// scene at its normal scale.
TEST_F(AdventureGame, TheTakeDownPutsTheSoundSpheresAndTheSceneScaleBack) {
    UseScenario({});
    auto* spheres = dynamic_cast<CActionSoundSphereManager*>(CreateAction(kSoundSphereManagerActionId, nullptr));
    ASSERT_NE(spheres, nullptr);
    spheres->SetMode(1);
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    const float scale = g_SceneSettings.scale;
    g_SceneSettings.scale = 0.2f;
    mission->Shutdown();
    EXPECT_EQ(stage->fieldLeftNotices, 1) << "the stage was told the field is left";
    EXPECT_EQ(spheres->GetMode(), 0);
    EXPECT_EQ(g_SceneSettings.scale, 1.0f);
    EXPECT_EQ(mission->m_requestedPhase, 0);
    g_SceneSettings.scale = scale;
}

// The blood of the field does not outlast it.
TEST_F(AdventureGame, TheTakeDownClearsTheBloodDecals) {
    UseScenario({});
    auto* blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
    ASSERT_NE(blood, nullptr);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_GE(blood->Spawn(blood->records[0], identity), 0);
    mission->Shutdown();
    EXPECT_FALSE(blood->HasSplash());
}

// Handing control over after a plain fade-in brings the volume up over 30 frames; before an opening heat
// action the environment is muted instead (its mute flag set, its loop silent) and the volume stays where
// it is.
TEST_F(AdventureGame, HandingControlOverRaisesTheVolumeOrMutesTheEnvironment) {
    UseScenario({});
    auto* sys = dynamic_cast<CActionSoundSysManager*>(CreateAction(kSoundSysManagerActionId, nullptr));
    ASSERT_NE(sys, nullptr);
    const snd_cue::MasterFade saved = snd_cue::Core().fade;
    for (const int32_t openingMode : {1, 0}) {
        TalkStartedAndWorldReady();
        UnmuteEnvironmentSound();
        SetMasterVolumeFade(0.0f, 0);
        mission->m_openingMode = openingMode;
        mission->m_requestedPhase = -1;
        mission->RunPhase(13);
        ASSERT_EQ(mission->m_requestedPhase, 14) << openingMode;
        const snd_cue::MasterFade& fade = snd_cue::Core().fade;
        EXPECT_EQ(fade.framesLeft, openingMode != 0 ? 30 : 0) << openingMode;
        EXPECT_EQ(sys->m_muteFlag, openingMode == 0 ? 1 : 0) << openingMode;
        EXPECT_FLOAT_EQ(sys->m_environment.m_loopVolume.current, openingMode == 0 ? 0.0f : 0.5f) << openingMode;
    }
    snd_cue::Core().fade = saved;
}

// A retried field shows its caption again as it restarts.
TEST_F(AdventureGame, ARetryShowsTheFieldsCaptionAgain) {
    UseScenario({});
    auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    if (caption == nullptr) caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    const std::string file = zelk_test::write_caption_records({{0, 0, "field", "Tester street", "cap_field"}});
    ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    ASSERT_EQ(caption->GetShowState(), CActionStartCaption::kIdle);
    mission->m_resumeScenarioId = int32_t(7u << 16);
    mission->RequestPhase(34);
    for (int32_t i = 0; i < 60 && mission->m_state != eMissionStarting; ++i) Frames(1);
    ASSERT_EQ(mission->m_state, eMissionStarting);
    EXPECT_NE(caption->GetShowState(), CActionStartCaption::kIdle);
    EXPECT_EQ(caption->GetText(), "Tester street");
}

// Giving up at the continue screen of the adventure's own game over: the continue screen stays until it
// has closed and the game-over screen is up, then goes, and the game-over screen starts its exit.
TEST_F(AdventureGame, GivingUpAtItsOwnGameOverWaitsForTheContinueScreenToCloseThenStartsTheGameOver) {
    zelk_test::CseProjects projects{{{"pjs_gameover", zelk_test::simple_csb(1, 1, 10)}}};
    UseScenario({});
    mission->RequestPhase(25);  // the continue offer creates the continue screen
    Frames(2);
    mission->RequestPhase(32);
    Frames(2);
    auto* screen = dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId));
    auto* gameOver = dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(gameOver, nullptr);
    ASSERT_NE(gameOver->layout, nullptr) << "the screen's layout is on its way: not shown yet";
    screen->finished = 1;
    screen->cursor = eContinueQuit;
    screen->nextState = eContinueFinish;  // answered, still closing
    Frames(3);
    EXPECT_EQ(mission->m_phase, 32);
    ASSERT_EQ(GetActionById(kContinueActionId), screen) << "not released while it closes";
    screen->state = eContinueIdle;
    screen->nextState = -1;  // closed
    Frames(3);
    EXPECT_EQ(mission->m_phase, 32) << "waits for the game-over screen";
    ASSERT_EQ(GetActionById(kContinueActionId), screen);
    EXPECT_EQ(gameOver->started, 0);
    zelk_test::CseProjects::Pump();  // the layout has loaded: the screen is up
    Frames(2);
    EXPECT_EQ(GetActionById(kContinueActionId), nullptr);
    EXPECT_EQ(gameOver->started, 1);
    EXPECT_EQ(mission->m_phase, 33);
}

// The field's settings step stores the resume point (and the snapshot a retry goes back to) only for a scenario
// with an end rule, on a first start that is neither a scenario restart nor straight after a loaded game; the
// just-loaded mark is taken in every case.
TEST_F(AdventureGame, TheSettingsStepStoresTheResumePointOnlyOnAFirstStartAfterNoLoad) {
    CScenarioManager::Scenario s;
    s.rules[38] = {{5, "", 1, 1}};
    UseScenario(s);
    save->m_resumeBlockOffset = 64;
    CMissionStack::SetStageId(5);
    struct Case {
        int32_t restart, justLoaded;
        bool stored;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        std::memset(save->m_image + 64, 0, kResumeBlockBytes);
        mission->m_restartWord = c.restart;
        g_justLoadedGame = c.justLoaded;
        mission->RunPhase(1);
        ResumeBlock r;
        ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r));
        EXPECT_EQ(r.missionType, c.stored ? 300 : 0) << c.restart << " " << c.justLoaded;
        EXPECT_EQ(g_justLoadedGame, 0) << c.restart << " " << c.justLoaded;
        EXPECT_EQ(mission->m_restartWord, 0);
    }
}

// A retry puts the player back at the resume point the game data holds when the scenario has an end rule, and
// at the scenario's player start (here the stack's place, which the scenario does not move) otherwise.
TEST_F(AdventureGame, ARetryPutsThePlayerAtTheResumePointOnlyForAScenarioWithAnEndRule) {
    FighterStatusRecord status{};
    Fighter player;
    player.status = &status;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    save->m_resumeBlockOffset = 64;
    ResumeBlock b;
    b.position[0] = 40.0f;
    b.heading = 0x1000;
    b.missionType = 300;
    ASSERT_TRUE(zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 64, zelk_test::write_resume_block(b)));
    const float stackPlace[4] = {-5.0f, 0.0f, 0.0f, 0.0f};
    for (bool endRule : {true, false}) {
        scenarios->m_groups.clear();
        CScenarioManager::Scenario s;
        if (endRule) s.rules[38] = {{5, "", 1, 1}};
        UseScenario(s);
        CMissionStack::SetSavedPosition(stackPlace);
        save->TakeSnapshot(0);
        mission->m_state = eMissionRunning;
        mission->m_resumeScenarioId = int32_t(7u << 16);
        mission->RequestPhase(34);
        for (int32_t i = 0; i < 60 && mission->m_state != eMissionStarting; ++i) Frames(1);
        ASSERT_EQ(mission->m_state, eMissionStarting) << endRule;
        float at[4];
        std::memcpy(at, &player.m_position, sizeof at);
        EXPECT_EQ(at[0], endRule ? 40.0f : -5.0f) << endRule;
    }
    slots.Reset();
}

}  // namespace
