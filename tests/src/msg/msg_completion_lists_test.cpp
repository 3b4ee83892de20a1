// The crafted-items and eaten-dishes records over lists laid out as their loaders leave them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/file/file_item.h"
#include "src/menu/completion_record.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_eat_record.h"
#include "src/msg/msg_shop_craft_record.h"
#include "src/save_data/protagonist_record.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"

namespace {

struct EatShop {
    std::vector<uint16_t> dishes;
    uint16_t firstBit;
};

class CompletionLists : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        texts.assign(1200 * CFileItem::kTextColumnsStandIn, nullptr);
        CFileItem::TextsStandIn = texts.data();
        CFileItem::TextRowsStandIn = 1200;
        g_pFileItem = &itemTable;
        g_RecordedCompletionUnlocks.clear();
        g_UnlockedTrophies = 0;
    }
    void TearDown() override {
        g_pFileItem = nullptr;
        g_RecordedCompletionUnlocks.clear();
        g_UnlockedTrophies = 0;
        CFileItem::TextsStandIn = nullptr;
        CFileItem::TextRowsStandIn = 0;
        MsgWorld::TearDown();
    }
    void MakeWeapon(uint16_t item) { texts[item * CFileItem::kTextColumnsStandIn + 25] = "手"; }
    int32_t Completions(int32_t id) const {
        int32_t n = 0;
        for (int32_t v : g_RecordedCompletionUnlocks) n += v == id ? 1 : 0;
        return n;
    }
    bool Trophy(int32_t n) const { return (g_UnlockedTrophies >> n & 1u) != 0; }
    // The conversation's completion loaders read the lists written where the game keeps them.
    template <class File>
    void Reload(File*& file, const char* path) {
        delete file;
        file = new File(path, conversation);
        for (int32_t i = 0; i < 100 && !file->loaded; ++i) FileFrame();
        ASSERT_TRUE(file->loaded);
    }
    void LoadCraftList(const std::vector<uint16_t>& groups, const std::vector<uint16_t>& items) {
        dir.write(kCraftPath, zelk_test::write_complete_armsshop(groups, items));
        Reload(conversation->armsCompletionFile, kCraftPath);
    }
    void LoadEatList(const std::vector<EatShop>& shops) {
        std::vector<zelk_test::FoodsShopSpec> specs;
        for (const EatShop& e : shops) specs.push_back({e.dishes, e.firstBit});
        dir.write(kEatPath, zelk_test::write_complete_shopeat(specs));
        Reload(conversation->eatCompletionFile, kEatPath);
    }
    static constexpr const char* kCraftPath = "data/pause/complete_armsshop.bin";
    static constexpr const char* kEatPath = "data/pause/complete_shopeat.bin";

    std::vector<const char*> texts;
    CFileItem itemTable{"item.bin", 0, 2};
};

TEST_F(CompletionLists, CraftKindsCountAndIndexTheirOwnEntries) {
    for (uint16_t w : {100, 102, 104}) MakeWeapon(w);
    LoadCraftList({0, 1, 2, 3, 4}, {100, 500, 102, 501, 104});
    EXPECT_EQ(GetCraftListCount(0), 3);
    EXPECT_EQ(GetCraftListCount(1), 2);
    EXPECT_EQ(GetCraftListIndex(1, 1), 3);
    EXPECT_EQ(GetCraftListIndex(1, 2), 0);
    EXPECT_EQ(GetCraftListItemId(0, 2), 104);
    EXPECT_EQ(GetCraftListItemId(0, 3), 0);
    EXPECT_EQ(GetCraftListItemId(1, -1), 0);
    RecordItemCrafted(501);
    EXPECT_EQ(IsCraftedItem(1, 1), 1);
    EXPECT_EQ(IsCraftedItem(1, 0), 0);
    EXPECT_EQ(CountCraftedItems(1), 1);
    EXPECT_EQ(CountCraftedItems(0), 0);
    // Bit 3 of the first word of the crafted bits, least significant first.
    EXPECT_EQ(save.Record()[39688] & 0x08, 0x08);
    delete conversation->armsCompletionFile;
    conversation->armsCompletionFile = nullptr;
    EXPECT_EQ(GetCraftListCount(1), 0);
    EXPECT_EQ(IsCraftedItem(1, 1), 0);
}

TEST_F(CompletionLists, CraftingTheLastWeaponGroupUnlocksTheTrophyAndEverythingCompletes) {
    std::vector<uint16_t> groups, items;
    for (uint16_t g = 0; g < 10; ++g) {
        groups.push_back(g);
        items.push_back(uint16_t(100 + g));
        MakeWeapon(uint16_t(100 + g));
    }
    groups.push_back(3);  // a second weapon of group 3 and an item listed twice
    items.push_back(103);
    MakeWeapon(103);
    groups.push_back(0);
    items.push_back(600);
    LoadCraftList(groups, items);
    for (uint16_t g = 0; g < 9; ++g) RecordItemCrafted(uint16_t(100 + g));
    EXPECT_EQ(CountCraftedItems(0), 10) << "item 103 is listed twice: both entries are flagged";
    EXPECT_FALSE(Trophy(kCraftTrophy));
    RecordItemCrafted(108);  // already flagged: nothing new
    EXPECT_FALSE(Trophy(kCraftTrophy));
    EXPECT_EQ(Completions(kCraftCompletionEntry), 0);
    RecordItemCrafted(109);
    EXPECT_TRUE(Trophy(kCraftTrophy));
    EXPECT_EQ(Completions(kCraftCompletionEntry), 0);
    RecordItemCrafted(600);
    EXPECT_EQ(Completions(kCraftCompletionEntry), 1);
    RecordItemCrafted(600);  // nothing new, the completion is checked again
    EXPECT_EQ(Completions(kCraftCompletionEntry), 2);
}

