/*
 * Checks which spheres, points and boxes are hidden behind square occluders, where a test function
 * returns 0 for hidden and 1 for visible. Each test builds its squares and installs pointers to
 * them, which also packs the usable ones, so queries can follow at once. The queries take only the
 * shape: the occluder set, the packed view and the view volume are globals that the fixture sets
 * up and clears.
 */
#include "src/scene/occlusion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/effect/effect_startup_data.h"
#include "src/scene/culling.h"

namespace {

// As a view matrix this leaves world and view space the same, so depths can be read straight from
// the corners.
const float kOccIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A square occluder facing the eye (at the origin, looking along -z) at depth z, half size h, centred on
// (x, y).
Occluder Square(float z, float h, float x = 0, float y = 0) {
    Occluder o{};
    // The corners run counter-clockwise as the eye sees them, which makes the square face the eye;
    // reversing the order turns it away.
    const float c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int k = 0; k < 4; ++k) {
        o.corners[k].world[0] = x + c[k][0];
        o.corners[k].world[1] = y + c[k][1];
        o.corners[k].world[2] = z;
        o.corners[k].world[3] = 1;
    }
    // Has to follow the corner loop, since the bounds come from the corners.
    o.ComputeBounds();
    return o;
}

struct OcclusionTest : ::testing::Test {
    void SetUp() override {
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
        // The global points into this fixture, so TearDown must clear it before the fixture dies.
        g_pCullingFOV = &fov;
        OccluderSet::Create();
    }
    void TearDown() override {
        // Also runs after a test that has already destroyed the set, so Destroy has to accept
        // being called twice.
        OccluderSet::Destroy();
        g_pCullingFOV = nullptr;
    }
    // The pointers lead into the caller's vector, which must not grow or go away while installed.
    // The array is a member so that it outlives this call and can be passed to Uninstall again.
    void Install(std::vector<Occluder>& list) {
        pointers.clear();
        for (Occluder& o : list) pointers.push_back(&o);
        OccluderSet::Install(pointers.data(), int32_t(pointers.size()));
    }
    CCullingFOV fov;
    std::vector<Occluder*> pointers;
};

