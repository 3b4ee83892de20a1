// A seat's chip purse (the chips held and the stakes of the round) and what the felt shows of a stake: piles
// of chip models of 100, 25 and 5, drawn from the pool that owns every stack and the chip meshes.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

class IStagePartMesh;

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

// A pile of chips of one denomination standing on the felt.
struct BJChipPile {
    int32_t denomination = -1;  // 1: chips of 5, 2: of 25, 3: of 100; -1 none
    uint32_t chips = 0;
    BJVec4 position{};
    float xJitter[10] = {};
    float zJitter[10] = {};
    float turn[10] = {};  // degrees
};

constexpr int32_t kChipPileCount = 4;
constexpr uint32_t kChipsPerPile = 10;  // what a pile can show (its jitter arrays)
constexpr int32_t kChipDenom5 = 1;
constexpr int32_t kChipDenom25 = 2;
constexpr int32_t kChipDenom100 = 3;
constexpr float kChipHeight = 0.004f;

// Up to four piles of chip models showing a seat's stake.
class CChipStack {
public:
    void Reset();
    void Show(const BJVec4& place, uint32_t amount, float headingDegrees);
    // The display of a split: each pile doubles, or a tall pile of 100s gains a copy beside it.
    void Double();
    // Draws the piles with the pool's published meshes; the number of chips drawn.
    uint32_t Draw(float scale);

    BJChipPile piles[kChipPileCount];
    int32_t visible = 0;
    uint8_t pileCount = 0;
    BJVec4 base{};
    float heading = 0.0f;

private:
    void AddPile(int32_t denomination, uint32_t chips);
    BJVec4 Beside(float degrees) const;
};

constexpr int32_t kChipStackPoolSize = 50;
// Stage mesh ids of the chip models by denomination index 0-3.
constexpr int32_t kChipMeshIds[4] = {501, 505, 525, 600};

// The chip meshes the stacks draw with (published by the pool's Load; null entries draw nothing).
extern IStagePartMesh* g_BJChipMeshes[4];

// Owns the fifty stacks and the chip meshes; hands out stacks and draws the ones taken.
class CChipStackPool {
public:
    ~CChipStackPool() { Release(); }
    int32_t Load();
    CChipStack* Take();
    void ResetAll();
    void DrawAll();
    void Release();

    uint32_t used = 0;
    IStagePartMesh* meshes[4] = {};
    CChipStack* stacks = nullptr;
};

}  // namespace mng_blackjack
