// A baccarat hand: at most three cards in the order dealt.
// Minimal for now: the cards are only listed; their layout on the table belongs to the card motion.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/card_game/card.h"

namespace mng_bakara {

constexpr int32_t kHandCards = 3;

class CBKHand {
public:
    virtual ~CBKHand() = default;
    void Clear() {
        for (CardGame::CCard*& card : cards) card = nullptr;
        count = 0;
    }
    bool Add(CardGame::CCard* card) {
        if (count >= kHandCards) return false;
        cards[count++] = card;
        return true;
    }
    CardGame::CCard* Get(int32_t i) const { return i >= 0 && i < count ? cards[i] : nullptr; }
    int32_t Count() const { return count; }

private:
    CardGame::CCard* cards[kHandCards] = {};
    int32_t count = 0;
};

}  // namespace mng_bakara
