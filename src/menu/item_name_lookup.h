// Item lookups by name: the item services' searches of the item table, and the search by the upper-cased
// weapon-record key that feeds the item action's name display.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/item_inventory.h"
#include "src/menu/action_item.h"
#include "src/reactive_object/kind_key.h"

// The item a fighter's held-item name stands for: the first item id 0-1177 whose weapon-record name
// (item-table column 28) equals the name in the weapon records' key form, the first 15 characters upper-cased
// into a 16-byte key (the record names are compared in the same form); kItemIdNone when none does. Its
// display name (GetItemName) is what the item action's name display shows.
inline uint16_t FindItemByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return kItemIdNone;
    uint8_t wanted[16];
    MakeUpperNameKey16(name, wanted);
    for (uint16_t id = 0; id < kItemIdSearchEnd; ++id) {
        const char* record = GetItemText(kItemColWeaponRecord, id);
        if (record == nullptr || record[0] == '\0') continue;
        uint8_t have[16];
        MakeUpperNameKey16(record, have);
        if (std::memcmp(have, wanted, 16) == 0) return id;
    }
    return kItemIdNone;
}
