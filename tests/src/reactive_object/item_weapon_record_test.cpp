// The item services' weapon values come from the weapon record an item names in its column 28.
#include <gtest/gtest.h>

#include "src/item_inventory.h"
#include "src/save_data/save_data.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace item_weapon_record_test {

// Three weapons and a loaf of bread check how item numbers lead to weapon values. The fixture
// loads weapon rows first, then item texts that name them. The tests read values by item number,
// then add inventory entries and follow their durability and ammunition through wear, repair and
// reload. Record durability is in units ten times coarser than an entry's, so a bat of 30 arrives
// with 300.
constexpr uint16_t kBat = 30, kGun = 31, kRock = 32, kBread = 33;

class ItemWeaponRecord : public robj_test::Layer {
protected:
    void SetUp() override {
        robj_test::Layer::SetUp();
        // This global outlives the fixture, so the old value is kept and put back in TearDown;
        // otherwise later tests would run with 0.
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        zelk_test::RopSpec spec;
        ArmsParameter bat = zelk_test::rop_row("WEBAT");
        bat.durability = 30;
        bat.attack_power = 12;
        // A -1 in a row reads back as 0xFFFF through the 16-bit item values: no ammunition count
        // here, and no wear limit for the rock's durability.
        bat.charges = -1;
        ArmsParameter gun = zelk_test::rop_row("WEGUN");
        gun.durability = 50;
        gun.attack_power = 7;
        gun.charges = 12;
        ArmsParameter rock = zelk_test::rop_row("WEROCK");
        rock.durability = -1;
        rock.attack_power = 3;
        rock.charges = -1;
        spec.rows = {bat, gun, rock};
        Start(spec);
        items = std::make_unique<zelk_test::ItemTableTexts>();
        // The item texts spell the names in lower case while the rows were made from upper-case
        // ones; the expected values depend on the two still matching.
        items->Item(kBat, "バット", "手", "webat");
        items->Item(kGun, "拳銃", "手", "wegun");
        items->Item(kRock, "石", "手", "werock");
        items->Item(kBread, "パン", "");
    }
    void TearDown() override {
        items.reset();
        ProtagonistStandIn = savedProtagonist;
        robj_test::Layer::TearDown();
    }
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    int32_t savedProtagonist = 0;
};

TEST_F(ItemWeaponRecord, RecordValuesAndTheirAbsence) {
    struct Case {
        uint16_t item;
        int32_t durability, capacity, power;
    };
    // Expected power is twice the row's attack_power: 12 gives 24, 7 gives 14, 3 gives 6. Bread
    // has no weapon row, so it reports 0xFFFF twice and power 0.
    const Case cases[] = {
        {kBat, 30, 0xFFFF, 24}, {kGun, 50, 12, 14}, {kRock, 0xFFFF, 0xFFFF, 6}, {kBread, 0xFFFF, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetItemDurability(c.item), c.durability) << c.item;
        EXPECT_EQ(GetItemCapacity(c.item), c.capacity) << c.item;
        EXPECT_EQ(GetItemName28Value(c.item), c.power) << c.item;
    }
    EXPECT_STREQ(GetItemModelName(kBat), "webat");
    EXPECT_EQ(GetItemModelName(kBread), nullptr);
}

TEST_F(ItemWeaponRecord, AWeaponGivenWithZeroValuesArrivesWholeAndLoaded) {
    InventoryEntry* bat = AddInventoryItem(kInventoryBag, 0, kBat, 0, 0, 1, 4);
    InventoryEntry* gun = AddInventoryItem(kInventoryBag, 1, kGun, 0, 0, 1, 4);
    InventoryEntry* rock = AddInventoryItem(kInventoryBag, 2, kRock, 0, 0, 1, 4);
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->durability, 300);
    EXPECT_FALSE(IsEntryBroken(bat));
    EXPECT_FALSE(CheckItemSlot(bat));
    EXPECT_EQ(gun->durability, 500);
    EXPECT_EQ(gun->value, 12);
    EXPECT_EQ(rock->durability, 0xFFFF);
    InventoryEntry* given = AddInventoryItem(kInventoryBag, 3, kBat, 120, 5, 1, 4);
    EXPECT_EQ(given->durability, 120) << "non-zero values are stored as given";
    EXPECT_EQ(given->value, 5);
}

TEST_F(ItemWeaponRecord, RepairAndReloadAreNeededOnlyBelowFull) {
    InventoryEntry* gun = AddInventoryItem(kInventoryBag, 0, kGun, 0, 0, 1, 4);
    InventoryEntry* rock = AddInventoryItem(kInventoryBag, 1, kRock, 0, 0, 1, 4);
    EXPECT_FALSE(NeedsRepair(gun));
    EXPECT_FALSE(NeedsReload(gun));
    // Durability 0 means broken, and 3 rounds of 12 leaves room to reload, so both needs hold at
    // once.
    gun->durability = 0;
    gun->value = 3;
    EXPECT_TRUE(CheckItemSlot(gun)) << "a broken weapon";
    EXPECT_TRUE(NeedsRepair(gun));
    EXPECT_TRUE(NeedsReload(gun));
    // The two flags act separately: this call restores durability only, so the gun still needs its
    // reload.
    RefillWeapon(gun, 1, 0);
    EXPECT_EQ(gun->durability, 500);
    EXPECT_TRUE(NeedsReload(gun));
    RefillWeapon(gun, 0, 1);
    EXPECT_EQ(gun->value, 12);
    EXPECT_FALSE(NeedsReload(gun));
    EXPECT_FALSE(NeedsRepair(rock)) << "unbreakable";
    EXPECT_FALSE(NeedsReload(rock)) << "ammunition above 0xFFFD is not counted";
    EXPECT_FALSE(NeedsRepair(nullptr));
}

}  // namespace item_weapon_record_test
}  // namespace
