/*
 * Pins down the rules, deck, table layout and visible totals of the card game with table-driven
 * and scripted checks. Hand classification and settlement are tested on plain numbers, with no
 * deck or table involved. The deck tests run on a fixture that puts its own random generator
 * behind a global pointer, so a seed fixes the shuffle. The table tests build a table directly,
 * then read slot positions or change the flags of cards already placed and read the totals again.
 */
#include "src/minigame/25Oichokabu/oichokabu_cards.h"

#include <gtest/gtest.h>

#include <set>

#include "src/mission/mt_random.h"

namespace {

// The shuffle and the tilt take no generator argument, so the fixture swaps the global pointer to
// its own instance. TearDown must put the old pointer back, because `random` dies with the fixture
// and the global would otherwise dangle.
class OichokabuDeck : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        g_pMtRandom = &random;
    }
    void TearDown() override { g_pMtRandom = saved; }
    CMtRandom random;
    CMtRandom* saved = nullptr;
    const float deck[4] = {-0.2f, 0.01f, 0.0f, 0.0f};
};

TEST(OichokabuHands, TheFirstTestThatHoldsNamesTheHandByPositionCountAndWhoHoldsIt) {
    struct Case {
        const char* name;
        // Copied into the four rule switches in order. The cases show index 0 enabling one-nine
        // and index 3 enabling one-four.
        int32_t rules[4];
        // `c` is 0 when there is no third card. Order matters: a dealer's 9, 1, 3 stays kind 10,
        // while 1, 9, 5 falls back to its total, 15 modulo 10 = 5.
        int32_t dealer, a, b, c;
        // Kinds 0 to 9 are the total modulo 10, and 10 to 13 are special hands. A triple is tested
        // before the total, so 10, 10, 10 gives 13 for a player rather than 0.
        int32_t kind;
    };
    constexpr Case kCases[] = {
        {"dealer 1 then 9", {1, 0, 0, 1}, 1, 1, 9, 0, 10},
        {"dealer 1 then 9 with a third card", {1, 0, 0, 1}, 1, 1, 9, 5, 5},
        {"dealer 9 then 1", {1, 0, 0, 1}, 1, 9, 1, 0, 10},
        {"dealer 9 then 1 with a third card", {1, 0, 0, 1}, 1, 9, 1, 3, 10},
        {"player 1 then 9 totals 0", {1, 0, 0, 1}, 0, 1, 9, 0, 0},
        {"player 4 then 1", {1, 0, 0, 1}, 0, 4, 1, 0, 11},
        {"player 4 then 1 with a third card", {1, 0, 0, 1}, 0, 4, 1, 7, 11},
        {"player 1 then 4", {1, 0, 0, 1}, 0, 1, 4, 0, 11},
        {"player 1 then 4 with a third card", {1, 0, 0, 1}, 0, 1, 4, 2, 7},
        {"dealer 4 then 1 totals 5", {1, 0, 0, 1}, 1, 4, 1, 0, 5},
        {"dealer 1 then 4 totals 5", {1, 0, 0, 1}, 1, 1, 4, 0, 5},
        {"dealer's three of a kind", {1, 0, 0, 1}, 1, 3, 3, 3, 12},
        {"player's three of a kind", {1, 0, 0, 1}, 0, 3, 3, 3, 13},
        {"three tens are a triple, not 0", {1, 0, 0, 1}, 0, 10, 10, 10, 13},
        {"two tens total 0", {1, 0, 0, 1}, 0, 10, 10, 0, 0},
        {"ten and a ten-sum total 0", {1, 0, 0, 1}, 0, 10, 6, 4, 0},
        {"one-nine switched off", {0, 0, 0, 1}, 1, 9, 1, 0, 0},
        {"one-four switched off", {1, 0, 0, 0}, 0, 4, 1, 0, 5},
        {"the unread switches change nothing", {1, 1, 1, 1}, 0, 2, 5, 0, 7},
    };
    for (const Case& c : kCases) {
        OichokabuRules rules;
        for (int i = 0; i < 4; ++i) rules.switches[i] = c.rules[i];
        EXPECT_EQ(rules.Classify(c.dealer, c.a, c.b, c.c), c.kind) << c.name;
    }
    // Running from 0 to 15 crosses both edges of the special range, so 9 and 14 must be rejected.
    for (int32_t kind = 0; kind < 16; ++kind) EXPECT_EQ(OichokabuRules::IsSpecialHand(kind), kind >= 10 && kind <= 13);
}

