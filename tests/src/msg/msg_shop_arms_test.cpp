// The blacksmith, the arms recovery and the recipe window over catalogues written where the game reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "src/action/screen_fade.h"
#include "src/cse/sprite.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/menu/completion_record.h"
#include "src/item_inventory.h"
#include "src/msg/msg_shop_arms.h"
#include "src/msg/msg_shop_craft_production.h"
#include "src/save_data/protagonist_record.h"
#include "src/util/number_text.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/arms_shop_writer.h"

namespace {

using zelk_test::ArmsShopCategorySpec;
using zelk_test::ArmsShopEntrySpec;
using zelk_test::ArmsShopSpec;

// Fixture shared by the three windows. A test sets item texts and held items, writes a catalogue
// if the window reads one, opens the window and runs frames until it reaches a state. In the
// states used here 5 is the open list, 7 a recipe document, 8 the question, 10 closing, 12 the
// message that there is nothing to list, and 13 the end.
class ArmsShops : public msg_test::ShopWorld {
protected:
    void SetUp() override {
        ShopWorld::SetUp();
        g_ItemGetWindowRequests = 0;
        g_LastItemGetWindowRequest = {};
        // The fade is a global that outlives the test, so it is kept here and put back in
        // TearDown.
        savedFade = g_ScreenFade;
    }
    void TearDown() override {
        g_RecordedCompletionUnlocks.clear();
        g_UnlockedTrophies = 0;
        g_ScreenFade = savedFade;
        ShopWorld::TearDown();
    }
    void ClearInventory() { save.ResetGameData(); }
    void Text(uint16_t item, uint32_t column, const char* text) { SetItemText(item, column, text); }
    // Writes the name to columns 1 and 10, so a test that wants another text in column 10 must set
    // it afterwards. With no kind given, column 25 is left as it was and not cleared.
    void Item(uint16_t item, const char* name, const char* kind = nullptr) {
        Text(item, 1, name);
        Text(item, 10, name);
        if (kind != nullptr) Text(item, 25, kind);
    }
    void Hold(int32_t list, int32_t slot, uint16_t item, uint8_t count = 1) {
        save.AddInventoryItem(list, slot, item, 0xFFFF, 0xFFFF, count, 4);
    }
    InventoryEntry* Entry(int32_t list, int32_t slot) { return save.GetInventoryEntry(list, uint32_t(slot), 0, 4); }
    // Writes straight into the entry, so the slot must have been filled with Hold before.
    void Wear(int32_t list, int32_t slot, uint16_t durability, uint16_t ammo) {
        Entry(list, slot)->durability = durability;
        Entry(list, slot)->value = ammo;
    }
    // A kept material (item column 16), such as a recipe document.
    void Kept(uint16_t item) { Text(item, 16, "1"); }
    // The equipment slot wearing an entry, -1 when none.
    int32_t EquipSlotOf(const InventoryEntry* e) {
        // Compares addresses, not item numbers, so two entries of the same item are told apart. A
        // null entry gives -1 even if an equipment slot is empty.
        for (int32_t j = 0; j < 6; ++j)
            if (e != nullptr && save.GetProtagonistEquip(j, 4) == e) return j;
        return -1;
    }
    int32_t SlotOf(int32_t list, uint16_t item) {
        InventoryEntry* e = FindInventoryItem(list, item, 4);
        return e != nullptr ? GetInventorySlotIndex(list, e, 0) : -1;
    }
    // The path comes from the game's own formatter, so the window finds the file by its normal
    // route. The variant has to be the one the window is opened with.
    void WriteCatalogue(int32_t variant, const ArmsShopSpec& spec) {
        char path[256];
        FormatArmsShopPath(path, sizeof path, variant);
        dir.write(path, zelk_test::write_arms_shop_file(spec));
    }
    bool RunUntil(int32_t state, int32_t limit = 200) { return RunToState(state, limit); }
    void Press(uint32_t mask) {
        // A press right after another needs the button up in between.
        if (pads[0].previous != 0) ShopFrame();
        // The press lasts one frame. Together with the release above, a call can therefore take
        // two frames, which matters where a test counts them.
        ShopFrame(mask);
    }
    uint32_t ConfirmMask() const { return 1u << ConfirmButtonIndex; }
    uint32_t CancelMask() const { return 1u << CancelButtonIndex; }
    // The window the conversation opens for a shop kind.
    template <class T>
    T* Open(int32_t kind, int32_t argument) {
        // Closing first lets one test open several windows in turn. A pointer from an earlier call
        // must not be used after this. The cast below gives null when the conversation opened a
        // window of another class.
        conversation->CloseShop();
        conversation->OpenShop(kind, argument);
        return dynamic_cast<T*>(Shop());
    }
    CMsgBlacksmith* OpenBlacksmith(int32_t variant) { return Open<CMsgBlacksmith>(kShopKindBlacksmith, variant); }
    // Puts the cursor on a row as the list's navigation does.
    void Select(int32_t row) {
        Shop()->cursor = row;
        // Setting the cursor alone would leave the selection behind: the row's fee and the
        // description are filled in by this call.
        Shop()->OnCursorMoved();
    }

