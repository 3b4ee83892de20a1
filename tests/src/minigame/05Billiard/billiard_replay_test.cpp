#include "src/minigame/05Billiard/billiard_replay.h"

#include <gtest/gtest.h>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace mng_billiard;

// Runs a recorded shot of `frames` frames on a table holding balls 0-9; each (ball, frame) drops into pocket 2
// on that frame (frames count from 1, the frame of the strike).
void RecordShot(CBilliardTaskReplay& replay, CBilliardTaskTable& table, uint32_t frames,
                std::initializer_list<std::pair<uint32_t, uint32_t>> drops) {
    table.m_state = BilliardTableSnapshot{};
    for (uint32_t b = 0; b <= 9; ++b) table.m_state.inPlay[b] = true;
    replay.StartRecording(&BilliardRuleSets[0]);
    for (uint32_t f = 1; f <= frames; ++f) {
        table.m_state.frame = f;
        for (const auto& d : drops)
            if (d.second == f) {
                table.m_state.pocketed[d.first] = true;
                table.m_state.pocket[d.first] = 2;
            }
        replay.Update();
    }
    replay.StopRecording();
}

TEST(BilliardReplay, ClipStartsAtTheFirstFrameOrOneRingEarlier) {
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 420, {{5, 90}, {3, 400}});
    ASSERT_TRUE(replay.HasPocketing());
    const auto& five = replay.GetClip(5);
    EXPECT_EQ(five.valid, 1);
    EXPECT_EQ(five.frames, 90u);
    EXPECT_EQ(five.snapshot.frame, 1u);
    EXPECT_EQ(five.pocket, 2);
    const auto& three = replay.GetClip(3);
    EXPECT_EQ(three.frames, 180u);
    EXPECT_EQ(three.snapshot.frame, 221u) << "the 180 frames kept end with the frame of the drop";
    EXPECT_EQ(replay.m_lastBall, 3);
    EXPECT_EQ(replay.m_pocketings, 2);
    EXPECT_EQ(replay.GetClip(0).valid, 0) << "the cue ball is never captured";
    EXPECT_EQ(replay.GetClip(0).snapshot.frame, 1u);
    EXPECT_EQ(replay.RingCount(), 180u);
}

TEST(BilliardReplay, AShotWithoutADropHasNothingToShowAndANewShotForgetsOldClips) {
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 30, {{4, 10}});
    EXPECT_TRUE(replay.HasPocketing());
    RecordShot(replay, table, 30, {});
    EXPECT_FALSE(replay.HasPocketing());
    EXPECT_EQ(replay.GetClip(4).valid, 0);
}

TEST(BilliardReplay, AGameWinningShotShowsTheMoneyBallInEveryVariant) {
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 60, {{4, 20}, {9, 50}});
    replay.Play(1);
    EXPECT_EQ(replay.m_variantBall[0], 9u);
    EXPECT_EQ(replay.m_variantBall[1], 9u);
    EXPECT_EQ(replay.m_variantBall[2], 9u);
    // The resting table ends each variant on its first frame: three re-runs, then idle.
    for (int i = 0; i < 5 && !replay.IsIdle(); ++i) replay.Update();
    EXPECT_TRUE(replay.IsIdle());
    EXPECT_EQ(table.m_replays, 3u);
    EXPECT_EQ(table.m_replayVariant, 2u);
    EXPECT_EQ(table.m_state.frame, 2u) << "the table was set from the clip's snapshot (frame 1) and re-ran a frame";
    EXPECT_EQ(replay.m_afterShot.frame, 60u);
}

TEST(BilliardReplay, PlayOnShotsShowOnlyTheLastBallAndSkipEndsAtOnce) {
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 60, {{2, 20}, {6, 30}});
    replay.Play(0);
    EXPECT_EQ(table.m_replayBall, 6u);
    EXPECT_FALSE(replay.IsIdle());
    replay.Skip();
    EXPECT_TRUE(replay.IsIdle());
    EXPECT_EQ(table.m_replays, 1u);
}

