/*
 * Drives a golf round frame by frame and checks the state machine that runs it. A round keeps one
 * update handler, one draw handler, an overlay tag and a pause answer; a test usually sets a
 * state, feeds pad input through a slot and listener, calls Update and reads which handler comes
 * next. The fixtures add what a state needs: cameras, a save block, collision ground or a registry
 * for props. Several of these sit behind globals, so the fixtures put them back in TearDown.
 * Rounds hung on a manager also get the back pointer m_manager, which has to be set before
 * SetupHole or FinishHole runs.
 */
#include "src/minigame/19Golf/golf_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "src/camera/camera_manager.h"
#include "src/file/file_base.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "port/button_assignment.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/msg/scenario_state.h"
#include "tests/src/minigame/19Golf/golf_frame_rate.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/keyed_object_factory.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"
#include "src/reactive_object/kind_key.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_pass.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;

// Works on a copy, so path checks do not depend on the case of the file name. The lambda takes
// unsigned char because std::tolower is undefined for a negative char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

class GolfPlayFlow : public ::testing::Test {
protected:
    void TearDown() override {
        // Scenario flags are shared by the whole test program, so a hole area set by one round
        // would otherwise carry over into the next test.
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
    }
};

TEST_F(GolfPlayFlow, AFreshRoundAllowsThePauseDrawsTheHoleIntroAndWaitsAtAddress) {
    // A null listener gives a round without a pad, which is enough for tests that force the state
    // themselves and send no buttons.
    CGolfPlay play(nullptr);
    EXPECT_EQ(play.AnswerPause(), mng_golf::kGolfPauseAllowed);
    EXPECT_EQ(play.m_drawHandler, &CGolfPlay::DrawHoleIntro);
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateAddress);
    EXPECT_EQ(play.m_overlayTag, &CGolfPlay::HandlerNone);
    EXPECT_NE(play.m_camera, nullptr);
    EXPECT_FLOAT_EQ(play.m_lieFactor, 1.0f);
    EXPECT_FLOAT_EQ(play.m_impactBand, 0.2f);
    EXPECT_EQ(play.m_lie, 37u);
    // The height -50 marks a target that has not been predicted yet; the test of the return from a
    // view relies on this value to tell whether a prediction ran.
    EXPECT_EQ(play.m_targetPos.y, -50.0f);
    ASSERT_NE(play.m_gridCounts, nullptr);
    for (uint32_t i = 0; i < mng_golf::kGolfGridRows; ++i) EXPECT_EQ(play.m_gridCounts[i], 0u);
    // The first Update already runs the address state, so the draw handler moves from the hole
    // intro to DrawPlay within that one call.
    play.Update();
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateAddress) << "address runs before any hole is set up";
    EXPECT_EQ(play.m_subFrames, 1u) << "the first frame at the ball";
    EXPECT_EQ(play.m_drawHandler, &CGolfPlay::DrawPlay);
}

// SetDrawHandler also decides whether the overlay tag stays. The map tag lives on under DrawPlay
// and DrawFlight, the hole panel tag under DrawHoleIntro; in the other rows the tag falls back to
// HandlerNone.
TEST_F(GolfPlayFlow, OverlayTagsSurviveOnlyTheDrawStatesThatRequestThem) {
    using H = CGolfPlay::Handler;
    const struct {
        H tag;
        H draw;
        H after;
    } cases[] = {
        {&CGolfPlay::OverlayMapPending, &CGolfPlay::DrawPlay, &CGolfPlay::OverlayMapPending},
        {&CGolfPlay::OverlayMapPending, &CGolfPlay::DrawFlight, &CGolfPlay::OverlayMapPending},
        {&CGolfPlay::OverlayMapPending, &CGolfPlay::DrawShotResult, &CGolfPlay::HandlerNone},
        {&CGolfPlay::OverlayMapPending, &CGolfPlay::DrawHoleIntro, &CGolfPlay::HandlerNone},
        {&CGolfPlay::DrawHolePanel, &CGolfPlay::DrawHoleIntro, &CGolfPlay::DrawHolePanel},
        {&CGolfPlay::DrawHolePanel, &CGolfPlay::DrawPlay, &CGolfPlay::HandlerNone},
        {&CGolfPlay::DrawHolePanel, &CGolfPlay::HandlerNone, &CGolfPlay::HandlerNone},
    };
    CGolfPlay play(nullptr);
    // A linker that folds identical functions can give two methods the same address. If that
    // happened here, the kept and the dropped tag would compare equal and the table would prove
    // nothing.
    ASSERT_NE(H(&CGolfPlay::OverlayMapPending), H(&CGolfPlay::HandlerNone));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The tag is written straight into the field, so each row starts from its own tag whatever
        // the row before left behind.
        play.m_overlayTag = cases[i].tag;
        play.SetDrawHandler(cases[i].draw);
        EXPECT_EQ(play.m_drawHandler, cases[i].draw) << i;
        EXPECT_EQ(play.m_overlayTag, cases[i].after) << i;
    }
}

// The swing state leaves the fresh round's DrawHoleIntro in place, and that draws one panel. The
// partner and rival states switch to draw handlers of their own in the same Update, so Draw adds
// no panel for them.
TEST_F(GolfPlayFlow, TheOtherGolfersTurnHidesTheHolePanel) {
    const struct {
        CGolfPlay::Handler state;
        int32_t panels;
        CGolfPlay::Handler draw;
    } cases[] = {
        {&CGolfPlay::UpdateSwing, 1, &CGolfPlay::DrawHoleIntro},
        {&CGolfPlay::UpdatePartnerTurn, 0, &CGolfPlay::DrawPartnerTurn},
        {&CGolfPlay::UpdateRivalTurn, 0, &CGolfPlay::DrawRivalTurn},
    };
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        play.SetUpdateHandler(c.state);
        play.Update();
        play.Draw();
        EXPECT_EQ(play.m_drawHandler, c.draw);
        EXPECT_EQ(play.m_holePanelDraws, c.panels);
        EXPECT_EQ(play.m_lateDraws, 0);
        // The late pass runs after Draw on the same round, so a panel drawn twice in one frame
        // would show here as a count of 2 instead of 1.
        play.DrawLate();
        EXPECT_EQ(play.m_holePanelDraws, c.panels) << "the late pass of scene pass 22 adds no panel";
    }
}

TEST_F(GolfPlayFlow, ThePartnersHeldObjectIsKeptOutOfTheDrawOutsideTheOpponentsTurn) {
    const struct {
        CGolfPlay::Handler state;
        bool skipped;
    } cases[] = {
        {&CGolfPlay::UpdateSwing, true},
        {&CGolfPlay::UpdatePartnerTurn, false},
        {&CGolfPlay::UpdateRivalTurn, true},
    };
    // Update has to run once before the check, because the skip flag on the held object is written
    // during the update. Only the partner's turn leaves the flag clear, so that the object is
    // drawn.
    for (const auto& c : cases) {
        Human partner;
        reactive_object held;
        ASSERT_TRUE(partner.m_hands.Take(&held, &held.weapon, 1, 0, -1, 0));
        CGolfPlay play(nullptr);
        play.m_partnerHuman = &partner;
        play.SetUpdateHandler(c.state);
        play.Update();
        EXPECT_EQ((held.renderFlags & kHeldObjectSkipDraw) != 0, c.skipped) << (&c - cases);
        // The partner belongs to the test, so the round lets go of it before it is destroyed.
        play.m_partnerHuman = nullptr;
    }
}

// Two conditions have to meet before the club comes back: mode 4 and result scene 3. The second
// row breaks the scene, the third the mode, and in both the club stays switched off.
TEST_F(GolfPlayFlow, AfterTheHoleCardTheVersusOpponentTakesHerClubBackInTheResultScene) {
    const struct {
        int32_t mode;
        int32_t scene;
        bool switchedOn;
    } cases[] = {{4, 3, true}, {4, 1, false}, {6, 3, false}};
    for (const auto& c : cases) {
        reactive_object club;
        CGolfManager manager;
        auto* play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        manager.m_mode = c.mode;
        // The mode is kept in the manager and in the round, and both are set so that FinishHole
        // sees one mode wherever it reads it.
        play->m_mode = c.mode;
        manager.m_hole = 1;
        play->m_opponent = new mng_golf::CGolfPartner();
        ASSERT_TRUE(play->m_opponent->m_human->m_hands.Take(&club, &club.weapon, 1, 0, -1, 0));
        // The club is switched off after it is taken, so a clear kObjSwitchedOff flag at the end
        // can only come from FinishHole.
        club.Deactivate();
        play->m_resultScene = c.scene;
        manager.FinishHole();
        EXPECT_EQ((club.state & kObjSwitchedOff) == 0, c.switchedOn) << c.mode << " scene " << c.scene;
        // The landing hold is set to 100 frames in every row, whether or not the club was switched
        // on again.
        EXPECT_EQ(play->m_landingHoldFrames, 100u);
    }
}

// The wait state picks one of three ways on. Mode 8 with a partner fades and opens the hole, mode
// 8 without one goes to make the partner first, and mode 0 opens the hole with no fade.
TEST_F(GolfPlayFlow, TheDoublesHoleWithItsPartnerOpensFromAFadeToBlackOverThirtyFrames) {
    const struct {
        int32_t mode;
        bool partner;
        bool fades;
        CGolfPlay::Handler next;
    } cases[] = {
        {8, true, true, &CGolfPlay::UpdateHoleCamera},
        {8, false, false, &CGolfPlay::UpdateCreateRival},
        {0, false, false, &CGolfPlay::UpdateHoleCamera},
    };
    for (const auto& c : cases) {
        // The fade is global, so it is reset before each row; otherwise the fade of the first row
        // would still be running when the next rows expect mode 0.
        ScreenFadeReset();
        CGolfPlay play(nullptr);
        play.m_mode = c.mode;
        if (c.partner) play.m_teammate = new mng_golf::CGolfCooperator();
        play.SetUpdateHandler(&CGolfPlay::UpdateWaitStage);
        play.Update();
        EXPECT_EQ(play.m_updateHandler, c.next) << c.mode;
        if (c.fades) {
            EXPECT_EQ(g_ScreenFade.mode, 2) << "towards black";
            EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f);
            EXPECT_EQ(g_ScreenFade.remaining, 30);
        } else {
            EXPECT_EQ(g_ScreenFade.mode, 0) << c.mode;
        }
    }
    ScreenFadeReset();
}

