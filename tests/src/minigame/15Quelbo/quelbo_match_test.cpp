#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "src/action/action_pause.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/15Quelbo/mini15_quelbo.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "src/minigame/15Quelbo/quelbo_loader.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_question_sequence.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_round_end_2d.h"
#include "src/minigame/15Quelbo/quelbo_tennai_vs_round_2d.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/src/minigame/15Quelbo/quelbo_chara_packs.h"
#include "tests/src/minigame/15Quelbo/quelbo_layouts.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/quiz_pack_writer.h"
#include "tests/support/recording_mission.h"
#include "tests/support/recording_screen_effects.h"
#include "tests/support/held_mode.h"

namespace {

using namespace mng_quelbo;
using Step = void (CQuelboApp::*)();
using Scores = std::vector<std::pair<int16_t, int16_t>>;

// A booth model that counts its draws.
class BoothMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0x10000; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {
        float dir[4] = {}, unused[4];
        if (CActLightManager* lights = GetLightManager()) lights->GetDirLightDir(0, 0, dir, unused);
        lightX[draws % 2] = dir[0];
        if (CActLightManager* lights = GetLightManager()) {
            lightMode = lights->SetLightStateMode(0);  // read back, then put as it was
            lights->SetLightStateMode(lightMode);
        }
        ++draws;
    }
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
    float lightX[2] = {};  // the first directional light's x as each of the last two booths was drawn
    int32_t lightMode = -1;  // the light-state mode the last booth was drawn in
};

BoothMesh g_booth;
int32_t g_boothLookups = 0;
uint16_t g_boothAskedId = 0;

IStagePartMesh* FindBooth(CActionStage*, uint16_t id, stage::CStageArea*) {
    ++g_boothLookups;
    g_boothAskedId = id;
    return id == 140 ? &g_booth : nullptr;
}

class QuelboMatch : public quelbo_test::QuelboFiles {
protected:
    void SetUp() override {
        QuelboFiles::SetUp();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pActionManager = &manager;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        CurrentMissionStandIn = &mission;
        std::vector<zelk_test::ParMember> members;
        // Each pack's questions carry its number: "P1001 Q0" ...
        for (int32_t number : {1001, 1002, 1003, 1004, 1005, 1006, 2001}) {
            std::vector<zelk_test::QuizQuestionSpec> questions = zelk_test::numbered_quiz_questions(12);
            for (zelk_test::QuizQuestionSpec& q : questions) q.text = "P" + std::to_string(number) + " " + q.text;
            members.push_back({"quizpack" + std::to_string(number) + ".par", zelk_test::write_quiz_pack(number, questions)});
        }
        members.push_back({"quelbo_effect_def.bin",
                           zelk_test::write_bin_table(zelk_test::bin_text_grid({{"x", "QZ_THINK_01_F", "ABc12"}}, 3), 1)});
        for (zelk_test::ParMember& m : quelbo_test::ContestantPackMembers()) members.push_back(std::move(m));
        Mount("data/minigame/quelbo", members);
        layouts = std::make_unique<zelk_test::CseProjects>(quelbo_test::QuizLayouts());
        Mount("data/2d/picture", {quelbo_test::FingerPictureMember()});
    }
    void TearDown() override {
        manager.DestroyAll();
        CurrentMissionStandIn = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        layouts.reset();
        QuelboFiles::TearDown();
    }
    void Open() {
        action = dynamic_cast<CActionMini15Quelbo*>(CreateAction(kQuelboActionId, nullptr));
        ASSERT_NE(action, nullptr);
        app = g_pQuelboApp;
        ASSERT_NE(app, nullptr);
        manager.RunPendingFirstFrames();  // the manager makes the action's draw nodes on its first frame
    }
    // One frame of the game: pads, the action, the file manager, both draw passes.
    void Frame(bool decide = false) {
        pads[0].pressed = pads[0].held = decide ? 1u << ConfirmButtonIndex : 0u;
        pads[0].device_index = -1;
        g_pInputDeviceManager->PreUpdate();
        action->Update();
        PumpFiles();
        g_pInputDeviceManager->PostUpdate();
        // The 3-D pass, then the 2-D pass, through the action's own draw nodes.
        for (uint32_t mask : {kQuelbo3DPassMask, kQuelbo2DPassMask})
            for (otl::link<CDrawBase>* l = action->DrawList().next_link(); l != nullptr && l->owner() != nullptr;
                 l = l->next_link())
                if ((l->owner()->GetPassMask() & mask) != 0) l->owner()->Draw();
        pads[0].pressed = pads[0].held = 0;
    }
    bool At(Step step) const { return app->Steps.pending != 0 ? app->Steps.next == step : app->Steps.current == step; }
    // Frames until the flow has chosen (or runs) the step; false past the budget.
    bool RunUntil(Step step, int32_t budget = 5000, bool decide = false) {
        for (int32_t i = 0; i < budget; ++i) {
            if (At(step)) return true;
            Frame(decide);
        }
        return At(step);
    }
    // The title is up and the player presses decide until it closes.
    bool PastTheTitle() {
        if (!RunUntil(&CQuelboApp::StepTitleWait)) return false;
        return RunUntil(&CQuelboApp::StepTitleClose, 1000, true);
    }
    // Plays one round from wherever the flow is: question n ends with the scores of row n. Returns the
    // questions asked.
    int32_t PlayRound(const Scores& scores) {
        int32_t asked = 0;
        while (true) {
            for (int32_t i = 0; i < 20000 && !At(&CQuelboApp::StepQuestionWait) && !At(&CQuelboApp::StepRoundOver); ++i)
                Frame();
            if (At(&CQuelboApp::StepRoundOver)) return asked;
            const auto& row = scores[std::min<size_t>(size_t(asked), scores.size() - 1)];
            // The question plays to its end first: the row is what the board shows when it is over.
            for (int32_t i = 0; i < 20000 && app->Sequence != nullptr && app->Sequence->Finished == 0; ++i) Frame();
            if (app->Sequence == nullptr || app->Sequence->Finished == 0) {
                ADD_FAILURE() << "question " << asked + 1 << " of quiz kind " << app->Kind << " never ended";
                return asked;
            }
            app->Players[0]->Record.score = row.first;
            app->Players[1]->Record.score = row.second;
            ++asked;
            Frame();
        }
    }
    // Plays the round and runs on to the next round's start or the final result.
    void PlayRoundToTheEnd(const Scores& scores) {
        PlayRound(scores);
        for (int32_t i = 0; i < 5000 && !At(&CQuelboApp::StepRoundStart) && !At(&CQuelboApp::StepFinalResult); ++i)
            Frame(i % 2 == 0);
    }

    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionManager manager;
    std::unique_ptr<CSaveData> save;
    zelk_test::RecordingMission mission;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CActionMini15Quelbo* action = nullptr;
    CQuelboApp* app = nullptr;
};

