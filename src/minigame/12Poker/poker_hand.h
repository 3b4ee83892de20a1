// A set of up to seven poker cards (two private cards, or the board, or a seat's cards for judgement) and
// its evaluation: the hand rank, the cards reordered so the best five stand first in comparison order, the
// per-rank table and the straight record the CPU and the stacked deal read, and the CPU's outs question.
#pragma once

#include <cstdint>

class PokerDeck;

namespace mng_poker {

class CCard;

// Hand ranks in ascending strength.
enum PokerHandRank : int32_t {
    BUTA = 0,
    PAIR = 1,
    PAIR2 = 2,
    THREE_CARD = 3,
    STRAIGHT = 4,
    FLUSH = 5,
    FULL_HOUSE = 6,
    FOUR_CARD = 7,
    STRAIGHT_FLUSH = 8,
    ROYAL_STRAIGHT_FLUSH = 9,
};
constexpr int32_t kHandRankCount = 10;
constexpr int32_t kHandCapacity = 7;
constexpr int32_t kRankCount = 13;
constexpr int32_t kAce = 0;
constexpr int32_t kTen = 9;
constexpr int32_t kKing = 12;

// Match flags: at most one is set after an evaluation, the one that gave the match rank.
constexpr uint32_t kMatchPair = 0x01;
constexpr uint32_t kMatchTwoPairs = 0x02;
constexpr uint32_t kMatchThree = 0x04;
constexpr uint32_t kMatchFullHouse = 0x20;
constexpr uint32_t kMatchFour = 0x40;

struct PokerRankRecord {
    uint8_t count = 0;
    int32_t suits[4] = {-1, -1, -1, -1};
    int32_t available = 1;
};

struct PokerStraightRecord {
    uint8_t start = 0;
    uint8_t spare = 0;
    uint8_t length = 0;
    uint8_t flushSuit = 0;
    uint8_t flushCount = 0;
};

// One plan of the stacked deal for one hand rank.
struct PokerStackPlan {
    int32_t have = 0;
    int32_t count = 0;
    int32_t ranks[3] = {-1, -1, -1};
    int32_t suit = -1;
};

class CHand {
public:
    using PlanOperation = int32_t (CHand::*)(PokerDeck* deck);

    CHand();
    virtual ~CHand() = default;

    int32_t AddCard(CCard* card);
    void Clear();
    void Evaluate();
    int32_t IsScoringCard(const CCard* card) const;
    int32_t CountOuts(int32_t drawKind) const;
    void HighlightScoringCards();
    void SetCardsOverlay(int32_t faceUp);
    void StartCardMotion(int32_t faceUp);
    // The stacked deal: arranges the undealt cards so that the next `toCome` board cards raise this hand.
    int32_t StackDeck(uint8_t toCome, PokerDeck* deck);

    // The number of leading cards that make the hand of its rank.
    static int32_t ScoringCount(int32_t rank);

    uint8_t count = 0;
    PokerHandRank rank = BUTA;
    CCard* cards[kHandCapacity] = {};
    PokerRankRecord table[kRankCount];
    PokerStraightRecord straight;
    PokerStackPlan plans[kHandRankCount];
    int32_t windowTop = -1;
    int32_t windowLength = 0;
    uint8_t toCome = 0;
    uint32_t matchFlags = 0;
    PlanOperation planOperations[kHandRankCount] = {};

    int32_t CountMatches();
    int32_t FindStraightOrFlush();
    void OrderBestFive();
    void OrderGroups();
    void OrderStraightOrFlush();

    int32_t PlanNothing(PokerDeck* deck);
    int32_t PlanPair(PokerDeck* deck);
    int32_t PlanTwoPairs(PokerDeck* deck);
    int32_t PlanThreeCard(PokerDeck* deck);
    int32_t PlanStraight(PokerDeck* deck);
    int32_t PlanFlush(PokerDeck* deck);
    int32_t PlanFullHouse(PokerDeck* deck);
    int32_t PlanFourCard(PokerDeck* deck);
    int32_t PlanStraightFlush(PokerDeck* deck);
    int32_t PlanRoyalStraightFlush(PokerDeck* deck);
    // The first rank in scan order (ace, king ... two) held `have` times of which the deck holds `need`; -1.
    int32_t FindPlanRank(int32_t have, int32_t need, PokerDeck* deck) const;
    // Where a straight could still be completed with the cards to come: sets windowTop and windowLength.
    void FindStraightWindow();
    int32_t ApplyPlan(int32_t t, PokerDeck* deck);
    int32_t ApplyCheckedPlan(int32_t t, PokerDeck* deck);

private:
    void ResetTable();
    void ResetPlans();
    void SortKickers(int32_t from, int32_t end);
    void Swap(int32_t a, int32_t b);
    // The first position at or after `from` holding a card of this rank (and suit, unless -1), else -1.
    int32_t FindFrom(int32_t from, int32_t rank, int32_t suit) const;
};

}  // namespace mng_poker