TEST_F(GolfPlayFlow, AStateStoresItsPauseAnswer) {
    CGolfPlay play(nullptr);
    // The second argument is the state's pause answer. It is stored with the handler, so
    // AnswerPause gives it before the state has run even once.
    play.SetUpdateHandler(&CGolfPlay::UpdateWaitStage, &CGolfPlay::PauseBlocked);
    EXPECT_EQ(play.AnswerPause(), mng_golf::kGolfPauseBlocked);
    play.Update();  // the wait hands over to the hole opening, which allows the pause again
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateHoleCamera);
    EXPECT_EQ(play.AnswerPause(), mng_golf::kGolfPauseAllowed);
}

// Adds a camera manager to the flow tests. Frame() steps that manager, and the tests look up added
// or removed cameras after it.
class GolfHoleSetup : public camtest::CameraTest {
protected:
    void TearDown() override {
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        camtest::CameraTest::TearDown();
    }
};

TEST_F(GolfHoleSetup, EachHoleLoadsItsFlyOverFileAndReplacesTheLastFlyOverCamera) {
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    ASSERT_TRUE(play->m_cameraRegistered);
    // The id is noted while the round lives, because the last lookup is made after the round has
    // been deleted.
    const uint32_t golfCamera = play->m_cameraId;
    manager.m_hole = 5;
    // These three values are not what a new hole starts with, so the checks below prove that
    // SetupHole clears the shot state and the camera placement instead of finding them clean.
    play->m_powerMode = 0.5f;
    play->m_aimBlocked = 3;
    play->m_camera->m_yaw = 90.0f;
    play->SetupHole();
    ASSERT_NE(play->m_pendingFile, nullptr);
    EXPECT_NE(Lower(play->m_pendingFile->path).find("data/minigame/golf/cam/hole05/camera_root.cmt"),
              std::string::npos)
        << play->m_pendingFile->path;
    EXPECT_EQ(play->m_pendingFile->heapCategory, 12u);
    EXPECT_TRUE(play->m_holeCameraRegistered);
    EXPECT_NE(play->m_holeCameraId, golfCamera);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateWaitStage);
    EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawHoleIntro);
    EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed);
    EXPECT_FLOAT_EQ(play->m_powerMode, 1.0f) << "the shot state is cleared";
    EXPECT_EQ(play->m_aimBlocked, 0u);
    EXPECT_EQ(play->m_camera->m_yaw, 0.0f) << "the golf camera's placement is reset";
    const float speed = std::sqrt(play->m_wind.x * play->m_wind.x + play->m_wind.z * play->m_wind.z);
    // The wind has no vertical part in this measure. Its speed may reach 9.9, and the small margin
    // covers the rounding of the squares and the root.
    EXPECT_LE(speed, 9.9f + 1e-4f);
    // One manager step lets a pending removal take effect. On the first hole there is no earlier
    // fly-over camera, and the golf camera must not be taken for one.
    Frame();
    EXPECT_NE(cameras->FindCamera(int32_t(golfCamera)), nullptr) << "the first hole removes no camera";

    const uint32_t firstFlyOver = play->m_holeCameraId;
    // Hole 10 lies past the nine holes that have a fly-over, so the set-up must drop the old file
    // and camera and register nothing new.
    manager.m_hole = 10;
    play->SetupHole();
    EXPECT_EQ(play->m_pendingFile, nullptr) << "no camera file outside holes 1-9";
    EXPECT_FALSE(play->m_holeCameraRegistered);
    Frame();
    EXPECT_EQ(cameras->FindCamera(int32_t(firstFlyOver)), nullptr) << "the last fly-over camera is removed";
    EXPECT_NE(cameras->FindCamera(int32_t(golfCamera)), nullptr);
    manager.m_hole = 1;
    play->SetupHole();
    EXPECT_NE(play->m_pendingFile, nullptr);
    delete play;  // the loader and both cameras go with the round
    // The round was deleted by hand, so the manager's pointer is cleared before the manager can
    // use it again or be destroyed with it.
    manager.m_play = nullptr;
    Frame();
    EXPECT_EQ(cameras->FindCamera(int32_t(golfCamera)), nullptr);
}

// Sixty updates pass without a set-up, the 61st sets up the hole and switches both manager
// handlers to the round, and the 62nd is the first to reach the play object, which is why
// m_updates ends at 1.
TEST_F(GolfPlayFlow, TheNextHoleIsSetUpAfterASecondAndTheRoundThenRunsThePlayObject) {
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 3;
    manager.m_updateHandler = &CGolfManager::UpdateNextHole;
    for (int i = 0; i < 60; ++i) manager.Update();
    EXPECT_EQ(play->m_pendingFile, nullptr) << "still waiting on frame 60";
    manager.Update();
    ASSERT_NE(play->m_pendingFile, nullptr);
    EXPECT_NE(Lower(play->m_pendingFile->path).find("hole03"), std::string::npos);
    EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateRound);
    EXPECT_EQ(manager.m_drawHandler, &CGolfManager::DrawRound);
    EXPECT_EQ(manager.m_frames, 0u);
    manager.Update();
    EXPECT_EQ(play->m_updates, 1);
}

// Puts a fresh save block behind g_pSaveData, since the golfer's club levels are read from there.
// The old pointer returns in TearDown, before the save member is destroyed.
class GolfHoleStart : public GolfPlayFlow {
protected:
    void SetUp() override {
        save.ResetGameData();
        saved = g_pSaveData;
        g_pSaveData = &save;
    }
    void TearDown() override {
        g_pSaveData = saved;
        GolfPlayFlow::TearDown();
    }
    CSaveData save;
    CSaveData* saved = nullptr;
};

TEST_F(GolfHoleStart, TheGolferTeesOffWithTheDriverOfTheSavedLevel) {
    const struct {
        int32_t level;
        uint32_t hole;
        float power;
    } cases[] = {{0, 1, 4850}, {4, 3, 3241}, {2, 9, 4025}};
    for (const auto& c : cases) {
        // The levels have to be in the save before SetupHole, which reads them for the launch
        // power. With the driver, level 0 gives 4850, level 2 gives 4025 and level 4 gives 3241.
        mng_golf::GetGolfSaveBlock().SetGearLevels(c.level, 0, 0);
        CGolfManager manager;
        auto* play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        manager.m_hole = c.hole;
        mng_golf::CGolfPlayer* g = play->m_golfer1;
        // Club 7, stroke 4 and a finished hole stand for the end of an earlier hole; the set-up
        // has to turn them into the driver, stroke 1 and a hole still open.
        g->m_club = 7;
        g->m_stroke = 4;
        g->m_holeDone = 1;
        play->SetupHole();
        EXPECT_EQ(play->m_currentGolfer, g);
        EXPECT_EQ(g->m_hole, c.hole);
        EXPECT_EQ(g->m_club, 0);
        EXPECT_EQ(g->m_stroke, 1);
        EXPECT_EQ(g->m_holeDone, 0);
        EXPECT_FLOAT_EQ(g->m_ball->m_power, c.power) << "scale 1.0, no 0.99 at the hole start";
        EXPECT_FLOAT_EQ(g->m_ball->m_loft, 10.0f);
        const mng_golf::GolfPoint tee = mng_golf::kHoleTee[c.hole], cup = mng_golf::kHoleCup[c.hole];
        EXPECT_EQ(g->m_ball->m_pos.x, tee.x);
        EXPECT_EQ(g->m_ball->m_pos.z, tee.z);
        EXPECT_EQ(g->m_ball->m_holePos.z, cup.z);
        EXPECT_EQ(play->m_addressPos.x, tee.x);
        EXPECT_EQ(g->m_ball->m_wind.x, play->m_wind.x);
        EXPECT_EQ(g->m_ball->m_wind.y, 0.0f);
        EXPECT_EQ(g->m_ball->m_wind.z, play->m_wind.z);
        // The distance is the plain three-dimensional length from tee to cup, height included and
        // without the 0.9144 factor that the club choice applies.
        EXPECT_NEAR(g->GetDistanceToCup(),
                    std::sqrt((tee.x - cup.x) * (tee.x - cup.x) + (tee.y - cup.y) * (tee.y - cup.y) +
                              (tee.z - cup.z) * (tee.z - cup.z)),
                    1e-3f);
    }
}

// The toggle flips between a power mode of 0.5 and 1.0, and the launch power is the club's 1068
// times 0.59 or 0.99 times the lie. In the third row that is 1068 x 0.59 x 0.6, about 378.1.
TEST_F(GolfHoleStart, TheHalfShotToggleGivesFiftyNineAndBackNinetyNineHundredthsTimesTheLie) {
    CGolfPlay play(nullptr);
    mng_golf::CGolfPlayer* g = play.m_golfer1;
    g->m_club = 12;
    play.m_clubLevel = 0;
    const struct {
        float lie;
        float mode;
        float power;
    } cases[] = {{1.0f, 0.5f, 1068 * 0.59f}, {1.0f, 1.0f, 1068 * 0.99f}, {0.6f, 0.5f, 1068 * 0.59f * 0.6f},
                 {0.6f, 1.0f, 1068 * 0.99f * 0.6f}};
    // One round runs through all rows in order: it starts at 1.0, so the first toggle gives 0.5,
    // the second 1.0 and so on. Changing the order of the rows would break the expected modes.
    for (const auto& c : cases) {
        play.m_lieFactor = c.lie;
        // The flag marks that a press has been used this turn. It is cleared before each call so
        // that the 1 read afterwards comes from this toggle.
        play.m_inputTaken = 0;
        play.ToggleHalfShot();
        EXPECT_EQ(play.m_powerMode, c.mode);
        EXPECT_NEAR(g->m_ball->m_power, c.power, 0.01f);
        EXPECT_EQ(play.m_inputTaken, 1u);
    }
}