// The quiz goes on stepping through the manager's frame under a popup, and holds still under the pause menu
// (its question clock would run on behind it), a menu window or an overlay screen.
TEST_F(QuelboMatch, StepsThroughTheFrameUnderAPopupOnly) {
    const struct {
        uint32_t mode;
        bool steps;
    } cases[] = {{0, true}, {3, true}, {kPauseGameMode, false}, {12, false}, {18, false}};  // the pause menu's mode
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (c.mode != 0) zelk_test::HoldMode(manager, c.mode);
        Open();
        ASSERT_TRUE(At(&CQuelboApp::StepLoadEffects));
        manager.RunFrame();
        EXPECT_EQ(!At(&CQuelboApp::StepLoadEffects), c.steps);  // the first step hands over at once
        action->DestroyNow();
        action = nullptr;
        if (c.mode != 0) {
            zelk_test::ReleaseMode(manager);
            manager.RunFrame();
        }
    }
}

TEST_F(QuelboMatch, ReportsReadyOnceTheTitleIsUp) {
    Open();
    EXPECT_FALSE(action->IsReady());
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    EXPECT_TRUE(action->IsReady());
    ASSERT_NE(g_pQuelboEffectDef, nullptr);
    EXPECT_EQ(g_pQuelboEffectDef->effectId[35], 280012);  // the contestants' effects were read first
    EXPECT_EQ(sound.streams.front(), kTitleBgm);
    EXPECT_GT(g_pQuelbo2D->Draws, 0);  // the 2-D pass draws the root screen
    // The world waited for each sheet it loaded, asked by the sheet's own id.
    for (uint32_t sheet : sound.loaded)
        EXPECT_NE(std::find(sound.asked.begin(), sound.asked.end(), sheet), sound.asked.end()) << sheet;
    EXPECT_FALSE(sound.loaded.empty());
}

TEST_F(QuelboMatch, TheTitleIsItsOwnLayoutInFrontThatComesInAndHolds) {
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    ASSERT_NE(app->TitleScreen, nullptr);
    const CSEObj* title = app->TitleScreen->Obj(0);
    ASSERT_NE(title, nullptr) << "the title's layout was built before the match offered it";
    EXPECT_TRUE(quelbo_test::ShownNow(title));
    EXPECT_EQ(quelbo_test::AnimOf(title), 0);
    EXPECT_EQ(quelbo_test::QueuedOf(title), 1);
    EXPECT_EQ(title->m_priority, 0x9000);
}

TEST_F(QuelboMatch, RoundsEndOnTheTargetOrAfterTenQuestions) {
    struct Case {
        const char* what;
        Scores scores;
        int32_t asked;
        int32_t result;
        int32_t mark;  // the round-end mark: the target when exactly one contestant reached it
    };
    const Case kCases[] = {
        {"equal at the target go on", {{40, 40}, {50, 40}}, 2, kResultWon0, 0},
        {"different at the target end", {{40, 30}}, 1, kResultWon0, 40},
        {"contestant 1 alone reaches it", {{10, 0}, {20, 40}}, 2, kResultWon1, 40},
        {"ten questions end on points, equal is a draw", {{0, 0}}, 10, kResultDraw, 0},
        {"ten questions end on points", {{30, 20}}, 10, kResultWon0, 0},
    };
    for (const Case& c : kCases) {
        Open();
        ASSERT_TRUE(PastTheTitle());
        EXPECT_EQ(PlayRound(c.scores), c.asked) << c.what;
        EXPECT_EQ(app->QuestionNo, c.asked) << c.what;
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundEndClose)) << c.what;
        EXPECT_EQ(app->RoundEndScreen->Shown, c.mark) << c.what;
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect)) << c.what;
        EXPECT_EQ(app->Rounds[0].Result, c.result) << c.what;
        EXPECT_EQ(app->Wins[0] + app->Wins[1], c.result == kResultDraw ? 0 : 1) << c.what;
        manager.DestroyAll();
        EXPECT_EQ(g_pQuelboApp, nullptr);
    }
}

