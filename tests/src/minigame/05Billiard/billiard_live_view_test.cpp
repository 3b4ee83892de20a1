/*
 * Checks how the live view picks the balls it follows, fits its angle to them, moves there by
 * springs and ends with the shot. Balls are placed straight into the table's records, a view is
 * started with settings or with the table's camera data, and most tests then step the view alone
 * with Update. The first test also runs the whole task list, because there the view and the
 * table's shot wait for each other. The last one calls the eye-point function directly and needs
 * no fixture.
 */
#include "src/minigame/05Billiard/billiard_live_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace {

using namespace mng_billiard;

// A task list holding a table, a camera and the live view.
class BilliardLiveViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        tasks = std::make_unique<CBilliardTaskList>();
        view = std::make_unique<CBilliardCamera>();
        model = std::make_unique<CBilliardModel>(0);
        table = new CBilliardTaskTable;
        table->Attach(model.get(), tasks.get(), &random);
        camera = new CBilliardTaskCamera(view.get());
        live = new CBilliardTaskLive;
        tasks->Add(table);
        tasks->Add(camera);
        tasks->Add(live);
        live->Attach(tasks.get());
    }
    void PutOnTable(uint32_t i, float x, float z) {
        CBilliardBall& b = table->GetBall(i);
        // Reset comes first so that contacts and marks from an earlier case do not carry over; the
        // number, position and in-play state are then filled in again.
        b.Reset();
        b.Number = uint8_t(i);
        b.position = {x, 0.769f, z, 0.0f};
        b.Set(CBilliardBall::kInPlay);
    }
    // The table plays a shot on the table as it lies (its first frame as the shot starts), and the task list
    // runs frame by frame until the live view is idle; the frames run.
    int32_t PlayShotUntilViewIdle(int32_t limit) {
        table->StartShot(ShotRequest{});
        int32_t frames = 0;
        // The limit keeps a view that fails to end from hanging the test: the caller then gets the
        // limit back and its frame count check fails.
        while (!live->IsIdle() && frames < limit) {
            tasks->PostUpdate();
            ++frames;
        }
        return frames;
    }

    // Members are destroyed in reverse order, so the task list, which owns the table, goes before
    // the model and the random source the table was attached to.
    CMtRandom random;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardTaskList> tasks;
    std::unique_ptr<CBilliardCamera> view;
    CBilliardTaskTable* table = nullptr;
    CBilliardTaskCamera* camera = nullptr;
    CBilliardTaskLive* live = nullptr;
};

TEST_F(BilliardLiveViewTest, AStillTableLeavesTheFirstPhaseOnThe121stFrameAndTheViewEnds) {
    PutOnTable(0, -0.5f, 0.0f);
    BilliardLiveViewSettings settings;
    settings.followAll = 1;
    live->StartLiveView(settings);
    ASSERT_FALSE(live->IsIdle());
    for (int32_t f = 1; f <= 120; ++f) {
        live->Update();
        ASSERT_EQ(live->m_phase, 0) << "frame " << f;
    }
    live->Update();
    EXPECT_EQ(live->m_phase, 10);
    // The count is of PostUpdate passes; the frame that StartShot plays itself is not in it.
    EXPECT_EQ(PlayShotUntilViewIdle(1000), 65) << "phase 10 holds for the shot's first 60 frames";
    EXPECT_TRUE(live->IsIdle()) << "still balls and a settled view: the view ends";
    EXPECT_FALSE(table->IsIdle()) << "the shot waited for the view";
    tasks->PostUpdate();
    EXPECT_TRUE(table->IsIdle()) << "and ends once the view has ended";
    // The camera took the view at once, in world coordinates, looking at the followed ball.
    EXPECT_EQ(camera->m_blend.length, 1u);
    EXPECT_TRUE(camera->IsDone());
    // The view works in table coordinates and the camera in world ones, so the ball's x of -0.5 is
    // expected with the table origin added.
    EXPECT_NEAR(camera->m_blend.to.lookAt[0], -0.5f + kBilliardTableOrigin[0], 1e-4f);
    EXPECT_NEAR(camera->m_blend.from.lookAt[2], kBilliardTableOrigin[2], 1e-4f);
    EXPECT_EQ(camera->m_blend.to.up[1], 1.0f);
}

