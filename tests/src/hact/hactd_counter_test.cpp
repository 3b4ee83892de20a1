/*
 * Runs the heat-action counter frame by frame against a fake player and checks its states, timing,
 * heat gains and layout. A counter that finds the gauge short asks for button prompts in state 5,
 * and one that finds it full goes on to the final press in state 8; a failure passes through state
 * 7, and both outcomes end in state 9. The action manager, the difficulty, the random state and
 * the player slot are globals, so the fixture sets them up for each test.
 */
#include "src/hact/hact_counter.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/hud/gauge.h"
#include "src/wanderer/random15.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class HactdHeatFighter : public Fighter {
public:
    float heat = 0.0f;
    int32_t added = 0;
    int32_t adds = 0;
    float GetHeat() const override { return heat; }
    // Adds without an upper limit and keeps the sum apart from the number of calls, so a test can
    // tell one addition from several. The heat rises as well, because GetHeat reports it back to
    // the counter.
    int32_t AddHeat(int32_t n) override {
        added += n;
        ++adds;
        heat += static_cast<float>(n);
        return n;
    }
};

class HactdCounter : public HactdInputTest {
protected:
    void SetUp() override {
        HactdInputTest::SetUp();
        m_actions = new CActionManager();
        g_pActionManager = m_actions;
        m_actions->m_framesPerSecond = 60;
        HeatModeLevel = kHeatModeLevelDefault;
        g_gameDifficultyStandIn = 1;
        // A fixed random state makes each test start from the same sequence, whatever ran before
        // it.
        g_Random15State = 0;
    }
    void TearDown() override {
        m_slots.Reset();
        // The actions are destroyed while their manager still exists, and the global is cleared
        // after the delete so that it doesn't keep pointing at freed memory.
        m_actions->DestroyAll();
        delete m_actions;
        g_pActionManager = nullptr;
        g_gameDifficultyStandIn = 1;
        HactdInputTest::TearDown();
    }
    // Returns null when the action can't be created or has another type, so callers assert on it
    // first. A press count of 0 selects the counter's default of 4.
    CActionHActCounter* NewCounter(int32_t presses, int32_t explain) {
        auto* c = dynamic_cast<CActionHActCounter*>(CreateAction(kHActCounterActionId, nullptr));
        if (c == nullptr) return nullptr;
        HActEffectDefFields d;
        d.type = 31;
        d.set1 = 0x1, d.clear1 = 0x10, d.set2 = 0x2, d.clear2 = 0x20;
        d.params[1] = 2;                       // lead-in: 2 heat-action frames
        d.params[2] = uint32_t(presses);       // presses to fill the gauge
        d.params[3] = 10;                      // prompt time
        c->StartCounter(d, explain);
        zelk_test::CseProjects::Pump();  // its layout arrives
        return c;
    }
    // One frame: the pad (pressing the counter's expected button when `answer` is set and its window is
    // open, another button when `wrong`), then the counter.
    void Frame(CActionHActCounter* c, bool answer = false, bool wrong = false) {
        uint32_t press = 0;
        if (c->input.state == HActButtonInput::kWindowOpen && c->input.frame + 1 >= c->input.leadIn) {
            // The mask keeps the index within 0 to 3.
            const uint32_t right = kHActButtonBits[c->input.button & 3];
            if (answer) press = right;
            // Uses 0x2 as the wrong button unless that is the right one, and then 0x1. If both
            // flags are set, the wrong press replaces the right one.
            if (wrong) press = right == 0x2 ? 0x1 : 0x2;
        }
        LayoutFrame();
        PadFrame(press);
        c->Update();
    }
    // Updates until the counter's current state is `state`; the updates run (-1 when not reached).
    int UntilState(CActionHActCounter* c, int32_t state, int limit = 400) {
        // Runs at least one frame even when the counter is already in the wanted state, and
        // presses nothing on the way. Since i starts at 1, the result is the number of updates
        // run.
        for (int i = 1; i <= limit; ++i) {
            Frame(c);
            if (c->currentState == state) return i;
        }
        return -1;
    }

    CActionManager* m_actions = nullptr;
    zelk_test::TestFighterSlots m_slots;
};

