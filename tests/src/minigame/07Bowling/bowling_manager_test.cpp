#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "tests/support/drawn_quads.h"
#include "engine/input/input_keyboard.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/sprite.h"
#include "src/input_device_manager.h"
#include "src/render_target/render_target.h"
#include "src/action/screen_fade.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "tests/support/bowling_sound_recorder.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/cse/layout.h"
#include "tests/support/bowling_capture_writer.h"
#include "tests/support/par_writer.h"
#include "tests/src/file/file_fixture.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "tests/support/bowling_layouts.h"
#include "tests/src/minigame/07Bowling/bowling_game_rig.h"
#include "tests/src/minigame/07Bowling/bowling_test_bowlers.h"
#include "src/save_data/game_data.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/motion/motion_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {

using namespace mng_bowling;
using zelk_test::BowlingGame;

// An action manager with the scene services the bowling action waits for: a stage action (not loaded yet),
// the motion manager and the particle manager.
struct BowlingScene {
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    CActionStage* stage = nullptr;
    MotionManager* motions = nullptr;
    CActionPtcMan* particles = nullptr;
    BowlingScene() {
        g_pActionManager = &actions;
        stage = new CActionStage(kStageActionId, 2, 2, kActionNoParent);
        motions = new MotionManager(4, 2, 2, kActionNoParent);
        particles = static_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    }
    ~BowlingScene() {
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
};

TEST(BowlingManager, TheGameWaitsForTheStageAndItsMotionsAndTheActionGivesThemBack) {
    BowlingScene scene;
    ASSERT_NE(scene.particles, nullptr);
    auto g = std::make_unique<BowlingGame>();
    EXPECT_EQ(scene.motions->GetArchiveState(kBowlingMotionArchive), Motion::kArchiveLoading);
    g->Frame();
    g->Frame();
    EXPECT_EQ(g->M(), nullptr) << "the stage is not loaded";
    EXPECT_EQ(g->action.GetKind(), kPauseNoOpinion);
    scene.stage->stageStateFlags |= CActionStage::kStageLoaded;
    g->Frame();
    EXPECT_EQ(g->M(), nullptr) << "the motion archives are still pending";
    scene.motions->StepArchiveQueue();  // no pack arrives here: the requests end
    ASSERT_TRUE(scene.motions->IsIdle());
    g->Frame();
    ASSERT_NE(g->M(), nullptr);
    EXPECT_EQ(g->action.GetKind(), kBowlingPauseMode);

    // A bowling action that goes while its motions still load gives them back, and its particles with them.
    const int32_t kills = scene.particles->m_killAllCalls;
    g.reset();
    g = std::make_unique<BowlingGame>();
    EXPECT_EQ(scene.motions->GetArchiveState(kBowlingMotionArchive), Motion::kArchiveLoading);
    g.reset();
    EXPECT_EQ(scene.motions->GetArchiveState(kBowlingMotionArchive), Motion::kArchiveReleasedWhileLoading);
    EXPECT_EQ(scene.particles->m_killAllCalls, kills + 2);
    EXPECT_EQ(scene.particles->m_unloadedGroup, 14);
}

TEST(BowlingManager, CreatedOnTheFirstReadyFrameAndAnswersPauseModeByIt) {
    BowlingGame g;
    g.Frame();
    ASSERT_NE(g.M(), nullptr);
    EXPECT_EQ(g.action.GetKind(), kBowlingPauseMode);
    EXPECT_EQ(g.save->GetBowlingGamesPlayed(), 1);
    // The first step ran the story read, which changes to the load.
    EXPECT_EQ(g.M()->sequences->GetNext(), Seq_Load);
}

TEST(BowlingManager, GamesPlayedStopsAtTheCap) {
    struct Case {
        int32_t before, after;
    };
    const Case cases[] = {{0, 1}, {998, 999}, {999, 999}};
    for (const Case& c : cases) {
        auto save = std::make_unique<CSaveData>();
        save->WriteS32(game_data::kBowlingGamesAt, c.before);
        g_pSaveData = save.get();
        CBowlingManager m;
        m.Setup();
        EXPECT_EQ(save->GetBowlingGamesPlayed(), c.after) << c.before;
        m.Shutdown();
        g_pSaveData = nullptr;
    }
}

TEST(BowlingManager, WhileAFadeRunsNoSequenceStepsButTheWorldKeepsGoing) {
    BowlingGame g;
    g.Frame();
    for (int i = 0; i < 100 && g.M()->sequences->GetNext() != Seq_Start; ++i) g.Frame();
    ASSERT_EQ(g.M()->sequences->GetNext(), Seq_Start);  // the load started a 60-frame fade-in
    ASSERT_EQ(g.M()->fadeInRunning, 1);
    CBowlingResourceMng* r = g.M()->resources;
    const int32_t updates = r->bowlerUpdates;
    const int32_t animations = r->laneAnimations;
    g.Frame();
    g.Frame();
    EXPECT_EQ(g.M()->sequences->GetNext(), Seq_Start);  // the start has not been entered
    EXPECT_EQ(r->bowlerUpdates, updates + 2);
    EXPECT_EQ(r->laneAnimations, animations + 2);
    int32_t frames = 0;
    while (g.M()->fadeInRunning != 0 && frames < 200) {
        g.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 55);
    EXPECT_LE(frames, 60);
}

TEST(BowlingManager, AChangeTakesEffectOnTheNextStepWithItsEnterFirst) {
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects());
    CBowlingManager m;
    m.Setup();
    ASSERT_TRUE(zelk_test::load_bowling_screen(m.resources->screen));
    CBowlingSeqMng& s = *m.sequences;
    s.ChangeTo(Seq_GameOver);
    EXPECT_EQ(s.GetCurrent(), Seq_Count);
    EXPECT_EQ(s.GetNext(), Seq_GameOver);
    m.Hud()->Show(0, 0);
    s.Step();  // enter (stops HUD object 0), then update, which asks for the score result
    EXPECT_TRUE(m.Hud()->IsInAnimation(0, 2));
    EXPECT_EQ(s.GetNext(), Seq_ScoreResult);
    // The exit leaves the machine idle: later steps do nothing.
    s.ChangeTo(Seq_Exit);
    for (int i = 0; i < 200 && !m.minigameEnded; ++i) {
        ScreenFadeUpdate();
        s.Step();
    }
    ASSERT_EQ(m.minigameEnded, 1);
    const auto data = s.Data();
    s.Step();
    s.Step();
    EXPECT_EQ(s.GetCurrent(), data.current);
    EXPECT_EQ(s.GetNext(), 0);
    m.Shutdown();
}

