// The cards one participant holds in a round, with their value, the hand's state bits and its settled result.
// A hand only points at cards: the shoe owns them.
#pragma once

#include <cstdint>

namespace mng_blackjack {

class CCard;

constexpr uint32_t kHandBust = 0x2;
constexpr uint32_t kHandDoubled = 0x4;
constexpr uint32_t kHandSixCards = 0x10;
constexpr uint32_t kHandCardLimit = 18;

constexpr int32_t kResultNone = -1;
constexpr int32_t kResultWon = 0;
constexpr int32_t kResultLost = 1;
constexpr int32_t kResultTied = 2;

// The value of a rank index: an ace 11, two to nine their pips, ten to king 10.
int32_t CardValue(int32_t rank);

class CHand {
public:
    virtual ~CHand() = default;

    int32_t AddCard(CCard* card);
    CCard* RemoveLastCard();
    // Every ace counts 11, then 10 comes off once per ace while the total is above 21.
    void UpdateTotal();
    uint32_t TestState(uint32_t mask) const { return stateWord & mask; }
    void Clear();

    uint32_t stateWord = 0;
    uint32_t count = 0;
    uint32_t total = 0;
    int32_t result = kResultNone;
    CCard* cards[kHandCardLimit] = {};
};

}  // namespace mng_blackjack