TEST_F(QuelboMatch, TwoRoundWinsEndTheMatchAndTheMachineLeaves) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRoundToTheEnd({{40, 0}});
    ASSERT_TRUE(At(&CQuelboApp::StepRoundStart));
    PlayRoundToTheEnd({{40, 10}});
    ASSERT_TRUE(At(&CQuelboApp::StepFinalResult));
    EXPECT_EQ(app->Rounds[2].Result, kResultNotPlayed);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFinalJingleWait));
    EXPECT_EQ(app->FinalWinner, 0);
    EXPECT_EQ(sound.cues.back(), QuelboCue(607, 6));
    EXPECT_EQ(app->Players[0]->MotionId, 51);
    EXPECT_EQ(app->Players[1]->MotionId, 55);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepLeave, 2000, true));
    EXPECT_EQ(mission.finishes, 0);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(mission.finishes, 1);  // the machine asks its mission to finish; it never destroys itself
    EXPECT_TRUE(app->Steps.IsIdle());
    EXPECT_EQ(g_pQuelboApp, app);
}

TEST_F(QuelboMatch, ADrawThenOneWinPlaysTheThirdRound) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRoundToTheEnd({{0, 0}});
    PlayRoundToTheEnd({{40, 0}});
    ASSERT_TRUE(At(&CQuelboApp::StepRoundStart));
    EXPECT_EQ(app->Round, 2);
    EXPECT_EQ(app->Wins[0], 1);
    EXPECT_EQ(app->Wins[1], 0);
    PlayRoundToTheEnd({{0, 40}});
    ASSERT_TRUE(At(&CQuelboApp::StepFinalResult));
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFinalJingleWait));
    EXPECT_EQ(app->FinalWinner, kResultDraw);  // win, draw, loss
    EXPECT_EQ(app->Players[0]->MotionId, 50);
    EXPECT_EQ(app->Players[1]->MotionId, 50);
    EXPECT_EQ(sound.cues.back(), QuelboCue(607, 0));
    const int32_t expected[3] = {kResultDraw, kResultWon0, kResultWon1};
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(app->Rounds[r].Result, expected[r]);
}

TEST_F(QuelboMatch, OnlyAWonRoundRaisesItsKindsCounterButEveryRoundSetsTheRoundFlag) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    const uint8_t* record = save->Section(kQuizRecordSection);
    auto wins = [&](int32_t kind) { return GetQuizWins(record, GetQuizCategory(kind)); };
    const int32_t first = app->Rounds[0].Kind, second = app->Rounds[1].Kind;
    PlayRound({{0, 40}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    EXPECT_EQ(CScenarioState::TestNamedFlag(kRoundPlayedFlag, 1), 1);  // a lost round sets it too
    EXPECT_EQ(wins(first), 0);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundStart, 5000, true));
    CScenarioState::SetNamedFlag(kRoundPlayedFlag, 0);
    PlayRound({{0, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    EXPECT_EQ(wins(second), 0);  // a draw raises nothing
    EXPECT_EQ(CScenarioState::TestNamedFlag(kRoundPlayedFlag, 1), 1);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundStart, 5000, true));
    const int32_t third = app->Rounds[2].Kind;
    PlayRound({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    EXPECT_EQ(wins(third), 1);
    EXPECT_EQ(g_pQuelbo2D->Result->Banner, kBannerWon);
}

TEST_F(QuelboMatch, TheOpponentsRankNeverGoesBelowZero) {
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        random.Seed(seed);
        Open();
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
        EXPECT_EQ(g_pQuelbo2D->NamePlates[0]->Rank, 0);
        seen.insert(g_pQuelbo2D->NamePlates[1]->Rank);
        manager.DestroyAll();
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));  // the -1 draw is clamped to 0
    // With every kind won ten times the player's rank is 2 and the opponent's 1-3.
    uint8_t* record = save->Section(kQuizRecordSection);
    for (int32_t kind : kQuizKindCandidates)
        for (int32_t i = 0; i < 10; ++i) CountQuizWin(record, kind);
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    EXPECT_EQ(g_pQuelbo2D->NamePlates[0]->Rank, 2);
    EXPECT_GE(g_pQuelbo2D->NamePlates[1]->Rank, 1);
    EXPECT_LE(g_pQuelbo2D->NamePlates[1]->Rank, 3);
}

TEST_F(QuelboMatch, ThePlayersRankIsAFifthOfItsSmallestKindCounter) {
    uint8_t* record = save->Section(kQuizRecordSection);
    int32_t wins = 0;
    for (const int32_t more : {9, 5}) {  // 9 wins: rank 1; 14: rank 2
        for (int32_t kind : kQuizKindCandidates)
            for (int32_t i = 0; i < more; ++i) CountQuizWin(record, kind);
        wins += more;
        Open();
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
        EXPECT_EQ(g_pQuelbo2D->NamePlates[0]->Rank, wins / 5) << wins;
        manager.DestroyAll();
    }
}

