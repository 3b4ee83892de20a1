// The opening of a hole with the real camera manager: the fly-over camera file loaded, the switch to it and
// the fade in, its skip and its hold, the tutorial question, how each mode begins the hole, and the partner
// placed beside the golfer at the end of a hole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/input/input_keyboard.h"
#include "port/button_assignment.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_plain.h"
#include "src/human_hands.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/reactive_object.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using Opening = CGolfPlay::Handler;

// Set means the tutorial has already been offered. The fixtures set it so that the question stays
// out of the other tests; the tutorial test clears it.
constexpr int32_t kTutorialFlag = 615;

// A camera path of `keys` look-at keys at 30 keys a second (end frame keys - 1).
std::vector<uint8_t> FlyOverPath(int keys) {
    zelk_test::cmt_spec spec;
    zelk_test::cmt_path path;
    path.rate = 30.0f;
    path.flags = zelk_test::kCmtFlagLookAt;
    // Eye and target both move one unit along x per key, so the viewing direction stays the same
    // over the whole path.
    for (int k = 0; k < keys; ++k) {
        const float eye[3] = {float(k), 20, 0};
        const float target[3] = {float(k), 0, -10};
        path.keys.push_back(zelk_test::cmt_look_at_key(eye, 0.8f, target, 0));
    }
    spec.paths.push_back(path);
    return zelk_test::cmt_build(spec);
}

// Runs the round's opening against real cameras. SetUp wires the manager, the round and the talk
// event together by hand, and the tests then step the round with Update and the cameras with
// Frame, comparing the round's handler pointers to see which stage it is in. SetUpHole must come
// before OpenHole, because it supplies the loaded camera file that lets the stage advance.
class GolfOpening : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        // A graphics context is made only when there is none, and TearDown removes only the one
        // made here.
        if (vqd::g_gs_context == nullptr) {
            context = new vqd::gs_context();
            vqd::g_gs_context = context;
        }
        // The listener reads the fixture's own slot, which is how Press reaches the round.
        listener.m_slot = &slot;
        Press(false);
        manager.m_talkEvent = new mng_golf::CGolfTalkEvent(&listener);
        play = new CGolfPlay(&listener);
        manager.m_play = play;
        // The link is needed in both directions: the manager finds its round, and the round finds
        // its manager with the current hole and the talk event.
        play->m_manager = &manager;
        savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
        // This is the menu repeat mode under which the fly-over can be skipped; other values are
        // tried in the skip test.
        keyboard.m_context = 1;
        ScreenFadeReset();
        CScenarioState::SetNamedFlag(kTutorialFlag, 1);
    }
    void TearDown() override {
        // The manager is a member and outlives the round, so its pointer is cleared before the
        // round is deleted here.
        manager.m_play = nullptr;
        delete play;
        delete manager.m_talkEvent;
        manager.m_talkEvent = nullptr;
        g_pInputKeyboard.store(savedKeyboard);
        listener.m_slot = nullptr;
        CScenarioState::SetNamedFlag(kTutorialFlag, 0);
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        ScreenFadeReset();
        // Has to run while the camera manager still exists, so it comes before the base teardown.
        Frame();  // the removals the round queued
        camtest::CameraTest::TearDown();
        if (context != nullptr) vqd::g_gs_context = nullptr;
        delete context;
    }
    void Press(bool on) {
        // The button index picks one bit of a 32-bit mask. Pressed and held stay set until the
        // next call, so a button left down counts as newly pressed on every update.
        const uint32_t mask = on ? 1u << (uint32_t(ConfirmButtonIndex) & 31) : 0;
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    // The hole set up with its fly-over camera file loaded from the path (the file is the round's).
    void SetUpHole(int32_t hole, int keys = 61) {
        // Set before SetupHole, which chooses the camera file by the hole.
        manager.m_hole = uint32_t(hole);
        play->SetupHole();
        data = FlyOverPath(keys);
        // Replaces whatever file SetupHole asked for with one made in memory, so that no loading
        // takes place.
        delete play->m_pendingFile;
        auto* file = new CFileDefault("data/minigame/golf/cam/test/Camera_Root.cmt", 12);
        // The bytes belong to the data vector of the fixture, so the file must not treat the
        // buffer as its own.
        file->externalBuffer = true;
        file->buffer = data.data();
        file->size = uint32_t(data.size());
        file->loaded = true;
        file->result = 1;
        play->m_pendingFile = file;
    }
    // Gives null when no camera has that id or when it is of another type.
    CCameraMotion* FlyOver() const { return dynamic_cast<CCameraMotion*>(cameras->FindCamera(int32_t(play->m_holeCameraId))); }
    // From the stage wait into the fly-over.
    void OpenHole() {
        // The first update leaves the stage wait for the camera stage. The second finds the file
        // already loaded and enters the fly-over.
        play->Update();
        ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleCamera));
        play->Update();
        ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleFlyOver));
    }

    vqd::gs_context* context = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    CGolfManager manager;
    CGolfPlay* play = nullptr;
    std::vector<uint8_t> data;
};

