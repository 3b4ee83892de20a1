#include <gtest/gtest.h>

#include "src/minigame/09chohan/chohan_game.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "src/msg/scenario_state.h"

using namespace NameChohan;

namespace {

using chohan_test::ChohanVisit;

// States 19 and 20 have no handler: the frame update's clock and entry rule run alone in them.
constexpr int32_t kIdleState = 19;
constexpr int32_t kOtherIdleState = 20;

class ChohanStateClock : public ChohanVisit {
protected:
    CChohanGame* Ready() {
        Frame();
        CChohanGame* g = Game();
        EXPECT_NE(g, nullptr);
        return g;
    }
};

}  // namespace

TEST_F(ChohanStateClock, TimerPassesEachFrameCountOnceAtEitherStep) {
    for (float step : {1.0f, 2.0f}) {
        manager.m_globalTimeScale = step;
        CChohanGame* g = Ready();
        ASSERT_NE(g, nullptr);
        g->ForceState(kIdleState);
        g->EndStateFrame();
        int32_t passes[401] = {};
        for (int32_t frame = 0; frame < 200; ++frame) {
            Frame();
            for (int32_t t = 1; t <= 400; ++t)
                if (g->TimerPasses(t)) ++passes[t];
        }
        for (int32_t t = 1; t <= static_cast<int32_t>(200 * step); ++t) EXPECT_EQ(passes[t], 1) << step << " " << t;
        EXPECT_EQ(g->timer, static_cast<int32_t>(200 * step));
        manager.m_globalTimeScale = 1.0f;
    }
}

TEST_F(ChohanStateClock, EntryWaitsForTransitionTimeAndIdleTalk) {
    // The talk slot counts to 10 before it is idle; the transition is asked for 5 frames ahead.
    struct Case { int32_t talkCounter; int32_t entryFrame; };
    constexpr Case kCases[] = {{9, 5}, {0, 9}};
    for (const Case& c : kCases) {
        CChohanGame* g = Ready();
        ASSERT_NE(g, nullptr);
        g->ForceState(kIdleState);
        g->EndStateFrame();
        for (int32_t i = 0; i < 10; ++i) Frame();
        g->ChangeState(kOtherIdleState, 5);
        g->talk.counter = c.talkCounter;
        int32_t entered = -1;
        for (int32_t frame = 0; frame < 12; ++frame) {
            Frame();
            EXPECT_EQ(g->state, kOtherIdleState);
            if (entered < 0 && g->entry == 0) {
                entered = frame;
                EXPECT_EQ(g->timer, 1);  // the state starts its own count at 0 on its entry frame
            }
        }
        EXPECT_EQ(entered, c.entryFrame) << c.talkCounter;
    }
}

TEST_F(ChohanStateClock, ForcedStateSkipsItsEntryAndTheTimerSaturates) {
    CChohanGame* g = Ready();
    ASSERT_NE(g, nullptr);
    g->ForceState(kIdleState);
    g->EndStateFrame();
    g->timerAccumulator = kTimerCap - 1.0f;
    manager.m_globalTimeScale = 2.0f;
    for (int32_t i = 0; i < 4; ++i) Frame();
    manager.m_globalTimeScale = 1.0f;
    EXPECT_EQ(g->timer, 10000000);

    // The hint state forced with its talk still busy runs at once and shows no hint of its own.
    g->entry = 0;
    g->ForceState(kStateHint);
    g->talk.counter = 0;
    Frame();
    EXPECT_EQ(g->state, kStateHint);
    EXPECT_EQ(g->hintShown, 0);
    EXPECT_NE(g->camera->lastShot, ChohanShot::Hint);
    EXPECT_EQ(g->timer, 1);
}

TEST(ChohanIntro, FirstVisitIsShorterAndExplains) {
    CScenarioState::SetNamedFlag(kFlagFirstExplanation, 0);
    EXPECT_EQ(CChohanGame::IntroFrames(), 100);
    EXPECT_EQ(CChohanGame::IntroNextState(), kStateFirstExplanation);
    CScenarioState::SetNamedFlag(kFlagFirstExplanation, 1);
    EXPECT_EQ(CChohanGame::IntroFrames(), 140);
    EXPECT_EQ(CChohanGame::IntroNextState(), kStateGreeting);
    CScenarioState::SetNamedFlag(kFlagFirstExplanation, 0);
}
