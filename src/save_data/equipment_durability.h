// The current protagonist's equipment slots as the heat-action weapons use them: each slot's stored
// durability (0 to 10000; 0xFFFF unbreakable) and the protagonist's point total. Minimal for now: plain
// process-wide storage that the game data (or a test) fills.
#pragma once

#include <cstdint>

constexpr int32_t kEquipmentSlots = 7;  // slot 7 is "none"
constexpr int32_t kEquipmentSlotNone = 7;
constexpr uint16_t kEquipmentUnbreakable = 0xFFFF;
constexpr int32_t kEquipmentDurabilityMax = 10000;

inline uint16_t g_equipmentDurability[kEquipmentSlots] = {};
inline int64_t g_protagonistPoints = 0;

// The stored durability of a slot (0 outside 0-6).
inline uint16_t GetEquipmentDurability(int32_t slot) {
    return slot >= 0 && slot < kEquipmentSlots ? g_equipmentDurability[slot] : 0;
}
// Changes a slot's stored durability by amount, kept within 0 to 10000; an unbreakable slot is left alone.
inline void ChangeEquipmentDurability(int32_t slot, int32_t amount) {
    if (slot < 0 || slot >= kEquipmentSlots) return;
    uint16_t& d = g_equipmentDurability[slot];
    if (d == kEquipmentUnbreakable) return;
    int32_t v = int32_t(d) + amount;
    if (v < 0) v = 0;
    if (v > kEquipmentDurabilityMax) v = kEquipmentDurabilityMax;
    d = uint16_t(v);
}
// Adds to the current protagonist's point total.
inline void AddProtagonistPoints(int32_t points) { g_protagonistPoints += points; }
