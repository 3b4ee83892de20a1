#include <gtest/gtest.h>

#include "src/item_inventory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "src/menu/item_queries.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "src/msg/msg_shop_windows.h"
#include "src/msg/system_event.h"
#include "src/msg/talk_event.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/msg_shop_file_writer.h"

namespace {

class ItemWindowTest : public msg_test::ShopWorld {
protected:
    void WriteSale(int32_t number) {
        zelk_test::SaleFileSpec s;
        s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING_TO_SELL", "PICK", "SELL %s?"};
        char path[64];
        std::snprintf(path, sizeof path, "data/wdr_en/common/shop/sale%04d.bin", number);
        WriteData(path, zelk_test::write_sale_file(s));
    }
    void WriteList(const char* name, bool present) {
        zelk_test::ItemListFileSpec s;
        s.present = present;
        if (present)
            s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING_TO_GIVE", "WHICH", "GIVE?"};
        else
            s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "INTRO", "SURE?", ""};
        WriteData(std::string("data/wdr_en/common/shop/") + name, zelk_test::write_item_list_file(s));
    }
    // Runs the open window to its question and answers yes.
    void ChooseRowAndAgree(int32_t row) {
        CursorTo(row);
        ConfirmShop();
        if (Shop()->state == 5) ConfirmShop();
        ASSERT_EQ(Shop()->state, 8);
        Shop()->choice = 1;
        ConfirmShop();
    }
    int32_t CountHeld(int32_t list, uint16_t item) {
        int32_t n = 0;
        for (uint32_t i = 0; i < uint32_t(save.GetInventoryCapacity(list, 0, 0)); ++i) {
            const InventoryEntry* e = save.GetInventoryEntry(list, i, 0, 4);
            if (e != nullptr && e->item == item) n += e->count;
        }
        return n;
    }
};

// A talk's gift or loss of an item names it in its notice by the name the shops show, not by another column.
TEST_F(ItemWindowTest, AGiftOrLossNoticeNamesTheItemAsTheShopsDo) {
    const uint16_t kItem = 500;
    SetItemText(kItem, 0, "row label");
    NameItem(kItem, "Herb");
    for (const int8_t units : {int8_t(2), int8_t(-1)}) {
        SCOPED_TRACE(int(units));
        SMsgInstr e{};
        e.kind = 3;
        e.code = 39;
        e.x = kItem;
        e.a = uint8_t(units);
        g_TalkNoticeText[0] = 0;
        DispatchTalkEvent(&e);
        EXPECT_EQ(std::strncmp(g_TalkNoticeText, "Herb", 4), 0) << g_TalkNoticeText;
    }
}

TEST_F(ItemWindowTest, TwoStacksMakeOneSaleRowAndSellingSixEmptiesTheFirst) {
    NameItem(50, "Herb");
    SetItemText(50, 12, "100");
    PutBag(0, 50, 3);
    PutBag(1, 50, 5);
    WriteSale(2);
    CMsgShopBase* w = conversation->OpenShop(3, 2);
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 3);
    EXPECT_EQ(w->rows[1].owned, 8);
    EXPECT_EQ(w->rows[1].price, 100);
    CursorTo(1);
    for (int32_t i = 0; i < 6; ++i) {
        ShopFrame(kShopPadRight);
        ShopFrame();  // released between presses
    }
    EXPECT_EQ(w->rows[1].count, 6);
    ChooseRowAndAgree(1);
    EXPECT_EQ(Bag(0)->item, 0);
    EXPECT_EQ(Bag(1)->count, 2);
    EXPECT_EQ(Money(), 10000 + 600);
}

