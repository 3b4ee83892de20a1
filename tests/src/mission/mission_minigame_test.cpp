#include <gtest/gtest.h>

#include "src/hact/hact_manager.h"

#include <cstring>
#include <memory>

#include "src/action/action_pause.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_sound_talkpack_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/file/file_archive_kinds.h"
#include "src/hud/hud_misc.h"
#include "src/map/action_map_manager.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/mission/mission_adventure.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_minigame.h"
#include "src/mission/mission_stack.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/game_records.h"
#include "src/save_data/system_data.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/action/action_continue.h"
#include "src/action/action_ultimate_result.h"
#include "src/action/action_ultimate.h"
#include "tests/src/mission/mission_fixture.h"

namespace {

// The running ultimate challenge's result value as its hand-over record keeps it.
int32_t UltimateOutcome() {
    const auto* record = static_cast<const UltimateHandOver*>(GetHandOverRecord(kUltimateHandOverRecord));
    return record != nullptr && record->started != 0 ? record->value : 0x7FFFFFFF;
}

class MinigameGame : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        CMissionStack::SetStageId(-1);
        CreateSettingsSnapshot();  // it carries the chapter record
        CreateAction(kCCCCActionId, nullptr);
        if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
        ScreenFadeReset();
    }
    void TearDown() override {
        mission.reset();
        DestroySettingsSnapshot();
        CMissionStack::SetStageId(0);
        MissionGame::TearDown();
    }
    // The factory's mission of the type, started as the manager starts a mission.
    CMissionMacroMiniGame* Begin(int32_t type) {
        desc = SMissionDesc{};
        desc.type = type;
        mission.reset(CreateMission(&desc));
        auto* game = dynamic_cast<CMissionMacroMiniGame*>(mission.get());
        if (game == nullptr) return nullptr;
        AttachMissionObjects(game);
        game->m_manager = g_pMissionManager;
        game->Start();
        game->Notify(eMissionStarting);
        return game;
    }
    // Runs frames until the mission reaches the phase (at most n); whether it did.
    bool RunUntil(CMissionMacroMiniGame* game, int32_t phase, int32_t n = 400) {
        for (int32_t i = 0; i < n; ++i) {
            game->Update();
            ScreenFadeUpdate();
            if (game->m_phase == phase) return true;
        }
        return false;
    }
    static bool Holds(const CMission* m, int32_t id) {
        for (int32_t i = 0; i < kMissionOwnedActions; ++i)
            if (m->m_ownedActions[i] == id) return true;
        return false;
    }
    SMissionDesc desc{};
    std::unique_ptr<CMission> mission;
};

TEST_F(MinigameGame, OnlyTheGamesThatFadeInThemselvesSkipTheMissionsFadeIn) {
    struct Case {
        int32_t type;
        bool fadesItself;
    };
    for (const Case c : {Case{201, true}, Case{202, true}, Case{203, false}, Case{208, true}, Case{211, true},
                         Case{221, true}, Case{209, false}, Case{238, false}}) {
        CMissionMacroMiniGame* game = Begin(c.type);
        ASSERT_NE(game, nullptr) << c.type;
        ASSERT_TRUE(RunUntil(game, 54)) << c.type;  // phase 54 ran: it waits for the minigame action
        // The club visit waits for its motions, which no file manager loads here: it is made ready as its
        // loaded data would make it.
        if (CActCabaretManager* club = GetCabaretManager()) club->flags |= kCabaretReadyStep1 | kCabaretReady;
        // The bowling alley waits for its stage and motions: the stage is loaded as its data would load it,
        // and the motion manager's frame answers the archive requests (no pack arrives here, so they end).
        if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId)))
            stage->stageStateFlags |= CActionStage::kStageLoaded;
        // The karaoke room waits for its pack and font pages, which nothing loads here: it is made ready as its
        // set-up would leave it.
        if (auto* karaoke = dynamic_cast<CActionMini06Karaoke*>(GetActionById(game->GetActionId())))
            karaoke->game->pastSetup = true;
        for (int32_t i = 0; i < 400 && game->m_requestedPhase != 14; ++i) {
            if (MotionManager* motions = MotionManager::Get()) motions->StepArchiveQueue();
            game->Update();
            ScreenFadeUpdate();
        }
        ASSERT_EQ(game->m_requestedPhase, 14) << c.type;
        // The start covered the screen; only the mission's own fade-in uncovers it.
        for (int32_t i = 0; i < 61; ++i) ScreenFadeUpdate();
        EXPECT_EQ(g_ScreenFade.alpha < 0.5f, !c.fadesItself) << c.type;
        EXPECT_NE(GetActionById(game->GetActionId()), nullptr) << c.type;
        mission.reset();
        actions->DestroyAll();
        CreateAction(0, nullptr);
        CreateAction(kCCCCActionId, nullptr);
        ScreenFadeReset();
    }
}