// Joins a pad slot to a listener with the stick axes claimed. The slot is detached in TearDown,
// before either object is destroyed, so the listener ends without a slot.
class GolfAddress : public GolfPlayFlow {
protected:
    void SetUp() override {
        listener.m_slot = &slot;
        listener.m_claim.axes = 0xFF;
    }
    void TearDown() override {
        listener.m_slot = nullptr;
        GolfPlayFlow::TearDown();
    }
    // Fills pressed and held but not the per-button frame counters. The club and spin tests set
    // those counters themselves, because their buttons are checked against how long they have been
    // held.
    void Press(uint32_t mask) {
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    // The confirm button depends on the button assignment, so its bit is worked out at run time.
    // The mask keeps the shift below 32, the width of the button word.
    uint32_t Confirm() const { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

TEST_F(GolfAddress, TheSwingWaitsTwentyFramesAtTheBallAndThenTakesTheConfirmPress) {
    CGolfPlay play(&listener);
    // The button is down from the first frame and stays down, so the test shows that a press made
    // too early is not lost but waits until the 21st frame.
    Press(Confirm());
    for (int i = 0; i < 20; ++i) {
        play.Update();
        EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateAddress) << "frame " << i + 1;
    }
    play.Update();
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateSwing);
    // The gauge has already moved on the frame that leaves the address, so the swing state does
    // its first step within the same Update.
    EXPECT_FLOAT_EQ(play.m_gauge, 2.0f / 43.0f);
    EXPECT_EQ(play.m_subFrames, 0u);
    EXPECT_EQ(play.m_drawHandler, &CGolfPlay::DrawPlay);
}

// Shows the order of tests in one turn. With both buttons down the swing starts and the power mode
// stays 1.0, so the half shot did not get the press; with the putter, club 13, the same press
// leads to UpdatePutt.
TEST_F(GolfAddress, OnePressATurnTheSwingFirstThenTheHalfShot) {
    const struct {
        uint32_t buttons;
        int32_t club;
        CGolfPlay::Handler state;
        float powerMode;
        float gauge;
    } cases[] = {
        {0x8, 0, &CGolfPlay::UpdateAddress, 0.5f, 0.0f},
        {0x8 | 0x2, 0, &CGolfPlay::UpdateSwing, 1.0f, 2.0f / 43.0f},
        {0x8 | 0x2, 13, &CGolfPlay::UpdatePutt, 1.0f, 0.03f},
        {0, 5, &CGolfPlay::UpdateAddress, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        play.m_golfer1->m_club = c.club;
        Press(0);
        for (int i = 0; i < 20; ++i) play.Update();
        // In the table bit 0x2 only stands for the confirm button. Here it is taken out and the
        // bit of the current assignment put in, while 0x8, the half shot, passes through
        // unchanged.
        Press(c.buttons == 0 ? 0 : (c.buttons & ~0x2u) | ((c.buttons & 0x2u) != 0 ? Confirm() : 0));
        play.Update();
        EXPECT_EQ(play.m_updateHandler, c.state) << c.buttons << " club " << c.club;
        EXPECT_EQ(play.m_powerMode, c.powerMode) << c.buttons;
        EXPECT_FLOAT_EQ(play.m_gauge, c.gauge) << c.buttons;
    }
}

// The club follows from the distance to the cup after scaling by 0.9144, and the launch power then
// carries the lie factor, here 0.6 for ground kind 38.
TEST_F(GolfPlayFlow, TheClubIsChosenByTheScaledDistanceAndLaunchesWithTheLieFactor) {
    const struct {
        float distance;  // after the 0.9144 factor
        int32_t club;
    } cases[] = {{330.5f, 0}, {59.5f, 12}, {249.5f, 2}, {120.5f, 8}};
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[1];
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_hole = 1;
        g->m_club = 13;
        // The ball is moved along z alone, so its distance is exactly the offset. Dividing by
        // 0.9144 undoes the scaling: a scaled 59.5 needs about 65.07 units and should give club
        // 12.
        g->m_ball->m_pos = {cup.x, cup.y, cup.z + c.distance / 0.9144f, 0};
        g->m_ball->m_groundKind = 38;
        // The factor has to be set before the club is chosen, since choosing the club also works
        // out the launch power from it.
        play.SetLieFactor(38);
        play.ChooseClubForLie();
        EXPECT_EQ(g->m_club, c.club) << c.distance;
        EXPECT_FLOAT_EQ(g->m_ball->m_power, mng_golf::GolfClubLaunchOf(0, c.club).power * 0.6f) << c.distance;
    }
}

// Ground kind 36 leads to the putter whatever the distance. The second half checks the two lie
// values for kind 6, then that an unknown kind and the putter leave the last value standing.
TEST_F(GolfPlayFlow, OnTheGreenThePutterIsTakenAndKind6IsAHeavyLie) {
    CGolfPlay play(nullptr);
    mng_golf::CGolfPlayer* g = play.m_golfer1;
    g->m_hole = 1;
    g->m_ball->m_groundKind = 36;
    play.ChooseClubForLie();
    EXPECT_EQ(g->m_club, 13);
    EXPECT_FLOAT_EQ(g->m_ball->m_power, 510.0f);

    g->m_club = 4;
    play.SetLieFactor(6);
    play.SetImpactBand(6);
    EXPECT_FLOAT_EQ(play.m_lieFactor, 0.8f);
    EXPECT_FLOAT_EQ(play.m_impactBand, 0.10f);
    play.SetLieFactor(77);  // a kind the lie table does not name keeps the factor
    EXPECT_FLOAT_EQ(play.m_lieFactor, 0.8f);
    // With club 13 in hand SetImpactBand keeps the old band. The 0.10 set for kind 6 has to
    // survive the call with kind 38.
    g->m_club = 13;
    play.SetImpactBand(38);
    EXPECT_FLOAT_EQ(play.m_impactBand, 0.10f) << "no band row for the putter";
}

// ChangeClub acts on the frame a button goes down, again at 30 held frames and then on every
// second frame. Previous is looked at first, and while it is held next does nothing. At either end
// of the bag the club stays but the press still counts as used.
TEST_F(GolfAddress, TheClubButtonsStepWithinTheBagAndPreviousWins) {
    const struct {
        int32_t club;
        uint32_t held;
        uint32_t counter6, counter7;  // frames each button has been held
        int32_t after;
        uint32_t taken;
    } cases[] = {
        {5, 0x40, 1, 0, 6, 1},      // next, just pressed
        {5, 0x80, 0, 1, 4, 1},      // previous, just pressed
        {5, 0xC0, 1, 1, 4, 1},      // both: previous only
        {5, 0xC0, 1, 5, 5, 0},      // next is ignored while previous is held, even between repeats
        {0, 0x80, 0, 1, 0, 1},      // no club below the driver, the press is still taken
        {13, 0x40, 1, 0, 13, 1},    // no club above the putter
        {5, 0x40, 30, 0, 6, 1},     // held to the first repeat
        {5, 0x40, 31, 0, 5, 0},     // between repeats
        {5, 0x40, 32, 0, 6, 1},     // every second frame after that
    };
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_club = c.club;
        slot.m_state.held = c.held;
        // A pressed bit belongs to the first held frame, so it is derived from a counter of 1. The
        // rows with 30, 31 and 32 frames have the button held only.
        slot.m_state.pressed = (c.counter6 == 1 ? 0x40u : 0u) | (c.counter7 == 1 ? 0x80u : 0u);
        slot.m_state.frames[6] = c.counter6;
        slot.m_state.frames[7] = c.counter7;
        play.m_inputTaken = 0;
        play.m_powerMode = 0.5f;
        play.m_lieFactor = 0.8f;
        play.ChangeClub();
        EXPECT_EQ(g->m_club, c.after) << c.club << " " << c.held << " " << c.counter6;
        EXPECT_EQ(play.m_inputTaken, c.taken) << c.club << " " << c.held << " " << c.counter6;
        if (c.after != c.club) {
            EXPECT_EQ(play.m_clubChanged, 1u);
            // Half power is 0.5 x 1.18, the 0.59 of the half-shot tests, and the lie of 0.8 comes
            // on top. A new club therefore launches with 0.472 of its table power, which shows
            // that a club change keeps both factors.
            EXPECT_NEAR(g->m_ball->m_power, mng_golf::GolfClubLaunchOf(0, c.after).power * 0.5f * 1.18f * 0.8f, 0.01f);
        }
        // The slot is shared by all rows, so counters left standing would look like a button still
        // held in the next one.
        slot.m_state.frames[6] = slot.m_state.frames[7] = 0;
    }
}

// On ground kind 36 the address ignores the club buttons and the putter stays. The press is not
// used up there, so changing the ground kind alone lets the same held button work on the next
// Update.
TEST_F(GolfAddress, OnTheGreenTheClubButtonsDoNothing) {
    CGolfPlay play(&listener);
    mng_golf::CGolfPlayer* g = play.m_golfer1;
    g->m_club = 13;
    g->m_ball->m_groundKind = 36;
    slot.m_state.held = slot.m_state.pressed = 0x80;
    slot.m_state.frames[7] = 1;
    play.Update();
    EXPECT_EQ(g->m_club, 13);
    g->m_ball->m_groundKind = 37;  // off the green the same press steps down
    play.Update();
    EXPECT_EQ(g->m_club, 12);
}

