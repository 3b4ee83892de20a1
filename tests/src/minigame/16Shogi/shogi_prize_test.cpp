// The parlour's prize screen: the prize table by the played flag and the first-win flags, the item-get
// window and the grant, and the visit's flags cleared at the end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/minigame/16Shogi/action_shogi_present.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {

// Steps the prize screen and its item-get window by hand. The screen stays in kShow until decide
// closes the window, in kGrant until the window is gone, and then goes to kEnd, or to kWait when
// the item could not be given. Scenario flags have to be set before Create, because the item and
// the played flag are already chosen when it returns.
class ShogiPrizeScreen : public shogi_test::ShogiFlow {
protected:
    void SetUp() override {
        shogi_test::ShogiFlow::SetUp();
        items = std::make_unique<zelk_test::ItemTableTexts>();
        for (uint16_t item : {18, 28, 510, 915}) items->Item(item, "prize", "");
    }
    void TearDown() override {
        // The flow goes down first, while the item texts it may use still exist, the reverse of
        // SetUp.
        shogi_test::ShogiFlow::TearDown();
        items.reset();
    }
    bool Flag(int32_t n) const { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    CActionShogiPresent* Create() {
        return dynamic_cast<CActionShogiPresent*>(CreateAction(kShogiPresentActionId, nullptr));
    }
    CActionItemGetWindow* Window() const {
        // Looked up by id on every call, because the window can be destroyed between two frames;
        // null means it is gone.
        return dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    }
    // One frame of the item-get window's own: its layout comes in, and once closed it plays out and goes.
    void WindowFrame() {
        zelk_test::CseProjects::Pump();
        if (CActionItemGetWindow* window = Window()) window->Update();
        // Flushing after the update removes a window that has just finished in this same frame, so
        // Window() returns null straight away.
        actions.FlushDestroyQueue();
    }
    // Runs the window's frames until its layout is ready.
    bool WindowReady() {
        // The limit of 100 frames turns a layout that never arrives into a failed check instead of
        // a hang.
        for (int i = 0; i < 100 && Window() != nullptr && !Window()->IsLayoutReady(); ++i) WindowFrame();
        return Window() != nullptr && Window()->IsLayoutReady();
    }
    // After Close the screen keeps waiting while the window plays its closing out; returns the frames it took.
    int WaitForTheWindowToGo(CActionShogiPresent* present) {
        int frames = 0;
        for (; frames < 100 && Window() != nullptr; ++frames) {
            // The screen updates before the window's frame, so each of these updates still finds a
            // window and must stay in kGrant. The grant itself is left to the caller's next
            // Update.
            present->Update();
            EXPECT_EQ(present->state, CActionShogiPresent::kGrant) << "frame " << frames << " of the closing";
            WindowFrame();
        }
        EXPECT_EQ(Window(), nullptr) << "the closed window removes itself";
        return frames;
    }
    // Runs the screen: the window opens, its layout comes in, decide closes it, the grant follows once it is gone.
    void RunThrough(CActionShogiPresent* present) {
        present->Update();
        CActionItemGetWindow* window = Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_item, present->item);
        present->Update();
        EXPECT_EQ(present->state, CActionShogiPresent::kShow);
        // Pressed too early on purpose: the layout is not in yet, so this press must be ignored
        // and a second one is needed below.
        Decide(present);
        EXPECT_EQ(present->state, CActionShogiPresent::kShow) << "decide waits for the window's layout";
        ASSERT_TRUE(WindowReady());
        Decide(present);
        ASSERT_EQ(present->state, CActionShogiPresent::kGrant);
        EXPECT_GE(WaitForTheWindowToGo(present), CActionItemGetWindow::kClosingFrames - 1);
        // The first update without a window makes the grant and ends the screen.
        present->Update();
        EXPECT_EQ(present->state, CActionShogiPresent::kEnd);
    }
    void Decide(CActionShogiPresent* present) {
        // One full press: the pad state is sampled, the screen sees it for one update, then the
        // release is sampled too, so that a later Decide counts as a new press.
        pads[0].held = pads[0].pressed = 1u << ConfirmButtonIndex;
        g_pInputDeviceManager->PreUpdate();
        present->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    std::unique_ptr<zelk_test::ItemTableTexts> items;
};

}  // namespace

TEST(ShogiPrizeTable, PlayedFlagsGiveTheirFirstWinAndRepeatItems) {
    struct Case { int32_t played, firstWin; uint16_t first, repeat; };
    // From 340 to 370 the first-win flag lies 31 below the played flag (340 - 31 = 309), from 382
    // to 392 it lies 11 below. A number that is no played flag, such as 0 or 371, gives item 18
    // both times and no first-win flag.
    const Case cases[] = {{340, 309, 28, 510}, {362, 331, 833, 10}, {370, 339, 842, 5}, {382, 371, 29, 29},
                          {387, 376, 915, 18}, {392, 381, 83, 5},   {0, 0, 18, 18},     {371, 0, 18, 18}};
    for (const Case& c : cases) {
        const ShogiPrize p = ShogiPrizeOf(c.played);
        EXPECT_EQ(p.firstWinFlag, c.firstWin) << c.played;
        EXPECT_EQ(p.firstItem, c.first) << c.played;
        EXPECT_EQ(p.repeatItem, c.repeat) << c.played;
    }
    EXPECT_EQ(ShogiPrizeOf(0).playedFlag, 340) << "no played flag is recorded as 340";
}