// The table of a re-run: the clip's simulated balls come back with the snapshot.
TEST(BilliardReplay, AReRunStartsFromTheClipsSimulatedBalls) {
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    table.m_state = BilliardTableSnapshot{};
    for (uint32_t b = 0; b <= 9; ++b) table.m_state.inPlay[b] = true;
    replay.StartRecording(&BilliardRuleSets[0]);
    for (uint32_t f = 1; f <= 40; ++f) {
        table.m_state.frame = f;
        table.Live.balls[7].position.x = 0.01f * float(f);
        if (f == 30) {
            table.m_state.pocketed[7] = true;
            table.m_state.pocket[7] = 4;
        }
        replay.Update();
    }
    replay.StopRecording();
    EXPECT_EQ(replay.GetClip(7).frames, 30u);
    EXPECT_FLOAT_EQ(replay.GetClip(7).live.balls[7].position.x, 0.01f) << "the clip starts at the first recorded frame";
    table.Live.balls[7].position.x = 5.0f;
    replay.StartReplay(0);
    EXPECT_EQ(table.m_replayBall, 7u);
    EXPECT_EQ(replay.GetReplayStepCount(), 1u);
    EXPECT_LT(table.Live.balls[7].position.x, 1.0f) << "the re-run does not start from the table after the shot";
}

// Kind 0 replays only the last ball, any other kind three steps even when they show one ball; with no ball
// dropped there is nothing to pick; a money ball outside 1-15 never counts.
TEST(BilliardReplay, StepsByKindAndTheBallPicked) {
    struct Case {
        int32_t kind;
        uint32_t steps;
    };
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, 3}}) {
        CBilliardTaskTable table;
        CBilliardTaskReplay replay(&table);
        RecordShot(replay, table, 20, {{5, 10}});
        replay.StartReplay(c.kind);
        for (int i = 0; i < 6 && !replay.IsIdle(); ++i) replay.Update();
        EXPECT_TRUE(replay.IsIdle());
        EXPECT_EQ(table.m_replays, c.steps) << "kind " << c.kind;
        EXPECT_EQ(table.m_replayBall, 5u);
    }
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 20, {});
    EXPECT_EQ(replay.PickReplayBall(), 0u) << "no valid slot";
    BilliardRuleRow row = BilliardRuleSets[0];
    row.moneyBall = 0;
    RecordShot(replay, table, 20, {});
    replay.m_row = &row;
    EXPECT_EQ(replay.PickReplayBall(), 0u) << "ball 0 is never a money ball, even with its start snapshot";
}

TEST_F(BilliardHallTest, WithoutAMoneyBallTheReplayedBallIsDrawnFromTheDroppedOnes) {
    CBilliardScene scene(0);
    CBilliardTaskTable table;
    CBilliardTaskReplay replay(&table);
    RecordShot(replay, table, 40, {{2, 10}, {4, 20}, {6, 30}});
    BilliardRuleRow row = BilliardRuleSets[0];
    row.moneyBall = 255;
    replay.m_row = &row;
    bool seen[16] = {};
    for (int i = 0; i < 40; ++i) {
        const uint32_t b = replay.PickReplayBall();
        ASSERT_TRUE(b == 2 || b == 4 || b == 6) << b;
        seen[b] = true;
    }
    EXPECT_GE(int(seen[2]) + int(seen[4]) + int(seen[6]), 2) << "the draw varies";
    row.moneyBall = 4;
    EXPECT_EQ(replay.PickReplayBall(), 4u) << "a dropped money ball is always the one shown";
}

