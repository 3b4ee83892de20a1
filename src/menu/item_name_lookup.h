// Item lookups by name in the item table. Minimal for now: the item table is not loaded, so the names
// searched are those a caller stored in ItemColumn28NamesStandIn (index = item id).
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint16_t kItemIdNone = 1179;
constexpr uint16_t kItemIdSearchEnd = 1178;  // ids 0 .. 1177 are searched

inline const char* const* ItemColumn28NamesStandIn = nullptr;
inline uint32_t ItemColumn28CountStandIn = 0;

// The first item id from 0 to 1177 whose column-28 text equals the name exactly; kItemIdNone when none does.
inline uint16_t FindItemByName28(const char* name) {
    if (name == nullptr || ItemColumn28NamesStandIn == nullptr) return kItemIdNone;
    for (uint32_t id = 0; id < ItemColumn28CountStandIn && id < kItemIdSearchEnd; ++id) {
        const char* text = ItemColumn28NamesStandIn[id];
        if (text != nullptr && std::strcmp(text, name) == 0) return static_cast<uint16_t>(id);
    }
    return kItemIdNone;
}

// An item entry of the item table as the item windows read it; its text at byte 288.
struct ItemTableEntry {
    uint8_t bytes[320];
};
// Item entries by name (the first 15 characters, upper-cased). Minimal for now: the entries a caller stored.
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
// The item window's display call. Minimal for now: the last text shown is kept.
inline const char* ItemWindowLastTextStandIn = nullptr;
inline void ItemWindowShowText(const char* text, int32_t, int32_t, int32_t, int32_t) { ItemWindowLastTextStandIn = text; }
// The fighter kind of the arena bout's trained fighter, read by the item windows.
inline int32_t ArenaFighterKind = 0;
inline void SetArenaFighterKind(int32_t kind) { ArenaFighterKind = kind; }