TEST_F(GolfOpening, TheFlyOverWaitsForItsFileThenTakesTheViewAndFadesTheHoleInOverTwoSeconds) {
    SetUpHole(2);
    // Marks the prepared file as unfinished, so the camera stage has something to wait for.
    play->m_pendingFile->loaded = false;
    // The card left the screen black.
    ScreenFadeStart(1, 1.0f, kScreenFadeDefaultPriority);
    // Brings the fade to full black at once instead of stepping it there.
    ScreenFadeSetAlpha(1.0f);
    play->Update();
    ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleCamera));
    for (int i = 0; i < 3; ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleCamera)) << "the file is still loading";
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f) << "still black";
    play->m_pendingFile->loaded = true;
    play->Update();
    EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleFlyOver));
    EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed);
    EXPECT_EQ(g_ScreenFade.mode, 1) << "towards clear";
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 0.0f);
    // 120 frames are two seconds at 60 frames a second.
    EXPECT_EQ(g_ScreenFade.remaining, 120);
    ASSERT_NE(FlyOver(), nullptr);
    // The default path of 61 keys ends at frame 60, which shows that the camera took the file put
    // in by the test.
    EXPECT_EQ(FlyOver()->GetEndFrame(), 60.0f) << "the camera plays the loaded path";
    // The current camera is read only after a camera frame has run on the request.
    Frame();
    EXPECT_EQ(cameras->GetCurrentCameraId(), int32_t(play->m_holeCameraId));
}

TEST_F(GolfOpening, AFlyOverThatEndsByItselfHoldsItsLastPictureThirtyOneFramesThenTheGolferTakesTheView) {
    SetUpHole(2);
    OpenHole();
    Frame();
    FlyOver()->JumpToEnd();
    int32_t held = 0;
    // The limit of 100 turns a fly-over that does not end into a failed check rather than an
    // endless loop.
    while (play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver) && held < 100) {
        play->Update();
        ++held;
    }
    EXPECT_EQ(held, 32) << "31 frames held, the 32nd goes on";
    EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateAddress));
    EXPECT_EQ(play->m_hudHoldFrames, 2u) << "3, and the address ran once at once";
    // The round's own camera, not the fly-over's, has the view as soon as the address begins.
    EXPECT_EQ(cameras->GetCurrentCameraId(), int32_t(play->m_cameraId));
    EXPECT_EQ(cameras->m_settle, 1);
    EXPECT_EQ(play->m_stateFrames, 0u);
}

