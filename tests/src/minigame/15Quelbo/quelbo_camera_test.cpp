/*
 * Drives the quiz camera one Update at a time, 60 to the second, against a local action manager. A
 * shot call sets up one or both entries of Moves, and the following updates carry them to their
 * end. With two views, the second is written to the manager's cross-fade fields, where blend,
 * alpha and the running bit are checked. Shots for the two contestants mirror each other in x.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"

namespace {

using namespace mng_quelbo;

constexpr uint32_t kCrossFadeRunningBit = 0x2;  // the manager's cross-fade is running

class QuelboCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &manager;
        // The manager has to be in the global before the camera is created and stay there until
        // the camera is deleted, so TearDown deletes first and restores second.
        camera = new CQuelboCamera;
        camera->Update();  // the moves take their initial shot
    }
    void TearDown() override {
        delete camera;
        g_pActionManager = saved;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) camera->Update();
    }
    CActionManager manager;
    CActionManager* saved = nullptr;
    CQuelboCamera* camera = nullptr;
};

TEST_F(QuelboCameraTest, StartsAtTheInitialShotLookingAtTheBooths) {
    const SCameraMove& m = camera->Moves[0];
    EXPECT_EQ(m.Target.z, 5.6f);
    EXPECT_EQ(m.Eye.z, 6.6f);
    EXPECT_FLOAT_EQ(camera->GetTarget()[1], 1.75f);
    EXPECT_FLOAT_EQ(camera->GetEye()[2], 6.6f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 1.0f);
}

TEST_F(QuelboCameraTest, TheSecondContestantsShotIsTheFirstsMirrored) {
    struct Frame {
        SCamVec target, eye;
    };
    Frame seen[2][2];  // contestant, start / end
    for (int32_t i = 0; i < 2; ++i) {
        camera->ShotContestant(i);
        // Read without an Update in between, this is the frame the shot starts on; the second
        // reading, a second later, is the one it ends on.
        seen[i][0] = {camera->Moves[0].Target, camera->Moves[0].Eye};
        Run(60);
        seen[i][1] = {camera->Moves[0].Target, camera->Moves[0].Eye};
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(seen[1][k].target.x, -seen[0][k].target.x) << k;
        EXPECT_FLOAT_EQ(seen[1][k].eye.x, -seen[0][k].eye.x) << k;
        EXPECT_FLOAT_EQ(seen[1][k].target.z, seen[0][k].target.z) << k;
        EXPECT_NEAR(seen[1][k].eye.z, seen[0][k].eye.z, 1e-5f) << k;
        EXPECT_FLOAT_EQ(seen[1][k].eye.y, seen[0][k].eye.y) << k;
    }
    EXPECT_FLOAT_EQ(seen[0][1].target.x, -1.2f);  // contestant 0's shot as authored
}

TEST_F(QuelboCameraTest, ShotsAuthoredOnThePlusXSideAreMirroredForTheFirstContestant) {
    // Unlike ShotContestant, which is authored for contestant 0, this shot is authored at x = 0.8,
    // so contestant 0 gets -0.8 and contestant 1 the plain value.
    camera->ShotSideQuick(0);
    Run(30);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.x, -0.8f);
    camera->ShotSideQuick(1);
    Run(30);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.x, 0.8f);
}

TEST_F(QuelboCameraTest, AMoveTakesItsDurationAndEndsExactlyOnItsShot) {
    camera->ShotQuestion(1);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.z, 8.4f);  // a cut to the board
    Run(14);
    EXPECT_LT(camera->Moves[0].Target.z, 8.4f);
    EXPECT_GT(camera->Moves[0].Target.z, 5.6f);
    Run(1);  // 0.25 s: 15 frames
    // Compared exactly, because the last step has to land on the shot itself and not on a rounded
    // sum close to it.
    EXPECT_EQ(camera->Moves[0].Target.z, 5.6f);
    EXPECT_TRUE(camera->Moves[0].Steps.IsIdle() || camera->Moves[0].Steps.next == nullptr);
}

TEST_F(QuelboCameraTest, AShotAskedForMidMoveStartsWhereTheCameraIs) {
    camera->ShotQuestion(0);
    Run(5);
    const SCamVec here = camera->Moves[0].Target;
    // Only 5 of the 15 frames have run. The new move takes the present target as its start, so the
    // picture doesn't jump to either end of the old move.
    camera->ShotPreset(0, 1);
    EXPECT_EQ(camera->Moves[0].StartTarget.z, here.z);
    EXPECT_EQ(camera->Moves[0].Target.z, here.z) << "no jump";
    Run(20);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.x, -0.79f);
}

TEST_F(QuelboCameraTest, InGameMode19TheMovesFreeze) {
    camera->ShotPullBack();
    Run(3);
    const SCamVec held = camera->Moves[0].Target;
    manager.m_gameMode = CQuelboCamera::kFrozenGameMode;
    // Updates in this mode must not count toward the move: after 30 of them the target is
    // unchanged, and the move completes once the mode is left.
    Run(30);
    EXPECT_EQ(camera->Moves[0].Target.x, held.x);
    EXPECT_EQ(camera->Moves[0].Target.z, held.z);
    manager.m_gameMode = 0;
    Run(90);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.z, 1.65f);
}

TEST_F(QuelboCameraTest, TwoViewsDriveTheSecondCameraAndASingleViewShotStopsTheCrossFade) {
    camera->ShotSideTwoViews(1);
    EXPECT_EQ(camera->TwoViews, 1);
    EXPECT_NE(manager.m_crossFadeFlags & kCrossFadeRunningBit, 0u);
    EXPECT_EQ(manager.m_crossFadeBlend, 0.5f);
    EXPECT_EQ(manager.m_crossFadeAlpha, 255);
    Run(45);
    // The manager's second camera follows Moves[1], so both its target and its eye are compared
    // with that move.
    EXPECT_FLOAT_EQ(manager.m_crossFadeTarget.x, 1.2f);  // move 1, mirrored for contestant 1
    EXPECT_FLOAT_EQ(manager.m_crossFadeEye.z, camera->Moves[1].Eye.z);
    camera->ShotJudge(0);
    EXPECT_EQ(camera->TwoViews, 0);
    EXPECT_EQ(manager.m_crossFadeFlags & kCrossFadeRunningBit, 0u);
}

TEST_F(QuelboCameraTest, TheAnswerShotDissolvesTheSecondViewAway) {
    camera->ShotAnswer(0);
    EXPECT_EQ(camera->TwoViews, 1);
    EXPECT_EQ(manager.m_crossFadeBlend, 0.0f);
    Run(6);
    // 127.5 is cut down to 127. The view loses 5 / 60 per frame, so it is gone after 12 frames;
    // the camera then returns to a single view and resets alpha to 255.
    EXPECT_EQ(manager.m_crossFadeAlpha, 127);  // 255 x (1 - 6 x 5 / 60)
    Run(6);
    EXPECT_EQ(camera->TwoViews, 0);
    EXPECT_EQ(manager.m_crossFadeBlend, 1.0f);
    EXPECT_EQ(manager.m_crossFadeAlpha, 255);
}

TEST_F(QuelboCameraTest, TheOrbitOfTheComputerBlendsMostlyItsView) {
    camera->ShotOrbit(1, 0, 0);
    EXPECT_EQ(camera->ActiveMove, 1);
    EXPECT_EQ(camera->TwoViews, 1);
    // Contestant 1's orbit runs in move 1 and shifts the blend to kBlendHigh, away from the even
    // 0.5 of the ordinary two-view shot.
    EXPECT_EQ(manager.m_crossFadeBlend, CQuelboCamera::kBlendHigh);
    camera->ShotOrbit(0, 0, 0);
    Run(9);
    EXPECT_FLOAT_EQ(camera->Moves[0].Target.x, -1.5f);  // authored at +x: mirrored for contestant 0
}

TEST_F(QuelboCameraTest, SwappingViewsRampsTheBlendAfterHalfASecond) {
    camera->ShotBothTwoViews();
    camera->SwapViews(0);
    // The first 30 frames are only the wait, so the blend still holds 0.5; the ramp then finishes
    // within the next 20.
    Run(30);
    EXPECT_EQ(manager.m_crossFadeBlend, 0.5f);
    Run(20);
    EXPECT_EQ(manager.m_crossFadeBlend, CQuelboCamera::kBlendHigh);
    camera->SwapViews(1);
    // Enough frames for the wait and a ramp all the way from kBlendHigh to kBlendLow.
    Run(80);
    EXPECT_EQ(manager.m_crossFadeBlend, CQuelboCamera::kBlendLow);
}

TEST_F(QuelboCameraTest, APairShotLocksItsMoveUntilTheNextQuestionPhase) {
    camera->ShotQuestionPhase();
    // A duration of 0 places the move inside the call, without an Update. It also sets the lock,
    // which makes the next pair request a no-op until ShotQuestionPhase clears it and returns to
    // move 0.
    camera->ShotPresetPair(1, 0, 0.0f);
    EXPECT_EQ(camera->ActiveMove, 1);
    EXPECT_FLOAT_EQ(camera->Moves[1].Target.x, 1.2f) << "placed at once";
    camera->ShotPresetPair(0, 0, 0.5f);
    EXPECT_EQ(camera->ActiveMove, 1) << "locked";
    camera->ShotQuestionPhase();
    EXPECT_EQ(camera->PairLocked, 0);
    EXPECT_EQ(camera->ActiveMove, 0);
}

TEST_F(QuelboCameraTest, ShotPointsPlaceTheEyeOneMetreAway) {
    struct Case {
        SShotPoint p;
        SCamVec eye;
    };
    // With both angles 0 the eye is one unit along +z from the point. A quarter turn is 16384, so
    // a full one is 65536; turning (1, 2, 3) by a quarter puts the eye at (2, 2, 3).
    const Case cases[] = {
        {{{0, 0, 0}, 0, 0}, {0, 0, 1}},
        {{{1, 2, 3}, 16384, 0}, {2, 2, 3}},  // a quarter turn toward +x
        {{{0, 0, 0}, 0, 16384}, {0, 1, 0}},  // pitched straight up
    };
    for (const Case& c : cases) {
        const SCamVec e = CQuelboCamera::EyeOf(c.p);
        EXPECT_NEAR(e.x, c.eye.x, 1e-3f);
        EXPECT_NEAR(e.y, c.eye.y, 1e-3f);
        EXPECT_NEAR(e.z, c.eye.z, 1e-3f);
    }
}

}  // namespace