// Combines collision ground with a pad, for states that probe the surface around the ball. The
// listener is detached and the flags cleared before the ground fixture takes its world down.
class GolfAim : public golf_test::GolfGround {
protected:
    void SetUp() override {
        golf_test::GolfGround::SetUp();
        listener.m_slot = &slot;
    }
    void TearDown() override {
        listener.m_slot = nullptr;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        golf_test::GolfGround::TearDown();
    }
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

// A full stick turns the heading by 1.01 x 0.8 = 0.808 a frame, against the stick's sign, and by
// 1.616 at half rate so that the turn per second stays the same. Half the stick the other way
// gives +0.404.
TEST_F(GolfAim, TheAimTurnsTwiceAsFarPerFrameAtHalfRateAndStopsWhereTheStanceIsBlocked) {
    const struct {
        int32_t ground;
        float groundY;
        uint8_t halfRate;
        float stick;
        uint32_t axes;
        float heading;
        uint32_t blocked;
    } cases[] = {
        {37, 0.0f, 0, 1.0f, 0xFF, -0.808f, 0},   // 1.01 x 0.8
        {37, 0.0f, 1, 1.0f, 0xFF, -1.616f, 0},   // twice at half rate
        {37, 0.0f, 0, -0.5f, 0xFF, 0.404f, 0},   // the other way
        {37, 0.0f, 0, 1.0f, 0xFE, 0.0f, 0},      // the aim channel disabled: no value
        {40, 0.0f, 0, 1.0f, 0xFF, 0.0f, 1},      // the feet would stand in water
        {37, 0.9f, 0, 1.0f, 0xFF, 0.0f, 1},      // the ground beside is 0.9 above the ball
        {77, 0.0f, 0, 1.0f, 0xFF, -0.808f, 0},   // the footing probes stand on any ground but water
    };
    for (const auto& c : cases) {
        // Each row builds its ground anew; a plane left from the row before could answer the
        // footing probes in its place.
        ctt::empty_collision_world();
        AddPlane(c.ground, c.groundY);
        if (c.ground == 77) AddPlane(37, -30.0f);
        golf_test::GolfFrameRate rate(c.halfRate != 0 ? 0 : 1);  // half rate: the 30-fps display mode
        CGolfPlay play(&listener);
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        ball->m_pos = {0, 0.0214f, 0, 0};
        ball->m_heading = 0;
        listener.m_claim.axes = c.axes;
        // The stick works only while the aim button is reported as held. The end of the test shows
        // the other side: without that bit the aim rate and the blocked flag go back to zero.
        slot.m_state.held = 0x40000;
        slot.m_state.left_x = c.stick;
        play.m_inputTaken = 0;
        play.SetAim(1);
        EXPECT_NEAR(ball->m_heading, c.heading, 1e-4f) << c.ground << " " << int(c.halfRate) << " " << c.stick;
        EXPECT_EQ(play.m_aimBlocked, c.blocked) << c.ground << " " << c.groundY;
        // The turn's input counts as taken even when the stance is blocked or the axis gives no
        // value, so no other button acts in that turn.
        EXPECT_EQ(play.m_inputTaken, 1u);
        // The listener outlives the row, so the axis disabled in the fourth row has to be claimed
        // again for the rows after it.
        listener.m_claim.axes = 0xFF;
    }
    slot.m_state.held = 0;
    CGolfPlay play(&listener);
    play.m_aimRate = 3;
    play.m_aimBlocked = 1;
    play.SetAim(1);
    EXPECT_EQ(play.m_aimRate, 0.0f) << "no aim button held";
    EXPECT_EQ(play.m_aimBlocked, 0u);
}

// The return state lasts three updates and hands over on the third. The HUD hold falls by one in
// each, from 5 to 2, and the frame count and the view flag are cleared at the end.
TEST_F(GolfPlayFlow, BackFromAViewTheCameraStandsBehindTheGolferForThreeFrames) {
    // Ground near the orbit could push the eye away from its place, so the world is emptied and
    // the eye can be compared with plain trigonometry.
    ctt::empty_collision_world();  // open air: the eye keeps its orbit
    CGolfPlay play(nullptr);
    mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
    ball->m_pos = {10, 2, -30, 0};
    ball->m_heading = 0;
    play.m_golfer1->m_stroke = 2;
    play.m_hudHoldFrames = 5;
    play.m_viewEntered = 1;
    play.SetUpdateHandler(&CGolfPlay::UpdateReturnToAddress);
    for (int frame = 1; frame <= 3; ++frame) {
        play.Update();
        EXPECT_EQ(play.m_updateHandler,
                  frame < 3 ? CGolfPlay::Handler(&CGolfPlay::UpdateReturnToAddress) : &CGolfPlay::UpdateAddress)
            << frame;
    }
    EXPECT_EQ(play.m_stateFrames, 0u);
    EXPECT_EQ(play.m_hudHoldFrames, 2u);
    EXPECT_EQ(play.m_viewEntered, 0u);
    // Heading 0 looks along -z: the camera sits 6.8 behind, 10 degrees up, over the ball raised 0.5.
    EXPECT_NEAR(play.m_camera->m_target.y, 2.5f, 1e-5f);
    // With cos 10° the eye stands about 6.70 behind the ball, at z = -23.30, and with sin 10°
    // about 1.18 above the target, at y = 3.68.
    EXPECT_NEAR(play.m_camera->m_eye.z, -30.0f + 6.8f * std::cos(10.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(play.m_camera->m_eye.y, 2.5f + 6.8f * std::sin(10.0f * 3.14159265f / 180.0f), 1e-3f);
}

// Two limits are tried from both sides. At a scaled 34.9 the view button works on the fourth frame
// and not on the third; at 35.1 the same button with the same putter opens the landing view
// instead.
TEST_F(GolfAim, WithThePutterTheGreenViewIsOfferedOnlyWithin35OfTheCupAndFromTheFourthFrame) {
    AddPlane(36, 0.0f);
    const struct {
        float distance;  // scaled
        uint32_t atFrame;
        CGolfPlay::Handler state;
    } cases[] = {
        {34.9f, 4, &CGolfPlay::UpdateViewGreen},  // the frame counter reaches 4 before the view test
        {34.9f, 3, &CGolfPlay::UpdateAddress},
        {35.1f, 5, &CGolfPlay::UpdateViewTarget},
    };
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_hole = 1;
        g->m_club = 13;
        mng_golf::CGolfBall* ball = g->m_ball;
        ball->m_holePos = {0, 0, 0, 0};
        // Only z separates ball and cup apart from the small ball height, so a scaled 34.9 is
        // about 38.17 units here.
        ball->m_pos = {0, 0.0214f, c.distance / 0.9144f, 0};
        ball->m_groundKind = 36;
        slot.m_state.held = slot.m_state.pressed = 0;
        // Runs one frame fewer than the row names, so that the press falls exactly on that frame.
        for (uint32_t f = 1; f < c.atFrame; ++f) play.Update();
        slot.m_state.held = slot.m_state.pressed = 0x800;
        play.Update();
        EXPECT_EQ(play.m_updateHandler, c.state) << c.distance << " frame " << c.atFrame;
        if (c.state == CGolfPlay::Handler(&CGolfPlay::UpdateViewGreen)) {
            EXPECT_EQ(play.m_viewEntered, 1u);
            EXPECT_NEAR(play.m_camera->m_target.z, 0.0f, 1e-5f) << "over the cup";
            // The eye keeps 17 units from the target over the cup, a larger distance than the 6.8
            // used behind the ball.
            EXPECT_NEAR(mng_golf::Length3(play.m_camera->m_eye - play.m_camera->m_target), 17.0f, 1e-3f);
            // The slot still reports the button as pressed, so the view reads it as a new press
            // and leaves in this Update.
            play.Update();  // the view button again leaves
            EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateReturnToAddress);
            EXPECT_EQ(play.m_stateFrames, 2u);
            slot.m_state.held = slot.m_state.pressed = 0;
            play.Update();
            EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateAddress) << "one more frame: more than two";
        }
    }
}

// The first 15 frames ignore the pad. A button that counts ends the pause from frame 16 on, or at
// frame 20 if it goes down then, while 0x100 does not count and the pause runs out on frame 101,
// just as with no button.
TEST_F(GolfAim, TheTurnStartPauseEndsOnAButtonFromThe16thFrameOrAfter100) {
    AddPlane(37, 0.0f);
    const struct {
        uint32_t held;
        uint32_t fromFrame;  // the button is held from this frame on
        uint32_t endsAt;
    } cases[] = {{0x1, 1, 16}, {0x1, 20, 20}, {0x100, 1, 101}, {0, 1, 101}, {0x01000000, 1, 16}};
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        play.m_golfer1->m_ball->m_pos = {0, 0.0214f, 0, 0};
        play.m_golfer1->m_ball->m_groundKind = 38;
        play.SetUpdateHandler(&CGolfPlay::UpdateTurnStart);
        uint32_t ended = 0;
        // The loop ends on the first frame with another handler. Its limit of 120 lies past the
        // longest pause, so a pause that fails to end leaves the result at 0 and not at a value
        // that could match.
        for (uint32_t f = 1; f <= 120 && ended == 0; ++f) {
            slot.m_state.held = f >= c.fromFrame ? c.held : 0;
            slot.m_state.pressed = 0;
            play.Update();
            if (play.m_updateHandler != CGolfPlay::Handler(&CGolfPlay::UpdateTurnStart)) ended = f;
        }
        EXPECT_EQ(ended, c.endsAt) << c.held << " from " << c.fromFrame;
        EXPECT_FLOAT_EQ(play.m_lieFactor, 0.6f) << "the rough's factor";
        // A sub-frame count of 1 shows that the address state took its first step in the very
        // Update that ended the pause.
        EXPECT_EQ(play.m_subFrames, 1u) << "address ran at once";
    }
}

// SetupPracticeShot differs from SetupHole in what it keeps: the stroke count, the club and the
// window choice stay, and no fly-over file is asked for. Ball position, wind, lie factor and
// camera are made anew for each shot.
TEST_F(GolfHoleSetup, EachNearestPinShotStartsFromTheSameTeeInAFreshWindAndKeepsTheStrokeCount) {
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 2;
    mng_golf::CGolfPlayer* g = play->m_golfer1;
    g->m_club = 9;
    g->m_stroke = 4;
    play->m_windowChoice = 2;
    // If this factor were cleared after the club was given, the first shot would launch with half
    // the table power.
    play->m_lieFactor = 0.5f;  // the shot set-up clears it before the club is given
    const uint32_t seed = g_Random15State;
    for (int shot = 0; shot < 2; ++shot) {
        // The ball is moved off the tee before each shot, so that the second pass also proves the
        // move back and does not find the ball where the first one left it.
        g->m_ball->m_pos = {1, 2, 3, 0};
        play->SetupPracticeShot();
        const mng_golf::GolfPoint tee = mng_golf::kHoleTee[2];
        EXPECT_EQ(g->m_ball->m_pos.x, tee.x);
        EXPECT_EQ(g->m_ball->m_pos.z, tee.z);
        EXPECT_EQ(g->m_stroke, 4) << "the caller keeps the stroke count";
        EXPECT_EQ(play->m_windowChoice, 2u);
        EXPECT_FLOAT_EQ(g->m_ball->m_power, mng_golf::GolfClubLaunchOf(0, 9).power) << "lie factor 1.0, no 0.99";
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress);
        EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawPracticeRings);
        EXPECT_EQ(play->m_hudHoldFrames, 1u);
        EXPECT_EQ(cameras->m_cut, 1);
        EXPECT_EQ(play->m_pendingFile, nullptr) << "no fly-over for a single shot";
        EXPECT_NEAR(play->m_camera->m_target.y, tee.y + 0.5f, 1e-5f);
        cameras->m_cut = 0;
    }
    EXPECT_NE(g_Random15State, seed) << "each shot draws its wind";
    // The random state is global; putting the seed back keeps the draws of later tests independent
    // of this one.
    g_Random15State = seed;
}

