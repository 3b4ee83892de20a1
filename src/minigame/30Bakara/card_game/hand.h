// The cards one side holds, in the order dealt. The hand only points at its cards: the shoe owns them.
#pragma once

#include <cstdint>

namespace CardGame {

template <typename Card, int32_t N>
class CHand {
public:
    CHand() = default;
    virtual ~CHand() = default;
    virtual void Clear() {
        count = 0;
        for (Card*& c : cards) c = nullptr;
    }
    // 0 and the hand unchanged once it holds N cards.
    int32_t Add(Card* card) {
        if (count >= uint32_t(N)) return 0;
        cards[count++] = card;
        return 1;
    }
    Card* Get(int32_t i) const { return i >= 0 && uint32_t(i) < count ? cards[i] : nullptr; }
    int32_t Count() const { return int32_t(count); }

    uint32_t count = 0;
    Card* cards[N] = {};
};

}  // namespace CardGame