TEST_F(ItemWindowTest, SaleModesFilterAndWornOrBrokenWeaponsSellForLess) {
    const uint16_t kSword = 60, kHerb = 61, kProtected = 62;
    SetItemText(kSword, 25, "手");
    SetItemText(kSword, 12, "1000");
    SetItemText(kHerb, 12, "10");
    SetItemText(kProtected, 14, "1");
    g_ShopRecordDurability = [](uint16_t item) -> int32_t { return item == kSword ? 100 : 0xFFFF; };
    save.AddInventoryItem(0, 0, kSword, 1000, 0xFFFF, 1, 4);  // full: ten times the record's 100
    save.AddInventoryItem(0, 1, kSword, 500, 0xFFFF, 1, 4);   // worn
    save.AddInventoryItem(0, 2, kSword, 0, 0xFFFF, 1, 4);     // broken
    PutBag(3, kHerb, 1);
    PutBag(4, kProtected, 1);
    struct Case {
        int32_t mode;
        std::vector<int32_t> prices;  // of the item rows, in order
    };
    const Case cases[] = {{0, {10}}, {1, {1000, 500, 100}}, {7, {1000, 500, 100, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteSale(4);
        CMsgShopBase* w = conversation->OpenShop(3, int32_t(c.mode << 16 | 4));
        ASSERT_TRUE(RunToState(5));
        ASSERT_EQ(w->rowCount, int32_t(c.prices.size()) + 2);
        for (size_t i = 0; i < c.prices.size(); ++i) EXPECT_EQ(w->rows[i + 1].price, c.prices[i]) << i;
        conversation->CloseShop();
    }
    g_ShopRecordDurability = GetItemDurability;
}

// A weapon whose durability and charges are its weapon record's full values sells at the full price, one
// short of either at half, a broken one at a tenth.
TEST_F(ItemWindowTest, AWeaponSellsAtFullPriceOnlyWithItsFullDurabilityAndCharges) {
    const uint16_t kGun = 64;
    SetItemText(kGun, 25, "手");
    SetItemText(kGun, 12, "1000");
    struct RecordHooks {
        RecordHooks() {
            g_ShopRecordDurability = [](uint16_t) -> int32_t { return 50; };
            g_ShopRecordCapacity = [](uint16_t) -> int32_t { return 12; };
        }
        ~RecordHooks() {
            g_ShopRecordDurability = GetItemDurability;
            g_ShopRecordCapacity = GetItemCapacity;
        }
    } hooks;
    struct Case {
        uint16_t durability, charges;
        int32_t price;
    };
    const Case cases[] = {{500, 12, 1000}, {500, 5, 500}, {499, 12, 500}, {0, 12, 100}, {0xFFFF, 0xFFFF, 1000}};
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        save.AddInventoryItem(0, int32_t(i), kGun, 500, 12, 1, 4);
        InventoryEntry* e = save.GetInventoryEntry(0, i, 0, 4);
        ASSERT_NE(e, nullptr);
        e->durability = cases[i].durability;
        e->value = cases[i].charges;
    }
    WriteSale(8);
    CMsgShopBase* w = conversation->OpenShop(3, 1 << 16 | 8);
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, int32_t(std::size(cases)) + 2);
    for (uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(w->rows[i + 1].price, cases[i].price) << cases[i].durability << " " << cases[i].charges;
}

TEST_F(ItemWindowTest, NothingToSellShowsTheTextAndCloses) {
    WriteSale(5);
    CMsgShopBase* w = conversation->OpenShop(3, 5);
    ASSERT_TRUE(RunToState(12));
    EXPECT_STREQ(w->message, "NOTHING_TO_SELL");
    ConfirmShop();
    EXPECT_TRUE(RunToState(-1));
}

TEST_F(ItemWindowTest, SendingABagStackPutsTheIncomingItemInItsPlace) {
    const uint16_t kIncoming = 70, kHeld = 71;
    NameItem(kHeld, "Stone");
    LeaveBagFree(0, kHeld);
    WriteList("send.bin", false);
    CMsgShopBase* w = conversation->OpenShop(6, kIncoming);
    EXPECT_EQ(conversation->resultSlots[0], 1);
    ASSERT_TRUE(RunToState(2));
    EXPECT_STREQ(w->message, "INTRO");
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 21);  // the incoming item and the twenty bag stacks
    ChooseRowAndAgree(1);
    EXPECT_EQ(Bag(0)->item, kIncoming);
    EXPECT_EQ(Storage(0)->item, kHeld);
    ASSERT_EQ(conversation->CountOpenPopups(), 1) << "the talk side shows the notice";
    const CMsgPopup* notice = nullptr;
    for (const CCCC::PopupSlot& s : conversation->popupSlots)
        if (s.popup != nullptr) notice = s.popup;
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(std::string(notice->textBuffer).find("Stone"), std::string::npos);
    EXPECT_FLOAT_EQ(notice->textTicks, 2.0f * 30.0f) << "a two-second notice, whatever the text's length";
}