TEST(BowlingManager, ScorePanelKindByModeAndFrames) {
    CBowlingManager m;
    m.Setup();
    struct Case {
        int32_t mode, frames;
        bool forced;
        int32_t kind, variant;
    };
    const Case cases[] = {
        {0, 3, false, 1, 0}, {0, 10, false, 3, 0}, {1, 3, false, 2, 0}, {3, 10, true, 4, 2},
        {2, 3, false, 0, 0}, {4, 10, false, 5, 0},
        {0, 5, false, 5, 0},  // a frame count other than 3 or 10 keeps the last kind
    };
    for (const Case& c : cases) {
        m.gameMode = c.mode;
        m.framesPerGame = c.frames;
        m.ShowScorePanel(1, c.forced);
        EXPECT_EQ(m.scorePanelKind, c.kind) << c.mode << "/" << c.frames;
        EXPECT_EQ(m.scorePanelVariant, c.variant) << c.mode << "/" << c.frames;
    }
    m.Score().SetCurrentFrame(9);
    m.ShowScorePanel(1, false);
    EXPECT_EQ(m.scorePanelVariant, 1);
    m.Shutdown();
}

TEST(BowlingManager, SetPinsGivesTheDeckModeToSetterAndRake) {
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects());
    CBowlingManager m;
    m.Setup();
    ASSERT_TRUE(zelk_test::load_bowling_screen(m.resources->screen));
    CLane* lane = m.PlayerLane();
    struct Case {
        int32_t how, mode;
    };
    const Case cases[] = {{0, 2}, {1, 1}, {2, 3}};
    for (const Case& c : cases) {
        m.SetPins(0x3F, c.how);
        EXPECT_EQ(lane->setter.deckMode, c.mode) << c.how;
        EXPECT_EQ(lane->setter.pinMask, 0x3Fu) << c.how;
        EXPECT_EQ(lane->rake.deckMode, c.mode) << c.how;
    }
    m.SetPins(0x1, 7);  // any other how skips setter and rake, the indicator still shows the mask
    EXPECT_EQ(lane->setter.pinMask, 0x3Fu);
    CSEObj* indicator = m.Hud()->GetObject(0);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->FindNode(3)->frame, 0.0f);  // the head pin stands
    EXPECT_EQ(indicator->FindNode(4)->frame, 1.0f);
    m.Shutdown();
}

