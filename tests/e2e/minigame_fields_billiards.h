// The numbers the billiards fields give the hall's states (places in the fields' state lists).
#pragma once

#include <cstdint>

namespace e2e_billiards {

constexpr int64_t kMainOpponentMenu = 2, kMainRuleMenu = 3, kMainWaitMatch = 6, kMainWaitResult = 7;
constexpr int64_t kMatchLagAim = 1, kMatchPlacement = 8, kMatchCpuPlan = 10, kMatchStroke = 11, kMatchShotRolling = 12;
constexpr int64_t kResultStatistics = 1, kResultCelebration = 2, kResultClosingTalk = 3, kResultFade = 4;

// The hall's record: the byte of an opponent holds bit r when the player has beaten him on rule set r, and
// bit r + 4 once a game of rule set r against him has started.
constexpr int64_t kNineBallStarted = 1 << 4, kNineBallWon = 1 << 0;
constexpr int64_t kPlayer = 0, kCpu = 1;
constexpr int64_t kShooterWon = 0;  // the outcome of the game's last shot: the shooter won

}  // namespace e2e_billiards
