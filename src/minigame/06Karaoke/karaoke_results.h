// The sums behind the screens after a song: the five judges' share of the score, the grade shares of the
// result sheet and its rank-up sign.
#pragma once

#include <cstdint>

namespace mng_karaoke {

constexpr int32_t kKaraokeJudges = 5;
constexpr int32_t kKaraokeJudgeMax = 200;

// Splits a score (taken as 0-1000) into five judge scores of 0-200 in steps of 10; a remainder below 10 is
// dropped. Above 50 points left a judge takes its 10 only when the shared generator's draw has bit 3 set.
void KaraokeSplitScore(int32_t score, int32_t judgeScore[kKaraokeJudges]);

// The percentages of grades 4, 3, 2 and 1 among the notes judged (all 0 when none was); a grade that occurred
// shows at least 1, and the miss share takes what rounding left short of 100.
void KaraokeGradeShares(const int32_t counts[4], int32_t notes, int32_t shares[4]);

// The rank 0-4 of a score (the first of 900, 850, 750, 650 and 0 it reaches).
int32_t KaraokeRankOf(int32_t score);
// The score reached a rank threshold (650, 750, 850 or 900) that the old best was below.
bool KaraokeRankUp(int32_t score, int32_t oldBest);

}  // namespace mng_karaoke
