/*
 * Checks the rules for items: what an item id means, where a gift goes, how entries are removed,
 * and what is kept in the save data. The fixture gives a few ids their table texts, and the
 * inventory lists live in the image of g_pSaveData, so an entry pointer refers to a slot and not
 * to a copy. Gifts run through ChangeItemCount, which picks the list by the item's kind and, when
 * the bag is full, turns to the conversation if there is one. Tests that look at notices or
 * windows therefore start a conversation first. Named scenario flags are static and are cleared
 * after each test.
 */
#include "src/item_inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bare_conversation.h"

#include "src/action/action_manager.h"
#include "src/costume_table.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "src/msg/msg_shop.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "platform/store/store.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/temp_dir.h"

namespace {
namespace item_inventory_test {

// kPlain is given no texts at all, so it stands for an item id whose table row says nothing.
constexpr uint16_t kSword = 10, kJacket = 11, kRing = 12, kBread = 13, kPearl = 14, kPlain = 15;

class ItemInventory : public ::testing::Test {
protected:
    // The tests run as protagonist 0, whose bag has 20 slots; the counts below rest on that.
    void SetUp() override {
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        // A frame's timing step writes the frame-rate ratios; they are put back at the end.
        savedRatio = g_FrameRateRatio;
        savedRatioInverse = g_FrameRateRatioInverse;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kSword, "木刀", "手");
        items->Item(kJacket, "革ジャン", "胴");
        items->Item(kRing, "指輪", "飾");
        items->Item(kBread, "パン", "");
        items->Item(kPearl, "真珠", "");
        items->Valuable(kPearl);
        // Text 17 holds the letters that item lists filter by: bread answers to G and Y, the pearl
        // to Y alone.
        items->Set(kBread, 17, "GY");
        items->Set(kPearl, 17, "Y");
    }
    // The actions are destroyed while the item texts still exist, and the global pointer is
    // cleared because the manager it named is gone. Tests that made no manager skip this part.
    void TearDown() override {
        if (manager != nullptr) {
            manager->DestroyAll();
            delete manager;
            g_pActionManager = nullptr;
        }
        items.reset();
        std::memset(CScenarioState::s_named, 0, sizeof(CScenarioState::s_named));
        ProtagonistStandIn = savedProtagonist;
        g_FrameRateRatio = savedRatio;
        g_FrameRateRatioInverse = savedRatioInverse;
    }
    // The slots are written by index, whether empty or not, so the bag can be filled again after
    // an item has already gone into it.
    void FillBag(uint16_t item) {
        for (int32_t i = 0; i < 20; ++i) ASSERT_NE(AddInventoryItem(kInventoryBag, i, item, 0, 0, 1, 4), nullptr);
    }
    // The manager has to be in its global before the action is created. TearDown destroys both.
    void StartConversation() {
        manager = new CActionManager();
        g_pActionManager = manager;
        ASSERT_NE(CreateAction(kCCCCActionId, nullptr), nullptr);
    }
    // The texts of the open talk notices, in slot order.
    std::vector<std::string> Notices() const {
        std::vector<std::string> out;
        if (CCCC* c = GetCCCC())
            for (const CCCC::PopupSlot& s : c->popupSlots)
                if (s.popup != nullptr && s.popup->IsNotice()) out.push_back(s.popup->textBuffer);
        return out;
    }
    // The popup stays the property of its slot; null means that there is no conversation or no
    // notice open.
    const CMsgPopup* FirstNotice() const {
        if (CCCC* c = GetCCCC())
            for (const CCCC::PopupSlot& s : c->popupSlots)
                if (s.popup != nullptr && s.popup->IsNotice()) return s.popup;
        return nullptr;
    }
    const InventoryEntry* Bag(int32_t i) { return GetInventorySlot(kInventoryBag, i, 4); }