// An item given by a talk into a full bag opens the send window; sending a bag stack moves all of it, with its
// durability and second value, so its slot frees and the incoming item lands there: nothing given or held is
// lost, whatever the stack's size.
TEST_F(ItemWindowTest, AGiftIntoAFullBagSendsTheWholeChosenStackAndTakesItsSlot) {
    struct Case {
        int32_t units;
        uint16_t durability, value;
    };
    const uint16_t kIncoming = 74, kHeld = 75;
    NameItem(kHeld, "Herb");
    WriteList("send.bin", false);
    for (const Case c : {Case{1, 300, 7}, Case{4, 0xFFFF, 0xFFFF}, Case{99, 0xFFFF, 0xFFFF}}) {
        SCOPED_TRACE(c.units);
        save.ResetGameData();
        LeaveBagFree(0);
        save.AddInventoryItem(kInventoryBag, 3, kHeld, c.durability, c.value, c.units, 4);
        PutStorage(0, 76, 1);
        SMsgInstr give{};
        give.kind = 3;
        give.code = 39;
        give.x = kIncoming;
        give.a = 1;
        DispatchTalkEvent(&give);
        ASSERT_NE(Shop(), nullptr);
        ASSERT_EQ(conversation->shopKind, 6) << "the storage has room: the send window";
        ASSERT_TRUE(RunToState(2));
        ConfirmShop();
        ASSERT_TRUE(RunToState(5));
        ASSERT_EQ(Shop()->rows[4].itemId, kHeld);
        ChooseRowAndAgree(4);
        EXPECT_EQ(Bag(3)->item, kIncoming);
        EXPECT_EQ(Bag(3)->count, 1);
        EXPECT_EQ(CountHeld(kInventoryBag, kHeld), 0);
        ASSERT_EQ(Storage(1)->item, kHeld);
        EXPECT_EQ(Storage(1)->count, c.units);
        EXPECT_EQ(Storage(1)->durability, c.durability);
        EXPECT_EQ(Storage(1)->value, c.value);
        EXPECT_EQ(Storage(0)->item, 76) << "what the storage held stays";
        EXPECT_TRUE(RunToState(-1, 400));
        conversation->DestroyAllPopups();
    }
}

TEST_F(ItemWindowTest, SendingTheIncomingItemStoresItAndLeavesTheBag) {
    LeaveBagFree(0, 72);
    WriteList("send.bin", false);
    CMsgShopBase* w = conversation->OpenShop(6, 73);
    ASSERT_TRUE(RunToState(2));
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ChooseRowAndAgree(0);
    EXPECT_EQ(Storage(0)->item, 73);
    EXPECT_EQ(CountHeld(kInventoryBag, 72), 20);
    EXPECT_EQ(w->state, 10);
}

TEST_F(ItemWindowTest, ThrowingAStackRemovesItAllAndTheIncomingItemTakesTheSlot) {
    const uint16_t kIncoming = 80, kHeld = 81;
    LeaveBagFree(0, 82);
    PutBag(0, kHeld, 5);
    for (int32_t s = 0; s < 200; ++s) PutStorage(s, 83, 1);
    WriteList("throw.bin", false);
    CMsgShopBase* w = conversation->OpenShop(5, kIncoming);
    ASSERT_TRUE(RunToState(2));
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rows[1].itemId, kHeld);
    ChooseRowAndAgree(1);
    EXPECT_EQ(Bag(0)->item, kIncoming);
    EXPECT_EQ(Bag(0)->count, 1);
    EXPECT_EQ(CountHeld(kInventoryBag, kHeld), 0);
}

