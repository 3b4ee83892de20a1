/*
 * Checks the stacked deal: StackDeck takes a hand and the number of cards to come, and reorders
 * the deck so that the strongest reachable rank comes out next. Each test builds a Dealt from the
 * same seed, puts the written cards into the hand through Hold, runs the code under test and looks
 * at the deck with Next or Order, which change nothing. RankWithNext really deals, so it comes
 * last. Literal ranks run from 0 for the ace to 12 for the king, and suits from 0 to 3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"
#include "src/mission/mt_random.h"

namespace {

namespace pkh = mng_poker;

// The position of a character is its number in the deck: 'A' is rank 0, 'T' rank 9, 'K' rank 12
// and 's' suit 0. Hold parses with these strings and Next prints with them, and their order must
// fit the literal indexes in the tests, such as 9, 0 for the ten of spades.
const std::string kRanks = "A23456789TJQK", kSuits = "shdc";

// A shuffled deck from a fixed seed and the hand being stacked for.
class Dealt {
public:
    explicit Dealt(uint32_t seed) : saved_(g_pMtRandom) {
        random_.Seed(seed);
        // The generator is seeded and made the global one before the deck is created, so each
        // Dealt(909) starts from the same random state.
        g_pMtRandom = &random_;
        created = deck.Create();
    }
    // The old pointer is put back before random_ is destroyed, so the global is not left pointing
    // at a dead member.
    ~Dealt() { g_pMtRandom = saved_; }
    // Deals the written cards ("As Kh ...") from the deck into the hand and evaluates it.
    void Hold(const std::string& list) {
        // A card takes two characters and a space, hence the step of three: in "As Kh" the cards
        // start at 0 and 3.
        for (size_t i = 0; i + 1 < list.size(); i += 3) {
            const int32_t r = int32_t(kRanks.find(list[i])), s = int32_t(kSuits.find(list[i + 1]));
            // Position 0 is the next card dealt, so the wanted card is moved there and checked
            // before Deal hands it out. A failed ASSERT returns from Hold but not from the calling
            // test, and the hand is then left unevaluated.
            ASSERT_EQ(deck.PlaceCard(r, s, 0), 1);
            ASSERT_EQ(deck.Peek(0)->rank, r);
            ASSERT_EQ(deck.Peek(0)->suit, s);
            hand.AddCard(deck.Deal());
        }
        hand.Evaluate();
    }
    // Writes the next n cards in the format Hold reads, without dealing them: card i has its rank
    // at character 3 * i and its suit one further on.
    std::string Next(int32_t n) const {
        std::string out;
        for (int32_t i = 0; i < n; ++i) {
            const pkh::CCard* c = deck.Peek(i);
            out += (i ? " " : "") + std::string(1, kRanks[c->rank]) + kSuits[c->suit];
        }
        return out;
    }
    std::vector<int32_t> Order() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < pkh::kDeckCards; ++i) ids.push_back(deck.order[i]->id);
        return ids;
    }
    // The rank the hand reaches with the next n cards dealt.
    pkh::PokerHandRank RankWithNext(int32_t n) {
        // These cards leave the deck and stay in the hand, so anything to be peeked at has to be
        // read before this call.
        for (int32_t i = 0; i < n; ++i) hand.AddCard(deck.Deal());
        hand.Evaluate();
        return hand.rank;
    }

    int32_t created = 0;
    PokerDeck deck;
    pkh::CHand hand;

private:
    CMtRandom random_;
    CMtRandom* saved_;
};

class StackedDeal : public ::testing::Test, public Dealt {
protected:
    StackedDeal() : Dealt(909) {}
    // Checked here because gtest's ASSERT macros cannot be used in a constructor; a failure in
    // SetUp skips the test body.
    void SetUp() override { ASSERT_EQ(created, 1); }
};

TEST(StackedDealCases, TheStrongestReachableRankIsArrangedInTheNextCards) {
    struct Case {
        const char* name;
        const char* cards;
        uint8_t toCome;
        pkh::PokerHandRank want;
        const char* nextRanks;  // the ranks of the next cards, in deal order ('.' for any)
        int32_t suit;           // the suit every placed card has, -1 when any
    };
    const Case kCases[] = {
        {"pocket pair before the flop: the two missing cards first", "7s 7h", 3, pkh::FOUR_CARD, "77", -1},
        {"two unpaired cards: the first rank in rank order with three left", "As 5h", 3, pkh::FOUR_CARD, "AAA", -1},
        {"two pairs, one to come: the higher paired rank", "9c 9d As Ah 5s 2h", 1, pkh::FULL_HOUSE, "A", -1},
        {"four of a suit, one to come", "2s 4s 9s Js Kh 6d", 1, pkh::FLUSH, ".", 0},
        {"no pair, one to come: the first single rank", "Kh 9c As 7d 4s 2h", 1, pkh::PAIR, "A", -1},
        {"open-ended run, one to come: the top end", "5s 6h 7d 8c Kd 2h", 1, pkh::STRAIGHT, "9", -1},
        {"four to a straight flush", "8s 9s Ts Js 2h 3d", 1, pkh::STRAIGHT_FLUSH, "Q", 0},
        {"four to the royal", "As Ks Qs Js 3h 4d", 1, pkh::ROYAL_STRAIGHT_FLUSH, "T", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Dealt t(909);
        ASSERT_EQ(t.created, 1);
        t.Hold(c.cards);
        PokerDeck& deck = t.deck;
        const uint8_t dealtBefore = deck.dealtCount;
        ASSERT_EQ(t.hand.StackDeck(c.toCome, &deck), 1);
        EXPECT_EQ(deck.dealtCount, dealtBefore) << "the stacked deal never deals";
        // Taken before RankWithNext deals these cards away; it also serves as the failure message.
        const std::string next = t.Next(int32_t(std::string(c.nextRanks).size()));
        for (size_t i = 0; i < std::string(c.nextRanks).size(); ++i) {
            if (c.nextRanks[i] != '.') {
                EXPECT_EQ(next[3 * i], c.nextRanks[i]) << next;
            }
            if (c.suit != -1) {
                EXPECT_EQ(next[3 * i + 1], kSuits[c.suit]) << next;
            }
        }
        // Dealing the cards for real confirms the arrangement through Evaluate: "As 5h" with three
        // more aces has to come out as four of a kind.
        EXPECT_EQ(t.RankWithNext(c.toCome), c.want) << next;
    }
}

TEST_F(StackedDeal, AHandAtTheTopRankLeavesTheDeckAsItIs) {
    Hold("As Ks Qs Js Ts");
    ASSERT_EQ(hand.rank, pkh::ROYAL_STRAIGHT_FLUSH);
    const std::vector<int32_t> before = Order();
    EXPECT_EQ(hand.StackDeck(1, &deck), 0);
    EXPECT_EQ(Order(), before);
}

TEST_F(StackedDeal, WithOneCardToComeAndNoPairOnlyThePairIsReachableOfTheMatchRanks) {
    Hold("Kh 9c As 7d 4s 2h");
    ASSERT_EQ(hand.rank, pkh::BUTA);
    ASSERT_EQ(hand.StackDeck(1, &deck), 1);
    EXPECT_EQ(hand.windowLength, 0) << "no run of five can be finished with one card";
    // Six different ranks plus one card make at most one pair, so the operations for the four
    // higher match ranks have to return 0 once StackDeck has run with one card to come.
    for (pkh::PokerHandRank t : {pkh::PAIR2, pkh::THREE_CARD, pkh::FULL_HOUSE, pkh::FOUR_CARD})
        EXPECT_EQ((hand.*hand.planOperations[t])(&deck), 0) << t;
    // The index picks the member pointer first and .* then binds it to the hand. The outer
    // parentheses are needed because a call binds tighter than .*.
    EXPECT_EQ((hand.*hand.planOperations[pkh::PAIR])(&deck), 1);
}

TEST_F(StackedDeal, APlanWhoseCardIsGoneFallsToTheNextReachableRank) {
    // Four to the royal in spades, but the ten of spades is already dealt (burnt): the flush is arranged.
    Hold("As Ks Qs Js 3h 4d");
    // The ten of spades has to be on top before Burn, which takes the next card.
    ASSERT_EQ(deck.PlaceCard(9, 0, 0), 1);
    deck.Burn();
    ASSERT_EQ(hand.StackDeck(1, &deck), 1);
    EXPECT_EQ(deck.Peek(0)->suit, 0);
    EXPECT_NE(deck.Peek(0)->rank, 9);
    EXPECT_EQ(RankWithNext(1), pkh::FLUSH);
}

TEST(StackedDealRefusals, ACheckedPlanWhoseCardsAreGoneIsRefusedAndTheNextReachableRankIsArranged) {
    struct Case {
        const char* name;
        const char* cards;
        const char* burnt;  // cards taken out of the deck before the deal
        pkh::PokerHandRank refused;
        pkh::PokerHandRank want;
    };
    // In the first case the four spades held and the nine burnt are all thirteen, so no fifth
    // spade is left. In the second no run through the seven can be all spades, but the four spades
    // held still need just one more for a flush.
    const Case kCases[] = {
        {"four spades with every other spade gone: the pair of the first single rank", "2s 4s 9s Js Kh 6d",
         "As 3s 5s 6s 7s 8s Ts Qs Ks", pkh::FLUSH, pkh::PAIR},
        {"a run of spades through a seven held only in hearts, the seven of spades gone: the flush",
         "5s 6s 7h 8s 9s Kd", "7s Ts", pkh::STRAIGHT_FLUSH, pkh::FLUSH},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Dealt t(909);
        ASSERT_EQ(t.created, 1);
        t.Hold(c.cards);
        const std::string burnt = c.burnt;
        for (size_t i = 0; i + 1 < burnt.size(); i += 3) {
            ASSERT_EQ(t.deck.PlaceCard(int32_t(kRanks.find(burnt[i])), int32_t(kSuits.find(burnt[i + 1])), 0), 1);
            t.deck.Burn();
        }
        ASSERT_EQ(t.hand.StackDeck(1, &t.deck), 1);
        // A count above zero shows that the rank was planned, so the 0 from ApplyCheckedPlan below
        // is not simply the answer to an empty plan.
        EXPECT_GT(t.hand.plans[c.refused].count, 0) << "the refused rank had a plan";
        EXPECT_EQ(t.hand.ApplyCheckedPlan(c.refused, &t.deck), 0);
        // The refused call just above must also have left the arranged card on top, or this rank
        // would not be reached.
        EXPECT_EQ(t.RankWithNext(1), c.want);
    }
}

TEST(StackedDealWindow, TheStraightWindowIsFoundFromTheTopOfTheHand) {
    struct Case {
        const char* name;
        const char* cards;
        uint8_t toCome;
        int32_t top, length;
    };
    // The top is a rank index and the length counts downwards: 5-6-7-8 gives top 8 (the nine) and
    // length 6, so the window covers nine down to four. A high ace is top 0, and -1 with length 0
    // means no window.
    const Case kCases[] = {
        {"open-ended run: one gap below it still counts", "5s 6h 7d 8c Kd 2h", 1, 8, 6},
        {"inside draw: a gap in the run", "5s 6h 8d 9c Kd 2h", 1, 8, 5},
        {"a break with enough cards above the next rank: the scan starts again below", "Ks Kh Qd Qc 8s 7h 6d", 2,
         11, 8},
        {"a break with too few cards left for a run", "Ks Kh Qd Qc 9s 8h", 1, -1, 0},
        {"two single ranks above the break and two aces left: the window grows by three", "As Ah Ks Qh Jd 9c 8s", 1, 0,
         11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Dealt t(909);
        ASSERT_EQ(t.created, 1);
        t.Hold(c.cards);
        // FindStraightWindow takes no arguments and is called here without StackDeck, so the test
        // sets the number of cards to come itself.
        t.hand.toCome = c.toCome;
        t.hand.FindStraightWindow();
        EXPECT_EQ(t.hand.windowTop, c.top);
        EXPECT_EQ(t.hand.windowLength, c.length);
    }
}

TEST_F(StackedDeal, APocketPairWithOneOfItsRankLeftTakesAFullHouseFromTheFirstRankWithThreeToGive) {
    Hold("7s 7h");
    ASSERT_EQ(deck.PlaceCard(6, 2, 0), 1);  // the seven of suit 2 is burnt: four sevens can no longer be made
    deck.Burn();
    ASSERT_EQ(hand.StackDeck(3, &deck), 1);
    EXPECT_EQ(hand.plans[pkh::FOUR_CARD].ranks[0], -1) << "the deck cannot give two more sevens";
    // Characters 0, 3 and 6 are the ranks of the next three cards. Three aces join the pair of
    // sevens for the full house.
    EXPECT_EQ(Next(3).substr(0, 1) + Next(3).substr(3, 1) + Next(3).substr(6, 1), "AAA");
    EXPECT_EQ(RankWithNext(3), pkh::FULL_HOUSE);
}

TEST_F(StackedDeal, ANumberOfCardsToComeThePlanCannotHoldChangesNothing) {
    Hold("7s 7h");
    const std::vector<int32_t> before = Order();
    // Zero, one more than the three accepted for this hand above, and the largest uint8_t. The
    // order was recorded once, so a change made by one call would show in the following ones too.
    for (uint8_t k : {uint8_t(0), uint8_t(4), uint8_t(255)}) {
        EXPECT_EQ(hand.StackDeck(k, &deck), 0) << int(k);
        EXPECT_EQ(Order(), before) << int(k);
    }
    EXPECT_EQ(hand.StackDeck(3, nullptr), 0);
}

}  // namespace
