// The match's own tasks as the scene runs them: the next-ball panel the match steps itself, the two balls of
// the lag, and the replay caption at the end of a replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_replay.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_layouts.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace mng_billiard;

// A scene with its screens built and a match over a real table, run frame by frame through the task list.
class BilliardMatchTasks : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        savedFont = g_pFont;
        if (g_pFont == nullptr) {
            font = std::make_unique<CFont>();
            g_pFont = font.get();
        }
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::billiard_screen_projects());
        scene = std::make_unique<CBilliardScene>(0);
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(scene->m_screens->AreProjectsReady());
        scene->m_screens->SetupScreens();
        model = std::make_unique<CBilliardModel>(0);
        table = new CBilliardTaskTable;
        table->Attach(model.get(), scene->m_tasks);
        ASSERT_TRUE(scene->m_tasks->Add(table));
        cpu = new CBilliardTaskCpu(table);
        ASSERT_TRUE(scene->m_tasks->Add(cpu));
        match = new CBilliardTaskMatch(table, cpu);
        ASSERT_TRUE(scene->m_tasks->Add(match));
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskPlayVoice));
        cameraView = std::make_unique<CBilliardCamera>();
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskCamera(cameraView.get())));
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskLive));
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskInput));
    }
    void TearDown() override {
        scene.reset();
        layouts.reset();
        g_pFont = savedFont;
        BilliardHallTest::TearDown();
    }
    void Frame() {
        scene->m_tasks->Update();
        scene->m_tasks->PostUpdate();
        scene->m_tasks->LateUpdate();
    }
    template <class Pred>
    bool RunUntil(Pred pred, int32_t limit) {
        for (int32_t f = 0; f < limit; ++f) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    // The next ball the panel shows for a player (its number node's frame is the ball - 1), -1 for none.
    float NextBallShown(const CBilliardCSEScene& panel, uint32_t node) const {
        const CSENodeRecord* r = panel.GetObj()->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 && (r->flags & kCseNodeForcedHidden) == 0 ? r->frame + 1.0f
                                                                                                          : -1.0f;
    }
    BilliardMatchSettings& Settings() { return scene->m_matchSettings; }

    std::unique_ptr<CFont> font;
    CFont* savedFont = nullptr;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    std::unique_ptr<CBilliardScene> scene;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardCamera> cameraView;
    CBilliardTaskTable* table = nullptr;
    CBilliardTaskCpu* cpu = nullptr;
    CBilliardTaskMatch* match = nullptr;
};

// The match runs the next-ball task itself, outside the task list: the panel still steps one ball at a time,
// holding each for its wait, and a changed list starts again from its first ball.
TEST_F(BilliardMatchTasks, TheNextBallPanelStepsOneLegalBallPerWaitWhileTheMatchRuns) {
    Settings().versus = 1;
    Settings().isCpu[0] = 0;  // the human breaker waits with the cue ball in hand: no new lists are fed
    Settings().isCpu[1] = 1;
    match->Start(1, 0, 0);  // rotation
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::HumanPlacement); }, 3000));
    const CBilliardCSEManager::CRotationBall& panel = scene->m_screens->m_rotationBall;
    CBallNumberIterator list;
    for (uint32_t b : {3u, 5u, 7u}) list.Add(b);
    // The rotation panel has one next ball for both players: both rows get the list.
    match->m_nextBall.Feed(0, list);
    match->m_nextBall.Feed(1, list);
    // Each change of the shown ball and the frame it came on, from the new list's first ball (the panel's
    // running wait ends first).
    std::vector<float> balls;
    std::vector<int32_t> frames;
    for (int32_t f = 0; f < 400 && balls.size() < 6; ++f) {
        Frame();
        const float shown = NextBallShown(panel, 0xa0002);
        if (balls.empty() && shown != 3.0f) continue;
        if (balls.empty() || balls.back() != shown) {
            balls.push_back(shown);
            frames.push_back(f);
        }
    }
    ASSERT_TRUE(match->IsInState(&CBilliardTaskMatch::HumanPlacement));
    ASSERT_EQ(balls, (std::vector<float>{3, 5, 7, 3, 5, 7})) << "one ball per wait, then round again";
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], 31) << "each ball is shown, then held through its 30-frame wait";

    CBallNumberIterator other;
    for (uint32_t b : {7u, 5u}) other.Add(b);
    match->m_nextBall.Feed(0, other);
    match->m_nextBall.Feed(1, other);
    for (int32_t f = 0; f < 31; ++f) Frame();  // the running wait ends first
    EXPECT_EQ(NextBallShown(panel, 0xa0002), 7.0f) << "a changed list starts again with its first ball";
}

