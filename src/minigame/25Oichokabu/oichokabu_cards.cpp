#include "src/minigame/25Oichokabu/oichokabu_cards.h"

namespace {
constexpr float kNoPosition[4] = {};
constexpr int32_t kPlayedCards = 40;
}  // namespace

COichokabuCardManager::COichokabuCardManager() {
    for (int32_t i = 0; i < kPlayedCards; ++i) cards[i].startCue = kOichokabuCardStartCue;
}

void COichokabuCardManager::Shuffle(const float deckPosition[4]) { mngHanafuda::CCardManager::Shuffle(deckPosition); }

int32_t OichokabuCardValue(const mngHanafuda::CCard* card) { return card != nullptr ? card->month + 1 : 0; }

OichokabuTable::OichokabuTable() {
    for (int32_t box = 0; box < kOichokabuBoxes; ++box)
        for (int32_t slot = 0; slot < kOichokabuBoxSlots; ++slot) {
            OichokabuSlot& s = boxSlots[box * kOichokabuBoxSlots + slot];
            s.position[0] = float(box) * 0.063f - 0.112f;
            s.position[1] = float(slot) * 0.002f;
            s.position[2] = float(slot) * 0.04f - 0.04f;
            s.labelId = 0xB0007 + box;
        }
    for (int32_t k = 0; k < kOichokabuDealerSlots; ++k) {
        dealerSlots[k].position[0] = float(k) * 0.04f - 0.24f;
        dealerSlots[k].position[1] = 0.002f;
        dealerSlots[k].position[2] = -0.11f;
    }
}

const float* OichokabuTable::BoxSlotPosition(int32_t box, int32_t slot) const {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return kNoPosition;
    return boxSlots[box * kOichokabuBoxSlots + slot].position;
}

const float* OichokabuTable::DealerSlotPosition(int32_t slot) const {
    return slot >= 0 && slot < kOichokabuDealerSlots ? dealerSlots[slot].position : kNoPosition;
}

mngHanafuda::CCard* OichokabuTable::BoxCard(int32_t box, int32_t slot) const {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return nullptr;
    return boxSlots[box * kOichokabuBoxSlots + slot].card;
}

mngHanafuda::CCard* OichokabuTable::DealerCard(int32_t slot) const {
    return slot >= 0 && slot < kOichokabuDealerSlots ? dealerSlots[slot].card : nullptr;
}

bool OichokabuTable::PutBoxCard(int32_t box, int32_t slot, mngHanafuda::CCard* card) {
    if (box < 0 || box >= kOichokabuBoxes || slot < 0 || slot >= kOichokabuBoxSlots) return false;
    OichokabuSlot& s = boxSlots[box * kOichokabuBoxSlots + slot];
    if (s.card != nullptr) return false;
    s.card = card;
    return true;
}

void OichokabuTable::PutDealerCard(int32_t slot, mngHanafuda::CCard* card) {
    if (slot >= 0 && slot < kOichokabuDealerSlots) dealerSlots[slot].card = card;
}

void OichokabuTable::SetOwner(int32_t box, COichokabuPlayerBase* owner) {
    if (box >= 0 && box < kOichokabuBoxes) owners[box] = owner;
}

void OichokabuTable::ClearOwners() {
    for (COichokabuPlayerBase*& owner : owners) owner = nullptr;
}

void OichokabuTable::Clear() {
    for (OichokabuSlot& s : boxSlots) s.card = nullptr;
    for (OichokabuSlot& s : dealerSlots) s.card = nullptr;
}