// Creating the round is enough to make its camera the current one. No hole has been set up at this
// point, and the distance of 5.0 is set when the camera is entered.
TEST_F(GolfHoleSetup, TheRoundIsSeenThroughItsOwnCameraFromTheStart) {
    auto* play = new CGolfPlay(nullptr);
    ASSERT_NE(play->m_camera, nullptr);
    EXPECT_EQ(cameras->GetCurrentCamera(), play->m_camera);
    EXPECT_EQ(cameras->GetCurrentCameraId(), int32_t(play->m_cameraId));
    EXPECT_STREQ(play->m_camera->GetName(), "CGolfCamera");
    EXPECT_FLOAT_EQ(play->m_camera->m_distance, 5.0f) << "made current, the camera entered";
    delete play;
}

TEST_F(GolfHoleSetup, EachHoleStartsWithTheSelectPauseMenuOff) {
    MissionAttributeStandIn |= 1u << 27;
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    // The menu is switched on first, so the zeros at the end have to come from SetupHole.
    select->m_menuKind = 1;
    select->m_menuFlag = 1;
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 1;
    play->SetupHole();
    EXPECT_EQ(select->m_menuKind, 0);
    EXPECT_EQ(select->m_menuFlag, 0);
}

// QuitRound only moves the manager to the finish state. After 120 updates the menu is still off,
// and on the 121st it comes on for mode 4 and stays off for modes 0 and 6.
TEST_F(GolfHoleSetup, OnlyTheVersusRoundsEndTurnsTheSelectPauseMenuBackOn) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    const struct {
        int32_t mode;
        int32_t on;
    } cases[] = {{4, 1}, {0, 0}, {6, 0}};
    for (const auto& c : cases) {
        // One menu action serves all rows, so the values the first row switches on have to be
        // cleared again before the next.
        select->m_menuKind = select->m_menuFlag = 0;
        CGolfManager manager;
        manager.m_mode = c.mode;
        manager.QuitRound();
        ASSERT_EQ(manager.m_updateHandler, &CGolfManager::UpdateFinish);
        for (int i = 0; i < 120; ++i) manager.Update();
        EXPECT_EQ(select->m_menuKind, 0) << "not before the finish, mode " << c.mode;
        manager.Update();
        EXPECT_EQ(select->m_menuKind, c.on) << c.mode;
        EXPECT_EQ(select->m_menuFlag, c.on) << c.mode;
    }
}

// Three things decide whether the late pass draws: the scene pass has to be 3 or 4, the tag
// selects the panel or the map, and the panel is held back during another golfer's turn.
TEST_F(GolfPlayFlow, TheLatePassDrawsItsOverlayOnlyInScenePassesThreeAndFour) {
    using H = CGolfPlay::Handler;
    const struct {
        int32_t pass;
        H tag;
        H state;
        int32_t panels, maps;
    } cases[] = {
        {3, &CGolfPlay::DrawHolePanel, &CGolfPlay::UpdateSwing, 1, 0},
        {4, &CGolfPlay::DrawHolePanel, &CGolfPlay::UpdateSwing, 1, 0},
        {22, &CGolfPlay::DrawHolePanel, &CGolfPlay::UpdateSwing, 0, 0},  // the golf action's own late pass
        {3, &CGolfPlay::DrawHolePanel, &CGolfPlay::UpdatePartnerTurn, 0, 0},
        {3, &CGolfPlay::DrawHolePanel, &CGolfPlay::UpdateRivalTurn, 0, 0},
        {3, &CGolfPlay::OverlayMapPending, &CGolfPlay::UpdateSwing, 0, 1},
        {22, &CGolfPlay::OverlayMapPending, &CGolfPlay::UpdateSwing, 0, 0},
        {4, &CGolfPlay::HandlerNone, &CGolfPlay::UpdateSwing, 0, 0},
    };
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        // The fields are written directly, because SetDrawHandler may drop a tag and Update would
        // change the state; here DrawLate alone is under test.
        play.m_updateHandler = c.state;
        play.m_overlayTag = c.tag;
        SceneCameras.currentPass = c.pass;
        play.DrawLate();
        EXPECT_EQ(play.m_holePanelDraws, c.panels) << "pass " << c.pass;
        EXPECT_EQ(play.m_overlayMapRequests, c.maps) << "pass " << c.pass;
    }
    // The pass number is global. Setting it to -1, which matches none of the passes above, keeps
    // the last row's value from reaching later tests.
    SceneCameras.currentPass = -1;
}

// Two separate places hide the ball. The update of a partner or rival turn hides it, and Draw
// hides it when it lies in water, or shows it when not, but only in the golfer's own turn; the
// last row proves that limit.
TEST_F(GolfPlayFlow, AnotherGolfersTurnHidesTheBallInTurnAndTheDrawHidesASunkBall) {
    const struct {
        CGolfPlay::Handler state;
        int32_t inWater;
        bool draw;  // else one update
        uint8_t visible;
    } cases[] = {
        {&CGolfPlay::UpdatePartnerTurn, 0, false, 0},
        {&CGolfPlay::UpdateRivalTurn, 0, false, 0},
        {&CGolfPlay::UpdateSwing, 1, true, 0},
        {&CGolfPlay::UpdateSwing, 0, true, 1},
        {&CGolfPlay::UpdatePartnerTurn, 1, true, 1},  // the other golfer's draw leaves the ball alone
    };
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        ball->m_inWater = c.inWater;
        play.SetUpdateHandler(c.state);
        // Visible is forced on after the state is set, so a 0 below is the work of the single Draw
        // or Update that follows.
        ball->m_entity->m_geometry->m_visible = 1;
        if (c.draw)
            play.Draw();
        else
            play.Update();
        EXPECT_EQ(ball->m_entity->m_geometry->m_visible, c.visible) << c.inWater << " " << c.draw;
    }
}

// Counts its own destruction in an integer of the test, which can still be read after the round
// and its teammate are gone.
class CountedTeammate final : public mng_golf::CGolfCooperator {
public:
    explicit CountedTeammate(int32_t* gone) : gone_(gone) {}
    ~CountedTeammate() override { ++*gone_; }
    int32_t* gone_;
};

TEST_F(GolfPlayFlow, TheEndOfTheRoundDestroysTheDoublesPartner) {
    int32_t gone = 0;
    auto* play = new CGolfPlay(nullptr);
    // The round takes the object over here; the test does not delete it, so a count of 1 means
    // destroyed once and by the round.
    play->m_teammate = new CountedTeammate(&gone);
    delete play;
    EXPECT_EQ(gone, 1);
}

// At the address the camera aims at the ball and keeps 6.8 away from it. A leftover view turn
// shrinks to 0.6 of its value in each frame, so 10 becomes 6 and 20 becomes 12 after one Update.
TEST_F(GolfPlayFlow, AtTheBallTheCameraStandsBehindItAndAViewTurnDecays) {
    CGolfPlay play(nullptr);
    mng_golf::CGolfPlayer* g = play.m_golfer1;
    g->m_stroke = 2;  // no raise of the first stroke
    g->m_ball->m_pos = {10, 0.0214f, 20, 0};
    g->m_ball->m_heading = 0;
    play.Update();
    const mng_golf::CGolfCamera& cam = *play.m_camera;
    EXPECT_FLOAT_EQ(cam.m_target.x, 10.0f);
    EXPECT_FLOAT_EQ(cam.m_target.z, 20.0f);
    EXPECT_NEAR(mng_golf::Length3(cam.m_eye - cam.m_target), 6.8f, 1e-3f);
    EXPECT_NEAR(cam.m_eye.z - cam.m_target.z, 6.8f * std::cos(10.0f * 3.14159265f / 180.0f), 1e-3f)
        << "behind the ball, 10 degrees above, looking along its heading";
    // The yaw and pitch have different start values on purpose: a fixed step would take the same
    // amount off both, while here they lose 4 and 8.
    play.m_viewYaw = 10.0f;
    play.m_viewPitch = 20.0f;
    play.Update();
    EXPECT_FLOAT_EQ(play.m_viewYaw, 6.0f);
    EXPECT_FLOAT_EQ(play.m_viewPitch, 12.0f);
    EXPECT_EQ(play.m_camera->m_highClearance, 1);
}

// A partner within 7 degrees of the aim, on either side, keeps the confirm press from starting the
// swing and sets the hint. One behind the ball, at 180 degrees, does not count.
TEST_F(GolfAim, APartnerStandingInTheLineOfTheShotHoldsTheSwingAndWarnsOnce) {
    const struct {
        float degrees;  // from the aim, seen from the ball
        CGolfPlay::Handler after;
        // The angle is compared in 16-bit steps of 360 / 65536, about 0.0055 degrees. The 0.001 by
        // which 7.001 goes past the limit is lost in one step, so that row is still blocked while
        // 7.5 is not.
        uint32_t hint;
    } cases[] = {
        {3.0f, &CGolfPlay::UpdateAddress, 1},
        {-6.5f, &CGolfPlay::UpdateAddress, 1},
        {7.001f, &CGolfPlay::UpdateAddress, 1},  // past 7 degrees only finer than the 16-bit angle steps
        {7.5f, &CGolfPlay::UpdateSwing, 0},
        {-20.0f, &CGolfPlay::UpdateSwing, 0},
        {180.0f, &CGolfPlay::UpdateSwing, 0},
    };
    AddPlane(37, 0.0f);
    listener.m_claim.axes = 0xFF;
    const uint32_t confirm = 1u << (uint32_t(ConfirmButtonIndex) & 31);
    for (const auto& c : cases) {
        Human partner;
        const float a = c.degrees * 3.14159265f / 180.0f;
        // Heading 0 looks along -z, so both parts are negated. At 3 degrees the partner stands at
        // about (-0.157, -2.996), three units from the ball.
        partner.SetPosition(EntityVec4{-3.0f * std::sin(a), 0.0f, -3.0f * std::cos(a), 1.0f});
        CGolfPlay play(&listener);
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        ball->m_pos = {0, 0.0214f, 0, 0};
        ball->m_heading = 0;
        play.m_partnerHuman = &partner;
        slot.m_state.pressed = slot.m_state.held = 0;
        // The address refuses a swing for its first 20 frames whoever stands there, so these
        // frames are used up first and the line alone decides the result.
        for (int i = 0; i < 20; ++i) play.Update();
        slot.m_state.pressed = slot.m_state.held = confirm;
        play.Update();
        EXPECT_EQ(play.m_updateHandler, c.after) << c.degrees;
        EXPECT_EQ(play.m_lineHintGiven, c.hint) << c.degrees;
        play.m_partnerHuman = nullptr;
    }
}