TEST(BowlingManager, ASingleGameRunsThroughEveryThrowToTheExit) {
    BowlingGame g;
    g.Frame();
    int32_t throws = 0;
    std::vector<int32_t> entered;  // every sequence the machine was asked to change to, in order
    for (int32_t frame = 0; frame < 20000 && g.M() != nullptr && !g.M()->minigameEnded; ++frame) {
        const int32_t seq = g.Seq();
        if (seq == Seq_Aim && g.M()->sequences->Data().enterPending == 0 && !g.Released()) {
            g.Throw(1.0f, 0.68f);  // into the gutter: nothing falls
            ++throws;
            // The release asked for the roll during the throw's own frames.
            if (g.M()->sequences->GetNext() != 0) entered.push_back(g.M()->sequences->GetNext());
        }
        // Decide presses cut the throw result and the score result short.
        g.M()->decidePressed = seq == Seq_ScoreResult || seq == Seq_ThrowResult ? 1 : 0;
        const int32_t before = g.M()->sequences->GetNext();
        g.Frame();
        const int32_t next = g.M()->sequences->GetNext();
        if (next != 0 && next != before) entered.push_back(next);
    }
    ASSERT_NE(g.M(), nullptr);
    EXPECT_EQ(g.M()->minigameEnded, 1);
    EXPECT_TRUE(g.M()->Hud()->HasObject(0));  // played on the screen's layout
    EXPECT_EQ(throws, 6);  // two balls in each of the three frames
    for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(g.M()->Score().GetFrameTotal(0, f), 0) << f;
    const std::vector<int32_t> throwRun = {Seq_Stance, Seq_Aim, Seq_Roll, Seq_PinAction, Seq_ThrowResult};
    std::vector<int32_t> want = {Seq_Start, Seq_GameStart};  // the first frame asked for the load
    for (int i = 0; i < 6; ++i) want.insert(want.end(), throwRun.begin(), throwRun.end());
    want.insert(want.begin() + 3, Seq_HeatAction);  // the bowler opens its first turn with its heat action
    want.insert(want.end(), {Seq_GameOver, Seq_ScoreResult, Seq_Exit});
    EXPECT_EQ(entered, want);
    // The gutter sound (the recorder lets it play on, so later balls may find it still playing).
    EXPECT_GE(std::count(g.sound.played.begin(), g.sound.played.end(), 9), 1);
}

// A match against the alley's clerk (mode 1): the player and the computer take turns, frame by frame. At the
// end of each turn the other bowler comes up, the one who waits is idle, and the sheet moves to the next frame
// once both have bowled it.
TEST(BowlingManager, AMatchHandsTheLaneToTheOtherBowlerAfterEachTurn) {
    constexpr int32_t kFlags[] = {505, 534, 517, 518, 519, 520, 571};
    for (int32_t n : kFlags) CScenarioState::SetNamedFlag(n, 0);
    CScenarioState::SetNamedFlag(505, 1);  // a match against a chosen character
    CScenarioState::SetNamedFlag(534, 1);  // the clerk
    struct Turn {
        int32_t bowler;         // player index of the bowler whose turn ended
        int32_t next;           // player index of the bowler who comes up
        int32_t waitingIdle;    // the idle flag of the one who now waits
        int32_t sheetFrame;     // the sheet's current frame index after the turn
        int32_t throwIndex;     // the manager's throw index after the turn
    };
    std::vector<Turn> turns;
    {
        BowlingGame g;
        g.Frame();
        ASSERT_NE(g.M(), nullptr);
        for (int32_t frame = 0; frame < 40000 && !g.M()->minigameEnded; ++frame) {
            CBowlingManager* m = g.M();
            const int32_t seq = g.Seq();
            if (seq == Seq_Aim && m->sequences->Data().enterPending == 0 && m->currentBowler->routine->padControlled != 0 &&
                !g.Released())
                g.Throw(1.0f, 0.68f);  // the player rolls into the gutter
            m->decidePressed = seq == Seq_ThrowResult || seq == Seq_MatchResult ? 1 : 0;
            CBowlingHuman* before = m->currentBowler;
            g.Frame();
            if (seq == Seq_ThrowResult && m->sequences->GetNext() != 0 && m->currentBowler != before)
                turns.push_back({before->playerIndex, m->currentBowler->playerIndex,
                                 m->waitingBowler != nullptr ? m->waitingBowler->idle : -1, m->Score().GetCurrentFrame(),
                                 m->throwIndex});
        }
        ASSERT_EQ(g.M()->gameMode, 1);
        EXPECT_EQ(g.M()->minigameEnded, 1);
        EXPECT_EQ(g.M()->resources->bowlers.Count(), 2u);
        EXPECT_EQ(g.M()->frameCounter, 3);
    }
    for (int32_t n : kFlags) CScenarioState::SetNamedFlag(n, 0);
    // Three frames, two turns each; the last turn ends the game and the sheet stays on the last frame.
    ASSERT_EQ(turns.size(), 6u);
    for (size_t i = 0; i < turns.size(); ++i) {
        const int32_t player = int32_t(i % 2);
        EXPECT_EQ(turns[i].bowler, player) << i;
        EXPECT_EQ(turns[i].next, 1 - player) << i;
        EXPECT_EQ(turns[i].waitingIdle, 1) << i;
        EXPECT_EQ(turns[i].sheetFrame, std::min(int32_t(i + 1) / 2, 2)) << i;
        EXPECT_EQ(turns[i].throwIndex, 0) << i;
    }
}

