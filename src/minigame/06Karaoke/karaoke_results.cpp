// The judges' split of a score and the result sheet's shares.
#include "src/minigame/06Karaoke/karaoke_results.h"

#include <cmath>

#include "src/wanderer/random15.h"

namespace mng_karaoke {

namespace {
constexpr int32_t kResultThresholds[5] = {900, 850, 750, 650, 0};
constexpr int32_t kJudgeStep = 10;
constexpr int32_t kJudgeSureBelow = 50;
}  // namespace

// The first round gives each judge 10 in turn without a draw, so a score of 30 ends as 10, 10, 10,
// 0, 0 and from 50 up no judge stays at 0.
void KaraokeSplitScore(int32_t score, int32_t judgeScore[kKaraokeJudges]) {
    for (int32_t j = 0; j < kKaraokeJudges; ++j) judgeScore[j] = 0;
    int32_t remaining = score < 0 ? 0 : (score > kKaraokeJudges * kKaraokeJudgeMax ? kKaraokeJudges * kKaraokeJudgeMax : score);
    for (int32_t j = 0; j < kKaraokeJudges && remaining >= kJudgeStep; ++j) {
        judgeScore[j] += kJudgeStep;
        remaining -= kJudgeStep;
    }
    // This ends because the score is capped at 1000, the judges' joint maximum: while 10 or more
    // is left, some judge is still below 200. A refused draw or a full judge only passes the turn
    // on.
    while (remaining >= kJudgeStep) {
        for (int32_t j = 0; j < kKaraokeJudges && remaining >= kJudgeStep; ++j) {
            bool give;
            if (remaining > kJudgeSureBelow)
                give = (Random15() & 8) != 0;
            else
                give = true;
            if (give && judgeScore[j] < kKaraokeJudgeMax) {
                judgeScore[j] += kJudgeStep;
                remaining -= kJudgeStep;
            }
        }
    }
}

void KaraokeGradeShares(const int32_t counts[4], int32_t notes, int32_t shares[4]) {
    for (int32_t k = 0; k < 4; ++k) shares[k] = 0;
    if (notes <= 0) return;
    int32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t c = counts[k] < 0 ? 0 : counts[k];
        shares[k] = static_cast<int32_t>(std::floor(static_cast<float>(c) * 100.0f / static_cast<float>(notes) + 0.5f));
        if (c != 0 && shares[k] < 1) shares[k] = 1;
        sum += shares[k];
    }
    // Capping the sum at 100 keeps this from lowering the share. Counts 1, 1, 1, 0 of 3 give 33
    // each and a last share of 1; counts 299, 1, 0, 0 of 300 give 100 and a raised 1, and stay at
    // 101.
    shares[3] += 100 - (sum < 100 ? sum : 100);
}

int32_t KaraokeRankOf(int32_t score) {
    for (int32_t i = 0; i < 5; ++i)
        if (score >= kResultThresholds[i]) return i;
    return 4;
}

bool KaraokeRankUp(int32_t score, int32_t oldBest) {
    // The threshold 0 is left out, so reaching the lowest rank is no rank-up.
    for (int32_t i = 0; i < 4; ++i)
        if (score >= kResultThresholds[i] && oldBest < kResultThresholds[i]) return true;
    return false;
}

}  // namespace mng_karaoke