// Making a golfer takes three updates: the first ends the stage wait, the second makes the golfer
// but stays in the making state, and the third sets the draw handler and opens the hole. Mode 0
// needs nobody and is done after the first.
TEST_F(GolfPlayFlow, TheDoublesPartnerAndTheVersusOpponentAreMadeOnTheFirstHoleThatNeedsThem) {
    using H = CGolfPlay::Handler;
    const struct {
        int32_t mode;
        H making;  // the state after the stage wait
        H draw;    // once made
        H opening; // once made, and on the next hole
    } cases[] = {
        {8, &CGolfPlay::UpdateCreateRival, &CGolfPlay::DrawRivalTurn, &CGolfPlay::UpdateHoleCamera},
        {4, &CGolfPlay::UpdateCreateCooperatorA, &CGolfPlay::DrawPartnerTurn, &CGolfPlay::UpdateAddress},
        {0, &CGolfPlay::UpdateHoleCamera, &CGolfPlay::DrawPlay, &CGolfPlay::UpdateHoleCamera},
    };
    for (const auto& c : cases) {
        CGolfManager manager;
        auto* play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        play->m_mode = c.mode;
        play->SetupHole();
        play->Update();
        EXPECT_EQ(play->m_updateHandler, c.making) << c.mode;
        if (c.making == H(&CGolfPlay::UpdateHoleCamera)) continue;
        play->Update();
        EXPECT_EQ(play->m_updateHandler, c.making) << "made this frame, taken up the next";
        // The other golfer goes into a different field by mode: the teammate in mode 8, the
        // opponent in mode 4. Each check also proves that the field of the other mode stays empty.
        EXPECT_EQ(play->m_teammate != nullptr, c.mode == 8);
        EXPECT_EQ(play->m_opponent != nullptr, c.mode == 4);
        play->Update();
        EXPECT_EQ(play->m_drawHandler, c.draw) << c.mode;
        EXPECT_EQ(play->m_updateHandler, c.opening) << c.mode;
        // On the second hole the golfer already exists, so one Update after the set-up reaches the
        // opening state that took three on the first.
        play->SetupHole();
        play->Update();
        EXPECT_EQ(play->m_updateHandler, c.opening) << "the next hole keeps the golfer made";
    }
}

// The cancel state holds for 44 updates and returns on the 45th. The gauge drops from 0.5 to 0 on
// the first of them, and the motion count is back at 0 when the address takes over.
TEST_F(GolfPlayFlow, AnAbandonedSwingHoldsTheGaugeEmptyUntilTheGolferStandsAtTheBallAgain) {
    CGolfPlay play(nullptr);
    play.m_gauge = 0.5f;
    play.SetUpdateHandler(&CGolfPlay::UpdateSwingCancel);
    for (int i = 1; i < 45; ++i) {
        play.Update();
        ASSERT_EQ(play.m_updateHandler, &CGolfPlay::UpdateSwingCancel) << "frame " << i;
        EXPECT_EQ(play.m_gauge, 0.0f);
    }
    play.Update();
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateAddress);
    EXPECT_EQ(play.m_motionFrames, 0u);
}

// Only the direction matters, not the distance. For the cup at (-3, -4) the length is 5 and the
// aim has to become (-0.6, -0.8); the last cup lies where the ball is already aimed.
TEST_F(GolfPlayFlow, AimingAtTheCupTurnsTheBallsAimOntoIt) {
    const struct {
        float x, z;
    } cups[] = {{10, 0}, {0, 10}, {-3, -4}, {0, -7}};
    for (const auto& cup : cups) {
        CGolfPlay play(nullptr);
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        ball->m_pos = {0, 0, 0, 0};
        ball->m_holePos = {cup.x, 0, cup.z, 0};
        ball->m_aimDir = {0, 0, -1, 0};
        play.AimAtCup();
        const float len = std::sqrt(cup.x * cup.x + cup.z * cup.z);
        // The tolerance is wider than float rounding needs, so that an aim which has gone through
        // a coarser angle still passes.
        EXPECT_NEAR(ball->m_aimDir.x, cup.x / len, 2e-3f) << cup.x << "," << cup.z;
        EXPECT_NEAR(ball->m_aimDir.z, cup.z / len, 2e-3f) << cup.x << "," << cup.z;
    }
}

// Bits 12 and 13 move the offset up and down by one, 14 and 15 move it along x. At level 2 an
// offset of 2 is the limit: the value stays, yet the spin kind is set and the press is used.
TEST_F(GolfAddress, TheSpinButtonsNudgeTheImpactOffsetWithinTheSpinLevel) {
    const struct {
        uint32_t bit;
        uint32_t level;
        float startX, startY;
        float x, y;
        uint32_t kind;
    } cases[] = {
        {12, 0, 0, 0, 0, 1, 1},
        {13, 0, 0, 0, 0, -1, 2},
        {14, 0, 0, 0, 1, 0, 3},
        {15, 0, 0, 0, -1, 0, 4},
        {12, 2, 0, 2, 0, 2, 1},  // at the margin of level 2 the offset stays
    };
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        play.m_spinLevel = c.level;
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        ball->m_impactOffset = {c.startX, c.startY, 0, 0};
        // The whole pad state is cleared first, since the slot is shared and the counter of the
        // last row's button would otherwise remain.
        slot.m_state = {};
        slot.m_state.pressed = slot.m_state.held = 1u << c.bit;
        slot.m_state.frames[c.bit] = 1;
        play.Update();
        EXPECT_EQ(ball->m_impactOffset.x, c.x) << c.bit;
        EXPECT_EQ(ball->m_impactOffset.y, c.y) << c.bit;
        EXPECT_EQ(play.m_spinKind, c.kind) << c.bit;
        EXPECT_EQ(play.m_inputTaken, 1u) << c.bit;
    }
}

// A round whose world-object owner spawns bare objects by key, with the golf gear of the save.
class GolfProps : public GolfHoleSetup {
protected:
    void SetUp() override {
        GolfHoleSetup::SetUp();
        // Props need the registry and the factory before a round asks for one, so both globals are
        // set here. TearDown clears them after the base fixture has finished.
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        save.ResetGameData();
        savedData = g_pSaveData;
        g_pSaveData = &save;
        listener.m_slot = &slot;
    }
    void TearDown() override {
        listener.m_slot = nullptr;
        GolfHoleSetup::TearDown();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pSaveData = savedData;
    }
    // Whether the object is one of the named prop (an empty name: no object).
    static bool IsProp(const reactive_object* o, const char* name) {
        if (name[0] == '\0') return o == nullptr;
        uint8_t key[16];
        // The registry object carries its name as a 16-byte upper-case key and not as text, so the
        // name is turned into the same form and the bytes are compared.
        MakeUpperNameKey16(name, key);
        return o != nullptr && std::memcmp(o->params.key, key, 16) == 0;
    }
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    CSaveData save;
    CSaveData* savedData = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

// The rows show where the club groups meet: club 3 is the last wood, 4 the first iron, 12 the last
// iron and 13 the putter. Stepping across such a border hands over a prop, a step from 5 to 6 does
// not.
TEST_F(GolfProps, CrossingAClubGroupHandsTheGolferTheNextGroupsPropOfTheSavedSet) {
    const struct {
        int32_t set;
        int32_t club;
        uint32_t bit;  // 6 next, 7 previous
        const char* held;
    } cases[] = {
        {1045, 3, 6, "ACSAI0014"},  // wood to iron
        {1045, 4, 7, "ACSAI0017"},  // iron to wood
        {1046, 12, 6, "ACSAI0021"},  // iron to putter
        {0, 13, 7, "ACYAM7101"},     // putter to iron, the set of no choice
        {1047, 5, 6, ""},            // within the irons nothing is handed over
    };
    for (const auto& c : cases) {
        mng_golf::GetGolfSaveBlock().SetGearItems(c.set, 0);
        auto* play = new CGolfPlay(&listener);
        mng_golf::CGolfPlayer* g = play->m_golfer1;
        g->m_club = c.club;
        slot.m_state = {};
        slot.m_state.pressed = slot.m_state.held = 1u << c.bit;
        slot.m_state.frames[c.bit] = 1;
        play->Update();
        // An empty name asks for an empty hand, so the last row proves that a step within the
        // irons gives the golfer nothing new.
        EXPECT_TRUE(IsProp(g->m_human->Hands()->GetHeldObject(1), c.held)) << c.set << " club " << c.club;
        // The round goes before the next row changes the saved set, so no prop of the old set is
        // carried along.
        delete play;
    }
}

TEST_F(GolfProps, ThePinFlagStandsOnTheCupHiddenUntilTheAddressOfAClubOtherThanThePutter) {
    CGolfManager manager;
    auto* play = new CGolfPlay(&listener);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 4;
    // The flag is fetched before the set-up, so the position checked below is the one SetupHole
    // gave it on the cup of hole 4.
    reactive_object* flag = play->PinFlag();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(IsProp(flag, "ZADOD8100"));
    play->SetupHole();
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[4];
    EntityVec4 at{};
    flag->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, cup.x);
    EXPECT_FLOAT_EQ(at.z, cup.z);
    EXPECT_NE(flag->GetFlags() & kEntityFlagHidden, 0u);
    play->m_golfer1->m_club = 13;
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->Update();
    EXPECT_NE(flag->GetFlags() & kEntityFlagHidden, 0u) << "the putter's address leaves it hidden";
    // The same address state runs again with the driver, so the club is the one thing that differs
    // between the hidden and the visible flag.
    play->m_golfer1->m_club = 0;
    play->Update();
    EXPECT_EQ(flag->GetFlags() & kEntityFlagHidden, 0u);
}

