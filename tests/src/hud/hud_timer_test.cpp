/*
 * Checks CActionTimer, which counts frames up or down, and the time limit display, which either
 * counts its own frames or follows a scenario counter. The plain timer tests drive Step directly
 * and need no action manager; the others create actions through the fixture and run them with
 * Update or Frame. The last test also sets up save data and scenario state, which are global and
 * must be taken down by the test itself.
 */
#include "src/hud/hud_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/hud/hud_fixture.h"
#include "tests/support/scenario_state_writer.h"

namespace {

TEST(HudTimer, CountsUpToItsLimitAndDownToZero) {
    struct Case {
        const char* what;
        int32_t direction, limit, start, steps;
        int32_t wantCount, wantState;
    };
    // Both bounded rows take more steps than they need, to show that the count holds: up to 3 in
    // five steps stays at 3, and 2 down in five steps stays at 0.
    const Case cases[] = {
        {"up, no limit", CActionTimer::kUp, kTimerNoLimit, 0, 5, 5, CActionTimer::kRunning},
        {"up to the limit pauses there", CActionTimer::kUp, 3, 0, 5, 3, CActionTimer::kPaused},
        {"down", CActionTimer::kDown, kTimerNoLimit, 10, 4, 6, CActionTimer::kRunning},
        {"down to zero stops", CActionTimer::kDown, kTimerNoLimit, 2, 5, 0, CActionTimer::kStopped},
    };
    for (const Case& c : cases) {
        CActionTimer t(kPlayTimerActionId, 8, 2, kActionNoParent);
        t.m_direction = c.direction;
        t.m_limit = c.limit;
        t.m_count = c.start;
        // The rows that count down need Start to leave m_count as set: 10 less 4 steps gives 6.
        t.Start();
        for (int i = 0; i < c.steps; ++i) t.Step(1);
        EXPECT_EQ(t.m_count, c.wantCount) << c.what;
        EXPECT_EQ(t.m_state, c.wantState) << c.what;
    }
}

TEST(HudTimer, PauseAndResumeLeaveAStoppedTimerAloneAndStartKeepsTheCountWhenAsked) {
    CActionTimer t(kOrderTimerActionId, 8, 2, kActionNoParent);
    EXPECT_EQ(t.m_limit, kTimerNoLimit);
    t.Set(2, 30);
    // Set takes minutes and seconds and stores frames at 60 a second: 7200 + 1800 = 9000.
    EXPECT_EQ(t.m_count, 2 * 3600 + 30 * 60);
    t.m_keepCount = true;
    t.Start();
    EXPECT_EQ(t.m_count, 2 * 3600 + 30 * 60);
    t.m_keepCount = false;
    t.Start();
    EXPECT_EQ(t.m_count, 0);
    t.Step(7);
    t.Pause();
    // This step falls in the pause and is dropped, so the count stays 7 and not 14.
    t.Step(7);
    EXPECT_EQ(t.m_count, 7);
    t.Resume();
    t.Stop();
    EXPECT_EQ(t.m_lastRecorded, 7);
    // Neither call may move the timer out of kStopped; only then does the state check below hold.
    t.Resume();
    t.Pause();
    EXPECT_EQ(t.m_state, CActionTimer::kStopped);
    t.Reset();
    EXPECT_EQ(t.m_state, CActionTimer::kReset);
    EXPECT_FALSE(t.m_started);
}

TEST_F(HudTest, TheTimerStepsByTheManagersFrameStep) {
    auto* t = Create<CActionTimer>(kPlayTimerActionId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPriority(), 8);
    t->Start();
    // Update takes its step from the manager, so the count goes from 0 to 2 here and to 3 after
    // the step of 0.
    manager.m_gameSpeed = 2;
    t->Update();
    EXPECT_EQ(t->m_count, 2);
    manager.m_gameSpeed = 0;  // a step of 0 counts as 1
    t->Update();
    EXPECT_EQ(t->m_count, 3);
    manager.m_gameSpeed = 1;
}

TEST_F(HudTest, TheTimeLimitIsMadeUnderTheMissionCountsDownAndFinishes) {
    auto* limit = ShowTimeLimit(1, -1, 0, 20, 3);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(GetActionById(kTimeLimitActionId), limit);
    EXPECT_EQ(ShowTimeLimit(1, -1, 0, 20, 3), limit);  // one at a time
    // The run is 3 frames long, so the three frames below use it up exactly.
    limit->StartRun(1, 0, 0, 0, 3);  // a run with a time of its own counts its frames
    EXPECT_TRUE(limit->IsRunning());
    Frame(limit, 3);
    EXPECT_TRUE(limit->IsDone());
    EXPECT_EQ(limit->GetFramesLeft(), 0);
    EXPECT_FALSE(Drawn(limit).empty());  // 0'00"00
    ShowTimeLimit(0, 0, 0, 0, 0);
    // Hiding only queues the action for destruction; it can still be found by id until the queue
    // is flushed.
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kTimeLimitActionId), nullptr);
}

// Shown for a scenario counter, as the tutorial shows it, the time left is twice the limit less the
// counter: it reaches 0 when the owner times out, and stands still while the counter is paused.
TEST_F(HudTest, TheTimeLimitShowsTheTimeLeftOfItsScenarioCounter) {
    CSaveData save;
    g_pSaveData = &save;
    zelk_test::ScenarioStateDesc desc;
    desc.timers = {{"T0"}, {"T1"}, {"T2"}};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    constexpr int32_t kCounter = 2, kLimit = 300;
    CScenarioState::SetValue32(kCounter, 1);  // started
    auto* limit = ShowTimeLimit(1, kCounter, 0, 20, kLimit);
    ASSERT_NE(limit, nullptr);
    // The time left is right as soon as the display is made, before any frame: 600 - 1 = 599.
    EXPECT_EQ(limit->GetFramesLeft(), 2 * kLimit - 1);
    CScenarioState::SetValue32(kCounter, kLimit);
    Frame(limit);
    EXPECT_EQ(limit->GetFramesLeft(), kLimit);  // half the time is left, not none
    Frame(limit, 30);  // the counter is paused (a talk): so is the display
    EXPECT_EQ(limit->GetFramesLeft(), kLimit);
    EXPECT_FALSE(limit->IsDone());
    // The counter runs 5 past the end, 600 - 605 = -5, and the display must stop at 0.
    CScenarioState::SetValue32(kCounter, 2 * kLimit + 5);
    Frame(limit);
    EXPECT_EQ(limit->GetFramesLeft(), 0);
    FinishTimeLimit();  // the owner's time-out
    EXPECT_TRUE(limit->IsDone());
    // The fixture's TearDown clears neither of these globals, and save is a local that ends with
    // this test, so the pointer to it must not remain.
    CScenarioState::Destroy();
    g_pSaveData = nullptr;
}

}  // namespace