// The scene's own table, camera and live view watch the re-runs: each step starts a view with its own camera
// although the view of the step before has not finished, and the end of the replay, skipped or not, leaves no
// view running to move the camera the match puts back.
TEST_F(BilliardHallTest, EachReplayStepWatchesThroughItsOwnLiveViewAndTheEndStopsIt) {
    CBilliardScene scene(0);
    CBilliardCamera view;
    auto* table = new CBilliardTaskTable;
    table->Attach(nullptr, scene.m_tasks);
    ASSERT_TRUE(scene.m_tasks->Add(table));
    ASSERT_TRUE(scene.m_tasks->Add(new CBilliardTaskCamera(&view)));
    auto* live = new CBilliardTaskLive;
    ASSERT_TRUE(scene.m_tasks->Add(live));
    auto* replay = new CBilliardTaskReplay(table);
    ASSERT_TRUE(scene.m_tasks->Add(replay));

    // Elevation of the eye of each step: behind the shooter's ball, over the replayed ball, over its pocket.
    const float elevation[3] = {0.43633232f, 0.9599311f, 0.87266463f};
    RecordShot(*replay, *table, 60, {{4, 20}, {9, 50}});
    replay->Play(1);
    for (uint32_t step = 0; step < 3; ++step) {
        ASSERT_EQ(replay->m_step, step + 1);
        EXPECT_FALSE(live->IsIdle()) << "step " << step;
        EXPECT_FLOAT_EQ(live->m_settings.eyeElevation, elevation[step]) << "step " << step;
        // The re-run is still rolling (nothing steps the table or its view) but the replayed ball lies in its
        // pocket: the step ends once it has run long enough.
        for (int32_t f = 0; f < 400 && replay->m_step == step + 1 && !replay->IsIdle(); ++f) {
            table->GetBall(replay->m_currentBall).Set(CBilliardBall::kPocketed);
            replay->Update();
        }
    }
    ASSERT_TRUE(replay->IsIdle());
    EXPECT_TRUE(live->IsIdle()) << "the last step's view goes with the replay";

    RecordShot(*replay, *table, 60, {{4, 20}});
    replay->Play(0);
    ASSERT_FALSE(live->IsIdle());
    replay->Skip();
    EXPECT_TRUE(replay->IsIdle());
    EXPECT_TRUE(live->IsIdle()) << "a skipped replay stops its view too";
}

}  // namespace

namespace {

// A replay in the scene with its live view: each step hands the live view its own camera, although a step
// ends (ball down a second, 150 frames run) while the view of the step before still runs; the end of the
// replay stops the view.
TEST_F(BilliardHallTest, EveryReplayStepRestartsTheLiveViewWithItsCameraAndTheEndStopsIt) {
    CBilliardScene scene(0);
    auto* table = new CBilliardTaskTable;
    auto* live = new CBilliardTaskLive;
    auto* replay = new CBilliardTaskReplay(table);
    ASSERT_TRUE(scene.m_tasks->Add(table));
    ASSERT_TRUE(scene.m_tasks->Add(live));
    ASSERT_TRUE(scene.m_tasks->Add(replay));
    for (uint32_t b = 0; b <= 9; ++b) {
        CBilliardBall& ball = table->GetBall(b);
        ball.Number = uint8_t(b);
        ball.Set(CBilliardBall::kInPlay);
        ball.position = {-1.0f + 0.1f * float(b), kRestingY, 0.3f, 0.0f};
    }
    // Ball 5 lies in its pocket all through the re-run (the recording sees it drop on frame 5) while ball 3
    // still rolls: the table is not settled when a step has shown the drop long enough.
    table->GetBall(5).Set(CBilliardBall::kPocketed);
    table->GetBall(3).Velocity = {0.0f, 0.0f, 0.02f, 0.0f};
    table->RefreshSnapshot();
    table->m_state.pocketed[5] = false;
    replay->StartRecording(&BilliardRuleSets[0]);
    for (uint32_t f = 1; f <= 30; ++f) {
        table->m_state.pocketed[5] = f >= 5;
        replay->Update();
    }
    replay->StopRecording();
    ASSERT_EQ(replay->GetClip(5).valid, 1);

    replay->StartReplay(1);
    const float stepElevation[3] = {0.43633232f, 0.9599311f, 0.87266463f};
    uint32_t checked = 0;
    for (int32_t f = 0; f < 2000 && !replay->IsIdle(); ++f) {
        const uint32_t step = replay->m_step;  // the steps begun so far
        if (step >= 1 && step <= 3 && checked < step) {
            EXPECT_FALSE(live->IsIdle()) << "step " << step;
            EXPECT_FLOAT_EQ(live->m_settings.eyeElevation, stepElevation[step - 1]) << "step " << step;
            checked = step;
        }
        replay->Update();
        table->Update();
        live->Update();
    }
    ASSERT_TRUE(replay->IsIdle());
    EXPECT_EQ(checked, 3u);
    EXPECT_EQ(table->m_replays, 3u);
    EXPECT_TRUE(live->IsIdle()) << "the replay's camera is let go";
}

}  // namespace
