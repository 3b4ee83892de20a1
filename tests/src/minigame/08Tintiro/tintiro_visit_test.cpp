/*
 * Checks three decisions of the table manager: when a pause is refused, whether the asked gain was
 * reached, and which payout rate applies. The last two read named scenario flags, which outlive a
 * single case, so every case starts by clearing them and each test clears them again at its end.
 */
#include <gtest/gtest.h>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/msg/scenario_state.h"

using namespace tintiro;

namespace {

// A flag used in a new case has to be listed here too, or it stays set for the cases after it.
void ClearVisitFlags() {
    for (int32_t f : {kFlagAskGain500, kFlagAskGain1000, kFlagGoalMet, kFlagGoalNotMet, 2, 28, 36})
        CScenarioState::SetNamedFlag(f, 0);
}

}  // namespace

TEST(TintiroPause, RefusedOnlyAtTheBetAndTheGoOnChoice) {
    for (int32_t state = 0; state <= 36; ++state) {
        CTintiroManager m;
        m.state = state;
        const bool blocked = m.GetPauseAnswer() == CTintiroManager::kPauseBlocked;
        EXPECT_EQ(blocked, state == 8 || state == 26) << state;
    }
}

TEST(TintiroStoryGoal, MetByExactlyTheAskedGain) {
    struct Case { int32_t ask; int32_t start, now; int32_t wantFlag; };
    // In the widest case the gain is 4294967294, which would wrap to -2 in 32 bits and count as
    // not met.
    constexpr Case kCases[] = {
        {kFlagAskGain500, 1000, 1500, kFlagGoalMet},    {kFlagAskGain500, 1000, 1499, kFlagGoalNotMet},
        {kFlagAskGain500, 1000, 200, kFlagGoalNotMet},  {kFlagAskGain1000, 0, 1000, kFlagGoalMet},
        {kFlagAskGain1000, 0, 999, kFlagGoalNotMet},    {kFlagAskGain1000, 500, 600, kFlagGoalNotMet},
        {kFlagAskGain500, -2147483647, 2147483647, kFlagGoalMet},  // no wrap of the gain
        {0, 0, 5000, 0},  // a visit that serves no goal answers nothing
    };
    for (const Case& c : kCases) {
        ClearVisitFlags();
        if (c.ask != 0) CScenarioState::SetNamedFlag(c.ask, 1);
        CTintiroManager m;
        m.ReadStoryGoal();
        m.holdingsAtStart = c.start;
        m.RecordStoryGoal(c.now);
        // A wantFlag of 0 matches neither answer, so both must then be clear; otherwise the other
        // answer must stay unset.
        for (int32_t f : {kFlagGoalMet, kFlagGoalNotMet})
            EXPECT_EQ(CScenarioState::TestNamedFlag(f, 1), f == c.wantFlag ? 1 : 0) << c.ask << " " << c.now;
    }
    // With both asks set, the gain of 500 is the one served.
    ClearVisitFlags();
    CScenarioState::SetNamedFlag(kFlagAskGain500, 1);
    CScenarioState::SetNamedFlag(kFlagAskGain1000, 1);
    CTintiroManager m;
    m.ReadStoryGoal();
    EXPECT_EQ(m.roundFlags & (kRoundGoal500 | kRoundGoal1000), kRoundGoal500);
    ClearVisitFlags();
}

TEST(TintiroPayoutRate, RisesWithVisitsAsTheStoryAllows) {
    struct Case { int32_t flag; int32_t count; float want; };
    // Counts sit on both sides of a step: with no flag, 8 still pays 1.0 and 9 pays 2.5.
    constexpr Case kCases[] = {
        {0, 0, 1.0f},  {0, 8, 1.0f},  {0, 9, 2.5f},  {0, 14, 2.5f}, {0, 999, 2.5f},
        {28, 13, 2.5f}, {28, 14, 4.0f}, {36, 13, 2.5f}, {36, 14, 5.0f},
        {2, 3, 1.0f},  {2, 4, 2.5f},  {2, 9, 4.0f},  {2, 14, 5.0f},
    };
    for (const Case& c : kCases) {
        ClearVisitFlags();
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        EXPECT_FLOAT_EQ(CTintiroManager::ChoosePayoutRate(c.count), c.want) << c.flag << " " << c.count;
    }
    ClearVisitFlags();
}