TEST(OichokabuHands, TheDealerTakesTiesAndTheSpecialHandsPayTheirMultiples) {
    struct Case {
        const char* name;
        // Totals are passed unreduced. Dealer 13 against player 12 compares as 3 against 2, and 10
        // against 20 is a tie at 0, which the dealer wins.
        int32_t dealerKind, dealerTotal, playerKind, playerTotal;
        bool dealerWins;
        int32_t amount;
    };
    constexpr Case kCases[] = {
        {"equal totals", 5, 5, 5, 5, true, 100},
        {"equal at 0", 0, 10, 0, 20, true, 100},
        {"higher player", 4, 4, 7, 7, false, 100},
        {"lower player", 8, 8, 3, 3, true, 100},
        {"totals compared modulo 10", 3, 13, 2, 12, true, 100},
        {"dealer triple over a 9", 12, 9, 9, 9, true, 300},
        {"dealer triple over a player triple", 12, 6, 13, 9, true, 300},
        {"dealer triple over one-four", 12, 6, 11, 5, true, 300},
        {"player triple over one-nine", 10, 10, 13, 9, false, 300},
        {"one-nine over one-four", 10, 10, 11, 5, true, 200},
        {"one-nine over a 9", 10, 10, 9, 9, true, 200},
        {"one-four over a total", 9, 9, 11, 5, false, 200},
        {"player triple over a total", 9, 9, 13, 9, false, 300},
    };
    for (const Case& c : kCases) {
        // With a stake of 100 the amount reads as a multiple. It follows the winning hand alone: a
        // dealer triple over one-four gives 300, one-nine over one-four gives 200.
        const OichokabuSettlement s = OichokabuSettle(c.dealerKind, c.dealerTotal, c.playerKind, c.playerTotal, 100);
        EXPECT_EQ(s.dealerWins, c.dealerWins) << c.name;
        EXPECT_EQ(s.amount, c.amount) << c.name;
    }
}

TEST_F(OichokabuDeck, TheSameGeneratorStateGivesTheSameFortyCardDeckWithTheFirstDrawOnTop) {
    COichokabuCardManager a, b;
    random.Seed(77);
    a.Shuffle(deck);
    // Seeding again rewinds the generator. Without it the second shuffle would continue the
    // sequence where the first one stopped.
    random.Seed(77);
    b.Shuffle(deck);
    std::set<int32_t> played;
    for (int32_t i = 0; i < mngHanafuda::kCardCount; ++i) {
        EXPECT_EQ(a.deckOrder[i], b.deckOrder[i]) << i;
        if (i < COichokabuCardManager::kPlayedCards) played.insert(a.deckOrder[i]);
        else EXPECT_EQ(a.deckOrder[i], i) << "the unplayed cards keep their place";
    }
    // A set drops duplicates, so 40 entries mean no card occurs twice among the played positions.
    // Together with the largest index being 39, this makes them a permutation of 0 to 39.
    EXPECT_EQ(played.size(), 40u);
    EXPECT_EQ(*played.rbegin(), 39) << "only months 1 to 10 are played";
    for (int32_t j = 40; j < mngHanafuda::kCardCount; ++j) {
        EXPECT_EQ(a.cards[j].position[0], -100.0f) << "card " << j << " lies off the table";
        EXPECT_EQ(a.cards[j].faceDown, 1);
    }
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(a.cards[i].startCue, kOichokabuCardStartCue);
        EXPECT_EQ(a.cards[i].owner, mngHanafuda::kNobody);
        EXPECT_EQ(a.cards[i].faceDown, 1);
    }
    std::multiset<int32_t> values;
    // Starts well above the deck height of 0.01 so that the first draw passes the strict
    // comparison.
    float lastHeight = 1.0f;
    for (int32_t n = 0; n < 40; ++n) {
        mngHanafuda::CCard* card = a.DrawNext();
        // ASSERT rather than EXPECT, since the lines after it dereference the card.
        ASSERT_NE(card, nullptr) << n;
        EXPECT_LT(card->targetPosition[1], lastHeight) << "draw " << n << " lay under the one before";
        lastHeight = card->targetPosition[1];
        values.insert(OichokabuCardValue(card));
    }
    EXPECT_EQ(a.DrawNext(), nullptr) << "a 41st draw gives no card";
    // Ten values at four each account for all 40 draws, which leaves no room for any other value.
    for (int32_t v = 1; v <= 10; ++v) EXPECT_EQ(values.count(v), 4u) << "value " << v;
    random.Seed(78);
    b.Shuffle(deck);
    bool differs = false;
    // One differing position is enough. The flag accumulates because two different shuffles may
    // still agree in places.
    for (int32_t i = 0; i < 40; ++i) differs |= a.deckOrder[i] != b.deckOrder[i];
    EXPECT_TRUE(differs);
}