// Going from an adventure into a game ends the adventure's sounds before the game's set is loaded: the talk
// packs are let go and the SE manager leaves its adventure mode for the minigame's.
TEST_F(MinigameGame, EnteringAGameFromAnAdventureReleasesTheTalkPacksBeforeItsSoundSet) {
    auto* se = new CActionSoundSEManager(kSoundSEManagerActionId, 20, 2, kActionNoParent);
    auto* talk = new CActionSoundTalkPackManager(kTalkPackManagerActionId, 20, 2, kActionNoParent);
    se->m_soundMode = 2;
    talk->m_slots[0] = 3;
    SMissionDesc in{};
    in.attributes = MISSION_ATTR_MINIGAME;
    in.type = 210;
    Manager().m_param->m_incoming = in;
    CMissionMacroMiniGame* game = Begin(210);
    ASSERT_NE(game, nullptr);
    for (int32_t i = 0; i < 400 && game->m_requestedPhase != 6 && game->m_phase != 6; ++i) {
        game->Update();
        ScreenFadeUpdate();
    }
    ASSERT_TRUE(game->m_requestedPhase == 6 || game->m_phase == 6);
    EXPECT_EQ(talk->m_slots[0], 0);
    EXPECT_EQ(talk->m_released, 1);
    EXPECT_EQ(se->m_soundMode, 4);
}

// A minigame starts with the heat-action voices chosen automatically, whatever the last game left set.
TEST_F(MinigameGame, StartingAGameClearsTheHeatActionVoiceOverrides) {
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sys->m_playerVoiceOverride = 3;
    sys->m_hostessVoiceOverride = 7;
    ASSERT_NE(Begin(210), nullptr);
    EXPECT_EQ(sys->m_playerVoiceOverride, 0);
    EXPECT_EQ(sys->m_hostessVoiceOverride, 0);
    sys->DestroyNow();
}

TEST_F(MinigameGame, TheStartingSequenceRunsThroughItsPhasesAndHandsControlToTheGame) {
    CMissionMacroMiniGame* game = Begin(210);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetActionId(), 258);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 400 && !(game->m_phase == 0 && !seen.empty()); ++i) {
        game->Update();
        ScreenFadeUpdate();
        if (seen.empty() || seen.back() != game->m_phase) seen.push_back(game->m_phase);
    }
    // With the stage handed over, phase 1 runs phase 55 at once and that runs phase 4's handler.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 5, 6, 54, 14, 0}));
    EXPECT_EQ(GetMissionVal()->scenarioRestart, 1);
    EXPECT_EQ(actions->m_hudHideCount, 0) << "the HUD comes back when control is given";
}

// The game's talks (a table's dealer and players) run through the talk data, which a world switch leaves
// built with its talks off: control given to the game turns them on, and the talk data becomes ready.
TEST_F(MinigameGame, HandingControlToTheGameLetsTheTalkDataStartTalks) {
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    talk->areaActive = 1;
    talk->state = kCCCCStateBuilt;
    talk->talksEnabled = 0;
    CMissionMacroMiniGame* game = Begin(210);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(RunUntil(game, 14));
    EXPECT_EQ(talk->talksEnabled, 0u) << "not before the game has control";
    ASSERT_TRUE(RunUntil(game, 0));
    EXPECT_NE(talk->talksEnabled, 0u) << "the game's play has begun";
    talk->Update();
    EXPECT_EQ(talk->state, kCCCCStateReady);
}

