/*
 * Answers whether the visit may be paused, carries a gain goal in roundFlags from ReadStoryGoal to
 * RecordStoryGoal, and picks a payout rate from the play count and scenario flags.
 */
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/msg/scenario_state.h"

using namespace tintiro;

int32_t CTintiroManager::GetPauseAnswer() const {
    return state == kStateBetting || state == kStateGoOnOrLeave ? kPauseBlocked : kPauseAllowed;
}

void CTintiroManager::ReadStoryGoal() {
    // Both bits go first so that an earlier goal cannot linger; if both flags are set, 500 wins.
    roundFlags &= ~(kRoundGoal500 | kRoundGoal1000);
    if (CScenarioState::TestNamedFlag(kFlagAskGain500, 1)) roundFlags |= kRoundGoal500;
    else if (CScenarioState::TestNamedFlag(kFlagAskGain1000, 1)) roundFlags |= kRoundGoal1000;
}

void CTintiroManager::RecordStoryGoal(int32_t holdings) const {
    int32_t goal = 0;
    if (roundFlags & kRoundGoal500) goal = 500;
    else if (roundFlags & kRoundGoal1000) goal = 1000;
    if (goal == 0) return;
    // Compared as a difference in 64 bits so that no holdings can wrap the gain.
    const int64_t gain = static_cast<int64_t>(holdings) - holdingsAtStart;
    // Reaching the goal exactly counts: 1500 held after starting with 1000 meets a goal of 500.
    CScenarioState::SetNamedFlag(gain >= goal ? kFlagGoalMet : kFlagGoalNotMet, 1);
}

float CTintiroManager::ChoosePayoutRate(int32_t playCount) {
    // Each later rule that holds overrides the earlier value.
    float rate = 1.0f;
    if (playCount > 8) rate = 2.5f;
    if (CScenarioState::TestNamedFlag(28, 1) && playCount > 13) rate = 4.0f;
    if (CScenarioState::TestNamedFlag(36, 1) && playCount > 13) rate = 5.0f;
    // With flag 2, 4 plays give 2.5, 9 give 4.0 and 14 give 5.0.
    if (CScenarioState::TestNamedFlag(2, 1)) {
        if (playCount > 3) rate = 2.5f;
        if (playCount > 8) rate = 4.0f;
        if (playCount > 13) rate = 5.0f;
    }
    return rate;
}