TEST_F(BilliardLiveViewTest, FittedAngleStaysWithinItsBounds) {
    struct Case {
        float minFov;
        bool follow;
        float expectLow, expectHigh;
    };
    // With nothing followed, low and high are equal, so the angle must be exactly the bound or the
    // cap. With two balls followed the fitted angle is only held to the range, and the check
    // against 0.2 below shows that it left the lower bound of 0.01.
    const Case cases[] = {
        {0.17453292f, false, 0.17453292f, 0.17453292f},  // nothing followed: the lower bound
        {1.2f, false, kLiveViewMaxFieldOfView, kLiveViewMaxFieldOfView},  // a bound above the cap gives the cap
        {0.01f, true, 0.01f, kLiveViewMaxFieldOfView},
    };
    for (const Case& c : cases) {
        // A running view ignores a second start, so each case needs a new view task, attached to
        // the list like the first.
        tasks->Remove(live);
        live = new CBilliardTaskLive;
        tasks->Add(live);
        live->Attach(tasks.get());
        PutOnTable(0, 0.3f, 0.2f);
        PutOnTable(5, -1.2f, -0.6f);
        BilliardLiveViewSettings settings;
        settings.followAll = c.follow ? 1 : 0;
        settings.minFieldOfView = c.minFov;
        live->StartLiveView(settings);
        live->Update();
        EXPECT_GE(live->m_fov, c.expectLow - 1e-6f) << c.minFov;
        EXPECT_LE(live->m_fov, c.expectHigh + 1e-6f) << c.minFov;
        if (!c.follow) {
            EXPECT_EQ(live->m_lookAtTarget.x, 0.0f) << "no ball followed: the table origin";
            EXPECT_EQ(live->m_lookAtTarget.z, 0.0f);
        } else {
            EXPECT_NEAR(live->m_lookAtTarget.x, (0.3f - 1.2f) / 2.0f, 1e-5f);
            EXPECT_GT(live->m_fov, 0.2f) << "two balls far apart need a wide view";
        }
    }
}