TEST_F(GolfOpening, TheFlyOverIsSkippedOnlyFromItsSixtyFirstFrameAndOnlyInAMenuRepeatModeOtherThanZeroOrTwo) {
    // Held from the first frame, the button takes effect on frame 61; pressed on frame 70, it acts
    // at once. In modes 0 and 2 it does nothing within the 100 frames.
    const struct {
        int32_t repeatMode;
        int32_t pressFrom;
        int32_t leavesOn;  // 0: keeps playing for the 100 frames
    } cases[] = {{1, 1, 61}, {1, 70, 70}, {0, 1, 0}, {2, 1, 0}};
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture. The calls stay paired, because the framework runs
        // SetUp before the body and TearDown after it.
        TearDown();
        SetUp();
        keyboard.m_context = c.repeatMode;
        // With 1001 keys the path ends at frame 1000, so within 100 frames only the button can end
        // it.
        SetUpHole(2, 1001);
        OpenHole();
        Frame();
        int32_t left = 0;
        for (int32_t frame = 1; frame <= 100 && left == 0; ++frame) {
            Press(frame >= c.pressFrom);
            play->Update();
            if (play->m_updateHandler != Opening(&CGolfPlay::UpdateHoleFlyOver)) left = frame;
        }
        Press(false);
        EXPECT_EQ(left, c.leavesOn) << "mode " << c.repeatMode << " press from " << c.pressFrom;
        if (c.leavesOn != 0) {
            EXPECT_FALSE(FlyOver()->IsFinished()) << "skipped while it still played";
            const float frame = FlyOver()->GetFrame();
            // Updates the camera directly: a path that is not finished would move on here unless
            // its motion had been stopped.
            FlyOver()->Update();
            EXPECT_EQ(FlyOver()->GetFrame(), frame) << "its motion was stopped";
        }
    }
}

TEST_F(GolfOpening, TheFirstHoleOfTheFirstRoundOffersTheTutorialOnceWhateverTheMode) {
    // The answer no leads to the usual start of the mode, the address or the turn banner, while
    // yes leads to the tutorial talk. A null draw handler means that it is not checked for that
    // case.
    const struct {
        int32_t mode;
        uint32_t answer;  // 0 yes, 1 no
        Opening after;
        Opening draw;
    } cases[] = {
        {0, 1, &CGolfPlay::UpdateAddress, &CGolfPlay::DrawPlay},
        {6, 1, &CGolfPlay::UpdateTurnStart, &CGolfPlay::DrawTurnBanner},
        {4, 0, &CGolfPlay::UpdateTutorialTalk, nullptr},  // waits there until a talk can start
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // Undoes the fixture's setting, so that the question can come up.
        CScenarioState::SetNamedFlag(kTutorialFlag, 0);
        play->m_mode = c.mode;
        SetUpHole(1);
        // Skips the stage wait and goes straight to the camera stage; the file is already loaded,
        // so the next update enters the fly-over.
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
        play->Update();
        Frame();
        FlyOver()->JumpToEnd();
        // The held last picture takes 32 updates, so 40 are enough to get past it.
        for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver); ++i) play->Update();
        ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateTutorialOffer)) << c.mode;
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked);
        EXPECT_EQ(play->m_drawHandler, Opening(&CGolfPlay::DrawTutorialQuestion));
        // The flag is set by offering the question, before any answer has been given.
        EXPECT_EQ(CScenarioState::TestNamedFlag(kTutorialFlag, 1), 1) << "offered: never again";
        // Writes the choice directly instead of moving a cursor. The confirm button is then held
        // from the first frame on, and the loop counts how long it goes unheeded.
        play->m_windowChoice = c.answer;
        Press(true);
        int32_t frames = 0;
        while (play->m_updateHandler == Opening(&CGolfPlay::UpdateTutorialOffer) && frames < 100) {
            play->Update();
            ++frames;
        }
        Press(false);
        EXPECT_EQ(frames, 32) << "the first 31 frames only count";
        EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateTutorialAnswer));
        EXPECT_EQ(play->m_selectWindow->m_blink, 16);
        // Lets the chosen line finish its blinking before the answer is acted on.
        for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateTutorialAnswer); ++i) play->Update();
        EXPECT_EQ(play->m_updateHandler, c.after) << c.mode;
        if (c.draw != nullptr) { EXPECT_EQ(play->m_drawHandler, c.draw) << c.mode; }
        // The choice is back at the first line, so the answer no does not carry over to the next
        // question.
        EXPECT_EQ(play->m_windowChoice, 0u);

        // The next round's first hole goes straight on.
        SetUpHole(1);
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
        play->Update();
        Frame();
        FlyOver()->JumpToEnd();
        for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver); ++i) play->Update();
        // Same hole and same mode, but the flag is now set, so the round passes over the question.
        EXPECT_NE(play->m_updateHandler, Opening(&CGolfPlay::UpdateTutorialOffer)) << c.mode;
    }
}

