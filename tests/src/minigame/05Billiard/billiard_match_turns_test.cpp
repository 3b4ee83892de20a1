#include <gtest/gtest.h>

#include <memory>

#include "port/button_assignment.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"

namespace {

using namespace mng_billiard;

// A match over a real table: player 0 plays with a recorded input, player 1 is the CPU.
class BilliardMatchTurns : public ::testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<CBilliardModel>(0);
        tasks = std::make_unique<CBilliardTaskList>();
        cameraView = std::make_unique<CBilliardCamera>();
        tasks->Add(new CBilliardTaskCamera(cameraView.get()));
        tasks->Add(new CBilliardTaskLive);
        tasks->Add(new CBilliardTaskRule);
        table.Attach(model.get(), tasks.get(), &random);
        table.AttachInput(&input);
    }
    // One frame as the task list runs it: a task whose wait timer runs skips its state for the frame.
    template <class Task>
    static void Step(Task& task) {
        if (task.m_waitTimer > 0) {
            --task.m_waitTimer;
            return;
        }
        task.Update();
    }
    void Frame(uint32_t buttons, float ry) {
        input.Record(buttons, 0, 0, 0, ry);
        Step(*match);
        Step(cpu);
        table.Update();
    }
    // Starts a game and plays the frames of its introduction until the first turn has begun.
    void StartGame(uint32_t ruleSet, int32_t firstPlayer) {
        match->Start(ruleSet, 0, firstPlayer);
        Frame(0, 0.0f);
        for (int32_t k = 0; k < 200 && match->IsInState(&CBilliardTaskMatch::WaitBreakIntro); ++k) Frame(0, 0.0f);
        ASSERT_FALSE(match->IsInState(&CBilliardTaskMatch::WaitBreakIntro));
    }
    // Frames with the pad untouched until the shot count reaches n; the frames played.
    int32_t PlayUntilShots(int32_t n, int32_t limit) {
        int32_t frames = 0;
        while (match->m_shotsPlayed < n && !match->IsIdle() && frames < limit) {
            Frame(0, 0.0f);
            ++frames;
        }
        return frames;
    }

    CMtRandom random;
    CBilliardInput input;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardTaskList> tasks;
    std::unique_ptr<CBilliardCamera> cameraView;
    CBilliardTaskTable table;
    CBilliardTaskCpu cpu{&table};
    std::unique_ptr<CBilliardTaskMatch> match = std::make_unique<CBilliardTaskMatch>(&table, &cpu);
};

TEST_F(BilliardMatchTurns, AHumanBreakIsAimedStruckPlayedAndJudgedThenTheCpuShoots) {
    StartGame(0, 0);
    Frame(0, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::AimHandler)) << "the break waits for the player";
    EXPECT_EQ(match->m_turn.Mode, 1);
    EXPECT_EQ(match->m_turn.PlannedShot, nullptr);
    ASSERT_GT(match->m_targets.GetCount(), 0u);
    EXPECT_EQ(match->m_nextBall.m_rows[0].GetCount(), match->m_targets.GetCount()) << "the panel shows the next balls";
    EXPECT_EQ(match->m_turn.LegalBalls, &match->m_targets);
    for (int32_t k = 0; k < 30; ++k) Frame(0, 0.0f);
    EXPECT_EQ(match->m_shotsPlayed, 0) << "nothing happens while the player does nothing";
    Frame(1u << (ConfirmButtonIndex & 31), 0.0f);
    Frame(0, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::StrokeHandler));
    for (int32_t k = 0; k < 14; ++k) Frame(0, 1.0f);
    Frame(0, 0.0f);
    EXPECT_FLOAT_EQ(table.Shot.power, 1.0f);
    ASSERT_LT(PlayUntilShots(1, 20000), 20000) << "the shot settles and is judged";
    EXPECT_EQ(match->m_rules.playerStats[0].shots, 1u);
    EXPECT_EQ(match->m_rules.shotFlags & BreakShot, 0) << "the break is over";
    if (match->IsIdle()) return;  // a break ace ends the game
    const uint32_t next = match->m_rules.current;
    EXPECT_EQ(match->m_turn.PlayerIndex, int32_t(next));
    EXPECT_EQ(match->m_turn.Mode, 2);
    EXPECT_TRUE(table.IsBallOnTable(table.CueIndex)) << "the shooter's ball is on the table for the next turn";
    if (next == 1) {
        ASSERT_LT(PlayUntilShots(2, 40000), 40000) << "the CPU's turn does not wait for a pad";
        EXPECT_EQ(match->m_turn.PlannedShot, &match->m_plan) << "the CPU shot its plan";
        EXPECT_EQ(match->m_rules.playerStats[1].shots, 1u);
    }
}