    std::unique_ptr<zelk_test::ItemTableTexts> items;
    float savedRatio = 1.0f, savedRatioInverse = 1.0f;
    CActionManager* manager = nullptr;
    int32_t savedProtagonist = 0;
};

TEST_F(ItemInventory, KindTestsReadTheSlotKindAndNeverAnswerForNoItem) {
    struct Case {
        uint16_t item;
        bool weapon, body, accessory, equippable;
    };
    // The third text given to Item in SetUp decides: 手 marks a weapon, 胴 body armour, 飾 an
    // accessory. Each of the three also makes the item equippable, and an empty or absent text
    // makes it none of them.
    const Case cases[] = {
        {kSword, true, false, false, true},   {kJacket, false, true, false, true},
        {kRing, false, false, true, true},    {kBread, false, false, false, false},
        {kPlain, false, false, false, false},  // no texts at all
        {kItemIdNone, false, false, false, false},
    };
    items->Set(kItemIdNone, 25, "手");  // even a table row for 1179 is not an item
    for (const Case& c : cases) {
        EXPECT_EQ(IsWeaponItem(c.item), c.weapon) << c.item;
        EXPECT_EQ(IsBodyArmourItem(c.item), c.body) << c.item;
        EXPECT_EQ(IsAccessoryItem(c.item), c.accessory) << c.item;
        EXPECT_EQ(IsEquippableItem(c.item), c.equippable) << c.item;
    }
    EXPECT_EQ(ItemHasAttr16(kPearl), 1);
    EXPECT_EQ(ItemHasAttr16(kBread), 0);
}

TEST_F(ItemInventory, NamesAndTheirSearches) {
    // No item gives a null name, while an id without a name gives an empty string, so callers have
    // to tell the two apart.
    EXPECT_EQ(GetItemName(kItemIdNone), nullptr);
    EXPECT_STREQ(GetItemName(0), "");
    EXPECT_STREQ(GetItemName(kPlain), "") << "an item without a name";
    EXPECT_STREQ(GetItemName(kBread), "パン");
    // Both searches compare the whole name and answer a miss, or a null name, with kItemIdNone and
    // not with 0, which is an id of its own.
    EXPECT_EQ(GetItemIdByName("パン"), kBread);
    EXPECT_EQ(FindItemIdByName("パ"), kItemIdNone) << "exact match only";
    EXPECT_EQ(GetItemIdByName(nullptr), kItemIdNone);
    items->Set(3, 28, "WEBAT");
    // These two ids sit on either side of the limit: 1177 is the last one the search by text 28
    // reaches.
    items->Set(1177, 28, "WELAST");
    items->Set(1178, 28, "WEPAST");
    EXPECT_EQ(FindItemByName28("WEBAT"), 3);
    EXPECT_EQ(FindItemByName28("WELAST"), 1177);
    EXPECT_EQ(FindItemByName28("WEPAST"), kItemIdNone) << "ids from 1178 on are not searched";
}

TEST_F(ItemInventory, EquipmentLockFollowsItsFourFlags) {
    struct Case {
        int f307, f1457, f1458, f1459;
        bool locked;
    };
    // The lock holds when 307 or 1459 is set, or when 1457 is set without 1458. Flag 1458 cancels
    // 1457 alone: 0,1,1,0 is unlocked, but 0,1,1,1 and 1,1,1,0 stay locked. Each pass sets all
    // four flags, so nothing carries over from the case before.
    const Case cases[] = {
        {0, 0, 0, 0, false}, {1, 0, 0, 0, true}, {0, 1, 0, 0, true},  {0, 1, 1, 0, false},
        {0, 0, 1, 0, false}, {0, 0, 0, 1, true}, {0, 1, 1, 1, true},  {1, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        CScenarioState::SetNamedFlag(307, c.f307);
        CScenarioState::SetNamedFlag(1457, c.f1457);
        CScenarioState::SetNamedFlag(1458, c.f1458);
        CScenarioState::SetNamedFlag(1459, c.f1459);
        EXPECT_EQ(IsEquipmentLocked(), c.locked) << c.f307 << c.f1457 << c.f1458 << c.f1459;
    }
    // The last case left 307, 1457 and 1458 set, so this also shows that the bar on changes does
    // not follow the lock; flag 5 raises it.
    EXPECT_FALSE(IsEquipmentChangeBarred());
    CScenarioState::SetNamedFlag(5, 1);
    EXPECT_TRUE(IsEquipmentChangeBarred());
}

TEST_F(ItemInventory, AFullBagHasNoEmptySlotAndAddingToSlotMinusOneChangesNothing) {
    EXPECT_EQ(FindEmptyInventorySlot(kInventoryBag), 0);
    FillBag(kBread);
    EXPECT_EQ(FindEmptyInventorySlot(kInventoryBag), -1);
    EXPECT_EQ(CountEmptyInventorySlots(kInventoryBag), 0);
    // The whole image is kept and compared, because a bad index could write outside the bag, where
    // a look at the slots would not show it.
    std::vector<uint8_t> before(g_pSaveData->m_image, g_pSaveData->m_image + CSaveData::kImageSize);
    EXPECT_EQ(AddInventoryItem(kInventoryBag, -1, kSword, 0, 0, 1, 4), nullptr);
    EXPECT_EQ(AddInventoryItem(kInventoryBag, 20, kSword, 0, 0, 1, 4), nullptr) << "past the protagonist's 20";
    EXPECT_EQ(AddInventoryItem(kInventoryEquip, 0, kSword, 0, 0, 1, 4), nullptr) << "equipment only points at the bag";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_pSaveData->m_image));
    // Another protagonist's bag is its own.
    EXPECT_EQ(FindEmptyInventorySlot(kInventoryBag, 1), 0);
}

