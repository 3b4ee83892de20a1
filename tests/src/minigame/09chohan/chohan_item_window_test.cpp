// The chohan table's item, taken by the player in the talk service's real present window: the window loads
// its file, lists the held items of its category, and the player picks one and agrees. While the window is
// up the game is in the menu mode, in which the table's action takes no steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/mini09_chohan.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_shop_windows.h"
#include "src/stage/stage_state.h"
#include "tests/src/minigame/09chohan/chohan_gambler_table.h"
#include "tests/src/msg/msg_shop_fixture.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace NameChohan;
using chohan_test::GamblerTable;

class ChohanItemMission : public CMission {
public:
    void Finish(bool) override {}
};

class ChohanItemWindow : public msg_test::ShopWorld {
protected:
    static constexpr uint16_t kBothOnes = 466;  // both dice become 1
    static constexpr uint16_t kOtherItem = 900;

    void SetUp() override {
        ShopWorld::SetUp();
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_Random15State = 1;
        CurrentMissionStandIn = &mission;
        StageLoadedStandIn = true;
        save.SetCounterFor(kMoneyCounter, 1000, 4);
        const std::string gamblers = GamblerTable();
        WriteData(std::string("data/minigame/chohan/bakuto") + GetLanguageSuffix() + ".bin",
                  std::vector<uint8_t>(gamblers.begin(), gamblers.end()));
        layouts = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_chouhan", zelk_test::simple_csb(8)}});
        table = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        // The table goes before its layouts; the talk service, whose shop window the world closes, stays
        // until the world ends.
        if (table != nullptr) table->DestroyNow();
        table = nullptr;
        layouts.reset();
        CurrentMissionStandIn = nullptr;
        CScenarioState::DiscardQueuedFlags();
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        ShopWorld::TearDown();
    }
    CChohanGame* Game() const { return table->game; }
    // One frame as the action manager runs it: the modes requested last frame take over, the talk service
    // runs (its shop window with it), and the table runs only in a mode its action takes steps in.
    void TableFrame(uint32_t pressed = 0) {
        manager.UpdateGameModes();
        zelk_test::CseProjects::Pump();
        ShopFrame(pressed);
        if (table->game != nullptr)  // the people's models have loaded (nothing here streams them in)
            for (Human* h : {static_cast<Human*>(table->game->protagonist), static_cast<Human*>(table->game->shaker),
                             static_cast<Human*>(table->game->lookout), static_cast<Human*>(table->game->companion)})
                if (h != nullptr && h->m_humanDraw != nullptr) h->m_humanDraw->m_state = CHumanDraw::kReady;
        if (table->game != nullptr)
            for (CMngChohanNPC* n : table->game->gamblers)
                if (n != nullptr && n->m_humanDraw != nullptr) n->m_humanDraw->m_state = CHumanDraw::kReady;
        if ((table->GetModeMask() & manager.m_modeMask) != 0) table->Update();
    }
    bool RunTable(const std::function<bool()>& done, int32_t frames = 3000) {
        for (int32_t f = 0; f < frames; ++f) {
            if (done()) return true;
            TableFrame();
        }
        return done();
    }
    // The player presses the table's item button on pad 0.
    void ChohanItemPressFrame() { TableFrame(kItemButton); }
    // The present window's file, and the item table's category of the two items held.
    void HoldItems() {
        zelk_test::ItemListFileSpec s;
        s.present = true;
        s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING_TO_GIVE", "WHICH", "GIVE?"};
        WriteData("data/wdr_en/common/shop/present.bin", zelk_test::write_item_list_file(s));
        SetItemText(kOtherItem, 17, "N");
        SetItemText(kBothOnes, 17, "I");
        PutBag(0, kOtherItem, 1);
        PutBag(1, kBothOnes, 2);
    }

    ChohanItemMission mission;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CActionMini09Chohan* table = nullptr;
};

TEST_F(ChohanItemWindow, OneItemAVisitAndASecondIsRefused) {
    HoldItems();
    ASSERT_TRUE(RunTable([&] { return Game() != nullptr && Game()->state == kStateBet && Game()->choiceWindow->active; }));
    conversation->AddShopResult(1);  // left by an earlier window: not this bet's choice
    ChohanItemPressFrame();
    ASSERT_EQ(Game()->itemPhase, 1);
    EXPECT_EQ(Game()->itemMenuOpen, 1);
    EXPECT_EQ(conversation->shopKind, 4);
    EXPECT_EQ(conversation->shopNumber, 0x490001);
    CMsgShopBase* w = Shop();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->drawOrder, 0x3000) << "the window draws at the table's item-window order";
    ASSERT_TRUE(RunToState(2));
    EXPECT_STREQ(w->message, "何を使おうか。");  // the table's caption replaced the file's
    ConfirmShop();
    ASSERT_TRUE(RunToState(5));
    ASSERT_EQ(w->rowCount, 1);  // only the item of the window's category
    CursorTo(0);
    ConfirmShop();
    if (Shop()->state == 5) ConfirmShop();
    ASSERT_EQ(Shop()->state, 8);
    Shop()->choice = 1;
    ConfirmShop();
    EXPECT_EQ(conversation->m_shopItems[0], kBothOnes);
    EXPECT_EQ(Game()->itemUsed, 0);  // the table waited while the window was up
    ASSERT_TRUE(RunTable([&] { return Game()->itemUsed != 0; }, 400));
    EXPECT_EQ(Game()->die1, 1);
    EXPECT_EQ(Game()->die2, 1);
    EXPECT_EQ(Game()->parity, kCho);
    EXPECT_EQ(Game()->lastCue, 0x960005u);
    EXPECT_EQ(Game()->talk.entry, 2);
    EXPECT_EQ(Bag(1)->count, 1);  // the item was used up
    // A second item in the same visit is refused without a window.
    ASSERT_TRUE(RunTable([&] { return Game()->itemPhase == 0; }, 120));
    ChohanItemPressFrame();
    EXPECT_EQ(Game()->itemPhase, 1);
    EXPECT_EQ(Game()->itemMenuOpen, 0);
    EXPECT_EQ(Shop(), nullptr);
    EXPECT_EQ(Game()->talk.id, kTalkItems);
    EXPECT_EQ(Game()->talk.entry, 4);
    EXPECT_EQ(Game()->lastCue, 0x10003u);
}

}  // namespace