TEST_F(OichokabuDeck, ADealtCardBelongsToTheTableAndASeatsTiltStaysInItsRange) {
    COichokabuCardManager cards;
    cards.Shuffle(deck);
    OichokabuTable table;
    mngHanafuda::CCard* card = OichokabuDealCard(cards, table.BoxSlotPosition(2, 1), 0.125f, 40);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->owner, 0);
    EXPECT_EQ(card->shadow, 1);
    EXPECT_EQ(card->moveDelay, 40);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(card->targetPosition[k], table.BoxSlotPosition(2, 1)[k]);
    // Both start outside the possible range, so the first tilt replaces each of them.
    int32_t low = 1 << 20, high = -(1 << 20);
    for (int i = 0; i < 4000; ++i) {
        const int32_t t = OichokabuRandomTilt();
        low = t < low ? t : low;
        high = t > high ? t : high;
    }
    EXPECT_GE(low, -1872);
    // The upper bound works out to 3503, giving a range of -1872 to 3503 inclusive. The two checks
    // after it require the 4000 draws to come near both ends, which a constant or too narrow tilt
    // would fail.
    EXPECT_LE(high, 5376 - 1 - 1872);
    EXPECT_LT(low, -1700);
    EXPECT_GT(high, 3300);
}

TEST(OichokabuTablePlaces, TheBoxesRunAcrossTheTableTheDealerSitsBehindThemAndTheDeckToTheLeft) {
    struct Case {
        const char* name;
        int32_t box, slot;  // box -1: dealer slot `slot`
        float x, y, z;
        int32_t label;
    };
    // Table units, the centre at the origin, y up.
    constexpr Case kCases[] = {
        {"box 0 first card", 0, 0, -0.112f, 0.0f, -0.04f, 0xB0007},
        {"box 0 third card", 0, 2, -0.112f, 0.004f, 0.04f, 0xB0007},
        {"box 1 second card", 1, 1, -0.049f, 0.002f, 0.0f, 0xB0008},
        {"box 2 first card", 2, 0, 0.014f, 0.0f, -0.04f, 0xB0009},
        {"box 3 third card", 3, 2, 0.077f, 0.004f, 0.04f, 0xB000A},
        {"dealer first card", -1, 0, -0.24f, 0.002f, -0.11f, 0},
        {"dealer second card", -1, 1, -0.20f, 0.002f, -0.11f, 0},
        {"dealer third card", -1, 2, -0.16f, 0.002f, -0.11f, 0},
    };
    const OichokabuTable table;
    for (const Case& c : kCases) {
        // Boxes step 0.063 in x, as from -0.112 to -0.049. Within a box each slot moves 0.04 in z
        // and rises 0.002 in y, so later cards lie higher. Dealer slots step 0.04 in x at one
        // height.
        const float* p = c.box < 0 ? table.DealerSlotPosition(c.slot) : table.BoxSlotPosition(c.box, c.slot);
        EXPECT_NEAR(p[0], c.x, 1e-6f) << c.name;
        EXPECT_NEAR(p[1], c.y, 1e-6f) << c.name;
        EXPECT_NEAR(p[2], c.z, 1e-6f) << c.name;
        EXPECT_EQ(p[3], 0.0f) << c.name;
        if (c.box >= 0) { EXPECT_EQ(table.boxSlots[c.box * kOichokabuBoxSlots + c.slot].labelId, c.label) << c.name; }
    }
    const float deck[4] = {-0.2f, 0.01f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(table.deckPosition[k], deck[k]) << k;
    // Each index is one past the last valid one. The result must still be a readable pointer to
    // four zeros, not null.
    for (const float* p : {table.BoxSlotPosition(4, 0), table.BoxSlotPosition(0, 3), table.DealerSlotPosition(3)})
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], 0.0f) << "outside the table: the origin";
}

