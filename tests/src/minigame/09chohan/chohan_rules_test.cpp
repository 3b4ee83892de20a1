/*
 * Tests the table's rules on bare CChohanGame objects, with no window, talk or frame loop: a case
 * fills in the fields a rule reads, calls that one method and checks the fields it wrote. Two
 * things live outside the game object and carry over between cases: the scenario flags, which the
 * tests that use them clear before and after, and g_Random15State, which the tests of dice and
 * hint draws seed so that their counts repeat from run to run.
 */
#include <gtest/gtest.h>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

using namespace NameChohan;

namespace {

// A new CChohanGame does not reset these flags, so a flag left set by one case would open choices
// or hints in the next.
void ClearChohanFlags() {
    for (int32_t f : {kFlagOneNumberBet, kFlagTwoNumberBet, kFlagDoubleUp, kFlagCompanionHints})
        CScenarioState::SetNamedFlag(f, 0);
}

}  // namespace

TEST(ChohanPayout, EachBetKindAgainstTheThrow) {
    struct Case {
        int32_t special, side, pick0, pick1, die1, die2, doubleUps, amount;
        int32_t wantPayout, wantNet, wantSuspicion;
    };
    constexpr Case kCases[] = {
        {kSpecialNone, kCho, 0, 0, 2, 4, 0, 200, 295, 95, 0},    // (500 / 1000 × 0.95 + 1) × 200
        {kSpecialNone, kHan, 0, 0, 2, 4, 0, 200, 0, -200, 0},
        {kSpecialNone, kHan, 0, 0, 2, 5, 0, 100, 290, 190, 0},   // (1000 / 500 × 0.95 + 1) × 100
        {kSpecialNone, kCho, 0, 0, 3, 3, 2, 300, 600, 300, 0},   // a double-up pays twice the stake
        {kSpecialOneNumber, 0, 3, 0, 3, 6, 0, 100, 390, 290, 5}, // han wins: (1000 / 500 × 0.95 + 2) × 100
        {kSpecialOneNumber, 0, 3, 0, 6, 3, 0, 100, 390, 290, 5}, // either die
        {kSpecialOneNumber, 0, 2, 0, 2, 2, 0, 100, 247, 147, 5}, // cho wins: (500 / 1000 × 0.95 + 2) × 100
        {kSpecialOneNumber, 0, 3, 0, 5, 5, 0, 100, 0, -100, 0},
        {kSpecialTwoNumbers, 0, 3, 5, 5, 3, 0, 40, 1500, 1460, 30},  // the whole pot, either order
        {kSpecialTwoNumbers, 0, 3, 5, 3, 5, 0, 40, 1500, 1460, 30},
        {kSpecialTwoNumbers, 0, 3, 5, 3, 3, 0, 40, 0, -40, 0},
        {kSpecialTwoNumbers, 0, 3, 3, 3, 3, 0, 40, 1500, 1460, 30},
    };
    for (const Case& c : kCases) {
        CChohanGame g;
        g.totalCho = 1000;
        g.totalHan = 500;
        g.specialKind = c.special;
        g.side = c.side;
        g.pickedNumbers[0] = c.pick0;
        g.pickedNumbers[1] = c.pick1;
        g.die1 = c.die1;
        g.die2 = c.die2;
        // ComputePayout is called here without a draw or a reveal, so the parity must be set to
        // match the dice: 2 and 5 total 7, which gives 1, han.
        g.parity = (c.die1 + c.die2) & 1;
        g.doubleUpCount = c.doubleUps;
        g.amount = c.amount;
        g.ComputePayout();
        // The row number comes from the address of c, so the loop must take its cases by
        // reference; a copy would lie outside kCases.
        const int32_t row = static_cast<int32_t>(&c - kCases);
        EXPECT_EQ(g.payout, c.wantPayout) << row;
        // The net is the payout less the amount staked: 295 - 200 = 95 on a win, and the whole
        // amount lost, 0 - 200 = -200, otherwise.
        EXPECT_EQ(g.net, c.wantNet) << row;
        EXPECT_EQ(g.won, c.wantPayout > 0 ? 1 : 0) << row;
        EXPECT_EQ(g.suspicionDelta, c.wantSuspicion) << row;
    }
}

