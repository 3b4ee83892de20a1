#include <gtest/gtest.h>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

// A table with the player and three opponents, the banker at the given seat and the others throwing in order.
struct TintiroTable {
    CTintiroEntity seats[4];
    CTintiroManager m;
    explicit TintiroTable(int32_t bankerSeat = 1) {
        for (int32_t i = 0; i < 4; ++i) seats[i].seatId = i;
        m.player = &seats[0];
        for (int32_t i = 0; i < 3; ++i) m.opponents[i] = &seats[i + 1];
        m.banker = &seats[bankerSeat];
        int32_t n = 0;
        for (int32_t i = 0; i < 4; ++i)
            if (i != bankerSeat) m.players[n++] = &seats[i];
    }
};

}  // namespace

TEST(TintiroRollCode, ReadsFacesInAnyOrder) {
    struct Case { int32_t a, b, c, want; };
    constexpr Case kCases[] = {
        {1, 2, 3, 27}, {3, 1, 2, 27}, {2, 3, 1, 27},  // one-two-three in any order, never no score
        {4, 5, 6, 28}, {6, 4, 5, 28},
        {2, 2, 2, 22}, {1, 1, 1, 21}, {6, 6, 6, 26},  // a triple is never a point
        {2, 2, 5, 15}, {5, 2, 2, 15}, {2, 5, 2, 15},  // the odd die is the point wherever it lies
        {6, 6, 1, 11}, {1, 6, 6, 11},
        {1, 3, 5, 0}, {2, 4, 6, 0}, {1, 2, 4, 0}, {3, 4, 5, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(RollCode(c.a, c.b, c.c), c.want) << c.a << c.b << c.c;
}

TEST(TintiroOdds, ThirdThrowThresholdsOfEachKind) {
    struct Case { int32_t kind, h, want; };
    constexpr Case kCases[] = {
        {0, 0, 0},   {0, 215, 0},   {7, 215, 0},      // a kind without odds scores nothing on any h below 216
        {0, 999, kClassFreeRoll},                     // ... and a free roll on its first throws
        {4, 26, 0},  {4, 27, 11},   {4, 134, 28}, {4, 135, kClassFreeRoll},
        {6, 210, 28}, {6, 211, kClassFreeRoll},
        {8, 215, 28}, {9, 215, 28}, {10, 213, 27}, {12, 215, 28},  // never a free roll below 216
        {9, 196, 23},                                  // an empty class (t7 = t8) is passed over
        {10, 118, 12}, {12, 184, 22},
    };
    for (const Case& c : kCases) EXPECT_EQ(ClassifyOdds(kOddsTable[c.kind], c.h), c.want) << c.kind << " " << c.h;
}

TEST(TintiroPayout, BankerDecidingCodeSettlesEveryPlayer) {
    struct Case { int32_t banker; int32_t units; uint32_t bankerLabel; };
    constexpr Case kCases[] = {
        {0, 1, kLabelLost},   {1, 1, kLabelLost},  {11, 1, kLabelLost}, {16, -1, kLabelWon},
        {21, -5, kLabelWon},  {22, -3, kLabelWon}, {26, -3, kLabelWon}, {27, 2, kLabelLost},
        {28, -2, kLabelWon},
    };
    for (const Case& c : kCases) {
        TintiroTable t;
        t.seats[1].rollCode = c.banker;
        const float bets[3] = {100.9f, 200.0f, 300.0f};  // the first bet counts as 100
        for (int32_t i = 0; i < 3; ++i) {
            t.m.players[i]->bet = bets[i];
            t.m.players[i]->rollCode = 27;  // a player's own roll does not count against a deciding banker
        }
        t.m.ComputePayout();
        const int32_t whole[3] = {100, 200, 300};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(t.m.playerTargets[i], bets[i] + static_cast<float>(c.units * whole[i])) << c.banker;
            EXPECT_EQ(t.m.playerColours[i], c.units > 0 ? kColourGain : kColourLoss) << c.banker;
            EXPECT_EQ(t.m.players[i]->label, c.bankerLabel == kLabelWon ? kLabelLost : kLabelWon) << c.banker;
        }
        EXPECT_FLOAT_EQ(t.m.bankerTarget, static_cast<float>(-c.units * 600)) << c.banker;
        EXPECT_EQ(t.m.bankerColour, c.units > 0 ? kColourLoss : kColourGain) << c.banker;
        EXPECT_EQ(t.seats[1].label, c.bankerLabel) << c.banker;
    }
}

TEST(TintiroPayout, PlayersAgainstBankersPoint) {
    struct Case { int32_t banker, player, units; uint32_t label; };
    constexpr Case kCases[] = {
        {13, 13, 0, kLabelEven},  // equal points keep the bet
        {13, 14, 1, kLabelWon},  {13, 12, -1, kLabelLost}, {12, 16, 1, kLabelWon},
        {15, 0, -1, kLabelLost}, {15, 1, -1, kLabelLost},  {15, 11, -1, kLabelLost},
        {14, 21, 5, kLabelWon},  {14, 23, 3, kLabelWon},   {14, 27, -2, kLabelLost}, {14, 28, 2, kLabelWon},
    };
    for (const Case& c : kCases) {
        TintiroTable t(0);  // the player banks; opponents 1-3 throw
        t.seats[0].rollCode = c.banker;
        t.seats[0].label = 0;
        t.m.players[0]->bet = 50.0f;
        t.m.players[0]->rollCode = c.player;
        t.m.players[1]->bet = 0.0f;
        t.m.players[2]->bet = 0.0f;
        t.m.ComputePayout();
        EXPECT_FLOAT_EQ(t.m.playerTargets[0], 50.0f + 50.0f * c.units) << c.banker << " " << c.player;
        EXPECT_EQ(t.m.playerColours[0], c.units > 0 ? kColourGain : c.units < 0 ? kColourLoss : kColourNone);
        EXPECT_EQ(t.m.players[0]->label, c.label) << c.banker << " " << c.player;
        EXPECT_FLOAT_EQ(t.m.bankerTarget, -50.0f * c.units);
        EXPECT_EQ(t.seats[0].label, 0u);  // an open round labels each player, not the banker
    }
}

TEST(TintiroChooseFaces, ThrowingAgainAlwaysScoresNothing) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        g_Random15State = seed * 109u;
        TintiroTable t;
        t.seats[2].kind = 8;  // a steered kind never scores nothing on its own
        t.m.ChooseFaces(2, 2);
        EXPECT_EQ(t.m.GetChosenCode(), 0) << seed;
    }
}