TEST_F(QuelboMatch, ALeadOfThirtyIsABigLeadAtTheRoundResult) {
    struct Case {
        int32_t score, motion;
    };
    for (const Case c : {Case{30, 57}, Case{20, 56}}) {
        Open();
        ASSERT_TRUE(PastTheTitle());
        PlayRound({{c.score, 0}});
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
        EXPECT_EQ(app->Players[0]->MotionId, c.motion) << c.score;
        manager.DestroyAll();
    }
}

TEST_F(QuelboMatch, CpuLevelFollowsTheGenreMasksAndTheLead) {
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    app->StrongGenres = GenreBit(3);
    app->WeakGenres = GenreBit(5);
    struct Case {
        int32_t genre, difficulty;
        int16_t s0, s1;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {3, 0, 15, 0, 4},    // strong genre, player 15 ahead
        {5, 4, 0, 15, -2},   // weak genre, difficulty 4, player 15 behind
        {5, 3, 0, 0, 0},     // weak, easy
        {7, 2, 14, 0, 2},    // neither, a lead below 15 changes nothing
        {7, 6, 0, 0, 1},     // neither, hard
        {40, 0, 0, 0, 2},    // a category outside the masks' range is neither
    };
    for (const Case& c : kCases) {
        app->Players[0]->Record.score = c.s0;
        app->Players[1]->Record.score = c.s1;
        EXPECT_EQ(app->GetCpuLevel(c.genre, c.difficulty), c.want) << c.genre << " d" << c.difficulty;
    }
}

TEST_F(QuelboMatch, OpponentGenresAreOneOrTwoWeakAndAtMostOneStrongNeverBoth) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        random.Seed(seed);
        CQuelboApp match;
        const int weak = __builtin_popcount(match.WeakGenres);
        EXPECT_GE(weak, 1);
        EXPECT_LE(weak, 2);
        EXPECT_LE(__builtin_popcount(match.StrongGenres), 1);
        EXPECT_EQ(match.StrongGenres & match.WeakGenres, 0u);
        EXPECT_EQ((match.StrongGenres | match.WeakGenres) & ~0xFFC00000u, 0u);  // genres 0-9 only
        std::set<int32_t> kinds;
        for (const SRoundRecord& r : match.Rounds) kinds.insert(r.Kind);
        EXPECT_EQ(kinds.size(), 3u);
    }
}

TEST_F(QuelboMatch, TheTwoPlayerGameDrawsFromTheFirstFourKinds) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        CScenarioState::SetNamedFlag(kTwoPlayerFlag, 1);  // each match's end clears it
        random.Seed(seed);
        CQuelboApp match;
        EXPECT_EQ(match.TwoPlayer, 1);
        EXPECT_EQ(match.WeakGenres | match.StrongGenres, 0u);
        std::set<int32_t> kinds;
        for (const SRoundRecord& r : match.Rounds) {
            kinds.insert(r.Kind);
            EXPECT_TRUE(r.Kind == 0 || r.Kind == 7 || r.Kind == 9 || r.Kind == 1) << r.Kind;
        }
        EXPECT_EQ(kinds.size(), 3u);
    }
    // The match's end clears the two-player flag and sets the machine's leaving flags.
    EXPECT_EQ(CScenarioState::TestNamedFlag(kTwoPlayerFlag, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(579, 1), 1);
}

TEST_F(QuelboMatch, TheFinalResultIgnoresTheDecidePressForThreeSeconds) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRoundToTheEnd({{40, 0}});
    PlayRoundToTheEnd({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFinalResultWait));
    Frame();  // the step's first frame
    int32_t frames = 1;
    while (!At(&CQuelboApp::StepFinalResultClose) && frames < 1000) {
        Frame(true);
        ++frames;
    }
    EXPECT_EQ(frames, kFinalPressLockFrames + 1);
    EXPECT_EQ(g_pQuelbo2D->Guide->OpenObject, g_pQuelbo2D->Guide->Obj(0));  // the guide shows hint 0
}

TEST_F(QuelboMatch, AMissingRootScreenHoldsTheMatchInsteadOfCallingIt) {
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    while (app->Steps.pending != 0) Frame();  // the title's opening wait
    CQuelbo2D* screen = g_pQuelbo2D;
    g_pQuelbo2D = nullptr;
    for (int i = 0; i < 5; ++i) Frame(true);
    EXPECT_TRUE(At(&CQuelboApp::StepTitleWait));
    EXPECT_NE(app->MissingReported, 0u);
    g_pQuelbo2D = screen;
    Frame(true);
    EXPECT_TRUE(At(&CQuelboApp::StepTitleClose));  // back in place, the flow goes on
}