// A ball rolled into the gutter is flagged as a gutter ball and plays the gutter sound once; one rolled down
// the middle of the lane does neither, and plays the pin-hit cue once instead.
TEST(BowlingManager, AGutterBallIsFlaggedAndPlaysTheGutterSoundOnce) {
    constexpr int32_t kGutterSound = 9;
    struct Case {
        float z;  // across the lane from its middle, m
        bool gutter;
    };
    const Case cases[] = {{0.68f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        BowlingGame g;
        g.Frame();
        ASSERT_TRUE(g.RunUntil(Seq_Aim));
        g.Frame();
        g.Throw(1.0f, c.z);
        // Each gutter sound ends at once, so that only the stage's own record of it keeps it from starting again.
        bool touched = false;
        Float4 firstContact{};
        for (int32_t frame = 0; frame < 3000 && g.Seq() != Seq_ThrowResult; ++frame) {
            g.sound.FinishSe(kGutterSound);
            g.Frame();
            // The ball's speed at its first pin contact is kept through the later contacts of the throw.
            CBowlingBowl* ball = g.M()->currentBall;
            if (ball == nullptr || !(ball->flags & kBallFlagPinTouched)) continue;
            if (!touched) {
                touched = true;
                firstContact = ball->firstPinContactVelocity;
                EXPECT_GT(firstContact.x * firstContact.x + firstContact.z * firstContact.z, 1.0f) << c.z;
            }
            EXPECT_EQ(ball->firstPinContactVelocity.x, firstContact.x) << frame;
            EXPECT_EQ(ball->firstPinContactVelocity.z, firstContact.z) << frame;
        }
        ASSERT_EQ(g.Seq(), Seq_ThrowResult) << c.z;
        ASSERT_NE(g.M()->currentBall, nullptr);
        EXPECT_EQ((g.M()->currentBall->flags & kBallFlagGutter) != 0, c.gutter) << c.z;
        EXPECT_EQ(std::count(g.sound.played.begin(), g.sound.played.end(), kGutterSound), c.gutter ? 1 : 0) << c.z;
        // A ball that reached the pins plays one pin-hit cue, by how many pins stood in its path.
        EXPECT_EQ(touched, !c.gutter) << c.z;
        const auto cues = std::count_if(g.sound.played.begin(), g.sound.played.end(),
                                        [](int32_t id) { return id >= 10 && id <= 12; });
        EXPECT_EQ(cues, c.gutter ? 0 : 1) << c.z;
    }
}

TEST(BowlingManager, ADecidePressCutsTheResultShortButTheFadeOutRunsToItsEnd) {
    BowlingGame g;
    g.Frame();
    ASSERT_TRUE(g.RunUntil(Seq_Aim));
    g.Frame();
    g.Throw(1.0f);
    ASSERT_TRUE(g.RunUntil(Seq_ThrowResult));
    g.Frame();  // the first frame: frame rules
    g.M()->decidePressed = 1;
    g.Frame();
    g.M()->decidePressed = 0;
    EXPECT_EQ(g.M()->fadeOutRunning, 1);
    int32_t frames = 0;
    while (g.Seq() == Seq_ThrowResult && frames < 100) {
        g.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 29);
    EXPECT_EQ(g.Seq(), Seq_Count);
    EXPECT_EQ(g.M()->sequences->GetNext(), Seq_Stance);
}

TEST(BowlingManager, APackThatFailedStillLetsTheSceneBecomeReady) {
    struct Case {
        int32_t ready, ended;
        bool sceneReady;
    };
    // ready: the pack holds its fifteen captures; ended: its load has ended.
    const Case cases[] = {{1, 1, true}, {0, 1, true}, {0, 0, false}};
    // The game's heat-action manager, whose archives the scene asks for.
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    for (const Case& c : cases) {
        CBowlingManager m;
        m.Setup();
        CCaptureThrowActionFileManager* files = m.resources->Captures();
        ASSERT_NE(files, nullptr);
        const std::string member = zelk_test::write_bowling_capture(zelk_test::simple_bowling_capture(1023, 0));
        for (int i = 0; i < (c.ready != 0 ? 15 : 3); ++i)
            files->archive->TakeMember("p/a_fst.bin", reinterpret_cast<const uint8_t*>(member.data()), member.size());
        files->archive->loaded = c.ended != 0;
        ASSERT_EQ(m.resources->screen.Setup(), 1);  // no project here: the screen settles without objects
        EXPECT_EQ(m.IsSceneReady(), c.sceneReady) << c.ready << c.ended;
        m.Shutdown();
    }
    CBowlingManager m;
    m.Setup();
    m.resources->screen.loaded = 0;
    EXPECT_FALSE(m.IsSceneReady());
    // The screen ran its set-up step, which settles a screen whose project cannot be read.
    EXPECT_EQ(m.resources->screen.loaded, 1);
    EXPECT_TRUE(m.resources->screen.HasFailed());
    m.Shutdown();
    hact->DestroyNow();
    g_pActionManager = savedActions;
}

// The pack as the game loads it, through the file manager: a missing pack or one short of fifteen captures
// ends its load, which lets the scene start, while the pack itself never becomes ready and the neighbour lanes
// stay idle.
class BowlingPackOnDisk : public file_test::Loaders {};

TEST_F(BowlingPackOnDisk, AMissingOrShortPackEndsItsLoadAndTheSceneBecomesReady) {
    std::vector<zelk_test::ParMember> three;
    for (int i = 0; i < 3; ++i)
        three.push_back({"fst_" + std::to_string(i) + ".bin",
                         zelk_test::write_bowling_capture(zelk_test::simple_bowling_capture(1023, 0))});
    const std::string shortPack = dir.write("short.par", zelk_test::write_par(three, {}));
    const std::string missing = dir.path() + "/no_such_pack.par";
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    for (const std::string& path : {missing, shortPack}) {
        CBowlingManager m;
        m.Setup();
        CCaptureThrowActionFileManager* files = m.resources->Captures();
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->Load(path.c_str()), 1);
        m.resources->screen.Setup();
        EXPECT_FALSE(m.IsSceneReady()) << path << ": the pack's load has not ended yet";
        Pump();
        for (int frame = 0; frame < 3 && !m.IsSceneReady(); ++frame) Pump();
        EXPECT_TRUE(m.IsSceneReady()) << path;
        EXPECT_FALSE(files->IsReady()) << path;
        CMtRandom random;
        m.resources->lanes->UpdateOtherLanes(random);
        for (int32_t i = 0; i < kLaneCount; ++i) EXPECT_EQ(m.resources->GetLane(i)->play.idle, 1) << path << i;
        m.Shutdown();
    }
    hact->DestroyNow();
    g_pActionManager = savedActions;
}

