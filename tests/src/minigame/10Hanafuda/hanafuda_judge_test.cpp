// The koi-koi combinations: what a captured set completes, what it lacks one card for, and the listed total.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/msg/language_index.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"

namespace {

using namespace mngHanafuda;

// Card c becomes bit c, so {0, 2} gives 1 + 4 = 5. The 1 is widened to 64 bits before the shift
// because card numbers go up to 47, beyond what a 32-bit value can hold.
uint64_t CardSet(std::initializer_list<int32_t> cards) {
    uint64_t s = 0;
    for (int32_t c : cards) s |= uint64_t{1} << c;
    return s;
}

// The mask 0x78000000 keeps the four bits of the light combinations. Card 43 is the special one:
// with two other lights it gives nothing, with three others the rainy four, and with all four
// others the five lights. Three or four lights without it count as plain three or four, and the
// higher combination replaces the lower.
TEST(HanafudaJudge, OnlyOneLightCombinationHoldsAtATime) {
    struct Case {
        uint64_t set;
        uint32_t want;
    };
    const Case kCases[] = {
        {CardSet({3, 11, 31, 43, 47}), kYakuFiveLights},
        {CardSet({3, 11, 31, 47}), kYakuFourLights},
        {CardSet({3, 11, 31, 43}), kYakuRainyFourLights},
        {CardSet({3, 11, 43}), 0},
        {CardSet({3, 11, 31}), kYakuThreeLights},
        {CardSet({3, 11, 47, 43}), kYakuRainyFourLights},
    };
    for (const Case& c : kCases) {
        CYakuJudge judge;
        EXPECT_EQ(judge.Completed(c.set) & 0x78000000u, c.want) << std::hex << c.set;
        EXPECT_EQ(judge.completedResult & 0x78000000u, c.want);
    }
}

// A new judge has the option off, so the cup, card 35, completes nothing with card 11. With the
// option on, the cup alone is one card short of both sake combinations, so both bits are expected
// at once.
TEST(HanafudaJudge, TheSakeCombinationsCountOnlyWithTheOption) {
    CYakuJudge judge;
    EXPECT_EQ(judge.Completed(CardSet({11, 35})), 0u);
    EXPECT_EQ(judge.OneAway(CardSet({11})) & kYakuSakeBits, 0u);
    judge.sakeCombinations = 1;
    EXPECT_EQ(judge.Completed(CardSet({11, 35})), kYakuCherrySake);
    EXPECT_EQ(judge.Completed(CardSet({31, 35})), kYakuMoonSake);
    EXPECT_EQ(judge.OneAway(CardSet({35})) & kYakuSakeBits, kYakuSakeBits);
}

TEST(HanafudaJudge, TheSakeCupIsAnAnimalAndNeverChaff) {
    CYakuJudge judge;
    EXPECT_EQ(judge.CountAnimals(CardSet({35})), 1);
    EXPECT_EQ(judge.CountChaff(CardSet({35})), 0);
    // Four other animals and the cup make exactly the five that the combination needs, so this
    // fails if the cup is not counted.
    EXPECT_EQ(judge.Completed(CardSet({7, 15, 19, 23, 35})), kYakuAnimals);
}

// OneAway depends on the result the last Completed call stored in the judge, so the two must be
// called in that order for the same player. After three lights are completed just the four lights
// are near; after an empty set has been judged, two lights are near to three.
TEST(HanafudaJudge, OneAwayReadsTheStoredCompletedResult) {
    CYakuJudge judge;
    const uint64_t lights = CardSet({3, 11, 31});
    EXPECT_EQ(judge.Completed(lights), kYakuThreeLights);
    EXPECT_EQ(judge.OneAway(lights) & 0x78000000u, kYakuFourLights) << "three lights are held: only four is near";
    EXPECT_EQ(judge.oneAwayResult & 0x78000000u, kYakuFourLights);
    // Another player's set judged last changes what counts as near.
    judge.Completed(0);
    EXPECT_EQ(judge.OneAway(CardSet({3, 11})) & 0x78000000u, kYakuThreeLights);
    struct Case {
        uint64_t set;
        uint32_t bit;
    };
    // Completed is not called again, so these rows are all judged against the empty result. Each
    // set is one card short, such as nine chaff cards out of ten, and the whole value is compared,
    // so no second bit may be set.
    const Case kNear[] = {
        {CardSet({23, 27}), kYakuBoarDeerButterfly}, {CardSet({2, 6}), kYakuRedPoems},
        {CardSet({22, 34}), kYakuBlueRibbons},       {CardSet({7, 15, 19, 23}), kYakuAnimals},
        {CardSet({14, 18, 26, 41}), kYakuRibbons},   {CardSet({0, 1, 4, 5, 8, 9, 12, 13, 16}), kYakuChaff},
    };
    for (const Case& c : kNear) EXPECT_EQ(judge.OneAway(c.set), c.bit) << std::hex << c.bit;
}

class HanafudaCombinationList : public hanafuda_test::HanafudaGame {};

TEST_F(HanafudaCombinationList, TheListNamesEachCombinationWithItsPointsAndTotalsThem) {
    struct Case {
        uint64_t set;
        int32_t want;
        const char* firstName;
        const char* firstPoints;
    };
    // Extra cards add to the points: six animals give 2. The last row reaches 17 as 10 for five
    // lights, 5 for boar, deer and butterfly and 2 for six ribbons.
    const Case kCases[] = {
        {CardSet({7, 15, 19, 23, 27, 30}), 2, "タネ", " 2点"},
        {CardSet({0, 1, 4, 5, 8, 9, 12, 13, 16, 17}), 1, "カス", " 1点"},
        {CardSet({3, 11, 31, 43, 47, 23, 27, 39, 2, 6, 14, 18, 22, 26}), 17, "五光", "10点"},
    };
    // The expected names and points are the Japanese texts, which the list uses at index 0. The
    // index is global and therefore changed again at the end.
    SetLanguageIndex(0);
    for (const Case& c : kCases) {
        const uint32_t bits = game->judge->Completed(c.set);
        EXPECT_EQ(game->screen->DrawCombinations(bits, c.set, "x"), c.want);
        EXPECT_STREQ(game->screen->combinationNames[0], c.firstName);
        EXPECT_STREQ(game->screen->combinationPoints[0], c.firstPoints);
        EXPECT_EQ(game->screen->combinationTotal, "合計 " + std::to_string(c.want) + " 点");
    }
    SetLanguageIndex(3);
}

TEST_F(HanafudaCombinationList, ASevenPointRoundShowsTheDoubledLineOnlyWithTheAdvancedLevelAndTheOption) {
    // The doubled line is the string table's text with both totals put in; its neighbours are other lines.
    const zelk_test::ScopedDbTextTables tables({{{1, 133}, "Total ${value1}, doubled ${value2}"},
                                                {{1, 132}, "wrong column ${value1}"},
                                                {{1, 134}, "wrong column ${value2}"},
                                                {{0, 133}, "wrong row ${value1}"}});
    ASSERT_TRUE(tables.Ready());
    const uint64_t rainy = CardSet({3, 11, 31, 43});
    const uint64_t fiveLights = CardSet({3, 11, 31, 43, 47});
    struct Case {
        int32_t basicWins, option;
        uint32_t bits;
        uint64_t set;
        int32_t total;
        const char* line;  // empty: the plain total line
    };
    // The doubled line needs all of five basic wins, the option and at least 7 points here: 7 is
    // shown as 14 and 10 as 20. Four wins or a switched-off option bring the plain line back. The
    // returned total stays undoubled in all rows, so a caller must apply the doubling itself.
    const Case kCases[] = {
        {5, 1, kYakuRainyFourLights, rainy, 7, "Total 7, doubled 14"},
        {5, 1, kYakuFiveLights, fiveLights, 10, "Total 10, doubled 20"},
        {4, 1, kYakuRainyFourLights, rainy, 7, ""},
        {5, 0, kYakuRainyFourLights, rainy, 7, ""},
    };
    for (const Case& c : kCases) {
        save->WriteS32(kHanafudaBasicWinsAt, c.basicWins);
        game->screen->doubleAtSeven = c.option;
        EXPECT_EQ(game->screen->DrawCombinations(c.bits, c.set, "x"), c.total) << "the total is undoubled";
        const std::string line = game->screen->combinationTotal;
        if (c.line[0] != '\0') {
            EXPECT_EQ(line, c.line);
        } else {
            EXPECT_EQ(line.find("doubled"), std::string::npos) << line;
            EXPECT_NE(line.find(std::to_string(c.total)), std::string::npos) << line;
        }
    }
}

}  // namespace
