// The camera of each step of a pocket replay, watched through the scene's own table, camera and live view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_replay.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

using namespace mng_billiard;

struct Drop {
    uint32_t ball;
    uint32_t frame;    // the recorded frame the ball is down from
    int32_t pocket;
    uint32_t toucher;  // the last ball it touched
};

// A billiards scene holding the table, the camera, the live view and the replay, as a match has them.
struct ReplayRig {
    ReplayRig() : scene(0) {
        table = new CBilliardTaskTable;
        table->Attach(nullptr, scene.m_tasks);
        EXPECT_TRUE(scene.m_tasks->Add(table));
        camera = new CBilliardTaskCamera(&view);
        EXPECT_TRUE(scene.m_tasks->Add(camera));
        live = new CBilliardTaskLive;
        EXPECT_TRUE(scene.m_tasks->Add(live));
        replay = new CBilliardTaskReplay(table);
        EXPECT_TRUE(scene.m_tasks->Add(replay));
        // Ten balls bunched near the middle of the table, far from every pocket; every one of them rolls, so
        // the re-run marks all of them as moving.
        for (uint32_t b = 0; b <= 9; ++b) {
            CBilliardBall& ball = table->GetBall(b);
            ball.Number = uint8_t(b);
            ball.Set(CBilliardBall::kInPlay);
            ball.position = {-0.3f + 0.07f * float(b), kRestingY, 0.07f * float(b % 3), 0.0f};
            ball.Velocity = {0.01f, 0.0f, 0.0f, 0.0f};
        }
        table->AimYaw = 0.0f;
        table->CueIndex = 0;
    }

    void Record(const std::vector<Drop>& drops) {
        for (const Drop& d : drops) table->GetBall(d.ball).LastBallHit = uint8_t(d.toucher);
        table->RefreshSnapshot();
        replay->StartRecording(&BilliardRuleSets[0]);
        for (uint32_t f = 1; f <= 40; ++f) {
            for (const Drop& d : drops)
                if (f == d.frame) {
                    table->m_state.pocketed[d.ball] = true;
                    table->m_state.pocket[d.ball] = d.pocket;
                }
            replay->Update();
        }
        replay->StopRecording();
    }

    // The balls the live view follows this frame, one bit per ball number.
    uint32_t Followed() const {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < 16; ++i)
            if (live->m_follow[i]) bits |= 1u << i;
        return bits;
    }

    // Ends the running step: its ball lies in its pocket until the step has run long enough.
    void FinishStep() {
        const uint32_t step = replay->m_step;
        for (int32_t f = 0; f < 400 && replay->m_step == step && !replay->IsIdle(); ++f) {
            table->GetBall(replay->m_currentBall).Set(CBilliardBall::kPocketed);
            replay->Update();
        }
    }

    CBilliardCamera view;
    CBilliardScene scene;
    CBilliardTaskTable* table = nullptr;
    CBilliardTaskCamera* camera = nullptr;
    CBilliardTaskLive* live = nullptr;
    CBilliardTaskReplay* replay = nullptr;
};

