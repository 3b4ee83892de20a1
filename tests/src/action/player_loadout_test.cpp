/*
 * Checks the functions that read and change the played protagonist's equipment, battle style and
 * loadout stats, seen from two ends: the entries in the save data's bag and the model parts on the
 * fighter. The fixture registers its fighter as the player and selects the style of slot 0.
 * Equipping makes a slot refer to a bag entry, so counter and durability changes land in the bag
 * itself, while the fighter's attach fields record the last part put on or taken off. The two
 * tests that fill an item table equip in the save data that comes with it, not in the fixture's.
 */
#include "src/action/player_loadout.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/loadout_save.h"

#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/save_data/game_data.h"
#include "src/save_data/save_data.h"

namespace {

class LoadoutTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    zelk_test::LoadoutSave save;
    void SetUp() override {
        fighterSlots.SetPlayer(&fighter);
        save.SetStyle(kStyleSlot0);
    }
    // The slots were given the address of a fixture member, so they are emptied before the fixture
    // and its fighter are destroyed.
    void TearDown() override { fighterSlots.Reset(); }
    Fighter fighter;
};

TEST_F(LoadoutTest, CountersAndDurabilityAreTheEquippedBagEntrys) {
    // The arguments are slot, item, durability and counter, so this entry starts with durability 5
    // and counter 9990.
    InventoryEntry* bag = save.Equip(0, 12, 5, 9990);
    ASSERT_EQ(GetPlayerEquipEntry(0, 4), bag);
    EXPECT_EQ(GetEquipCounter(0), 9990);
    EXPECT_EQ(GetEquipDurability(0), 5);
    EXPECT_EQ(AddEquipCounter(0, 50), 10000);
    EXPECT_EQ(AddEquipDurability(0, -10), 0);
    EXPECT_EQ(bag->value, 10000);
    EXPECT_EQ(bag->durability, 0);
    SetEquipCounter(0, 7);
    SetEquipDurability(0, 300);
    EXPECT_EQ(bag->value, 7);
    EXPECT_EQ(bag->durability, 300);
    // The same entry is what the save data itself reports for the slot.
    EXPECT_EQ(save.Data().GetEquipValue(0), 7);
    EXPECT_EQ(save.Data().GetEquipDurability(0), 300);
}

TEST_F(LoadoutTest, NeverChangingValuesStay) {
    // A durability of 0xFFFF and a counter of 0xFFFE are marks, not amounts. Adding hands the mark
    // back unchanged and setting leaves it in place, so neither may be treated as a number to
    // count down from.
    InventoryEntry* bag = save.Equip(0, 12, 0xFFFF, 0xFFFE);
    EXPECT_EQ(AddEquipDurability(0, -10), 0xFFFF);
    EXPECT_EQ(bag->durability, 0xFFFF);
    EXPECT_EQ(AddEquipCounter(0, -5), 0xFFFE);
    SetEquipCounter(0, 3);
    EXPECT_EQ(bag->value, 0xFFFE);
}

TEST_F(LoadoutTest, EmptySlotsShareAnEntryThatChangesNeverReach) {
    // Copied by value on purpose: the empty slots share one entry, and comparing that entry with
    // itself through a pointer would pass even if it had changed.
    const InventoryEntry before = *GetPlayerEquipEntry(1, 4);
    AddEquipDurability(1, -100);
    AddEquipCounter(1, 20);
    SetEquipCounter(1, 4);
    SetEquipDurability(1, 4);
    const InventoryEntry* other = GetPlayerEquipEntry(2, 4);
    EXPECT_EQ(other, GetPlayerEquipEntry(1, 4)) << "both empty slots point at the empty-slot entry";
    EXPECT_EQ(other->durability, before.durability);
    EXPECT_EQ(other->value, before.value);
}