    ScreenFadeState savedFade{};
};

// A weapons catalogue of one category whose entries show each way an entry is offered or greyed.
ArmsShopSpec Catalogue() {
    ArmsShopSpec spec;
    spec.texts[2] = "money short";
    spec.texts[3] = "nothing to make";
    spec.texts[5] = "make %s?";
    spec.texts[6] = "materials missing";
    ArmsShopCategorySpec cat{"\x8F\x65\x89\xCE\x8A\xED", {}};
    cat.entries = {
        {301, {200, 955}, 500},            // base held, kept document held: can be made
        {302, {201, 956}, 500},            // base missing, kept document held: offered, greyed
        {303, {200, 957}, 500},            // kept document not held: not offered
        {304, {200, 210, 210}, 500},       // needs two of 210, one held: greyed
        {305, {200}, 50000},               // fee above the money: greyed
        {306, {200}, 100, 40, 3},          // offered only once story flag (40, 3) is set
    };
    spec.categories.push_back(cat);
    return spec;
}

// Two different rules meet here. A kept material that is not held hides the entry altogether,
// while a missing base, a missing ordinary material or too little money leaves it listed but
// greyed.
TEST_F(ArmsShops, OffersEntriesWhoseKeptMaterialsAreHeldAndGreysWhatCannotBeMade) {
    for (uint16_t id : {200, 201, 210, 301, 302, 303, 304, 305, 306}) Item(id, "item", "手");
    Hold(0, 0, 200);
    Hold(0, 1, 210);
    Hold(3, 0, 955);
    Hold(3, 1, 956);
    Kept(955);
    Kept(956);
    Kept(957);
    WriteCatalogue(1, Catalogue());
    OpenBlacksmith(1);
    ASSERT_TRUE(RunUntil(5));
    struct Row {
        uint16_t item;
        int32_t greyed;
    };
    // Six entries give four rows: 303 drops out because document 957 is not held, and 306 because
    // its flag is not set. Row numbers therefore differ from entry numbers from row 2 on, in the
    // next test as well.
    const Row expected[] = {{301, 0}, {302, 1}, {304, 1}, {305, 1}};
    ASSERT_EQ(Shop()->rowCount, 4);
    Select(0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Shop()->rows[i].itemId, expected[i].item) << i;
        EXPECT_EQ(Shop()->rows[i].greyed, expected[i].greyed) << i;
        EXPECT_EQ(Shop()->rows[i].price, i == 0 ? 500 : 0) << "the fee is set once the row is selected";
    }
    EXPECT_EQ(Shop()->rows[0].rowKind, 0);
    // Base item 200 lies in slot 0 of list 0, and that slot is what the row records.
    EXPECT_EQ(Shop()->rows[0].slotIndex, 0);
    EXPECT_EQ(Shop()->rows[1].slotIndex, -1) << "a base item held nowhere is recorded as not found";
    EXPECT_EQ(conversation->shopFiles[0], Shop()->dataFile) << "the catalogue is parked with the conversation";
    // The flag-gated entry appears once its flag is set.
    CScenarioState::SetFlag(40, 3, 1);
    // The window is opened afresh so that its list is built with the flag set. The new row comes
    // last, following the order of the catalogue.
    OpenBlacksmith(1);
    ASSERT_TRUE(RunUntil(5));
    EXPECT_EQ(Shop()->rowCount, 5);
    EXPECT_EQ(Shop()->rows[4].itemId, 306);
}

TEST_F(ArmsShops, ConfirmingTellsWhatIsMissingOrAsksTheQuestion) {
    for (uint16_t id : {200, 201, 210, 301, 302, 303, 304, 305}) Item(id, "item", "手");
    Hold(0, 0, 200);
    Hold(0, 1, 210);
    Hold(3, 0, 955);
    Hold(3, 1, 956);
    Kept(955);
    Kept(956);
    Kept(957);
    WriteCatalogue(0, Catalogue());
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    struct Case {
        int32_t row;
        int32_t state;
        const char* message;
    };
    // The row that succeeds has to come last. A refusal stays in state 5 and lets the next row be
    // tried, while row 0 moves on to the question and leaves the list.
    const Case cases[] = {
        {1, 5, "materials missing"},  // base item missing
        {2, 5, "materials missing"},  // the doubled material held once
        {3, 5, "money short"},        // fee above the money
        {0, 8, nullptr},              // everything there: the question
    };
    for (const Case& c : cases) {
        Select(c.row);
        Press(ConfirmMask());
        EXPECT_EQ(b->state, c.state) << c.row;
        if (c.message != nullptr) {
            EXPECT_STREQ(b->message, c.message) << c.row;
            EXPECT_EQ(uint32_t(b->messageColour), GetUiColor(6));
            EXPECT_EQ(b->totalPrice, 0) << "a refusal resets the selection";
            EXPECT_EQ(b->lastCue, int32_t(kShopCueRefuse));
        }
    }
    // The loop ended on row 0, so the window is now asking about product 301 at its fee of 500.
    EXPECT_EQ(b->totalPrice, 500);
    EXPECT_STREQ(b->GetConfirmQuestion(nullptr), "make item?") << "the question names the product";
}

// Runs a whole purchase for each pairing of product kind and worn slot: the question, the exchange
// of items and money, the presentation and the item-get request. The product takes over the base's
// equipment slot only where its kind may be worn there.
TEST_F(ArmsShops, CraftingReplacesTheBaseItemKeepsDocumentsAndReequipsWhereTheProductFits) {
    struct Case {
        const char* productKind;
        int32_t equipSlot;
        int32_t expectedSlot;
    };
    // An equipSlot of -1 means the base is not worn, and an expectedSlot of -1 that the product
    // must not be worn either.
    const Case cases[] = {
        {"手", 1, 1},   // weapon into weapon: stays in its hand slot
        {"胴", 1, -1},  // weapon into body armour: unequipped
        {"胴", -1, -1},
        {"飾", 4, 4},
    };
    for (const Case& c : cases) {
        // The rounds share one save, and the last one left a product behind and may have left it
        // equipped, so everything is laid out again.
        ClearInventory();
        g_ItemGetWindowRequests = 0;
        SetMoney(10000);
        Item(200, "base", "手");
        Item(220, "material", nullptr);
        Item(301, "product", c.productKind);
        // Item 150 fills slot 0 and the base lies in slot 3, which makes slot 1 the first empty
        // one. Had the product simply stayed in the base's slot, it would turn up in slot 3.
        Hold(0, 0, 150);
        Hold(0, 3, 200);
        Hold(2, 0, 220, 2);
        Hold(3, 0, 955);
        Kept(955);
        // Equipping takes the address of the entry, so the base has to be held first, and it must
        // be worn before the window opens.
        if (c.equipSlot >= 0) save.SetEquipSlot(c.equipSlot, Entry(0, 3), 4);
        ArmsShopSpec spec;
        spec.texts[5] = "make %s?";
        spec.categories.push_back({"other", {{301, {200, 220, 955}, 1500}}});
        WriteCatalogue(1, spec);
        auto* b = OpenBlacksmith(1);
        ASSERT_TRUE(RunUntil(5));
        Select(0);
        Press(ConfirmMask());
        ASSERT_EQ(b->state, 8);
        // The question starts on yes, so a second confirm is enough to accept it.
        Press(ConfirmMask());
        EXPECT_EQ(b->transactionDone, 1);
        // 10000 less the fee of 1500.
        EXPECT_EQ(Money(), 8500);
        EXPECT_EQ(FindInventoryItem(0, 200, 4), nullptr) << "the base item is gone";
        EXPECT_EQ(SlotOf(0, 301), 1) << "the product takes the first empty slot of the base's list";
        EXPECT_EQ(Entry(2, 0)->count, 1) << "one further material consumed";
        EXPECT_EQ(HasInventoryItem(3, 955), 1) << "a kept document is never consumed";
        EXPECT_EQ(EquipSlotOf(Entry(0, 1)), c.expectedSlot) << c.productKind << c.equipSlot;
        ASSERT_TRUE(RunUntil(10));
        // State 10 is reached before the presentation exists; it takes a further frame to appear.
        ShopFrame();
        ASSERT_NE(b->presentation, nullptr);
        // The kind of presentation is the same in all four rounds, so it does not follow the kind
        // of the product, which is body armour in two of them.
        EXPECT_EQ(b->presentation->kind, kProductionCraftedWeapon);
        EXPECT_EQ(b->presentation->item, 200);
        EXPECT_EQ(b->presentation->product, 301);
        // Allows 720 frames where the default is 200, because the presentation plays between
        // states 10 and 13.
        ASSERT_TRUE(RunUntil(13, 60 * 12));
        EXPECT_EQ(b->presentation, nullptr);
        EXPECT_EQ(g_ItemGetWindowRequests, 1);
        EXPECT_EQ(g_LastItemGetWindowRequest.item, 301);
    }
}