// The talk data starts afresh with the minigame (and closes when it stops) only when the switch rebuilds the
// world; otherwise it resumes and keeps its area.
TEST_F(MinigameGame, TheTalkDataStartsAfreshAndClosesOnlyWhenTheSwitchRebuildsTheWorld) {
    struct Case {
        uint32_t changes;
        bool rebuilt;
    };
    for (const Case c : {Case{0, false}, Case{kChangeRebuild, true}}) {
        auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
        ASSERT_NE(talk, nullptr);
        talk->areaActive = 1;
        talk->state = kCCCCStateReady;
        talk->talkDbReady = 1;  // a fresh start drops the built database; a restart of the area keeps it
        Manager().m_param->m_changes = c.changes;
        CMissionMacroMiniGame* game = Begin(210);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(RunUntil(game, 6)) << c.changes;
        EXPECT_EQ(talk->talkDbReady == 0, c.rebuilt) << "started afresh, changes " << c.changes;
        talk->state = kCCCCStateReady;
        game->Notify(eMissionStopping);
        ASSERT_TRUE(RunUntil(game, 0, 5));
        EXPECT_EQ(talk->state == kCCCCStateClosed, c.rebuilt) << "closed, changes " << c.changes;
        Manager().m_param->m_changes = 0;
        mission.reset();
    }
}

TEST_F(MinigameGame, AGameWithParticlesWaitsUntilTheyAreLoaded) {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    CMissionMacroMiniGame* game = Begin(230);  // darts: particle kind 2
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(RunUntil(game, 5));
    CFileArchivePtc* archive = particles->m_archives[CActionPtcMan::kStageArchiveSlot];
    ASSERT_NE(archive, nullptr) << "the darts' stage archive was asked for";
    archive->loaded = false;  // its file still on its way
    EXPECT_FALSE(RunUntil(game, 6, 100)) << "waits for the archive";
    archive->loaded = true;
    EXPECT_TRUE(RunUntil(game, 6, 5));
}

TEST_F(MinigameGame, LeavingTheClubGamesForTheCabaretKeepsTheMapGroupsHidden) {
    auto* map = dynamic_cast<CActionMapManager*>(CreateAction(kActionMapManagerId, nullptr));
    ASSERT_NE(map, nullptr);
    auto* club = dynamic_cast<CActionCabaikuManager*>(CreateAction(kCabaikuManagerActionId, nullptr));
    ASSERT_NE(club, nullptr);
    ASSERT_EQ(g_pCabaikuManager, club);
    for (int32_t type : {204, 208}) {
        for (const int32_t incoming : {124, 300}) {
            CMissionMacroMiniGame* game = Begin(type);
            ASSERT_NE(game, nullptr);
            ASSERT_TRUE(RunUntil(game, 5)) << type;
            EXPECT_TRUE(map->IsIconGroupHidden(35)) << type;
            EXPECT_TRUE(map->IsIconGroupHidden(86)) << type;
            g_pMissionManager->m_requestedType = incoming;
            game->RunPhase(24);
            EXPECT_EQ(map->IsIconGroupHidden(79), incoming == 124) << type << " to " << incoming;
        }
    }
    EXPECT_TRUE(club->IsTimeDisplayOn());
    EXPECT_NE(club->GetTimeLayout(), nullptr) << "the time panel is started";
}

TEST_F(MinigameGame, StoppingReleasesTheGameAndTheBowlingKeepsItsMusic) {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    CMissionMacroMiniGame* game = Begin(209);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(bgm->m_bowlingHold, 1);
    ASSERT_TRUE(RunUntil(game, 54));
    game->Update();
    ASSERT_NE(GetActionById(257), nullptr);
    game->Notify(eMissionStopping);
    ASSERT_TRUE(RunUntil(game, 0, 5));
    EXPECT_FALSE(Holds(game, 257)) << "the game action is released";
    EXPECT_FALSE(Holds(game, kPauseManagerId));
    EXPECT_EQ(GetMissionVal()->handOver, 1);
}

// The bowling alley holds the music over its mission's end; once its game has ended its music, the next
// mission's wait for the music releases the hold, so that mission's fight music is not refused.
TEST_F(MinigameGame, AfterABowlingGameTheNextMissionsMusicIsAccepted) {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    CMissionMacroMiniGame* game = Begin(209);
    ASSERT_NE(game, nullptr);
    // The game plays the alley's music and ends it, as the bowling game does.
    bgm->BeginBowlingMusic(209);
    bgm->EndBowlingMusic();
    game->Notify(eMissionStopping);
    ASSERT_TRUE(RunUntil(game, 0, 5));
    mission.reset();

    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    SMissionDesc next{};
    next.type = 300;
    next.attributes = MISSION_ATTR_ADVENTURE;
    auto adventure = std::make_unique<CMissionMacroAdventure>(&next);
    AttachMissionObjects(adventure.get());
    adventure->RequestPhase(12);  // its music phase
    for (int32_t i = 0; i < 120 && adventure->m_phase != 13; ++i) {  // the screen fade may still run
        adventure->Update();
        ScreenFadeUpdate();
    }
    EXPECT_EQ(adventure->m_phase, 13) << "the wait for the music passed";
    EXPECT_EQ(bgm->m_musicRequested, 1) << "the field's music was taken";
    EXPECT_EQ(bgm->m_bowlingHold, 0);
}

