// Carried items of walkers: the hand items (bags, parcels and the like) a passer-by may hold. A walker's
// look sorts it into a carry category, and an item is drawn for that category from a fixed weight table.
#pragma once

#include <cstdint>

class CHumanDraw;

constexpr int32_t kCarriedItemCount = 16;
constexpr int32_t kCarriedItemNone = 16;
constexpr int32_t kCarryCategoryCount = 11;
constexpr int32_t kCarryCategoryNone = 11;
constexpr int32_t kCarriedItemFirstSecondGroup = 13;

// The model names of the items 0-15.
inline constexpr const char* kCarriedItemModelNames[kCarriedItemCount] = {
    "ACOKA0135", "ACOKA0140", "ACOKA0130", "ACOKA0125", "ACOKA0115", "ACOKA0120", "ACOKA0145", "ACOKA0150",
    "ACOKA0155", "ACOKA0160", "ACOKA0165", "ACOKA0170", "ACOKA0175", "ACYAM0100", "ACQEB0101", "ACYAM0102",
};

// The carry weights by category and item (1 allowed, 0 not).
inline constexpr float kCarryWeightTable[kCarryCategoryCount][kCarriedItemCount] = {
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1},
    {0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0},
    {0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
};

// Rebuilds the 11 enable masks from the weight table: bit (31 - i) set when item i weighs more than 0.
void BuildCarryItemMasks();
// The enable mask of a category (0 outside 0-10).
uint32_t CarryItemMask(int32_t category);
// CHumanDraw::GetCarryCategory and CHumanDraw::PickCarriedItem, for callers holding the draw by reference.
int32_t GetCarryCategory(const CHumanDraw& draw);
int32_t PickCarriedItem(const CHumanDraw& draw);
// 0 while the current stage is the district street stage, else 11.
int32_t GetDefaultCarryCategory();
// The model name of an item 0-15 (null otherwise).
const char* GetCarriedItemModelName(int32_t index);
inline bool IsFirstGroupCarriedItem(int32_t index) { return index >= 0 && index < kCarriedItemFirstSecondGroup; }
inline bool IsSecondGroupCarriedItem(int32_t index) {
    return index >= kCarriedItemFirstSecondGroup && index < kCarriedItemCount;
}
