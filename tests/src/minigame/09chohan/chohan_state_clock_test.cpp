#include <gtest/gtest.h>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/msg/scenario_state.h"

using namespace NameChohan;

namespace {

// One frame as the game object runs it: take up the state, run the handler, advance the clock.
template <typename Handler>
void RunChohanFrame(CChohanGame& g, float step, bool talkIdle, Handler handler) {
    if (g.BeginStateFrame(talkIdle)) {
        handler();
        g.EndStateFrame();
    }
    g.AdvanceTimer(step);
}

}  // namespace

TEST(ChohanStateClock, TimerPassesEachFrameCountOnceAtEitherStep) {
    for (float step : {1.0f, 2.0f}) {
        CChohanGame g;
        g.ForceState(5);
        g.EndStateFrame();
        int32_t passes[301] = {};
        for (int32_t frame = 0; frame < 200; ++frame) {
            RunChohanFrame(g, step, true, [&] {
                for (int32_t t = 1; t <= 300; ++t)
                    if (g.TimerPasses(t)) ++passes[t];
            });
        }
        for (int32_t t = 1; t <= 300; ++t) {
            if (t <= static_cast<int32_t>(199 * step)) {
                EXPECT_EQ(passes[t], 1) << step << " " << t;
            }
        }
        EXPECT_EQ(g.timer, static_cast<int32_t>(200 * step));
    }
}

TEST(ChohanStateClock, EntryWaitsForTransitionTimeAndIdleTalk) {
    CChohanGame g;
    g.ForceState(3);
    g.EndStateFrame();
    for (int32_t i = 0; i < 10; ++i) g.AdvanceTimer(1.0f);
    g.ChangeState(4, 5);  // leave five frames from now
    int32_t entries = 0;
    int32_t handled = 0;
    for (int32_t frame = 0; frame < 12; ++frame) {
        const bool talkIdle = frame >= 8;
        RunChohanFrame(g, 1.0f, talkIdle, [&] {
            ++handled;
            if (g.entry) {
                ++entries;
                EXPECT_EQ(g.timer, 0);  // the state starts its own count at 0
                EXPECT_EQ(frame, 8);
            }
        });
        EXPECT_EQ(g.state, 4);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(handled, 4);
    EXPECT_EQ(g.timer, 4);
}

TEST(ChohanStateClock, ForcedStateSkipsItsEntryAndTheTimerSaturates) {
    CChohanGame g;
    g.ForceState(5);
    g.EndStateFrame();
    g.timerAccumulator = kTimerCap - 1.0f;
    for (int32_t i = 0; i < 4; ++i) g.AdvanceTimer(2.0f);
    EXPECT_EQ(g.timer, 10000000);

    CChohanGame h;
    h.entry = 0;
    h.ForceState(14);
    bool entered = false;
    RunChohanFrame(h, 1.0f, false, [&] { entered = h.entry != 0; });
    EXPECT_FALSE(entered);  // a forced state runs at once, talk or not, without its entry part
    EXPECT_EQ(h.state, 14);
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
