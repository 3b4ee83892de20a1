/*
 * Drives the goods shop window from end to end: each test writes a shop file to the test data
 * folder, opens the window through the conversation, feeds it pad input frame by frame and checks
 * the result. The fixture's save, pads, item texts and recording font are shared state, so a test
 * sets bag, money and texts before it opens the window, and writes the file first. Control runs
 * from the list to a yes/no question and then to payment, a meal or closing. The conversation owns
 * the window and deletes it at the end, so late checks read the conversation or the save. Some
 * tests write counts, cursor or state straight into the window to reach a case without the input
 * leading there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/mission/mission_flags.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/achievements.h"
#include "src/save_data/system_data.h"
#include "src/fighter/fighter.h"
#include "src/hud/gauge.h"
#include "tests/support/fighter_slots.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/msg_shop_file_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using msg_test::ShopSpec;
using zelk_test::ShopGoodsSpec;
namespace ps = plat::store;

// The file that OpenShop(0, 1) loads. Restaurant and reward shops are opened with other kinds and
// read other paths, so their tests write those files themselves.
constexpr char kShopPath[] = "data/wdr_en/shop/shop0001.bin";

// Stock, sold counter and flag keep the spec's defaults; WithStock and WithFlag wrap the result to
// set them, as in WithStock(Goods(201, 1), 5, 7).
ShopGoodsSpec Goods(uint16_t item, uint32_t price, std::string description = {}) {
    ShopGoodsSpec g;
    g.item = item;
    g.price = price;
    g.description = std::move(description);
    return g;
}
// soldCounter is an index into the scenario counters, not an amount. What can still be bought is
// the stock less that counter's value: stock 5 with a counter of 3 leaves 2. A stock of 0 sets no
// limit.
ShopGoodsSpec WithStock(ShopGoodsSpec g, uint16_t stock, uint16_t soldCounter) {
    g.stock = stock;
    g.soldCounter = soldCounter;
    return g;
}
// A record whose flag is clear is left out of the list. Group 0xFFFF names no flag: the record is
// listed regardless, and in a reward shop the bit then carries the reward's code.
ShopGoodsSpec WithFlag(ShopGoodsSpec g, uint16_t group, uint16_t bit) {
    g.flagGroup = group;
    g.flagBit = bit;
    return g;
}

// The tests compare the window's state with plain numbers: 5 is browsing the list, 8 the yes/no
// question, 9 the money roll, 10 leaving, 11 the eating scene and 12 a single text before closing.
// RunToState(-1) waits until the window is gone.
class ShopWindowTest : public msg_test::ShopWorld {
protected:
    // Opens shop 1 of kind 0 from the goods and runs it into its list.
    CMsgShopBase* OpenShopList(const zelk_test::ShopGoodsFileSpec& spec) {
        // The file has to exist before OpenShop, since the window loads it during the frames that
        // RunToState runs.
        WriteData(kShopPath, zelk_test::write_shop_goods_file(spec));
        CMsgShopBase* w = conversation->OpenShop(0, 1);
        // EXPECT and not ASSERT, because googletest's ASSERT macros only work in functions
        // returning void. Callers therefore check the returned pointer themselves before using it.
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(RunToState(5));
        return w;
    }
    // Holds the buttons for n frames (pressed on the first).
    void Hold(uint32_t mask, int32_t n) {
        // Only the first frame carries the pressed bit; later ones have held and previous set,
        // which the window reads as a repeat. Without that split each frame would count as a new
        // press, and a press wraps the cursor where a hold stops it.
        for (int32_t i = 0; i < n; ++i) {
            pads[0].held = mask;
            pads[0].pressed = i == 0 ? mask : 0;
            ShopFrame();
            pads[0].previous = mask;
        }
        // One frame with nothing held ends the repeat, so the next button counts as a fresh press.
        pads[0].held = pads[0].pressed = 0;
        ShopFrame();
        pads[0].previous = 0;
    }
    // Looks only at the first m_shopItemCount entries, the ones that belong to the current record
    // of items.
    bool Recorded(uint16_t item) const {
        for (int32_t i = 0; i < conversation->m_shopItemCount; ++i)
            if (conversation->m_shopItems[i] == item) return true;
        return false;
    }
};

TEST_F(ShopWindowTest, APurchaseChangesMoneyAndBagAndSurvivesASaveAndLoad) {
    ps::control().reset();
    // The store gets the test's own folder before init, so the slot written below lands in the
    // temporary directory.
    ps::control().set_folder(dir.path());
    ps::init();
    CSystemData system;
    CSystemData* savedSystem = g_pSystemData;
    // The save code reaches the system data through this global. It points at a local object for
    // the length of the test and is put back before that object goes out of scope.
    g_pSystemData = &system;
    NameItem(100, "Potion");
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(100, 300, "heals")}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->rowCount, 3);  // leave, the potion, checkout
    CursorTo(1);
    EXPECT_STREQ(w->message, "heals");
    ShopFrame(kShopPadRight);  // one unit
    EXPECT_EQ(w->rows[1].count, 1);
    EXPECT_EQ(w->totalPrice, 300);
    ConfirmShop();  // an affordable item jumps to the checkout row
    EXPECT_EQ(w->cursor, 2);
    EXPECT_EQ(w->state, 5);
    ConfirmShop();
    ASSERT_EQ(w->state, 8);
    EXPECT_EQ(w->choice, 0);  // the question starts on no
    ShopFrame(kShopPadLeft);
    EXPECT_EQ(w->choice, 1);
    ConfirmShop();
    EXPECT_EQ(w->state, 9);  // paid at once: the money roll
    EXPECT_EQ(Money(), 10000 - 300);
    EXPECT_EQ(Bag(0)->item, 100);
    EXPECT_EQ(conversation->m_shopState, 1);
    EXPECT_TRUE(Recorded(100));
    EXPECT_EQ(conversation->lastTotal, 300);
    // From here on w is dangling; the rest of the test uses only the save.
    EXPECT_TRUE(RunToState(-1));  // the window closes and is deleted by the conversation

    ASSERT_EQ(save.WriteSlot(0, 3), 0);
    CSaveData loaded;
    // A second, reset save object does the loading, so the money of 9700 and item 100 can only
    // have come from the written slot and not from the save the purchase changed.
    loaded.ResetGameData();
    ASSERT_EQ(loaded.LoadSlot(0, 0, 3), 0);
    EXPECT_EQ(loaded.GetCounter(0), 10000 - 300);
    EXPECT_EQ(loaded.GetInventoryEntry(kInventoryBag, 0, 0, 4)->item, 100);
    g_pSystemData = savedSystem;
    ps::shutdown();
    ps::control().reset();
}

// Each case leaves one limit as the deciding one: 3 free slots less 2 units chosen in the other
// row leave 1; stock 5 less 3 sold leaves 2; a held item of the kind list allows 0 and is reported
// through the owned output.
TEST_F(ShopWindowTest, BagRoomStockAndOwnershipLimitTheCount) {
    struct Case {
        const char* what;
        int32_t freeSlots;
        int16_t chosenElsewhere;
        uint16_t stock, sold;
        bool kindListOwned;
        int32_t want;
        int32_t wantOwned;
    };
    const Case cases[] = {
        {"3 free, 2 chosen in another row", 3, 2, 0, 0, false, 1, 0},
        {"stock 5, 3 sold", 20, 0, 5, 3, false, 2, 0},
        {"item-kind list item already held", 20, 0, 0, 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one save, so the bag is emptied first; otherwise the filler and free
        // slots of the previous case would carry over into this one.
        for (uint32_t s = 0; s < 20; ++s) *Bag(s) = InventoryEntry{};
        *save.GetInventoryEntry(kInventoryKindList, 0, 0, 4) = InventoryEntry{};
        LeaveBagFree(c.freeSlots);
        SetItemText(201, 16, c.kindListOwned ? "V" : "");
        if (c.kindListOwned) save.AddInventoryItem(3, 0, 201, 0xFFFF, 0xFFFF, 1, 4);
        // Counter 7 is the one the goods record names in WithStock below; the two numbers have to
        // agree.
        CScenarioState::s_counters[7] = int16_t(c.sold);
        CMsgShopBase* w = OpenShopList(ShopSpec(
            0, {Goods(200, 1), WithStock(Goods(201, 1), c.stock, 7)}));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->rowCount, 4);
        w->rows[1].count = c.chosenElsewhere;
        // The count above was written without going through the input handling, so the window's
        // sums are rebuilt by hand before the limit is asked for.
        w->RebuildTotals();
        int32_t stock = 0, owned = 0, unusable = 0;
        EXPECT_EQ(w->GetMaxQuantity(&w->rows[2], 0, &stock, &owned, &unusable), c.want);
        EXPECT_EQ(owned, c.wantOwned);
        conversation->CloseShop();
    }
}

TEST_F(ShopWindowTest, ARecordSoldOutOrBehindAClearFlagIsNotListedAndNothingListedEndsWithTextNine) {
    // Matches the second record's stock of 4 on counter 3, which makes it sold out. The first
    // record depends on flag 0/5, which is clear, so neither is listed.
    CScenarioState::s_counters[3] = 4;
    CMsgShopBase* w = nullptr;
    // OpenShopList is no use here: it expects the list state 5, and an empty shop goes to the text
    // state 12 instead.
    WriteData(kShopPath, zelk_test::write_shop_goods_file(
                             ShopSpec(0, {WithFlag(Goods(300, 0), 0, 5),
                                          WithStock(Goods(301, 0), 4, 3)})));
    w = conversation->OpenShop(0, 1);
    ASSERT_TRUE(RunToState(12));
    EXPECT_STREQ(w->message, "SOLD_OUT");
    EXPECT_NE(w->secondMessage, nullptr);  // the protagonist's name
    ConfirmShop();
    EXPECT_TRUE(RunToState(-1));
    // The conversation's result tells the outcomes apart: 3 after a shop with nothing to list, 1
    // after a purchase.
    EXPECT_EQ(conversation->m_shopState, 3);
}

TEST_F(ShopWindowTest, ABuyShopOpenedWithAFullBagOnlySaysSoUnlessItSellsValuables) {
    SetItemText(311, 16, "V");  // a valuable goes to the item-kind list, not the bag
    LeaveBagFree(0);
    struct Case {
        uint16_t item;
        int32_t wantState;
    };
    for (const Case& c : {Case{310, 12}, Case{311, 5}}) {
        SCOPED_TRACE(c.item);
        WriteData(kShopPath, zelk_test::write_shop_goods_file(ShopSpec(0, {Goods(c.item, 10)})));
        CMsgShopBase* w = conversation->OpenShop(0, 1);
        ASSERT_TRUE(RunToState(c.wantState));
        if (c.wantState == 12) {
            EXPECT_STREQ(w->message, "BAG_FULL");
            EXPECT_EQ(w->messageColour, int32_t(GetUiColor(6)));
        }
        conversation->CloseShop();
    }
}

TEST_F(ShopWindowTest, TheDetailFollowsTheCursorAndFoodRowsSignDishesHadBefore) {
    // Stands in for the record of meals eaten: only dish 991 counts as had before, so exactly one
    // of the two rows should get the sign.
    g_ShopEatingSceneOps.isDishEaten = [](uint16_t item) -> int32_t { return item == 991 ? 1 : 0; };
    SetItemText(990, 25, "手");  // a hand item: the layout's other detail view
    // Kind 7: a food shop with leave and checkout rows.
    WriteData("data/wdr_en/shop/restaurant0001.bin",
              zelk_test::write_shop_goods_file(ShopSpec(7, {Goods(990, 10), Goods(991, 10)}, 1)));
    CMsgShopBase* w = conversation->OpenShop(1, 1);
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 4);
    CActionShop* layout = Layout();
    ASSERT_NE(layout, nullptr);
    // Item 990 sits in row 1 and has detail kind 1 because of its hand text; item 991 in row 2 has
    // kind 0. Cursor 0 must thus give 1 and cursor 3 give 0, although neither of those rows holds
    // goods.
    struct Case {
        int32_t cursor;
        int32_t wantDetailKind;  // of the row the detail shows
    };
    // The leave row shows the first goods row, the checkout row the last one.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
        CursorTo(c.cursor);
        EXPECT_EQ(layout->GetDetailKind(), c.wantDetailKind) << c.cursor;
    }
    EXPECT_EQ(w->rows[2].eatenBefore, 1);
    EXPECT_EQ(layout->GetRowSign(2), 1);
    EXPECT_EQ(layout->GetRowSign(1), 0);
    EXPECT_EQ(layout->GetRowSign(5), 0);  // past the last row
}

TEST_F(ShopWindowTest, TheCursorWrapsOnPressStopsWhenHeldAndPagesAfterThreeSeconds) {
    std::vector<ShopGoodsSpec> goods;
    for (uint16_t i = 0; i < 40; ++i) goods.push_back(Goods(uint16_t(400 + i), 1));
    CMsgShopBase* w = OpenShopList(ShopSpec(0, goods));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->rowCount, 42);
    // Nothing pressed: the cursor lands on row 0 half a second after the list opens.
    for (int32_t i = 0; i < 40 && w->cursor == -1; ++i) ShopFrame();
    EXPECT_EQ(w->cursor, 0);
    ShopFrame(kShopPadUp);
    EXPECT_EQ(w->cursor, 41);  // a press wraps
    // The last row sits at the bottom of the view: the first visible row is 41 less the visible
    // rows, plus one.
    EXPECT_EQ(w->firstVisible, 41 - kShopVisibleRows + 1);
    ShopFrame(kShopPadDown);
    EXPECT_EQ(w->cursor, 0);
    w->cursor = 3;
    // From row 3 the press and its repeats reach row 0 well within 60 frames. A repeat that
    // wrapped would carry the cursor on to row 41.
    Hold(kShopPadUp, 60);
    EXPECT_EQ(w->cursor, 0);  // holding stops at the first row
    w->cursor = 41;
    // One past 3 x 60, so the hold already counts as longer than three seconds and the next repeat
    // pages instead of stepping.
    w->holdTimer = 3.0f * 60.0f + 1.0f;
    // The first frame is a press (one row); held repeats after it move a page.
    pads[0].held = pads[0].pressed = kShopPadUp;
    ShopFrame();
    // Clearing pressed and setting previous turns the frames that follow into a hold, as Hold
    // does. Thirty of them give exactly one repeat, from row 40 up by one page.
    pads[0].pressed = 0;
    pads[0].previous = kShopPadUp;
    EXPECT_EQ(w->cursor, 40);
    for (int32_t i = 0; i < 30; ++i) ShopFrame();
    EXPECT_EQ(w->cursor, 40 - kShopVisibleRows);
    pads[0].held = 0;
}

// The price is 100, so 10000 can pay for it and 10 cannot. The state stays 5 in all three cases;
// the count and the message show which path was taken.
TEST_F(ShopWindowTest, ConfirmingWithNothingChosenTakesOneUnitAndARefusalGivesItBackWithoutQuantity) {
    struct Case {
        uint32_t shopKind;  // 0: quantity mode; 22: leave row only, no quantity
        int32_t money;
        int32_t wantState;
        int16_t wantCount;
        const char* wantMessage;
    };
    const Case cases[] = {
        {0, 10000, 5, 1, "CHECKOUT_DESC"},  // moved to the checkout row
        {0, 10, 5, 0, "NO_MONEY"},          // the unit is refused before it is taken
        {22, 10, 5, 0, nullptr},            // no price: nothing chosen stays, and the row is cleared again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shopKind);
        SetMoney(c.money);
        CMsgShopBase* w = OpenShopList(ShopSpec(c.shopKind, {Goods(500, 100)}));
        ASSERT_NE(w, nullptr);
        CursorTo(1);
        ConfirmShop();
        EXPECT_EQ(w->state, c.wantState);
        EXPECT_EQ(w->rows[1].count, c.wantCount);
        // A null wantMessage means the text is not checked for that case.
        if (c.wantMessage != nullptr) {
            ASSERT_NE(w->message, nullptr);
            EXPECT_STREQ(w->message, c.wantMessage);
        }
        conversation->CloseShop();
    }
}

TEST_F(ShopWindowTest, TheQuestionStartsOnNoAndCancelOnYesMovesToNoBeforeDeclining) {
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(600, 10, "D")}));
    ASSERT_NE(w, nullptr);
    CursorTo(1);
    ConfirmShop();
    ConfirmShop();
    ASSERT_EQ(w->state, 8);
    ShopFrame(kShopPadLeft);
    ASSERT_EQ(w->choice, 1);
    // Two steps: the first cancel only moves the answer from yes to no and stays in the question,
    // the second declines. One cancel is enough when the answer is already no.
    CancelShop();
    EXPECT_EQ(w->choice, 0);
    EXPECT_EQ(w->state, 8);
    CancelShop();
    EXPECT_EQ(w->state, 5);
    EXPECT_EQ(w->rows[1].count, 1);  // quantity mode keeps the choice
    EXPECT_EQ(Money(), 10000);
}

TEST_F(ShopWindowTest, APaidNowShopRollsTheMoneyAndAFreePricedShopDoesNot) {
    // Kind 34 is priced and free: nothing is paid, so there is no money roll.
    struct Case {
        uint32_t shopKind;
        int32_t wantState;
        int32_t wantMoney;
    };
    for (const Case& c : {Case{0, 9, 10000 - 50}, Case{34, 10, 10000}}) {
        SCOPED_TRACE(c.shopKind);
        SetMoney(10000);
        CMsgShopBase* w = OpenShopList(ShopSpec(c.shopKind, {Goods(700, 50)}));
        ASSERT_NE(w, nullptr);
        CursorTo(1);
        ConfirmShop();  // one unit, then the checkout row
        // If the first confirm only moved the cursor to the checkout row, the state is still 5 and
        // a second confirm is needed to open the question.
        if (w->state == 5) ConfirmShop();
        ASSERT_EQ(w->state, 8);
        w->choice = 1;
        ConfirmShop();
        EXPECT_EQ(w->state, c.wantState);
        EXPECT_EQ(Money(), c.wantMoney);
        conversation->CloseShop();
    }
}

TEST_F(ShopWindowTest, TotalsClampAtTheCounterCapAndDeferredPaymentWritesTheTotal) {
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(800, 1)}));
    ASSERT_NE(w, nullptr);
    w->totalPrice = 999999990;
    // 999999990 + 5 x 3 would be 1000000005, which is held at 999999999.
    w->AddToTotal(5, 3);
    EXPECT_EQ(w->totalPrice, 999999999);
    conversation->CloseShop();

    // Kind 8 defers payment: the total goes into parameter text 0 and no money is taken.
    SetMoney(5000);
    w = OpenShopList(ShopSpec(8, {Goods(801, 1200)}));
    ASSERT_NE(w, nullptr);
    CursorTo(1);
    ConfirmShop();
    if (w->state == 5) ConfirmShop();
    ASSERT_EQ(w->state, 8);
    w->choice = 1;
    ConfirmShop();
    EXPECT_EQ(Money(), 5000);
    // Only a digit of the total is looked for in the text, so this does not depend on how the
    // number is laid out; the exact amount is checked through lastTotal.
    EXPECT_NE(std::string(conversation->paramTexts[0]).find("1"), std::string::npos);
    EXPECT_EQ(conversation->lastTotal, 1200);
}

// The order numbers run from 1 without gaps in the order the rows were first chosen, and 0 means
// not chosen. Taking row 1 back to zero closes the gap: 1, 2, 3 becomes 0, 1, 2.
TEST_F(ShopWindowTest, ARowThatDropsToZeroGivesUpItsOrder) {
    std::vector<ShopGoodsSpec> goods;
    for (uint16_t i = 0; i < 3; ++i) goods.push_back(Goods(uint16_t(810 + i), 1));
    CMsgShopBase* w = OpenShopList(ShopSpec(0, goods));
    ASSERT_NE(w, nullptr);
    for (int32_t row : {1, 2, 3}) {
        CursorTo(row);
        ShopFrame(kShopPadRight);
    }
    EXPECT_EQ(w->rows[1].order, 1);
    EXPECT_EQ(w->rows[2].order, 2);
    EXPECT_EQ(w->rows[3].order, 3);
    // A second unit, and one taken back, keep a row's place: its items are recorded by it.
    CursorTo(2);
    ShopFrame(kShopPadRight);
    // A frame without buttons separates the two presses.
    ShopFrame();
    ShopFrame(kShopPadLeft);
    EXPECT_EQ(w->rows[2].count, 1);
    EXPECT_EQ(w->rows[2].order, 2);
    CursorTo(1);
    ShopFrame(kShopPadLeft);
    EXPECT_EQ(w->rows[1].order, 0);
    EXPECT_EQ(w->rows[2].order, 1);
    EXPECT_EQ(w->rows[3].order, 2);
}

TEST_F(ShopWindowTest, CancelGoesToTheLeaveRowFirstThenLeavesAndRestoresTheMenuMode) {
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(900, 1)}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->menuModeOn, 1);
    CursorTo(1);
    CancelShop();
    EXPECT_EQ(w->cursor, 0);
    EXPECT_STREQ(w->message, "LEAVE_DESC");
    CancelShop();
    EXPECT_EQ(w->state, 10);
    EXPECT_TRUE(RunToState(-1));
    EXPECT_EQ(conversation->shopFiles[0], nullptr);  // the files go with the window
}

TEST_F(ShopWindowTest, AFileThatFailsToLoadEndsTheWindowWithoutOpeningTheList) {
    // The image is built as a valid kind 0 file, and then its first big-endian word, the kind, is
    // overwritten with 35. The load fails on the kind alone, not on a malformed file.
    std::vector<uint8_t> bytes = zelk_test::write_shop_goods_file(ShopSpec(0, {Goods(1, 0)}));
    zelk_test::put_shop_be32(bytes, 0, 35);  // no such shop kind
    WriteData(kShopPath, bytes);
    conversation->OpenShop(0, 1);
    // The pointer from OpenShop is not kept, since the window is deleted while this runs.
    EXPECT_TRUE(RunToState(-1));
    EXPECT_EQ(Layout(), nullptr);
}

TEST_F(ShopWindowTest, AScriptReplacesAHeaderTextBesideTheImage) {
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(950, 1)}));
    ASSERT_NE(w, nullptr);
    static const char kOutside[] = "REPLACED";
    w->SetHeaderText(0, kOutside);  // a text far outside the file image
    w->SetHeaderText(1, nullptr);
    auto* shop = dynamic_cast<CMsgShop*>(w);
    ASSERT_NE(shop, nullptr);
    // Header text n is read at byte offset 16 + 4n: index 0 at 16, index 1 at 20. Offset 24 is
    // index 2, which was not replaced and still gives the file's text; a null replacement reads
    // back as null.
    EXPECT_STREQ(shop->HeaderText(16), "REPLACED");
    EXPECT_EQ(shop->HeaderText(20), nullptr);
    EXPECT_STREQ(shop->HeaderText(24), "CHECKOUT");
}

// The counter goes from 3 to 6 and then to 9 as three units are transferred each time. Only the
// first transfer may unlock the trophy; the second, starting above the threshold, must not do so
// again.
TEST_F(ShopWindowTest, ProtagonistTwoBuyingXItemsUnlocksTrophy42Once) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"A"}});
    d.namedFlags.assign(8, {0, 0});
    d.counters = {{"C_X", 0, 100}};
    d.namedCounters.assign(30, {0, 0});
    std::vector<uint8_t> state = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(state.data(), uint32_t(state.size())), nullptr);
    ProtagonistStandIn = 2;
    // The letter X among the item's letters is what makes it count; the A beside it shows that the
    // letter need not stand alone.
    SetItemText(960, 17, "AX");
    CScenarioState::SetCounter(0, 3);
    g_UnlockedTrophies = 0;
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(960, 1)}));
    ASSERT_NE(w, nullptr);
    // The count is set and TransferItems called directly, so neither the question nor the payment
    // takes part.
    w->rows[1].count = 3;
    w->TransferItems();
    EXPECT_EQ(CScenarioState::GetCounter(0), 6);
    EXPECT_TRUE((g_UnlockedTrophies >> 42) & 1u);
    // The bit is cleared so that a second unlock would show up; left set, it would hide one.
    g_UnlockedTrophies = 0;
    w->TransferItems();
    EXPECT_EQ(CScenarioState::GetCounter(0), 9);
    EXPECT_FALSE((g_UnlockedTrophies >> 42) & 1u);
    conversation->CloseShop();
    ProtagonistStandIn = 0;
    CScenarioState::Destroy();
}

TEST_F(ShopWindowTest, RewardsNeedingBagRoomAreGreyedByTheirCode) {
    struct Case {
        uint16_t code;
        int32_t freeSlots;
        int32_t greyed;
    };
    // Code 25 is greyed with 4 free slots and open with 5, so it needs five. Code 33 is content
    // with 4, and code 41 needs no room at all.
    const Case cases[] = {{25, 4, 1}, {33, 4, 0}, {25, 5, 0}, {41, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (uint32_t s = 0; s < 20; ++s) *Bag(s) = InventoryEntry{};
        LeaveBagFree(c.freeSlots);
        WriteData("data/wdr_en/shop/ex_shop0002.bin",
                  zelk_test::write_shop_goods_file(ShopSpec(26, {WithFlag(Goods(970, 0), 0xFFFF, c.code)})));
        // Group 0xFFFF is always listed; the code is the record's condition bit.
        CMsgShopBase* w = conversation->OpenShop(11, 2);
        ASSERT_TRUE(RunToState(5));
        ASSERT_EQ(w->rowCount, 2);  // the leave row and the reward (kind 26 has no checkout row)
        EXPECT_EQ(w->rows[1].greyed, c.greyed);
        conversation->CloseShop();
    }
}

TEST_F(ShopWindowTest, AFoodPurchaseKeepsTheWindowInItsSceneUntilTheSceneEnds) {
    // Static because the hooks below are lambdas without captures, which can still reach these.
    // Static values outlive the test, hence the reset on the next line.
    static int32_t created = 0, updates = 0, halved = -1;
    created = updates = 0;
    g_ShopEatingSceneOps.create = [](int32_t, int32_t halve, int32_t) -> void* {
        ++created;
        halved = halve;
        // Any non-null pointer will do as the scene's handle; the other hooks never look at it.
        return &created;
    };
    g_ShopEatingSceneOps.update = [](void*) { ++updates; };
    // The scene reports its end after the third update. The count of exactly 3 at the end shows
    // that the window updates it once a frame and stops once it is finished.
    g_ShopEatingSceneOps.isFinished = [](void*) -> int32_t { return updates >= 3 ? 1 : 0; };
    g_ShopEatingSceneOps.destroy = [](void*) {};
    WriteData("data/wdr_en/shop/restaurant0001.bin",
              zelk_test::write_shop_goods_file(ShopSpec(29, {Goods(980, 10)}, 1)));
    CMsgShopBase* w = conversation->OpenShop(1, 1);
    ASSERT_TRUE(RunToState(5));
    CursorTo(1);
    ConfirmShop();
    if (w->state == 5) ConfirmShop();
    ASSERT_EQ(w->state, 8);
    w->choice = 1;
    ConfirmShop();
    ASSERT_TRUE(RunToState(11));
    EXPECT_EQ(w->menuModeOn, 1);  // the scene ends the menu mode
    ShopFrame();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(halved, 1);  // kind 29 halves the experience
    EXPECT_TRUE(w->IsEatingShown());
    EXPECT_TRUE(RunToState(-1));
    EXPECT_EQ(updates, 3);
}

TEST_F(ShopWindowTest, APriceOfZeroIsDrawnFree) {
    // Kind 21: a leave row and prices.
    CMsgShopBase* w = OpenShopList(ShopSpec(21, {Goods(1010, 0), Goods(1011, 250)}));
    ASSERT_NE(w, nullptr);
    CActionShop* layout = Layout();
    ASSERT_NE(layout, nullptr);
    std::vector<std::string> printed;
    for (int32_t first : {0, 1}) {
        // With 0 the view starts at the leave row, with 1 at the goods of price 0; the prints of
        // both passes are gathered into one list.
        w->firstVisible = first;
        // The font keeps its last eight prints by count modulo 8. Starting from zero makes print i
        // sit at index i, which is why the loop below stops at 8.
        font.m_prints = 0;
        w->DrawRows(layout, 0);
        for (int32_t i = 0; i < font.m_prints && i < 8; ++i) printed.push_back(font.m_recent[i].text);
    }
    EXPECT_NE(std::find(printed.begin(), printed.end(), std::string("無料")), printed.end());
    EXPECT_TRUE(layout->IsRowShown(0));  // first visible 1: the free row is an item row
}

TEST_F(ShopWindowTest, ScrollingByOneRowReusesNineIcons) {
    std::vector<const char*> paths(1200, nullptr);
    std::vector<std::string> names;
    // All names are in place before c_str() is taken below. Growing this vector later could move
    // the strings and leave the path table with stale pointers.
    for (int i = 0; i < 20; ++i) names.push_back("data/pause/item/icon" + std::to_string(i) + ".dds");
    std::vector<ShopGoodsSpec> goods;
    for (uint16_t i = 0; i < 20; ++i) {
        goods.push_back(Goods(uint16_t(1000 + i), i == 0 ? 0u : 5u));
        // The path table is indexed by item number, so its 1200 entries cover items 1000 to 1019;
        // the others stay null.
        paths[1000 + i] = names[i].c_str();
        NameItem(uint16_t(1000 + i), "I" + std::to_string(i));
    }
    CFileItem::IconPathsStandIn = paths.data();
    CFileItem::IconPathCountStandIn = uint32_t(paths.size());
    CMsgShopBase* w = OpenShopList(ShopSpec(22, goods));  // leave row only
    ASSERT_NE(w, nullptr);
    ShopFrame();
    CFilePauseItem* before[kShopRowIcons];
    // Copies the icon pointers as they are before the scroll, since the window's own array is
    // changed by it.
    std::memcpy(before, w->rowIcons, sizeof before);
    // Rows 0-8 are wanted from slot 1 (first visible 0).
    EXPECT_EQ(w->rowIconIds[1], kShopLeaveItem);
    EXPECT_EQ(w->rowIconIds[2], 1000);
    // Cursor 7 lies within the view that starts at row 1, so the view moves by just the one row.
    w->cursor = 7;
    w->firstVisible = 1;
    ShopFrame();
    int32_t reused = 0;
    // Compares object addresses, not item numbers: the nine icons wanted before the step must come
    // back as the same objects and not as new loads of the same pictures.
    for (CFilePauseItem* now : w->rowIcons)
        for (CFilePauseItem* old : before)
            if (now != nullptr && now == old) ++reused;
    EXPECT_EQ(reused, 9);
    // The table is local to this test, so the global must let go of it before it is destroyed.
    CFileItem::IconPathsStandIn = nullptr;
    CFileItem::IconPathCountStandIn = 0;
}

TEST_F(ShopWindowTest, TheTotalIsGreyWhileItCannotBePaidButNotInTheQuestion) {
    CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(1100, 800)}));
    ASSERT_NE(w, nullptr);
    // 500 against a total of 800, so the total cannot be paid. State 5 draws it grey and state 8
    // white with the same money, which leaves the state as the only difference.
    SetMoney(500);
    w->totalPrice = 800;
    CActionShop* layout = Layout();
    ASSERT_NE(layout, nullptr);
    struct Case {
        int32_t state;
        uint32_t colour;
    };
    for (const Case& c : {Case{5, 0xFF808080u}, Case{8, 0xFFFFFFFFu}}) {
        // State and total are set by hand and DrawTotal is called directly; no frame runs in
        // between that could change them.
        w->state = c.state;
        font.m_prints = 0;
        w->DrawTotal(layout);
        // The total is the last print; its colour is kept in the print record.
        ASSERT_GE(font.m_prints, 2);
        EXPECT_EQ(font.m_recent[(font.m_prints - 1) % 8].colour, c.colour) << c.state;
    }
}

}  // namespace

namespace {

// A restaurant's eating check and gauge previews count a dish's gain as the meal will give it: a gain written
// as a percentage is that share of the player's maximum health. With 900 of 1,000 health, a chosen dish of
// "10%" (100) fills the gauge, so a second dish with a health gain can no longer be chosen.
TEST_F(ShopWindowTest, ARestaurantCountsPercentageGainsOfTheMaximumHealth) {
    // 100 points of health are missing, exactly what the 10% dish gives.
    FighterStatusRecord status{};
    status.hp = 900;
    status.maxHp = 1000;
    Fighter player;
    player.status = &status;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    // The window shows its previews on this manager, so it has to exist before the shop is opened.
    auto* gauges = dynamic_cast<CActionGaugeManager*>(CreateAction(kGaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    SetItemText(980, 18, "10%");
    SetItemText(981, 18, "5");
    // Kind 7: leave and checkout rows, counts, one unit a row, prices, food.
    WriteData("data/wdr_en/shop/restaurant0001.bin",
              zelk_test::write_shop_goods_file(ShopSpec(7, {Goods(980, 10), Goods(981, 10)}, 1)));
    CMsgShopBase* w = conversation->OpenShop(1, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunToState(5));
    CursorTo(1);
    // Preview 0 is the gain of the row under the cursor, preview 1 the sum of the chosen dishes.
    // Both must show 100 points for the text "10%", not 10.
    EXPECT_FLOAT_EQ(gauges->GetPreview(kGaugeHealth, 0), 100.0f) << "the cursor row's gain: 10% of 1,000";
    ShopFrame(kShopPadRight);
    ASSERT_EQ(w->rows[1].count, 1);
    EXPECT_FLOAT_EQ(gauges->GetPreview(kGaugeHealth, 1), 100.0f) << "the chosen dishes' gain";
    CursorTo(2);
    ShopFrame(kShopPadRight);
    EXPECT_EQ(w->rows[2].count, 0) << "900 + 100 fills the gauge: no more health can be eaten";
    // The slots refer to the local fighter, so they are cleared while it still exists.
    slots.Reset();
}

}  // namespace

namespace {

// The list's own words come from the string table when it feeds them: "無料" (free), "所持数" (owned) and the
// already-owned refusal; without a fed text the built-in one stays.
TEST_F(ShopWindowTest, TheListsWordsComeFromTheStringTable) {
    // Pairs the address of a global text pointer with the value it had before the test, so one
    // loop can put all three back.
    struct Fed {
        const char** element;
        const char* saved;
    };
    Fed fed[] = {{&FreeText, FreeText}, {&HeldCountLabelText, HeldCountLabelText}, {&AlreadyOwnedText, AlreadyOwnedText}};
    struct Restore {
        Fed* begin;
        Fed* end;
        // Runs on every way out of the test, including the return of a failed ASSERT, so the fed
        // texts cannot leak into later tests.
        ~Restore() {
            for (Fed* f = begin; f != end; ++f) *f->element = f->saved;
        }
    } restore{std::begin(fed), std::end(fed)};
    struct Case {
        const char* free;
        const char* held;
        const char* owned;
        const char* wantFree;
        const char* wantHeld;
    };
    // The second row feeds empty texts, which the window treats as not fed: it then shows its
    // built-in words.
    const Case kCases[] = {
        {"Free", "Held", "Owned already", "Free", "Held"},
        {"", "", "", "無料", "所持数"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.wantFree);
        FreeText = c.free;
        HeldCountLabelText = c.held;
        AlreadyOwnedText = c.owned;
        // Item 201 goes to the item-kind list and is held already.
        SetItemText(201, 16, "V");
        save.AddInventoryItem(3, 0, 201, 0xFFFF, 0xFFFF, 1, 4);
        CMsgShopBase* w = OpenShopList(ShopSpec(0, {Goods(201, 0)}));
        ASSERT_NE(w, nullptr);
        CActionShop* layout = Layout();
        ASSERT_NE(layout, nullptr);
        font.m_prints = 0;
        w->DrawRows(layout, 0);
        std::vector<std::string> printed;
        for (int32_t i = 0; i < font.m_prints && i < 8; ++i) printed.push_back(font.m_recent[i].text);
        EXPECT_NE(std::find(printed.begin(), printed.end(), std::string(c.wantFree)), printed.end());
        // The owned label is drawn after the row's other texts, so it is the last print.
        EXPECT_EQ(printed.empty() ? std::string() : printed.back(), c.wantHeld);
        CursorTo(1);
        // Asking for a unit of an item that is already held leaves the count alone and puts the
        // refusal into the message.
        ShopFrame(kShopPadRight);
        ASSERT_NE(w->message, nullptr);
        EXPECT_STREQ(w->message, c.owned[0] != '\0' ? c.owned : "（これは既に持っているな……）");
        // The window is closed and the held item removed, so the next case can add item 201 and
        // open the shop again from the same start.
        conversation->CloseShop();
        *save.GetInventoryEntry(kInventoryKindList, 0, 0, 4) = InventoryEntry{};
    }
}

}  // namespace
