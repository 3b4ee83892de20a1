// Awards of a darts turn (the named feats counted per player) and the prize wheel of the roulette that
// follows a won game against a hostess.
#pragma once

#include <cstdint>

namespace MGDarts {

class DartsGameRules;

// Award kinds (indices of m_awardCounts).
constexpr int32_t kAwardThreeInTheBlack = 0;
constexpr int32_t kAwardTon80 = 1;
constexpr int32_t kAwardHighTon = 2;
constexpr int32_t kAwardWhiteHorse = 3;
constexpr int32_t kAwardThreeInABed = 4;
constexpr int32_t kAwardHatTrick = 5;
constexpr int32_t kAwardLowTon = 6;
constexpr int32_t kAwardNineMarks = 7;  // 7 to 11: nine down to five cricket marks in one turn
constexpr int32_t kAwardFiveMarks = 11;

// The award movie of each award kind (an index of the award-movie list).
constexpr int32_t kAwardMovieNumbers[12] = {1, 7, 4, 5, 0, 3, 6, 2, 2, 2, 2, 2};

// Counts every award the current player's current turn earns and answers the one to show (-1 none).
int32_t DetectAward(DartsGameRules& game);

// The roulette face and its centre.
constexpr float kRouletteRadius = 0.191f;
constexpr float kRouletteLandingRadius = 0.185f;
constexpr int32_t kRouletteKinds = 3;
constexpr int32_t kPrizeTop = 0;
constexpr int32_t kPrizeNone = 4;
extern const float kRouletteCentreRadius[kRouletteKinds];
// The prize talk of each prize.
extern const uint32_t kPrizeTalkIds[5];

// The prize a dart at (x, y) of the wheel's own frame wins on a wheel of the given kind; prize is what
// stands when the point is off the wheel (the roulette starts it at kPrizeNone).
int32_t RoulettePrizeAt(int32_t kind, float x, float y, int32_t prize = kPrizeNone);
// The 16-bit angle of (x, y) on the wheel (0 at the top, clockwise), as a signed value.
int32_t RouletteAngle(float x, float y);

}  // namespace MGDarts