TEST_F(MinigameGame, TheTimedGamesClearTheGaugeTimerBeforeTheyFinish) {
    auto* timer = dynamic_cast<CActionGaugeTimer*>(CreateAction(163, nullptr));
    ASSERT_NE(timer, nullptr);
    for (int32_t type : {212, 218, 213}) {
        timer->m_flagWord = 0x5;
        CMissionMacroMiniGame* game = Begin(type);
        ASSERT_NE(game, nullptr);
        game->Finish(true);
        EXPECT_EQ(timer->m_flagWord == 0, type != 213) << type;
    }
}

TEST_F(MinigameGame, AFailedBoatChaseWithItsContinueOffersItOrTheGameOver) {
    struct Case {
        int32_t flag;
        uint8_t playLevel;
        int32_t next;
    };
    for (const Case c : {Case{1, 0, 25}, Case{1, 3, 27}, Case{0, 0, -1}}) {
        CScenarioState::SetNamedFlag(912, c.flag);
        save->SetChosenPlayLevel(c.playLevel);
        CMissionMacroMiniGame* game = Begin(238);
        ASSERT_NE(game, nullptr);
        GetMissionVal()->continueCount = 4;
        EXPECT_EQ(GetMissionVal()->continueCount, 4);
        game->m_requestedPhase = -1;
        game->Finish(false);
        EXPECT_EQ(game->m_requestedPhase, c.next) << c.flag << " " << int(c.playLevel);
    }
    CScenarioState::SetNamedFlag(912, 0);
}

TEST_F(MinigameGame, AWonBoatChaseWithItsContinueReturnsToTheChosenPlayLevel) {
    for (const int32_t flag : {1, 0}) {
        CScenarioState::SetNamedFlag(912, flag);
        save->SetChosenPlayLevel(2);
        save->SetDifficulty(0);  // lowered by an easy continue
        CMissionMacroMiniGame* game = Begin(238);
        ASSERT_NE(game, nullptr);
        GetMissionVal()->continueCount = 3;
        game->Finish(true);
        EXPECT_EQ(save->GetDifficulty(), flag != 0 ? 2 : 0) << flag;
        EXPECT_EQ(GetMissionVal()->continueCount, flag != 0 ? 0 : 3) << flag;
    }
    CScenarioState::SetNamedFlag(912, 0);
}