TEST_F(ItemInventory, RemovingTakesOneUnitOrTheWholeEntry) {
    struct Case {
        int32_t count, whole;
        uint16_t itemAfter;
        uint16_t countAfter;
    };
    // Three units less one leave two. Taking the last unit, or the whole entry, sets item and
    // count to 0, which is how an empty slot looks.
    const Case cases[] = {{3, 0, kBread, 2}, {1, 0, 0, 0}, {3, 1, 0, 0}};
    for (const Case& c : cases) {
        InventoryEntry* e = AddInventoryItem(kInventoryBag, 4, kBread, 0, 0, c.count, 4);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(RemoveInventoryItem(e, c.whole, 0));
        EXPECT_EQ(e->item, c.itemAfter) << c.count << " " << c.whole;
        EXPECT_EQ(e->count, c.countAfter) << c.count << " " << c.whole;
        // Empties the slot for the next case. Where it is empty already the call just returns
        // false.
        RemoveInventoryItem(e, 1, 0);
    }
    EXPECT_FALSE(RemoveInventoryItem(GetInventorySlot(kInventoryBag, 4, 4), 0, 0)) << "an empty entry";
    EXPECT_FALSE(RemoveInventoryItem(nullptr, 1, 0));
}

TEST_F(ItemInventory, RemovingAnEquippedEntryUnequipsIt) {
    InventoryEntry* e = AddInventoryItem(kInventoryBag, 2, kRing, 0, 0, 1, 4);
    // The equipment refers to the bag entry itself, so taking the last unit has to drop that
    // reference too, or the equip slot would go on pointing at an empty entry.
    g_pSaveData->SetEquipSlot(4, e, 0);
    EXPECT_TRUE(g_pSaveData->IsItemEquipped(kRing));
    RemoveInventoryItem(e, 0, 0);
    EXPECT_FALSE(g_pSaveData->IsItemEquipped(kRing));
    EXPECT_NE(g_pSaveData->GetProtagonistEquip(4, 0), e);
}

TEST_F(ItemInventory, GivingPutsValuablesInListThreeAndOthersInTheBag) {
    StartConversation();
    // Two pearls are counted in the valuables list although the bag has room, since the valuable
    // mark decides the list before space is looked at.
    EXPECT_EQ(ChangeItemCount(kPearl, 2, 1, 1, 40960), 1);
    EXPECT_EQ(CountItemInList(kInventoryKindList, kPearl), 2);
    EXPECT_EQ(CountItemInList(kInventoryBag, kPearl), 0);
    EXPECT_EQ(ChangeItemCount(kBread, 3, 0, 0, 0), 1);
    EXPECT_EQ(CountItemInList(kInventoryBag, kBread), 3);
    // Three loaves take three of the 20 slots.
    EXPECT_EQ(CountEmptyInventorySlots(kInventoryBag), 17) << "one unit to a slot";
    ASSERT_EQ(Notices(), std::vector<std::string>{"真珠を手に入れた"}) << "the talk shows one notice";
    EXPECT_EQ(FirstNotice()->request.priority, 40960) << "the notice parameter is its draw value";
    EXPECT_TRUE(HasInventoryItem(kInventoryKindList, kPearl));
    EXPECT_FALSE(HasInventoryItem(kInventoryBag, 0)) << "empty entries hold item 0 but never count";
    EXPECT_EQ(CountItemHeld(kBread), 3);
    EXPECT_TRUE(g_pSaveData->IsItemObtained(kBread));
}