TEST_F(CompletionLists, ACraftGroupOutsideTheTenStandsInForNoGroup) {
    for (uint16_t w = 100; w < 110; ++w) MakeWeapon(w);
    // Group 2 is missing; the entry numbered 12 must not count for it.
    const std::vector<uint16_t> groups = {0, 1, 3, 4, 5, 6, 7, 8, 12, 9};
    std::vector<uint16_t> items;
    for (uint16_t i = 0; i < 10; ++i) items.push_back(uint16_t(100 + i));
    LoadCraftList(groups, items);
    for (uint16_t i = 0; i < 10; ++i) RecordItemCrafted(uint16_t(100 + i));
    EXPECT_FALSE(Trophy(kCraftTrophy));
}

TEST_F(CompletionLists, CraftGroupsOutsideTheTenAndListsPastTheRecordAreHeldIn) {
    for (uint16_t w = 100; w < 112; ++w) MakeWeapon(w);
    // Nine groups seen, the tenth only through an entry numbered 12: no trophy.
    std::vector<uint16_t> groups = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12}, items;
    for (uint16_t i = 0; i < 10; ++i) items.push_back(uint16_t(100 + i));
    LoadCraftList(groups, items);
    for (uint16_t i = 0; i < 10; ++i) RecordItemCrafted(uint16_t(100 + i));
    EXPECT_FALSE(Trophy(kCraftTrophy));
    // A list longer than the record's 520 bits: entries past them are neither flagged nor counted.
    std::vector<uint16_t> longGroups(600, 0), longItems(600, 900);
    LoadCraftList(longGroups, longItems);
    std::memset(save.Record() + 39688, 0, 80);
    g_RecordedCompletionUnlocks.clear();
    const uint8_t after = save.Record()[39688 + 66];
    RecordItemCrafted(900);
    EXPECT_EQ(CountCraftedItems(1), 520);
    EXPECT_EQ(save.Record()[39688 + 66], after);
    EXPECT_EQ(Completions(kCraftCompletionEntry), 1);
}

TEST_F(CompletionLists, DishesAreFoundAndRecordedInEveryShopThatListsThem) {
    LoadEatList({{{10, 11, 12}, 0}, {{20, 11}, 40}, {{30}, 100}});
    EXPECT_EQ(IsDishEaten(11), 0);
    RecordDishEaten(11);
    EXPECT_EQ(IsDishEaten(11), 1);
    EXPECT_EQ(IsShopDishEaten(0, 1), 1);
    EXPECT_EQ(IsShopDishEaten(1, 1), 1);
    EXPECT_EQ(IsShopDishEaten(1, 0), 0);
    EXPECT_EQ(IsDishEaten(99), 0);
    // Bit 41 is bit 9 of word 1 (least significant first).
    uint32_t word1;
    std::memcpy(&word1, save.Record() + 39624 + 4, 4);
    EXPECT_EQ(word1, 1u << 9);
    EXPECT_EQ(save.Record()[39624] & 0x02, 0x02);
    delete conversation->eatCompletionFile;
    conversation->eatCompletionFile = nullptr;
    EXPECT_EQ(IsDishEaten(11), 0);
    RecordDishEaten(10);
    EXPECT_EQ(save.Record()[39624] & 0x01, 0);
}

TEST_F(CompletionLists, TheEatTrophyComesWithTheLastShopsFirstDish) {
    LoadEatList({{{10, 11}, 0}, {{20, 21}, 2}, {{30}, 4}});
    RecordDishEaten(10);
    RecordDishEaten(20);
    EXPECT_FALSE(Trophy(kEatTrophy));
    RecordDishEaten(30);
    EXPECT_TRUE(Trophy(kEatTrophy));
    EXPECT_EQ(Completions(kEatCompletionEntry), 0);
    // Every shop covered already: more dishes never grant it again; all dishes had completes the list.
    g_UnlockedTrophies = 0;
    RecordDishEaten(11);
    RecordDishEaten(21);
    EXPECT_FALSE(Trophy(kEatTrophy));
    EXPECT_EQ(Completions(kEatCompletionEntry), 1);
    RecordDishEaten(21);
    EXPECT_EQ(Completions(kEatCompletionEntry), 2);
}

TEST_F(CompletionLists, EatBitsPastTheRecordAndAnEmptyListAreHeldIn) {
    LoadEatList({});
    RecordDishEaten(5);
    RecordDishEaten(5);
    EXPECT_EQ(Completions(kEatCompletionEntry), 2);
    EXPECT_FALSE(Trophy(kEatTrophy));
    // A shop whose bits would run into the crafted bits: the dish at bit 512 is never set.
    LoadEatList({{{7, 8}, 511}});
    const uint8_t crafted = save.Record()[39688];
    RecordDishEaten(8);
    EXPECT_EQ(save.Record()[39688], crafted);
    EXPECT_EQ(IsDishEaten(8), 0);
    RecordDishEaten(7);
    EXPECT_EQ(IsDishEaten(7), 1);
    EXPECT_EQ(IsShopDishEaten(0, 1), 0);
    // Bit 512 is the first crafted bit: set, it still reads as no dish, and the dish never counts as eaten,
    // so the list never completes.
    save.Record()[39688] |= 1;
    EXPECT_EQ(IsDishEaten(8), 0);
    EXPECT_EQ(IsShopDishEaten(0, 1), 0);
    const int completions = Completions(kEatCompletionEntry);
    RecordDishEaten(8);
    EXPECT_EQ(Completions(kEatCompletionEntry), completions);
}

}  // namespace