// An entry made of two of the same weapon takes the base from its own slot and the second from the other.
TEST_F(ArmsShops, CraftingFromTwoOfTheSameWeaponConsumesBoth) {
    SetMoney(10000);
    Item(200, "blade", "手");
    Item(301, "twin blades", "手");
    Hold(0, 0, 200);
    // Slot 1 stays empty between the two blades. The product must still land in slot 0, which
    // shows that the base is taken out before an empty slot is looked for.
    Hold(0, 2, 200);
    ArmsShopSpec spec;
    spec.texts[5] = "make %s?";
    spec.categories.push_back({"other", {{301, {200, 200}, 100}}});
    WriteCatalogue(1, spec);
    auto* b = OpenBlacksmith(1);
    ASSERT_TRUE(RunUntil(5));
    Select(0);
    Press(ConfirmMask());
    ASSERT_EQ(b->state, 8);
    Press(ConfirmMask());
    EXPECT_EQ(b->transactionDone, 1);
    EXPECT_EQ(FindInventoryItem(0, 200, 4), nullptr) << "neither blade is left";
    EXPECT_EQ(SlotOf(0, 301), 0) << "the product in the base's emptied slot";
    // A used-up slot still has an entry that can be read; it is the count of 0 that marks it
    // empty.
    EXPECT_EQ(Entry(0, 2)->count, 0);
}

// Item 200 is held, but in list 3, and the search for the base does not count it there. The row is
// still listed, with slot -1 and no slot reference, and confirming it is refused like any missing
// material.
TEST_F(ArmsShops, ABaseItemOnlyInTheKindListRefusesTheCraftingAndEmptiesNothing) {
    Item(200, "base", "手");
    Item(301, "product", "手");
    // Item 150 serves as a witness in slot 0 of list 0: a transfer that went ahead without a found
    // base would show as a change there.
    Hold(0, 0, 150);
    Hold(3, 2, 200);
    ArmsShopSpec spec;
    spec.texts[6] = "materials missing";
    spec.categories.push_back({"other", {{301, {200}, 10}}});
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    ASSERT_EQ(b->rowCount, 1);
    EXPECT_EQ(b->rows[0].slotIndex, -1);
    EXPECT_EQ(b->rows[0].slotRef, nullptr);
    Select(0);
    Press(ConfirmMask());
    EXPECT_EQ(b->state, 5);
    EXPECT_STREQ(b->message, "materials missing");
    // Even handed the transfer directly, the window replaces nothing it did not find.
    b->TransferItems();
    EXPECT_EQ(Entry(0, 0)->item, 150);
    EXPECT_EQ(Entry(3, 2)->item, 200);
    EXPECT_EQ(Money(), 10000);
}

TEST_F(ArmsShops, NothingToMakeShowsTheFileTextAndCloses) {
    Item(200, "base", "手");
    ArmsShopSpec spec;
    spec.texts[3] = "nothing to make";
    spec.categories.push_back({"other", {{301, {200, 957}, 10}}});
    // Document 957 is marked as kept but not held, so the one entry is hidden and the list ends up
    // empty. A missing ordinary material would only have greyed the row, and the window would have
    // opened normally.
    Kept(957);
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(12));
    EXPECT_STREQ(b->message, "nothing to make");
    EXPECT_EQ(uint32_t(b->messageColour), GetUiColor(6));
    Press(ConfirmMask());
    ASSERT_TRUE(RunUntil(13));
    // With nothing bought, the window goes to its end with no presentation and no item-get
    // request.
    EXPECT_EQ(b->presentation, nullptr);
    EXPECT_EQ(g_ItemGetWindowRequests, 0);
}

TEST_F(ArmsShops, TabsFollowTheButtonsWithinTheCategories) {
    Item(200, "base", "手");
    Hold(0, 0, 200);
    ArmsShopSpec spec;
    for (int c = 0; c < 5; ++c) spec.categories.push_back({"other", {{uint16_t(301 + c), {200}, 10}}});
    // Cleared after the loop, so that category 3 still exists as a tab but has no entry to put the
    // cursor on.
    spec.categories[3].entries.clear();  // a tab with no rows
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    Select(0);
    struct Step {
        uint32_t mask;
        int32_t tab, firstTab, cursor;
    };
    // The strip holds three tabs and moves only when the chosen one would leave it: tab 3 needs
    // firstTab 1 to show tabs 1 to 3, and tab 4 needs 2. Going back to tab 3 keeps firstTab at 2,
    // since tabs 2 to 4 still include it. Each mask is cut down to one button.
    const Step steps[] = {
        {kShopTabPrevMask & 0x40, 0, 0, 0},  // already first: nothing
        {kShopTabNextMask & 0x80, 1, 0, 0},
        {kShopTabNextMask & 0x80, 2, 0, 0},
        {kShopTabNextMask & 0x80, 3, 1, -1},  // the strip follows; an empty tab has no cursor
        {kShopTabNextMask & 0x80, 4, 2, 0},
        {kShopTabNextMask & 0x80, 4, 2, 0},   // already last: nothing
        {kShopTabPrevMask & 0x40, 3, 2, -1},
    };
    for (const Step& s : steps) {
        // Reset before the press, so that a cue left from the step before is not taken for a new
        // one.
        b->lastCue = 0;
        const int32_t before = b->tab;
        Press(s.mask);
        EXPECT_EQ(b->tab, s.tab);
        EXPECT_EQ(b->firstTab, s.firstTab);
        EXPECT_EQ(b->cursor, s.cursor);
        EXPECT_EQ(b->lastCue, before != s.tab ? int32_t(kShopCueMove) : 0) << "a cue only when the tab changes";
        EXPECT_EQ(b->rowCount, b->tabRowCounts[b->tab]);
    }
}

