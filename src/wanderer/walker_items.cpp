/*
 * Turns a walker's body class, variant and kind bits into a carry category, then draws an item
 * index from that category's weights. The draw skips items whose bit is clear in the category
 * masks, which are built from the weight table on first use and then kept. Items are only handed
 * out on one stage; elsewhere the draw ends with the "none" value.
 */
#include "src/wanderer/walker_items.h"

#include "src/action/action_manager.h"
#include "src/human_draw.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {

constexpr int32_t kItemsStageActionId = 7;
uint32_t g_itemsMasks[kCarryCategoryCount] = {};
bool g_itemsMasksBuilt = false;

int32_t ItemsStageNumber() {
    // A missing action gives a null cast and so -1.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kItemsStageActionId));
    return stage != nullptr ? stage->GetStageId() : -1;
}

}  // namespace

void BuildCarryItemMasks() {
    for (int32_t c = 0; c < kCarryCategoryCount; ++c) {
        uint32_t m = 0;
        for (int32_t i = 0; i < kCarriedItemCount; ++i)
            if (kCarryWeightTable[c][i] != 0.0f) m |= 1u << (31 - i);
        // Category 6 weighs only items 10, 11 and 12, so its mask is 0x00380000.
        g_itemsMasks[c] = m;
    }
    g_itemsMasksBuilt = true;
}

uint32_t CarryItemMask(int32_t category) {
    if (!g_itemsMasksBuilt) BuildCarryItemMasks();
    return category >= 0 && category < kCarryCategoryCount ? g_itemsMasks[category] : 0;
}

int32_t GetCarryCategory(const CHumanDraw& draw) { return draw.GetCarryCategory(); }

int32_t CHumanDraw::GetCarryCategory() const {
    const CHumanDraw& draw = *this;
    const int32_t model = draw.m_bodyClass;
    if (model > 55 || draw.HasKindBit(0x1000)) return kCarryCategoryNone;
    if (model == 11 || model == 39 || draw.m_variantValue == 1 || draw.m_variantValue == 2 ||
        (draw.m_flags & 0x20000u) != 0)
        return kCarryCategoryNone;
    // Tested before the body classes, so this bit wins over their own categories.
    if (draw.HasKindBit(0x20000)) return 6;
    if (model == 13 || model == 41) {
        // The first match wins: bits 0x1 and 0x8 together give 5, not 3.
        if (draw.HasKindBit(0x1 | 0x2 | 0x4)) return 5;
        if (draw.HasKindBit(0x8)) return 3;
        if (draw.HasKindBit(0x20) || draw.HasKindBit(0x10)) return 4;
        return 2;
    }
    if (model == 23 || model == 51) {
        if (draw.HasKindBit(0x1 | 0x2)) return 10;
        if (draw.HasKindBit(0x800)) return 8;
        if (draw.HasKindBit(0x100 | 0x2000 | 0x4000)) return 9;
        return 7;
    }
    return kCarryCategoryNone;
}

int32_t PickCarriedItem(const CHumanDraw& draw) { return draw.PickCarriedItem(); }

int32_t CHumanDraw::PickCarriedItem() const {
    const int32_t c = GetCarryCategory();
    if (c == kCarryCategoryNone) return kCarriedItemNone;
    if (ItemsStageNumber() != ST_HAZURO) return kCarriedItemNone;
    // Category 0 acts as a filter on every draw: its row has 0 for items 7 and 9, so neither can
    // come out.
    const uint32_t m = CarryItemMask(c) & CarryItemMask(0);
    float sum = 0;
    for (int32_t i = 0; i < kCarriedItemCount; ++i)
        if ((m >> (31 - i)) & 1u) sum += kCarryWeightTable[c][i];
    // For category 6 the sum is 3; a threshold of 1.5 passes item 10 (total 1) and returns item 11
    // (total 2).
    const float threshold = float(Random15()) * (1.0f / 32767.0f) * sum;
    float total = 0;
    for (int32_t i = 0; i < kCarriedItemCount; ++i) {
        if (((m >> (31 - i)) & 1u) == 0) continue;
        total += kCarryWeightTable[c][i];
        if (total >= threshold) return i;
    }
    return kCarriedItemNone;
}

int32_t GetDefaultCarryCategory() { return ItemsStageNumber() == ST_HAZURO ? 0 : kCarryCategoryNone; }

const char* GetCarriedItemModelName(int32_t index) {
    return index >= 0 && index < kCarriedItemCount ? kCarriedItemModelNames[index] : nullptr;
}