TEST_F(QuelboMatch, ExactlyOneStageAreaVariantIsSwitchedOn) {
    auto& names = CScenarioState::s_groupNames;
    const auto saved0 = names[0], saved1 = names[1];
    std::snprintf(names[0].name, sizeof names[0].name, "STID_MG_QUELBO_AR000");
    names[0].group = 40;
    names[0].bit = 3;
    std::snprintf(names[1].name, sizeof names[1].name, "STID_MG_QUELBO_AR001");
    names[1].group = 40;
    names[1].bit = 4;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        random.Seed(seed);
        CScenarioState::SetFlag(40, 3, 1);
        CScenarioState::SetFlag(40, 4, 1);
        Open();
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepWaitScreens));
        EXPECT_EQ(CScenarioState::TestFlag(40, 3, 1), app->StageArea == 0 ? 1 : 0) << seed;
        EXPECT_EQ(CScenarioState::TestFlag(40, 4, 1), app->StageArea == 1 ? 1 : 0) << seed;
        manager.DestroyAll();
    }
    names[0] = saved0;
    names[1] = saved1;
}

TEST_F(QuelboMatch, TheTwoPlayerGameMarksItsRoundsOnTheSystemDataNotTheRecord) {
    CSystemData system;
    CSystemData* savedSystem = g_pSystemData;
    g_pSystemData = &system;
    CScenarioState::SetNamedFlag(kTwoPlayerFlag, 1);
    Open();
    ASSERT_EQ(app->TwoPlayer, 1);
    ASSERT_TRUE(PastTheTitle());
    const int32_t kind = app->Rounds[0].Kind;
    PlayRound({{0, 40}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    EXPECT_EQ(system.MinigameCompletionBits(), 1u << (kTwoPlayerRoundFlag - 969));
    EXPECT_EQ(CScenarioState::TestNamedFlag(kRoundPlayedFlag, 1), 0);
    EXPECT_EQ(GetQuizWins(save->Section(kQuizRecordSection), GetQuizCategory(kind)), 0);
    EXPECT_EQ(g_pQuelbo2D->Result->Banner, kBannerWon);  // either player's win is shown as a win
    // The winner is in focus, with a lead of 40: the big-lead reaction and its voice (the female model's).
    EXPECT_EQ(app->Players[1]->MotionId, 57);
    EXPECT_NE(std::find(sound.cues.begin(), sound.cues.end(), QuelboCue(612, 41)), sound.cues.end());
    manager.DestroyAll();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kTwoPlayerFlag, 1), 0);
    g_pSystemData = savedSystem;
}

TEST_F(QuelboMatch, TheRoundResultDarkensTheBackdropUntilTheRoundIsOver) {
    zelk_test::RecordingScreenEffects effects;
    CScreenEffectManager* savedEffects = ScreenEffectManagerSlot();
    ScreenEffectManagerSlot() = &effects;
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRound({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultFade));
    Frame();
    ASSERT_EQ(effects.m_requests, 1u);
    EXPECT_EQ(effects.m_lastRequest.kind, 0);
    EXPECT_EQ(effects.m_lastRequest.end, 30.0f);
    EXPECT_NE(app->BackdropEffect, -1);
    const int32_t id = app->BackdropEffect;
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundStart, 5000, true));
    EXPECT_EQ(app->BackdropEffect, -1);
    EXPECT_EQ(effects.m_lastStopKind, 0);
    EXPECT_EQ(effects.m_lastStopId, id);
    manager.DestroyAll();
    ScreenEffectManagerSlot() = savedEffects;
}

TEST_F(QuelboMatch, MusicThatNeverStartsHoldsTheTitleAndAFailedJingleDoesNotBlock) {
    sound.streamHandle = kNoQuelboSound;  // no stream port free
    Open();
    for (int i = 0; i < 300; ++i) Frame(true);
    EXPECT_TRUE(At(&CQuelboApp::StepWaitTitle));
    EXPECT_FALSE(action->IsReady());
    sound.streamHandle = 5;
    manager.DestroyAll();
    sound.cueStatus = 0;  // the jingle is no such sound
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRoundToTheEnd({{40, 0}});
    PlayRoundToTheEnd({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFinalJingleWait));
    Frame();
    EXPECT_TRUE(At(&CQuelboApp::StepFinalResultWait));
}

TEST_F(QuelboMatch, EachRoundDealsTenDifferentQuestionsFromItsKindsPack) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundIntro)) << round;
        const std::string prefix = "P" + std::to_string(kQuizPackNumbers[app->Rounds[round].Kind]) + " ";
        std::set<std::string> texts;
        for (int32_t n = 0; n < kQuizQuestionsPerRound; ++n) {
            const std::string text = app->Questions[n].GetText();
            EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
            texts.insert(text);
            // The board's genre marks: row 2, the genre as the column, stamped with the mark animation 16.
            EXPECT_EQ(quelbo_test::StampOf(g_pQuelbo2D->Timer->Items[n]->Object),
                      16000.0f + float(20 + app->IndexEntries[n].Genre));
        }
        EXPECT_EQ(texts.size(), 10u);
        PlayRoundToTheEnd({{40, 0}});
    }
}