TEST_F(ArmsShops, ACatalogueThatFailsItsChecksEndsTheWindowUnread) {
    ArmsShopSpec spec;
    spec.categories.resize(11);
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_NE(b, nullptr);
    // Whether the window still exists is tested before its state is read, because the conversation
    // may delete it during a frame. The loop stops at the first state from 2 up, which must
    // already be the end state.
    for (int i = 0; i < 30 && Shop() == b && b->state < 2; ++i) ShopFrame();
    ASSERT_EQ(Shop(), b);
    EXPECT_EQ(b->state, 13);
    EXPECT_EQ(b->fileData, nullptr);
    EXPECT_EQ(b->rowCount, 0);
    EXPECT_TRUE(RunUntil(-1)) << "the conversation deletes the window";
}

// Variant 0 repairs worn weapons and variant 1 refills their rounds. Both work on the same
// inventory in turn, so the money and wear checked at the end are the sum of the two services.
TEST_F(ArmsShops, TheRecoveryListsWeaponsNeedingServiceAndRestoresThem) {
    Item(400, "worn", "手");
    Item(401, "fine", "手");
    Item(402, "gun", "手");
    Item(403, "cloth", "胴");
    Text(400, 12, "300");
    // The reload of 402 is charged at 450 for a column value of 901, half of it rounded down,
    // while the 300 in column 12 is charged whole for a repair.
    Text(402, 11, "901");
    // Without weapon records every weapon is whole at 0xFFFF and holds 0xFFFF rounds.
    Hold(0, 0, 400);
    Wear(0, 0, 120, 0xFFFF);
    // 401 is whole and full, so it appears in neither list.
    Hold(0, 1, 401);
    Wear(0, 1, 0xFFFF, 0xFFFF);
    Hold(2, 5, 402);
    Wear(2, 5, 100, 3);
    // 403 is badly worn but of a body armour kind, so the recovery leaves it out.
    Hold(0, 2, 403);
    Wear(0, 2, 5, 0xFFFF);
    struct Case {
        int32_t variant;
        uint16_t item;
        int32_t price;
    };
    {
        // Money short: the recovery's own text, and the list stays open.
        SetMoney(100);
        auto* r = Open<CMsgArmsRecovery>(kShopKindArmsRecovery, 0);
        ASSERT_TRUE(RunUntil(5));
        // Row 0 is the leave row; the first weapon is at row 1.
        Select(1);
        Press(ConfirmMask());
        EXPECT_EQ(r->state, 5);
        EXPECT_STREQ(r->message, GetMsgShopText(kShopTextRecoveryMoneyShort));
        EXPECT_EQ(r->totalPrice, 0);
        // Cancel goes to the leave row first, then leaves without a presentation.
        Press(CancelMask());
        EXPECT_EQ(r->cursor, 0);
        Press(CancelMask());
        EXPECT_EQ(r->state, 10);
        ASSERT_TRUE(RunUntil(13));
        EXPECT_EQ(r->presentation, nullptr);
        EXPECT_EQ(g_ItemGetWindowRequests, 0);
        EXPECT_EQ(Money(), 100);
        // The refused attempt took nothing, and from here on the two services have to be paid for.
        SetMoney(10000);
    }
    // 402 is worn as well as short of rounds, so it is in both lists, while 400 has its rounds and
    // is missing from the second. That is why row 1 is 400 in the first round and 402 in the next.
    for (const Case& c : {Case{0, 400, 300}, Case{1, 402, 450}}) {
        auto* r = Open<CMsgArmsRecovery>(kShopKindArmsRecovery, c.variant);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(RunUntil(5));
        const int32_t expectedRows = c.variant == 0 ? 3 : 2;  // the leave row, then 400 and 402 / 402
        ASSERT_EQ(r->rowCount, expectedRows);
        EXPECT_EQ(r->rows[0].itemId, kShopLeaveItem);
        const int32_t row = c.variant == 0 ? 1 : 1;
        EXPECT_EQ(r->rows[row].itemId, c.item);
        EXPECT_EQ(r->rows[row].price, c.price);
        Select(row);
        Press(ConfirmMask());
        ASSERT_EQ(r->state, 8);
        Press(ConfirmMask());
        ASSERT_TRUE(RunUntil(13, 60 * 12));
        EXPECT_EQ(g_LastItemGetWindowRequest.item, c.item);
        // The request keeps the caption as it was passed, with the %s not yet replaced by the
        // item's name.
        EXPECT_STREQ(g_LastItemGetWindowRequest.caption, c.variant == 0 ? "%sが直った" : "%sの弾を補充した");
    }
    EXPECT_EQ(Entry(0, 0)->durability, 0xFFFF);
    EXPECT_EQ(Entry(2, 5)->durability, 100) << "reloading leaves the wear";
    EXPECT_EQ(Entry(2, 5)->value, 0xFFFF);
    EXPECT_EQ(Money(), 10000 - 300 - 450);
    // Nothing left to service.
    auto* r = Open<CMsgArmsRecovery>(kShopKindArmsRecovery, 1);
    // 402 is still worn at 100, but variant 1 looks at rounds alone, so its list is empty.
    ASSERT_TRUE(RunUntil(12));
    EXPECT_STREQ(r->message, GetMsgShopText(kShopTextNoReload));
}

