// The menu-cursor slots of the save data: a window keeps its mode and cursor values there while it is
// away (the movie gallery during a replay, in slot 1). Minimal for now: the slots are kept in memory only.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int32_t kMenuCursorSlotCount = 8;
constexpr int32_t kMenuCursorValues = 8;

struct MenuCursorSlot {
    int32_t values[kMenuCursorValues];
};
inline MenuCursorSlot g_MenuCursorSlots[kMenuCursorSlotCount] = {};

// Stores up to kMenuCursorValues values; a slot outside the table stores nothing.
inline void SaveMenuCursor(int32_t slot, const int32_t* values, int32_t count) {
    if (slot < 0 || slot >= kMenuCursorSlotCount || values == nullptr || count < 0) return;
    MenuCursorSlot& s = g_MenuCursorSlots[slot];
    std::memset(s.values, 0, sizeof s.values);
    std::memcpy(s.values, values, sizeof(int32_t) * static_cast<size_t>(count < kMenuCursorValues ? count : kMenuCursorValues));
}
// The values of the slot (zeros outside the table).
inline const int32_t* LoadMenuCursor(int32_t slot) {
    static const MenuCursorSlot kNone = {};
    return slot >= 0 && slot < kMenuCursorSlotCount ? g_MenuCursorSlots[slot].values : kNone.values;
}