TEST_F(ItemInventory, ANegativeCountTakesUnitsAndSaysSo) {
    StartConversation();
    ChangeItemCount(kBread, 3, 0, 0, 0);
    // Three less two leaves one, and the text is the one for a loss. The later call asks for five
    // when one is left: it still returns 1 and the count ends at 0, not below.
    EXPECT_EQ(ChangeItemCount(kBread, -2, 1, 1, 0), 1);
    EXPECT_EQ(CountItemInList(kInventoryBag, kBread), 1);
    EXPECT_EQ(Notices(), std::vector<std::string>{"パンを失った"});
    EXPECT_EQ(ChangeItemCount(kBread, -5, 0, 0, 0), 1) << "taking more than there is stops at none";
    EXPECT_EQ(CountItemHeld(kBread), 0);
}

TEST_F(ItemInventory, AFullBagReturnsZeroAndTheConversationOffersRoom) {
    FillBag(kSword);
    // Without a conversation the unit is only refused.
    EXPECT_EQ(ChangeItemCount(kBread, 1, 0, 0, 0), 0);
    StartConversation();
    CCCC* c = GetCCCC();
    struct Case {
        bool shopOpen, storageFull;
        int32_t kind;  // the window opened, 0 = a pending gift
    };
    // With no window open, the refused item opens window 6 while the storage has room and window 5
    // when it is full. With a window already open, the item joins the waiting gifts instead.
    const Case cases[] = {{false, false, 6}, {false, true, 5}, {true, false, 0}};
    for (const Case& k : cases) {
        // Each case starts without a window, since the case before may have left one open, and
        // with the ring as the one waiting gift.
        c->CloseShop();
        std::fill(std::begin(c->pendingGifts), std::end(c->pendingGifts), uint16_t(0));
        c->pendingGifts[0] = kRing;  // a gift already waiting keeps its place
        if (k.shopOpen) {
            ASSERT_NE(c->OpenShop(6, kRing), nullptr);
        }
        // All 200 storage slots are filled or emptied in every pass, because the storage keeps its
        // contents from one case to the next.
        for (int32_t i = 0; i < 200; ++i) {
            InventoryEntry* s = GetInventorySlot(kInventoryStorage, i, 4);
            if (k.storageFull)
                AddInventoryItem(kInventoryStorage, i, kJacket, 0, 0, 1, 4);
            else
                RemoveInventoryItem(s, 1, 0);
        }
        EXPECT_EQ(ChangeItemCount(kBread, 1, 0, 0, 0), 0);
        if (k.kind == 0) {
            EXPECT_EQ(c->shopKind, 6) << "the open window stays";
            EXPECT_EQ(c->pendingGifts[0], kRing);
            // The ring holds entry 0, so the bread goes to entry 1, the first free one.
            EXPECT_EQ(c->pendingGifts[1], kBread);
        } else {
            ASSERT_NE(c->shopWindow, nullptr);
            EXPECT_EQ(c->shopKind, k.kind);
            EXPECT_EQ(c->shopNumber, kBread);
            EXPECT_EQ(c->pendingGifts[1], 0);
        }
    }
    EXPECT_EQ(CountItemHeld(kBread), 0) << "the refused unit went nowhere";
}

TEST_F(ItemInventory, AFullBagDuringAShopKeepsSixteenGiftsAndTheConversationOpensThemInTurn) {
    FillBag(kSword);
    StartConversation();
    CCCC* c = GetCCCC();
    ASSERT_NE(c->OpenShop(6, kRing), nullptr);
    // Each of the 17 units is refused by the full bag and put in the waiting list by itself. The
    // list has 16 entries, so the last unit is not kept.
    EXPECT_EQ(ChangeItemCount(kBread, 17, 0, 0, 0), 0);
    EXPECT_EQ(std::count(std::begin(c->pendingGifts), std::end(c->pendingGifts), kBread), 16)
        << "a seventeenth unit finds no entry";
    c->CloseShop();
    // The waiting list is looked at when the conversation runs its frame, not at CloseShop. One
    // gift leaves the list for the window, so 15 remain.
    manager->RunFrame();
    ASSERT_NE(c->shopWindow, nullptr) << "the first gift opens once the window has closed";
    EXPECT_EQ(c->shopNumber, kBread);
    EXPECT_EQ(std::count(std::begin(c->pendingGifts), std::end(c->pendingGifts), kBread), 15);
}

