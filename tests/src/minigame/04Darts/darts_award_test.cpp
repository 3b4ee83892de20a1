/*
 * Checks which awards an inning of three darts earns and which prize a point on the roulette wheel
 * gives. The award rows fill one inning of a fresh rules object, call DetectAward, and compare
 * both its return value and the counters it raised. The roulette tests turn wheel angles into
 * points and look up their prizes, covering sector borders, the centre, the rim and kinds outside
 * the tables.
 */
#include "src/minigame/04Darts/darts_award.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/minigame/04Darts/darts_rules.h"

using namespace MGDarts;

namespace {

// A dart record as the rules store it; in cricket the multiplier is the marks the dart counted.
DartsThrow AwardDart(int32_t number, int32_t multiplier, int32_t counted = 1) {
    // Number 25 is the bull, and multiplier 2 makes it the inner one. A dart passed with counted 0
    // keeps its number and multiplier but adds nothing to an award.
    DartsThrow t;
    t.number = number;
    t.multiplier = multiplier;
    t.isBull = number == 25 ? 1 : 0;
    t.isInnerBull = number == 25 && multiplier == 2 ? 1 : 0;
    t.counted = counted;
    return t;
}

struct AwardCase {
    const char* what;
    int32_t gameType;
    DartsThrow darts[3];
    // The kind DetectAward returns, or -1 for none. Where several are counted it is the last of
    // the list: three triple 20s raise three counters and show kAwardTon80.
    int32_t shown;
    std::vector<int32_t> counted;  // every kind whose counter goes up by one
};

}  // namespace

// Points are number times multiplier: 60 + 60 + 30 = 150 is still a low ton, and 60 + 40 = 100 is
// none. Three inner bulls would also make 150, yet expect only the bull awards. Cricket adds up
// marks instead, and the kinds run downwards from nine: 3 + 3 + 1 = 7 marks gives kAwardNineMarks
// + 2, six marks + 3, while twelve still gives kAwardNineMarks.
TEST(DartsAward, DetectAwardCountsEveryFeatAndShowsTheLastOne) {
    const DartsThrow inner = AwardDart(25, 2), outer = AwardDart(25, 1);
    const AwardCase cases[] = {
        {"three inner bulls", kGameZeroOne, {inner, inner, inner}, kAwardThreeInTheBlack,
         {kAwardHatTrick, kAwardThreeInTheBlack}},
        {"three bulls, one outer", kGameCountUp, {inner, outer, inner}, kAwardHatTrick, {kAwardHatTrick}},
        {"150 points", kGameZeroOne, {AwardDart(20, 3), AwardDart(20, 3), AwardDart(10, 3)}, kAwardLowTon,
         {kAwardLowTon}},
        {"151 points", kGameZeroOne, {AwardDart(20, 3), AwardDart(20, 3), AwardDart(17, 2)}, kAwardHighTon,
         {kAwardHighTon}},
        {"100 points", kGameZeroOne, {AwardDart(20, 3), AwardDart(20, 2), AwardDart(0, 0)}, -1, {}},
        {"101 points", kGameZeroOne, {AwardDart(20, 3), AwardDart(20, 2), AwardDart(1, 1)}, kAwardLowTon,
         {kAwardLowTon}},
        {"three double 20s", kGameZeroOne, {AwardDart(20, 2), AwardDart(20, 2), AwardDart(20, 2)},
         kAwardThreeInABed, {kAwardLowTon, kAwardThreeInABed}},
        {"three single 20s", kGameZeroOne, {AwardDart(20, 1), AwardDart(20, 1), AwardDart(20, 1)}, -1, {}},
        {"three triple 20s", kGameCountUp, {AwardDart(20, 3), AwardDart(20, 3), AwardDart(20, 3)}, kAwardTon80,
         {kAwardHighTon, kAwardThreeInABed, kAwardTon80}},
        {"cricket three triples on three numbers", kGameCricket,
         {AwardDart(15, 3), AwardDart(16, 3), AwardDart(17, 3)}, kAwardWhiteHorse,
         {kAwardNineMarks, kAwardWhiteHorse}},
        {"cricket triple counting one mark", kGameCricket, {AwardDart(15, 3), AwardDart(16, 3), AwardDart(17, 1)},
         kAwardNineMarks + 2, {kAwardNineMarks + 2}},
        {"cricket five marks", kGameCricket, {AwardDart(15, 3), AwardDart(16, 2), AwardDart(0, 0, 0)},
         kAwardFiveMarks, {kAwardFiveMarks}},
        {"cricket hidden firsts count twelve marks", kGameCricket,
         {AwardDart(15, 4), AwardDart(16, 4), AwardDart(17, 4)}, kAwardNineMarks, {kAwardNineMarks}},
        {"cricket dart that did not count", kGameCricket, {AwardDart(15, 3), AwardDart(16, 3), AwardDart(17, 3, 0)},
         kAwardNineMarks + 3, {kAwardNineMarks + 3}},
        {"cricket three inner bulls", kGameCricket,
         {AwardDart(25, 2), AwardDart(25, 2), AwardDart(25, 2)}, kAwardThreeInTheBlack,
         {kAwardFiveMarks - 1, kAwardHatTrick, kAwardThreeInTheBlack}},
        {"cricket three inner bulls, one not counted", kGameCricket,
         {AwardDart(25, 2), AwardDart(25, 2), AwardDart(25, 2, 0)}, -1, {}},
        {"cricket three triples, one number twice", kGameCricket,
         {AwardDart(15, 3), AwardDart(16, 3), AwardDart(15, 3)}, kAwardNineMarks, {kAwardNineMarks}},
        {"bull hunter", kGameBullHunter, {inner, inner, inner}, -1, {}},
    };
    for (const AwardCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each row, because the counters add up and are compared with exact
        // values.
        DartsGameRules game;
        game.m_gameType = c.gameType;
        // Player and inning are both nonzero and differ, so a lookup that swapped them or always
        // used the first entry would miss these darts.
        game.m_player = 1;
        game.m_inning = 3;
        for (int32_t d = 0; d < 3; ++d) game.m_throws[1][3][d] = c.darts[d];
        EXPECT_EQ(DetectAward(game), c.shown);
        int32_t expected[kDartsAwardKinds] = {};
        for (int32_t k : c.counted) ++expected[k];
        // Goes through every kind, so an award raised without being listed fails as well, and
        // player 0 must stay at zero.
        for (int32_t k = 0; k < kDartsAwardKinds; ++k) {
            EXPECT_EQ(game.m_awardCounts[1][k], expected[k]) << "kind " << k;
            EXPECT_EQ(game.m_awardCounts[0][k], 0);
        }
    }
}

