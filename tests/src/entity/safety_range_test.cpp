/*
 * Checks the box-shaped safety ranges and the manager that creates, places and searches them. A
 * range is built from a centre, half extents and a 16-bit angle, and answers containment, push and
 * nearest-point queries in world space. The manager finds ranges by position and also builds them
 * from pending placement records during Update.
 */
#include "src/entity/safety_range.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/entity/entity_fixture.h"

namespace {

class SafetyRangeTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        mgr = new CActSeamlessEncountSafetyRangeManager(34, 11, 6, kActionNoParent);
    }
    CActSeamlessEncountSafetyRangeManager* mgr = nullptr;
};

TEST_F(SafetyRangeTest, ContainsTestsAllSixFaces) {
    // The second vector holds half extents: the box reaches from -2 to 2 in x, -1 to 1 in y and -3
    // to 3 in z.
    const SeamlessEncountSafetyRange range({0, 0, 0, 0}, {2, 1, 3, 0}, 0);
    EXPECT_TRUE(range.Contains({1.9f, 0.9f, -2.9f, 0}));
    EXPECT_FALSE(range.Contains({2.1f, 0, 0, 0}));
    EXPECT_FALSE(range.Contains({0, 1.1f, 0, 0}));
    EXPECT_FALSE(range.Contains({0, 0, -3.1f, 0}));
    // The centre's w carries the half diagonal, the square root of 4 + 1 + 9, about 3.74.
    EXPECT_NEAR(range.Centre().w, std::sqrt(14.0f), 1e-5f);
}

TEST_F(SafetyRangeTest, AQuarterTurnSwapsTheHorizontalExtents) {
    // A full turn is 0x10000, so 0x4000 is 90 degrees: the box now spans 7 to 13 in x and -2 to 2
    // in z.
    const SeamlessEncountSafetyRange range({10, 0, 0, 0}, {2, 1, 3, 0}, 0x4000);
    EXPECT_TRUE(range.Contains({12.9f, 0, 0, 0}));   // local z now lies along world x
    EXPECT_FALSE(range.Contains({10, 0, 2.1f, 0}));
}

TEST_F(SafetyRangeTest, PushInsideMovesNearAndOutsidePointsIn) {
    const SeamlessEncountSafetyRange range({0, 0, 0, 0}, {2, 1, 3, 0}, 0);
    EntityVec4 push;
    // The centre is further than the 0.35 margin from each face, so no push is needed.
    range.PushInside(&push, {0, 0, 0, 0}, 0.35f);
    EXPECT_EQ(push.x, 0.0f);
    EXPECT_EQ(push.y, 0.0f);
    EXPECT_EQ(push.z, 0.0f);
    range.PushInside(&push, {2.5f, 0, 0, 0}, 0.35f);
    // The point lies 0.5 beyond the face at x = 2, and the push adds the margin so that it ends
    // 0.35 inside, at 1.65.
    EXPECT_NEAR(push.x, -(0.5f + 0.35f), 1e-5f);
    EXPECT_NEAR(push.y, 0.0f, 1e-6f);
    EXPECT_NEAR(push.z, 0.0f, 1e-6f);
}

TEST_F(SafetyRangeTest, NearestSidePointMeasuresTheVerticalSides) {
    const SeamlessEncountSafetyRange range({0, 0, 0, 0}, {2, 1, 3, 0}, 0);
    EntityVec4 at;
    EXPECT_NEAR(range.NearestSidePoint(&at, {5, 0, 0, 0}), 3.0f, 1e-5f);
    EXPECT_NEAR(at.x, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    // Above the box: y counts double, then is halved back.
    EXPECT_NEAR(range.NearestSidePoint(&at, {2, 3, 0, 0}), 4.0f, 1e-5f);
    // The point is 2 above the top face, which gives the distance 4, yet the returned height is
    // the face's real one.
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
}

TEST_F(SafetyRangeTest, ManagerFindsContainingAndNearestRanges) {
    EntityVec4 at;
    EXPECT_EQ(mgr->FindNearestRange(&at, {0, 0, 0, 0}), nullptr);
    auto* a = mgr->CreateRange({0, 0, 0, 0}, {1, 1, 1, 0});
    auto* b = mgr->CreateRange({10, 0, 0, 0}, {1, 1, 1, 0});
    EXPECT_EQ(a->GetId(), kEntityNoId);
    EXPECT_EQ(mgr->FindRangeContaining({10.5f, 0, 0, 0}), b);
    EXPECT_EQ(mgr->FindRangeContaining({5, 0, 0, 0}), nullptr);
    // From x = 7 the face of b at 9 is 2 away and the face of a at 1 is 6 away.
    EXPECT_EQ(mgr->FindNearestRange(&at, {7, 0, 0, 0}), b);
    EXPECT_NEAR(at.x, 9.0f, 1e-5f);
    EXPECT_EQ(mgr->FindNearestRange(&at, {5, 0, 0, 0}), a);  // equal distances: the earlier wins
}

TEST_F(SafetyRangeTest, PlacedRangesReadCornersThroughTheirOffset) {
    // Corner block right after the 48-byte payload: offset at 44 counts from byte 44.
    PayloadWriter w;
    // The offset 4 at byte 44 leads to byte 48, where the corners (4, 1, 2) and (0, -1, 8) start.
    // Half their differences give 2, 1 and 3, whichever corner is larger on an axis.
    w.place(5, 0, 5, 0x2000).pad_to(44).put(int32_t(4)).put(4.0f).put(1.0f).put(2.0f).put(0.0f).put(-1.0f).put(8.0f);
    AddRecord(0x2B000001, ePlacementCreatePending, w.bytes);
    mgr->Update();
    ASSERT_EQ(mgr->EntityCount(), 1u);
    auto* range = static_cast<SeamlessEncountSafetyRange*>(mgr->EntityAt(0));
    EXPECT_EQ(range->HalfExtents().x, 2.0f);
    EXPECT_EQ(range->HalfExtents().y, 1.0f);
    EXPECT_EQ(range->HalfExtents().z, 3.0f);
    EXPECT_EQ(range->GetAngle(), 0x2000);
    EXPECT_STREQ(range->GetName(), "SeamlessEncountSafetyRange");

    // An offset that leaves the record refuses the range and keeps the record pending.
    PayloadWriter bad;
    bad.place(0, 0, 0, 0).pad_to(44).put(int32_t(4000));
    TestRecord& r = AddRecord(0x2B000002, ePlacementCreatePending, bad.bytes);
    mgr->Update();
    EXPECT_EQ(mgr->EntityCount(), 1u);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
}

TEST(SearchPoint, StartsWithoutGroup) {
    // Group -1 stands for no group, as 0 could be a real index.
    CSearchPoint p;
    EXPECT_EQ(p.GetGroup(), -1);
    EXPECT_EQ(p.taken, 0);
    p.SetGroup(3);
    EXPECT_EQ(p.GetGroup(), 3);
}

}  // namespace