// The send and throw windows put the game in menu mode (12) while they are up and keep the world at normal
// speed; when they close the game is back in the mode and at the speed it had. The frames run the manager's
// own speed and mode steps, as the game's frame does.
TEST_F(ItemWindowTest, SendAndThrowWindowsHoldMenuModeWhileOpenAndGiveModeAndSpeedBack) {
    struct Case {
        int32_t kind;
        const char* file;
        int32_t row;  // the row sent or thrown; -1: a quiet window the player leaves
    };
    LeaveBagFree(0, 72);
    for (const Case c : {Case{6, "send.bin", 0}, Case{6, "send.bin", -1}, Case{5, "throw.bin", 1}}) {
        SCOPED_TRACE(c.kind * 10 + c.row);
        WriteList(c.file, false);
        const uint32_t modeBefore = manager.m_gameMode, speedBefore = manager.m_gameSpeed;
        const int32_t modeDepth = manager.m_modeDepth, speedDepth = manager.m_speedDepth;
        std::vector<uint32_t> modes, speeds;
        auto step = [&] {
            ShopFrame();
            manager.UpdateGameSpeed();
            manager.UpdateGameModes();
            if (modes.empty() || modes.back() != manager.m_gameMode) modes.push_back(manager.m_gameMode);
            if (speeds.empty() || speeds.back() != manager.m_gameSpeed) speeds.push_back(manager.m_gameSpeed);
        };
        CMsgShopBase* w = conversation->OpenShop(c.kind, 73);
        ASSERT_NE(w, nullptr);
        if (c.row < 0) SetShopWindowQuiet(1);
        step();
        EXPECT_EQ(manager.m_gameMode, 12u) << "menu mode from the window's first frame";
        EXPECT_EQ(manager.m_gameSpeed, 1u);
        for (int32_t i = 0; i < 200 && w->state != 2; ++i) step();
        ASSERT_EQ(w->state, 2);
        ConfirmShop();
        for (int32_t i = 0; i < 200 && w->state != 5; ++i) step();
        ASSERT_EQ(w->state, 5);
        EXPECT_EQ(manager.m_gameMode, 12u) << "still in menu mode while browsing";
        if (c.row >= 0) {
            ChooseRowAndAgree(c.row);
        } else {
            CancelShop();  // back to the list's head
            CancelShop();  // leave
        }
        // The conversation closes the window itself once it is ready to; w is gone from then on.
        for (int32_t i = 0; i < 400 && conversation->shopWindow != nullptr; ++i) step();
        ASSERT_EQ(conversation->shopWindow, nullptr);
        step();
        EXPECT_EQ(modes, (std::vector<uint32_t>{12u, modeBefore}));
        EXPECT_EQ(speeds, (std::vector<uint32_t>{speedBefore}));
        EXPECT_EQ(manager.m_modeDepth, modeDepth);
        EXPECT_EQ(manager.m_speedDepth, speedDepth);
    }
}

// The throw window's refusal and its notice come from the string table once it has bound them: the window
// shows the bound texts, the notice with the thrown item's name filled in (and nothing else of the text
// taken as a format).
TEST_F(ItemWindowTest, TheThrowWindowShowsTheStringTablesTextsOnceBound) {
    const uint16_t kKept = 84, kHeld = 86;
    SetItemText(kKept, 15, "1");
    NameItem(kHeld, "Stone");
    LeaveBagFree(0, kHeld);
    for (int32_t s = 0; s < 200; ++s) PutStorage(s, 83, 1);
    // The two elements as the string table's binding leaves them.
    struct Bound {
        const char* refusal = DiscardRefusalTexts[0];
        const char* notice = DiscardResultFormatTexts[0];
        Bound() {
            DiscardRefusalTexts[0] = "Tester keeps it";
            DiscardResultFormatTexts[0] = "Tester threw %s %d away";
        }
        ~Bound() {
            DiscardRefusalTexts[0] = refusal;
            DiscardResultFormatTexts[0] = notice;
        }
    } bound;
    WriteList("throw.bin", false);
    CMsgShopBase* w = conversation->OpenShop(5, kKept);
    ASSERT_TRUE(RunToState(2));
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rows[0].greyed, 1);  // the incoming item may not be thrown away
    CursorTo(0);
    ConfirmShop();
    if (w->state == 5 && w->message == nullptr) ConfirmShop();
    EXPECT_EQ(w->state, 5);
    EXPECT_STREQ(w->message, "Tester keeps it");
    ChooseRowAndAgree(1);
    const CMsgPopup* notice = nullptr;
    for (const CCCC::PopupSlot& s : conversation->popupSlots)
        if (s.popup != nullptr) notice = s.popup;
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->textBuffer, "Tester threw Stone %d away");
}

TEST_F(ItemWindowTest, KeptItemsAreGreyedUnlessTheIncomingKeptItemIsAlreadyHeld) {
    const uint16_t kKept = 90;
    SetItemText(kKept, 15, "1");
    LeaveBagFree(0, kKept);  // only kept items held
    for (int32_t s = 0; s < 200; ++s) PutStorage(s, uint16_t(91 + s % 2), 1);
    for (int32_t s = 0; s < 200; ++s) SetItemText(uint16_t(91 + s % 2), 15, "1");
    WriteList("throw.bin", false);
    CMsgShopBase* w = conversation->OpenShop(5, kKept);
    ASSERT_TRUE(RunToState(2));
    EXPECT_EQ(w->rows[0].greyed, 0);  // duplicated: it may be thrown
    EXPECT_GT(w->rowCount, 1);
    for (int32_t i = 1; i < w->rowCount; ++i) EXPECT_EQ(w->rows[i].greyed, 0) << i;
}

