#include "src/minigame/17Mahjong/mj_tile_draw.h"

#include <gtest/gtest.h>

#include "src/minigame/17Mahjong/mj_table.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjSlotMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        MjTileSlotsReset();
    }
    void TearDown() override {
        MjTileSlotsReset();
        MjTableReset();
    }
    static MjSlotPose At(float x, int32_t angle = 0) {
        MjSlotPose p;
        p.x = x;
        p.angle = angle;
        return p;
    }
};

TEST_F(MjSlotMotionTest, ATenFrameLinearMoveStepsATenthAFrameAndEndsOnTheEleventhUpdate) {
    MjMoveSlot(7, At(10.0f), 0, 10, kMjSlotLinear);
    EXPECT_EQ(MjSlotMoving(7), 1);
    for (int32_t f = 1; f <= 10; ++f) {
        MjSlotsUpdate();
        EXPECT_NEAR(g_MjDisplaySlots[7].x, float(f), 1e-4) << f;
        EXPECT_EQ(MjSlotMoving(7), 1) << f;
    }
    MjSlotsUpdate();
    EXPECT_EQ(MjSlotMoving(7), 0);
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[7].x, 10.0f);
    EXPECT_EQ(g_MjDisplaySlots[7].state, kMjSlotIdle);
}

TEST_F(MjSlotMotionTest, EaseOutStartsFastAndEaseInSlowBothFromZeroToOne) {
    struct Case {
        int32_t mode;
        bool fasterThanLinearEarly;
    };
    for (const Case c : {Case{kMjSlotEaseOut, true}, Case{kMjSlotEaseIn, false}}) {
        EXPECT_NEAR(MjMoveFraction(c.mode, 0, 20), 0.0f, 1e-5) << c.mode;
        EXPECT_NEAR(MjMoveFraction(c.mode, 20, 20), 1.0f, 1e-5) << c.mode;
        const float early = MjMoveFraction(c.mode, 2, 20);
        EXPECT_EQ(early > 0.1f, c.fasterThanLinearEarly) << c.mode << " " << early;
        float last = 0.0f;
        for (int32_t e = 1; e <= 20; ++e) {
            const float t = MjMoveFraction(c.mode, e, 20);
            EXPECT_GE(t, last) << c.mode << " " << e;  // never turns back
            last = t;
        }
    }
}

TEST_F(MjSlotMotionTest, ATurnGoesTheShortWayRoundThroughZero) {
    MjPlaceSlot(3, 0.0f, 0.0f, 0.0f, 0xF000, true);
    MjSlotsUpdate();
    MjMoveSlot(3, At(0.0f, 0x1000), 0, 4, kMjSlotLinear);
    const int32_t expected[4] = {0xF800, 0x0000, 0x0800, 0x1000};
    for (int32_t f = 0; f < 4; ++f) {
        MjSlotsUpdate();
        EXPECT_EQ(g_MjDisplaySlots[3].angle, expected[f]) << f;
    }
}

TEST_F(MjSlotMotionTest, AShownSlotIsVisibleAtOnceAndAHiddenOneIsDrawnUntilTheNextUpdate) {
    MjShowSlot(20);
    EXPECT_TRUE(MjSlotDrawn(20));
    MjSlotsUpdate();
    MjHideSlot(20);
    EXPECT_TRUE(MjSlotDrawn(20)) << "still drawn this frame";
    EXPECT_FALSE(MjSlotVisible(20)) << "but on its way out";
    MjSlotsUpdate();
    EXPECT_FALSE(MjSlotDrawn(20));
    MjShowSlot(21);
    MjHideSlot(21);  // shown and hidden in one frame
    MjSlotsUpdate();
    EXPECT_FALSE(MjSlotDrawn(21));
    // The highlight copy and its tile can both be shown.
    MjShowSlot(5);
    MjShowSlot(5 + kMjHighlightSlotBase);
    MjSlotsUpdate();
    EXPECT_TRUE(MjSlotDrawn(5));
    EXPECT_TRUE(MjSlotDrawn(5 + kMjHighlightSlotBase));
}

TEST_F(MjSlotMotionTest, ADelayedMoveWaitsItsFramesThenMoves) {
    MjMoveSlotDelayed(9, At(4.0f), 0, 2, kMjSlotLinear, 3);
    for (int32_t f = 0; f < 3; ++f) {
        MjSlotsUpdate();
        EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 0.0f) << f;
        EXPECT_EQ(MjSlotMoving(9), 1) << f;
    }
    MjSlotsUpdate();
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 2.0f);
    MjSlotsUpdate();
    MjSlotsUpdate();
    EXPECT_FLOAT_EQ(g_MjDisplaySlots[9].x, 4.0f);
    EXPECT_EQ(MjSlotMoving(9), 0);
}

TEST_F(MjSlotMotionTest, FacesFollowTheKindTheRedFiveRuleAndTheDoraRing) {
    const int32_t red5m = 16, plain5m = 17;
    struct Case {
        int32_t tile;
        bool following, redRule;
        int32_t face;
    };
    const Case cases[] = {
        {red5m, false, true, 35},    // the red face while the rule is on
        {red5m, false, false, 4},    // the plain five without it
        {plain5m, false, true, 4},
        {88, false, true, 37},       // red 5p
        {8 * 4, true, false, 0},     // 9m: its dora is 1m
        {30 * 4, true, false, 27},   // North: East
        {33 * 4, true, false, 31},   // the last dragon: the first
        {136, false, false, 34},     // past the tiles
        {239, true, true, 34},
    };
    for (const Case& c : cases) {
        g_MjTable.rules.options = c.redRule ? kMjRuleRedFives : 0;
        EXPECT_EQ(MjFaceOf(c.tile, c.following), c.face) << c.tile;
    }
}

}  // namespace
