// The oichokabu table model: the 40-card deck on the flower-card manager, the table with its four boxes,
// the dealer's place and the box owners, and the rule switches chosen on the title menu.
#pragma once

#include <cstdint>

#include "src/minigame/10Hanafuda/hanafuda_card.h"

class COichokabuPlayerBase;

constexpr int32_t kOichokabuBoxes = 4;
constexpr int32_t kOichokabuBoxSlots = 3;
constexpr int32_t kOichokabuDealerSlots = 3;
constexpr uint32_t kOichokabuCardStartCue = 0x28B0015;

// Plays with the first 40 cards (months 0 to 9) of the flower-card deck.
class COichokabuCardManager : public mngHanafuda::CCardManager {
public:
    COichokabuCardManager();
    // minimal for now: the 40-card shuffle replaces the base's once the table model is built.
    void Shuffle(const float deckPosition[4]) override;
};

// A card's value: its month + 1 (1 to 10); 0 for no card.
int32_t OichokabuCardValue(const mngHanafuda::CCard* card);

struct OichokabuSlot {
    float position[4] = {};
    mngHanafuda::CCard* card = nullptr;  // not owned
    int32_t labelId = 0;
};

class OichokabuTable {
public:
    OichokabuTable();

    // (0, 0, 0, 0) outside the four boxes and three slots.
    const float* BoxSlotPosition(int32_t box, int32_t slot) const;
    const float* DealerSlotPosition(int32_t slot) const;
    mngHanafuda::CCard* BoxCard(int32_t box, int32_t slot) const;
    mngHanafuda::CCard* DealerCard(int32_t slot) const;
    // Only into an empty slot of the four boxes.
    bool PutBoxCard(int32_t box, int32_t slot, mngHanafuda::CCard* card);
    void PutDealerCard(int32_t slot, mngHanafuda::CCard* card);
    COichokabuPlayerBase* Owner(int32_t box) const { return box >= 0 && box < kOichokabuBoxes ? owners[box] : nullptr; }
    void SetOwner(int32_t box, COichokabuPlayerBase* owner);
    void ClearOwner(int32_t box) { SetOwner(box, nullptr); }
    void ClearOwners();
    // Empties every card slot; the owners stay.
    void Clear();
    // minimal for now: the totals and stake labels come with the table model.
    void DrawTotals() {}
    void DrawStakeLabels() {}

    OichokabuSlot boxSlots[kOichokabuBoxes * kOichokabuBoxSlots];
    float deckPosition[4] = {-0.2f, 0.01f, 0.0f, 0.0f};
    OichokabuSlot dealerSlots[kOichokabuDealerSlots];
    COichokabuPlayerBase* owners[kOichokabuBoxes] = {};
};

// The rule switches: the dealer's one-nine hand, two unused, the players' one-four hand.
struct OichokabuRules {
    int32_t switches[4] = {};
};