// The load waits until the bowling heat actions have been asked for, which needs the game's heat-action
// manager. They are asked for once: a later readiness check must not reset that manager again.
TEST(BowlingManager, TheLoadWaitsForTheHeatActionsAndAsksForThemOnce) {
    BowlingGame g;
    ASSERT_NE(g.ownHAct, nullptr);
    g.ownHAct->DestroyNow();
    g.ownHAct = nullptr;
    ASSERT_TRUE(g.RunUntil(Seq_Load));
    for (int32_t i = 0; i < 120; ++i) g.Frame();
    EXPECT_EQ(g.Seq(), Seq_Load) << "no heat-action manager: the scene is never ready";

    g.ownHAct = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(g.ownHAct, nullptr);
    g.Frame();
    EXPECT_NE(g.Seq(), Seq_Load) << "the heat actions were asked for: the load is over";

    // A bowler's heat action names its slot; asking whether the scene is ready again keeps it.
    g.M()->HeatActions()->Request(1, 0);
    ASSERT_STREQ(g.ownHAct->GetNameSlot(0), "c_am_sekimon");
    EXPECT_TRUE(g.M()->IsSceneReady());
    EXPECT_STREQ(g.ownHAct->GetNameSlot(0), "c_am_sekimon") << "the heat-action manager was reset again";
}

// The HUD drawn every frame lets go of the toggle list's objects, yet a strike banner the end of a throw
// put out of sight comes back with the next strike.
TEST(BowlingManager, ABannerClearedAtTheEndOfAThrowComesBackAfterDrawnFrames) {
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects(10));
    CBowlingManager m;
    m.Setup();
    CBowlingScreen* hud = m.Hud();
    ASSERT_TRUE(zelk_test::load_bowling_screen(*hud));
    hud->Show(24, 0);
    hud->HideAll();
    for (int32_t i = 0; i < 3; ++i) m.DrawHud();
    EXPECT_FALSE(hud->IsShowing(24));
    hud->Show(24, 0);  // the next strike
    EXPECT_FALSE(hud->GetObject(24)->IsHidden());
    EXPECT_TRUE(hud->IsShowing(24));
    m.Shutdown();
}

TEST(BowlingManager, SplitSelectionIgnoresAClearedLayout) {
    CBowlingManager m;
    m.Setup();
    m.gameMode = 2;
    m.splitResults[4] = 1;
    m.splitCursor = 4;
    m.sequences->ChangeTo(Seq_SplitSelect);
    m.decidePressed = 1;
    m.sequences->Step();
    m.sequences->Step();
    EXPECT_EQ(m.sequences->GetCurrent(), Seq_SplitSelect);
    m.splitCursor = 5;
    m.sequences->Step();
    EXPECT_EQ(m.sequences->GetNext(), Seq_SplitSet);
    m.Shutdown();
}

TEST(BowlingManager, TheSplitChoiceWaitsForTheSelectorToFinishItsDecideAnimation) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects(10));
    CBowlingManager m;
    m.Setup();
    CBowlingScreen* hud = m.Hud();
    ASSERT_TRUE(zelk_test::load_bowling_screen(*hud));
    m.gameMode = 2;
    m.splitAttemptsLeft = 1;
    m.splitCursor = 3;
    m.sequences->ChangeTo(Seq_SplitSelect);
    m.sequences->Step();  // the selector opens around the cursor
    EXPECT_TRUE(hud->IsInAnimation(31, 0));
    hud->Play(31, 1);  // the ball-stock counter has come in
    m.sequences->Step();
    EXPECT_TRUE(hud->IsInAnimation(31, 14));  // the last attempt
    EXPECT_TRUE(hud->IsShowing(20));
    EXPECT_FALSE(hud->selectorItems[3]->IsHidden());
    EXPECT_TRUE(hud->selectorItems[7]->IsHidden());
    m.decidePressed = 1;
    m.sequences->Step();
    m.decidePressed = 0;
    EXPECT_TRUE(hud->IsInAnimation(20, 9));
    EXPECT_EQ(m.sequences->GetNext(), 0);
    int32_t frames = 0;
    while (m.sequences->GetNext() == 0 && frames < 30) {
        zelk_test::CseProjects::Frames(1);
        m.sequences->Step();
        ++frames;
    }
    EXPECT_EQ(m.sequences->GetNext(), Seq_SplitSet);
    EXPECT_GE(frames, 10);  // the decide animation's length
    EXPECT_TRUE(hud->IsInAnimation(20, 2));  // closed
    EXPECT_EQ(hud->selectorItems[3]->m_animId, 2);
    // The chosen layout is racked as the frame's first throw, but no layout is in play before a throw has
    // cleared it.
    m.sequences->Step();
    EXPECT_EQ(m.Score().GetResultCode(0, 0, 0), 0);
    EXPECT_EQ(m.Score().GetFrame(0, 0)->standing[0], int32_t(kSplitLayouts[3]));
    EXPECT_EQ(m.sequences->GetNext(), Seq_Stance);
    EXPECT_EQ(m.splitLayoutInPlay, -1);
    m.Shutdown();
    CBowlingSoundManager::Set(nullptr);
}