TEST_F(ItemInventory, GiveItemWithMessageTellsTheEntity) {
    manager = new CActionManager();
    g_pActionManager = manager;
    CreateAction(0, nullptr);
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(GiveItemWithMessage(kBread, 77), 1);
    EXPECT_EQ(Bag(0)->item, kBread);
    // Filling the bag overwrites the bread in slot 0 as well, so the second gift finds no room.
    FillBag(kSword);
    EXPECT_EQ(GiveItemWithMessage(kBread, 78), 0);
    std::vector<std::string> shown;
    for (const CCCC::PopupSlot& slot : talk->popupSlots)
        if (slot.popup != nullptr) shown.emplace_back(slot.popup->textBuffer);
    // Popups of every kind are collected here, so both messages are seen in slot order: the gift
    // received, then the full bag.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "パンを手に入れた");
    EXPECT_EQ(shown[1], "持ち物がいっぱいです");
}

TEST_F(ItemInventory, ItemListsGatherOccupiedSlotsByFilterInSourceOrder) {
    AddInventoryItem(kInventoryBag, 5, kBread, 0, 0, 1, 4);
    AddInventoryItem(kInventoryBag, 1, kSword, 0, 0, 1, 4);
    AddInventoryItem(kInventoryKindList, 0, kPearl, 0, 0, 1, 4);
    CItemList all;
    all.AddSource(kInventoryKindList, 'A');
    // The letter A takes every occupied slot: the sword has no filter letters and is still listed.
    all.AddSource(kInventoryBag, 'A');
    ASSERT_EQ(all.Count(), 3);
    EXPECT_EQ(all.GetEntry(0)->slot->item, kPearl);
    // Sources come out in the order they were added, so the pearl stands before the bag's items.
    // Within the bag, slot 1 comes before slot 5 although slot 5 was filled first.
    EXPECT_EQ(all.GetEntry(0)->list, kInventoryKindList);
    EXPECT_EQ(all.GetEntry(1)->slot->item, kSword) << "slot order within a source";
    EXPECT_EQ(all.GetEntry(2)->name, "パン");
    EXPECT_EQ(all.GetEntry(3), nullptr);
    // A list built from a letter gathers from the bag and the valuables by itself, without
    // AddSource.
    EXPECT_EQ(CItemList('Y').Count(), 2) << "bread and pearl carry Y";
    EXPECT_EQ(CItemList('G').Count(), 1);
    EXPECT_EQ(CItemList('Z').Count(), 0);
    CItemList many;
    // A list takes 16 sources and refuses the next. The same source may be added again and is not
    // merged, so the one loaf is listed 16 times.
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(many.AddSource(kInventoryBag, 'G'));
    EXPECT_FALSE(many.AddSource(kInventoryBag, 'G'));
    EXPECT_EQ(many.Count(), 16);
}

TEST_F(ItemInventory, TheStockFillsEmptyValuableSlotsUnlessKept) {
    // The stock lies in section 45 behind its first 4 bytes, as entries of the same layout as the
    // inventory lists. It is written directly here, with the item first and the count last.
    InventoryEntry* stock = reinterpret_cast<InventoryEntry*>(g_pSaveData->Section(45) + 4);
    stock[0] = InventoryEntry{kPearl, 0xFFFF, 0xFFFF, 2};
    stock[1] = InventoryEntry{992, 0xFFFF, 0xFFFF, 1};
    stock[2] = InventoryEntry{kRing, 0xFFFF, 0xFFFF, 1};
    // Stock entry 2 is the ring. Its own place in the list is taken by the bread, so it has to go
    // to another slot.
    AddInventoryItem(kInventoryKindList, 2, kBread, 0, 0, 1, 4);  // index 2 is taken
    CScenarioState::SetNamedFlag(2, 1);
    RestoreItemStock();
    EXPECT_EQ(CountItemInList(kInventoryKindList, kPearl), 0) << "named flag 2 keeps the list as it is";
    CScenarioState::SetNamedFlag(2, 0);
    RestoreItemStock();
    EXPECT_EQ(GetInventorySlot(kInventoryKindList, 0, 4)->count, 2);
    EXPECT_EQ(GetInventorySlot(kInventoryKindList, 1, 4)->item, 992);
    EXPECT_FALSE(g_pSaveData->IsItemObtained(992)) << "991-994 are copied, not registered";
    EXPECT_TRUE(g_pSaveData->IsItemObtained(kPearl));
    EXPECT_EQ(CountItemInList(kInventoryKindList, kRing), 1) << "re-added into the first empty slot";
}

