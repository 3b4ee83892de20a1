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
    const double max = double(maxDurability);
    return int32_t(double(attack) * ((max - double(durability10) / 10.0) / max + 1.0));
}

ValueDigits DigitsOf(int32_t value) {
    if (value >= 0) {
        const int32_t v = std::min(value, 999);
        return ValueDigits{{v / 100, v / 10 % 10, v % 10}};
    }
    const int32_t size = int32_t(std::min<int64_t>(-int64_t(value), 99));
    return ValueDigits{{kMinusFrame, size / 10, size % 10}};
}

int32_t TotalDefence(int32_t body, int32_t accessoryA, int32_t accessoryB) {
    const int64_t total = int64_t(body) + accessoryA + accessoryB;
    return int32_t(std::clamp<int64_t>(total, -99, 999));
}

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
    return StyleSlotOf(style) == slot && slot >= 0 ? kStyleBareHands : style;
}
