// The roulette camera as the player sees it: the fixed shots, the cuts between them, the swing round the
// winning pocket and the move in on the winning cell.
#include "src/minigame/11Roulette/roulette_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/camera/camera_manager.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_main.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

namespace {

using namespace mng_roulette;
using roulette_test::RouletteTest;

constexpr float kShotEyes[3][3] = {{-0.702f, 1.35f, -0.767f}, {0.0f, 0.517f, -0.536f}, {-1.2f, 1.22f, 0.119f}};
constexpr float kShotLooks[3][3] = {{-0.702f, 0.049f, 0.068f}, {0.0f, 0.025f, 0.003f}, {-1.2f, -0.709f, 0.152f}};

void ExpectShows(const CRouletteCamera& camera, int32_t shot, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(camera.m_wantEye[i], kShotEyes[shot][i], 1e-6f) << what << " eye " << i;
        EXPECT_NEAR(camera.m_wantLookAt[i], kShotLooks[shot][i], 1e-6f) << what << " look-at " << i;
    }
    EXPECT_FLOAT_EQ(camera.m_wantUp[1], 1.0f) << what;
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.8726646f) << what;
}

using RouletteCameraVisit = RouletteTest;

TEST_F(RouletteCameraVisit, TheFirstFrameShowsTheOverviewAndStaysThere) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(Create(), nullptr);
    auto* camera = dynamic_cast<CRouletteCamera*>(cameras->FindCamera(scene->cameraId));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(main->game->camera, nullptr);
    EXPECT_EQ(main->game->camera->m_camera, camera) << "the task moves the scene's own view";
    EXPECT_EQ(main->game->camera->shot, kRouletteShotNone) << "no cut made yet";
    ArriveGoodFiles();
    // The table's tasks wait for the table to be set up; the frame they first run in shows the overview.
    ASSERT_GE(RunUntil(&CRouletteTaskMain::CheckFirstVisit), 0);
    ExpectShows(*camera, kRouletteShotTable, "first frame");
    for (int f = 0; f < 5; ++f) Frame();
    ExpectShows(*camera, kRouletteShotTable, "no movement");
}

// A camera task on its own view, stepped as the task list steps it.
struct ShotRig {
    ShotRig() { task.Update(); }
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) task.Update();
    }
    CRouletteCamera camera;
    CRouletteTaskCamera task{&camera};
};

TEST(RouletteCamera, ACutShowsTheShotAtOnceAndACutToTheCurrentShotChangesNothing) {
    ShotRig rig;
    for (int32_t shot : {kRouletteShotWheel, kRouletteShotCloseUp, kRouletteShotTable}) {
        rig.task.CutToShot(shot);
        EXPECT_EQ(rig.task.shot, shot);
        rig.Step();
        ExpectShows(rig.camera, shot, "after the cut");
        // The cut starts from what was shown; the end pose applies in the same frame.
        EXPECT_TRUE(rig.task.IsDone());
    }
    // A move in progress is left alone by a cut to the shot already recorded.
    rig.task.StartFollow();
    rig.task.CutToShot(kRouletteShotTable);
    EXPECT_EQ(rig.task.m_blend.length, uint32_t(kRouletteFollowFrames));
    EXPECT_EQ(rig.task.m_blend.frame, 0u);
}

TEST(RouletteCamera, TheBoardsShoulderButtonsCutTheCameraAndBothTogetherShowTheOverview) {
    struct Case {
        uint32_t held;
        int32_t shot;
    } cases[] = {{kBoardPadWheelShot, kRouletteShotWheel},
                 {kBoardPadCloseUpShot, kRouletteShotCloseUp},
                 {kBoardPadWheelShot | kBoardPadCloseUpShot, kRouletteShotTable},
                 {0, kRouletteShotTable}};
    for (const Case& c : cases) {
        ShotRig rig;
        mng_billiard::CBilliardInput pad;
        CRouletteTaskLayout board;
        board.input = &pad;
        board.camera = &rig.task;
        board.StartBetting();
        EXPECT_EQ(rig.task.shot, kRouletteShotTable) << "betting opens on the overview";
        // Into betting, then one frame of the held buttons.
        for (int f = 0; f < 3; ++f) {
            pad.Record(c.held, 0, 0, 0, 0);
            if (board.m_waitTimer > 0) --board.m_waitTimer;
            else board.Update();
            rig.Step();
        }
        EXPECT_EQ(rig.task.shot, c.shot) << c.held;
        ExpectShows(rig.camera, c.shot, "held buttons");
    }
}