TEST_F(QuelboMatch, TheRoundResultShowsTheFiguresOfTheRoundsKind) {
    // Contestant 0's statistics block, in the view of each kind.
    constexpr uint8_t kTotalView[8] = {3, 1, 2, 0, 150, 0, 0, 0};   // t0, t1, n, spare, t = 150
    constexpr uint8_t kCountView[8] = {3, 1, 2, 5, 150, 0, 4, 0};   // c0 0x0103, c1 0x0502, c2 150, n 4
    struct Case {
        int32_t kind;
        const uint8_t* block;
        int32_t rows[3][2];  // statistic id, contestant 0's value
    };
    const Case kCases[] = {
        {0, kTotalView, {{0, 3}, {1, 1}, {2, 125}}},    // quick press: right, wrong, 1.25 s a press
        {7, kTotalView, {{0, 3}, {1, 1}, {2, 125}}},
        {9, kTotalView, {{3, 3}, {4, 1}, {5, 7500}}},   // chicken race: mean distance 75, in hundredths
        {11, kTotalView, {{0, 3}, {1, 1}, {12, 2}}},    // answer order: the block's third byte
        {1, kCountView, {{6, 2}, {7, 259}, {8, 5}}},    // multiple answers: third byte, c0, fourth byte
        {6, kCountView, {{9, 259 * 100 / 4}, {10, 150 * 100 / 4}, {11, 0x0502}}},  // stacked: rates, c1
    };
    for (const Case& c : kCases) {
        Open();
        ASSERT_TRUE(PastTheTitle());
        app->Rounds[0].Kind = c.kind;
        PlayRound({{40, 0}});
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResult));
        std::memcpy(app->Players[0]->Record.stats, c.block, 8);
        ClearScoreRecord(app->Players[1]->Record);
        app->Players[1]->Record.score = 0;
        app->Players[0]->Record.score = 40;
        ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
        for (int32_t r = 0; r < 3; ++r) {
            EXPECT_EQ(g_pQuelbo2D->Result->Rows[r][0], c.rows[r][0]) << "kind " << c.kind << " row " << r;
            EXPECT_EQ(g_pQuelbo2D->Result->Rows[r][1], c.rows[r][1]) << "kind " << c.kind << " row " << r;
        }
        manager.DestroyAll();
    }
}

// The round's result board names its columns after the contestants the match set up, from their records.
TEST_F(QuelboMatch, TheRoundResultBoardNamesTheContestantsFromTheirRecords) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    PlayRound({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResult));
    const std::string opponent = app->Players[1]->Name;
    EXPECT_FALSE(opponent.empty()) << "the match named its opponent";
    app->Players[0]->SetName("%n%s");  // a name is data, even one that looks like a format
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    const int32_t before = font.m_prints;
    g_pQuelbo2D->Result->Draw();
    g_pFont = saved;
    ASSERT_GE(font.m_prints - before, 2);
    ASSERT_LE(font.m_prints - before, 8);
    EXPECT_STREQ(font.m_recent[before % 8].text, "%n%s");
    EXPECT_EQ(std::string(font.m_recent[(before + 1) % 8].text), opponent.substr(0, 31));
}

TEST_F(QuelboMatch, TheBoothsWaitForTheStageAndAreDrawnUntilTheFinalResult) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 140;
    stage->SetFlag3(1);
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    const StageMeshLookup savedLookup = SetStageMeshLookup(&FindBooth);
    g_booth.draws = 0;
    g_boothLookups = 0;
    Open();
    EXPECT_EQ(stage->TestFlag3(), 0u);  // the match switches the stage's flag off when it starts
    // A stage still bringing its areas in holds the match before the title.
    EXPECT_FALSE(RunUntil(&CQuelboApp::StepWaitTitle, 300));
    EXPECT_TRUE(At(&CQuelboApp::StepWaitScreens));
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    ASSERT_EQ(stage->AreAllAreasReady(), 1);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitle));
    EXPECT_EQ(g_boothLookups, 1);
    EXPECT_EQ(g_boothAskedId, 140);
    EXPECT_EQ(app->BoothMesh, &g_booth);
    const int32_t before = g_booth.draws;
    const int32_t passMode = lights->SetLightStateMode(1);  // a pass in the stage's light state
    Frame();
    EXPECT_EQ(g_booth.draws - before, 2);  // one booth per contestant in the 3-D pass
    EXPECT_EQ(g_booth.lightMode, 0);  // drawn in the characters' light state
    EXPECT_EQ(lights->SetLightStateMode(passMode), 1);  // and the pass's state is back after them
    EXPECT_NEAR(g_booth.lightX[before % 2], -0.876061f, 1e-4f);  // each lit from its contestant's side
    EXPECT_NEAR(g_booth.lightX[(before + 1) % 2], 0.876061f, 1e-4f);
    ASSERT_TRUE(PastTheTitle());
    PlayRoundToTheEnd({{40, 0}});
    PlayRoundToTheEnd({{40, 0}});
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFinalResultOpen));
    EXPECT_NE(stage->TestFlag3(), 0u);  // and on again for the final result
    const int32_t atFinal = g_booth.draws;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(g_booth.draws, atFinal);  // no booths behind the final result
    manager.DestroyAll();
    SetStageMeshLookup(savedLookup);
}