TEST(OichokabuTableTotals, OnlyTheCardsThatShowCountAndAHumansOwnCardsCountFaceDown) {
    COichokabuCardManager cards;
    OichokabuTable table;
    // Cards 4k are of month k: value k + 1.
    mngHanafuda::CCard* three = &cards.cards[8];
    mngHanafuda::CCard* five = &cards.cards[16];
    mngHanafuda::CCard* nine = &cards.cards[32];
    EXPECT_EQ(OichokabuCardValue(three), 3);
    EXPECT_EQ(table.GetVisibleDealerTotal(), 0);
    // The table refers to the card itself, so flags written after this call change the totals read
    // below.
    table.PutDealerCard(0, three);
    table.PutDealerCard(1, five);
    three->faceDown = 0;
    three->moveState = 2;
    five->faceDown = 1;
    EXPECT_EQ(table.GetVisibleDealerTotal(), 0) << "a first card still moving does not count";
    three->moveState = 0;
    EXPECT_EQ(table.GetVisibleDealerTotal(), 3);
    five->faceDown = 0;
    // Movement holds back only the first dealer card. The second counts while still moving, giving
    // 3 + 5 = 8.
    five->moveState = 2;
    EXPECT_EQ(table.GetVisibleDealerTotal(), 8) << "the second counts once face-up";

    EXPECT_TRUE(table.PutBoxCard(1, 0, three));
    // The refused card must not replace the one already there. The later total of 12 is 3 + 9, so
    // the three is still in place.
    EXPECT_FALSE(table.PutBoxCard(1, 0, five)) << "an occupied slot is refused";
    EXPECT_FALSE(table.PutBoxCard(4, 0, five));
    table.PutBoxCard(1, 1, nine);
    nine->faceDown = 1;
    table.PutBoxCard(1, 2, five);
    five->faceDown = 1;
    EXPECT_EQ(table.GetBoxTotal(1), 12) << "the first two whatever their face, the third face-down not";
    five->faceDown = 0;
    // Box totals are not reduced modulo 10: 3 + 9 + 5 gives 17.
    EXPECT_EQ(table.GetBoxTotal(1), 17);
    EXPECT_EQ(table.GetBoxTotal(7), 0);
    table.Clear();
    EXPECT_EQ(table.GetBoxTotal(1), 0);
    EXPECT_EQ(table.DealerCard(0), nullptr);
    EXPECT_STREQ(OichokabuCardNumeral(1), "一");
    EXPECT_STREQ(OichokabuCardNumeral(10), "十");
    // A number without a numeral gives an empty string. A null pointer would fail this comparison.
    EXPECT_STREQ(OichokabuCardNumeral(11), "");
}

}  // namespace