TEST_F(GolfOpening, EachModeBeginsItsHoleAfterTheFlyOverInItsOwnWay) {
    // In doubles the partner's talk comes up on holes 7 and 9 here and not on hole 4. The same
    // hole 7 has no talk when the partner's play of the hole is already under way; it goes to her
    // turn instead.
    const struct {
        const char* what;
        int32_t mode;
        int32_t hole;
        int32_t rivalStarted;
        Opening after;
        int32_t talkKind;  // -1: no talk started
        int32_t talkFlag;
    } cases[] = {
        {"two players: the turn banner", 6, 3, 0, &CGolfPlay::UpdateTurnStart, -1, 0},
        {"doubles hole 7: the partner's talk", 8, 7, 0, &CGolfPlay::UpdateTalkEvent, 8, 1129},
        {"doubles hole 9: the partner's talk", 8, 9, 0, &CGolfPlay::UpdateTalkEvent, 9, 1130},
        {"doubles hole 4: at the ball", 8, 4, 0, &CGolfPlay::UpdateAddress, -1, 0},
        {"doubles, the partner plays the hole", 8, 7, 1, &CGolfPlay::UpdateRivalTurn, -1, 0},
        {"competition: at the ball", 0, 5, 0, &CGolfPlay::UpdateAddress, -1, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_mode = c.mode;
        play->m_rivalHoleStarted = c.rivalStarted;
        // The doubles mode needs a teammate, whose character number must come back as the talk's
        // partner below.
        if (c.mode == 8) {
            play->m_teammate = new mng_golf::CGolfCooperator();
            play->m_teammate->m_character = 3;
        }
        SetUpHole(c.hole);
        // An arbitrary wind whose z value is looked for in the talk event, showing that the round
        // passes its wind on.
        play->m_wind = {1.5f, 0, -2.0f, 0};
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
        play->Update();
        Frame();
        FlyOver()->JumpToEnd();
        for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver); ++i) play->Update();
        EXPECT_EQ(play->m_updateHandler, c.after) << c.what;
        if (c.after == Opening(&CGolfPlay::UpdateTurnStart)) { EXPECT_EQ(play->m_drawHandler, Opening(&CGolfPlay::DrawTurnBanner)); }
        if (c.after == Opening(&CGolfPlay::UpdateTalkEvent)) { EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked); }
        const mng_golf::CGolfTalkEvent* talk = manager.m_talkEvent;
        if (c.talkKind >= 0) {
            EXPECT_EQ(talk->m_kind, c.talkKind) << c.what;
            EXPECT_EQ(talk->m_storyFlag, c.talkFlag) << c.what;
            EXPECT_EQ(talk->m_partner, 3) << "the rival's character";
            EXPECT_FLOAT_EQ(talk->m_wind.z, -2.0f);
        } else {
            // A talk event that was not started still has no story flag.
            EXPECT_EQ(talk->m_storyFlag, 0) << c.what;
        }
        EXPECT_EQ(cameras->m_settle, 1) << c.what;
    }
}

TEST_F(GolfOpening, AHoleWithoutAFlyOverCameraOpensWithoutOneInsteadOfWaitingOnABlackScreen) {
    manager.m_hole = 10;  // no camera file for it
    play->SetupHole();
    // Hole 10 leaves no file pending, which is the condition this test is about.
    ASSERT_EQ(play->m_pendingFile, nullptr);
    ScreenFadeStart(1, 1.0f, kScreenFadeDefaultPriority);
    ScreenFadeSetAlpha(1.0f);
    play->Update();
    // With nothing to wait for, the second update goes on to the fly-over stage just as it does
    // with a loaded file.
    play->Update();
    EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleFlyOver));
    EXPECT_EQ(g_ScreenFade.remaining, 120) << "the fade in starts all the same";
    for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver); ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateAddress));
}