// One frame after the first, from rest: the look-at moves by half a stiffness step of its offset, a narrowing
// view by half a stiffness step of its angle, and a widening view takes the fitted angle at once, keeping a
// velocity damped from a zero difference.
TEST_F(BilliardLiveViewTest, OneFrameOfTheSpringsAfterABallMoves) {
    enum Check { kLookAt, kNarrow, kWiden };
    struct Case {
        const char* name;
        float startX, startZ;  // ball 5 on the first frame (ball 0 stays at the centre)
        float movedX, movedZ;  // ball 5 on the second frame
        Check check;
    };
    constexpr float k = 0.03125f;
    // In the first case the midpoint of balls 0 and 5 goes from 0.15 to 0.35. From a look-at of
    // 0.15, one frame moves x by 0.5 * 0.03125 * 0.2 = 0.003125, to 0.153125. The other two cases
    // bring ball 5 closer in or send it far out, to narrow or widen the fitted angle.
    const Case cases[] = {
        {"a target offset", 0.3f, 0.0f, 0.7f, 0.0f, kLookAt},
        {"balls closing up", -1.2f, -0.6f, 0.2f, 0.1f, kNarrow},
        {"a ball leaving view", 0.2f, 0.1f, -1.2f, -0.6f, kWiden},
    };
    for (const Case& c : cases) {
        tasks->Remove(live);
        live = new CBilliardTaskLive;
        tasks->Add(live);
        live->Attach(tasks.get());
        PutOnTable(0, 0.0f, 0.0f);
        PutOnTable(5, c.startX, c.startZ);
        BilliardLiveViewSettings settings;
        settings.followAll = 1;
        settings.minFieldOfView = 0.01f;
        live->StartLiveView(settings);
        live->Update();
        // Both values are copied before the ball moves, because the next Update overwrites them
        // and the expected steps start from them.
        const BVec4 lookAt = live->m_lookAt;
        const float fov = live->m_fov;
        table->GetBall(5).position = {c.movedX, 0.769f, c.movedZ, 0.0f};
        live->Update();
        const float d = live->m_fovTarget;
        switch (c.check) {
        case kLookAt:
            EXPECT_NEAR(live->m_lookAt.x, lookAt.x + 0.5f * k * (live->m_lookAtTarget.x - lookAt.x), 1e-6f) << c.name;
            EXPECT_NEAR(live->m_lookAtVelocity.x, 0.5f * k * (live->m_lookAtTarget.x - lookAt.x), 1e-6f) << c.name;
            EXPECT_NE(live->m_lookAt.x, live->m_lookAtTarget.x) << c.name;
            break;
        case kNarrow:
            // This makes sure the case really narrows; a widening view takes the other path, and
            // the half-step formula would not apply.
            ASSERT_LT(d, fov) << c.name;
            EXPECT_NEAR(live->m_fov, fov + 0.5f * k * (d - fov), 1e-6f) << c.name;
            break;
        case kWiden:
            ASSERT_GT(d, fov) << c.name;
            EXPECT_EQ(live->m_fov, d) << c.name;
            // The angle has already jumped to its target, yet a velocity remains: half of the 0.5
            // * k * (d - fov) that a narrowing view moves by.
            EXPECT_NEAR(live->m_fovVelocity, 0.25f * k * (d - fov), 1e-7f) << c.name;
            EXPECT_NE(live->m_fovVelocity, 0.0f) << c.name;
            break;
        }
    }
}

TEST_F(BilliardLiveViewTest, ASecondStartWhileAViewRunsChangesNothingAndStopEndsIt) {
    PutOnTable(0, 0.0f, 0.0f);
    BilliardLiveViewSettings first;
    first.minFieldOfView = 0.3f;
    live->StartLiveView(first);
    live->Update();
    BilliardLiveViewSettings second;
    second.minFieldOfView = 0.5f;
    // The second start must leave both the settings and the frame counter alone: the bound stays
    // 0.3 and the counter stays at 1 from the single Update.
    live->StartLiveView(second);
    EXPECT_EQ(live->m_settings.minFieldOfView, 0.3f);
    EXPECT_EQ(live->m_frameCounter, 1);
    live->StopLiveView();
    EXPECT_TRUE(live->IsIdle());
    EXPECT_EQ(live->GetBinding(kBindState), nullptr);
}

TEST_F(BilliardLiveViewTest, TheContactDropAndTheTablesMarksChooseTheFollowedBalls) {
    PutOnTable(0, -1.0f, 0.0f);
    PutOnTable(3, 1.0f, 0.0f);
    PutOnTable(4, 0.0f, 0.5f);
    table->GetBall(0).EventFlags |= CBilliardBall::kEventCameraTracked;
    table->GetBall(3).EventFlags |= CBilliardBall::kEventCameraTracked;
    // This one contact meets the contactCount of 1 set for ball 0, so ball 0 is dropped and ball 3
    // alone gives the look-at x of 1. Were ball 0 still followed, the midpoint would be 0.
    table->GetBall(0).ContactCounts[3] = 1;  // the cue ball met ball 3 once
    BilliardLiveViewSettings settings;
    settings.contactBall = 0;
    settings.contactCount = 1;
    settings.dropBall = 0;
    live->StartLiveView(settings);
    live->Update();
    EXPECT_FALSE(live->m_follow[0]) << "dropped after its contact";
    EXPECT_TRUE(live->m_follow[3]);
    EXPECT_FALSE(live->m_follow[4]) << "not marked";
    EXPECT_NEAR(live->m_lookAtTarget.x, 1.0f, 1e-6f);
}

