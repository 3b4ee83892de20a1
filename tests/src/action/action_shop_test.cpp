#include "src/action/action_shop.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/msg/msg_shop.h"

namespace {

class ShopLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        layout = dynamic_cast<CActionShop*>(CreateAction(kShopLayoutActionId, nullptr));
        ASSERT_NE(layout, nullptr);
    }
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
    layout->ShowConfirm();
    layout->Close();
    EXPECT_TRUE(layout->IsClosing());
    EXPECT_FALSE(layout->IsReady());
    EXPECT_FALSE(layout->IsConfirmShown());
    EXPECT_FALSE(layout->IsAnimationDone());
    for (int32_t i = 0; i < CActionShop::kCloseFrames; ++i) layout->Update();
    EXPECT_TRUE(layout->IsAnimationDone());
    EXPECT_NE(layout->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(ShopLayoutTest, OffsetsMoveTheRowsAndTheDetailPlacesAndTheShortcutsReachThem) {
    const ShopLayoutPoint name = layout->GetNamePos(2);
    const ShopLayoutPoint cursor = layout->GetCursorIconPos();
    SetShopOffsetA(10.0f, -4.0f);
    SetShopOffsetB(3.0f, 5.0f);
    EXPECT_FLOAT_EQ(layout->GetNamePos(2).x, name.x + 10.0f);
    EXPECT_FLOAT_EQ(layout->GetNamePos(2).y, name.y - 4.0f);
    EXPECT_FLOAT_EQ(layout->GetCursorIconPos().x, cursor.x + 3.0f);
    EXPECT_FLOAT_EQ(layout->GetCursorIconPos().y, cursor.y + 5.0f);
    // Rows lie one below the other in the order of their index.
    EXPECT_LT(layout->GetNamePos(0).y, layout->GetNamePos(7).y);
}

}  // namespace