TEST_F(ItemWindowTest, UsingAnItemOfLetterHConsumesOneUnitAndReportsIt) {
    const uint16_t kDrink = 95, kOther = 96;
    SetItemText(kDrink, 17, "AH");
    SetItemText(kOther, 17, "N");
    PutBag(0, kOther, 1);
    PutBag(1, kDrink, 3);
    WriteList("present.bin", true);
    CMsgShopBase* w = conversation->OpenShop(4, int32_t('H') << 16 | 1);
    ASSERT_TRUE(RunToState(2));
    EXPECT_STREQ(w->message, "WHICH");
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 1);
    ChooseRowAndAgree(0);
    EXPECT_EQ(Bag(1)->count, 2);
    EXPECT_EQ(conversation->m_shopItemCount, 1);
    EXPECT_EQ(conversation->m_shopItems[0], kDrink);
}

TEST_F(ItemWindowTest, ThePresentWindowsFixedUsesReplaceTheirTextsOnceLoaded) {
    WriteList("present.bin", true);
    CMsgShopBase* w = conversation->OpenShop(4, int32_t('N') << 16);
    w->onLoaded = &SetItemPlacementTexts;
    ASSERT_TRUE(RunToState(12));  // nothing of letter N is held
    EXPECT_STREQ(w->message, "置けそうな物は持っていない。");
}

// The use variant opened by its system event asks its own question, not the file's, once the player has
// chosen an item: the built-in one, or the string table's once it has bound it.
TEST_F(ItemWindowTest, TheUseVariantAsksItsOwnQuestion) {
    const uint16_t kDrink = 98;
    SetItemText(kDrink, 17, "H");
    struct Case {
        const char* bound;  // ConfirmUseItemText as the string table's binding leaves it
        std::string question;
    };
    const Case cases[] = {{"", "本当に使っていいですか？"}, {"Tester, use it?", "Tester, use it?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        struct Bound {
            const char* saved = ConfirmUseItemText;
            explicit Bound(const char* text) { ConfirmUseItemText = text; }
            ~Bound() { ConfirmUseItemText = saved; }
        } bound(c.bound);
        PutBag(0, kDrink, 2);
        WriteList("present.bin", true);
        RunSystemEvent(109);
        CMsgShopBase* w = Shop();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(RunToState(2));
        EXPECT_STREQ(w->message, "何を使おうか。");
        ConfirmShop();
        ASSERT_TRUE(RunToState(5));
        CursorTo(0);
        ConfirmShop();
        if (w->state == 5) ConfirmShop();
        ASSERT_EQ(w->state, 8);
        const int32_t from = font.m_prints;
        ShopFrame();
        bool asked = false, fileQuestion = false;
        for (int32_t n = std::max(from, font.m_prints - 8); n < font.m_prints; ++n) {
            const std::string printed = font.m_recent[n % 8].text;
            asked = asked || (!printed.empty() && c.question.compare(0, printed.size(), printed) == 0);
            fileQuestion = fileQuestion || printed == "GIVE?";
        }
        EXPECT_TRUE(asked);
        EXPECT_FALSE(fileQuestion);
        conversation->CloseShop();
    }
}

TEST_F(ItemWindowTest, JunkIsAppraisedIntoItsFamilyAndPaidIntoCounterSix) {
    SetItemText(282, 17, "G");
    for (uint16_t r = 291; r <= 293; ++r) SetItemText(r, 12, std::to_string(r));
    PutBag(0, 282, 2);
    PutBag(1, 282, 1);
    PutStorage(0, 282, 1);
    zelk_test::JudgeFileSpec judge;
    judge.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NO_JUNK", "%d pieces?", "Worth %d."};
    WriteData("data/wdr_en/common/shop/judge.bin", zelk_test::write_judge_file(judge));
    save.SetCounterFor(6, 0, 4);
    g_Random15State = 1;
    CMsgShopBase* w = conversation->OpenShop(10, 0);
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 5);  // leave, three slots, checkout
    CursorTo(1);
    ConfirmShop();
    EXPECT_EQ(w->cursor, 4);  // everything chosen, the cursor on the checkout row
    EXPECT_EQ(w->normalCount, 3);
    ConfirmShop();
    ASSERT_EQ(w->state, 8);
    w->choice = 1;
    ConfirmShop();
    ASSERT_EQ(w->state, 9);
    // The draws follow the shared generator from state 1.
    uint32_t state = 1;
    int32_t want = 0;
    for (int32_t i = 0; i < 3; ++i) {
        state = (state * 85u + 127u) & 0x7FFFu;
        want += 291 + int32_t(state % 3u);
    }
    EXPECT_EQ(save.GetCounter(6), want);
    EXPECT_EQ(w->totalPrice, want);
    EXPECT_EQ(std::string(w->message), "Worth " + std::to_string(want) + ".");
    EXPECT_EQ(CountHeld(kInventoryBag, 282), 1);  // one unit per piece, slot by slot
    EXPECT_EQ(Storage(0)->item, 0);
}

