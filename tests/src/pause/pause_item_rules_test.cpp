/*
 * Table-driven checks of the item page's rules: how numbers become digit frames, how wear changes
 * a weapon's value, which slots take which kind, how equipping moves the battle style, and what
 * the mouse points at. The calls get their whole input as arguments, so no test depends on another
 * having run. The loops stream the case's value, label or coordinates, so a failure names its row.
 */
#include "src/pause/pause_item_rules.h"

#include <gtest/gtest.h>

namespace {

// A negative value gives its first frame to the minus sign, which leaves two digits: -150 stops at
// 99. Leading zeros are kept, so 7 gives 0, 0, 7.
TEST(ItemPanelValues, DigitsShowTheMinusSignAndClampAt999) {
    struct Case {
        int32_t value;
        int32_t frames[3];
    };
    const Case cases[] = {
        {0, {0, 0, 0}}, {7, {0, 0, 7}}, {45, {0, 4, 5}}, {999, {9, 9, 9}}, {1000, {9, 9, 9}}, {123456, {9, 9, 9}},
        {-5, {kMinusFrame, 0, 5}}, {-42, {kMinusFrame, 4, 2}}, {-150, {kMinusFrame, 9, 9}},
    };
    for (const Case& c : cases) {
        const ValueDigits d = DigitsOf(c.value);
        EXPECT_EQ(d.frames[0], c.frames[0]) << c.value;
        EXPECT_EQ(d.frames[1], c.frames[1]) << c.value;
        EXPECT_EQ(d.frames[2], c.frames[2]) << c.value;
    }
    EXPECT_EQ(TotalDefence(-10, 3, 2), -5);
    EXPECT_EQ(TotalDefence(600, 300, 200), 999);
    EXPECT_EQ(TotalDefence(0x7FFFFFFF, 0x7FFFFFFF, 1), 999) << "no overflow on the way";
}

// Durability counts in tenths of the record's figure, so a record of 20 is full at 200. The attack
// grows by the share worn away: at 100 left, 40 + 40 * 100 / 200 = 60.
TEST(ItemPanelValues, TheWearWeaponGrowsFromItsAttackToTwiceItAsItWears) {
    EXPECT_EQ(WornWeaponValue(40, 20, 200), 40) << "full durability";
    EXPECT_EQ(WornWeaponValue(40, 20, 100), 60) << "half: one and a half times";
    EXPECT_EQ(WornWeaponValue(40, 20, 0), 80) << "none: twice";
    EXPECT_EQ(WornWeaponValue(40, 0, 0), 40) << "a record without durability divides by nothing";
    EXPECT_EQ(WornWeaponValue(40, 20, kNoDurability), 40);
    EXPECT_EQ(ShownDurability(101), 11) << "durability rounds up";
    // 65534 tenths round up to 6554, which is then capped to the three digits.
    EXPECT_EQ(ShownDurability(0xFFFE), 999);
}

TEST(ItemPanelValues, SlotKindsFitTheirSlotsOnly) {
    EXPECT_TRUE(KindFitsSlot(SlotKind::kWeapon, 2));
    EXPECT_FALSE(KindFitsSlot(SlotKind::kWeapon, 3));
    EXPECT_TRUE(KindFitsSlot(SlotKind::kBody, 3));
    EXPECT_TRUE(KindFitsSlot(SlotKind::kAccessory, 5));
    EXPECT_FALSE(KindFitsSlot(SlotKind::kAccessory, 6));
    EXPECT_FALSE(KindFitsSlot(SlotKind::kNone, 0));
}

// Style 0x4000 wields slot 0, 0x1000 slot 1 and 0x8000 slot 2; a from of -1 is the bag. When two
// weapon slots swap, the style follows the wielded weapon to its new slot, but it drops to bare
// hands when that weapon goes to the bag.
TEST(BattleStyleRule, TheStyleFollowsTheWieldedWeapon) {
    struct Case {
        const char* what;
        uint32_t style;
        int32_t to, from;
        bool displacedEmpty, heldEmpty;
        uint32_t after;
    };
    const Case cases[] = {
        {"wielded slot 1 onto a weapon in slot 2", 0x1000, 2, 1, false, false, 0x8000},
        {"wielded slot 1 onto an empty slot 2", 0x1000, 2, 1, true, false, kStyleBareHands},
        {"a bag weapon into the wielded slot", 0x4000, 0, -1, false, false, kStyleBareHands},
        {"slot 2 into the wielded slot 0", 0x4000, 0, 2, false, false, 0x8000},
        {"slots the style does not use", 0x4000, 2, 1, false, false, 0x4000},
        {"bare hands stay", kStyleBareHands, 0, 1, false, false, kStyleBareHands},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleAfterPlace(c.style, c.to, c.from, c.displacedEmpty, c.heldEmpty), c.after) << c.what;
    EXPECT_EQ(StyleAfterRemove(0x4000, 0), kStyleBareHands) << "removing the wielded weapon";
    EXPECT_EQ(StyleAfterRemove(0x1000, 0), 0x1000u) << "removing another";
}

}  // namespace

namespace {
TEST(ItemPageMouse, TheCursorFindsBagCellsPanelCellsAndWithAModeOnlyTheSlotsThatTakeTheHeldKind) {
    struct Case {
        int32_t x, y;
        bool mode;
        SlotKind held;
        int32_t target;
    };
    const Case cases[] = {
        {600, 115, false, SlotKind::kNone, kMouseBagCellBase + 0},
        {594 + 4 * 94 + 87, 109 + 3 * 94 + 87, false, SlotKind::kNone, kMouseBagCellBase + 19},
        {594 + 90, 115, false, SlotKind::kNone, -1},  // the gap between two cells
        {218 + 2 * 115 + 1, 210 + 115 + 1, false, SlotKind::kNone, 5},
        {222, 334, true, SlotKind::kBody, 3},
        {222, 211, true, SlotKind::kBody, -1},  // a weapon slot does not take a body item
        {444 + 1, 332 + 1, true, SlotKind::kAccessory, 5},
        {444 + 1, 323 + 1, true, SlotKind::kAccessory, -1},  // above slot 5's row
        {444 + 87, 209 + 87, true, SlotKind::kWeapon, 2},
        {600, 115, true, SlotKind::kWeapon, -1},  // with a mode the bag grid does not react
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemPageMouseTarget(c.x, c.y, c.mode, c.held), c.target) << c.x << "," << c.y;
}
}  // namespace
