#include "src/minigame/18BattingCenter/batting_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/batting_target_fixture.h"

using batting_test::BoardDesc;

namespace {

class BattingFieldCasts : public batting_test::BattingBoard {
protected:
    MGBattingTarget* Add(const MGBattingTargetDesc& desc, int32_t standing = 1) {
        auto t = std::make_unique<MGBattingTarget>();
        EXPECT_TRUE(t->Init(desc));
        t->standing = standing;
        return field->Adopt(std::move(t));
    }
    // A cast straight down the board's z axis at (x, y).
    bool Cast(float x, float y, float fromZ = 10.0f, float toZ = -10.0f) {
        return field->CastSegment(list, {x, y, fromZ, 1}, {x, y, toZ, 1});
    }
    MGBattingHitList list;
};

}  // namespace

TEST_F(BattingFieldCasts, ADownedTargetIsStillListed) {
    MGBattingTarget* down = Add(BoardDesc(0, 0.4f, -1, -1, 1, 1), 0);
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].target, down);
    EXPECT_EQ(list.CountStandingHits(), 0u) << "the rule then ignores it";
    EXPECT_NEAR(list.finalPoint.z, 0.4f, 1e-5f);
    EXPECT_NEAR(list.endPoint.z, -10.0f, 1e-5f) << "no world hit: the segment's end";
    EXPECT_FLOAT_EQ(list.plane.z, 1.0f) << "the target's plane";
}

TEST_F(BattingFieldCasts, OnlyTheHighestPriorityIsListedEvenWhenFarther) {
    Add(BoardDesc(0, 1.0f, -1, -1, 1, 1, 1));
    MGBattingTarget* far = Add(BoardDesc(1, -1.0f, -1, -1, 1, 1, 2));
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].target, far);
    EXPECT_NEAR(list.finalPoint.z, -1.0f, 1e-5f);
}

TEST_F(BattingFieldCasts, FiveTargetsOfOnePriorityListTheFourNearestInOrder) {
    MGBattingTarget* byDepth[5];
    // Added out of depth order, nearest to the cast's start last.
    const float depths[5] = {-2.0f, 1.0f, 0.0f, -1.0f, 2.0f};
    for (int32_t i = 0; i < 5; ++i) byDepth[i] = Add(BoardDesc(i, depths[i], -1, -1, 1, 1));
    ASSERT_TRUE(Cast(0, 0));
    ASSERT_EQ(list.count, 4);
    const int32_t want[4] = {4, 1, 2, 3};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list.entries[i].target, byDepth[want[i]]) << i;
    EXPECT_NEAR(list.entries[0].point.z, 2.0f, 1e-5f);
}

TEST_F(BattingFieldCasts, AWorldSurfaceInFrontOfTheBoardStopsTheCast) {
    Add(BoardDesc(0, 0.0f, -1, -1, 1, 1));
    AddWall(3.0f);
    ASSERT_TRUE(Cast(0, 0)) << "the world was hit";
    EXPECT_EQ(list.count, 0);
    EXPECT_NEAR(list.endPoint.z, 3.0f, 1e-4f);
    EXPECT_NEAR(list.finalPoint.z, 3.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(list.plane.z), 1.0f, 1e-5f) << "the wall's plane";
    EXPECT_NEAR(list.plane.z * 3.0f + list.plane.w, 0.0f, 1e-4f);
    // A wall behind the board leaves the board to the cast.
    field->Clear();
    Add(BoardDesc(0, 5.0f, -1, -1, 1, 1));
    ASSERT_TRUE(Cast(0, 0));
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(Cast(5, 5)) << "missing the target, the world hit alone answers";
    EXPECT_EQ(list.count, 0);
}

