// The rules of the item page's equipment panel: slot kinds, the values shown per slot and in total, the
// worn value of the weapon that grows with wear, and the battle-style rule that keeps the wielded weapon
// and the battle style consistent when slots are rearranged or emptied.
#pragma once

#include <cstdint>

constexpr uint16_t kWearWeaponItem = 739;
constexpr uint16_t kNoDurability = 0xFFFF;
constexpr uint32_t kStyleBareHands = 0x2000;

enum class SlotKind : int32_t { kNone, kWeapon, kBody, kAccessory };

// Slots 0-2 take weapons, 3 a body item, 4-5 accessories.
SlotKind KindOfSlot(int32_t slot);
bool KindFitsSlot(SlotKind kind, int32_t slot);

// attack x ((max - durability10 / 10) / max + 1), truncated: the plain attack at full durability, twice it at
// none. A weapon record without durability (max 0) keeps the plain attack.
int32_t WornWeaponValue(int32_t attack, int32_t maxDurability, uint16_t durability10);

// Three digit frames of a shown value: 0-999 (larger values show 999) as hundreds, tens and units; a negative
// value shows the minus sign (frame 10) first and the tens and units of its size.
struct ValueDigits {
    int32_t frames[3];
};
constexpr int32_t kMinusFrame = 10;
ValueDigits DigitsOf(int32_t value);
// The sum of the three defence slots, at most 999.
int32_t TotalDefence(int32_t body, int32_t accessoryA, int32_t accessoryB);
// Durability digits: ceiling(durability10 / 10), at most 999.
int32_t ShownDurability(uint16_t durability10);

// The weapon slot of a style (0x4000 slot 0, 0x1000 slot 1, 0x8000 slot 2), -1 for bare hands.
int32_t StyleSlotOf(uint32_t style);
uint32_t StyleOfSlot(int32_t slot);
// The style after a place: the record held from slot `from` (-1: from the bag) goes to slot `to`, whose
// record `displacedEmpty` tells about; `heldEmpty` about the held record. Returns the style unchanged when the
// wielded slot takes no part.
uint32_t StyleAfterPlace(uint32_t style, int32_t to, int32_t from, bool displacedEmpty, bool heldEmpty);
// The style after the slot is emptied: bare hands when it was the wielded slot.
uint32_t StyleAfterRemove(uint32_t style, int32_t slot);

// What the mouse cursor at (x, y) is over on the item page: a panel slot 0-5, a bag cell as 100 + cell
// (0-19), or -1. Without a mode the bag grid (5 x 4 cells of 88 pixels, 94 apart, from (594, 109)) and the
// panel grid (3 x 2 cells of 85 pixels, 115 apart, from (218, 210)); with a mode only the slots that take
// the held kind, as 88 x 88 squares.
constexpr int32_t kMouseBagCellBase = 100;
int32_t ItemPageMouseTarget(int32_t x, int32_t y, bool mode, SlotKind heldKind);
