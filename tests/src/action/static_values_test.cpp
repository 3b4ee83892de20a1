/*
 * Checks the start values of global constants and tables, then two routines that take apart
 * intrusive lists held in globals. The table checks only read single entries. The list tests link
 * local objects into the global lists, so the routine under test must detach them before they go
 * out of scope.
 */
#include "src/action/static_values.h"

#include <gtest/gtest.h>

#include "src/human.h"
#include "src/menu/item_window_request.h"

namespace {

TEST(StaticValues, KnownFolderKinds) {
    // Indices 0 and 5 share one folder, so a folder does not identify its index.
    EXPECT_EQ(Brix::known_folder_ids[2], plat::os::KnownFolder::RoamingAppData);
    EXPECT_EQ(Brix::known_folder_ids[0], plat::os::KnownFolder::LocalAppData);
    EXPECT_EQ(Brix::known_folder_ids[5], plat::os::KnownFolder::LocalAppData);
}

TEST(StaticValues, DelusionFadeReachesZeroInSixtySteps) {
    EXPECT_EQ(DelusionFadeStep, 4.25f);
    float value = 255.0f;
    int steps = 0;
    // 4.25 and its multiples up to 255 are exact in binary floating point, so 60 * 4.25 lands on 0
    // without a rounding remainder.
    while (value > 0.0f) {
        value -= DelusionFadeStep;
        ++steps;
    }
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(value, 0.0f);
}

TEST(StaticValues, SuiteStageConstantsAndTables) {
    EXPECT_NEAR(SuiteStagePointConstants.factor, 0.004363309f, 1e-9f);
    EXPECT_EQ(SuiteStagePointConstants.radius, 1.5f);
    EXPECT_EQ(SuiteStagePointConstants.radius4.w, 1.5f);
    EXPECT_EQ(SuiteStagePointConstants.centre.z, 3.0f);
    EXPECT_EQ(PopupSlotPositions[2][4].x, 832.0f);
    EXPECT_EQ(PopupSlotPositions[1][0].y, 256.0f);
    EXPECT_EQ(HideoutReturnPositions[3].stageId, 38);
    EXPECT_EQ(HideoutReturnPositions[3].endEye.x, 0.686f);
    EXPECT_EQ(HideoutReturnPositions[6].startFov, 40.375f);
    EXPECT_EQ(PendingItemWindowRequest.name[0], '\0');
    EXPECT_EQ(PendingItemWindowRequest.values[3], 0);
    EXPECT_EQ(AreaConnectionHeldFlag, 0);
}

TEST(StaticValues, ExitCleanUpLetsGoOfTheLiveHumans) {
    Human a, b;
    a.m_nextLive = &b;
    b.m_prevLive = &a;
    // First, last and count must agree with the links set by hand above.
    LiveHumanList = {&a, &b, 2};
    EmptyLiveHumanList();
    EXPECT_EQ(LiveHumanList.count, 0u);
    EXPECT_EQ(LiveHumanList.first, nullptr);
    EXPECT_EQ(a.m_nextLive, nullptr);
    EXPECT_EQ(b.m_prevLive, nullptr);
}

// Unlinking the water-map anchor joins the member behind it to the node before it (none when the anchor
// is the head) and leaves the anchor with no neighbours.
TEST(StaticValues, UnlinkingTheWaterMapAnchorJoinsItsNeighbours) {
    for (bool behindANode : {true, false}) {
        otl::link<WaterMapRender> before, member, last;
        // The chain becomes before, anchor, member, last; without the first node the anchor is the
        // head. The second pass needs the anchor left unlinked by the first.
        if (behindANode) WaterMapRenderChain.insert_after(before);
        member.insert_after(WaterMapRenderChain);
        last.insert_after(member);
        UnlinkWaterMapRenderChain();
        EXPECT_FALSE(WaterMapRenderChain.is_linked()) << behindANode;
        EXPECT_EQ(WaterMapRenderChain.next_owner(), nullptr) << behindANode;
        EXPECT_EQ(member.prev_link(), behindANode ? &before : nullptr) << behindANode;
        EXPECT_EQ(before.next_link(), behindANode ? &member : nullptr) << behindANode;
        EXPECT_EQ(member.next_link(), &last) << "the members stay joined";
    }
}

}  // namespace
