/*
 * Checks the walk body's default answers, then walking chips run for a step or two on the
 * fixture's owner. The body tests put state on a human or close an area through the path group
 * manager, and ask the body about it directly. The chip tests start a chip, step it and look at
 * the children it has hung under itself. The closed edges and area walls are shared state that
 * must be undone after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/human_draw.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/chase_chips.h"
#include "src/wanderer/drunk_chips.h"
#include "src/wanderer/encounter_approach.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/path_detour.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/walker_items.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wander_variants.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

// Puts the point at height 0 with w 1, so that a test spells out only x and z.
EntityVec4 WireWalkPoint(float x, float z) { return EntityVec4{x, 0, z, 1}; }

// Lists the kinds of the chip's direct children. The next child hangs from the tail of the current
// child's queue, so chips queued behind a child are stepped over and not listed. A null chip gives
// an empty list.
std::vector<uint16_t> WireWalkChildKinds(AIChip* chip) {
    std::vector<uint16_t> kinds;
    for (AIChip* c = chip != nullptr ? chip->m_children : nullptr; c != nullptr; c = AIChipQueueTail(c)->m_follow)
        kinds.push_back(c->m_kind);
    return kinds;
}

class WireWalkTest : public WalkChipTest {
protected:
    // Reopening the edges goes through the inherited groups, so it is done before the base
    // tear-down. The area walls are reached through a free function and would otherwise carry over
    // into the next test.
    void TearDown() override {
        groups->ReopenClosedEdges();
        GetAreaWalls().Clear();
        WalkChipTest::TearDown();
    }
    // Asked directly, unlike the fixture's walk, whose answers a test sets by hand.
    WalkBody plain;  // the default answers
};

// The fields are written on the owner and must come back through the body unchanged. The steering
// point goes the other way: the body writes it and the owner's field is read.
TEST_F(WireWalkTest, TheWalkReadsTheAvoidanceFieldsTheProximityStepLeavesOnTheHuman) {
    ReactTestHuman other;
    EXPECT_EQ(plain.AvoidPartner(&owner), nullptr);
    owner.avoidPartner.reset(&other);
    owner.passPoint = WireWalkPoint(3, 4);
    owner.partnerHasRightOfWay = 1;
    EXPECT_EQ(plain.AvoidPartner(&owner), &other);
    EXPECT_FLOAT_EQ(plain.PassPoint(&owner).x, 3.0f);
    EXPECT_FLOAT_EQ(plain.PassPoint(&owner).z, 4.0f);
    EXPECT_TRUE(plain.PartnerHasRightOfWay(&owner));
    owner.partnerHasRightOfWay = 0;
    EXPECT_FALSE(plain.PartnerHasRightOfWay(&owner));
    plain.SetSteeringPoint(&owner, WireWalkPoint(7, -2));
    EXPECT_FLOAT_EQ(owner.m_steeringPoint.x, 7.0f);
    EXPECT_FLOAT_EQ(owner.m_steeringPoint.z, -2.0f);
    // The owner belongs to the fixture and other is a local, so the link is dropped before other
    // is destroyed.
    owner.avoidPartner.reset(nullptr);
    // The carry category is the draw's own.
    EXPECT_EQ(plain.CarryCategory(&owner), GetCarryCategory(*owner.GetDraw()));
}

// The expected answers fit a reach of 0.5 around the line from (0, 0) to (2, 0). The point (1.0,
// 0.3) is 0.3 off the line and (2.4, 0) is 0.4 past its end, so both are in; 0.7 off the line and
// 0.6 before its start are out.
TEST_F(WireWalkTest, TheLooseCutAreaTestTakesTheTwoPointAllowanceTheStrictOneDoesNot) {
    PathGroup* g = MakeGroup(0);
    MakeEdge(g, MakeNode(g, -10, 0, 0, 2.0f), MakeNode(g, 10, 0, 0, 2.0f), 2.0f, 2.0f);
    const EntityVec4 talk[2] = {WireWalkPoint(0, 0), WireWalkPoint(2, 0)};
    struct Case {
        float x, z;
        bool loose;
    };
    const Case cases[] = {{1.0f, 0.3f, true}, {2.4f, 0.0f, true}, {1.0f, 0.7f, false}, {-0.6f, 0.0f, false}};
    EXPECT_FALSE(plain.InCutAreaLoose(&owner));  // no area yet
    groups->CloseAround(talk, 2, 0.5f);
    for (const Case& c : cases) {
        owner.Place(c.x, 0, c.z, 0);
        EXPECT_EQ(plain.InCutAreaLoose(&owner), c.loose) << c.x << " " << c.z;
        // Checks one direction only: the strict test may refuse a point the loose one takes, but
        // must not take one the loose test refuses.
        EXPECT_FALSE(GetReactBody().InCutArea(&owner) && !c.loose);
    }
    owner.Place(1.0f, 0, 0.3f, 0);
    // The same point passed in the loop above, so the refusal comes from the switch and not from
    // the place.
    groups->m_areaWallTestsOff = 1;
    EXPECT_FALSE(plain.InCutAreaLoose(&owner));
    groups->m_areaWallTestsOff = 0;
}

// The two talk points lie either side of the edge along z 0, while the other edge runs 30 away.
// Only the first gets a detour, so the second must give null in both directions.
TEST_F(WireWalkTest, ACutEdgeSendsItsWalkersToItsDetourAndTheDetourBackToTheCutEdge) {
    PathGroup* g = MakeGroup(0);
    PathEdge* edge = MakeEdge(g, MakeNode(g, -10, 0, 0, 2.0f), MakeNode(g, 10, 0, 0, 2.0f), 2.0f, 2.0f);
    PathEdge* other = MakeEdge(g, MakeNode(g, -10, 0, 30, 2.0f), MakeNode(g, 10, 0, 30, 2.0f), 2.0f, 2.0f);
    EXPECT_EQ(plain.DetourEdgeNear(edge, WireWalkPoint(-5, 0)), nullptr);  // no detour yet
    const EntityVec4 talk[2] = {WireWalkPoint(0, 0.2f), WireWalkPoint(0.3f, -0.2f)};
    groups->CloseAround(talk, 2, 0.5f);
    ASSERT_NE(DetourOf(edge), nullptr);
    PathEdge* near = plain.DetourEdgeNear(edge, WireWalkPoint(-5, 0));
    ASSERT_NE(near, nullptr);
    // The answer is one of the detour's own edges, and from that edge alone the body must find the
    // way back to the cut one.
    EXPECT_TRUE(DetourOf(edge)->OwnsEdge(near));
    EXPECT_EQ(plain.CutEdgeHolding(near), edge);
    EXPECT_EQ(plain.CutEdgeHolding(other), nullptr);  // on no detour
    EXPECT_EQ(plain.DetourEdgeNear(other, WireWalkPoint(-5, 30)), nullptr);
}

TEST_F(WireWalkTest, ALookAroundWithNoOneNearLooksAtAPointFarAhead) {
    walk.lookChance = 100;
    // With no partner to look at, the chip is left with the point ahead.
    walk.partner = nullptr;
    owner.m_statusWord = kWalkerLookStyleA;
    auto* look = static_cast<AIChip_WalkerLookAt*>(CreateAIChipWalkerLookAt());
    look->Reset();
    Start(look);
    Step();
    ASSERT_NE(look->m_look.chip, nullptr);
    auto* child = static_cast<AIChip_LookAt*>(look->m_look.chip);
    // A non-zero point mode means the child looks at m_lookPoint.
    EXPECT_NE(child->m_pointMode, 0);
    const EntityVec4 d = owner.GetHeadingDir0();
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The heading is scaled to length 1 before it is multiplied by kWanderLookAhead, so a zero
    // heading has to stop the test before the division.
    ASSERT_GT(len, 0.0f);
    EXPECT_NEAR(child->m_lookPoint.x, d.x / len * kWanderLookAhead, 1e-2f);
    EXPECT_NEAR(child->m_lookPoint.z, d.z / len * kWanderLookAhead, 1e-2f);
    owner.m_statusWord = 0;
}

TEST_F(WireWalkTest, TheDrunkWalkStartsTheDrunksActionBesideItsWalk) {
    ReactTestHuman partner;
    auto* chip = static_cast<AIChip_WanderingBoozer*>(CreateAIChipWanderingBoozer());
    chip->Begin(0.3f, nullptr, &partner);
    Start(chip);
    Step();
    const std::vector<uint16_t> kinds = WireWalkChildKinds(chip);
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kAIChipKindBoozerAction), kinds.end());
    // The assertion above makes sure this loop meets at least one such child; without it the loop
    // could check nothing and still pass.
    for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow)
        if (c->m_kind == kAIChipKindBoozerAction) {
            EXPECT_EQ(static_cast<AIChip_BoozerAction*>(c)->m_passive, 0);
        }
    // Done while partner, a local the chip was given, still exists.
    EnsureWandererTranslator(&owner)->Release();
}

TEST_F(WireWalkTest, TheEncounterApproachMeasuresTheChaseDistanceBesideItsWalk) {
    ReactTestHuman target;
    target.Place(15, 0, 0, 0);
    auto* chip = static_cast<AIChip_RandomEncountApproach*>(CreateAIChipRandomEncountApproach());
    chip->Begin(&target, 0.0f);
    Start(chip);
    Step();
    // The children are read only after this second step.
    Step();
    const std::vector<uint16_t> kinds = WireWalkChildKinds(chip);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kAIChipKindChaseDistanceMeasure), kinds.end());
    EnsureWandererTranslator(&owner)->Release();
    // After the release no encounter talk callback may be left counted.
    EXPECT_EQ(EncounterTalkCallbackCount(), 0u);
}

TEST_F(WireWalkTest, AnInterestWalkerTestsThePathGroupManagersAreaWalls) {
    PathGroup* g = MakeGroup(0);
    MakeEdge(g, MakeNode(g, -10, 0, 0, 2.0f), MakeNode(g, 10, 0, 0, 2.0f), 2.0f, 2.0f);
    // The owner stands on the same spot before and after the area is closed, so only the closing
    // can change the answer. The spot is about 0.41 from the talk point (0, 0.2), inside the 0.5
    // margin; (8, 5) is far outside it.
    owner.Place(0.1f, 0, 0.6f, 0);
    EXPECT_FALSE(GetInterestChipHooks().insideAreaWalls(&owner));  // no walls yet
    const EntityVec4 talk[2] = {WireWalkPoint(0, 0.2f), WireWalkPoint(0.3f, -0.2f)};
    groups->CloseAround(talk, 2, 0.5f);
    EXPECT_TRUE(GetInterestChipHooks().insideAreaWalls(&owner));
    owner.Place(8.0f, 0, 5.0f, 0);
    EXPECT_FALSE(GetInterestChipHooks().insideAreaWalls(&owner));
}

}  // namespace