TEST_F(LoadoutTest, WithoutSaveDataThereIsNoEquipmentAndNoStyle) {
    // Serves twice: it restores the global at the end, and it supplies a real bag entry for the
    // equip call, so that the refusal there comes from the absent save data and not from a bad
    // entry.
    CSaveData* live = g_pSaveData;
    g_pSaveData = nullptr;
    EXPECT_EQ(GetPlayerEquipEntry(0, 4), nullptr);
    EXPECT_EQ(AddEquipDurability(0, 5), 0);
    EXPECT_EQ(GetPlayerBattleStyle(), 0u);
    EXPECT_EQ(CanSelectBattleStyle(kStyleSlot0), 0);
    EXPECT_EQ(EquipPlayerItem(3, live->Bag(0), 0), 0);
    EXPECT_EQ(IsEquipSlotOwn(0), 1);
    // The checks above are EXPECTs, which carry on after a failure, so this restore is reached in
    // any case. A failing ASSERT would return early and leave the global null.
    g_pSaveData = live;
}

TEST_F(LoadoutTest, EquippingAnotherStylesWeaponLeavesTheModelAlone) {
    InventoryEntry* sword = save.BagEntry(10);
    *sword = InventoryEntry{12, 100, 0, 1};
    EXPECT_EQ(EquipPlayerItem(1, sword, 0), 1);  // slot 1 belongs to style 0x1000, not the current one
    EXPECT_EQ(fighter.m_attachCalls, 0);
    EXPECT_EQ(GetPlayerEquipEntry(1, 4), sword);
    // The current style's weapon swaps parts: old removed, new added.
    save.Equip(0, 5);
    EXPECT_EQ(EquipPlayerItem(0, sword, 0), 1);
    // One call takes item 5 off and the other, the last, puts item 12 on. The helper's own Equip
    // stores the entry without touching the model, so it adds nothing to the count.
    EXPECT_EQ(fighter.m_attachCalls, 2);
    EXPECT_EQ(fighter.m_lastAttachItem, 12);
    EXPECT_EQ(fighter.m_lastAttachFlag, 1);
    EXPECT_EQ(save.Data().GetProtagonistEquip(0, 4), sword);
    // An accessory always shows.
    InventoryEntry* ring = save.BagEntry(11);
    *ring = InventoryEntry{40, 0xFFFF, 0, 1};
    EquipPlayerItem(4, ring, 0);
    EXPECT_EQ(fighter.m_lastAttachItem, 40);
    // Something outside the bag is not equipped and the model stays.
    InventoryEntry stray{41, 0, 0, 1};
    // The stray entry holds an ordinary item but lives on the stack, so where an entry lies
    // decides the refusal, not what it contains. The count is taken here because the earlier
    // equips have already raised it.
    const int32_t calls = fighter.m_attachCalls;
    EXPECT_EQ(EquipPlayerItem(4, &stray, 0), 0);
    EXPECT_EQ(GetPlayerEquipEntry(4, 4), ring);
    EXPECT_EQ(fighter.m_attachCalls, calls);
}

TEST_F(LoadoutTest, UnequippingClearsTheSlotAndFindsEntriesOfTheCurrentProtagonistOnly) {
    InventoryEntry* worn = save.Equip(3, 7);
    // The last argument is the protagonist: item 8 goes into slot 3 of protagonist 1, while item 7
    // sits in the same slot of the one being played.
    InventoryEntry* elsewhere = save.Equip(3, 8, 0xFFFF, 0xFFFF, 1);
    EXPECT_EQ(FindEquipSlotOfEntry(worn), 3);
    EXPECT_EQ(FindEquipSlotOfEntry(elsewhere), kEquipSlotNone);
    EXPECT_EQ(IsPlayerItemEquipped(7), 1);
    EXPECT_EQ(IsPlayerItemEquipped(8), 0);
    // Id 0 means no item, so the slots with nothing in them must not make it count as equipped.
    EXPECT_EQ(IsPlayerItemEquipped(0), 0);
    UnequipEntry(worn);
    // A cleared slot refers to the shared empty-slot entry and not to null, so code that reads
    // through the slot still has an entry to read.
    EXPECT_EQ(GetPlayerEquipEntry(3, 4), save.Data().Bag(game_data::kEmptySlotEntry));
    EXPECT_EQ(worn->item, 7) << "the bag keeps the item";
    EXPECT_EQ(fighter.m_lastAttachItem, 7);
    EXPECT_EQ(fighter.m_lastAttachFlag, 0);
    EXPECT_EQ(IsEquipSlotFilled(3), 0);
    EXPECT_EQ(IsEquipSlotFilled(9), 1);  // no entry counts as filled
}