TEST_F(HactdCounter, AFullGaugeSkipsThePromptsAndWaitsHalfASecond) {
    struct Case {
        int32_t fps;
        int updatesToFinalPress;
    };
    // Update 1 starts (state 0), 2 shows the layout (state 2), then the half-second wait of state 3 counts
    // its frames down, state 4 sees the full gauge and state 6 starts the final press.
    const Case cases[] = {{60, 1 + 1 + 30 + 1 + 1}, {30, 1 + 1 + 15 + 1 + 1}};
    for (const Case& k : cases) {
        // The wait is half a second, not a fixed number of frames: 30 frames at 60 per second and
        // 15 at 30, which gives 34 and 19 updates in all.
        m_actions->m_framesPerSecond = k.fps;
        HactdHeatFighter player;
        player.heat = 7000.0f;
        m_slots.SetPlayer(&player);
        CActionHActCounter* c = NewCounter(0, 0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(UntilState(c, 6), k.updatesToFinalPress) << k.fps;
        EXPECT_EQ(player.adds, 0);
        EXPECT_EQ(c->input.button, kHActCounterFinalButton);
        Frame(c);
        EXPECT_EQ(c->currentState, 8);
        // The slot points at a player that lives only for this pass of the loop, so it is emptied
        // before that player goes out of scope.
        m_slots.Reset();
        c->DestroyNow();
    }
}

TEST_F(HactdCounter, EachGaugePromptAddsTheLevelOverThePresses) {
    struct Case {
        int32_t presses, explain, difficulty;
        int32_t perSuccess;
    };
    // The extra 1 makes up for the fraction cut off by the division: 4 * 1701 = 6804 and 3 * 2267
    // = 6801, both just past 6800. Doubling comes after the 1 is added, as 2 * 1701 = 3402;
    // doubling before it would give 3401.
    const Case cases[] = {
        {0, 0, 1, 1701},   // 0 means 4: int(6800 / 4) + 1
        {0, 1, 1, 3402},   // doubled when the rule was explained
        {0, 0, 0, 3402},   // and on the easiest difficulty
        {3, 0, 2, 2267},   // int(6800 / 3) + 1
    };
    for (const Case& k : cases) {
        g_gameDifficultyStandIn = uint8_t(k.difficulty);
        HactdHeatFighter player;
        m_slots.SetPlayer(&player);
        CActionHActCounter* c = NewCounter(k.presses, k.explain);
        ASSERT_NE(c, nullptr);
        ASSERT_GT(UntilState(c, 5), 0);
        // Answer the first prompt; its heat is added once even though the prompt stays decided.
        for (int i = 0; i < 60 && player.adds == 0; ++i) Frame(c, true);
        EXPECT_EQ(player.added, k.perSuccess) << k.presses << " " << k.explain << " " << k.difficulty;
        for (int i = 0; i < 5; ++i) Frame(c);
        EXPECT_EQ(player.adds, 1);
        m_slots.Reset();
        c->DestroyNow();
    }
}

TEST_F(HactdCounter, AWrongPressInAGaugePromptOrTheFinalPressFails) {
    for (const bool full : {false, true}) {
        HactdHeatFighter player;
        player.heat = full ? 7000.0f : 0.0f;
        m_slots.SetPlayer(&player);
        CActionHActCounter* c = NewCounter(0, 0);
        ASSERT_NE(c, nullptr);
        // An empty gauge leads to a gauge prompt in state 5, a full one straight to the final
        // press in state 8. Both must fail the same way.
        ASSERT_GT(UntilState(c, full ? 8 : 5), 0);
        int i = 0;
        for (; i < 60 && c->currentState != 7; ++i) Frame(c, false, true);
        EXPECT_EQ(c->currentState, 7) << full;
        Frame(c);
        EXPECT_EQ(c->currentState, 9);
        Frame(c);
        ASSERT_NE(c->layout->GetObj(0), nullptr);
        EXPECT_EQ(c->layout->GetObj(0)->m_animIndex, 3);
        EXPECT_EQ(player.adds, 0);
        m_slots.Reset();
        c->DestroyNow();
    }
}

TEST_F(HactdCounter, TheFinalPressShowsTheSuccessLayout) {
    HactdHeatFighter player;
    player.heat = 7000.0f;
    m_slots.SetPlayer(&player);
    CActionHActCounter* c = NewCounter(0, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(UntilState(c, 8), 0);
    // Success goes from state 8 directly to 9, without the state 7 that a failure passes through.
    // The loop stops at the first state other than 8, so a detour would fail the next check.
    for (int i = 0; i < 60 && c->currentState == 8; ++i) Frame(c, true);
    EXPECT_EQ(c->currentState, 9);
    EXPECT_EQ(c->input.result, HActButtonInput::kSuccess);
    EXPECT_FALSE(c->layout->GetObj(1)->IsHidden());
    c->DestroyNow();
}

}  // namespace