// The doubles partner, counting her draws.
class DrawnCooperator : public mng_golf::CGolfCooperator {
public:
    // The count lives in the test, so it can be read without going through the teammate, which the
    // round holds by its base type.
    explicit DrawnCooperator(int32_t* draws) : draws_(draws) {}
    void Draw() override { ++*draws_; }

private:
    int32_t* draws_;
};

TEST_F(GolfOpening, TheFlyOverOfADoublesHoleDrawsNoRival) {
    int32_t draws = 0;
    play->m_mode = 8;
    play->m_teammate = new DrawnCooperator(&draws);
    SetUpHole(3);
    OpenHole();
    // The draw handler is that of the rival's turn from here on. Only the update handler differs
    // between the two draws, so it is the current stage that keeps her out of the picture.
    play->SetDrawHandler(&CGolfPlay::DrawRivalTurn);
    play->Draw();
    EXPECT_EQ(draws, 0) << "during the fly-over";
    play->SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
    play->Draw();
    EXPECT_EQ(draws, 1) << "on her turn";
}

// The partner beside the golfer at the end of a hole: a live human with its motion.
class GolfPartnerNear : public human_motion_fixture::LiveHuman {
protected:
    void TearDown() override {
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        LiveHuman::TearDown();
    }
};

TEST_F(GolfPartnerNear, AHostessTurnsToTheOtherSideAfterAHoleFourOrMoreOverPar) {
    // Kind 7 turns to the other side from four over par on, while kind 5 keeps its side even at
    // six over. Headings are parts of a 16-bit circle, so 8192 is an eighth of a turn, or 45
    // degrees.
    const struct {
        uint32_t kind;
        int32_t overPar;
        int32_t heading;  // 16-bit; 0: not placed
    } cases[] = {{7, 3, -8192}, {7, 4, 8192}, {5, 6, -8192}, {2, 0, 0}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 1;
        play.m_partnerHuman = human_;
        play.m_partnerKind = c.kind;
        // Strokes are set as the par of hole 1 plus the difference, so the cases hold whatever
        // that par is.
        play.m_golfer1->m_stroke = mng_golf::kHolePar[1] + c.overPar;
        const float origin[4] = {0, 0, 0, 1};
        // Starts at the origin, so a partner who is not moved is found at x = 0.
        human_->m_motion->SetPositionAndHeading(origin, 0);
        play.PlacePartnerNear(mng_golf::GolfVec{10, 0, 20, 0});
        EntityVec4 p{};
        human_->GetPosition(&p);
        if (c.heading == 0) {
            EXPECT_FLOAT_EQ(p.x, 0.0f) << "only a story partner or a hostess is moved";
        } else {
            // From (10, 20) the partner ends up 0.8 further along x and 0.8 back along z, the same
            // place for both headings.
            EXPECT_FLOAT_EQ(p.x, 10.8f) << c.kind;
            EXPECT_FLOAT_EQ(p.z, 19.2f) << c.kind;
            EXPECT_EQ(int16_t(human_->GetAngle()), int16_t(c.heading)) << c.kind << " " << c.overPar;
        }
        // The human belongs to the fixture, so the round lets go of it before being destroyed at
        // the end of the loop body.
        play.m_partnerHuman = nullptr;
    }
}

}  // namespace

namespace {

// A HUD layout of the play's 46 objects, built from a project in memory.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> TalkHudProject() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    // The base project is extended by 46 small objects, and the test asserts that count before
    // using the layout.
    for (int i = 0; i < 46; ++i) spec.objects.push_back(zelk_test::csb_tree({1}));
    return {{"pjs_golf_talk_hud_test", spec}};
}