TEST_F(ShogiPrizeScreen, TheFirstWinGivesTheFirstWinItemAndTheNextTheRepeatItem) {
    struct Case { int32_t played, firstWin; uint16_t item; };
    // The order matters: the first row leaves flag 309 set, which is why the second row, with the
    // same flags, expects the repeat item 510. Flag 376 is still clear for the third row, so that
    // one is a first win again.
    const Case cases[] = {{340, 309, 28}, {340, 309, 510}, {387, 376, 915}};
    for (const Case& c : cases) {
        // Set anew in each round, since the end of the previous screen cleared it.
        CScenarioState::SetNamedFlag(308, 1);
        CScenarioState::SetNamedFlag(393, 1);
        CScenarioState::SetNamedFlag(c.played, 1);
        // Counted beforehand so that only the increase is checked, whatever the inventory already
        // holds.
        const int32_t held = CountItemHeld(c.item);
        CActionShogiPresent* present = Create();
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(present->item, c.item) << c.played;
        EXPECT_EQ(present->playedFlag, uint32_t(c.played));
        EXPECT_TRUE(Flag(c.firstWin)) << "the first-win flag is set at once";
        RunThrough(present);
        EXPECT_EQ(CountItemHeld(c.item), held + 1) << c.item;
        present->Update();
        EXPECT_NE(present->GetFlags() & kActionFlagKilled, 0u) << "the end state kills the screen";
        // Destroys the killed screen, and the flags are checked after it; present must not be used
        // from here on.
        actions.FlushDestroyQueue();
        for (int32_t n : {308, 393, 394, c.played}) EXPECT_FALSE(Flag(n)) << n;
        EXPECT_TRUE(Flag(c.firstWin)) << "the first-win flag stays";
    }
}

TEST_F(ShogiPrizeScreen, WithoutAWinNothingIsShownAndNoFlagIsCleared) {
    // Flag 308, the win, is left clear, so the screen is created already in kEnd.
    CScenarioState::SetNamedFlag(393, 1);
    CScenarioState::SetNamedFlag(345, 1);
    CActionShogiPresent* present = Create();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->state, CActionShogiPresent::kEnd);
    EXPECT_EQ(present->item, 2u);
    present->Update();
    EXPECT_EQ(Window(), nullptr);
    present->DestroyNow();
    EXPECT_TRUE(Flag(393));
    EXPECT_TRUE(Flag(345));
    // 314 is the first-win flag belonging to 345 (345 - 31); without a win it must not be set.
    EXPECT_FALSE(Flag(314));
}

TEST_F(ShogiPrizeScreen, AWinWithNoPlayedFlagGivesItem18AndClearsFlag340) {
    CScenarioState::SetNamedFlag(308, 1);
    CScenarioState::SetNamedFlag(394, 1);
    const int32_t held = CountItemHeld(18);
    CActionShogiPresent* present = Create();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->item, 18u);
    EXPECT_EQ(present->playedFlag, 340u);
    RunThrough(present);
    EXPECT_EQ(CountItemHeld(18), held + 1);
    // Raised only after the run, so Create saw no played flag. The screen still clears it on
    // destruction, because it recorded 340 as its played flag.
    CScenarioState::SetNamedFlag(340, 1);
    present->DestroyNow();
    for (int32_t n : {308, 393, 394, 340}) EXPECT_FALSE(Flag(n)) << n;
}

// A prize that finds the bag full waits for the popup the refusal opens, then ends.
TEST_F(ShogiPrizeScreen, APrizeThatFindsNoRoomWaitsForTheConversationsPopups) {
    constexpr uint16_t kFiller = 13;
    items->Item(kFiller, "filler", "");
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 0;
    std::vector<InventoryEntry> saved;
    // Fills all 20 bag slots so the grant finds no room, keeping a copy of each entry to put back
    // at the end.
    for (int32_t i = 0; i < 20; ++i) {
        InventoryEntry* e = GetInventorySlot(kInventoryBag, i, 4);
        ASSERT_NE(e, nullptr);
        saved.push_back(*e);
        ASSERT_NE(AddInventoryItem(kInventoryBag, i, kFiller, 0, 0, 1, 4), nullptr);
    }
    CScenarioState::SetNamedFlag(308, 1);
    CScenarioState::SetNamedFlag(393, 1);
    CScenarioState::SetNamedFlag(341, 1);
    CScenarioState::SetNamedFlag(310, 1);  // won before: the repeat item
    CActionShogiPresent* present = Create();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->item, 510u);
    present->Update();
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(WindowReady());
    Decide(present);
    ASSERT_EQ(present->state, CActionShogiPresent::kGrant);
    WaitForTheWindowToGo(present);
    // The window is gone, so this update tries the grant, which fails and leads to kWait instead
    // of kEnd.
    present->Update();
    EXPECT_EQ(present->state, CActionShogiPresent::kWait) << "no room: the grant failed";
    present->Update();
    EXPECT_EQ(present->state, CActionShogiPresent::kWait) << "no conversation to ask yet";
    // The wait can end only once a conversation exists and reports no open popups; this one has
    // none from the start, so a single update is enough.
    auto* ccc = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(ccc, nullptr);
    ASSERT_EQ(ccc->CountOpenPopups(), 0);
    present->Update();
    EXPECT_EQ(present->state, CActionShogiPresent::kEnd);
    // The bag and the protagonist are global state that outlives the fixture, so both are put back
    // for the tests that follow.
    for (int32_t i = 0; i < 20; ++i) *GetInventorySlot(kInventoryBag, i, 4) = saved[size_t(i)];
    ProtagonistStandIn = savedProtagonist;
}
