// A seat's chip purse (the chips held and the stakes of the round) and what the felt shows of a stake.
// The purse is complete; the stacks and their pool are minimal for now: they keep the amount and place they
// are asked to show, and draw nothing until the chip models come.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

namespace mng_blackjack {

constexpr uint32_t kChipsCap = 99999999;

class CChip {
public:
    CChip() = default;
    explicit CChip(uint32_t heldChips) : held(heldChips) {}

    int32_t Withdraw(uint32_t n);
    int32_t AddStake(uint32_t n);
    int32_t Reserve(uint32_t n);
    int32_t PlaceInsurance(uint32_t n);
    int32_t Pay(uint32_t n);
    void ReturnBet(int32_t half);
    void SetBet(uint32_t n) { bet = n; }
    void SetExtra(uint32_t n) { extra = n; }
    void SetHeld(uint32_t n) { held = n; }
    void ClearBet() { bet = 0; }
    void ClearStakes() { extra = reserve = insurance = 0; }

    uint32_t held = 0;
    uint32_t bet = 0;
    uint32_t extra = 0;  // double-down and split stakes
    uint32_t reserve = 0;
    uint32_t insurance = 0;
};

// Minimal for now: the shown stake, without piles or models.
class CChipStack {
public:
    void Reset() {
        amount = 0;
        visible = 0;
    }
    void Show(const BJVec4& place, uint32_t shown, float headingDegrees) {
        position = place;
        amount = shown;
        heading = headingDegrees;
        visible = 1;
    }
    void Double() { amount *= 2; }

    BJVec4 position{};
    uint32_t amount = 0;
    float heading = 0.0f;
    int32_t visible = 0;
};

constexpr int32_t kChipStackPoolSize = 50;

// Minimal for now: owns the stacks and hands them out; draws nothing.
class CChipStackPool {
public:
    CChipStack* Take() { return taken < kChipStackPoolSize ? &stacks[taken++] : nullptr; }
    void ResetAll() {
        for (CChipStack& s : stacks) s.Reset();
    }
    void Draw() {}

    CChipStack stacks[kChipStackPoolSize];
    int32_t taken = 0;
};

}  // namespace mng_blackjack