// Step 0 follows the dropped ball and the ball that last touched it only when that ball dropped alone, step 1
// always does, and both take in the pocket the ball goes to; step 2 follows nothing.
TEST_F(BilliardHallTest, EachPocketReplayStepFollowsItsOwnBallsAndTakesInThePocket) {
    struct Case {
        const char* name;
        std::vector<Drop> drops;
    };
    const Drop five{5, 10, 2, 0}, three{3, 6, 4, 7};
    for (const Case& c : {Case{"one ball dropped", {five}}, Case{"two balls dropped", {three, five}}}) {
        SCOPED_TRACE(c.name);
        ReplayRig rig;
        CBilliardTaskLive* live = rig.live;
        CBilliardTaskReplay* replay = rig.replay;
        rig.Record(c.drops);
        replay->StartReplay(1);
        for (uint32_t step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(replay->m_step, step + 1);
            ASSERT_FALSE(live->IsIdle());
            const uint32_t d = replay->m_currentBall;
            const Drop& drop = d == 5 ? five : three;
            live->Update();
            const bool tracks = step == 1 || (step == 0 && c.drops.size() == 1);
            const uint32_t expected = tracks ? (1u << d) | (1u << drop.toucher) : 0u;
            EXPECT_EQ(rig.Followed(), expected) << "ball " << d;
            if (tracks) {
                // Step 0 replays the last ball dropped, so the last pocket is the replayed ball's here too.
                const BVec4 centre = GetPocketCenter(drop.pocket);
                EXPECT_EQ(live->m_settings.useExtraPoint, 1);
                EXPECT_NEAR(live->m_settings.extraPoint.x, centre.x, 1e-6f);
                EXPECT_NEAR(live->m_settings.extraPoint.z, centre.z, 1e-6f);
                // The bunched balls alone need a narrow view; the pocket widens it until it is in the picture,
                // or as far as the view can open.
                const ViewMargins margins{120, 135, 120, 120};
                const float need = FitViewAngleForPoint(centre, live->m_eye, live->m_lookAt, margins);
                EXPECT_GE(live->m_fov + 1e-5f, std::min(kLiveViewMaxFieldOfView, need));
                EXPECT_GT(live->m_fov, live->m_settings.minFieldOfView + 0.1f);
            } else {
                EXPECT_EQ(live->m_settings.useExtraPoint, 0);
            }
            rig.FinishStep();
        }
        EXPECT_TRUE(replay->IsIdle());
    }
}

// The last step is a fixed view of the replayed ball's pocket: the camera looks at the point the ball drops
// to, raised by a ball's radius, and neither the eye nor the look-at moves while the balls roll.
TEST_F(BilliardHallTest, ThePocketReplaysLastStepHoldsAFixedViewOnThePocketsDropPoint) {
    for (const int32_t pocket : {0, 4}) {
        SCOPED_TRACE(pocket);
        ReplayRig rig;
        CBilliardTaskTable* table = rig.table;
        CBilliardTaskCamera* camera = rig.camera;
        CBilliardTaskLive* live = rig.live;
        CBilliardTaskReplay* replay = rig.replay;
        rig.Record({Drop{9, 12, pocket, 0}});
        replay->StartReplay(1);
        rig.FinishStep();
        rig.FinishStep();
        ASSERT_EQ(replay->m_step, 3u);
        const BVec4 drop = GetPocketDropPoint(pocket);
        for (int32_t frame = 0; frame < 20; ++frame) {
            SCOPED_TRACE(frame);
            const BVec4 eye = live->m_eye;
            table->Update();
            live->Update();
            EXPECT_EQ(rig.Followed(), 0u);
            EXPECT_NEAR(live->m_lookAt.x, drop.x, 1e-6f);
            EXPECT_NEAR(live->m_lookAt.y, drop.y + 0.029f, 1e-6f);
            EXPECT_NEAR(live->m_lookAt.z, drop.z, 1e-6f);
            EXPECT_NEAR(camera->m_blend.to.lookAt[0], drop.x + kBilliardTableOrigin[0], 1e-5f);
            EXPECT_NEAR(camera->m_blend.to.lookAt[1], drop.y + 0.029f + kBilliardTableOrigin[1], 1e-5f);
            EXPECT_NEAR(camera->m_blend.to.lookAt[2], drop.z + kBilliardTableOrigin[2], 1e-5f);
            EXPECT_GT(live->m_fov, 0.1f) << "a view of the pocket, not a pinhole";
            if (frame > 0) {
                EXPECT_FLOAT_EQ(live->m_eye.x, eye.x);
                EXPECT_FLOAT_EQ(live->m_eye.y, eye.y);
                EXPECT_FLOAT_EQ(live->m_eye.z, eye.z);
            }
        }
    }
}

}  // namespace