TEST_F(QuelboMatch, AnInputSlotThatGoesFirstLeavesNoListenerBehind) {
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepWaitScreens));
    ASSERT_NE(app->Pads[0], nullptr);
    ASSERT_NE(app->Pads[1], nullptr);
    EXPECT_NE(app->GetPadState(0), nullptr);
    // The input manager's slots delete the listeners still attached to them.
    delete g_pInputDeviceManager;
    EXPECT_EQ(app->Pads[0], nullptr);
    EXPECT_EQ(app->Pads[1], nullptr);
    EXPECT_EQ(app->GetPadState(0), nullptr);
    manager.DestroyAll();  // the match's teardown finds nothing to delete a second time
    new CActInputDeviceManager();
}

TEST_F(QuelboMatch, TheTeardownClearsTheVenueFlagsAndReleasesTheCueSheets) {
    CScenarioState::SetNamedFlag(418, 1);
    CScenarioState::SetNamedFlag(419, 1);
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitle));
    EXPECT_EQ(sound.loaded, std::vector<uint32_t>({858, 862, 607, 611, 612}));
    EXPECT_TRUE(sound.released.empty());
    manager.DestroyAll();
    EXPECT_EQ(CScenarioState::TestNamedFlag(418, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(419, 1), 0);
    EXPECT_EQ(sound.released, std::vector<uint32_t>({858, 862, 607, 611, 612}));
}

// What the match flow hands the screens and the camera, checked at the step that follows each hand-over.
TEST_F(QuelboMatch, TheFlowHandsTheScreensAndTheCameraTheirCalls) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundSequence));
    ASSERT_NE(app->RoundScreen, nullptr);
    for (int32_t r = 0; r < kQuizRounds; ++r) EXPECT_EQ(app->RoundScreen->Kinds[r], app->Rounds[r].Kind);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundIntroWait));
    EXPECT_EQ(app->RoundScreen->Round, 0);
    EXPECT_EQ(app->RoundScreen->Target, kQuizTarget);
    EXPECT_EQ(app->RoundScreen->Outcomes[0], kResultNotPlayed);
    CQuelbo2D& s = *g_pQuelbo2D;
    using quelbo_test::AnimOf;
    using quelbo_test::QueuedOf;
    using quelbo_test::ShownNow;
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepAnnounceTarget));
    EXPECT_EQ(AnimOf(s.Common->GetObj(0)), 0);  // the question frame opens
    EXPECT_TRUE(ShownNow(s.Common->GetObj(0)));
    for (CNamePlateB2D* plate : s.NamePlates) EXPECT_TRUE(plate->IsOpen);
    EXPECT_NE(s.NamePlates[0]->X, -1.0f);  // placed at the common screen's anchor
    EXPECT_TRUE(ShownNow(s.QuizResult->Obj(14)));  // the score counters came in
    EXPECT_EQ(s.QuizResult->Obj(14)->m_priority, 0xB000);
    EXPECT_EQ(s.Common->GaugeOpen, 1);
    EXPECT_EQ(AnimOf(s.Common->GetObj(5)), 0);
    EXPECT_EQ(QueuedOf(s.Common->GetObj(5)), 5);
    EXPECT_EQ(s.Timer->CountdownHidden, 1);
    EXPECT_EQ(s.Timer->IsOpen, 1);
    EXPECT_EQ(QueuedOf(s.Timer->Layout->GetObj(0)), 6);  // the variant without the countdown
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepFight));
    EXPECT_EQ(s.QuizResult->TargetShown, 1);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepNextQuestion));
    EXPECT_EQ(s.QuizResult->TargetShown, 0);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepQuestionBegin));
    EXPECT_TRUE(ShownNow(s.Common->GetObj(9)));  // the question number
    EXPECT_EQ(g_pQuelboCamera->Moves[0].EndTarget.z, 5.6f);
    EXPECT_EQ(g_pQuelboCamera->Moves[0].StartTarget.z, 12.7f);  // the first question starts from far
    // Question 1 ends 35 to 0: contestant 0 is one right answer from the target.
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepQuestionWait));
    app->Players[0]->Record.score = 35;
    app->Sequence->Finished = 1;
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepQuestionBegin));
    EXPECT_EQ(s.QuizResult->ReachShown[0], 1);
    EXPECT_EQ(s.QuizResult->ReachShown[1], 0);
    EXPECT_EQ(g_pQuelboCamera->Moves[0].StartTarget.z, 8.4f);  // from the second question on
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepQuestionWait));
    app->Players[0]->Record.score = 45;
    app->Players[1]->Record.score = 10;
    app->Sequence->Finished = 1;
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResult));
    EXPECT_EQ(AnimOf(s.Common->GetObj(0)), 1);  // the frame closes
    EXPECT_EQ(AnimOf(s.QuizResult->Obj(14)), 2);  // the counters leave
    EXPECT_EQ(s.Common->GaugeOpen, 0);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundResultEffect));
    CResult2D& r = *s.Result;
    EXPECT_EQ(r.MatchHeader, 4);
    EXPECT_EQ(r.MatchScores[0], 45);
    EXPECT_EQ(r.MatchScores[1], 10);
    EXPECT_EQ(r.MatchWins[0], 1);
    EXPECT_EQ(r.MatchWins[1], 0);
    EXPECT_EQ(r.MatchWinsOf, 3);
    EXPECT_EQ(r.MatchHighlight, 1);
    // Contestant 0 in focus with a lead of 35 (the big-lead band): it takes the shot's light, unmirrored.
    EXPECT_LT(g_pQuelboCamera->ResultLight[0], 0.0f);
    EXPECT_EQ(app->Contestants->Models[0].LightDirection[0], g_pQuelboCamera->ResultLight[0]);
    EXPECT_LT(g_pQuelboCamera->Moves[0].EndTarget.x, 0.0f);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundStart, 5000, true));
    EXPECT_EQ(r.MatchHeader, -1);
    EXPECT_EQ(r.Banner, kBannerNone);
    EXPECT_FALSE(ShownNow(s.QuizResult->Obj(22)));  // every result object is hidden again
    // The second round's introduction shows the first round's outcome and scores.
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepRoundIntroWait));
    EXPECT_EQ(app->RoundScreen->Round, 1);
    EXPECT_EQ(app->RoundScreen->Outcomes[0], kResultWon0);
    EXPECT_EQ(app->RoundScreen->Scores[0][0], 45);
    EXPECT_EQ(app->RoundScreen->Scores[1][0], 10);
    manager.DestroyAll();
}

