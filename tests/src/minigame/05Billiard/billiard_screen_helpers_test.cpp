/*
 * Checks the small billiards helpers on their own: the pocket indicator list, the HUD hold and the
 * debug colours. The first two tests run on the hall fixture, whose manager supplies the frame
 * counter that dates each indicator and records the speed requests that the hold pushes. The hold
 * test also needs a live scene, because the hold is kept as a flag in that scene.
 */
#include "src/minigame/05Billiard/billiard_screen_helpers.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

using namespace mng_billiard;

TEST_F(BilliardHallTest, AFourthPocketedBallTakesTheOlderOfSlotsOneAndTwoNeverSlotZero) {
    BilliardPocketIndicatorList list;
    InitPocketIndicators(list);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(list.slots[k].index, k);
    EXPECT_FALSE(AnyPocketIndicator(list));
    struct Drop {
        int32_t ball;
        uint32_t frame;
        int32_t slot;  // the slot it lands in
    };
    // The frame counter is what makes a slot old. Balls 3, 7 and 9 fill the slots at frames 10, 11
    // and 12; ball 4 then finds slot 1 (11) older than slot 2 (12) and renews it at 13, so ball 5
    // gets slot 2 and ball 6 slot 1 again.
    const Drop drops[] = {{3, 10, 0}, {7, 11, 1}, {9, 12, 2}, {4, 13, 1}, {5, 14, 2}, {6, 15, 1}};
    for (const Drop& d : drops) {
        manager.m_frameCounter = d.frame;
        EXPECT_EQ(FindFreeIndicator(list), d.slot) << "ball " << d.ball;
        AddPocketIndicator(list, d.ball, 2);
        EXPECT_EQ(list.slots[d.slot].ball, d.ball);
        EXPECT_EQ(list.slots[d.slot].active, 1);
    }
    EXPECT_EQ(list.slots[0].ball, 3) << "the first ball of the shot keeps its indicator";
    EXPECT_TRUE(AnyPocketIndicator(list));
    HidePocketIndicators(list);
    EXPECT_FALSE(AnyPocketIndicator(list));
    UpdatePocketIndicators(list);  // no screens: nothing to show, nothing breaks
}

TEST_F(BilliardHallTest, TheHudHoldPushesOneRequestAndReleasesOnlyWhatItHolds) {
    CBilliardScene scene(0);
    const int32_t before = manager.m_speedRequestCount;
    EndHudHide();
    EXPECT_EQ(manager.m_speedRequestCount, before) << "nothing held, nothing released";
    BeginHudHide(1);
    BeginHudHide(1);
    ASSERT_EQ(manager.m_speedRequestCount, before + 1);
    EXPECT_EQ(manager.m_speedRequests[before], 1);
    EXPECT_NE(scene.m_sceneFlags & kBilliardSceneHudHold, 0);
    // Resetting after the shot gives up the hold too: it pushes the second request and clears the
    // flag, so the EndHudHide below finds nothing to release.
    ResetAfterShot();
    ASSERT_EQ(manager.m_speedRequestCount, before + 2);
    EXPECT_EQ(scene.m_sceneFlags & kBilliardSceneHudHold, 0);
    EndHudHide();
    EXPECT_EQ(manager.m_speedRequestCount, before + 2);
    ASSERT_NE(scene.m_camera, nullptr);
}

TEST(BilliardScreenHelpers, DebugColoursAndTheClearedCell) {
    EXPECT_EQ(GetDebugColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(GetDebugColor(3), 0xFF4040FFu);
    EXPECT_EQ(GetDebugColor(15), 0xFF002040u);
    EXPECT_EQ(GetDebugColor(16), 0xFFFFFFFFu);
    EXPECT_EQ(GetDebugColor(-1), 0xFFFFFFFFu);
    int* cell = new int(4);
    DestroyAndClear(cell);
    EXPECT_EQ(cell, nullptr);
    DestroyAndClear(cell);  // an empty cell stays empty
    EXPECT_EQ(cell, nullptr);
}

}  // namespace