// A worn item used up takes its model part off the player with it.
TEST_F(LoadoutTest, AWornItemUsedUpTakesItsModelPartOff) {
    InventoryEntry* worn = save.Equip(3, 7);
    // Cleared so that the 7 expected below can only come from the call to AddCount.
    fighter.m_lastAttachItem = 0;
    // Taking the last one away sets the record's item to 0, yet the fighter must be told to drop
    // item 7, so the id has to be picked up before the record is emptied.
    ASSERT_TRUE(worn->AddCount(-1));
    EXPECT_EQ(worn->item, 0);
    EXPECT_EQ(fighter.m_lastAttachItem, 7);
    EXPECT_EQ(fighter.m_lastAttachFlag, 0);
    EXPECT_EQ(GetPlayerEquipEntry(3, 4), save.Data().Bag(game_data::kEmptySlotEntry));
}

TEST_F(LoadoutTest, TheStyleIsTheHeldMaskAndNeedsAnUnbrokenWeapon) {
    // Durability 0 counts as broken: the style cannot be selected, and the attempt to set it
    // leaves the style of slot 0 in force.
    InventoryEntry* club = save.Equip(2, 3, 0);
    EXPECT_EQ(CanSelectBattleStyle(kStyleSlot2), 0);
    SetPlayerBattleStyle(kStyleSlot2);
    EXPECT_EQ(GetPlayerBattleStyle(), kStyleSlot0);
    // Changing the bag entry is enough to make the style available, because the slot refers to
    // this entry and keeps no durability of its own.
    club->durability = 10;
    SetPlayerBattleStyle(kStyleSlot2);
    EXPECT_EQ(GetPlayerBattleStyle(), kStyleSlot2);
    EXPECT_EQ(save.Data().GetHeldMask(), int32_t(kStyleSlot2));
    EXPECT_EQ(fighter.m_lastAttachItem, 3);
    EXPECT_EQ(fighter.m_lastAttachFlag, 1);
    // An empty weapon slot cannot be drawn.
    EXPECT_EQ(CanSelectBattleStyle(kStyleSlot1), 0);
    EXPECT_EQ(IsStyleWeaponPresent(kStyleSlot1), 0);
    EXPECT_EQ(IsStyleWeaponPresent(0x1234), 1);
}

TEST_F(LoadoutTest, SlotNamesAndValuesComeFromTheItemTable) {
    zelk_test::ItemTableTexts items(64);
    // Column 28 supplies the name and column 31 the value. Item 41 gets no column 28, which is why
    // slot 4 has an empty name below.
    items.Set(40, 28, "WERING");
    items.Set(40, 31, "25");
    items.Set(41, 31, "7");
    // The item table brings its own live save data: equip there.
    CSaveData& data = *items.Save();
    // Item 41 is worn in slots 4 and 1 alike to show that the slot decides where the value comes
    // from: slot 4 reads the 7 in column 31, while weapon slot 1 ignores that column and gives 0.
    for (const auto& [slot, item] : {std::pair{3, 40}, std::pair{4, 41}, std::pair{1, 41}}) {
        *data.Bag(uint32_t(slot)) = InventoryEntry{uint16_t(item), 0xFFFF, 0xFFFF, 1};
        data.SetEquipSlot(slot, data.Bag(uint32_t(slot)), 4);
    }
    EXPECT_STREQ(GetEquipItemName(3), "WERING");
    EXPECT_STREQ(GetEquipItemName(4), "") << "no weapon-record name";
    EXPECT_STREQ(GetEquipItemName(5), "") << "an empty slot";
    EXPECT_EQ(GetEquipSlotValue(3), 25) << "an accessory's column-31 value";
    EXPECT_EQ(GetEquipSlotValue(4), 7);
    EXPECT_EQ(GetEquipSlotValue(1), 0) << "a weapon without a weapon record has no power";
}