TEST(RouletteCamera, TheFollowShotSwingsRoundTheWinningPocketWhileClosingIn) {
    ShotRig rig;
    const float wheelAngle = 1.25f;
    const int32_t number = 17;
    const float theta = wheelAngle + float(WheelNumberToPocket[number]) * 0.16534698f + 0.08267349f;
    rig.task.StartFollow();
    struct Row {
        uint32_t frame;
        float swing;  // the eye's direction from the pocket, relative to the pocket's own direction
    } rows[] = {{0, 0.19634955f / 2}, {90, 0.0f}, {180, -0.19634955f / 2}};
    for (const Row& r : rows) {
        rig.task.m_blend.frame = r.frame;
        rig.task.SetFollowPoses(wheelAngle, number);
        const auto& from = rig.task.m_blend.from;
        const auto& to = rig.task.m_blend.to;
        // Both look at the pocket's middle on the pocket ring.
        EXPECT_NEAR(from.lookAt[0], std::cos(theta) * 0.19695838f, 1e-6f);
        EXPECT_NEAR(from.lookAt[1], 0.05032957f, 1e-7f);
        EXPECT_NEAR(from.lookAt[2], -std::sin(theta) * 0.19695838f, 1e-6f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(to.lookAt[i], from.lookAt[i]);
        struct End {
            const mng_billiard::BilliardCameraPose* pose;
            float distance;
        } ends[] = {{&from, 0.5f}, {&to, 0.3f}};
        for (const End& e : ends) {
            const float dx = e.pose->eye[0] - from.lookAt[0], dy = e.pose->eye[1] - from.lookAt[1],
                        dz = e.pose->eye[2] - from.lookAt[2];
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), e.distance, 1e-5f) << r.frame;
            EXPECT_NEAR(std::asin(dy / e.distance), 1.0471976f, 1e-4f) << "60 degrees up";
            EXPECT_NEAR(std::remainder(std::atan2(-dz, dx) - theta, 6.2831853f), r.swing, 1e-4f) << r.frame;
            EXPECT_FLOAT_EQ(e.pose->fov, 0.8726646f);
        }
    }
}

TEST(RouletteCamera, TheResultCloseUpWaitsFifteenFramesThenMovesInSixtyBeforeTheMarkerFalls) {
    ShotRig rig;
    CRouletteTaskLayout board;
    board.camera = &rig.task;
    board.ShowResult(17);
    int frames = 0;
    int moving = -1;
    for (; frames < 200 && !board.IsInState(&CRouletteTaskLayout::MarkerDrop); ++frames) {
        if (board.m_waitTimer > 0) --board.m_waitTimer;
        else board.Update();
        rig.Step();
        if (moving < 0 && rig.task.m_blend.running == 1) moving = frames;
    }
    ASSERT_TRUE(board.IsInState(&CRouletteTaskLayout::MarkerDrop));
    EXPECT_EQ(moving, 16) << "prepared in the first frame, running after a 15-frame wait";
    EXPECT_EQ(rig.task.m_blend.length, 60u);
    EXPECT_EQ(rig.task.m_blend.curve, 1);
    EXPECT_TRUE(rig.task.IsDone());
    // It ends over the winning cell, looking down at 45 degrees from the board's near side.
    const float* look = rig.task.m_blend.to.lookAt;
    EXPECT_FLOAT_EQ(look[0], -0.63547134f - (3 * 0.046664864f + 0.3829435f));
    EXPECT_FLOAT_EQ(look[2], 0.525511f - 3 * 0.072598524f);
    EXPECT_FLOAT_EQ(rig.camera.m_wantEye[0], look[0] - 0.3535534f);
    EXPECT_FLOAT_EQ(rig.camera.m_wantEye[1], look[1] + 0.3535534f);
    EXPECT_FLOAT_EQ(rig.camera.m_wantEye[2], look[2]);
    EXPECT_FLOAT_EQ(rig.task.m_blend.from.eye[0], -2.195f);
    EXPECT_FLOAT_EQ(rig.task.m_blend.from.lookAt[1], -0.402f);
}

}  // namespace