TEST(TintiroChooseFaces, UnsteeredKindScoresFirstAndFailsThird) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        TintiroTable t;
        g_Random15State = seed * 109u;
        t.m.throws = 1;
        t.m.ChooseFaces(0, 1);
        EXPECT_NE(t.m.GetChosenCode(), 0) << seed;
        t.m.throws = 2;
        t.m.ChooseFaces(0, 1);
        EXPECT_EQ(t.m.GetChosenCode(), 0) << seed;
    }
}

TEST(TintiroChooseFaces, SteeredKindFollowsItsRowAboveT0) {
    int32_t triples = 0;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        TintiroTable t;
        g_Random15State = seed * 13u;
        t.seats[3].kind = 8;
        t.m.ChooseFaces(3, 1);
        const int32_t code = t.m.GetChosenCode();
        EXPECT_NE(code, 0) << seed;
        if (code >= 21 && code <= 26) ++triples;
    }
    // Kind 8 draws h in 108-215: six triples cover 6 of those 108 values.
    EXPECT_GT(triples, 40);
    EXPECT_LT(triples, 200);
}

TEST(TintiroChooseFaces, OpponentItemsForceTheirThrows) {
    TintiroTable t(0);
    t.m.itemFlags = kItemUsed | kItemOpponentsOneTwoThree;
    t.m.ChooseFaces(2, 3);
    EXPECT_EQ(t.m.GetChosenCode(), kCodeOneTwoThree);

    TintiroTable u(0);
    u.m.itemFlags = kItemUsed | kItemOpponentsOutOfBowl;
    u.m.ChooseFaces(3, 1);
    EXPECT_EQ(u.m.GetThrowCode(), kCodeOutOfBowl);
    EXPECT_EQ(u.m.dice.outOfBowlSeat, 3);
    EXPECT_NE(u.m.GetChosenCode(), kCodeOutOfBowl);  // the chosen faces are never read as out of bowl

    // The player's own throw is not touched by either.
    TintiroTable v(1);
    v.m.itemFlags = kItemUsed | kItemOpponentsOneTwoThree | kItemOpponentsOutOfBowl;
    v.m.throws = 2;
    v.m.ChooseFaces(0, 2);
    EXPECT_EQ(v.m.GetChosenCode(), 0);
    EXPECT_EQ(v.m.roundFlags & kRoundOutOfBowl, 0u);
    EXPECT_EQ(v.m.dice.outOfBowlSeat, -1);
}

TEST(TintiroApplyItem, EachItemSetsItsFlags) {
    struct Case { int32_t item; int32_t bankerSeat; uint32_t want; };
    constexpr Case kCases[] = {
        {466, 1, 0xA0000000u}, {483, 0, 0x90000000u}, {483, 1, 0x80000000u},  // used up with no effect
        {484, 2, 0x88000000u}, {485, 0, 0x84000000u}, {485, 3, 0x80000000u},
        {0, 0, 0}, {1, 0, 0}, {467, 0, 0}, {-1, 0, 0}, {486, 0, 0},
    };
    for (const Case& c : kCases) {
        TintiroTable t(c.bankerSeat);
        t.m.ApplyItem(c.item);
        EXPECT_EQ(t.m.itemFlags, c.want) << c.item;
    }
    // No item the window can deliver selects the four-five-six dice.
    for (int32_t item = -1; item < 1000; ++item) {
        TintiroTable t(0);
        t.m.ApplyItem(item);
        EXPECT_EQ(t.m.itemFlags & kItemFourFiveSixDice, 0u) << item;
    }
}

TEST(TintiroApplyItem, PlayerTriplesSkipThePlayersPlannedThrows) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        for (int32_t item : {466, 484}) {
            TintiroTable t(2);
            g_Random15State = seed;
            const int32_t plan[] = {0, 0, 0, 3, 1};
            for (int32_t i = 0; i < 5; ++i) t.m.throwerPlan[i] = plan[i];
            t.m.planFill = 5;
            t.m.ApplyItem(item);
            EXPECT_EQ(t.m.planRead, 3) << item;
            EXPECT_EQ(t.m.dice.throwsStarted, 3) << item;
            const int32_t code = t.m.GetChosenCode();
            if (item == 466) {
                EXPECT_EQ(code, kCodeTripleOnes);
            } else {
                EXPECT_TRUE(code >= 22 && code <= 26) << code;
            }
            for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t.m.dice.targetFaces[i], t.m.chosenFaces[i]);
        }
    }
}
