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
