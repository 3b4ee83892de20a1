// The poker table's item, taken by the player in the talk service's real present window: the window loads
// its file, lists the held items of the table's category, and the player picks one and agrees (or leaves).
// While the window is up the game is in the menu mode, in which the table's action takes no steps.
#include <gtest/gtest.h>

#include "src/minigame/12Poker/mini12_poker.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/mission/mt_random.h"
#include "src/msg/msg_shop_windows.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/12Poker/poker_profile_fixture.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/recording_mission.h"

namespace {

namespace pkg = mng_poker;

class PokerItemWindow : public msg_test::ShopWorld {
protected:
    static constexpr uint16_t kStackedDeal = 515;
    static constexpr uint16_t kOtherPokerItem = 514;
    static constexpr uint16_t kOtherItem = 900;

    void SetUp() override {
        ShopWorld::SetUp();
        savedRandom = g_pMtRandom;
        random.Seed(4242);
        g_pMtRandom = &random;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        save.SetCounterFor(1, 10000, 4);
        // The present window's file and three held items, two of the table's category.
        zelk_test::ItemListFileSpec s;
        s.present = true;
        s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING_TO_GIVE", "WHICH", "GIVE?"};
        WriteData("data/wdr_en/common/shop/present.bin", zelk_test::write_item_list_file(s));
        SetItemText(kOtherItem, 17, "N");
        SetItemText(kOtherPokerItem, 17, "P");
        SetItemText(kStackedDeal, 17, "P");
        PutBag(0, kOtherItem, 1);
        PutBag(1, kOtherPokerItem, 1);
        PutBag(2, kStackedDeal, 1);
    }
    void TearDown() override {
        if (Game() != nullptr && ownListener != nullptr) Game()->listener = Game()->human->listener = ownListener;
        // The world closes the shop window of its talk service, then destroys every action (that service too).
        ShopWorld::TearDown();
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
    }
    pkg::CPKGame* Game() const { return pkg::g_pPokerGame; }
    void Press(uint32_t bits) {
        padSlot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) padSlot.m_state.frames[b] = (bits >> b) & 1u;
    }
    // One frame as the action manager runs it: the modes requested last frame take over, the talk service
    // runs (its shop window with it), and the table runs only in a mode its action takes steps in.
    void TableFrame(uint32_t shopPressed = 0) {
        manager.UpdateGameModes();
        ShopFrame(shopPressed);
        if ((table->GetModeMask() & manager.m_modeMask) != 0) table->PostUpdate();
    }
    // Sits down, plays to the human's turn and presses the item button.
    void OpenTheItemWindowOnTheHumansTurn() {
        table = dynamic_cast<CActionMini12Poker*>(CreateAction(pkg::kPokerActionId, nullptr));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(Game(), nullptr);
        table->OnFirstFrame();
        profiles.DeliverTo(*Game()->roster);
        ownListener = Game()->listener;
        padListener.m_slot = &padSlot;
        Game()->listener = Game()->human->listener = &padListener;
        for (int32_t i = 0; i < pkg::kPokerCpuSeats; ++i) Game()->cpus[i].SetProfileReader(&calling);
        for (int32_t f = 0; f < 800 && !(Game()->state == pkg::TURN && Game()->humanWaiting == 1); ++f) TableFrame();
        ASSERT_EQ(Game()->humanWaiting, 1);
        Press(0x8);
        TableFrame();
        Press(0);
        TableFrame();
        ASSERT_EQ(Game()->state, pkg::ITEM_MENU);
    }

    zelk_test::PokerProfileSet profiles;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    zelk_test::RecordingMission mission;
    CMission* savedMission = nullptr;
    CActionMini12Poker* table = nullptr;
    CSIXAXISSlot padSlot;
    CSIXAXISListener padListener;
    CSIXAXISListener* ownListener = nullptr;
    zelk_test::CallingCpuProfile calling;
};

TEST_F(PokerItemWindow, TheStackedDealIsArmedOnlyByItem515ChosenInThePresentWindow) {
    // Each item chosen is used up, so the window lists one row fewer afterwards.
    struct Case {
        uint16_t item;  // 0 leaves the window without a choice
        int32_t rows;
        int32_t armed;
    };
    constexpr Case kCases[] = {{0, 2, 0}, {kOtherPokerItem, 2, 0}, {kStackedDeal, 1, 1}};
    for (const Case& c : kCases) {
        OpenTheItemWindowOnTheHumansTurn();
        EXPECT_EQ(conversation->shopKind, 4);
        EXPECT_EQ(conversation->shopNumber, 0x500001);
        CMsgShopBase* w = Shop();
        ASSERT_NE(w, nullptr) << "the present window is up";
        EXPECT_EQ(w->drawOrder, 0x3000) << "the window draws at the table's item-window order";
        ASSERT_TRUE(RunToState(2));
        EXPECT_STREQ(w->message, "何を使おうか。") << "the table's caption replaced the file's";
        ConfirmShop();
        ASSERT_TRUE(RunToState(5));
        ASSERT_EQ(w->rowCount, c.rows) << c.item << ": only the items of the table's category";
        int32_t row = -1;
        for (int32_t r = 0; r < w->rowCount; ++r)
            if (w->rows[r].itemId == c.item) row = r;
        if (c.item != 0) {
            ASSERT_GE(row, 0) << c.item;
            CursorTo(row);
            ConfirmShop();
            if (Shop()->state == 5) ConfirmShop();
            ASSERT_EQ(Shop()->state, 8);
            Shop()->choice = 1;
            ConfirmShop();
        } else {
            CancelShop();
            CancelShop();  // the window is left without a choice
        }
        EXPECT_EQ(Game()->state, pkg::ITEM_MENU) << c.item << ": the table waits for the window";
        for (int32_t f = 0; f < 200 && Game()->state == pkg::ITEM_MENU; ++f) TableFrame();
        EXPECT_EQ(Game()->state, pkg::TURN) << c.item;
        EXPECT_EQ(Game()->itemMenuOpen, 0) << c.item;
        EXPECT_EQ(Game()->stackedDealArmed, c.armed) << c.item;
        TableFrame();
        EXPECT_EQ(Game()->prompt, 1 - c.armed) << c.item << ": the item prompt goes once the deal is armed";
        if (Game() != nullptr && ownListener != nullptr) Game()->listener = Game()->human->listener = ownListener;
        ownListener = nullptr;
        manager.QueueDestroy(table, 1);
        manager.FlushDestroyQueue();
        ASSERT_EQ(Game(), nullptr);
    }
}

}  // namespace