// Each lag ball is struck by its own shot: the second ball leaves its spot like the first.
TEST_F(BilliardMatchTasks, BothLagBallsAreStruckAndRollDownTheTable) {
    Settings().isCpu[0] = Settings().isCpu[1] = 1;
    match->Start(0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitFirst); }, 20000));
    const float firstStart = table->GetBall(0).position.x;
    const float secondStart = table->GetBall(1).position.x;
    float firstFarthest = firstStart, secondFarthest = secondStart;
    ASSERT_TRUE(RunUntil(
        [&] {
            firstFarthest = std::fmax(firstFarthest, table->GetBall(0).position.x);
            return match->IsInState(&CBilliardTaskMatch::LagWaitSecond);
        },
        20000));
    EXPECT_GT(firstFarthest - firstStart, 0.5f) << "the first ball went down the table";
    EXPECT_EQ(table->GetBall(1).position.x, secondStart) << "the second ball waits for its own shot";
    ASSERT_TRUE(RunUntil(
        [&] {
            secondFarthest = std::fmax(secondFarthest, table->GetBall(1).position.x);
            return !match->IsInState(&CBilliardTaskMatch::LagWaitSecond);
        },
        20000));
    EXPECT_GT(secondFarthest - secondStart, 0.5f) << "the second ball was struck and went down the table too";
    EXPECT_GT(match->m_lagBalls[1].cushionContacts, 0) << "and met the foot cushion";
}

// 120 frames after the first lag shot the second is set up. A CPU strikes at once and both balls roll on
// together, each keeping its own marks; a human's stroke waits until the first ball rests.
TEST_F(BilliardMatchTasks, TheSecondLagShotFollows120FramesAfterTheFirst) {
    struct Case {
        uint8_t secondIsCpu;
        CBilliardTaskMatch::Handler setUp;  // the state the second shot's set-up leads to
        bool firstStillRolling;
    };
    const Case cases[] = {
        {1, &CBilliardTaskMatch::LagWaitSecond, true},
        {0, &CBilliardTaskMatch::LagWaitAim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second player CPU " << int(c.secondIsCpu));
        Settings().isCpu[0] = 1;
        Settings().isCpu[1] = c.secondIsCpu;
        match->Start(0, 1, 0);
        ASSERT_TRUE(RunUntil([&] { return match->IsInState(&CBilliardTaskMatch::LagWaitFirst); }, 20000));
        const float secondStart = table->GetBall(1).position.x;
        int32_t frames = 0;
        while (!match->IsInState(c.setUp) && frames < 20000) {
            Frame();
            ++frames;
        }
        ASSERT_TRUE(match->IsInState(c.setUp));
        const CBilliardBall& first = table->GetBall(0);
        EXPECT_EQ(!first.IsSettled(), c.firstStillRolling);
        if (!c.firstStillRolling) {
            EXPECT_GT(frames, 120);
            continue;
        }
        EXPECT_EQ(frames, 121) << "120 frames of waiting, then the set-up";
        // Both balls are stepped from here on: the second leaves its spot while the first still rolls.
        const float firstAt = first.position.x;
        bool together = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                together |= !table->GetBall(0).IsSettled() && table->GetBall(1).position.x != secondStart;
                return !match->IsInState(&CBilliardTaskMatch::LagWaitSecond);
            },
            20000));
        EXPECT_NE(table->GetBall(0).position.x, firstAt) << "the first ball rolled on";
        EXPECT_TRUE(together) << "both balls rolled at once";
        EXPECT_GT(match->m_lagBalls[0].cushionContacts, 0) << "the first ball's cushion mark outlives the second shot";
        EXPECT_GT(match->m_lagBalls[1].cushionContacts, 0);
    }
}

// A recorded shot on the snapshot table: balls 0-9 in play, ball `ball` drops into pocket 2 on frame `drop`.
void RecordDropShot(CBilliardTaskReplay& replay, CBilliardTaskTable& table, uint32_t ball, uint32_t drop) {
    table.m_state = BilliardTableSnapshot{};
    for (uint32_t b = 0; b <= 9; ++b) table.m_state.inPlay[b] = true;
    replay.StartRecording(&BilliardRuleSets[0]);
    for (uint32_t f = 1; f <= drop + 10; ++f) {
        table.m_state.frame = f;
        if (f == drop) {
            table.m_state.pocketed[ball] = true;
            table.m_state.pocket[ball] = 2;
        }
        replay.Update();
    }
    replay.StopRecording();
}

// The end of a replay, played out or skipped, lets the caption leave rather than vanish at once.
TEST_F(BilliardMatchTasks, TheReplayCaptionLeavesWhenTheReplayEnds) {
    CBilliardTaskReplay* replay = match->m_replay;  // the match's own
    ASSERT_NE(replay, nullptr);
    const CBilliardCSEManager::CReplay& caption = scene->m_screens->m_replay;
    for (const bool skipped : {true, false}) {
        RecordDropShot(*replay, *table, 4, 20);
        replay->Play(0);
        ASSERT_FALSE(replay->IsIdle());
        EXPECT_FALSE(caption.GetObj()->IsHidden()) << "shown while the replay plays";
        if (skipped) {
            replay->Skip();
        } else {
            for (int32_t f = 0; f < 2000 && !replay->IsIdle(); ++f) {
                table->GetBall(replay->m_currentBall).Set(CBilliardBall::kPocketed);
                replay->Update();
            }
        }
        ASSERT_TRUE(replay->IsIdle()) << "skipped " << skipped;
        EXPECT_FALSE(caption.GetObj()->IsHidden()) << "skipped " << skipped;
        EXPECT_EQ(caption.CurrentAnim(), 2) << "the caption plays its leave; skipped " << skipped;
    }
}

}  // namespace