// The camera is the camera manager's while the match runs, switched to at once, and goes by request.
TEST_F(QuelboMatch, TheCameraIsTheCameraManagersWhileTheMatchRunsAndGoesByRequest) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    CQuelboCamera* camera = g_pQuelboCamera;
    ASSERT_NE(camera, nullptr);
    const int32_t id = int32_t(app->CameraId);
    EXPECT_EQ(cameras->FindCamera(id), camera);
    EXPECT_STREQ(camera->GetName(), "CQuelboCamera");
    cameras->Update();
    EXPECT_EQ(cameras->GetCurrentCamera(), camera) << "switched to at once";
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(g_pQuelboCamera, nullptr);
    EXPECT_EQ(cameras->GetPendingRemovals(), 1u);
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(id), nullptr) << "gone once the camera manager has run";
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

// A camera manager that goes before the match takes the quiz camera with it; the match's teardown then
// leaves the camera alone.
TEST_F(QuelboMatch, ACameraManagerThatGoesFirstTakesTheCameraWithIt) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Open();
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    ASSERT_NE(g_pQuelboCamera, nullptr);
    otl::weak_ref<Entity> camera(g_pQuelboCamera);
    manager.QueueDestroy(cameras, 1);
    manager.FlushDestroyQueue();
    ASSERT_EQ(g_pActionCameraManager, nullptr);
    EXPECT_FALSE(camera) << "the camera manager deleted it";
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(g_pQuelboCamera, nullptr);
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

// A letterboxed display composes the quiz's cropped picture from the match's start to its end.
TEST_F(QuelboMatch, TheCroppedPictureIsAskedForWhileTheMatchLives) {
    CRenderTarget targets;
    CRenderTarget* saved = g_pRenderTarget;
    g_pRenderTarget = &targets;
    Open();
    EXPECT_EQ(targets.m_quizView, 1u);
    ASSERT_TRUE(RunUntil(&CQuelboApp::StepTitleWait));
    EXPECT_EQ(targets.m_quizView, 1u);
    manager.DestroyAll();
    EXPECT_EQ(g_pQuelboApp, nullptr);
    EXPECT_EQ(targets.m_quizView, 0u) << "the display's own composition is back";
    g_pRenderTarget = saved;
}

// The overlay clears in the colour that covered the screen: the white of the title and of the round
// intro fades away as white, not as black.
TEST_F(QuelboMatch, TheOverlayClearsInTheColourThatCoveredTheScreen) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    FadeOverlay* fade = g_pQuelbo2D->Fade;
    ASSERT_NE(fade, nullptr);
    struct Case {
        const char* what;
        Step after;  // chosen on the frame the overlay starts to clear
    };
    const Case cases[] = {{"round intro after the title", &CQuelboApp::StepRoundIntroWait},
                          {"questions after the round intro", &CQuelboApp::StepAnnounceTarget}};
    for (const Case& c : cases) {
        ASSERT_TRUE(RunUntil(c.after)) << c.what;
        EXPECT_LT(fade->Speed, 0.0f) << c.what << ": clearing";
        const float before = fade->Alpha;
        ASSERT_GT(before, 0.0f) << c.what << ": the screen is still covered";
        EXPECT_EQ(fade->Colour, 0xFFFFFFFFu) << c.what;
        Frame();
        EXPECT_LT(fade->Alpha, before) << c.what;
        EXPECT_EQ(fade->Colour, 0xFFFFFFFFu) << c.what;
    }
}

// The fight banner holds 80 frames and two hand-on frames before the round's first question is dealt.
TEST_F(QuelboMatch, TheFirstQuestionComesEightyThreeFramesAfterTheFightBanner) {
    Open();
    ASSERT_TRUE(PastTheTitle());
    for (int32_t i = 0; i < 5000 && app->Steps.current != &CQuelboApp::StepFight; ++i) Frame();
    ASSERT_EQ(app->Steps.current, &CQuelboApp::StepFight);
    EXPECT_EQ(app->QuestionNo, 0);
    int32_t frames = 0;
    while (frames < 200 && app->Steps.current != &CQuelboApp::StepNextQuestion) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 83);
    EXPECT_EQ(app->QuestionNo, 1);
}

}  // namespace