// The limit itself is enough: a fifth of 200 is 40, so 39 is refused and 40 allowed. The talk
// entry follows the stake alone, which is why it is checked in the allowed cases too.
TEST(ChohanTwoNumberBet, RefusedBelowAFifthOfTheStake) {
    struct Case { int32_t stake, money; bool allowed; int32_t entry; };
    constexpr Case kCases[] = {
        {200, 39, false, 6}, {200, 40, true, 6}, {500, 99, false, 7}, {500, 100, true, 7},
        {800, 159, false, 8}, {1000, 199, false, 9}, {1000, 200, true, 9},
    };
    for (const Case& c : kCases) {
        CChohanGame g;
        g.stake = c.stake;
        EXPECT_EQ(g.CanAffordTwoNumbers(c.money), c.allowed) << c.stake << " " << c.money;
        EXPECT_EQ(g.TwoNumberRefusalEntry(), c.entry) << c.stake;
    }
}

// Calls are numbered with the lower die first: 1-1 is 0, 1-6 is 5, 2-2 is 6 and 6-6 is 20. That
// makes 6 + 5 + 4 + 3 + 2 + 1 = 21 calls, and both orders of a pair must give the same one.
TEST(ChohanReveal, EveryUnorderedPairHasItsOwnCall) {
    int32_t want = 0;
    for (int32_t lo = 1; lo <= 6; ++lo) {
        for (int32_t hi = lo; hi <= 6; ++hi, ++want) {
            for (const auto& [a, b] : {std::pair{lo, hi}, std::pair{hi, lo}}) {
                CChohanGame g;
                g.die1 = a;
                g.die2 = b;
                // Neither side has the value -1, so the parity check below passes only if Reveal
                // works it out from the dice.
                g.parity = -1;
                EXPECT_EQ(g.Reveal(), want) << a << "-" << b;
                EXPECT_EQ(g.parity, (a + b) & 1);
            }
        }
    }
    EXPECT_EQ(want, 21);
}

TEST(ChohanItems, ForceTheThrowAndCountAsUsed) {
    for (int32_t d1 = 1; d1 <= 6; ++d1) {
        for (int32_t d2 = 1; d2 <= 6; ++d2) {
            struct Case { int32_t item, wantParity, entry; };
            // Item 1 forces han and 467 forces cho; 466 makes both dice 1, a total of 2 and so cho
            // as well.
            constexpr Case kCases[] = {{1, kHan, 1}, {467, kCho, 0}, {466, kCho, 2}};
            for (const Case& c : kCases) {
                CChohanGame g;
                g.die1 = d1;
                g.die2 = d2;
                const ChohanItemEffect e = g.ApplyItemToThrow(c.item);
                EXPECT_TRUE(e.counted);
                EXPECT_EQ(e.talkEntry, c.entry);
                EXPECT_EQ(g.parity, c.wantParity) << c.item << " " << d1 << d2;
                EXPECT_EQ((g.die1 + g.die2) & 1, c.wantParity) << c.item << " " << d1 << d2;
                EXPECT_GE(g.die1, 1);
                EXPECT_LE(g.die1, 6);
                if (c.item == 466) {
                    EXPECT_EQ(g.die1, 1);
                    EXPECT_EQ(g.die2, 1);
                } else {
                    EXPECT_EQ(g.die2, d2);  // only the first die is turned
                    // A throw that already has the wanted parity is left as it was: with 2 and 3
                    // the total is odd, so item 1 keeps the 2, while item 467 must turn it to an
                    // odd face.
                    if (((d1 + d2) & 1) == c.wantParity) {
                        EXPECT_EQ(g.die1, d1);
                    }
                }
            }
        }
    }
    // These items leave the dice alone. 468 grants eight bonus throws, 4 counts as used but has no
    // talk entry (-1), and an item without an effect here, such as 2 or 999, is not counted and
    // gets entry 5.
    struct Other { int32_t item; bool counted; int32_t entry; int32_t bonus; };
    constexpr Other kOthers[] = {{468, true, 3, 8}, {4, true, -1, 0}, {2, false, 5, 0}, {999, false, 5, 0}};
    for (const Other& o : kOthers) {
        CChohanGame g;
        g.die1 = 2;
        g.die2 = 3;
        const ChohanItemEffect e = g.ApplyItemToThrow(o.item);
        EXPECT_EQ(e.counted, o.counted) << o.item;
        EXPECT_EQ(e.talkEntry, o.entry) << o.item;
        EXPECT_EQ(g.itemBonusThrows, o.bonus) << o.item;
        EXPECT_EQ(g.die1, 2);
    }
}