// A nearest-the-pin shot takes the club props of the shot before away, then gives this shot's club.
TEST_F(GolfProps, APracticeShotTakesTheLastShotsClubPropsAway) {
    CGolfManager manager;
    auto* play = new CGolfPlay(&listener);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 1;
    // Kinds run from 1 to 3 and their ids are stored at kind - 1. Handing out all three first
    // leaves props that this shot's club does not need.
    for (int32_t kind = 1; kind <= 3; ++kind) play->HoldClubProp(kind);
    uint32_t ids[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The ids are copied because the round zeroes its own entries; only the old id can show
        // that the object has left the registry too.
        ids[i] = play->m_clubProps[i];
        ASSERT_NE(ids[i], 0u) << i;
    }
    play->m_golfer1->m_club = 9;  // an iron: club prop kind 2
    play->SetupPracticeShot();
    EXPECT_EQ(registry.FindById(ids[0]), nullptr) << "the wood of the shot before is gone";
    EXPECT_EQ(registry.FindById(ids[2]), nullptr) << "the putter of the shot before is gone";
    EXPECT_EQ(play->m_clubProps[0], 0u);
    EXPECT_EQ(play->m_clubProps[2], 0u);
    EXPECT_NE(play->m_clubProps[1], 0u) << "this shot's iron";
}

// A hole state of 1 marks the ball as holed. Within 61 updates the result state has to reach
// UpdateHoleOver, with the three entries zero, the objects out of the registry and the hand empty.
TEST_F(GolfProps, AHoledBallTakesTheClubPropsAwayAndEmptiesTheGolfersHands) {
    CGolfManager manager;
    auto* play = new CGolfPlay(&listener);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 1;
    for (int32_t kind = 1; kind <= 3; ++kind) play->HoldClubProp(kind);
    uint32_t ids[3];
    for (int32_t i = 0; i < 3; ++i) {
        ids[i] = play->m_clubProps[i];
        ASSERT_NE(ids[i], 0u) << i;
    }
    // Makes sure that a club is in the hand beforehand, since an empty hand at the end would
    // otherwise prove nothing.
    ASSERT_NE(play->m_golfer1->m_human->Hands()->GetHeldObject(1), nullptr);
    play->m_golfer1->m_ball->m_holeState = 1;
    play->SetUpdateHandler(&CGolfPlay::UpdateShotResult);
    for (int i = 0; i < 61; ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleOver);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(play->m_clubProps[i], 0u) << i;
        EXPECT_EQ(registry.FindById(ids[i]), nullptr) << "the prop is gone from the world " << i;
    }
    EXPECT_EQ(play->m_golfer1->m_human->Hands()->GetHeldObject(1), nullptr);
}

// A view moves 1.5 degrees a frame for each held bit with a full stick, and a negative tilt raises
// it. The two views treat a full circle differently: the landing view brings -400 back to -40, the
// green view starts again at 0.
TEST_F(GolfAim, InsideAViewTheTurnAndTiltButtonsMoveTheViewWithinItsLimits) {
    using H = CGolfPlay::Handler;
    const H target = &CGolfPlay::UpdateViewTarget, green = &CGolfPlay::UpdateViewGreen;
    const struct {
        H view;
        uint32_t held;
        float turn, tilt;
        float yaw, pitch;          // before
        // The pitch limit is tested before the step is added, so 49 may still go to 50.5, while 50
        // and -10 stay where they are. In the rows that wrap, the 1.5 of that frame does not show
        // in the result.
        float yawAfter, pitchAfter;
    } cases[] = {
        {target, 0x400000, 1.0f, 0, 0, 0, 1.5f, 0},
        {target, 0x800000, -1.0f, 0, 10, 0, 8.5f, 0},
        {target, 0x300000, 0, 1.0f, 10, 0, 10, -3.0f},  // both tilt bits: twice
        {target, 0x100000, 0, -1.0f, 10, 49, 10, 50.5f},
        {target, 0x100000, 0, -1.0f, 10, 50, 10, 50},   // no higher than 50
        {target, 0x200000, 0, 1.0f, 10, -10, 10, -10},  // no lower than -10
        {target, 0x400000, 1.0f, 0, 360, 0, 0, 0},      // a full circle wraps
        {target, 0x400000, 1.0f, 0, -400, 0, -40, 0},
        {green, 0x400000, 1.0f, 0, -400, 0, 0, 0},      // over the green it starts again
        {green, 0x400000, 1.0f, 0, 20, 0, 21.5f, 0},
    };
    AddPlane(37, 0.0f);
    listener.m_claim.axes = 0xFF;
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_hole = 1;
        // The green view is given the putter and the landing view an iron, to match the clubs with
        // which the address opens them.
        g->m_club = c.view == green ? 13 : 5;
        g->m_ball->m_pos = {0, 0.0214f, 0, 0};
        g->m_ball->m_heading = 0;
        play.m_lie = 37;
        play.m_viewYaw = c.yaw;
        play.m_viewPitch = c.pitch;
        play.SetUpdateHandler(c.view);
        slot.m_state = {};
        slot.m_state.held = c.held;
        slot.m_state.right_x = c.turn;
        slot.m_state.right_y = c.tilt;
        play.Update();
        EXPECT_EQ(play.m_updateHandler, c.view) << c.held << " from " << c.yaw << "/" << c.pitch;
        EXPECT_FLOAT_EQ(play.m_viewYaw, c.yawAfter) << c.held << " from " << c.yaw << "/" << c.pitch;
        EXPECT_FLOAT_EQ(play.m_viewPitch, c.pitchAfter) << c.held << " from " << c.yaw << "/" << c.pitch;
        EXPECT_EQ(play.m_inputTaken, 1u);
    }
}

// The play HUD's 46 objects on a layout built from a project in memory.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> GolfHudProject() {
    // Starts from an empty project and adds 46 small objects of the same shape. The HUD code
    // addresses objects by index, up to 45 here, so the count matters and their content does not.
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    for (int i = 0; i < 46; ++i) spec.objects.push_back(zelk_test::csb_tree({1}));
    return {{"pjs_golf_hud_test", spec}};
}

TEST_F(GolfPlayFlow, EachHoleStartsWithTheHudRestartedHeldAndHidden) {
    zelk_test::CseProjects projects{GolfHudProject()};
    CCSEObjAll layout("pjs_golf_hud_test", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(layout, 1));
    ASSERT_EQ(layout.GetObjCount(), 46);
    // Proves that the layout starts visible, so the hidden state found after SetupHole is the work
    // of the set-up.
    for (int32_t i = 0; i < 46; ++i) ASSERT_FALSE(layout.GetObj(i)->IsHidden());
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    play->m_layout = &layout;
    play->SetupHole();
    for (int32_t i = 0; i < 46; ++i) {
        CSEObj* o = layout.GetObj(i);
        EXPECT_TRUE(o->IsHidden()) << i;
        EXPECT_NE(o->m_flags & kCseHeld, 0u) << i;
        EXPECT_EQ(o->m_time, 0.0f) << i;
    }
    // The layout is a local of the test and not the round's own, so the round lets go of it before
    // it is destroyed.
    play->m_layout = nullptr;
}

TEST_F(GolfPlayFlow, TheReplayOfAHoledShotShowsOnlyItsLabelOverTheCourse) {
    zelk_test::CseProjects projects{GolfHudProject()};
    CCSEObjAll layout("pjs_golf_hud_test", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(layout, 1));
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    play->m_layout = &layout;
    manager.m_hole = 1;
    play->m_golfer1->m_club = 5;
    play->m_golfer1->m_ball->m_holeState = 1;
    play->m_addressPos = {0, 0, 40, 0};
    // With a hole state of 1 the resting ball leads to the replay and not to the next shot, and
    // this call sets the draw handler that the rest of the test relies on.
    play->BallAtRest();
    ASSERT_EQ(play->m_drawHandler, CGolfPlay::Handler(&CGolfPlay::DrawReplay));
    // Object 38, the replay label, is put into the opposite state first, hidden and held, so Draw
    // has to show it and let it run again.
    layout.GetObj(38)->SetHidden(1);
    layout.GetObj(38)->m_flags |= kCseHeld;
    play->Draw();
    for (int32_t i = 0; i < 46; ++i) EXPECT_EQ(layout.GetObj(i)->IsHidden(), i != 38) << i;
    EXPECT_EQ(layout.GetObj(38)->m_flags & kCseHeld, 0u) << "the replay label's animation runs";
    play->m_layout = nullptr;
}

TEST_F(GolfHoleSetup, LeavingAViewMarksTheCameraCutAndStandsBehindTheBall) {
    CGolfPlay play(nullptr);
    play.SetUpdateHandler(&CGolfPlay::UpdateViewTarget);
    // The cut mark is cleared after the state is set, so the 1 below comes from leaving the view.
    cameras->m_cut = 0;
    play.Update();  // no ground under the aim point: the view gives up
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateReturnToAddress);
    EXPECT_EQ(cameras->m_cut, 1);
}

TEST_F(GolfHoleSetup, TheGreenViewAndTheWayBackHoldTheCameraSteady) {
    ctt::empty_collision_world();
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    listener.m_claim.axes = 0xFF;
    {
        CGolfPlay play(&listener);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_hole = 1;
        g->m_club = 13;
        g->m_ball->m_holePos = {0, 0, 0, 0};
        g->m_ball->m_pos = {0, 0.0214f, 10.0f, 0};
        for (int frame = 1; frame <= 3; ++frame) play.Update();
        // The first three frames also touch the camera, so the settle mark is cleared just before
        // the press that opens the view on the fourth.
        cameras->m_settle = 0;
        slot.m_state.held = slot.m_state.pressed = 0x800;
        play.Update();
        ASSERT_EQ(play.m_updateHandler, &CGolfPlay::UpdateViewGreen);
        EXPECT_EQ(cameras->m_settle, 1) << "entering the view";
        play.Update();
        ASSERT_EQ(play.m_updateHandler, &CGolfPlay::UpdateReturnToAddress);
        slot.m_state.held = slot.m_state.pressed = 0;
        // The mark is cleared ahead of each Update, so a request made once on the way in would
        // fail on the second frame; the return state has to ask again each time.
        while (play.m_updateHandler == CGolfPlay::Handler(&CGolfPlay::UpdateReturnToAddress)) {
            cameras->m_settle = 0;
            play.Update();
            EXPECT_EQ(cameras->m_settle, 1) << "every frame back, frame " << play.m_stateFrames;
        }
    }
    // The round ended with the inner block, so nothing reads the pad any more when the slot is
    // detached.
    listener.m_slot = nullptr;
}

