// The number picker: the winning number of a round, chosen before the ball is released. A Mersenne Twister
// with five outcome patterns taken in turn for four to six rounds each (uniform, near the last number, away
// from it, zero-heavy, double-zero-heavy), so that streaks happen more often than chance alone would give.
// The scene's option bytes steer it: patterns on or off, and a forced colour or zero for one pick.
#pragma once

#include <cstdint>

#include "src/mission/mt_random.h"

namespace mng_roulette {

// What forcedOutcome asks for.
constexpr uint8_t kRouletteForceBlack = 1;
constexpr uint8_t kRouletteForceRed = 2;
constexpr uint8_t kRouletteForceZero = 3;

class CRouletteNumberPicker : public CMtRandom {
public:
    using Pattern = int32_t (CRouletteNumberPicker::*)();
    static constexpr int32_t kPatterns = 5;

    CRouletteNumberPicker();

    // The winning number 0-37 (37 is 00).
    int32_t Pick();

    void ChangePattern();
    int32_t PickUniform();
    int32_t PickNearLast();
    int32_t PickAwayFromLast();
    int32_t PickZeroHeavy();
    int32_t PickDoubleZeroHeavy();

    int32_t patternIndex = 0;
    int32_t runsLeft = 0;
    Pattern pattern = nullptr;
    int32_t lastNumber = 0;

private:
    int32_t PickOffset(bool nearFirst);
};

}  // namespace mng_roulette