TEST_F(ArmsShops, RecipesOpenTheirPagesAndCancelReturnsToTheList) {
    Item(955, "recipe a");
    // Has to follow Item, which puts the name into this same column. Of the two lines only the
    // first is shown in the list; the window puts its own reading hint where the second was.
    Text(955, 10, "first line\nsecond line");
    Text(955, 43, "page one");
    Text(955, 44, "page two");
    Item(957, "recipe c");
    Hold(3, 0, 955);
    // The gap between slots 0 and 4 leaves no empty row: below the leave row the documents are
    // rows 1 and 2.
    Hold(3, 4, 957);
    auto* r = Open<CMsgArmsRecipe>(kShopKindArmsRecipe, 0);
    ASSERT_NE(r, nullptr);
    // Kind 10 is not one of the arms windows, so the factory makes nothing and returns null.
    EXPECT_EQ(CreateArmsShopWindow(10, 0), nullptr);
    ASSERT_TRUE(RunUntil(5));
    ASSERT_EQ(r->rowCount, 3);
    EXPECT_EQ(r->rows[1].itemId, 955);
    EXPECT_EQ(r->rows[2].itemId, 957);
    Select(1);
    EXPECT_EQ(std::string(r->description), std::string("first line\n") + GetMsgShopText(kShopTextRecipeRead));
    struct Step {
        uint32_t mask;
        int32_t state, page;
    };
    // Pages count from 1 and stop at both ends without wrapping: previous on page 1 stays on 1,
    // next on page 2 stays on 2. Closing the document sets the page back to 0.
    const Step steps[] = {
        {ConfirmMask(), 7, 1},
        {kShopPagePrevMask & 0x4000, 7, 1},
        {kShopPageNextMask & 0x8000, 7, 2},
        {kShopPageNextMask & 0x8000, 7, 2},
        {CancelMask(), 5, 0},
    };
    const auto printedNow = [&](const char* text) {
        for (const CFont::PrintRecord& p : font.m_recent)
            if (std::strcmp(p.text, text) == 0) return true;
        return false;
    };
    for (const Step& s : steps) {
        ShopFrame();  // the button up, so the press below is a new one
        // Cleared after the release frame, which also draws the open page. Without this a print of
        // the old page could pass for one made by the press.
        std::memset(font.m_recent, 0, sizeof font.m_recent);
        ShopFrame(s.mask);
        EXPECT_EQ(r->state, s.state);
        EXPECT_EQ(r->page, s.page);
        // The open page's text, the page counter and the arrow towards each other page.
        EXPECT_EQ(printedNow("page one"), s.page == 1);
        EXPECT_EQ(printedNow("page two"), s.page == 2);
        EXPECT_EQ(printedNow("1 / 2"), s.page == 1);
        EXPECT_EQ(printedNow("<Sign:26>"), s.page == 2);
        // Sign 27 stands on page 1 and points onward, sign 26 on page 2 and points back. With two
        // pages, one arrow shows at a time, and none once the document is closed.
        EXPECT_EQ(printedNow("<Sign:27>"), s.page == 1);
    }
    // A document without pages opens nothing; cancel still returns.
    Select(2);
    Press(ConfirmMask());
    EXPECT_EQ(r->state, 7);
    EXPECT_EQ(r->page, 0);
    Press(CancelMask());
    EXPECT_EQ(r->state, 5);
}

TEST_F(ArmsShops, TheScreenDrawsRowColoursValuesAndTheEmptyTabText) {
    // Items of no kind: the panels show their names only, so every print of a frame stays in the font's record.
    Item(200, "base");
    Item(301, "same");
    Item(302, "grey");
    Hold(0, 0, 200);
    ArmsShopSpec spec;
    // Both products have their base held. The fee of 99999 alone, far above the money, greys the
    // second.
    spec.categories.push_back({"other", {{301, {200}, 10}, {302, {200}, 99999}}});
    spec.categories.push_back({"other", {}});
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    ASSERT_NE(Layout(), nullptr);
    // The rows are where the shop screen's blacksmith page puts its row names.
    const int32_t rowX = int32_t(Layout()->GetNamePos(0).x);
    // Compares the x position as well as the text, because the product's name is printed in a
    // panel too, where it may have another colour.
    const auto printed = [&](const char* text, uint32_t* colour) {
        for (const CFont::PrintRecord& p : font.m_recent)
            if (std::strcmp(p.text, text) == 0 && p.x == rowX) {
                *colour = p.colour;
                return true;
            }
        return false;
    };
    Select(1);
    font.m_prints = 0;
    ShopFrame();
    uint32_t colour = 0;
    ASSERT_TRUE(printed("grey", &colour));
    EXPECT_EQ(colour, 0xFF007F7Fu) << "a greyed row under the cursor";
    ASSERT_TRUE(printed("same", &colour));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    Press(kShopTabNextMask & 0x80);
    // The frame after the tab change draws the empty list, whose last print must be the notice.
    ShopFrame();
    EXPECT_STREQ(font.m_lastText, GetMsgShopText(kShopTextNothingToMake));
    EXPECT_EQ(b->selected, nullptr) << "no entry, so neither panels nor the fee line";
}

// The prints of the last frame (the font keeps the last eight) and where and in which colour each went.
bool PrintedAt(const CFont& font, const char* text, ShopLayoutPoint at, uint32_t* colour = nullptr) {
    // Positions are compared as whole numbers, so a layout point at 352.5 matches a print at 352.
    // When nothing matches, the colour is left untouched and callers set it beforehand.
    for (const CFont::PrintRecord& p : font.m_recent)
        if (std::strcmp(p.text, text) == 0 && p.x == int32_t(at.x) && p.y == int32_t(at.y)) {
            if (colour != nullptr) *colour = p.colour;
            return true;
        }
    return false;
}
void ForgetPrints(CFont& font) {
    // Emptied records hold no text, so whatever is found afterwards was printed after this call.
    std::memset(font.m_recent, 0, sizeof font.m_recent);
    font.m_prints = 0;
}

// Icon pictures of some items, written where the item table says they are.
class ArmsShopsWithIcons : public ArmsShops {
protected:
    void SetUp() override {
        ArmsShops::SetUp();
        savedPaths = CFileItem::IconPathsStandIn;
        savedPathCount = CFileItem::IconPathCountStandIn;
        // The table is indexed by item number and is as long as the item table. Items without an
        // Icon call keep a null path.
        CFileItem::IconPathsStandIn = iconPaths;
        CFileItem::IconPathCountStandIn = kItemRows;
    }
    void TearDown() override {
        // The base fixture is torn down first, while the icon table is still in place. The saved
        // table then goes back before the member arrays behind the current one are destroyed.
        ArmsShops::TearDown();
        CFileItem::IconPathsStandIn = savedPaths;
        CFileItem::IconPathCountStandIn = savedPathCount;
    }
    void Icon(uint16_t item) {
        paths[item] = "data/pause/item/icon_" + std::to_string(item) + ".dds";
        // Points into the string stored just above. The strings live in a fixed array, so adding
        // icons for other items does not move them.
        iconPaths[item] = paths[item].c_str();
        dir.write(paths[item], "picture");
    }
    std::string paths[kItemRows];
    const char* iconPaths[kItemRows] = {};
    const char* const* savedPaths = nullptr;
    uint32_t savedPathCount = 0;
};

