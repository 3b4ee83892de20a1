/*
 * Holds the arithmetic and lookup rules behind the equipment panel, as free functions that keep no
 * state. Slots map to kinds and battle styles through small tables, and the style functions
 * combine those tables to say which style remains after equipment moves. Shown values are limited
 * to what three digit frames can hold. Mouse positions are turned into slot or bag cell numbers by
 * testing squares in screen pixels.
 */
#include "src/pause/pause_item_rules.h"

#include <algorithm>
#include <cstdlib>

SlotKind KindOfSlot(int32_t slot) {
    if (slot >= 0 && slot <= 2) return SlotKind::kWeapon;
    if (slot == 3) return SlotKind::kBody;
    if (slot == 4 || slot == 5) return SlotKind::kAccessory;
    return SlotKind::kNone;
}

bool KindFitsSlot(SlotKind kind, int32_t slot) { return kind != SlotKind::kNone && KindOfSlot(slot) == kind; }

int32_t WornWeaponValue(int32_t attack, int32_t maxDurability, uint16_t durability10) {
    if (maxDurability <= 0 || durability10 == kNoDurability) return attack;
    // The quotient is taken in double, since integer division would drop the fraction: attack 100,
    // max 50 and durability10 250 give (50 - 25) / 50 + 1 = 1.5, so 150.
    const double max = double(maxDurability);
    return int32_t(double(attack) * ((max - double(durability10) / 10.0) / max + 1.0));
}

ValueDigits DigitsOf(int32_t value) {
    if (value >= 0) {
        const int32_t v = std::min(value, 999);
        return ValueDigits{{v / 100, v / 10 % 10, v % 10}};
    }
    // The negation is done in 64 bits because the size of the lowest int32_t does not fit in 32.
    // For example -5 gives frames 10, 0, 5.
    const int32_t size = int32_t(std::min<int64_t>(-int64_t(value), 99));
    return ValueDigits{{kMinusFrame, size / 10, size % 10}};
}

int32_t TotalDefence(int32_t body, int32_t accessoryA, int32_t accessoryB) {
    // Summed in 64 bits so the sum cannot overflow before the clamp; -99 is the lowest value
    // DigitsOf can show.
    const int64_t total = int64_t(body) + accessoryA + accessoryB;
    return int32_t(std::clamp<int64_t>(total, -99, 999));
}

// Rounding up keeps a nearly worn weapon from showing 0: durability10 1 shows 1, and only 0 shows
// 0.
int32_t ShownDurability(uint16_t durability10) { return std::min((int32_t(durability10) + 9) / 10, 999); }

int32_t StyleSlotOf(uint32_t style) {
    switch (style) {
    case 0x4000: return 0;
    case 0x1000: return 1;
    case 0x8000: return 2;
    default: return -1;
    }
}

uint32_t StyleOfSlot(int32_t slot) {
    switch (slot) {
    case 0: return 0x4000;
    case 1: return 0x1000;
    case 2: return 0x8000;
    default: return kStyleBareHands;
    }
}

uint32_t StyleAfterPlace(uint32_t style, int32_t to, int32_t from, bool displacedEmpty, bool heldEmpty) {
    const int32_t wielded = StyleSlotOf(style);
    if (wielded < 0) return style;
    int32_t follows;
    bool followsEmpty;
    if (from == wielded) {
        // The wielded weapon moves: the style goes with it, unless it swapped with nothing.
        follows = to;
        followsEmpty = displacedEmpty;
    } else if (to == wielded) {
        // Something comes into the wielded slot: the style follows the displaced weapon to where it went.
        follows = from;
        followsEmpty = heldEmpty;
    } else {
        return style;
    }
    return followsEmpty ? kStyleBareHands : StyleOfSlot(follows);
}

uint32_t StyleAfterRemove(uint32_t style, int32_t slot) {
    // StyleSlotOf also returns -1 for a style without a slot; the slot >= 0 test stops that from
    // matching a slot of -1.
    return StyleSlotOf(style) == slot && slot >= 0 ? kStyleBareHands : style;
}

namespace {
namespace item_rules {

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t size) {
    return x >= left && x < left + size && y >= top && y < top + size;
}

// The cell of a grid of equal square cells under (x, y), -1 in a gap or outside.
int32_t GridCell(int32_t x, int32_t y, int32_t left, int32_t top, int32_t size, int32_t pitch, int32_t columns,
                 int32_t rows) {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            if (Inside(x, y, left + c * pitch, top + r * pitch, size)) return r * columns + c;
    return -1;
}

}  // namespace item_rules
}  // namespace

int32_t ItemPageMouseTarget(int32_t x, int32_t y, bool mode, SlotKind heldKind) {
    if (!mode) {
        // For example (700, 210) lies in column 1 (from 688) and row 1 (from 203), so cell 1 * 5 +
        // 1 = 6 is returned as 106.
        const int32_t cell = item_rules::GridCell(x, y, 594, 109, 88, 94, 5, 4);
        if (cell >= 0) return kMouseBagCellBase + cell;
        return item_rules::GridCell(x, y, 218, 210, 85, 115, 3, 2);
    }
    struct Square {
        int32_t slot, left, top;
    };
    // Slot 5 sits on the row and column pitch of slots 2 and 4.
    static constexpr Square kBody[] = {{3, 220, 332}};
    static constexpr Square kAccessory[] = {{4, 332, 332}, {5, 444, 332}};
    static constexpr Square kWeapon[] = {{0, 220, 209}, {1, 332, 209}, {2, 444, 209}};
    // Weapon squares are the default, so a held kind of kNone is tested against them too.
    const Square* squares = kWeapon;
    int32_t count = 3;
    if (heldKind == SlotKind::kBody) squares = kBody, count = 1;
    else if (heldKind == SlotKind::kAccessory) squares = kAccessory, count = 2;
    for (int32_t i = 0; i < count; ++i)
        if (item_rules::Inside(x, y, squares[i].left, squares[i].top, 88)) return squares[i].slot;
    return -1;
}