TEST_F(MinigameGame, ARetriedBoatChaseRunsTheStartAgainAndEntersRunningFromPhase14) {
    CMissionMacroMiniGame* game = Begin(238);
    ASSERT_NE(game, nullptr);
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->state = kCCCCStateReady;
    game->m_retrying = 1;
    save->SetDifficulty(2);
    auto* screen = dynamic_cast<CActionContinue*>(CreateAction(kContinueActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    screen->easyChosen = 1;
    auto* hact = GetHActManager();
    if (hact == nullptr) hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    hact->minigamePlay = 1;
    game->RequestPhase(34);
    game->Update();
    EXPECT_EQ(hact->minigamePlay, 0) << "the heat-action manager leaves its minigame state";
    game->Update();
    EXPECT_EQ(game->m_state, eMissionStarting);
    EXPECT_EQ(save->GetTally(game_data::kTallyContinues), 1) << "the retry is counted";
    EXPECT_EQ(save->GetLoweredRetries(), 1) << "with the easy answer, the difficulty change too";
    EXPECT_EQ(save->GetDifficulty(), 0);
    bool sawPhase1 = false;
    for (int32_t i = 0; i < 400 && game->m_state != eMissionRunning; ++i) {
        if (CActionPtcMan* p = GetPtcManager(); p != nullptr && p->m_archives[CActionPtcMan::kStageArchiveSlot] != nullptr)
            p->m_archives[CActionPtcMan::kStageArchiveSlot]->loaded = true;  // the test's file is there at once
        game->Update();
        ScreenFadeUpdate();
        sawPhase1 = sawPhase1 || game->m_phase == 1;
    }
    EXPECT_TRUE(sawPhase1) << "the whole start runs again";
    EXPECT_EQ(game->m_state, eMissionRunning) << "enters running straight from phase 14";
    EXPECT_EQ(game->m_retrying, 0);
    EXPECT_FALSE(Holds(game, kPauseManagerId)) << "a retry requests no pause actions";
}

TEST_F(MinigameGame, AFailedUltimateBoatChaseFinishesUnsuccessfulAfterSixtyFramesWithAThirtyFrameFade) {
    PutUltimateHandOver(0, 0);  // a challenge runs
    CMissionMacroMiniGame* game = Begin(299);
    auto* ultimate = dynamic_cast<CMissionMacroMini32BoatChaseUltimate*>(game);
    ASSERT_NE(ultimate, nullptr);
    EXPECT_EQ(ultimate->endCountdown, 0);
    EXPECT_EQ(ultimate->succeeded, 0);
    ASSERT_TRUE(RunUntil(game, 5));
    EXPECT_EQ(UltimateOutcome(), -1);
    auto* screen = dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId));
    ASSERT_NE(screen, nullptr);
    ultimate->OnControlGiven();
    EXPECT_EQ(screen->state & kUltimateClockRunning, 0u) << "without the challenge table the clock does not start";
    screen->state |= kUltimateClockRunning;
    ultimate->Finish(false);
    EXPECT_EQ(screen->state & kUltimateClockRunning, 0u);
    game->Update();  // 38
    EXPECT_NE(screen->state & kUltimateFailed, 0u);
    game->Update();  // 39 waits for the failure banner
    EXPECT_EQ(game->m_phase, 39);
    screen->state &= ~kUltimateFailurePlaying;  // the banner has played
    game->Update();
    EXPECT_EQ(ultimate->endCountdown, 60);
    ScreenFadeReset();
    int32_t frames = 0;
    float alphaAt30 = -1;
    while (game->m_requestedPhase != 0 && frames < 100) {
        game->Update();
        ScreenFadeUpdate();
        ++frames;
        if (frames == 30) alphaAt30 = g_ScreenFade.alpha;
    }
    EXPECT_EQ(frames, 61) << "60 frames of countdown, then the finish";
    EXPECT_GT(alphaAt30, 0.9f) << "the 30-frame fade starts with 60 frames left";
    EXPECT_EQ(ultimate->succeeded, 0);
    ClearHandOverRecords();
}

TEST_F(MinigameGame, AWonUltimateBoatChaseShowsSuccessAndWaitsThreeSeconds) {
    PutUltimateHandOver(0, 0);  // a challenge runs
    CMissionMacroMiniGame* game = Begin(299);
    auto* ultimate = dynamic_cast<CMissionMacroMini32BoatChaseUltimate*>(game);
    ASSERT_NE(ultimate, nullptr);
    ASSERT_TRUE(RunUntil(game, 5));
    auto* screen = dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId));
    ASSERT_NE(screen, nullptr);
    ultimate->Finish(true);
    EXPECT_EQ(UltimateOutcome(), 0);
    game->Update();  // 36
    EXPECT_NE(screen->state & kUltimateSucceeded, 0u);
    game->Update();  // 37 waits for the success banner
    EXPECT_EQ(game->m_phase, 37);
    screen->state &= ~kUltimateSuccessPlaying;  // the banner has played
    game->Update();  // 37
    game->Update();  // 57
    EXPECT_NE(screen->state & kUltimateCloseRequested, 0u);
    EXPECT_EQ(ultimate->endCountdown, 180);
    EXPECT_EQ(ultimate->succeeded, 1);
}

// A game on a stage waits for every area of the stage, stage 0 included; a game without a stage does not.
TEST_F(MinigameGame, AGameOnAStageWaitsForTheStagesAreasStageZeroIncluded) {
    for (const int32_t stage : {-1, 0}) {
        CMissionStack::SetStageId(stage);  // no stage action: its areas never come
        CMissionMacroMiniGame* game = Begin(209);
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(CMissionStack::GetStageId(), stage);
        EXPECT_EQ(RunUntil(game, 6, 100), stage == -1) << stage;
    }
}

}  // namespace
