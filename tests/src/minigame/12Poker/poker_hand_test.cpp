#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

namespace {

namespace pkh = mng_poker;

// Cards written as rank and suit: "As" ace of suit 0, "Th" ten of suit 1, "9d" suit 2, "2c" suit 3.
class CardBox {
public:
    pkh::CCard* Make(const std::string& text) {
        const std::string ranks = "A23456789TJQK", suits = "shdc";
        const int32_t r = int32_t(ranks.find(text[0])), s = int32_t(suits.find(text[1]));
        cards_.push_back(std::make_unique<pkh::CCard>());
        cards_.back()->SetNumber(uint8_t(s * 13 + r));
        return cards_.back().get();
    }
    void Fill(pkh::CHand& hand, const std::string& list) {
        for (size_t i = 0; i + 1 < list.size(); i += 3) hand.AddCard(Make(list.substr(i, 2)));
    }

private:
    std::vector<std::unique_ptr<pkh::CCard>> cards_;
};

std::string Written(const pkh::CCard* c) {
    const std::string ranks = "A23456789TJQK", suits = "shdc";
    return std::string(1, ranks[c->rank]) + suits[c->suit];
}

std::string Order(const pkh::CHand& hand, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n && i < hand.count; ++i) out += (i ? " " : "") + Written(hand.cards[i]);
    return out;
}

TEST(PokerHand, RanksAndOrdersTheBestFiveForTheTieBreak) {
    struct Case {
        const char* name;
        const char* cards;
        pkh::PokerHandRank rank;
        const char* firstFive;  // the order the showdown compares
    };
    const Case kCases[] = {
        {"two private cards of one rank", "7s 7h", pkh::PAIR, "7s 7h"},
        {"short hand of four", "Ks Kh Kd 2c", pkh::THREE_CARD, "Ks Kh Kd 2c"},
        {"three pairs keep the two highest", "5s Qd Kh As 5h Ah Ks", pkh::PAIR2, "As Ah Kh Ks Qd"},
        {"two threes make a full house", "5s 7h 5d 7s 2c 5c 7d", pkh::FULL_HOUSE, "7h 7s 7d 5s 5c"},
        {"four of a kind with a three", "9s 9h 9d 9c 4s 4h 4d", pkh::FOUR_CARD, "9s 9h 9d 9c 4s"},
        {"ten to ace mixed", "Ts Jh Qd Kc Ah 2s 3h", pkh::STRAIGHT, "Ah Kc Qd Jh Ts"},
        {"wheel ends with the ace", "As 2h 3d 4c 5h Kd Qs", pkh::STRAIGHT, "5h 4c 3d 2h As"},
        {"no wrap from king to two", "Qs Kh Ad 2c 3h", pkh::BUTA, "Ad Kh Qs 3h 2c"},
        {"six in a row, top five first", "3s 4h 5d 6c 7h 8d Ks", pkh::STRAIGHT, "8d 7h 6c 5d 4h"},
        {"flush over straight", "2h 4h 5h 6h 9h 3s 7d", pkh::FLUSH, "9h 6h 5h 4h 2h"},
        {"seven of one suit, ace first", "2d 4d 6d 8d Td Qd Ad", pkh::FLUSH, "Ad Qd Td 8d 6d"},
        {"inner straight flush", "5c 6c 7c 8c 9c Td 2h", pkh::STRAIGHT_FLUSH, "9c 8c 7c 6c 5c"},
        {"royal straight flush", "Kh Ah 2s Qh Th Jh 3d", pkh::ROYAL_STRAIGHT_FLUSH, "Ah Kh Qh Jh Th"},
        {"suited wheel", "4s As 3s 2s 5s Kd Qd", pkh::STRAIGHT_FLUSH, "5s 4s 3s 2s As"},
        {"nothing, ace then king down", "2s 9h Kd 4c As 7d", pkh::BUTA, "As Kd 9h 7d 4c"},
        {"pair with kickers", "3s Jh 3d Ac 8h", pkh::PAIR, "3s 3d Ac Jh 8h"},
    };
    for (const Case& c : kCases) {
        CardBox box;
        pkh::CHand hand;
        box.Fill(hand, c.cards);
        hand.Evaluate();
        EXPECT_EQ(hand.rank, c.rank) << c.name;
        EXPECT_EQ(Order(hand, 5), c.firstFive) << c.name;
    }
}

