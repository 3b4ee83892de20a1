/*
 * Checks the poker table's cards, chips and deck without running a game. The deck tests seed the
 * program's random generator before creating a deck, then deal, burn and place cards and look at
 * the resulting order and the dealt flags. The chip tests follow amounts between stack and pile,
 * including refused and overflowing ones. The card tests step a motion until it leaves its moving
 * phase, and the last test ties deck cards to stage meshes and records what is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_entity.h"
#include "src/mission/mt_random.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

namespace pkc = mng_poker;

// The program's generator, seeded, for the life of a test.
class PokerSeed {
public:
    // Keeps the former generator before installing its own, so the destructor can put it back.
    // Declare it ahead of the deck: Create already takes its order from the generator, and the
    // deck is then destroyed first.
    explicit PokerSeed(uint32_t seed) : previous_(g_pMtRandom) {
        random_.Seed(seed);
        g_pMtRandom = &random_;
    }
    ~PokerSeed() { g_pMtRandom = previous_; }

private:
    CMtRandom random_;
    CMtRandom* previous_;
};

// Adding up the flags counts cards because dealt is either 0 or 1.
int32_t VisibleCount(const PokerDeck& deck) {
    int32_t n = 0;
    for (int32_t i = 0; i < pkc::kDeckCards; ++i) n += deck.cards[i].dealt;
    return n;
}

TEST(PokerDeck, ShuffleHidesEveryCardDealShowsOnlyTheDealtCardAndBurnShowsNone) {
    PokerSeed seed(99);
    PokerDeck deck;
    ASSERT_EQ(deck.Create(), 1);
    std::vector<int32_t> ids;
    for (int32_t p = 0; p < pkc::kDeckCards; ++p) ids.push_back(deck.order[p]->id);
    std::sort(ids.begin(), ids.end());
    for (int32_t i = 0; i < pkc::kDeckCards; ++i) ASSERT_EQ(ids[i], i) << "the order is a permutation";

    // Deals a few cards first, so that Shuffle has a count and some flags to reset.
    for (int i = 0; i < 4; ++i) deck.Deal();
    deck.Shuffle();
    EXPECT_EQ(deck.dealtCount, 0);
    EXPECT_EQ(VisibleCount(deck), 0);

    // A hand: eight private cards, then burn and three, burn and one, burn and one.
    std::vector<pkc::CCard*> dealt, burnt;
    for (int i = 0; i < 8; ++i) dealt.push_back(deck.Deal());
    for (int street : {3, 1, 1}) {
        // Peek must come before Burn, since the burnt card is no longer the next one afterwards.
        burnt.push_back(deck.Peek(0));
        EXPECT_EQ(deck.Burn(), 1);
        for (int i = 0; i < street; ++i) dealt.push_back(deck.Deal());
    }
    // Eight private cards, three burnt and five shared make 16 taken from the deck; without the
    // three burnt ones 13 are visible.
    EXPECT_EQ(deck.dealtCount, 16);
    EXPECT_EQ(VisibleCount(deck), 13);
    for (pkc::CCard* c : dealt) EXPECT_EQ(c->dealt, 1);
    for (pkc::CCard* c : burnt) EXPECT_EQ(c->dealt, 0);
    // Positions 0 to 7 are private cards, 8 is burnt, 9 to 11 are shown, 12 is burnt, 13 is shown,
    // 14 is burnt and 15 is shown.
    for (int32_t p = 0; p < 16; ++p) EXPECT_EQ(deck.order[p]->dealt, p == 8 || p == 12 || p == 14 ? 0 : 1) << p;
}

TEST(PokerDeck, TheSameSeedGivesTheSameOrder) {
    std::vector<int32_t> first, second;
    for (std::vector<int32_t>* out : {&first, &second}) {
        PokerSeed seed(2024);
        PokerDeck deck;
        ASSERT_EQ(deck.Create(), 1);
        for (int32_t p = 0; p < pkc::kDeckCards; ++p) out->push_back(deck.order[p]->id);
    }
    EXPECT_EQ(first, second);
}

TEST(PokerDeck, PlaceCardMovesTheFirstMatchOrFallsBackToTheNextLowerRank) {
    PokerSeed seed(5);
    struct Case {
        const char* name;
        // An id is suit times 13 plus rank, so 7, 20, 33 and 46 are rank 7 in the four suits.
        std::vector<int32_t> gone;  // card ids moved in front of the dealt count
        int32_t rank, suit, slot;
        int32_t wantFound, wantRank, wantSuit;
    };
    // A rank or suit of -1 asks for any. Rank 0 is the ace and counts above the king, so a missing
    // ace falls back to rank 12. The fallback from rank 1 goes to the ace at 0 and ends there:
    // with both gone the answer is 0 and the kings are not tried.
    const Case kCases[] = {
        {"suit only", {}, -1, 2, 1, 1, -1, 2},
        {"rank and suit", {}, 11, 3, 0, 1, 11, 3},
        {"rank gone, next lower", {7, 20, 33, 46}, 7, -1, 0, 1, 6, -1},
        {"ace gone, king next", {0, 13, 26, 39}, 0, -1, 2, 1, 12, -1},
        {"card gone, next lower of the suit", {9}, 9, 0, 0, 1, 8, 0},
        {"two and ace gone: nothing below, no king", {1, 14, 27, 40, 0, 13, 26, 39}, 1, -1, 0, 0, -1, -1},
        {"card and every lower one of the suit gone", {3, 2, 1, 0}, 3, 0, 1, 0, -1, -1},
        {"ace of the suit gone, king of the suit next", {26}, 0, 2, 0, 1, 12, 2},
    };
    for (const Case& c : kCases) {
        PokerDeck deck;
        ASSERT_EQ(deck.Create(), 1);
        // Put the cards that are gone at the front and deal them.
        for (size_t g = 0; g < c.gone.size(); ++g) {
            // Swapping keeps each card in the order exactly once. The slots before g already hold
            // earlier missing cards, so a later swap does not disturb them.
            auto at = std::find(deck.order, deck.order + pkc::kDeckCards, &deck.cards[c.gone[g]]);
            std::swap(deck.order[g], *at);
        }
        for (size_t g = 0; g < c.gone.size(); ++g) deck.Deal();
        // The slot counts from the first undealt card: with four cards gone and slot 2, the wanted
        // card must land at position 6.
        const int32_t p = deck.dealtCount + c.slot;
        EXPECT_EQ(deck.PlaceCard(c.rank, c.suit, c.slot), c.wantFound) << c.name;
        if (c.wantRank != -1) {
            EXPECT_EQ(deck.order[p]->rank, c.wantRank) << c.name;
        }
        if (c.wantSuit != -1) {
            EXPECT_EQ(deck.order[p]->suit, c.wantSuit) << c.name;
        }
        // Whether or not a card was found, PlaceCard must leave a permutation, with no card lost
        // or doubled.
        std::vector<int32_t> ids;
        for (int32_t q = 0; q < pkc::kDeckCards; ++q) ids.push_back(deck.order[q]->id);
        std::sort(ids.begin(), ids.end());
        for (int32_t i = 0; i < pkc::kDeckCards; ++i) ASSERT_EQ(ids[i], i) << c.name;
    }
}

TEST(PokerDeck, CountsOnlyUndealtCards) {
    PokerSeed seed(17);
    PokerDeck deck;
    ASSERT_EQ(deck.Create(), 1);
    EXPECT_EQ(deck.CountRank(4), 4);
    EXPECT_EQ(deck.CountSuit(1), 13);
    pkc::CCard* first = deck.Deal();
    EXPECT_EQ(deck.CountRank(first->rank), 3);
    EXPECT_EQ(deck.CountSuit(first->suit), 12);
    EXPECT_EQ(deck.CountCard(first->rank, first->suit), 0);
    // Deal returns null once the deck is empty, which ends the loop after the remaining 51 cards.
    while (deck.Deal() != nullptr) {
    }
    EXPECT_EQ(deck.dealtCount, 52);
    EXPECT_EQ(deck.CountRank(4), 0);
}

TEST(PokerChip, SplitPileGivesHundredsTwentyFivesFivesAndOnes) {
    struct Case {
        uint32_t pile, hundreds, twentyFives, fives, ones;
    };
    // The split is greedy from the largest chip: 199 gives one hundred, then 99 gives three
    // twenty-fives, then 24 gives four fives and four ones.
    constexpr Case kCases[] = {{0, 0, 0, 0, 0}, {199, 1, 3, 4, 4}, {25, 0, 1, 0, 0}, {1234, 12, 1, 1, 4}};
    for (const Case& c : kCases) {
        pkc::CChip chip(0);
        chip.SetPile(c.pile);
        chip.SplitPile();
        EXPECT_EQ(chip.hundreds, c.hundreds) << c.pile;
        EXPECT_EQ(chip.twentyFives, c.twentyFives) << c.pile;
        EXPECT_EQ(chip.fives, c.fives) << c.pile;
        EXPECT_EQ(chip.ones, c.ones) << c.pile;
    }
}

TEST(PokerChip, TheStackNeverPassesTheCapAndPaymentsBeyondItAreRefused) {
    pkc::CChip chip(99999990);
    chip.AddToStack(5);
    EXPECT_EQ(chip.stack, 99999995u);
    // In 32 bits this sum would wrap round to 99999994, below the present stack, so comparing only
    // the sum with the cap would miss it.
    chip.AddToStack(0xFFFFFFFFu);  // an overflowed starting amount
    EXPECT_EQ(chip.stack, pkc::kChipCap);
    chip.SetPile(50);
    EXPECT_EQ(chip.CollectPile(), pkc::kChipCap);

    pkc::CChip seat(100);
    // A payment one chip too large is refused whole: neither the stack nor the pile changes.
    EXPECT_EQ(seat.Pay(101), 0);
    EXPECT_EQ(seat.Bet(101), 0);
    EXPECT_EQ(seat.stack, 100u);
    EXPECT_EQ(seat.pile, 0u);
    // Bet moves chips from the stack to the pile, while Pay takes them from the stack alone: 100 -
    // 40 - 10 leaves 50, and the pile stays at 40.
    EXPECT_EQ(seat.Bet(40), 1);
    EXPECT_EQ(seat.Pay(10), 1);
    EXPECT_EQ(seat.stack, 50u);
    EXPECT_EQ(seat.pile, 40u);
    // Splitting 40 sets one twenty-five and three fives, so the check on fives below proves that
    // ClearPile resets the split too.
    seat.SplitPile();
    seat.ClearPile();
    EXPECT_EQ(seat.pile, 0u);
    EXPECT_EQ(seat.fives, 0u);
}

TEST(PokerCard, ATurnOverEndsFlatAtMinus180AndALiftTiltsToItsLimit) {
    pkc::CCard card;
    card.SetNumber(14);
    card.ResetMotion();
    card.position[0] = 0.1f;
    card.PrepareMotion(pkc::kMotionKindTurnOver);
    EXPECT_EQ(card.StartMotion(), pkc::kMotionSlide | pkc::kMotionTurn);
    // The card already answers as turned once the motion has started, before its first step.
    EXPECT_EQ(card.IsTurned(1), 1);
    int32_t steps = 0;
    // The limit of 200 steps keeps a motion that never settles from hanging the test; the count
    // check then fails.
    while (card.IsInPhase(pkc::kPhaseMoving) != 0 && steps < 200) {
        card.UpdateMotion();
        ++steps;
    }
    EXPECT_EQ(steps, 46) << "36 steps for the half turn, then 10 to settle";
    EXPECT_EQ(card.turnAngle, -180.0f);
    EXPECT_NEAR(card.position[1], 0.0f, 1e-6f);
    EXPECT_NEAR(card.position[0], 0.1f, 1e-6f);

    pkc::CCard lifted;
    lifted.ResetMotion();
    lifted.tiltLimit = 140.0f;
    lifted.PrepareMotion(pkc::kMotionKindLift);
    lifted.StartMotion();
    steps = 0;
    while (lifted.IsInPhase(pkc::kPhaseMoving) != 0 && steps < 200) {
        lifted.UpdateMotion();
        ++steps;
    }
    // Reaching 140 degrees in 70 steps is 2 degrees a step; the angle itself runs negative.
    EXPECT_EQ(steps, 70);
    EXPECT_EQ(lifted.tiltAngle, -140.0f);
    EXPECT_NEAR(lifted.position[2], 0.046f, 1e-6f);
    EXPECT_EQ(lifted.faceUp, 1);
    EXPECT_EQ(lifted.offsetOn, 1);
}

TEST(PokerCard, SetNumberRefusesIdsPastTheDeck) {
    pkc::CCard card;
    // 52 is the first id past the deck, and refusing it leaves the card blank. 51 is 3 * 13 + 12,
    // the last rank of the last suit.
    EXPECT_EQ(card.SetNumber(52), 0);
    EXPECT_EQ(card.id, pkc::kNoCardId);
    EXPECT_EQ(card.rank, -1);
    EXPECT_EQ(card.SetNumber(51), 1);
    EXPECT_EQ(card.rank, 12);
    EXPECT_EQ(card.suit, 3);
    EXPECT_EQ(card.debugColour, 0xFF33FF00u);
}

TEST(PokerDeck, CardsWhoseStageMeshIsMissingHaveNoEntityAndDrawNothing) {
    parts_test::PartsWorld world;
    // Only the ace of suit 0 and the overlay exist on this stage.
    world.AddMesh(401, parts_test::PartsTestMesh::WithMaterials({0x11}));
    world.AddMesh(pkc::kOverlayMeshId, parts_test::PartsTestMesh::WithMaterials({0x11}));
    PokerSeed seed(3);
    PokerDeck deck;
    ASSERT_EQ(deck.Create(), 1);
    ASSERT_NE(deck.cards[0].entity, nullptr);
    EXPECT_EQ(deck.cards[0].entity->meshId, 401);
    for (int32_t id = 1; id < pkc::kDeckCards; ++id) EXPECT_EQ(deck.cards[id].entity, nullptr) << id;
    pkc::CCard loose;
    // No mesh 402 was added to this world, so attaching has to report failure.
    EXPECT_EQ(loose.Attach(nullptr, deck.overlayMesh, nullptr, 402), 0);

    // The entity follows its card: visible only once dealt.
    while (deck.Deal() != &deck.cards[0]) {
    }
    // Dealing sets only the card's flag; UpdateCards carries it over to the entity.
    deck.UpdateCards();
    EXPECT_EQ(deck.cards[0].entity->visible, 1);

    parts_test::PartsDrawRecorder recorder;
    // A missing highlight model must be skipped without a draw, whereas the overlay mesh exists
    // and gives exactly one recorded draw below.
    deck.cards[5].SetHighlight();  // the highlight model is missing
    deck.DrawOverlays();
    EXPECT_EQ(recorder.Text(), "");
    deck.cards[0].SetOverlay(1);
    deck.DrawOverlays();
    EXPECT_EQ(recorder.Text(), "world:0 material:0 items:0");
}

}  // namespace