TEST_F(GolfOpening, DuringTheDoublesTalkTheGolferIsUnseenAndBehindTheBlackScreenPutsTheClubAwayAndTheHudGoes) {
    const struct {
        const char* what;
        bool black;  // the screen fade has reached its target
    } cases[] = {{"the screen not black yet", false}, {"the screen black", true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // Declared before the layout built from it, so it is destroyed after it.
        zelk_test::CseProjects projects{TalkHudProject()};
        CCSEObjAll layout("pjs_golf_talk_hud_test", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout, 1));
        ASSERT_EQ(layout.GetObjCount(), 46);
        play->m_mode = 8;
        play->m_teammate = new mng_golf::CGolfCooperator();
        SetUpHole(7);
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
        play->Update();
        Frame();
        FlyOver()->JumpToEnd();
        for (int i = 0; i < 40 && play->m_updateHandler == Opening(&CGolfPlay::UpdateHoleFlyOver); ++i) play->Update();
        ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateTalkEvent)) << c.what;
        ASSERT_NE(play->m_camera, nullptr);
        // The golfer with the club in hand, the partner with something in hers, the HUD shown.
        Human* golfer = play->m_golfer1->m_human;
        reactive_object club, held;
        // The club is a local object put into the golfer's hand. It has to be let go before the
        // loop body ends.
        ASSERT_TRUE(golfer->m_hands.Take(&club, &club.weapon, 1, 0, -1, 0));
        Human partner;
        ASSERT_TRUE(partner.m_hands.Take(&held, &held.weapon, 1, 0, -1, 0));
        play->m_partnerHuman = &partner;
        play->m_layout = &layout;
        // Everything starts visible, so hidden objects afterwards are the work of the one update
        // below.
        for (int32_t i = 0; i < 46; ++i) layout.GetObj(i)->SetHidden(0);
        // Set by hand, so that the zero checked after the update shows it being cleared.
        play->m_camera->m_placed = 1;
        ScreenFadeReset();
        if (c.black) {
            ScreenFadeStart(1, 1.0f, -1);
            // Steps the fade until it reports that it has reached its target. In the other case no
            // fade is started, and it reports not done.
            for (int i = 0; i < 10 && !ScreenFadeIsDone(); ++i) ScreenFadeUpdate();
        }
        ASSERT_EQ(ScreenFadeIsDone(), c.black) << c.what;

        // A single update must do it all: the golfer, the partner's object, the camera and the
        // draw handler change in both cases, the club and the HUD only once the screen is black.
        play->Update();
        // The golfer is hidden by a one-shot alpha of 0, so the talk has to ask for it again on
        // each frame it wants him unseen.
        EXPECT_EQ(golfer->m_oneShotAlphaFlag, 1u) << c.what;
        EXPECT_EQ(golfer->m_oneShotAlpha, 0.0f) << c.what;
        EXPECT_EQ(play->m_camera->m_placed, 0u) << c.what;
        EXPECT_EQ(play->m_drawHandler, Opening(&CGolfPlay::HandlerNone)) << c.what;
        EXPECT_NE(held.renderFlags & kHeldObjectSkipDraw, 0u) << c.what;
        EXPECT_EQ((club.state & kObjSwitchedOff) != 0, c.black) << c.what;
        int32_t hidden = 0;
        for (int32_t i = 0; i < 46; ++i) hidden += layout.GetObj(i)->IsHidden() ? 1 : 0;
        // All or nothing: 46 objects are hidden behind the black screen, none before it.
        EXPECT_EQ(hidden, c.black ? 46 : 0) << c.what;
        // The event has only begun: the round waits in it with the pause blocked.
        EXPECT_EQ(manager.m_talkEvent->IsDone(8), 0) << c.what;
        EXPECT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateTalkEvent)) << c.what;
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked) << c.what;

        // Empties the golfer's hand before the local club goes out of scope. The partner and the
        // layout are locals too, so the round's pointers to them are cleared next.
        golfer->HoldObject(nullptr, 3, 1);
        play->m_partnerHuman = nullptr;
        play->m_layout = nullptr;
    }
}

}  // namespace