TEST(BowlingManager, TheSplitResultMarksTheClearedLayoutAndTheEndShowsTheCount) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects(10));
    CBowlingManager m;
    m.Setup();
    CBowlingScreen* hud = m.Hud();
    ASSERT_TRUE(zelk_test::load_bowling_screen(*hud));
    m.gameMode = 2;
    struct Case {
        uint32_t standing;
        bool marked;
    };
    for (const Case& c : {Case{0, true}, Case{0x40, false}}) {
        hud->selectorMarks[4]->SetHidden(1);
        m.splitLayoutInPlay = 4;
        m.lastThrowStanding = c.standing;
        m.sequences->ChangeTo(Seq_ThrowResult);
        m.sequences->Step();  // the first frame: the cursor goes back to the ball stock
        EXPECT_TRUE(hud->IsInAnimation(31, 1)) << c.standing;
        float at[2];
        hud->GetObject(32)->AttachNodePosition(0, at, 1);
        hud->GetObject(32)->Evaluate();
        EXPECT_FLOAT_EQ(hud->GetObject(31)->m_x, at[0]);
        EXPECT_EQ(!hud->selectorMarks[4]->IsHidden(), c.marked) << c.standing;
        if (c.marked) { EXPECT_EQ(hud->selectorMarks[4]->m_animId, 0); }
    }
    for (int32_t i = 0; i < 10; ++i) m.splitResults[i] = i < 3 ? 1 : 0;
    m.sequences->ChangeTo(Seq_ScoreResult);
    m.sequences->Step();
    EXPECT_TRUE(hud->IsInAnimation(29, 6));  // 3 of 10
    EXPECT_FALSE(hud->GetObject(29)->IsHidden());
    EXPECT_EQ(hud->GetObject(29)->FindNode(3)->frame, 3.0f);
    m.Shutdown();
    CBowlingSoundManager::Set(nullptr);
}

}  // namespace

namespace {

using namespace mng_bowling;

int32_t ClearRequests(const CActionManager& a) {
    int32_t n = 0;
    for (int32_t i = 0; i < a.m_speedRequestCount; ++i) n += a.m_speedRequests[i] == kSpeedPop ? 1 : 0;
    return n;
}

TEST(BowlingManager, TearingDownBalancesTheRequestsOfSetUpAndOfTheHeatAction) {
    struct Case {
        bool inHeatAction;
        int32_t clears;
    };
    const Case cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        CActionManager actions;
        g_pActionManager = &actions;
        CBowlingManager m;
        m.Setup();
        EXPECT_EQ(actions.m_speedRequests[0], 1);
        CActionHActManager* hact = nullptr;
        if (c.inHeatAction) {
            m.currentBowler = m.resources->GetBowler(m.resources->bowlers.AddBowler(0));
            hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
            ASSERT_NE(hact, nullptr);
            hact->m_state = eHActPlay;
            m.sequences->ChangeTo(Seq_HeatAction);
            m.sequences->Step();  // entered; waits while the heat action runs
            m.sequences->Step();
            EXPECT_EQ(m.sequences->GetCurrent(), Seq_HeatAction);
            ASSERT_NE(hact->GetNameSlot(0), nullptr);
            EXPECT_STREQ(hact->GetNameSlot(0), "c_am_hodan");  // the request named the bowler's model
        }
        const int32_t before = ClearRequests(actions);
        m.Shutdown();
        if (hact != nullptr) hact->DestroyNow();
        EXPECT_EQ(ClearRequests(actions) - before, c.clears) << c.inHeatAction;
        g_pActionManager = nullptr;
    }
}

}  // namespace

