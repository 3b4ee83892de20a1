// The golf prize screen: the first set prize flag chooses the item, the item-get window shows it until it
// is ready and confirmed, one is put into the inventory (or the exchange waited for) and every prize flag
// is cleared when the screen goes.
#include <gtest/gtest.h>

#include <vector>

#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/minigame/19Golf/golf_present.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "tests/src/minigame/19Golf/golf_screen_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

// Runs the prize screen together with the item window it opens. The fixture supplies the window's
// layout and the six prize items; Step and ShowAndConfirm drive both through the screen's states.
class GolfPresent : public golf_test::GolfScreen {
protected:
    std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() const override {
        return {{CActionItemGetWindow::kLayoutName, zelk_test::simple_csb(1, 3, 10)}};
    }
    std::vector<int32_t> Flags() const override { return {493, 494, 495, 496, 497, 498}; }
    void SetUp() override {
        golf_test::GolfScreen::SetUp();
        for (uint16_t item : {11, 83, 680, 681, 682, 842}) items->Item(item, "prize");
    }
    // Gives null when the action is not created or is of another class, which is why the tests
    // assert the result before using it.
    CActionGolfPresent* Open() { return dynamic_cast<CActionGolfPresent*>(CreateAction(kGolfPresentActionId, nullptr)); }
    // Looked up by id each time instead of being stored, since the window can be destroyed within
    // a Step and a kept pointer would then dangle.
    CActionItemGetWindow* Window() const {
        return dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    }
    // A frame of the screen and of the window it opened (the action manager's frame runs both).
    void Step(CActionGolfPresent* present, uint32_t pressed = 0) {
        // The order matters: the screen runs first, then its window, then the queued destructions.
        // A window that goes in this Step is therefore noticed by the screen only in the next one.
        // The screen itself may also be gone afterwards.
        Frame(present, pressed, pressed);
        if (CActionItemGetWindow* w = Window()) w->Update();
        actions.FlushDestroyQueue();
    }
    // Opens the window, waits for its layout, confirms and waits for it to go: the screen then gives.
    void ShowAndConfirm(CActionGolfPresent* present) {
        // The first frame in kShow opens the window. A failed ASSERT in this helper returns to the
        // caller only, so the test goes on and checks the state itself.
        Step(present);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Window()->m_item, present->m_item);
        EXPECT_EQ(Window()->GetParent(), present) << "the window is the screen's child";
        // Skipped if the layout is already there, because the confirm would then be accepted at
        // once and the state would rightly change.
        if (!Window()->IsLayoutReady()) {
            Step(present, Confirm());
            EXPECT_EQ(present->m_state, CActionGolfPresent::kShow) << "confirm waits for the window's layout";
        }
        // The wait is bounded, so a layout that never gets ready fails the following ASSERT
        // instead of hanging the run.
        for (int i = 0; i < 50 && !Window()->IsLayoutReady(); ++i) Step(present);
        ASSERT_TRUE(Window()->IsLayoutReady());
        Step(present, Confirm());
        ASSERT_EQ(present->m_state, CActionGolfPresent::kGive);
        for (int i = 0; i < 100 && Window() != nullptr; ++i) {
            Step(present);
            if (Window() != nullptr) {
                EXPECT_EQ(present->m_state, CActionGolfPresent::kGive) << "waits for the window to go";
            }
        }
        // One more frame: the window vanished after the screen had already run, so only now can
        // the screen see that it is gone and hand over the prize.
        Step(present);
    }
};

TEST_F(GolfPresent, TheFirstSetFlagInTheTableChoosesThePrize) {
    // Flags 494 and 497 together give 681, the item of 494, although 497 alone gives 83. Likewise
    // 495 wins over 498 and gives 680.
    const struct {
        std::vector<int32_t> flags;
        uint32_t item;
    } cases[] = {{{493}, 11}, {{494, 497}, 681}, {{495, 498}, 680}, {{496}, 682}, {{497}, 83}, {{498}, 842}};
    for (const auto& c : cases) {
        // The flags have to be set before Open, as the item is already chosen when the action has
        // been created.
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        CActionGolfPresent* present = Open();
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(present->m_item, c.item);
        EXPECT_EQ(present->m_state, CActionGolfPresent::kShow);
        // Destroying the screen clears the flags, those of prizes not given included, which also
        // leaves the next case a clean start.
        present->DestroyNow();
        for (int32_t n : Flags()) EXPECT_FALSE(Flag(n)) << "every prize flag is cleared: " << n;
    }
}

