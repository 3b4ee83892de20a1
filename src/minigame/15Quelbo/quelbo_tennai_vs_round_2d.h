// The round introduction: the round number, the outcomes and scores so far and the target.
// Minimal for now: its layout is not built yet; it is ready at once and finishes as soon as it starts.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CQuizTennaiVsRound2D {
public:
    CQuizTennaiVsRound2D() = default;
    explicit CQuizTennaiVsRound2D(const int32_t kinds[3]) {
        for (int32_t r = 0; r < 3; ++r) Kinds[r] = kinds[r];
    }
    void SetRound(int32_t round) { Round = round; }
    void SetRoundOutcome(int32_t round, int32_t result) { Outcomes[round % 3] = result; }
    void SetRoundScore(int32_t contestant, int32_t round, int32_t score) { Scores[contestant & 1][round % 3] = score; }
    void SetTarget(int32_t target) { Target = target; }
    bool IsReady() const { return true; }
    void Update() {}
    void Start() { Started = true; }
    bool IsFinished() const { return Started; }
    bool Started = false;
    int32_t Kinds[3] = {-1, -1, -1};
    int32_t Round = -1;
    int32_t Outcomes[3] = {3, 3, 3};
    int32_t Scores[2][3] = {};
    int32_t Target = 0;
};

}  // namespace mng_quelbo