TEST_F(LoadoutTest, MatchingFlagsTheEquippedItemsOnly) {
    save.Equip(0, 12);
    save.Equip(5, 40);
    const uint16_t ids[4] = {40, 13, 12, 0};
    int32_t out[4] = {0, 0, 0, 0};
    // The return value counts the matches and out marks them by position: 40 and 12 are worn,
    // which gives 2 with marks at 0 and 2. The id 0 does not match the empty slots.
    EXPECT_EQ(MatchEquippedItems(4, ids, out), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 0);
}

TEST_F(LoadoutTest, PreviewRestoresBothSlotsWhateverTheStat) {
    InventoryEntry* a = save.BagEntry(10);
    InventoryEntry* b = save.BagEntry(11);
    *a = InventoryEntry{2, 0, 0, 1};
    *b = InventoryEntry{4, 0, 0, 1};
    InventoryEntry* old = save.Equip(0, 1);
    const InventoryEntry* empty = GetPlayerEquipEntry(1, 4);
    // The arguments are the stat, two slots and the entry to try in each. With nothing to try the
    // stat is unusable here, although slot 0 is filled.
    EXPECT_EQ(PreviewLoadoutStat(0, 0, 1, nullptr, nullptr), kLoadoutUnusable);
    EXPECT_EQ(PreviewLoadoutStat(0, 0, 1, a, b), GetItemName28Value(2));
    EXPECT_EQ(PreviewLoadoutStat(8, 0, 1, a, nullptr), kLoadoutUnusable);  // slot 1 stays empty
    // The entry pointers are compared, not their contents, and this comes after a preview that
    // ended unusable, so that outcome has to put the slots back as well.
    EXPECT_EQ(GetLoadoutInventorySlot(kInventoryEquip, 0, 0), old);
    EXPECT_EQ(GetLoadoutInventorySlot(kInventoryEquip, 1, 0), empty);
    EXPECT_EQ(GetLoadoutStat(13), 0);
    EXPECT_EQ(GetLoadoutStat(7), 3);
    EXPECT_EQ(GetLoadoutStat(10), 0);
    EXPECT_EQ(GetLoadoutStat(11), kLoadoutUnusable);
}

// Stats 3-6 are the game data's accessory-set values 1-4: item-table columns 32-35 summed over the worn
// accessories, plus a set's own bonus (columns 39-42) when its partners are worn beside it.
TEST_F(LoadoutTest, StatsThreeToSixAreTheWornAccessoriesSetValues) {
    zelk_test::ItemTableTexts items(64);
    items.Set(40, 0, "RING");
    items.Set(41, 0, "BAND");
    items.Set(42, 0, "CHAIN");
    // Columns 36 and 37 name the chain's partners by their text in column 0, so the spelling must
    // match that of items 40 and 41.
    items.Set(42, 36, "RING");
    items.Set(42, 37, "BAND");
    const char* ring[4] = {"1", "2", "3", "4"};
    const char* band[4] = {"10", "0", "30", "0"};
    const char* chain[4] = {"100", "200", "0", "0"};
    const char* chainSet[4] = {"1000", "0", "0", "5000"};
    for (uint32_t i = 0; i < 4; ++i) {
        items.Set(40, 32 + i, ring[i]);
        items.Set(41, 32 + i, band[i]);
        items.Set(42, 32 + i, chain[i]);
        items.Set(42, 39 + i, chainSet[i]);
    }
    CSaveData& data = *items.Save();
    auto wear = [&](int32_t slot, uint16_t item) {
        *data.Bag(uint32_t(slot)) = InventoryEntry{item, 0xFFFF, 0xFFFF, 1};
        data.SetEquipSlot(slot, data.Bag(uint32_t(slot)), 4);
    };
    struct Case {
        uint16_t worn[3];  // slots 3, 4, 5 (0 empty)
        int32_t want[4];   // stats 3-6
    };
    // With all three worn, stat 3 is 1 + 10 + 100 plus the set's 1000, which makes 1111, and stat
    // 6 is 4 + 0 + 0 + 5000 = 5004. With the ring missing, stat 3 is only 100 + 10 = 110.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0, 0}},
        {{40, 0, 0}, {1, 2, 3, 4}},
        {{40, 41, 0}, {11, 2, 33, 4}},
        {{40, 41, 42}, {1111, 202, 33, 5004}},  // the chain's set is complete
        {{42, 0, 41}, {110, 200, 30, 0}},       // without the ring it is not
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i) {
            // The cases share one save, so a slot without an accessory must be cleared explicitly.
            // Otherwise the last case would still wear the band that the case before put in slot
            // 4.
            if (c.worn[i] != 0) wear(3 + i, c.worn[i]);
            else data.ClearEquipSlot(3 + i, 4);
        }
        for (int32_t stat = 3; stat <= 6; ++stat)
            EXPECT_EQ(GetLoadoutStat(stat), c.want[stat - 3]) << c.worn[0] << " " << c.worn[1] << " " << c.worn[2] << " stat " << stat;
    }
    // A preview with another accessory in a slot compares its values and puts the slot back.
    InventoryEntry* spare = data.Bag(10);
    *spare = InventoryEntry{40, 0xFFFF, 0xFFFF, 1};
    const InventoryEntry* before = GetPlayerEquipEntry(4, 4);
    // The last case left the chain in slot 3, nothing in slot 4 and the band in slot 5. Trying the
    // ring in slot 4 completes the chain's set, so stat 3 becomes 100 + 1 + 10 + 1000 = 1111. Only
    // one slot is being tried, so 4 is passed twice and the second entry is null.
    EXPECT_EQ(PreviewLoadoutStat(3, 4, 4, spare, nullptr), 1111);
    EXPECT_EQ(GetPlayerEquipEntry(4, 4), before);
}