TEST_F(GolfPresent, TheWindowShowsThePrizeAndConfirmPutsOneIntoTheInventory) {
    CScenarioState::SetNamedFlag(494, 1);
    CScenarioState::SetNamedFlag(497, 1);
    // The count before the screen is kept so that the check is for exactly one more item, whatever
    // the bag held.
    const int32_t held = CountItemHeld(681);
    CActionGolfPresent* present = Open();
    ASSERT_NE(present, nullptr);
    ShowAndConfirm(present);
    EXPECT_EQ(present->m_state, CActionGolfPresent::kEnd);
    EXPECT_EQ(CountItemHeld(681), held + 1);
    EXPECT_EQ(CountItemHeld(83), 0) << "only the first prize is given";
    EXPECT_TRUE(Flag(494)) << "the flags stay while the screen is open";
    Step(present);
    // After the Step the old pointer may no longer be used, so the screen is looked up by its id.
    EXPECT_EQ(GetActionById(kGolfPresentActionId), nullptr) << "killed and gone";
    EXPECT_FALSE(Flag(494));
    EXPECT_FALSE(Flag(497));
}

TEST_F(GolfPresent, WithNoPrizeDueTheScreenEndsAtItsFirstUpdateAndShowsNothing) {
    CActionGolfPresent* present = Open();
    ASSERT_NE(present, nullptr);
    // The state is kEnd straight after creation, before a frame has run, so no window is ever
    // opened for an empty prize.
    EXPECT_EQ(present->m_state, CActionGolfPresent::kEnd);
    EXPECT_EQ(present->m_item, CActionGolfPresent::kNoPrize);
    Step(present);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(GetActionById(kGolfPresentActionId), nullptr) << "killed and gone";
    for (int32_t n : Flags()) EXPECT_FALSE(Flag(n)) << n;
}

TEST_F(GolfPresent, AFullInventoryWaitsUntilTheConversationHasNoExchangeOpen) {
    constexpr uint16_t kFiller = 13;
    items->Item(kFiller, "filler");
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 0;
    // Fills slot after slot until no empty one is found. The limit of 64 only stops the loop if
    // adding never fills the bag, and the ASSERT after it then reports that.
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t slot = FindEmptyInventorySlot(kInventoryBag, 4);
        if (slot < 0) break;
        ASSERT_NE(AddInventoryItem(kInventoryBag, slot, kFiller, 0, 0, 1, 4), nullptr);
    }
    ASSERT_LT(FindEmptyInventorySlot(kInventoryBag, 4), 0) << "the bag is full";
    CScenarioState::SetNamedFlag(496, 1);
    CActionGolfPresent* present = Open();
    ASSERT_NE(present, nullptr);
    ShowAndConfirm(present);
    EXPECT_EQ(present->m_state, CActionGolfPresent::kWaitExchange) << "no room: the item is not stored";
    EXPECT_EQ(CountItemHeld(682), 0);
    Step(present);
    EXPECT_EQ(present->m_state, CActionGolfPresent::kWaitExchange) << "no conversation to ask yet";
    // Being without a conversation is not the same as having no exchange open: the screen kept
    // waiting above. Only with a conversation present whose shopWindow is null may it end.
    CCCC* ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(ccc, nullptr);
    ASSERT_EQ(ccc->shopWindow, nullptr);
    Step(present);
    EXPECT_EQ(present->m_state, CActionGolfPresent::kEnd);
    ProtagonistStandIn = savedProtagonist;
}

}  // namespace
