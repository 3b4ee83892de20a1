// The inventory questions of the item menus: item attributes, finding, counting and removing items in the
// inventory lists, and a temporary list of the items of a category. Minimal for now (item, shop and popup
// menus): the lists are plain tables of (item, count) per list that the game data (or a test) fills.
#pragma once

#include <cstdint>

constexpr int32_t kItemListCount = 4;
constexpr int32_t kItemListSlots = 64;

struct ItemSlotStandIn {
    uint16_t item = 0;
    uint8_t count = 0;
    uint8_t category = 0;
};
inline ItemSlotStandIn g_ItemLists[kItemListCount][kItemListSlots] = {};
inline int32_t g_ItemListCapacity[kItemListCount] = {kItemListSlots, kItemListSlots, kItemListSlots, kItemListSlots};
// Items with attribute 16 (kept in list 3). Minimal for now: ids a test marks.
inline uint16_t g_ItemAttr16[8] = {};

inline int32_t ItemHasAttr16(uint16_t item) {
    for (uint16_t id : g_ItemAttr16)
        if (id != 0 && id == item) return 1;
    return 0;
}
// The slot of item in list (-1 when none).
inline int32_t FindInventoryItem(int32_t list, uint16_t item, int32_t /*protagonist*/) {
    if (list < 0 || list >= kItemListCount) return -1;
    for (int32_t i = 0; i < g_ItemListCapacity[list] && i < kItemListSlots; ++i)
        if (g_ItemLists[list][i].item == item && g_ItemLists[list][i].count != 0) return i;
    return -1;
}
inline int32_t CountInventoryItem(int32_t list, uint16_t item) {
    if (list < 0 || list >= kItemListCount) return 0;
    int32_t n = 0;
    for (const ItemSlotStandIn& s : g_ItemLists[list])
        if (s.item == item) n += s.count;
    return n;
}
// Removes one of the slot's items (the slot of the list FindInventoryItem last searched is given by list).
inline void RemoveInventoryItem(int32_t list, int32_t slot, int32_t /*a*/, int32_t /*b*/) {
    if (list < 0 || list >= kItemListCount || slot < 0 || slot >= kItemListSlots) return;
    ItemSlotStandIn& s = g_ItemLists[list][slot];
    if (s.count != 0 && --s.count == 0) s = ItemSlotStandIn{};
}
inline int32_t HasInventoryItem(int32_t list, uint16_t item) { return FindInventoryItem(list, item, 4) >= 0 ? 1 : 0; }
inline int32_t CountEmptyInventorySlots(int32_t list) {
    if (list < 0 || list >= kItemListCount) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < g_ItemListCapacity[list] && i < kItemListSlots; ++i)
        if (g_ItemLists[list][i].count == 0) ++n;
    return n;
}
// A temporary list of the held items of one category over inventory lists 0 and 3.
class CItemList {
public:
    explicit CItemList(int32_t category) {
        for (int32_t list : {0, 3})
            for (const ItemSlotStandIn& s : g_ItemLists[list])
                if (s.count != 0 && s.category == category) ++m_count;
    }
    int32_t Count() const { return m_count; }

private:
    int32_t m_count = 0;
};
// The durability of the item's column-28 weapon record (0xFFFF unbreakable). Minimal for now (item, shop
// and popup menus): the weapon records are not read; the values a caller stored in ItemDurabilityStandIn
// (index = item id) answer, 0xFFFF for the rest.
inline const uint16_t* ItemDurabilityStandIn = nullptr;
inline uint32_t ItemDurabilityCountStandIn = 0;
inline uint16_t GetItemDurability(uint16_t item) {
    return ItemDurabilityStandIn != nullptr && item < ItemDurabilityCountStandIn ? ItemDurabilityStandIn[item]
                                                                                  : uint16_t(0xFFFF);
}
