// The second gallery's letterbox mask: one mask on the drawable list of its object list, its life from
// closing to gone, and the edges the HUD reads.
#include "src/minigame/31Shooting2/shooting2_mask.h"

#include <gtest/gtest.h>

using namespace MGShooting;

namespace {

TEST(Shooting2Mask, ShowsOnceDrawsInPassTwoAndEndsOnTheSecondOpeningFrame) {
    MGShooting2ObjList list;
    // Without a mask the edges are the full picture, as fractions of its height, so a reader needs
    // no check for one.
    EXPECT_EQ(MGShooting2Mask::GetTopEdge(), 0.0f);
    EXPECT_EQ(MGShooting2Mask::GetBottomEdge(), 1.0f);
    MGShooting2Mask::Hide();  // nothing to hide
    EXPECT_TRUE(list.IsEmpty());
    ASSERT_EQ(MGShooting2Mask::Show(), 1);
    ASSERT_EQ(MGShooting2Mask::Show(), 1);
    MGShooting2Mask* mask = MGShooting2Mask::Instance();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(list.First(), mask);
    EXPECT_EQ(mask->m_link.nextOwner, nullptr) << "one mask only";
    // The drawable list is separate from the owner chain, so the mask must be on both now and off
    // both at the end.
    EXPECT_EQ(list.FirstDrawable(), mask);
    EXPECT_EQ(mask->m_passMask, 4u);
    list.Update(1.0f);
    list.Update(1.0f);
    // Each step closes 1/18, so two give 2/18 = 0.111. Hiding takes the same steps back: the first
    // leaves 1/18 and the mask alive, the second reaches zero and ends it.
    EXPECT_NEAR(mask->m_coverage, 0.11111111f, 1e-7f);
    MGShooting2Mask::Hide();
    list.Update(1.0f);
    ASSERT_EQ(MGShooting2Mask::Instance(), mask);
    list.Update(1.0f);
    EXPECT_EQ(MGShooting2Mask::Instance(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FirstDrawable(), nullptr);
}

TEST(Shooting2Mask, ClosedBarsCoverAFifthAtEachEdge) {
    MGShooting2ObjList list;
    MGShooting2Mask::Show();
    // 17/18 is still short of closed; the 18th step completes it.
    for (int32_t i = 0; i < 17; ++i) list.Update(1.0f);
    EXPECT_LT(MGShooting2Mask::Instance()->m_coverage, 1.0f);
    list.Update(1.0f);
    EXPECT_FLOAT_EQ(MGShooting2Mask::GetTopEdge(), 0.2f);
    EXPECT_FLOAT_EQ(MGShooting2Mask::GetBottomEdge(), 0.8f);
}

TEST(Shooting2Mask, WithoutAListTheMaskIsNotMade) {
    // In a shared process this also relies on the earlier tests' lists having withdrawn themselves
    // when destroyed.
    ASSERT_EQ(MGShooting2ObjList::Current(), nullptr);
    EXPECT_EQ(MGShooting2Mask::Show(), 0);
    EXPECT_EQ(MGShooting2Mask::Instance(), nullptr);
}

}  // namespace