// Without junk in the bag or the storage only the nothing-to-appraise text shows, with the protagonist's
// name, and the window closes after it having paid nothing.
TEST_F(ItemWindowTest, WithoutJunkTheAppraiserOnlySaysSoAndPaysNothing) {
    SetItemText(97, 17, "Y");  // held, but not junk
    PutBag(0, 97, 1);
    zelk_test::JudgeFileSpec judge;
    judge.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NO_JUNK", "%d pieces?", "Worth %d."};
    WriteData("data/wdr_en/common/shop/judge.bin", zelk_test::write_judge_file(judge));
    save.SetCounterFor(6, 0, 4);
    CMsgShopBase* w = conversation->OpenShop(10, 0);
    ASSERT_TRUE(RunToState(12));
    EXPECT_STREQ(w->message, "NO_JUNK");
    EXPECT_NE(w->secondMessage, nullptr);
    EXPECT_EQ(w->rowCount, 0);
    EXPECT_EQ(save.GetCounter(6), 0);
    EXPECT_EQ(Bag(0)->item, 97);
}

// Declining the question changes nothing; confirming on the checkout row again selects every junk row once
// more; a result whose sell price is empty is worth half its buy price.
TEST_F(ItemWindowTest, DecliningTheAppraisalKeepsTheJunkAndAnEmptySellPriceIsHalfTheBuyPrice) {
    SetItemText(280, 17, "G");
    for (uint16_t r = 285; r <= 287; ++r) SetItemText(r, 11, "1001");  // no sell price: worth 500
    PutBag(0, 280, 1);
    PutBag(1, 280, 3);
    zelk_test::JudgeFileSpec judge;
    judge.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NO_JUNK", "%d pieces?", "Worth %d."};
    WriteData("data/wdr_en/common/shop/judge.bin", zelk_test::write_judge_file(judge));
    save.SetCounterFor(6, 0, 4);
    CMsgShopBase* w = conversation->OpenShop(10, 0);
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 4);  // leave, two slots, checkout
    CursorTo(1);
    ConfirmShop();
    ConfirmShop();
    ASSERT_EQ(w->state, 8);
    w->choice = 0;  // no
    ConfirmShop();
    EXPECT_EQ(w->state, 5);
    EXPECT_EQ(save.GetCounter(6), 0);
    EXPECT_EQ(Bag(0)->item, 280);
    EXPECT_EQ(Bag(1)->count, 3);
    ConfirmShop();  // the checkout row again: everything once more
    ASSERT_EQ(w->state, 8);
    EXPECT_EQ(w->normalCount, 2);
    w->choice = 1;
    ConfirmShop();
    ASSERT_EQ(w->state, 9);
    EXPECT_EQ(save.GetCounter(6), 1000);
    EXPECT_EQ(Bag(0)->item, 0);
    EXPECT_EQ(Bag(1)->count, 2);
}

}  // namespace

namespace {

TEST_F(ItemWindowTest, TheListDrawsItsScrollBarExceptInTheDirectPresentWindow) {
    zelk_test::ScopedBatchList batch;
    SetItemText(97, 17, "Y");
    SetItemText(97, 12, "10");
    PutBag(0, 97, 1);
    struct Case {
        int32_t kind, argument;
        const char* file;
        bool present;
        bool wantBar;
    };
    const Case cases[] = {{3, 6, "sale0006.bin", false, true}, {4, int32_t('Y') << 16, "present.bin", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.present)
            WriteList(c.file, true);
        else
            WriteSale(6);
        CMsgShopBase* w = conversation->OpenShop(c.kind, c.argument);
        ASSERT_TRUE(RunToState(5));
        batch.clear();
        w->Draw();
        int32_t barQuads = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.priority == uint16_t(kShopDrawOrder + 1)) ++barQuads;
        EXPECT_EQ(barQuads > 0, c.wantBar);
        conversation->CloseShop();
    }
}

}  // namespace