TEST_F(ArmsShopsWithIcons, TheScreenPrintsAndDrawsItsIconsWhereTheShopScreenSays) {
    // Items of no kind, so that the panels show their names only and the frame's prints all stay on record:
    // the tab, the row, both panels' names, the material short of one, and the fee.
    Item(200, "base");
    Item(301, "prod");
    Item(211, "short");
    for (uint16_t id : {200, 301, 211}) Icon(id);
    // The base is held and material 211 is not, which greys the row, the product's name and that
    // material while the base stays white.
    Hold(0, 0, 200);
    ArmsShopSpec spec;
    spec.categories.push_back({"other", {{301, {200, 211}, 10}}});
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    CursorTo(0);
    ASSERT_EQ(b->cursor, 0);
    for (int i = 0; i < 3; ++i) ShopFrame();  // the icons are asked for and load
    ForgetPrints(font);
    ShopFrame();
    CActionShop* layout = Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetPage(), kShopPageBlacksmith);
    const ShopSmithAnchors& a = layout->GetSmithAnchors();
    char fee[64];
    FormatLargeNumber(fee, sizeof fee, 10, 0, false);
    const uint32_t white = GetUiColor(1), grey = GetUiColor(2);
    struct Print {
        const char* text;
        ShopLayoutPoint at;
        uint32_t colour;
    };
    // These seven prints fit into the eight the font remembers. The tab reads "unknown" because
    // "other" is not a keyword with a label, and "prod" is expected at two points in two colours,
    // which is why the position is compared.
    const Print prints[] = {
        {"unknown", a.tab[0], 0xFFFFFFFFu},
        {"prod", layout->GetNamePos(0), 0xFF007F7Fu},  // the cursor row, greyed: a material is short
        {"base", a.leftLabel[0], white},
        {"prod", a.rightLabel[0], grey},
        {"short", a.material[0], grey},
        {GetMsgShopText(kShopTextFee), a.fee, white},
        {fee, a.feeValue, white},
    };
    for (const Print& p : prints) {
        uint32_t colour = 0;
        EXPECT_TRUE(PrintedAt(font, p.text, p.at, &colour)) << p.text << " at " << p.at.x << "," << p.at.y;
        EXPECT_EQ(colour, p.colour) << p.text;
    }
    // The base item and the product centred in their panels' icon rectangles, the short material's icon grey.
    struct Drawn {
        int32_t icon;
        ShopLayoutRect in;
        uint32_t colour;
    };
    // The window's icons are the base at 0, the product at 1, and material m at 2 + m. Material
    // 211 is number 1 and so has icon 3, while the layout counts from the first further material
    // and calls its place 0.
    const Drawn icons[] = {{0, a.leftIcon, 0xFFFFFFFFu}, {1, a.rightIcon, 0xFFFFFFFFu}, {3, a.materialIcon[0], grey}};
    for (const Drawn& d : icons) {
        const CFilePauseItem* icon = b->icons[d.icon].loader;
        ASSERT_NE(icon, nullptr) << d.icon;
        EXPECT_GT(icon->draws, 0) << d.icon;
        // Icons are drawn by their centre: a rectangle at x 100 with a width of 64 expects 132.
        EXPECT_FLOAT_EQ(icon->lastDraw.x, d.in.x + d.in.width / 2) << d.icon;
        EXPECT_FLOAT_EQ(icon->lastDraw.y, d.in.y + d.in.height / 2) << d.icon;
        EXPECT_EQ(icon->lastDraw.colour, d.colour) << d.icon;
    }
    EXPECT_EQ(b->icons[2].loader->draws, 0) << "the base item is not a further material";
    // The list's own icon of the row, where the shop screen puts the icons of its rows.
    ASSERT_NE(b->rowIcons[1], nullptr);
    EXPECT_GT(b->rowIcons[1]->draws, 0);
    EXPECT_FLOAT_EQ(b->rowIcons[1]->lastDraw.x, layout->GetRowIconPos(0).x);
    EXPECT_FLOAT_EQ(b->rowIcons[1]->lastDraw.y, layout->GetRowIconPos(0).y);
    // What the shop screen was told: the list state, its tabs, its row frames and its panels.
    EXPECT_EQ(layout->GetListState().cursor, 0);
    EXPECT_EQ(layout->GetListState().rowCount, 1);
    EXPECT_EQ(layout->GetListState().listMode, 1);
    EXPECT_EQ(layout->GetDetailItem(), 301);
    EXPECT_EQ(layout->GetSmithTabCount(), 1);
    EXPECT_TRUE(layout->IsSmithTabStripShown());
    // A single tab leaves nothing to move to, so neither arrow is shown.
    EXPECT_FALSE(layout->IsSmithPrevArrowShown());
    EXPECT_FALSE(layout->IsSmithNextArrowShown());
    EXPECT_TRUE(layout->IsRowShown(0));
    for (int32_t p = 1; p < 7; ++p) EXPECT_FALSE(layout->IsRowShown(p)) << p;
    EXPECT_TRUE(layout->IsSmithDetailPanelShown());
    EXPECT_TRUE(layout->IsSmithListPanelsShown());
}

TEST_F(ArmsShops, TheQuestionShowsItsYesAndNoWhileItIsAsked) {
    Item(200, "base");
    Item(301, "prod");
    Hold(0, 0, 200);
    ArmsShopSpec spec;
    spec.texts[5] = "make %s?";
    spec.categories.push_back({"other", {{301, {200}, 10}}});
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    Select(0);
    Press(ConfirmMask());
    ASSERT_EQ(b->state, 8);
    ForgetPrints(font);
    ShopFrame();
    ASSERT_EQ(b->state, 8);
    CActionShop* layout = Layout();
    ASSERT_NE(layout, nullptr);
    // The layout's place methods return nothing; they move the font's print position. Calling one
    // and reading the position back gives the point where the text is expected.
    const auto placed = [&](void (CActionShop::*place)() const) {
        (layout->*place)();
        return ShopLayoutPoint{float(font.m_x), float(font.m_y)};
    };
    const ShopLayoutPoint question = placed(&CActionShop::PlaceDescription), yes = placed(&CActionShop::PlaceYes),
                          no = placed(&CActionShop::PlaceNo);
    uint32_t colour = 0;
    EXPECT_TRUE(PrintedAt(font, "make prod?", question)) << "the question names the product";
    EXPECT_TRUE(PrintedAt(font, "はい", yes, &colour));
    // Yes is chosen as soon as the question opens, which is what lets other tests accept with a
    // second confirm.
    EXPECT_EQ(colour, 0xFF00FFFFu) << "yes is chosen";
    EXPECT_TRUE(PrintedAt(font, "いいえ", no, &colour));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_FALSE(layout->IsSmithDetailPanelShown()) << "the detail panel belongs to browsing";
    EXPECT_FALSE(layout->IsSmithListPanelsShown());
}