TEST(PokerHand, MatchFlagsAndFlushCountFollowTheRank) {
    struct Case {
        const char* cards;
        uint32_t flags;
        int32_t flushCount;
    };
    const Case kCases[] = {
        {"7s 7h", pkh::kMatchPair, 0},
        {"7s 7h 8s 8h 2d", pkh::kMatchTwoPairs, 0},
        {"5s 7h 5d 7s 2c 5c 7d", pkh::kMatchFullHouse, 0},
        {"9s 9h 9d 9c 4s 4h 4d", pkh::kMatchFour, 0},
        {"2d 4d 6d 8d Td Qd Ad", 0, 7},
        {"2d 4d 6d 8d Td", 0, 5},
    };
    for (const Case& c : kCases) {
        CardBox box;
        pkh::CHand hand;
        box.Fill(hand, c.cards);
        hand.Evaluate();
        EXPECT_EQ(hand.matchFlags, c.flags) << c.cards;
        EXPECT_EQ(hand.straight.flushCount, c.flushCount) << c.cards;
    }
}

TEST(PokerHand, AddCardRefusesAFullHandAndANullCard) {
    CardBox box;
    pkh::CHand hand;
    EXPECT_EQ(hand.AddCard(nullptr), 0);
    EXPECT_EQ(hand.count, 0);
    box.Fill(hand, "As 2s 3s 4s 5s 6s 7s");
    EXPECT_EQ(hand.count, 7);
    pkh::CCard* eighth = box.Make("8s");
    EXPECT_EQ(hand.AddCard(eighth), 0);
    EXPECT_EQ(hand.count, 7);
    for (pkh::CCard* c : hand.cards) EXPECT_NE(c, eighth);
    hand.Evaluate();
    hand.Clear();
    EXPECT_EQ(hand.count, 0);
    EXPECT_EQ(hand.rank, pkh::BUTA);
    EXPECT_EQ(hand.cards[0], nullptr);
}

TEST(PokerHand, ScoringCardsAreTheLeadingCardsOfTheRank) {
    CardBox box;
    pkh::CHand hand;
    box.Fill(hand, "3s Jh 3d Ac 8h");
    hand.Evaluate();
    EXPECT_EQ(hand.IsScoringCard(hand.cards[0]), 1);
    EXPECT_EQ(hand.IsScoringCard(hand.cards[1]), 1);
    EXPECT_EQ(hand.IsScoringCard(hand.cards[2]), 0);
    hand.HighlightScoringCards();
    EXPECT_EQ(hand.cards[1]->highlight, 1);
    EXPECT_EQ(hand.cards[2]->highlight, 0);

    CardBox other;
    pkh::CHand nothing;
    other.Fill(nothing, "2s 9h Kd 4c As 7d");
    nothing.Evaluate();
    for (int32_t i = 0; i < nothing.count; ++i) EXPECT_EQ(nothing.IsScoringCard(nothing.cards[i]), 0);
}

TEST(PokerHand, CountsOutsByDrawKind) {
    struct Case {
        const char* cards;
        int32_t kind, want;
    };
    const Case kCases[] = {
        {"2s 9h Kd 4c 7d", 1, 15},     {"2s 2h Kd 4c 7d", 2, 9},  {"2s 9h Kd 4c 7d", 2, 0},
        {"2s 2h Kd Kc 7d", 3, 2},      {"2s 3h 4d 5c Kd", 4, 8},  {"2s 3h 5d 6c Kd", 4, 4},
        {"Ts Jh Qd Kc 2d", 4, 8},      {"Js Qh Kd 2c 4d", 4, 8},  {"2s 5h 8d Jc 4d", 4, 0},
        {"2s 5s 8s Js 4d", 5, 9},      {"2s 2h 2d 4c 7d", 6, 6},  {"2s 2h 7d 7c 9d", 6, 4},
        {"2s 2h 2d 2c 9d", 7, 1},      {"2s 2h 2d 2c 9d", 8, 0},
    };
    for (const Case& c : kCases) {
        CardBox box;
        pkh::CHand hand;
        box.Fill(hand, c.cards);
        hand.Evaluate();
        EXPECT_EQ(hand.CountOuts(c.kind), c.want) << c.cards << " kind " << c.kind;
    }
}

}  // namespace