TEST_F(BilliardLiveViewTest, TheTablesShotCameraStartsTheView) {
    PutOnTable(0, 0.2f, 0.1f);
    BilliardShotCameraData data;
    data.notBreak = 0;
    data.startYaw = 0.0f;
    // The orbit is centred on this point, not on ball 0 at (0.2, 0.1), so with heading 0 the eye
    // is expected on the line z = 0.
    data.start = {0.0f, 0.769f, 0.0f, 0.0f};
    data.angles[0] = 0.33161256f;
    data.angles[1] = 0.06981317f;
    live->SetCameraData(data);
    ASSERT_FALSE(live->IsIdle());
    EXPECT_EQ(live->m_settings.followAll, 0);
    EXPECT_EQ(live->m_settings.minFieldOfView, 0.06981317f);
    live->Update();
    // Orbiting the cue ball's spot along heading 0: the eye sits on the circle of 2.5 at -x, raised.
    EXPECT_NEAR(live->m_eye.x, -2.5f * std::cos(0.33161256f), 1e-3f);
    // The sine is about 0.3256, which lifts the eye by about 0.814 to a y near 1.554.
    EXPECT_NEAR(live->m_eye.y, 0.74f + 2.5f * std::sin(0.33161256f), 1e-3f);
    EXPECT_NEAR(live->m_eye.z, 0.0f, 1e-3f);
}

TEST_F(BilliardLiveViewTest, AReplayStepsViewOrbitsItsOwnCentreAlongItsHeading) {
    PutOnTable(0, 0.2f, 0.1f);
    BilliardShotCameraData data;
    data.notBreak = 1;  // a view that follows the balls on the table
    data.startYaw = 1.25f;
    data.start = {0.4f, 0.769f, -0.3f, 0.0f};
    data.angles[0] = 0.9599311f;
    // No Update follows, so this covers just how the data maps to the settings: notBreak to
    // followAll, startYaw to the heading and start to the orbit centre.
    live->SetCameraData(data);
    ASSERT_FALSE(live->IsIdle());
    EXPECT_EQ(live->m_settings.followAll, 1);
    EXPECT_FLOAT_EQ(live->m_settings.eyeHeading, 1.25f);
    EXPECT_FLOAT_EQ(live->m_settings.orbitCentre.x, 0.4f);
    EXPECT_FLOAT_EQ(live->m_settings.orbitCentre.z, -0.3f);
}

TEST(BilliardLiveViewOrbit, TheEyeLiesOnTheCircleTowardTheNearerCut) {
    struct Case {
        BVec4 centre;
        float heading;
        float x, z;
    };
    // The line through the centre along the heading is cut with a circle of radius 2.5. From the
    // middle both cuts are equally far, and the one behind is taken: -2.5 on x for heading 0. From
    // (9, 9) the line z = 9 misses the circle, so the eye goes 2.5 along the heading from the
    // origin instead.
    const Case cases[] = {
        {{0.0f, 0.769f, 0.0f, 0.0f}, 0.0f, -2.5f, 0.0f},
        {{0.0f, 0.769f, 0.0f, 0.0f}, 3.14159265f / 2.0f, 0.0f, 2.5f},  // heading pi/2 runs along -z
        {{9.0f, 0.769f, 9.0f, 0.0f}, 0.0f, 2.5f, 0.0f},  // no cut: along the heading
    };
    for (const Case& c : cases) {
        // With an elevation of 0 the eye stays at the base height of 0.74; the centre's own height
        // of 0.769 plays no part.
        const BVec4 eye = OrbitEyePoint(c.centre, c.heading, 0.0f);
        EXPECT_NEAR(eye.x, c.x, 1e-3f);
        EXPECT_NEAR(eye.z, c.z, 1e-3f);
        EXPECT_NEAR(eye.y, 0.74f, 1e-5f);
    }
}

}  // namespace