TEST(ChohanStake, GrowsWithRecordedThrowsAndFlagsOpenChoices) {
    struct Case { int32_t throws, stake; };
    // The stake steps up at exactly 10, 20 and 30 recorded throws, so each step is tried on both
    // sides of its limit.
    constexpr Case kCases[] = {{0, 200}, {9, 200}, {10, 500}, {19, 500}, {20, 800}, {29, 800}, {30, 1000}, {999, 1000}};
    ClearChohanFlags();
    for (const Case& c : kCases) {
        CChohanGame g;
        g.SetStakeFromRecords(c.throws);
        EXPECT_EQ(g.stake, c.stake) << c.throws;
        EXPECT_EQ(g.choices, 2);
        EXPECT_EQ(g.doubleUpUnlocked, 0);
    }
    // The flags add up from here on: the one-number flag makes three choices and the two-number
    // flag four, while the double-up flag sets doubleUpUnlocked and adds no choice. Each check
    // uses a new game, so nothing comes from an earlier call.
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    CChohanGame g3;
    g3.SetStakeFromRecords(0);
    EXPECT_EQ(g3.choices, 3);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
    CScenarioState::SetNamedFlag(kFlagDoubleUp, 1);
    CChohanGame g4;
    g4.SetStakeFromRecords(0);
    EXPECT_EQ(g4.choices, 4);
    EXPECT_EQ(g4.doubleUpUnlocked, 1);
    ClearChohanFlags();
}

// The recorded count does not yet include the throw just won, so 4 stands for the fifth, 14 for
// the fifteenth and 24 for the twenty-fifth. What is already open decides which step is next, and
// -1 means that nothing opened.
TEST(ChohanUnlock, OneStepPerWonThrowAtFiveFifteenAndTwentyFive) {
    struct Case { int32_t recorded, choices, doubleUp; int32_t want, wantChoices, flag; };
    constexpr Case kCases[] = {
        {3, 2, 0, -1, 2, -1},
        {4, 2, 0, 0, 3, kFlagOneNumberBet},
        {30, 2, 0, 0, 3, kFlagOneNumberBet},  // a late first unlock still comes one at a time
        {13, 3, 0, -1, 3, -1},
        {14, 3, 0, 1, 4, kFlagTwoNumberBet},
        {23, 4, 0, -1, 4, -1},
        {24, 4, 0, 2, 4, kFlagDoubleUp},
        {40, 4, 1, -1, 4, -1},
    };
    for (const Case& c : kCases) {
        ClearChohanFlags();
        CChohanGame g;
        g.choices = c.choices;
        g.doubleUpUnlocked = c.doubleUp;
        EXPECT_EQ(g.CheckUnlock(c.recorded), c.want) << c.recorded;
        EXPECT_EQ(g.lastUnlock, c.want);
        EXPECT_EQ(g.choices, c.wantChoices) << c.recorded;
        // A case that opens nothing has flag -1, which matches none of the three, so all of them
        // must still be clear.
        for (int32_t f : {kFlagOneNumberBet, kFlagTwoNumberBet, kFlagDoubleUp})
            EXPECT_EQ(CScenarioState::TestNamedFlag(f, 1), f == c.flag ? 1 : 0) << c.recorded << " " << f;
    }
    ClearChohanFlags();
}

TEST(ChohanHouseMode, KeepsWorkingAfterItsThrowsUntilANewModeIsDrawn) {
    CChohanGame g;
    g.houseMode = 4;
    g.houseThrowsLeft = 15;
    g_Random15State = 77;
    for (int32_t i = 0; i < 15; ++i) g.DrawDice();
    EXPECT_EQ(g.houseThrowsLeft, 0);
    EXPECT_EQ(g.houseMode, 4);
    // From here each throw draws a new mode with 30 per cent: over many throws one is drawn and runs 15 throws.
    int32_t drawn = 0;
    // At 30 per cent a throw, 200 throws without a new mode are next to impossible, and the seed
    // above fixes the sequence.
    for (int32_t i = 0; i < 200 && drawn == 0; ++i) {
        g.DrawDice();
        // The count was 0 before this loop, so finding it at its full length shows that this throw
        // drew a mode. It has to be looked at after each throw, because later throws count it
        // down.
        if (g.houseThrowsLeft == kHouseModeThrows) drawn = 1;
    }
    EXPECT_EQ(drawn, 1);
}

