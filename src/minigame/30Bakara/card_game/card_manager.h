// A shoe of N cards: the cards in creation order, the shoe's order of them and how many have been drawn.
// order[0 .. drawn-1] are the drawn cards, order[drawn .. N-1] the cards still in the shoe, next first.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "src/mission/mt_random.h"

namespace CardGame {

// Swaps a shuffle makes: (next mod 600) + 300.
constexpr uint32_t kShuffleSwapRange = 600;
constexpr uint32_t kShuffleSwapMinimum = 300;

template <typename Card, int32_t N>
class CCardManager {
public:
    CCardManager() = default;
    virtual ~CCardManager() { FreeOrder(); }
    CCardManager(const CCardManager&) = delete;
    CCardManager& operator=(const CCardManager&) = delete;

    // The next card of the shoe, or null once all N are drawn.
    virtual Card* Draw() {
        if (order == nullptr || drawn >= uint32_t(N)) return nullptr;
        return order[drawn++];
    }
    virtual int32_t GetRemaining() const { return N - int32_t(drawn); }

    // Swaps two distinct positions drawn from the game's generator, 300 to 899 times; drawing the same
    // position twice is drawn again and not counted.
    void Shuffle() {
        drawn = 0;
        if (order == nullptr || g_pMtRandom == nullptr || N < 2) return;
        const uint32_t n = g_pMtRandom->Next() % kShuffleSwapRange + kShuffleSwapMinimum;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t a = 0, b = 0;
            do {
                a = g_pMtRandom->Next() % uint32_t(N);
                b = g_pMtRandom->Next() % uint32_t(N);
            } while (a == b);
            std::swap(order[a], order[b]);
        }
    }

    int32_t GetCount() const { return N; }
    int32_t GetDrawn() const { return int32_t(drawn); }
    // The card at an order position, or null outside the shoe.
    Card* At(int32_t position) const {
        return order != nullptr && position >= 0 && position < N ? order[position] : nullptr;
    }
    // Swaps two positions of the order (both inside the shoe); the order stays a permutation.
    void SwapPositions(int32_t a, int32_t b) {
        if (order == nullptr || a < 0 || b < 0 || a >= N || b >= N) return;
        std::swap(order[a], order[b]);
    }

protected:
    bool AllocateOrder() {
        if (order == nullptr) order = new (std::nothrow) Card*[N]();
        return order != nullptr;
    }
    void FreeOrder() {
        delete[] order;
        order = nullptr;
    }

    uint32_t drawn = 0;
    Card* cards[N] = {};
    Card** order = nullptr;
};

}  // namespace CardGame