TEST_F(OcclusionTest, AWallHidesWhatIsWhollyBehindIt) {
    std::vector<Occluder> list = {Square(-10, 5)};
    Install(list);
    ASSERT_EQ(g_pPackedView->count, 1);
    // Seen from the eye, a wall of half size 5 at depth 10 covers x from -10 to 10 at depth 20.
    // The sphere at x = 15 with radius 1 starts at 14, so it shows.
    const float behind[3] = {0, 0, -20}, front[3] = {0, 0, -5}, aside[3] = {15, 0, -20};
    EXPECT_EQ(OcclusionTestSphere(behind, 1), 0);
    EXPECT_EQ(OcclusionTestSphere(front, 1), 1);
    EXPECT_EQ(OcclusionTestSphere(aside, 1), 1);
    EXPECT_EQ(OcclusionTestPoint(behind), 0);
    // Each row is a half axis of the box, with its length as the half extent.
    const float axes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(OcclusionTestBox(behind, axes), 0);
    // Reaching past the wall's edge, the box shows.
    const float wide[3][4] = {{20, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(OcclusionTestBox(behind, wide), 1);
}

TEST_F(OcclusionTest, AnOccluderSeenFromBehindIsNeverPacked) {
    std::vector<Occluder> list = {Square(-10, 5)};
    std::swap(list[0].corners[1], list[0].corners[3]);  // wound the other way: it faces away
    Install(list);
    EXPECT_EQ(g_pPackedView->count, 0);
    EXPECT_EQ(list[0].depthKey, kOccluderFacingAwayKey);
    const float behind[3] = {0, 0, -20};
    EXPECT_EQ(OcclusionTestSphere(behind, 1), 1);
}

TEST_F(OcclusionTest, AFartherOccluderInsideANearerOnesPyramidIsDropped) {
    // At depth 20 the nearer square covers -10 to 10, and the farther one spans only -5 to 5. It
    // is listed first, so the result cannot come from list order.
    std::vector<Occluder> list = {Square(-20, 5), Square(-10, 5)};
    Install(list);
    ASSERT_EQ(g_pPackedView->count, 1);
    // slotOf is indexed by installed position and holds the packed slot plus one, with 0 for not
    // packed.
    EXPECT_EQ(g_pPackedView->slotOf[1], 1) << "only the nearer one is packed";
    EXPECT_EQ(g_pPackedView->slotOf[0], 0);
    // visibleList holds installed positions, nearest first, so the square at depth 10 leads
    // although it was installed second.
    EXPECT_EQ(g_pOccluderSet->visibleList[0], 1);
}

TEST_F(OcclusionTest, With130VisibleOccludersTheTwoFarthestAreNotUsed) {
    std::vector<Occluder> list;
    // Depth grows with i, so 128 and 129 are the farthest. The tiny squares are spread over a 13
    // by 10 grid to keep them out of each other's pyramids.
    for (int i = 0; i < 130; ++i) list.push_back(Square(-10.0f - float(i), 0.01f, float(i % 13) * 0.5f - 3.0f, float(i / 13) * 0.5f - 2.5f));
    Install(list);
    EXPECT_EQ(g_pOccluderSet->visibleCount, 130);
    EXPECT_EQ(g_pPackedView->count, kPackedOccluderCapacity);
    EXPECT_EQ(g_pPackedView->slotOf[127], 128);
    EXPECT_EQ(g_pPackedView->slotOf[128], 0);
    EXPECT_EQ(g_pPackedView->slotOf[129], 0);
}

TEST_F(OcclusionTest, AFileWithMoreThanTheCapacityIsClampedAndSkipOnceClearsThePack) {
    std::vector<Occluder> list(kOccluderCapacity + 5, Square(-20, 1));
    list[0] = Square(-10, 5);
    Install(list);
    EXPECT_EQ(g_pOccluderSet->occluderCount, kOccluderCapacity);
    EXPECT_EQ(g_pPackedView->count, 1) << "the small walls behind hide in the first one's pyramid";
    // The flag lasts for one rebuild, which empties the pack and clears it; the next rebuild packs
    // the same occluders again.
    OccluderSet::SetSkipOnce();
    OccluderSet::Rebuild(kOccIdentity);
    EXPECT_EQ(g_pPackedView->count, 0);
    EXPECT_EQ(g_pOccluderSet->skipOnce, 0);
    OccluderSet::Rebuild(kOccIdentity);
    EXPECT_EQ(g_pPackedView->count, 1);
}

TEST_F(OcclusionTest, UninstalledOrAbsentSetsHideNothing) {
    std::vector<Occluder> list = {Square(-10, 5)};
    Install(list);
    OccluderSet::Uninstall(pointers.data());
    const float behind[3] = {0, 0, -20};
    EXPECT_EQ(OcclusionTestSphere(behind, 1), 1);
    // The query must also work with no set at all, and then reports the sphere as visible.
    OccluderSet::Destroy();
    EXPECT_EQ(OcclusionTestSphere(behind, 1), 1);
}

TEST_F(OcclusionTest, NearDistanceReturnsToDefaultOutsideCutscenes) {
    // This value does not survive Install, whose rebuild puts 0.1 back.
    OccluderSet::SetNearDistance(3.0f);
    std::vector<Occluder> list = {Square(-10, 5)};
    Install(list);
    EXPECT_FLOAT_EQ(g_pOccluderSet->nearDistance, 0.1f);
    EXPECT_EQ(fov.m_nearOverridden, 0) << "the rebuild restores the view volume's near plane";
}

// The depth keys are scaled by the start-up depth key scale; a wall keeps hiding what is behind it whatever
// the scale, as the occluders and the tested shapes share it.
TEST_F(OcclusionTest, DepthKeysFollowTheStartupScale) {
    // This points at shared values, so they are saved here and copied back at the end for later
    // tests.
    float* scale = DepthKeyScale();
    float saved[4];
    std::memcpy(saved, scale, sizeof saved);
    EXPECT_EQ(saved[2], 1024.0f);
    for (float s : {1024.0f, 100.0f}) {
        for (int k = 0; k < 4; ++k) scale[k] = s;
        std::vector<Occluder> list = {Square(-10, 5)};
        Install(list);
        // The key is the depth moved 0.02 farther, scaled and cut toward zero: 1024 * -10.02 =
        // -10260.48 gives -10260.
        EXPECT_EQ(list[0].depthKey, int32_t(s * (-10.0f - 0.02f))) << s;
        const float behind[3] = {0, 0, -20}, front[3] = {0, 0, -5};
        EXPECT_EQ(OcclusionTestPoint(behind), 0) << s;
        EXPECT_EQ(OcclusionTestPoint(front), 1) << s;
    }
    std::memcpy(scale, saved, sizeof saved);
}

}  // namespace