TEST_F(BattingFieldCasts, TheBallStopsWhereItsSphereTouchesTheWall) {
    Add(BoardDesc(0, -2.0f, -1, -1, 1, 1));
    AddWall(0.0f);
    ASSERT_TRUE(field->CastSphere(list, {0, 0, 10, 1}, {0, 0, -10, 1}, 0.5f));
    EXPECT_EQ(list.count, 0);
    EXPECT_NEAR(list.endPoint.z, 0.5f, 1e-4f);
    // Without the wall the sphere reaches the target one radius before its plane.
    field->Clear();
    ctt::empty_collision_world();
    Add(BoardDesc(0, -2.0f, -1, -1, 1, 1));
    ASSERT_TRUE(field->CastSphere(list, {0, 0, 10, 1}, {0, 0, -10, 1}, 0.5f));
    ASSERT_EQ(list.count, 1);
    EXPECT_NEAR(list.finalPoint.z, -1.5f, 1e-5f);
}

TEST_F(BattingFieldCasts, TheSwingJudgeCasts64Along) {
    Add(BoardDesc(0, -50.0f, -1, -1, 1, 1));
    Add(BoardDesc(1, -70.0f, -1, -1, 1, 1));
    ASSERT_TRUE(field->JudgeSwing(list, {0, 0, 10, 1}, {0, 0, -1, 0}));
    ASSERT_EQ(list.count, 1) << "the second lies beyond 64";
    EXPECT_EQ(list.entries[0].target->number, 0);
}

TEST_F(BattingFieldCasts, AimAssistOfStrength0KeepsTheAim) {
    Add(BoardDesc(0, 0.0f, -1, -1, 1, 1));
    Add(BoardDesc(1, 0.0f, 1, -1, 3, 1));
    const MGBattingVec d{0.3f, 0.1f, -2.0f, 0};
    const MGBattingVec r = field->AimAssist({0, 0, 10, 1}, d, 0.0f);
    const float len = Length3(d);
    EXPECT_NEAR(r.x, d.x / len, 1e-5f);
    EXPECT_NEAR(r.y, d.y / len, 1e-5f);
    EXPECT_NEAR(r.z, d.z / len, 1e-5f);
}

TEST_F(BattingFieldCasts, AimAssistPushesAnAimInsideTheBoxAwayFromItsCentreAndLeavesAMissAlone) {
    Add(BoardDesc(0, 0.0f, -4, -1, 4, 1));
    Add(BoardDesc(-3, 0.0f, -40, -40, 40, 40, 0), 1);  // a billboard is not counted in the box
    const MGBattingVec origin{0, 0, 10, 1};
    // Slightly right of the box's centre: pushed further right.
    const MGBattingVec inside = field->AimAssist(origin, {0.1f, 0, -1, 0}, 1.0f);
    EXPECT_GT(inside.x / -inside.z, 0.1f);
    EXPECT_NEAR(Length3(inside), 1.0f, 1e-5f);
    // Outside the box (x beyond 4 at the board): only normalised.
    const MGBattingVec miss{0.6f, 0, -1, 0};
    const MGBattingVec out = field->AimAssist(origin, miss, 1.0f);
    EXPECT_NEAR(out.x / -out.z, 0.6f, 1e-5f);
    // No standing target: the aim is returned as it is.
    field->targets[0]->standing = 0;
    const MGBattingVec same = field->AimAssist(origin, {0.1f, 0, -1, 0}, 1.0f);
    EXPECT_FLOAT_EQ(same.x, 0.1f);
    EXPECT_FLOAT_EQ(same.z, -1.0f);
}

TEST_F(BattingFieldCasts, AnEmptyFieldScattersTheBallWithThreeDraws) {
    const uint32_t saved = g_Random15State;
    g_Random15State = 1234;
    const MGBattingVec d{0, 0, -1, 0};
    const MGBattingVec r = field->AimAssist({0, 0, 10, 1}, d, 1.0f);
    uint32_t expect = 1234;
    for (int i = 0; i < 3; ++i) expect = (expect * 85u + 127u) & 0x7FFFu;
    EXPECT_EQ(g_Random15State, expect);
    EXPECT_NEAR(Length3(r), 1.0f, 1e-5f);
    EXPECT_LT(r.y, 0.0f) << "mostly downward";
    EXPECT_LT(r.z, 0.0f) << "still forward";
    g_Random15State = saved;
}

TEST_F(BattingFieldCasts, AHitListHoldsFourEntries) {
    MGBattingTarget t;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.Append(&t, {}));
    EXPECT_FALSE(list.Append(&t, {}));
    EXPECT_EQ(list.count, 4);
}
