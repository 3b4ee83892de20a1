#include "src/action/player_loadout.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"

#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/save_data/game_data.h"

namespace {

class LoadoutTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        GameDataSlot() = &data;
        fighterSlots.SetPlayer(&fighter);
        data.m_battleStyle = kStyleSlot0;
    }
    void TearDown() override {
        GameDataSlot() = nullptr;
        fighterSlots.Reset();
    }
    CGameData data;
    Fighter fighter;
};

TEST_F(LoadoutTest, CountersAndDurabilityClampAndRespectTheNeverChangingValues) {
    EquipEntry* e = GetPlayerEquipEntry(0, 4);
    e->counter = 9990;
    e->durability = 5;
    EXPECT_EQ(AddEquipCounter(0, 50), 10000);
    EXPECT_EQ(AddEquipDurability(0, -10), 0);
    e->durability = 0xFFFF;
    EXPECT_EQ(AddEquipDurability(0, -10), 0xFFFF);
    EXPECT_EQ(e->durability, 0xFFFF);
    e->counter = 0xFFFE;
    EXPECT_EQ(AddEquipCounter(0, -5), 0xFFFE);
    SetEquipCounter(0, 3);
    EXPECT_EQ(e->counter, 0xFFFE);
}

TEST_F(LoadoutTest, EquippingAnotherStylesWeaponLeavesTheModelAlone) {
    const EquipEntry sword{12, 100, 0, 0};
    EXPECT_EQ(EquipPlayerItem(1, &sword, 0), 1);  // slot 1 belongs to style 0x1000, not the current one
    EXPECT_EQ(fighter.m_attachCalls, 0);
    EXPECT_EQ(GetPlayerEquipEntry(1, 4)->item, 12);
    // The current style's weapon swaps parts: old removed, new added.
    GetPlayerEquipEntry(0, 4)->item = 5;
    EXPECT_EQ(EquipPlayerItem(0, &sword, 0), 1);
    EXPECT_EQ(fighter.m_attachCalls, 2);
    EXPECT_EQ(fighter.m_lastAttachItem, 12);
    EXPECT_EQ(fighter.m_lastAttachFlag, 1);
    // An accessory always shows.
    const EquipEntry ring{40, 0xFFFF, 0, 0};
    EquipPlayerItem(4, &ring, 0);
    EXPECT_EQ(fighter.m_lastAttachItem, 40);
}

TEST_F(LoadoutTest, UnequippingClearsTheSlotAndFindsEntriesOfTheCurrentProtagonistOnly) {
    GetPlayerEquipEntry(3, 4)->item = 7;
    EXPECT_EQ(FindEquipSlotOfEntry(GetPlayerEquipEntry(3, 4)), 3);
    EXPECT_EQ(FindEquipSlotOfEntry(GetPlayerEquipEntry(3, 1)), kEquipSlotNone);
    EXPECT_EQ(IsPlayerItemEquipped(7), 1);
    EXPECT_EQ(IsPlayerItemEquipped(0), 0);
    UnequipEntry(GetPlayerEquipEntry(3, 4));
    EXPECT_EQ(GetPlayerEquipEntry(3, 4)->item, 0);
    EXPECT_EQ(fighter.m_lastAttachFlag, 0);
    EXPECT_EQ(IsEquipSlotFilled(3), 0);
    EXPECT_EQ(IsEquipSlotFilled(9), 1);  // no entry counts as filled
}

TEST_F(LoadoutTest, StylesNeedAnUnbrokenWeapon) {
    GetPlayerEquipEntry(2, 4)->item = 3;
    GetPlayerEquipEntry(2, 4)->durability = 0;
    EXPECT_EQ(CanSelectBattleStyle(kStyleSlot2), 0);
    SetPlayerBattleStyle(kStyleSlot2);
    EXPECT_EQ(GetPlayerBattleStyle(), kStyleSlot0);
    GetPlayerEquipEntry(2, 4)->durability = 10;
    SetPlayerBattleStyle(kStyleSlot2);
    EXPECT_EQ(GetPlayerBattleStyle(), kStyleSlot2);
    EXPECT_EQ(fighter.m_lastAttachItem, 3);
    data.m_blockedStyles = kStyleSlot1;
    EXPECT_EQ(CanSelectBattleStyle(kStyleSlot1), 0);
    EXPECT_EQ(IsStyleWeaponPresent(0x1234), 1);
}

TEST_F(LoadoutTest, SlotNamesAndValuesComeFromTheItemTable) {
    zelk_test::ItemTableTexts items(64);
    items.Set(40, 28, "WERING");
    items.Set(40, 31, "25");
    items.Set(41, 31, "7");
    GetPlayerEquipEntry(3, 4)->item = 40;
    GetPlayerEquipEntry(4, 4)->item = 41;
    GetPlayerEquipEntry(1, 4)->item = 41;
    EXPECT_STREQ(GetEquipItemName(3), "WERING");
    EXPECT_STREQ(GetEquipItemName(4), "") << "no weapon-record name";
    EXPECT_STREQ(GetEquipItemName(5), "") << "an empty slot";
    EXPECT_EQ(GetEquipSlotValue(3), 25) << "an accessory's column-31 value";
    EXPECT_EQ(GetEquipSlotValue(4), 7);
    EXPECT_EQ(GetEquipSlotValue(1), 0) << "a weapon without a weapon record has no power";
}

TEST_F(LoadoutTest, PreviewRestoresBothSlotsWhateverTheStat) {
    EquipEntry a{2, 0, 0, 0}, b{4, 0, 0, 0}, old{1, 0, 0, 0};
    SetLoadoutInventorySlot(1, 0, &old);
    EXPECT_EQ(PreviewLoadoutStat(0, 0, 1, nullptr, nullptr), kLoadoutUnusable);
    EXPECT_EQ(PreviewLoadoutStat(0, 0, 1, &a, &b), GetItemName28Value(2));
    EXPECT_EQ(PreviewLoadoutStat(8, 0, 1, &a, nullptr), kLoadoutUnusable);  // slot 1 stays empty
    EXPECT_EQ(GetLoadoutInventorySlot(1, 0, 0), &old);
    EXPECT_EQ(GetLoadoutInventorySlot(1, 1, 0), nullptr);
    EXPECT_EQ(GetLoadoutStat(13), 0);
    EXPECT_EQ(GetLoadoutStat(7), 3);
    EXPECT_EQ(GetLoadoutStat(10), 0);
}

}  // namespace