namespace {

// The upper half of a cue number is its sheet, so 0x2780001 below is cue 1 of sheet 0x278.
constexpr uint32_t kOpeningSoundSheet = 0x278;

// The opening with a started sound core: a sheet of cues that play until stopped, the cameras under the
// action manager, and the hole's fly-over file loaded.
class GolfOpeningSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("golf_se", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{kOpeningSoundSheet, "golf_se"}});
        // The order matters: the sheet is written and listed in the table, a slot is reserved for
        // it, and only then is it loaded and waited for.
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        ASSERT_EQ(snd_cue::LoadSheet(kOpeningSoundSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kOpeningSoundSheet));
        StartActions();
        // Created as an action, so the camera manager belongs to the action manager and the
        // fixture only keeps a pointer to it.
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        if (vqd::g_gs_context == nullptr) vqd::g_gs_context = &context;
        listener.m_slot = &slot;
        savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
        keyboard.m_context = 1;  // a menu repeat mode that lets the fly-over be skipped
        CScenarioState::SetNamedFlag(kTutorialFlag, 1);
        golf.m_talkEvent = new mng_golf::CGolfTalkEvent(&listener);
        play = new CGolfPlay(&listener);
        golf.m_play = play;
        play->m_manager = &golf;
        golf.m_hole = 2;
        play->SetupHole();
        // A path of 200 keys ends at frame 199, long enough still to be playing when the skip
        // comes.
        data = FlyOverPath(200);
        delete play->m_pendingFile;
        auto* file = new CFileDefault("data/minigame/golf/cam/test/Camera_Root.cmt", 12);
        file->externalBuffer = true;
        file->buffer = data.data();
        file->size = uint32_t(data.size());
        file->loaded = true;
        file->result = 1;
        play->m_pendingFile = file;
    }
    void TearDown() override {
        // Silences the cues before the round and the sound core are taken down.
        snd_cue::StopAll(1, 1);
        golf.m_play = nullptr;
        delete play;
        delete golf.m_talkEvent;
        golf.m_talkEvent = nullptr;
        g_pInputKeyboard.store(savedKeyboard);
        listener.m_slot = nullptr;
        CScenarioState::SetNamedFlag(kTutorialFlag, 0);
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        // Runs the camera removals the round has queued. The pointer can be null when SetUp
        // stopped early at a failed assertion, since TearDown runs even then.
        if (cameras != nullptr) cameras->Update();
        if (vqd::g_gs_context == &context) vqd::g_gs_context = nullptr;
        SoundCoreTest::TearDown();
    }
    static int32_t Sounding() {
        int32_t n = 0;
        // Counts the voices by walking the list of active ones from its head.
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) ++n;
        return n;
    }

    vqd::gs_context context;
    CActionCameraManager* cameras = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    CGolfManager golf;
    CGolfPlay* play = nullptr;
    std::vector<uint8_t> data;
};

// Skipping the fly-over silences every sound that plays; a fly-over watched to its end leaves them.
TEST_F(GolfOpeningSound, SkippingTheFlyOverStopsEverySoundThatPlays) {
    play->Update();
    ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleCamera));
    play->Update();
    ASSERT_EQ(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleFlyOver));
    cameras->Update();
    for (uint32_t cue : {0x2780001u, 0x2780002u}) snd_cue::Play(cue, nullptr, 0, 0);
    // Gives the sound core frames to bring up the voices of the two cues before they are counted.
    Frames(2);
    const int32_t sounding = Sounding();
    ASSERT_GE(sounding, 2);
    // Sixty updates without the button use up the frames in which a skip is not yet accepted, so
    // the next one is the first that can take it.
    for (int32_t frame = 1; frame <= 60; ++frame) play->Update();
    Frames(2);
    EXPECT_EQ(Sounding(), sounding) << "nothing stops before the skip";
    const uint32_t confirm = 1u << (uint32_t(ConfirmButtonIndex) & 31);
    slot.m_state.pressed = slot.m_state.held = confirm;
    play->Update();
    // Released after a single update, so the press reaches only the fly-over and not the stage
    // that follows it.
    slot.m_state.pressed = slot.m_state.held = 0;
    ASSERT_NE(play->m_updateHandler, Opening(&CGolfPlay::UpdateHoleFlyOver)) << "skipped on the 61st frame";
    Frames(2);
    EXPECT_EQ(Sounding(), 0);
}

}  // namespace