TEST(DartsAward, DetectAwardIgnoresAnInningOutsideTheTables) {
    DartsGameRules game;
    game.m_gameType = kGameZeroOne;
    // One past the last valid inning index; the result is the same -1 as for an inning without an
    // award.
    game.m_inning = kMaxInnings;
    EXPECT_EQ(DetectAward(game), -1);
}

TEST(DartsAward, RouletteSectorsRunFromTheBottomClockwise) {
    // A point at radius 0.15 and the given signed wheel angle.
    auto at = [](int32_t kind, int32_t angle) {
        // A full turn is 65536 units. Sine goes to x and cosine to y, so angle 0 points up,
        // positive angles lean towards +x, and -0x8000 points straight down.
        const float a = float(angle) * 6.28318530718f / 65536.0f;
        return RoulettePrizeAt(kind, 0.15f * std::sin(a), 0.15f * std::cos(a));
    };
    // Straight down could be either end of the signed range; it has to be the lower one, where the
    // first sector starts.
    EXPECT_EQ(RouletteAngle(0.0f, -0.15f), -0x8000);
    EXPECT_EQ(at(0, -0x8000), 4);  // the first sector of table 0
    EXPECT_EQ(at(1, -0x8000), 1);  // the first sector of table 1
    // Offsets count from the bottom. The first sector of table 0 is 910 units wide, so 1010 falls
    // in the second.
    EXPECT_EQ(at(0, -0x8000 + 910 + 100), 1);
    // The first four widths add up to 15472, and 900 more lands inside the fifth sector.
    EXPECT_EQ(at(0, -0x8000 + 910 + 3640 + 8192 + 2730 + 900), 0);
    EXPECT_EQ(at(2, -0x8000 + 910 + 3640 + 7281 + 3640 + 900), 0);
    EXPECT_EQ(at(1, 0x7F00), 2);  // the last sector reaches the end of the turn
    // Table 0 has prize 4 on both sides of the bottom, so its first and last sectors agree, unlike
    // table 1 with 1 and 2.
    EXPECT_EQ(at(0, 0x7FFF), 4);
}

TEST(DartsAward, RouletteCentreAndRim) {
    // Straight down at the landing radius is still on the wheel, in each table's first sector.
    constexpr int32_t kFirstSectorPrize[kRouletteKinds] = {4, 1, 4};
    for (int32_t kind = 0; kind < kRouletteKinds; ++kind) {
        SCOPED_TRACE(kind);
        // The last argument is the prize held so far. Just inside the centre radius it is lost,
        // even though 1 was passed in.
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, kRouletteCentreRadius[kind] * 0.99f, 1), kPrizeNone);
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, 0.192f, 3), 3);  // off the wheel: the prize stands
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, -kRouletteLandingRadius, 3), kFirstSectorPrize[kind]);
    }
    EXPECT_EQ(RoulettePrizeAt(99, 0.0f, 0.0f), kPrizeNone);  // an unknown kind reads as kind 0
}

TEST(DartsAward, AnUnknownRouletteKindReadsAsKindZero) {
    // One below the table, the first index past it, and one far beyond.
    for (int32_t kind : {-1, kRouletteKinds, 99}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, kRouletteCentreRadius[0] * 0.99f, 1), kPrizeNone);
        // The held prize 3 differs from the 4 that kind 0 gives here, so a lookup that merely kept
        // the old prize would fail.
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, -kRouletteLandingRadius, 3), RoulettePrizeAt(0, 0.0f, -kRouletteLandingRadius, 3));
        EXPECT_EQ(RoulettePrizeAt(kind, 0.0f, 0.192f, 3), 3);
    }
}