namespace {

using namespace mng_bowling;

TEST(BowlingManager, MoveCursorStepsClampsAndWraps) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    CBowlingManager m;
    PadButtonState pad{};
    m.input = &pad;
    struct Case {
        uint32_t button;
        int32_t start;
        bool wrap;
        int32_t want, result;
    };
    const Case cases[] = {
        {0x4000, 5, false, 4, -1}, {0x8000, 5, false, 6, 1}, {0x4000, 0, false, 0, 0},
        {0x4000, 0, true, 9, -1},  {0x8000, 9, true, 0, 1},  {0x8000, 9, false, 9, 0},
        {0, 3, true, 3, 0},
    };
    for (const Case& c : cases) {
        pad.pressed = pad.held = c.button;
        for (int b = 0; b < 32; ++b) pad.frames[b] = (c.button >> b) & 1u;
        int32_t v = c.start;
        EXPECT_EQ(m.MoveCursor(v, 0, 9, c.wrap), c.result) << c.button << "/" << c.start;
        EXPECT_EQ(v, c.want) << c.button << "/" << c.start;
    }
    EXPECT_EQ(sound.played.size(), 1u);  // the effect does not restart while it plays
    CBowlingSoundManager::Set(nullptr);
}

}  // namespace

namespace {

using namespace mng_bowling;

TEST(BowlingManager, ThePromptCommandFollowsTheSequenceTheGaugeAndTheDeck) {
    CBowlingManager m;
    m.Setup();
    using C = CBAThrowParamControl;
    struct Case {
        int32_t seq, gauge;
        bool setterBusy, rakeBusy;
        int32_t word0, word1;
    };
    const Case cases[] = {
        {Seq_Aim, C::kPosition, false, false, 41, 0},  {Seq_Aim, C::kDirection, false, false, 41, 40},
        {Seq_Aim, C::kPower, false, false, 41, 0},     {Seq_Aim, C::kSpin, false, false, 0, 0},
        {Seq_Aim, C::kDirection, true, false, 0, 0},   {Seq_Aim, C::kDirection, false, true, 0, 0},
        {Seq_MatchResult, C::kIdle, false, false, 39, 0}, {Seq_ScoreResult, C::kPower, true, true, 39, 0},
        {Seq_Stance, C::kDirection, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        m.sequences->seq.current = c.seq;
        m.throwControl->state = c.gauge;
        m.PlayerLane()->setter.deckMode = c.setterBusy ? 1 : 0;
        m.PlayerLane()->rake.deckMode = c.rakeBusy ? 1 : 0;
        ClearSubmittedSpriteCommands();
        m.SubmitButtonPrompts();
        const auto& sent = GetSubmittedSpriteCommands();
        ASSERT_EQ(sent.size(), 1u) << c.seq << "/" << c.gauge;  // an empty command is still submitted
        EXPECT_EQ(sent[0].words[0], c.word0) << c.seq << "/" << c.gauge;
        EXPECT_EQ(sent[0].words[1], c.word1) << c.seq << "/" << c.gauge;
    }
    m.PlayerLane()->setter.deckMode = m.PlayerLane()->rake.deckMode = 0;
    ClearSubmittedSpriteCommands();
    m.Shutdown();
}

// The game's own frame loop submits the prompts of the player's gauges.
TEST(BowlingManager, ThePlayersAimShowsTheConfirmPromptEachFrame) {
    zelk_test::BowlingGame g;
    ASSERT_TRUE(g.RunUntil(Seq_Aim));
    for (int32_t i = 0; i < 300 && g.M()->throwControl->GetState() != CBAThrowParamControl::kPosition; ++i) g.Frame();
    ASSERT_EQ(g.M()->throwControl->GetState(), CBAThrowParamControl::kPosition);
    ASSERT_NE(g.M()->currentBowler->routine->padControlled, 0);
    g.Frame();
    const auto& sent = GetSubmittedSpriteCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[0], 41);
    // A bowler the computer plays gets no prompt outside the game-over screen.
    g.M()->currentBowler->routine->padControlled = 0;
    g.Frame();
    EXPECT_TRUE(GetSubmittedSpriteCommands().empty());
    ClearSubmittedSpriteCommands();
}

TEST(BowlingManager, TheSplitChoiceDimsTheWholeScreenBehindIt) {
    zelk_test::ScopedBatchList batch;
    CBowlingManager m;
    m.Setup();
    struct Case {
        int32_t seq;
        bool dimmed;
    };
    for (const Case& c : {Case{Seq_SplitSelect, true}, Case{Seq_SplitSet, true}, Case{Seq_Aim, false},
                          Case{Seq_ThrowResult, false}}) {
        m.sequences->seq.current = c.seq;
        batch.clear();
        m.DrawOverlay();
        const std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
        if (!c.dimmed) {
            EXPECT_TRUE(queued.empty()) << c.seq;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.seq;
        const zelk_test::DrawnQuad& quad = queued[0];
        for (int k = 0; k < 4; ++k) EXPECT_EQ(quad.colour[k], 0xC0000000u) << c.seq;
        EXPECT_EQ(quad.width(), CRenderTarget::GetWidth(2));
        EXPECT_EQ(quad.height(), CRenderTarget::GetHeight(2));
        EXPECT_GT(quad.width(), 0.0f);
        EXPECT_EQ(quad.left(), 0.0f);
        EXPECT_EQ(quad.top(), 0.0f);
        EXPECT_EQ(quad.priority, 0xC000);
    }
    m.Shutdown();
}

TEST(BowlingManager, InTheSplitChallengeTheFrameSelectorFollowsTheCursorEachFrame) {
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects(10));
    struct Case {
        int32_t mode;
        bool hidden;  // the selector frame hidden without a mark: it still counts as showing while it plays
        bool follows;
    };
    for (const Case& c : {Case{2, false, true}, Case{0, false, false}, Case{2, true, true}}) {
        CBowlingManager m;
        m.Setup();
        CBowlingScreen* hud = m.Hud();
        ASSERT_TRUE(zelk_test::load_bowling_screen(*hud));
        hud->ResetChallengeSelector();
        hud->Play(20, 1);
        hud->ShowFrameSelector(0, 10, m.splitResults);  // item 1 sits right of the centre
        if (c.hidden) hud->Hide(20);
        CSEObj* frame = hud->GetObject(20);
        float right[2], left[2];
        frame->AttachNodePosition(30, right, 1);
        frame->Evaluate();
        frame->AttachNodePosition(27, left, 1);
        frame->Evaluate();
        ASSERT_NE(right[0], left[0]);
        ASSERT_FLOAT_EQ(hud->selectorItems[1]->m_x, right[0]);
        m.gameMode = c.mode;
        m.splitCursor = 3;  // item 1 is now the leftmost of the window
        m.Update();
        EXPECT_FLOAT_EQ(hud->selectorItems[1]->m_x, c.follows ? left[0] : right[0]) << c.mode << " " << c.hidden;
        m.Shutdown();
    }
}

// A two-player match hands the bowling listener, the heat actions and the pause screens to the pad of the
// player whose turn begins, once that pad is assigned.
TEST(BowlingManager, InATwoPlayerMatchTheNewBowlersPadTakesOverTheInput) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    auto keyboard = std::make_unique<InputKeyboard>(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(keyboard.get());
    new CActInputDeviceManager();
    auto* pause = new CActionPauseMan(kPauseManagerId, 0, 0, kActionNoParent);
    auto* select = new CActionSelectPause(kSelectPauseActionId, 0, 0, kActionNoParent);
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    struct Case {
        int32_t mode, players;
        int32_t secondPad;  // the second player's assigned pad (-1 none)
        bool handedOver;
    };
    const Case cases[] = {{3, 2, 1, true}, {3, 2, -1, false}, {3, 1, 1, false}, {1, 2, 1, false}};
    for (const Case& c : cases) {
        CBowlingManager m;
        m.Setup();
        ASSERT_NE(m.resources->listener, nullptr);
        EXPECT_EQ(m.resources->listener->m_slot, g_pInputDeviceManager->GetSlot(0));
        m.gameMode = c.mode;
        m.playerCount = c.players;
        keyboard->m_playerPadState[0] = 0;
        keyboard->m_playerPadState[1] = c.secondPad;
        CBowlingHuman* first = m.resources->GetBowler(m.resources->bowlers.AddBowler(0));
        CBowlingHuman* second = m.resources->GetBowler(m.resources->bowlers.AddBowler(1));
        ASSERT_EQ(second->playerIndex & 1, 1);
        m.currentBowler = first;
        m.waitingBowler = second;
        hact->SetPlayOption(-1);
        pause->m_mode = pause->m_subMode = 7;
        m.SwitchBowler();
        ASSERT_EQ(m.currentBowler, second) << c.mode;
        if (c.handedOver) {
            EXPECT_EQ(m.resources->listener->m_slot, g_pInputDeviceManager->GetSlot(8));
            EXPECT_EQ(m.resources->listener->m_row, int32_t(kBowlingListenerRow));
            EXPECT_EQ(hact->GetPlayOption(), 8);
            EXPECT_EQ(pause->m_mode, 0);
            EXPECT_EQ(pause->m_subMode, 1);
            EXPECT_EQ(select->m_modePair[0], 0);
            EXPECT_EQ(select->m_modePair[1], 1);
            // The first player's turn gives it all back to slot 0.
            m.waitingBowler = first;
            m.SwitchBowler();
            EXPECT_EQ(m.resources->listener->m_slot, g_pInputDeviceManager->GetSlot(0));
            EXPECT_EQ(hact->GetPlayOption(), 0);
            EXPECT_EQ(pause->m_mode, 1);
            EXPECT_EQ(pause->m_subMode, 0);
        } else {
            EXPECT_EQ(m.resources->listener->m_slot, g_pInputDeviceManager->GetSlot(0)) << c.mode << "/" << c.players;
            EXPECT_EQ(hact->GetPlayOption(), -1) << c.mode << "/" << c.players;
            EXPECT_EQ(pause->m_mode, 7) << c.mode << "/" << c.players;
        }
        m.Shutdown();
    }
    hact->DestroyNow();
    select->DestroyNow();
    pause->DestroyNow();
    delete g_pInputDeviceManager;
    g_pInputKeyboard.store(savedKeyboard);
    g_pActionManager = savedActions;
}

}  // namespace