TEST_F(LoadoutTest, ARecordIsEquippedOnlyWhenASlotRefersToIt) {
    InventoryEntry* worn = save.Equip(3, 7);
    InventoryEntry* twin = save.BagEntry(12);
    *twin = InventoryEntry{7, 0xFFFF, 0xFFFF, 1};  // the same item, another bag record
    EXPECT_EQ(IsItemRecordEquipped(worn), 1);
    EXPECT_EQ(IsItemRecordEquipped(twin), 0);
    EXPECT_EQ(IsItemRecordEquipped(nullptr), 0);
    EXPECT_EQ(IsPlayerItemEquipped(7), 1) << "by item id both count";
}

// Equipping and unequipping act on the protagonist they are given (4 the one being played) and answer
// what the save data's store did.
TEST_F(LoadoutTest, EquipAndUnequipStoreForTheGivenProtagonist) {
    InventoryEntry* other = save.BagEntry(5, 1);
    *other = InventoryEntry{12, 100, 0, 1};
    const InventoryEntry* empty = save.Data().Bag(game_data::kEmptySlotEntry);
    struct Case {
        int32_t protagonist;
        int32_t result;
        bool ownSlotChanges, otherSlotChanges;
    };
    const Case cases[] = {
        {1, 1, false, true},
        {4, 1, true, false},
        {5, 0, false, false},  // no such protagonist: the store refuses
    };
    for (const Case& c : cases) {
        // Both protagonists' slots are emptied for each case. Without this the refused case would
        // find the entry that the earlier cases stored and seem to have equipped it.
        save.Data().ClearEquipSlot(4, 4);
        save.Data().ClearEquipSlot(4, 1);
        EXPECT_EQ(EquipPlayerItem(4, other, c.protagonist), c.result) << c.protagonist;
        EXPECT_EQ(save.Data().GetProtagonistEquip(4, 4) == other, c.ownSlotChanges) << c.protagonist;
        EXPECT_EQ(save.Data().GetProtagonistEquip(4, 1) == other, c.otherSlotChanges) << c.protagonist;
    }
    // Slot 4 is filled for both protagonists, so that unequipping it for protagonist 1 could be
    // seen to disturb the other.
    save.Data().SetEquipSlot(4, other, 1);
    InventoryEntry* mine = save.Equip(4, 13);
    UnequipPlayerItem(4, 1);
    EXPECT_EQ(save.Data().GetProtagonistEquip(4, 1), empty);
    EXPECT_EQ(save.Data().GetProtagonistEquip(4, 4), mine) << "the played protagonist keeps its slot";
}

}  // namespace
