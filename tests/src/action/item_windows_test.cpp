/*
 * Drives the item windows and the inventory calls behind them, reading the results back from the
 * windows' own fields. Each test creates its actions through the manager that the base fixture
 * supplies, then calls them directly or lets RunFrame advance them. An item action need not exist
 * when text is requested: the request is parked in PendingItemWindowRequest and flagged in
 * g_ItemStateWord until an action takes it up. Both globals outlive a test, so the fixture clears
 * them before and after. Windows that close themselves are looked up again by action id, because
 * the old pointer may no longer be valid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/action/static_values.h"
#include "src/item_inventory.h"
#include "src/menu/action_item.h"
#include "src/menu/item_exchange.h"
#include "src/menu/item_get_window.h"
#include "src/menu/item_name_lookup.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/mission/mission_flags.h"
#include "src/action/action_message.h"
#include "src/save_data/save_data.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace item_windows_test {

// The tests rely on how these differ: the sword and the ring can be equipped, the ring does not
// fit weapon slot 0, and bread cannot be equipped at all.
constexpr uint16_t kSword = 20, kRing = 21, kBread = 22;

class ItemWindows : public ActionManagerTest {
protected:
    // The base SetUp has to run first, because the next line already uses manager. The old
    // ProtagonistStandIn is saved before it is zeroed so that TearDown can put it back.
    void SetUp() override {
        ActionManagerTest::SetUp();
        manager->m_modeMask = 1;
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kSword, "木刀", "手");
        items->Item(kRing, "指輪", "飾");
        items->Item(kBread, "パン", "");
        items->Item(kItemIdMoney, "お金");
        g_ItemStateWord = 0;
        PendingItemWindowRequest.Reset();
    }
    // The base fixture is torn down while the item texts still exist, and only then are the texts
    // dropped. The globals are cleared last, so nothing parked during the test reaches the next
    // one.
    void TearDown() override {
        ActionManagerTest::TearDown();
        items.reset();
        ProtagonistStandIn = savedProtagonist;
        g_ItemStateWord = 0;
        PendingItemWindowRequest.Reset();
    }
    // Gives null both when no action was created and when the created one is not a T, which is why
    // callers assert on the result before using it.
    template <class T>
    T* Make(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    // Held by pointer so that TearDown can end its life at a chosen point, after the base
    // fixture's teardown, rather than when the fixture object is destroyed.
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    int32_t savedProtagonist = 0;
};

TEST_F(ItemWindows, TheGetWindowShowsTheValueThatBelongsToItsItem) {
    struct Case {
        uint16_t item;
        int32_t count;
    };
    // Open gets three values and the item decides which one counts: with 100, 200, 300, money
    // shows the first, points the second and counter 4 the third. Bread, an ordinary item, uses
    // the first, like money.
    const Case cases[] = {{kItemIdMoney, 100}, {kItemIdPoints, 200}, {kItemIdCounter4, 300}, {kBread, 100}};
    for (const Case& c : cases) {
        auto* w = Make<CActionItemGetWindow>(kItemGetWindowActionId);
        ASSERT_NE(w, nullptr);
        w->Open(c.item, 100, 200, 300);
        EXPECT_EQ(w->m_count, c.count) << c.item;
        // The next pass creates its window under the same action id, so this one is ended first.
        w->DestroyNow();
    }
}

TEST_F(ItemWindows, AHeldItemNameFindsItsItemByTheUpperCasedWeaponRecordKey) {
    items->Item(40, "ナックル", "手", "KNUCKLE");
    // The key has 17 letters, A to Q, yet the 15 letters a to o find it below, so only the first
    // 15 take part in the match.
    items->Item(41, "長い名前", "手", "ABCDEFGHIJKLMNOPQ");  // longer than the key
    struct Case {
        const char* name;
        uint16_t want;
    };
    // The searched name is cut at 15 characters as well, so the trailing XYZ makes no difference.
    // Within that length the whole key must match: "knuckles" has one letter more than KNUCKLE and
    // finds nothing. Empty and null names give kItemIdNone.
    const Case cases[] = {{"knuckle", 40},          {"KnUcKlE", 40},   {"abcdefghijklmno", 41},
                          {"abcdefghijklmnoXYZ", 41}, {"knuckles", kItemIdNone}, {"", kItemIdNone},
                          {nullptr, kItemIdNone}};
    for (const Case& c : cases) EXPECT_EQ(FindItemByName(c.name), c.want) << (c.name != nullptr ? c.name : "null");
}

TEST_F(ItemWindows, CaptionsTakeTheNameAtTheirFirstPlaceholderOnly) {
    auto* w = Make<CActionItemGetWindow>(kItemGetWindowActionId);
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* caption;
        const char* shown;
    };
    // Only %s is replaced. In "%d%n%s" the first two conversions come out unchanged, so a caption
    // cannot make the window read arguments that were never passed. A caption without %s is shown
    // as it is, and a null caption leaves just the item name.
    const Case cases[] = {
        {"%sが直った", "木刀が直った"},
        {"%s", "木刀"},
        {"%d%n%s", "%d%n木刀"},  // any other conversion is plain text
        {"弾を補充した", "弾を補充した"},
        {nullptr, "木刀"},
    };
    for (const Case& c : cases) {
        // The same window is reopened for each case, so this also shows that a new caption fully
        // replaces the previous text.
        w->OpenWithCaption(kSword, c.caption);
        EXPECT_STREQ(w->m_text, c.shown) << (c.caption != nullptr ? c.caption : "(null)");
    }
    EXPECT_EQ(CountItemHeld(kSword), 0) << "the window never gives the item";
}

TEST_F(ItemWindows, AClosedGetWindowRemovesItselfAfterItsAnimation) {
    auto* w = Make<CActionItemGetWindow>(kItemGetWindowActionId);
    ASSERT_NE(w, nullptr);
    w->Open(kBread, 1, 0, 0);
    manager->RunFrame();
    EXPECT_TRUE(w->IsLayoutReady());
    w->Close();
    // Close only starts the closing animation. The two extra frames leave room for the removal
    // itself, and the check then goes by id because w may be gone.
    for (int32_t i = 0; i < CActionItemGetWindow::kClosingFrames + 2; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kItemGetWindowActionId), nullptr);
}

TEST_F(ItemWindows, ANameRequestWaitsForTheItemActionAndIsTakenUpOnce) {
    // No item action exists yet, so the name and its four values are parked instead of shown.
    RequestItemWindowText("KNUCKLE", 0xFFFF, 1, 2, 3);
    EXPECT_NE(g_ItemStateWord & kItemStateRequestPending, 0u);
    EXPECT_STREQ(PendingItemWindowRequest.name, "KNUCKLE");
    // Also called before there is an action: mask 0x1000 has to be remembered, and turns up later
    // as icon 2.
    ShowHeldItemIcon(0x1000);
    auto* item = Make<CActionItem>(kItemActionId);
    ASSERT_NE(item, nullptr);
    // By the end of this update the action holds both the parked text and the remembered icon, and
    // the state word is back to zero, so the request cannot be taken twice.
    item->Update();
    EXPECT_STREQ(item->m_shown.name, "KNUCKLE");
    EXPECT_EQ(item->m_shown.values[0], 0xFFFF);
    EXPECT_EQ(item->m_shown.values[3], 3);
    EXPECT_EQ(item->m_heldIcon, 2) << "the remembered held mask";
    EXPECT_EQ(g_ItemStateWord, 0u);
    EXPECT_STREQ(PendingItemWindowRequest.name, "") << "the parked record is reset";
    EXPECT_EQ(PendingItemWindowRequest.values[0], 0);
    // With an action alive the request skips the parking: the name shows without another Update
    // and no pending flag stays behind.
    RequestItemWindowText("PIPE", 0, 0, 0, 0);
    EXPECT_STREQ(item->m_shown.name, "PIPE") << "a live action shows at once";
    EXPECT_EQ(g_ItemStateWord, 0u);
}

TEST_F(ItemWindows, HeldMasksPickTheirIconsAndSwitchingHandsShowsIt) {
    struct Case {
        int32_t mask, icon;
    };
    // Each direction bit has its own icon, and a mask of 0 falls back to icon 3, the same as
    // 0x2000.
    const Case cases[] = {{0x4000, 1}, {0x8000, 0}, {0x1000, 2}, {0x2000, 3}, {0, 3}};
    auto* item = Make<CActionItem>(kItemActionId);
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases) {
        ShowHeldItemIcon(c.mask);
        EXPECT_EQ(item->m_heldIcon, c.icon) << c.mask;
    }
    InventoryEntry* e = AddInventoryItem(kInventoryBag, 0, kSword, 0, 0, 1, 4);
    g_pSaveData->SetEquipSlot(0, e, 0);
    // The last case left icon 3, so reading 1 afterwards proves that the switch itself updated the
    // live item action.
    g_pSaveData->SwitchHeld(kHeldSlot0);
    EXPECT_EQ(item->m_heldIcon, 1);
    item->SetDirectionStyle(0x8000);
    // 0x2000 is a valid held mask but not a style key, so the call is ignored and the earlier
    // 0x8000 stays.
    item->SetDirectionStyle(0x2000);
    EXPECT_EQ(item->m_directionStyle, 0x8000) << "only the three style keys";
}

TEST_F(ItemWindows, RemovingAnItemRaisesTheIconsChangedFlags) {
    auto* item = Make<CActionItem>(kItemActionId);
    auto* bag = Make<CActionItemWindow>(kItemWindowActionId);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(bag, nullptr);
    InventoryEntry* e = AddInventoryItem(kInventoryBag, 3, kBread, 0, 0, 2, 4);
    // The flags are fields of the two actions, so both must be alive before the removal. Each has
    // its own flag, and one removal raises both.
    EXPECT_TRUE(RemoveInventoryItem(e, 0, 0));
    EXPECT_EQ(item->m_iconsChanged, 1);
    EXPECT_EQ(bag->iconsChanged, 1);
}

TEST_F(ItemWindows, TheBagWindowFocusesMovesAndLeavesThroughItsEdges) {
    auto* w = Make<CActionItemWindow>(kItemWindowActionId);
    ASSERT_NE(w, nullptr);
    w->SetMode(0);
    EXPECT_STREQ(w->layoutName, "pjs_pause_item");
    EXPECT_EQ(w->shownRootObjects, 0x9u);
    InventoryEntry* sword = AddInventoryItem(kInventoryBag, 7, kSword, 0, 0, 1, 4);
    // Slot 8 lies at row 1, column 3. An empty slot still has a record, which FocusCell treats
    // differently from a null pointer.
    InventoryEntry* empty = GetInventorySlot(kInventoryBag, 8, 4);
    // Rows are five cells wide, so column 2 of row 1 is 1 * 5 + 2 = 7, the bag index the sword was
    // put in. The third argument decides the mode: an item record, an empty record or none.
    w->FocusCell(2, 1, sword);
    EXPECT_EQ(w->state, CActionItemWindow::kStateFocused);
    EXPECT_EQ(w->modeFlags, CActionItemWindow::kModeItemCell);
    EXPECT_EQ(w->heldBagIndex, 7);
    EXPECT_EQ(w->GetCursorRecord(), sword) << "cell 7 = row 1, column 2";
    w->FocusCell(3, 1, empty);
    EXPECT_EQ(w->modeFlags, CActionItemWindow::kModeEmptyCell);
    w->FocusCell(3, 1, nullptr);
    EXPECT_EQ(w->modeFlags, 0u);
    // Works back from the record to its cell: index 7 gives row 7 / 5 = 1 and column 7 % 5 = 2,
    // moving the cursor off column 3.
    w->SelectHeld(sword);
    EXPECT_EQ(w->column, 2);
    EXPECT_EQ(w->row, 1);

    struct Case {
        int32_t startColumn, dx, dy;
        uint32_t exit;
        int32_t column, row;
    };
    // A step past column 0 or 4 leaves the cursor where it was, raises the matching exit flag and
    // drops the focus. Steps inside the grid keep the focus and raise nothing.
    const Case cases[] = {
        {2, 1, 0, 0, 3, 1}, {0, -1, 0, CActionItemWindow::kExitLeft, 0, 1},
        {4, 1, 0, CActionItemWindow::kExitRight, 4, 1}, {2, 0, 1, 0, 2, 2},
    };
    for (const Case& c : cases) {
        w->FocusCell(c.startColumn, 1, nullptr);
        // Cleared by hand so that an exit raised in one case is not read as the result of the
        // next.
        w->exitFlags = 0;
        w->Move(c.dx, c.dy);
        EXPECT_EQ(w->exitFlags, c.exit) << c.startColumn << " " << c.dx;
        EXPECT_EQ(w->focus, c.exit == 0 ? 1 : 0);
        EXPECT_EQ(w->column, c.column);
        EXPECT_EQ(w->row, c.row);
    }
    EXPECT_EQ((w->modeFlags & CActionItemWindow::kModeRearrangeHeld), 0u) << "exit flags are their own word";
}

TEST_F(ItemWindows, ConfirmPicksAnEquippableItemThenEquipsItWhereItFits) {
    auto* w = Make<CActionItemWindow>(kItemWindowActionId);
    ASSERT_NE(w, nullptr);
    InventoryEntry* ring = AddInventoryItem(kInventoryBag, 0, kRing, 0, 0, 1, 4);
    AddInventoryItem(kInventoryBag, 1, kBread, 0, 0, 1, 4);
    // The null record leaves the mode at 0, so Confirm has to judge the item under the cursor,
    // here the bread in cell 1.
    w->FocusCell(1, 0, nullptr);
    w->Confirm();
    EXPECT_EQ(w->modeFlags, 0u) << "bread is not equippable";
    w->FocusCell(0, 0, nullptr);
    w->Confirm();
    EXPECT_EQ(w->modeFlags, CActionItemWindow::kModeEquipPick);
    EXPECT_EQ(w->held, ring);
    // Cancel leaves the picking mode, so the next part starts from mode 0 again.
    w->Cancel();
    EXPECT_EQ(w->modeFlags, 0u);

    // The page picked an empty slot (its number in the target slot): into a weapon slot the ring does not
    // fit; into accessory slot 4 it does.
    g_pSaveData->ClearEquipSlot(4, 4);
    // The cursor stays on the ring in cell 0 while the record passed is the empty equip slot, so
    // Confirm knows both the item and that it is to be worn.
    w->FocusCell(0, 0, GetInventorySlot(kInventoryEquip, 4, 4));
    w->targetSlot = 0;
    // The refusal must leave the choice standing: the second Confirm works after changing only
    // targetSlot, without another FocusCell.
    w->Confirm();
    EXPECT_EQ(w->exchangeDone, 0);
    w->targetSlot = 4;
    w->Confirm();
    EXPECT_EQ(w->exchangeDone, 1);
    EXPECT_EQ(w->iconMoveFrom, 4) << "the slot the item went to";
    EXPECT_EQ(w->iconMoveTo, -1) << "it was worn nowhere else";
    EXPECT_EQ(w->iconsChanged, 1);
    // The slot refers to the very record in the bag, not to a copy of it.
    EXPECT_EQ(g_pSaveData->GetProtagonistEquip(4, 0), ring);
    w->ShowItemPreview(kSword);
    auto* preview = dynamic_cast<CActionEquipCheck*>(GetActionById(kEquipCheckActionId));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_item, kSword);
    w->ShowItemPreview(kRing);
    EXPECT_EQ(GetActionById(kEquipCheckActionId), preview) << "one preview, re-aimed";
    EXPECT_EQ(preview->m_item, kRing);
}

TEST_F(ItemWindows, TheExchangeWindowOpensOnceUnderTheRootAndHidesTheTalkWhileOpen) {
    // The talk has to exist before the exchange window opens, since the window both hides it and
    // takes from it the reason to stop the world.
    auto* talk = Make<CActionMessage>(kMessageActionId);
    ASSERT_NE(talk, nullptr);
    OpenItemExchangeWindow();
    auto* w = dynamic_cast<CActionItemExchangeWindow*>(GetActionById(kItemExchangeActionId));
    ASSERT_NE(w, nullptr);
    OpenItemExchangeWindow();
    // The same command hides and shows the talk, so its count is 1 while the window is open and 2
    // once it has closed.
    EXPECT_EQ(talk->m_commandCounts[eMessageHide], 1) << "hidden once: a second request finds the open window";
    manager->RunFrame();
    EXPECT_EQ(manager->m_gameSpeed, 0u) << "opened from a talk, the window holds the world";
    EXPECT_EQ(w->GetState(), CActionItemExchangeWindow::kOpen);
    EXPECT_EQ(w->IsClosed(), 0);
    w->ForwardInput(0, nullptr, 0);
    for (int32_t i = 0; i < CActionItemExchangeWindow::kClosingFrames + 2; ++i) manager->RunFrame();
    EXPECT_EQ(talk->m_commandCounts[eMessageHide], 2) << "shown again as it closes";
    EXPECT_EQ(GetActionById(kItemExchangeActionId), nullptr);
    // The window is already gone here. One more frame runs before the game speed is read as 1
    // again.
    manager->RunFrame();
    EXPECT_EQ(manager->m_gameSpeed, 1u) << "and lets it go when it closes";
}

TEST_F(ItemWindows, TheExchangeWindowIsAPauseWindowWithFourAttachedSlots) {
    auto* w = Make<CActionItemExchangeWindow>(kItemExchangeActionId);
    ASSERT_NE(w, nullptr);
    // The calls go through the interface while the results are read from the window, showing that
    // both views work on one state.
    CPauseWindowInterface* pw = w;
    EXPECT_EQ(w->GetMode(), CPauseWindowInterface::kModeReset);
    pw->Initialise(1, 7);
    EXPECT_EQ(w->GetMode(), 1);
    EXPECT_EQ(w->GetParameter(), 7);
    pw->ResetMode();
    EXPECT_EQ(w->GetMode(), CPauseWindowInterface::kModeReset);
    EXPECT_EQ(w->GetParameter(), 0);
    // Plain ints serve as windows because the slots only keep addresses and hand them back. The
    // fifth is there to be refused.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    EXPECT_EQ(pw->AddWindow(&a), 0);
    EXPECT_EQ(pw->AddWindow(&b), 1);
    EXPECT_EQ(pw->AddWindow(&c), 2);
    EXPECT_EQ(pw->AddWindow(&d), 3);
    EXPECT_EQ(pw->AddWindow(&e), -1);
    EXPECT_EQ(pw->GetWindow(3), &d) << "a refused add changes nothing";
    pw->RemoveWindow(1);
    // Removing an already empty slot, or a slot number out of range such as 9, does nothing.
    pw->RemoveWindow(1);
    pw->RemoveWindow(9);
    EXPECT_EQ(pw->GetWindow(1), nullptr);
    EXPECT_EQ(pw->AddWindow(&e), 1) << "the lowest free slot";
    EXPECT_EQ(pw->GetWindow(4), nullptr);
    // As a home-menu window it opens on Setup and closes on input 0.
    w->Setup(0);
    manager->RunFrame();
    EXPECT_EQ(w->IsClosed(), 0);
}

}  // namespace item_windows_test
}  // namespace