TEST_F(ArmsShops, TheQuestionNamesTheItemAndTakesNoFormatFromTheData) {
    Item(200, "base");
    Item(301, "prod");
    Item(400, "worn", "手");
    Text(400, 12, "300");
    Hold(0, 0, 200);
    Hold(0, 1, 400);
    Wear(0, 1, 120, 0xFFFF);
    ArmsShopSpec spec;
    // Only the %s may be replaced. Were this text used as a printf format, %d would read an
    // argument that was not passed; here it has to come through unchanged, with both percent
    // signs.
    spec.texts[5] = "%d%% make %s?";
    spec.categories.push_back({"other", {{301, {200}, 10}}});
    WriteCatalogue(0, spec);
    struct Case {
        int32_t kind, row;
        const char* question;
    };
    // The recovery's row is 1 because its list starts with the leave row.
    const Case cases[] = {{kShopKindBlacksmith, 0, "%d%% make prod?"},
                          {kShopKindArmsRecovery, 1, "それなら、wornだな。"}};
    for (const Case& c : cases) {
        auto* w = Open<CMsgShopBase>(c.kind, 0);
        ASSERT_TRUE(RunUntil(5)) << c.kind;
        Select(c.row);
        Press(ConfirmMask());
        ASSERT_EQ(w->state, 8) << c.kind;
        EXPECT_STREQ(w->GetConfirmQuestion(Layout()), c.question) << c.kind;
    }
}

TEST_F(ArmsShops, TheRecipeListIsDrawnUnderItsOpenDocument) {
    Item(955, "recipe a");
    Text(955, 43, "page one");
    Hold(3, 0, 955);
    auto* r = Open<CMsgArmsRecipe>(kShopKindArmsRecipe, 0);
    ASSERT_TRUE(RunUntil(5));
    Select(1);
    // The second round builds on the first: it opens the document from the list that state 5 left
    // on row 1.
    for (const int32_t state : {5, 7}) {
        if (state == 7) Press(ConfirmMask());
        ForgetPrints(font);
        ShopFrame();
        ASSERT_EQ(r->state, state);
        ASSERT_NE(Layout(), nullptr);
        EXPECT_TRUE(PrintedAt(font, GetMsgShopText(kShopTextRecipeLeave), Layout()->GetNamePos(0))) << state;
        EXPECT_TRUE(PrintedAt(font, "recipe a", Layout()->GetNamePos(1))) << state;
        EXPECT_TRUE(Layout()->IsRowShown(1)) << state;
        // The page's text must appear in state 7 and must not in state 5, so the comparison covers
        // both rounds.
        EXPECT_EQ(font.m_lastText == std::string("page one") || PrintedAt(font, "page one", {352.0f, 124.0f}),
                  state == 7);
    }
}

// The blacksmith with the mouse in use: the pointer at a point of the 1280 x 720 screen, the left button
// held or not. The frame's pad step adds the buttons injected during the previous frame, as the pad update
// does.
class ArmsShopsWithMouse : public ArmsShops {
protected:
    void SetUp() override {
        ArmsShops::SetUp();
        // Both globals point at members of this fixture from here on, so TearDown has to put the
        // old ones back before the fixture goes.
        savedMouse = g_pInputMouse.exchange(&mouse);
        savedStatus = g_pInputDeviceStatus;
        g_pInputDeviceStatus = &status;
    }
    void TearDown() override {
        g_pInputDeviceStatus = savedStatus;
        g_pInputMouse.store(savedMouse);
        ArmsShops::TearDown();
    }
    // Runs one frame and carries the buttons it injects over to the next. A click therefore
    // reaches the pad one frame after the mouse button goes down.
    void MouseFrame(int32_t x, int32_t y, bool held) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        mouse.m_buttons[0] = held ? 1 : 0;
        const uint32_t injected = status.m_injectedButtons != -1 ? uint32_t(status.m_injectedButtons) : 0u;
        // A value of -1 means that nothing is injected. It is set before the frame, so that only
        // what this frame injects is carried on.
        status.m_injectedButtons = -1;
        pads[0].held = injected;
        // A button counts as pressed in its first frame alone: 0x80 with previous 0 is a press,
        // and 0x80 again with previous 0x80 is merely held.
        pads[0].pressed = injected & ~pads[0].previous;
        ShopFrame();
        pads[0].held = pads[0].pressed = 0;
        pads[0].previous = injected;
    }
    InputMouse mouse;
    InputMouse* savedMouse = nullptr;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = nullptr;
};

TEST_F(ArmsShopsWithMouse, AnArrowHeldDownStepsTheTabsAsAHeldTabButtonDoes) {
    Item(200, "base", "手");
    Hold(0, 0, 200);
    ArmsShopSpec spec;
    for (int c = 0; c < 6; ++c) spec.categories.push_back({"other", {{uint16_t(301 + c), {200}, 10}}});
    WriteCatalogue(0, spec);
    auto* b = OpenBlacksmith(0);
    ASSERT_TRUE(RunUntil(5));
    // One frame with the pointer away from the arrows and the button up, so the first step starts
    // from rest.
    MouseFrame(0, 0, false);
    ASSERT_EQ(b->tab, 0);
    // Held on the next arrow: the first step, then nothing until the repeat starts at 30 frames held, then a
    // step every second frame.
    struct Step {
        int32_t x, y;
        bool held;
        int32_t frames;
        int32_t tab, firstTab;
    };
    // The pad's count runs one behind the mouse frames. Held frame 1 is the press and steps to tab
    // 1, frames 2 to 29 are the 28 without a step, frame 30 steps to 2 and frame 32 to 3. After
    // letting go, the pad still sees the button for one frame, held frame 33, which falls between
    // two steps.
    const Step steps[] = {
        {555, 125, true, 1, 0, 0},    // injected, seen by the pad in the next frame
        {555, 125, true, 1, 1, 0},    // pressed
        {555, 125, true, 28, 1, 0},   // held: no step yet
        {555, 125, true, 1, 2, 0},    // held 30 frames: the repeat
        {555, 125, true, 1, 2, 0},
        {555, 125, true, 1, 3, 1},    // every second frame; the strip follows
        {555, 125, false, 3, 3, 1},   // let go
        {90, 125, true, 2, 2, 1},     // the previous arrow
        {90, 125, false, 1, 2, 1},
        {96 + 160 * 2 + 20, 120, false, 1, 3, 1},  // hovering the third tab of the strip
    };
    int32_t n = 0;
    // In the last step x is 436, which is 20 into the third tab of the strip, since tabs are 160
    // wide from 96. With firstTab at 1, the third place is tab 3, chosen by hovering without a
    // click.
    for (const Step& s : steps) {
        for (int32_t f = 0; f < s.frames; ++f) MouseFrame(s.x, s.y, s.held);
        EXPECT_EQ(b->tab, s.tab) << "step " << n;
        EXPECT_EQ(b->firstTab, s.firstTab) << "step " << n;
        ASSERT_NE(Layout(), nullptr);
        EXPECT_EQ(Layout()->GetSmithTab(), b->tab) << "step " << n;
        EXPECT_EQ(Layout()->GetSmithFirstTab(), b->firstTab) << "step " << n;
        EXPECT_EQ(Layout()->IsSmithPrevArrowShown(), b->tab > 0) << "step " << n;
        ++n;
    }
}

