// The five seats around the table and each seat's card layout (the dealer's place is a sixth layout).
// Minimal for now: a layout answers its slot places from the seat's points, without the table model.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

namespace mng_blackjack {

class CPlayerBase;

// Which row of a layout a card goes to.
constexpr int32_t kLayoutSingle = 0;
constexpr int32_t kLayoutSplit0 = 1;
constexpr int32_t kLayoutSplit1 = 2;

class CSeatLayout {
public:
    BJVec4 NextSlot(int32_t row) const;
    BJVec4 BetSpot() const { return SeatBetPoint(heading); }

    float heading = 0.0f;  // degrees
    int32_t splitFlag = 0;
    int32_t currentHand = 0;
    uint32_t cardCount[3] = {};
    BJVec4 turnedCardStep{};
};

constexpr int32_t kSeatLayoutCount = 6;
constexpr int32_t kDealerLayout = 5;

class CSeatRing {
public:
    void BuildLayouts();
    void FreeLayouts() {}
    // Refuses a seat above 4 or one already taken.
    int32_t Seat(CPlayerBase* player, int32_t seat);
    int32_t FirstFree() const;
    // The next occupied seat after the one given, wrapping; the human is always seated.
    int32_t NextOccupied(int32_t from) const;
    CPlayerBase* PlayerAt(int32_t seat) const { return seat >= 0 && seat < kBJSeatCount ? players[seat] : nullptr; }
    CSeatLayout* Layout(int32_t n) { return n >= 0 && n < kSeatLayoutCount ? &layouts[n] : nullptr; }
    void Draw() {}

    CSeatLayout layouts[kSeatLayoutCount];
    CPlayerBase* players[kBJSeatCount] = {};
    int32_t current = 0;
};

}  // namespace mng_blackjack
