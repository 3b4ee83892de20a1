// The menu-cursor slots of the save data: a window keeps its mode and cursor values there while it is
// away (the movie gallery during a replay, in slot 1). Slot n is hand-over record n of the settings
// snapshot: its first word is the record's valid flag, the six words after it the values. Without a
// snapshot (tools, tests that run one window alone) the slots are kept here.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/save_data/game_records.h"

constexpr int32_t kMenuCursorSlotCount = kHandOverRecords;
constexpr int32_t kMenuCursorValues = int32_t(kHandOverRecordBytes / sizeof(int32_t)) - 1;

struct MenuCursorSlot {
    int32_t values[kMenuCursorValues];
};
inline MenuCursorSlot g_MenuCursorSlots[kMenuCursorSlotCount] = {};

// Stores up to kMenuCursorValues values (the rest of the slot zero); a slot outside the table stores nothing.
inline void SaveMenuCursor(int32_t slot, const int32_t* values, int32_t count) {
    if (slot < 0 || slot >= kMenuCursorSlotCount || values == nullptr || count < 0) return;
    MenuCursorSlot s = {};
    std::memcpy(s.values, values, sizeof(int32_t) * static_cast<size_t>(count < kMenuCursorValues ? count : kMenuCursorValues));
    if (!HasSettingsSnapshot()) {
        g_MenuCursorSlots[slot] = s;
        return;
    }
    uint8_t record[kHandOverRecordBytes] = {};
    std::memcpy(record + sizeof(int32_t), s.values, sizeof s.values);
    PutHandOverRecord(slot, record);
}
// The values of the slot: zeros outside the table, and for a hand-over record that is not valid. The
// answer stays until the next call.
inline const int32_t* LoadMenuCursor(int32_t slot) {
    static MenuCursorSlot answer;
    answer = MenuCursorSlot{};
    if (slot < 0 || slot >= kMenuCursorSlotCount) return answer.values;
    if (!HasSettingsSnapshot()) return g_MenuCursorSlots[slot].values;
    if (const void* record = GetHandOverRecord(slot))
        std::memcpy(answer.values, static_cast<const uint8_t*>(record) + sizeof(int32_t), sizeof answer.values);
    return answer.values;
}