TEST_F(ArmsShops, ClosingAfterAPurchaseLeavesMenuModeAtOnce) {
    Item(200, "base", "手");
    Item(301, "product", "手");
    Item(400, "worn", "手");
    Text(400, 12, "300");
    ArmsShopSpec spec;
    spec.texts[5] = "make it?";
    spec.categories.push_back({"other", {{301, {200}, 10}}});
    WriteCatalogue(0, spec);
    for (const int32_t kind : {kShopKindBlacksmith, kShopKindArmsRecovery}) {
        // The first round uses up the base item, so both items are laid out again. Holding both in
        // each round gives either window something to list.
        ClearInventory();
        Hold(0, 0, 200);
        Hold(0, 1, 400);
        Wear(0, 1, 120, 0xFFFF);
        auto* w = Open<CMsgShopBase>(kind, 0);
        ASSERT_TRUE(RunUntil(5));
        // The blacksmith's first entry is row 0, while the recovery's first weapon comes after its
        // leave row.
        Select(kind == kShopKindBlacksmith ? 0 : 1);
        Press(ConfirmMask());
        ASSERT_EQ(w->state, 8) << kind;
        EXPECT_EQ(w->menuModeOn, 1);
        Press(ConfirmMask());
        ASSERT_TRUE(RunUntil(10)) << kind;
        ShopFrame();
        ASSERT_EQ(w->state, 10) << "the shop screen is still closing";
        // Menu mode has to be off while the window is still in state 10, not only once it has
        // reached its end.
        EXPECT_EQ(w->menuModeOn, 0) << kind;
        ASSERT_TRUE(RunUntil(13, 60 * 12)) << kind;
        EXPECT_EQ(w->menuModeOn, 0) << kind;
    }
}

TEST(ArmsShopLooks, ValuesCompareAgainstTheBaseItem) {
    struct Case {
        int32_t product, base, column;
        uint32_t colour;
    };
    // The first value is the product's and the second the base item's: 31 against 30 is an
    // improvement and takes column 118, 29 is a loss and takes 119, and equal values take 116 in
    // white.
    const Case cases[] = {{30, 30, 116, 0xFFFFFFFFu}, {31, 30, 118, 0xFFE0B830u}, {29, 30, 119, 0xFF8080FFu}};
    for (const Case& c : cases) {
        const ShopValueLook look = CompareShopValue(c.product, c.base);
        EXPECT_EQ(look.column, c.column) << c.product;
        EXPECT_EQ(look.colour, c.colour) << c.product;
    }
    const struct {
        bool cursor, greyed;
        uint32_t colour;
    } rows[] = {{false, false, 0xFFFFFFFFu}, {true, false, 0xFF00FFFFu}, {false, true, 0xFF7F7F7Fu}, {true, true, 0xFF007F7Fu}};
    // The two effects combine: the cursor removes the red, and greying lowers the remaining
    // channels from FF to 7F, so a greyed row under the cursor is 007F7F.
    for (const auto& r : rows) EXPECT_EQ(BlacksmithRowColour(r.cursor, r.greyed), r.colour);
    EXPECT_STREQ(BlacksmithTabLabel("nonsense"), "unknown");
    EXPECT_STREQ(BlacksmithTabLabel(nullptr), "unknown");
}

// The second argument is the share of the flight that has passed, held within 0 to 1: 4/3 gives
// the pose of 1 and -1 the pose of 0. A frame that overshoots the flight's time therefore does not
// carry the camera past its end.
TEST(CraftPresentation, FlightsHoldTheirEndPoseOnceTheirTimeIsUp) {
    const CraftFlightPose end = CraftFlight(2, 1.0f), late = CraftFlight(2, 4.0f / 3.0f), start = CraftFlight(1, -1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(late.eye[i], end.eye[i]);
        EXPECT_FLOAT_EQ(late.target[i], end.target[i]);
    }
    EXPECT_FLOAT_EQ(start.eye[0], 6.055f);
    EXPECT_FLOAT_EQ(end.eye[0], 8.156f);
    // Halfway through flight 1 the eye is at the mean of both ends, 6.5885, so the movement is
    // linear.
    EXPECT_FLOAT_EQ(CraftFlight(1, 0.5f).eye[0], (6.055f + 7.122f) / 2);
}

TEST_F(ArmsShops, ConfirmInThePresentationsFirstFramesSkipsTheFirstFlight) {
    Item(301, "product", "手");
    CMsgBlacksmithProduction p(kProductionCraftedGoods, 200, 301);
    // Steps the input alone, without updating the presentation, so a release made here costs it no
    // frame.
    const auto input = [&](uint32_t pressed) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        pads[0].previous = pressed;
    };
    const auto frame = [&](uint32_t pressed) {
        if (pressed != 0 && pads[0].previous != 0) input(0);
        pads[0].held = pads[0].pressed = pressed;
        // Input is updated before the presentation, so that it sees the press in the same frame.
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        p.Update();
        pads[0].held = pads[0].pressed = 0;
        pads[0].previous = pressed;
    };
    frame(0);
    EXPECT_EQ(p.state, 1);
    frame(ConfirmMask());
    // A confirm in state 1 goes straight to state 2 and requests the item-get window in that same
    // frame.
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.soundStarted, 0) << "the fade had not finished: no sound";
    EXPECT_EQ(g_ItemGetWindowRequests, 1);
    EXPECT_EQ(g_LastItemGetWindowRequest.item, 301);
    EXPECT_STREQ(g_LastItemGetWindowRequest.caption, "");
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    ASSERT_NE(window, nullptr) << "the item-get window shows the product";
    EXPECT_EQ(window->m_item, 301);
    EXPECT_STREQ(window->m_text, "product");
    frame(0);
    EXPECT_EQ(p.state, 2);
    // The second confirm, in state 2, ends the presentation; the frame without a press before it
    // changed nothing.
    frame(ConfirmMask());
    EXPECT_EQ(p.state, kProductionFinished);
    // A caption puts the item's name in its place.
    OpenItemGetWindow(301, "%s made");
    // Reads through the pointer found earlier, so opening the window again has to reuse the same
    // action and not put a new one in its place.
    EXPECT_STREQ(window->m_text, "product made");
}

}  // namespace