TEST(ChohanHouseMode, ModeFourRaisesDoubles) {
    auto doublesPerMille = [](int32_t mode) {
        CChohanGame g;
        g_Random15State = 12345;
        int32_t doubles = 0;
        for (int32_t i = 0; i < 20000; ++i) {
            g.houseMode = mode;
            g.houseThrowsLeft = 2;  // keep the mode from being redrawn
            g.DrawDice();
            if (g.die1 == g.die2) ++doubles;
            EXPECT_EQ(g.parity, (g.die1 + g.die2) & 1);
        }
        // 20,000 throws divided by 20 gives a rate per thousand.
        return doubles / 20;
    };
    const int32_t plain = doublesPerMille(0);
    const int32_t tilted = doublesPerMille(4);
    // A fair pair shows doubles in 6 of 36 throws, about 167 per mille, so mode 4 has to reach
    // roughly 217.
    EXPECT_GT(tilted, plain + 50) << plain << " " << tilted;
}

TEST(ChohanHint, OnlyWithTheCompanionAndTheHintFlag) {
    ClearChohanFlags();
    struct Case { int32_t present, flag; bool drawn; };
    constexpr Case kCases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}};
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(kFlagCompanionHints, c.flag);
        int32_t agree = 0;
        int32_t events = 0;
        // Seeded once for each case and not for each game: reseeding inside the loop would repeat
        // the same draw 2000 times.
        g_Random15State = 999;
        for (int32_t i = 0; i < 2000; ++i) {
            CChohanGame g;
            g.companionPresent = c.present;
            g.hintParity = -1;
            // The parity alternates, so a hint that named one side every time would agree in only
            // 1000 of the 2000 rounds and fail.
            g.parity = i & 1;
            g.DrawHint();
            if (!c.drawn) {
                EXPECT_EQ(g.hintParity, -1);
                continue;
            }
            if (g.hintParity == g.parity) ++agree;
            if (g.hintEvent == 1) ++events;
        }
        if (c.drawn) {
            // Around 1900 hints should be right; the upper bound demands at least one wrong hint.
            EXPECT_GT(agree, 1800);  // 95 per cent
            EXPECT_LT(agree, 2000);
            EXPECT_GT(events, 40);   // 7 per cent
            EXPECT_LT(events, 300);
        }
    }
    ClearChohanFlags();
}

TEST(ChohanHouseMode, ModesOneToThreeTiltTheThrow) {
    // Per mille of 20,000 throws: even totals (mode 1 tilts to cho), odd totals (mode 2 to han), and throws
    // with a 1 showing (mode 3 sets a die to 1). A fair pair gives 500, 500 and 306.
    struct Case { int32_t mode; int32_t evenAtLeast, evenAtMost, oneShownAtLeast; };
    // Mode 1 should give 500 + 0.4 × 500 = 700 even totals and mode 2 the mirror of it, 300, each
    // allowed 30 either way. Mode 3 should show a 1 in about 306 + 0.4 × 694 = 584; its even share
    // is held only loosely.
    constexpr Case kCases[] = {
        {0, 480, 520, 280},
        {1, 670, 730, 280},  // 500 + 40 % of the odd half
        {2, 270, 330, 280},
        {3, 400, 600, 550},  // 306 + 40 % of the rest
    };
    for (const Case& c : kCases) {
        CChohanGame g;
        g_Random15State = 4242;
        int32_t even = 0;
        int32_t oneShown = 0;
        for (int32_t i = 0; i < 20000; ++i) {
            g.houseMode = c.mode;
            g.houseThrowsLeft = 2;  // keep the mode from being redrawn
            g.DrawDice();
            // These stop the test at the first bad throw, where EXPECT could report the same
            // failure thousands of times.
            ASSERT_GE(g.die1, 1);
            ASSERT_LE(g.die1, 6);
            ASSERT_GE(g.die2, 1);
            ASSERT_LE(g.die2, 6);
            ASSERT_EQ(g.parity, (g.die1 + g.die2) & 1);
            if (g.parity == kCho) ++even;
            if (g.die1 == 1 || g.die2 == 1) ++oneShown;
        }
        EXPECT_GE(even / 20, c.evenAtLeast) << c.mode;
        EXPECT_LE(even / 20, c.evenAtMost) << c.mode;
        EXPECT_GE(oneShown / 20, c.oneShownAtLeast) << c.mode;
    }
}
