// Item lookups by name: the item services' searches of the item table, and the item entries by their
// upper-cased key that feed the item action's name display.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/item_inventory.h"
#include "src/menu/action_item.h"

// An item entry as the item windows read it; its text at byte 288.
struct ItemTableEntry {
    uint8_t bytes[320];
};
// Item entries by name (the first 15 characters, upper-cased into a 16-byte key, the weapon records' key
// form). Minimal for now (item menus): which table holds these entries is not given, so the entries
// searched are those a caller stored.
inline const ItemTableEntry* ItemEntriesStandIn = nullptr;
inline const char* const* ItemEntryNamesStandIn = nullptr;
inline uint32_t ItemEntryCountStandIn = 0;
inline const ItemTableEntry* FindItemByName(const char* name) {
    if (name == nullptr || ItemEntriesStandIn == nullptr) return nullptr;
    char key[16] = {};
    for (int i = 0; i < 15 && name[i] != '\0'; ++i) key[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 32) : name[i];
    for (uint32_t i = 0; i < ItemEntryCountStandIn; ++i)
        if (std::strncmp(ItemEntryNamesStandIn[i], key, 16) == 0) return &ItemEntriesStandIn[i];
    return nullptr;
}