TEST_F(BilliardMatchTurns, ACpuTurnWaitsForTheCpuTaskAndPlaysItsChosenShot) {
    // The CPU breaks: it places the cue ball in hand, then plans the break; the table strikes that plan.
    StartGame(0, 1);
    int32_t frames = 0;
    while (!cpu.IsIdle() || match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement)) {
        ASSERT_EQ(match->m_turn.PlannedShot, nullptr) << "no shot before the CPU has chosen one";
        ASSERT_LT(++frames, 600);
        Frame(0, 0.0f);
    }
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan) && frames++ < 600) Frame(0, 0.0f);
    ASSERT_EQ(match->m_turn.PlannedShot, &match->m_plan);
    const BilliardPlannedShot chosen = ToPlannedShot(cpu.m_shot);
    EXPECT_FLOAT_EQ(match->m_plan.yaw, chosen.yaw);
    EXPECT_FLOAT_EQ(match->m_plan.power, chosen.power);
    EXPECT_GT(chosen.power, 0.0f) << "the break is struck firmly";
    EXPECT_FLOAT_EQ(table.GetBall(0).position.x, kHeadString) << "the CPU's own break spot";
    ASSERT_LT(PlayUntilShots(1, 40000), 40000) << "the CPU's shot is played without a pad";
    EXPECT_FLOAT_EQ(table.Shot.power, chosen.power) << "the table struck the CPU's power";
    EXPECT_FLOAT_EQ(table.Shot.yaw, chosen.yaw) << "along the CPU's direction";
    EXPECT_EQ(match->m_rules.playerStats[1].shots, 1u);
}

TEST_F(BilliardMatchTurns, ACpuWithTheBallInHandPlacesItWhereItsPlacementChose) {
    StartGame(0, 1);
    while (!cpu.IsIdle()) Frame(0, 0.0f);
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlan)) Frame(0, 0.0f);
    // A foul left the cue ball in hand off the break: the CPU searches its grid for a spot.
    StartGame(0, 1);
    match->m_rules.shotFlags = BallInHand;
    match->m_rules.rackFirstShot = 0;
    table.GetBall(0).Set(CBilliardBall::kPocketed);
    match->BeginTurn();
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement));
    int32_t frames = 0;
    while (match->IsInState(&CBilliardTaskMatch::WaitCpuPlacement) && frames++ < 2000) Frame(0, 0.0f);
    ASSERT_LT(frames, 2000);
    EXPECT_FLOAT_EQ(table.GetBall(0).position.x, cpu.m_placeX);
    EXPECT_FLOAT_EQ(table.GetBall(0).position.z, cpu.m_placeZ);
    EXPECT_TRUE(table.IsBallOnTable(0));
}

TEST_F(BilliardMatchTurns, TheEndOfTheGameLeavesTheMatchIdleWithItsOutcome) {
    StartGame(0, 0);
    // The nine goes down on a legal shot: the shooter wins.
    BilliardShotFacts facts;
    for (uint32_t b = 0; b < 10; ++b) facts.inPlayAtStart[b] = true;
    facts.pocketed[9] = true;
    facts.pocketOrder[facts.pocketOrderCount++] = 9;
    facts.firstContact = 1;
    facts.cueTouched = 1u << 1;
    facts.anyCushion = true;
    match->m_rules.shotFlags = 0;
    match->m_rules.rackFirstShot = 0;
    match->JudgeShot(facts, {});
    ASSERT_NE(match->m_rules.gameFlags & GameOver, 0);
    match->EndGame();
    EXPECT_TRUE(match->IsIdle());
    EXPECT_EQ(match->m_outcome.noWinner, 0);
    EXPECT_EQ(match->m_outcome.winner, 0);
}

}  // namespace
