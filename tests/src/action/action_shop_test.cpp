/*
 * Drives the shop's layout action through its opening and closing, its row and detail positions,
 * the arms pages and the guide words it draws. The tests step the layout by calling Update
 * directly, and it counts as ready after kOpenFrames of these calls. Shop windows open and query
 * the layout through the global action manager, so the fixture installs one before anything is
 * created. What a draw shows is read from the global list of submitted sprite commands, which has
 * to be cleared around the draw.
 */
#include "src/action/action_shop.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_arms.h"
#include "src/msg/msg_shop_windows.h"

namespace {

class ShopLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        layout = dynamic_cast<CActionShop*>(CreateAction(kShopLayoutActionId, nullptr));
        ASSERT_NE(layout, nullptr);
    }
    // The layout belongs to the manager, so DestroyAll disposes of it and it is not deleted here.
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
    }
    CActionManager* manager = nullptr;
    CActionShop* layout = nullptr;
};

TEST_F(ShopLayoutTest, OpensThenClosesWithItsAnimationsAndEndsItself) {
    EXPECT_FALSE(layout->IsReady());
    for (int32_t i = 0; i < CActionShop::kOpenFrames; ++i) layout->Update();
    EXPECT_TRUE(layout->IsReady());
    // The confirmation is shown first so that the check after Close proves that closing takes it
    // away.
    layout->ShowConfirm();
    layout->Close();
    EXPECT_TRUE(layout->IsClosing());
    EXPECT_FALSE(layout->IsReady());
    EXPECT_FALSE(layout->IsConfirmShown());
    // The done state belongs to the animation now playing: Close makes it false, and it turns true
    // once kCloseFrames updates have run.
    EXPECT_FALSE(layout->IsAnimationDone());
    for (int32_t i = 0; i < CActionShop::kCloseFrames; ++i) layout->Update();
    EXPECT_TRUE(layout->IsAnimationDone());
    // At this point the layout is only flagged as killed; the object still exists, which is why
    // its flags can be read.
    EXPECT_NE(layout->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(ShopLayoutTest, OffsetsMoveTheRowsAndTheDetailPlacesAndTheShortcutsReachThem) {
    // Both places are read before the offsets change, so the checks compare differences and do not
    // depend on the layout's own coordinates.
    const ShopLayoutPoint name = layout->GetNamePos(2);
    const ShopLayoutPoint cursor = layout->GetCursorIconPos();
    // Offset A moves the rows and offset B the cursor icon among the detail places. Each check
    // would fail if the two were swapped.
    SetShopOffsetA(10.0f, -4.0f);
    SetShopOffsetB(3.0f, 5.0f);
    EXPECT_FLOAT_EQ(layout->GetNamePos(2).x, name.x + 10.0f);
    EXPECT_FLOAT_EQ(layout->GetNamePos(2).y, name.y - 4.0f);
    EXPECT_FLOAT_EQ(layout->GetCursorIconPos().x, cursor.x + 3.0f);
    EXPECT_FLOAT_EQ(layout->GetCursorIconPos().y, cursor.y + 5.0f);
    // Rows lie one below the other in the order of their index.
    EXPECT_LT(layout->GetNamePos(0).y, layout->GetNamePos(7).y);
}

// The guide words the screen submitted in its last draw (confirm, cancel), or (-1, -1) when none.
std::pair<int32_t, int32_t> DrawnGuide(CActionShop* layout) {
    // Clearing first keeps out commands of earlier draws. The guide is read from the last command,
    // so this helper relies on Draw submitting it after everything else.
    ClearSubmittedSpriteCommands();
    layout->Draw();
    const std::vector<SpriteCommandRecord>& sent = GetSubmittedSpriteCommands();
    const std::pair<int32_t, int32_t> words = sent.empty() ? std::pair{-1, -1} : std::pair{sent.back().words[0], sent.back().words[1]};
    ClearSubmittedSpriteCommands();
    return words;
}

TEST_F(ShopLayoutTest, TheArmsWindowsShowTheirPagesAndTheBlacksmithItsVariant) {
    struct Case {
        int32_t page, variant;
        int32_t wantVariant;
    };
    // All three cases ask for variant 4, but only the blacksmith's window hands its variant on;
    // the other two pages must report 0.
    const Case cases[] = {{kShopPageBlacksmith, 4, 4}, {kShopPageArmsRecovery, 4, 0}, {kShopPageArmsRecipe, 4, 0}};
    for (const Case& c : cases) {
        // Removes the layout of the fixture or of the previous case, so the lookup below can only
        // find the one this window opens. The fixture's layout pointer is stale from here until it
        // is looked up again after the loop.
        manager->DestroyAll();
        CMsgShopBase* window = nullptr;
        CMsgBlacksmith smith(0);
        CMsgArmsRecovery recovery(0);
        CMsgArmsRecipe recipe(0);
        window = c.page == kShopPageBlacksmith ? static_cast<CMsgShopBase*>(&smith)
                 : c.page == kShopPageArmsRecovery ? static_cast<CMsgShopBase*>(&recovery)
                                                   : static_cast<CMsgShopBase*>(&recipe);
        smith.variant = c.variant;
        window->OpenLayout();
        auto* shown = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId));
        ASSERT_NE(shown, nullptr) << c.page;
        EXPECT_EQ(shown->GetPage(), c.page);
        EXPECT_EQ(shown->GetVariant(), c.wantVariant) << c.page;
        EXPECT_FALSE(window->IsLayoutReady()) << "the page opens first";
        for (int32_t i = 0; i < CActionShop::kOpenFrames; ++i) shown->Update();
        EXPECT_TRUE(window->IsLayoutReady()) << c.page;
    }
    layout = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId));
    // Page 5 is refused and the page stays as it was, which is the recipe page opened by the last
    // case.
    layout->ShowPage(5);
    EXPECT_EQ(layout->GetPage(), kShopPageArmsRecipe) << "only the three arms pages exist";
}

TEST_F(ShopLayoutTest, SendModeShowsTheBackGuideOnlyWhileTheSendWindowIsQuiet) {
    EXPECT_EQ(DrawnGuide(layout), (std::pair{-1, -1})) << "no guide before the screen is ready";
    for (int32_t i = 0; i < CActionShop::kOpenFrames; ++i) layout->Update();
    layout->SetMode(0, 0);
    EXPECT_EQ(DrawnGuide(layout), (std::pair{CActionShop::kGuideDecide, CActionShop::kGuideBack}));
    layout->SetMode(CActionShop::kModeSend, 0);
    // In send mode the back word is 0 unless there is a send window and it is quiet. The steps
    // below add the window first and the quiet state second, and only then does the word appear.
    EXPECT_EQ(DrawnGuide(layout), (std::pair{CActionShop::kGuideDecide, 0})) << "no send window: not quiet";
    auto* talk = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
    ASSERT_NE(talk, nullptr);
    CMsgSend send(1);
    talk->shopWindow = &send;
    EXPECT_EQ(DrawnGuide(layout).second, 0);
    SetShopWindowQuiet(1);
    EXPECT_EQ(DrawnGuide(layout).second, CActionShop::kGuideBack);
    layout->SetMode(5, 0);  // throw: back is always shown
    // Quiet is switched off again so that the back word seen in this mode cannot come from the
    // send window's state.
    SetShopWindowQuiet(0);
    EXPECT_EQ(DrawnGuide(layout).second, CActionShop::kGuideBack);
    // The send window is a local variable, so the talk must let go of it before it is destroyed;
    // the talk itself lives until TearDown.
    talk->shopWindow = nullptr;
}

}  // namespace
