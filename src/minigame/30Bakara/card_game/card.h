// A playing card's identity: its place in a 52-card deck, its suit and rank, and whether it has been turned
// face up.
#pragma once

#include <cstdint>

namespace CardGame {

constexpr int32_t kNoRank = 13;
constexpr int32_t kNoSuit = 4;
constexpr int32_t kDeckCards = 52;
constexpr int32_t kDeckRanks = 13;

class CCard {
public:
    CCard() = default;
    virtual ~CCard() = default;
    // A hook for card kinds that need one; a plain card has nothing to do.
    virtual void OnHook() {}
    // Back to no card; whether it was turned up is the caller's to keep.
    virtual void Reset() {
        rank = kNoRank;
        suit = kNoSuit;
        number = 0;
    }

    // Deck position j (0-51): suit j / 13, rank j mod 13.
    int32_t SetNumber(int32_t j) {
        number = j;
        suit = j / kDeckRanks;
        rank = j % kDeckRanks;
        return 1;
    }

    int32_t number = 0;
    int32_t rank = kNoRank;  // 0 ace, 1-8 two to nine, 9 ten, 10-12 jack, queen, king
    int32_t suit = kNoSuit;
    int32_t revealed = 0;
};

}  // namespace CardGame
