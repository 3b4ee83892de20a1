// The crafted-items and eaten-dishes records over lists laid out as their loaders leave them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/file/file_item.h"
#include "src/menu/completion_record.h"
#include "src/msg/msg_eat_record.h"
#include "src/msg/msg_shop_craft_record.h"
#include "src/save_data/protagonist_record.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

// A converted list block: a header followed by its arrays, offsets counted from each offset field.
struct CraftList {
    std::vector<uint8_t> bytes;
    CraftList(const std::vector<uint16_t>& groups, const std::vector<uint16_t>& items) : bytes(12 + 4 * items.size()) {
        const uint16_t n = uint16_t(items.size());
        std::memcpy(bytes.data(), &n, 2);
        const int32_t groupsRel = 12 - 4, itemsRel = int32_t(12 + 2 * items.size()) - 8;
        std::memcpy(bytes.data() + 4, &groupsRel, 4);
        std::memcpy(bytes.data() + 8, &itemsRel, 4);
        std::memcpy(bytes.data() + 12, groups.data(), 2 * groups.size());
        std::memcpy(bytes.data() + 12 + 2 * items.size(), items.data(), 2 * items.size());
    }
    const SCraftListTable* Table() const { return reinterpret_cast<const SCraftListTable*>(bytes.data()); }
};

struct EatShop {
    std::vector<uint16_t> dishes;
    uint16_t firstBit;
};
struct EatList {
    alignas(4) std::vector<uint8_t> bytes;
    explicit EatList(const std::vector<EatShop>& shops) {
        size_t dishBytes = 0;
        for (const EatShop& s : shops) dishBytes += 2 * s.dishes.size();
        bytes.assign(8 + 16 * shops.size() + dishBytes, 0);
        const uint16_t n = uint16_t(shops.size());
        std::memcpy(bytes.data(), &n, 2);
        const int32_t shopsRel = 8 - 4;
        std::memcpy(bytes.data() + 4, &shopsRel, 4);
        size_t dishAt = 8 + 16 * shops.size();
        for (size_t i = 0; i < shops.size(); ++i) {
            uint8_t* rec = bytes.data() + 8 + 16 * i;
            const uint16_t k = uint16_t(shops[i].dishes.size());
            std::memcpy(rec, &k, 2);
            const int32_t rel = int32_t(dishAt) - int32_t(8 + 16 * i + 4);
            std::memcpy(rec + 4, &rel, 4);
            std::memcpy(rec + 12, &shops[i].firstBit, 2);
            std::memcpy(bytes.data() + dishAt, shops[i].dishes.data(), 2 * k);
            dishAt += 2 * k;
        }
    }
    const SEatShopTable* Table() const { return reinterpret_cast<const SEatShopTable*>(bytes.data()); }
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
        g_CraftListData = nullptr;
        g_EatShopData = nullptr;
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

    std::vector<const char*> texts;
    CFileItem itemTable{"item.bin", 0, 2};
};

TEST_F(CompletionLists, CraftKindsCountAndIndexTheirOwnEntries) {
    for (uint16_t w : {100, 102, 104}) MakeWeapon(w);
    const CraftList list({0, 1, 2, 3, 4}, {100, 500, 102, 501, 104});
    g_CraftListData = list.Table();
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
    g_CraftListData = nullptr;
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
    const CraftList list(groups, items);
    g_CraftListData = list.Table();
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

TEST_F(CompletionLists, CraftGroupsOutsideTheTenAndListsPastTheRecordAreHeldIn) {
    for (uint16_t w = 100; w < 112; ++w) MakeWeapon(w);
    // Nine groups seen, the tenth only through an entry numbered 12: no trophy.
    std::vector<uint16_t> groups = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12}, items;
    for (uint16_t i = 0; i < 10; ++i) items.push_back(uint16_t(100 + i));
    const CraftList list(groups, items);
    g_CraftListData = list.Table();
    for (uint16_t i = 0; i < 10; ++i) RecordItemCrafted(uint16_t(100 + i));
    EXPECT_FALSE(Trophy(kCraftTrophy));
    // A list longer than the record's 520 bits: entries past them are neither flagged nor counted.
    std::vector<uint16_t> longGroups(600, 0), longItems(600, 900);
    const CraftList longList(longGroups, longItems);
    g_CraftListData = longList.Table();
    std::memset(save.Record() + 39688, 0, 80);
    g_RecordedCompletionUnlocks.clear();
    const uint8_t after = save.Record()[39688 + 66];
    RecordItemCrafted(900);
    EXPECT_EQ(CountCraftedItems(1), 520);
    EXPECT_EQ(save.Record()[39688 + 66], after);
    EXPECT_EQ(Completions(kCraftCompletionEntry), 1);
}

TEST_F(CompletionLists, DishesAreFoundAndRecordedInEveryShopThatListsThem) {
    const EatList list({{{10, 11, 12}, 0}, {{20, 11}, 40}, {{30}, 100}});
    g_EatShopData = list.Table();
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
    g_EatShopData = nullptr;
    EXPECT_EQ(IsDishEaten(11), 0);
    RecordDishEaten(10);
    EXPECT_EQ(save.Record()[39624] & 0x01, 0);
}

TEST_F(CompletionLists, TheEatTrophyComesWithTheLastShopsFirstDish) {
    const EatList list({{{10, 11}, 0}, {{20, 21}, 2}, {{30}, 4}});
    g_EatShopData = list.Table();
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
    const EatList empty({});
    g_EatShopData = empty.Table();
    RecordDishEaten(5);
    RecordDishEaten(5);
    EXPECT_EQ(Completions(kEatCompletionEntry), 2);
    EXPECT_FALSE(Trophy(kEatTrophy));
    // A shop whose bits would run into the crafted bits: the dish at bit 512 is never set.
    const EatList past({{{7, 8}, 511}});
    g_EatShopData = past.Table();
    const uint8_t crafted = save.Record()[39688];
    RecordDishEaten(8);
    EXPECT_EQ(save.Record()[39688], crafted);
    EXPECT_EQ(IsDishEaten(8), 0);
    RecordDishEaten(7);
    EXPECT_EQ(IsDishEaten(7), 1);
    EXPECT_EQ(IsShopDishEaten(0, 1), 0);
}

}  // namespace