// The pair (0, 1) needs both conditions, the second golfer in turn and a listener of that golfer's
// own. If either is lacking, the screens get (1, 0) and follow the first pad.
TEST_F(GolfHoleSetup, InATwoPlayerMatchThePauseScreensFollowThePadOfTheGolferInTurn) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(select, nullptr);
    const struct {
        bool second;      // player 2 in turn
        bool ownListener; // player 2 has a pad of its own
        int32_t mode, subMode;
    } cases[] = {{true, true, 0, 1}, {false, true, 1, 0}, {true, false, 1, 0}};
    for (const auto& c : cases) {
        // The pair (5, 5) is neither of the expected results, so each row proves that Update wrote
        // both values.
        pause->SetMode(5, 5);
        select->SetMode(5, 5);
        CGolfPlay play(nullptr);
        play.m_mode = 6;
        play.m_golfer2 = new mng_golf::CGolfPlayer(nullptr);
        if (c.ownListener) play.m_listener2 = new CSIXAXISListener();
        play.m_currentGolfer = c.second ? play.m_golfer2 : play.m_golfer1;
        play.SetUpdateHandler(&CGolfPlay::UpdateSwing);
        play.Update();
        EXPECT_EQ(pause->m_mode, c.mode) << c.second << c.ownListener;
        EXPECT_EQ(pause->m_subMode, c.subMode) << c.second << c.ownListener;
        EXPECT_EQ(select->m_modePair[0], c.mode) << c.second << c.ownListener;
        EXPECT_EQ(select->m_modePair[1], c.subMode) << c.second << c.ownListener;
    }
}

// Modes 2, 4 and 8 work out the landing point again on the first frame back from a view, and modes
// 0 and 6 do not.
TEST_F(GolfAim, BackFromAViewThePracticeVersusAndDoublesRoundsAimAgain) {
    const struct {
        int32_t mode;
        bool predicts;
    } cases[] = {{2, true}, {4, true}, {8, true}, {0, false}, {6, false}};
    AddPlane(37, 0.0f);
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        play.m_golfer1->m_club = 5;
        ball->m_pos = {0, 0.0214f, 0, 0};
        ball->m_heading = 0;
        play.m_mode = c.mode;
        play.SetUpdateHandler(&CGolfPlay::UpdateReturnToAddress);
        play.Update();
        // A fresh round has its target at height -50, and the ground here is at 0, so any other
        // height means that a prediction ran. The previous target then has the same z as the
        // current one.
        EXPECT_EQ(play.m_prevTargetPos.y != -50.0f, c.predicts) << c.mode;
        if (c.predicts) { EXPECT_EQ(play.m_prevTargetPos.z, play.m_targetPos.z) << c.mode; }
    }
}

TEST_F(GolfAim, TheHalfShotTogglesInsideTheLandingViewWithoutLeavingIt) {
    AddPlane(37, 0.0f);
    listener.m_claim.axes = 0xFF;
    CGolfPlay play(&listener);
    mng_golf::CGolfPlayer* g = play.m_golfer1;
    g->m_hole = 1;
    g->m_club = 5;
    mng_golf::CGolfBall* ball = g->m_ball;
    ball->m_pos = {0, 0.0214f, 0, 0};
    ball->m_heading = 0;
    play.m_lie = 37;
    play.SetUpdateHandler(&CGolfPlay::UpdateViewTarget);
    slot.m_state = {};
    slot.m_state.pressed = slot.m_state.held = 0x8;
    // Button 3 is the bit 0x8, and a counter of 1 marks the first frame of the press.
    slot.m_state.frames[3] = 1;
    play.Update();
    EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateViewTarget) << "the half shot does not leave the view";
    EXPECT_EQ(play.m_powerMode, 0.5f);
    EXPECT_EQ(play.m_hudHoldFrames, 2u);
    EXPECT_NEAR(ball->m_power, mng_golf::GolfClubLaunchOf(0, 5).power * 0.59f, 0.01f);
}

// On ground kind 36 the club choice also decides about the flag. The limit is 5 units without the
// 0.9144 scaling, and exactly 5.0 still counts as near, so the flag is hidden there.
TEST_F(GolfProps, OnTheGreenThePinFlagStandsOnlyForAPuttFromBeyondFive) {
    const struct {
        float distance;
        bool shown;
    } cases[] = {{10.0f, true}, {5.5f, true}, {5.0f, false}, {2.0f, false}};
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[1];
    for (const auto& c : cases) {
        auto* play = new CGolfPlay(&listener);
        mng_golf::CGolfPlayer* g = play->m_golfer1;
        g->m_hole = 1;
        g->m_ball->m_groundKind = 36;
        g->m_ball->m_pos = {cup.x, cup.y, cup.z + c.distance, 0};
        reactive_object* flag = play->PinFlag();
        ASSERT_NE(flag, nullptr);
        // The flag starts in the opposite state to the one expected, so a row cannot pass when
        // ChooseClubForLie leaves the flag alone.
        flag->SetVisible(!c.shown);
        play->ChooseClubForLie();
        EXPECT_EQ(g->m_club, 13);
        EXPECT_EQ((flag->GetFlags() & kEntityFlagHidden) == 0, c.shown) << c.distance;
        EXPECT_TRUE(IsProp(g->m_human->Hands()->GetHeldObject(1), "ACYAM7102")) << "the putter of the set of no choice";
        delete play;
    }
}

}  // namespace

namespace {

// The next shot takes the club of the shot before off the course (it is not let go to lie there), then
// hands over the club this lie asks for.
TEST_F(GolfProps, TheNextShotTakesTheLastClubAwayBeforeHandingOverThisShotsClub) {
    const struct {
        const char* what;
        int32_t before;  // prop kind held from the shot before: 1 wood, 2 iron, 3 putter
        int32_t ground;
        float yards;     // from the cup
        int32_t after;
    } cases[] = {
        {"the tee's wood, then an iron from the fairway", 1, 37, 100.0f, 2},
        {"an iron, then the putter on the green", 2, 36, 8.0f, 3},
    };
    for (const auto& c : cases) {
        CGolfManager manager;
        auto* play = new CGolfPlay(&listener);
        manager.m_play = play;
        play->m_manager = &manager;
        manager.m_hole = 1;
        mng_golf::CGolfPlayer* g = play->m_golfer1;
        ASSERT_EQ(play->m_currentGolfer, g);
        play->HoldClubProp(c.before);
        // The id is kept because NextShot zeroes the entry, and the lookup by id is what tells a
        // removed prop from one left on the course.
        const uint32_t old = play->m_clubProps[c.before - 1];
        ASSERT_NE(old, 0u) << c.what;
        const mng_golf::GolfPoint cup = mng_golf::kHoleCup[g->m_hole];
        // Here the ball is moved along x, and the yards are turned back into units: 100 yards are
        // about 109.36 units, and the 8 yards of the second row about 8.75.
        g->m_ball->m_pos = {cup.x + c.yards / 0.9144f, cup.y, cup.z, 1.0f};
        g->m_ball->m_groundKind = c.ground;
        play->NextShot(0);
        EXPECT_EQ(registry.FindById(old), nullptr) << c.what << ": the club of the shot before is gone from the world";
        EXPECT_EQ(play->m_clubProps[c.before - 1], 0u) << c.what;
        const uint32_t now = play->m_clubProps[c.after - 1];
        ASSERT_NE(now, 0u) << c.what;
        // Compares the object itself and not just its kind: what the golfer holds has to be the
        // very prop whose id the round has stored.
        EXPECT_EQ(g->m_human->Hands()->GetHeldObject(1), registry.FindById(now)) << c.what;
    }
}

}  // namespace

namespace {

// Inside the landing view only the frame of a club change keeps the aim point and holds the aids back; the
// flash that change started runs on without freezing the aim point on the frames after.
TEST_F(GolfAim, InsideTheLandingViewOnlyTheFrameOfAClubChangeKeepsTheAimPoint) {
    const struct {
        const char* what;
        // The flag stays above zero for some frames after a change, so the view cannot use it
        // alone to tell a new change from an old one; the second row starts with 5 and has to
        // behave like a frame without a change.
        uint32_t flashBefore;  // the club-change flag as the frame begins
        bool press;            // next club pressed in this frame
        bool kept;
    } cases[] = {
        {"the club changed in this frame", 0, true, true},
        {"a flash still running from an earlier change", 5, false, false},
        {"no change at all", 0, false, false},
    };
    AddPlane(37, 0.0f);
    listener.m_claim.axes = 0xFF;
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        mng_golf::CGolfPlayer* g = play.m_golfer1;
        g->m_hole = 1;
        g->m_club = 5;
        g->m_ball->m_pos = {0, 0.0214f, 0, 0};
        g->m_ball->m_heading = 0;
        play.m_lie = 37;
        play.m_clubChanged = c.flashBefore;
        play.m_hudHoldFrames = 0;
        // The point (1, 0, 1) is not where the shot would land, so a view that works out the aim
        // again has to move it, and an unchanged x and z mean the old aim was kept.
        const mng_golf::GolfVec stale{1.0f, 0.0f, 1.0f, 0.0f};
        play.m_targetPos = stale;
        play.SetUpdateHandler(&CGolfPlay::UpdateViewTarget);
        slot.m_state = {};
        if (c.press) {
            slot.m_state.pressed = slot.m_state.held = 1u << 6;
            slot.m_state.frames[6] = 1;
        }
        play.Update();
        ASSERT_EQ(play.m_updateHandler, &CGolfPlay::UpdateViewTarget) << c.what;
        const bool kept = play.m_targetPos.x == stale.x && play.m_targetPos.z == stale.z;
        EXPECT_EQ(kept, c.kept) << c.what;
        // The HUD hold goes with the kept aim: it becomes 2 on the frame of the change and stays 0
        // in the two rows where the aim is worked out again.
        EXPECT_EQ(play.m_hudHoldFrames, c.kept ? 2u : 0u) << c.what;
    }
}

}  // namespace
