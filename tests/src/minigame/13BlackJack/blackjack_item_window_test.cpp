// The blackjack table's charm, taken by the player in the talk service's real item window: the window lists the
// held items of the table's category, the player picks one and agrees, and the table starts its charm.
#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/mini13_blackjack.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mt_random.h"
#include "src/msg/msg_shop_windows.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/recording_mission.h"

namespace {

namespace bj = mng_blackjack;

// Puts a real table action on top of the shop fixture, which supplies the conversation, the item
// window, the bag and the pads. The random generator and the current mission are globals replaced
// for the test and put back afterwards.
class BlackjackItemWindow : public msg_test::ShopWorld {
protected:
    static constexpr uint16_t kOtherItem = 900;

    void SetUp() override {
        ShopWorld::SetUp();
        savedRandom = g_pMtRandom;
        // A fixed seed makes the table's random draws the same on every run.
        random.Seed(2027);
        g_pMtRandom = &random;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        save.SetCounterFor(1, 5000, 4);
        layouts = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{kMinigameBetLayoutName, zelk_test::simple_csb(1)}});
        table = dynamic_cast<CActionMini13BlackJack*>(CreateAction(bj::kBJActionId, nullptr));
        ASSERT_NE(table, nullptr);
        zelk_test::CseProjects::Pump();
        table->OnFirstFrame();
    }
    void TearDown() override {
        // The table goes first, while its layouts, mission and random generator are still in
        // place, and the base fixture goes last. The null check matters because gtest runs
        // TearDown even when an assertion in SetUp has failed.
        if (table != nullptr) table->DestroyNow();
        table = nullptr;
        layouts.reset();
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
        ShopWorld::TearDown();
    }
    bj::CBJManager* Table() const { return bj::g_pBJManager; }
    // One frame: the talk service with its window, then the table and the stake window.
    void TableFrame(uint32_t pressed = 0) {
        ShopFrame(pressed);
        // The press is written to the pad again after the shop's frame so that PreUpdate picks it
        // up for the table's part. It is cleared at the end, so a press lasts a single frame.
        if (pressed != 0) pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        table->PostUpdate();
        // The stake window is looked up anew on each frame because it may not exist; the cast then
        // gives null and its update is skipped.
        if (auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId))) bet->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // The item window's file, and in the item table one item of the table's category and one of another.
    void HoldItems() {
        zelk_test::ItemListFileSpec s;
        s.present = true;
        s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING_TO_GIVE", "WHICH", "GIVE?"};
        WriteData("data/wdr_en/common/shop/present.bin", zelk_test::write_item_list_file(s));
        SetItemText(kOtherItem, 17, "N");
        // The two items differ in this text: the window is to list the one marked B and leave out
        // the one marked N. The other item sits in the first bag slot, so a window that did not
        // filter would show it too.
        SetItemText(uint16_t(bj::kBJCharmItemLuckyDeal), 17, "B");
        PutBag(0, kOtherItem, 1);
        PutBag(1, uint16_t(bj::kBJCharmItemLuckyDeal), 2);
    }

    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    zelk_test::RecordingMission mission;
    CMission* savedMission = nullptr;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CActionMini13BlackJack* table = nullptr;
};

TEST_F(BlackjackItemWindow, TheLuckyDealItemUsedInTheItemWindowStartsTheCharmWithFiveUses) {
    HoldItems();
    // Betting alone is not enough: the button is only pressed once the item prompt is up as well.
    // The cap on frames ends the wait if that never happens.
    for (int i = 0; i < 2000 && !(Table()->state == bj::BJ_STATE_BETTING && Table()->itemPrompt != 0); ++i) TableFrame();
    ASSERT_EQ(Table()->state, uint32_t(bj::BJ_STATE_BETTING));
    ASSERT_EQ(Table()->itemPrompt, 1);
    TableFrame(0x8);
    TableFrame();
    ASSERT_EQ(Table()->state, uint32_t(bj::BJ_STATE_USE_ITEM));
    EXPECT_EQ(conversation->shopKind, 4);
    EXPECT_EQ(conversation->shopNumber, 0x420001);
    CMsgShopBase* w = Shop();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->drawOrder, 0x3000);
    ASSERT_TRUE(RunToState(2));
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 1) << "only the item of the table's category";
    CursorTo(0);
    ConfirmShop();
    // The window may still be in state 5 after the first confirm, so a second one is given only
    // then; either way it must arrive at the question in state 8.
    if (Shop()->state == 5) ConfirmShop();
    ASSERT_EQ(Shop()->state, 8);
    // Choice 1 is the agreement. Confirming it stores the item in the conversation, and the table
    // picks it up over the following frames.
    Shop()->choice = 1;
    ConfirmShop();
    EXPECT_EQ(conversation->m_shopItems[0], bj::kBJCharmItemLuckyDeal);
    for (int i = 0; i < 200 && Table()->state == bj::BJ_STATE_USE_ITEM; ++i) TableFrame();
    EXPECT_EQ(Table()->state, uint32_t(bj::BJ_STATE_BETTING)) << "the betting is given back";
    EXPECT_EQ(Table()->charm, uint32_t(bj::kBJCharmLuckyDeal));
    EXPECT_EQ(Table()->charmUsesLeft, bj::kBJCharmUses);
    EXPECT_EQ(Table()->itemPrompt, 0) << "no item prompt while a charm is active";
}

}  // namespace