TEST_F(ItemInventory, SavedCostumeIndexPastTheTableIsResetToTheDefault) {
    struct Case {
        uint8_t choice;
        const char* model;
        uint8_t after;
    };
    const Case cases[] = {
        {0, "c_cm_sekimon", 0},
        {3, "c_cm_sekimon_narikin", 3},
        {kCostumeDefault, nullptr, kCostumeDefault},
        {4, nullptr, kCostumeDefault},
        {200, nullptr, kCostumeDefault},
    };
    for (const Case& c : cases) {
        SetSavedCostume(1, c.choice);
        // This read also corrects the saved choice: a number past the table is replaced in the
        // save data by kCostumeDefault, and null is returned. Choice 3 is still in the table and 4
        // is the first beyond it.
        const char* model = GetSavedCostumeModel(1);
        if (c.model == nullptr)
            EXPECT_EQ(model, nullptr) << int(c.choice);
        else
            EXPECT_STREQ(model, c.model) << int(c.choice);
        // The saved choices are one byte a person from byte 68 of section 10; this one belongs to
        // person 1.
        EXPECT_EQ(g_pSaveData->Section(10)[68 + 1], c.after) << int(c.choice);
    }
    EXPECT_EQ(GetSavedCostumeModel(kCostumePersons), nullptr) << "no person past the table";
    EXPECT_EQ(GetSavedCostumeModel(-1), nullptr);
}

TEST_F(ItemInventory, ABoughtItemAndTheMoneyPaidSurviveASaveSlotRoundTrip) {
    zelk_test::TempDir dir;
    plat::store::control().reset();
    // The folder is chosen before the store starts, so the slot is written inside the temporary
    // folder.
    plat::store::control().set_folder(dir.path());
    plat::store::init();
    CSystemData system;
    CSystemData* savedSystem = g_pSystemData;
    // The global points at a local object for the length of this test, so the old pointer is put
    // back before that object goes out of scope.
    g_pSystemData = &system;
    // A purchase: the price leaves the money counter, the goods arrive in the bag and the valuables list.
    const int32_t money = g_pSaveData->GetCounter(0);
    // The starting money has to cover the price, so that the difference checked after loading is
    // the full 3000.
    ASSERT_GE(money, 3000);
    g_pSaveData->AddCounter(0, -3000, 0, 0, 4);
    ASSERT_EQ(ChangeItemCount(kBread, 2, 0, 0, 0), 1);
    ASSERT_EQ(ChangeItemCount(kPearl, 1, 0, 0, 0), 1);
    ASSERT_EQ(g_pSaveData->WriteSlot(0, 3), 0);
    // The game data is wiped between writing and loading. Without this the checks below would pass
    // on values that had never left memory.
    g_pSaveData->ResetGameData();
    EXPECT_EQ(CountItemHeld(kBread), 0);
    ASSERT_EQ(g_pSaveData->LoadSlot(0, 0, 3), 0);
    EXPECT_EQ(g_pSaveData->GetCounter(0), money - 3000);
    EXPECT_EQ(CountItemInList(kInventoryBag, kBread), 2);
    EXPECT_EQ(CountItemInList(kInventoryKindList, kPearl), 1);
    // The record of items once obtained is saved along with the lists, so it too comes back after
    // the reset.
    EXPECT_TRUE(g_pSaveData->IsItemObtained(kBread));
    g_pSystemData = savedSystem;
    plat::store::shutdown();
    plat::store::control().reset();
}

}  // namespace item_inventory_test
}  // namespace
