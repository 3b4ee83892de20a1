#include <gtest/gtest.h>

#include "src/msg/placement_set.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

bool g_reactPlannedShortcuts = false;  // what the latest plan asked for (the navigator may be gone)

// A navigator the test drives: it answers the statuses and steps it is given.
class ReactFakeNavigator : public AimNavigator {
public:
    ~ReactFakeNavigator() override;
    void SetGroup(Entity*) override {}
    void SetHighProbes(bool on) override { highProbes = on; }
    void SetDestination(const EntityVec4&, const EntityVec4&, float, bool s, bool) override {
        ++plans;
        shortcuts = s;
        g_reactPlannedShortcuts = s;
        status = planStatus;
    }
    int32_t Status() const override { return status; }
    int32_t Step(const EntityVec4&) override { return stepAnswer; }
    EntityVec4 SubTarget() const override { return EntityVec4{1, 0, 1, 1}; }
    bool HasCurrentEdge() const override { return true; }
    bool IsSuspended() const override { return false; }
    bool CorridorPoint(const EntityVec4&, EntityVec4* axis, float* w) override {
        *axis = EntityVec4{0, 0, 5, 1};
        *w = 0.25f;
        return corridor;
    }
    void ReleaseEdge() override { ++releases; }
    void SetSuspendCallback(void (*cb)(void*), void* ctx) override {
        callback = cb;
        context = ctx;
    }
    bool TakeResumeEdge(Human*) override { return resumeEdge; }
    void Suspend() { callback(context); }

    int32_t planStatus = 3, status = 5, stepAnswer = 0, plans = 0, releases = 0;
    bool shortcuts = true, highProbes = false, corridor = false, resumeEdge = true;
    void (*callback)(void*) = nullptr;
    void* context = nullptr;
};
ReactFakeNavigator* g_reactLastNavigator = nullptr;
int32_t g_reactNavigatorsAlive = 0;
ReactFakeNavigator::~ReactFakeNavigator() { --g_reactNavigatorsAlive; }
AimNavigator* ReactMakeFakeNavigator() {
    ++g_reactNavigatorsAlive;
    return g_reactLastNavigator = new ReactFakeNavigator;
}

class ReactWalkPoint : public ReactChipTest {
protected:
    void TearDown() override {
        ReactChipTest::TearDown();
        SetAimNavigatorFactory(nullptr);
        DefaultStreetPathGroupSlot() = nullptr;
        EXPECT_EQ(g_reactNavigatorsAlive, 0);
    }
    AIChip_AimAtPos* Aim(float x, float z, int32_t slowDown = 1) {
        AimParams params;
        params.target[0] = x;
        params.target[2] = z;
        auto* chip = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
        chip->Begin(params, 1, slowDown, nullptr);
        Start(chip);
        return chip;
    }
    ReactTestHuman group;
};

TEST_F(ReactWalkPoint, AnAimAlreadyWithinItsRadiusEndsAtItsFirstStep) {
    owner.Place(0.2f, 0, 0.2f, 0);
    Aim(0, 0);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_TRUE(body.steerSpeeds.empty());
}

// Leaving the walk, the walker takes the height it reached as its ground (a stair top, a raised pavement).
TEST_F(ReactWalkPoint, AnEndedAimLeavesTheReachedHeightAsTheGround) {
    owner.Place(0.2f, 1.5f, 0.2f, 0);
    Aim(0, 0);
    Step();
    ASSERT_EQ(Root(), nullptr);
    ASSERT_EQ(body.groundHeights.size(), 1u);
    EXPECT_FLOAT_EQ(body.groundHeights[0], 1.5f);
}

TEST_F(ReactWalkPoint, SlowDownNearDropsKeepFullSpeedCloseToTheGoal) {
    struct Case {
        float z;
        int32_t slowDown, keepFull;
    };
    const Case kCases[] = {{5.0f, 1, 1}, {3.2f, 1, 0}, {2.0f, 0, 1}};
    for (const Case& c : kCases) {
        body.keepFull.clear();
        owner.Place(0, 0, 0, 0);
        Aim(0, c.z, c.slowDown);
        Step();
        ASSERT_EQ(body.keepFull.size(), 1u) << c.z;
        EXPECT_EQ(body.keepFull[0], c.keepFull) << c.z;
        EXPECT_NEAR(body.steerPoint.z, c.z, 1e-6f);  // straight at the goal without the graph's navigator
        EXPECT_FLOAT_EQ(body.steerSpeeds.back(), 2.0f);
        // The walk's sub-target is the owner's steering point, which the proximity step reads.
        EXPECT_NEAR(owner.m_steeringPoint.z, c.z, 1e-6f) << c.z;
    }
    owner.Place(0, 0, 2.3f, 0);
    Step();
    EXPECT_EQ(Root(), nullptr);  // arrived within 0.5
}

TEST_F(ReactWalkPoint, ANamedPathGroupNeverUsesShortcutsAndAnEmptyPathFails) {
    SetAimNavigatorFactory(ReactMakeFakeNavigator);
    DefaultStreetPathGroupSlot() = &group;
    AimParams params;
    params.pathGroup = 0x1234;
    auto* chip = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    chip->BeginDefault(params, nullptr);
    EXPECT_EQ(chip->m_params.shortcuts, 0);
    Start(chip);
    Step();
    Step();
    EXPECT_EQ(g_reactLastNavigator->plans, 0);  // no such group: it waits
    owner.m_statusWord |= kWalkerHighProbes;
    Aim(3, 3);
    EXPECT_TRUE(g_reactLastNavigator->highProbes);
    g_reactLastNavigator->planStatus = AimNavigator::kEmptyPath;
    Step();
    EXPECT_TRUE(g_reactPlannedShortcuts);
    EXPECT_EQ(Root(), nullptr);  // its navigator went with it
}

TEST_F(ReactWalkPoint, ASuspendedNavigatorRestartsTheWalkAndWaitsOutAConversationWithoutAnEdge) {
    SetAimNavigatorFactory(ReactMakeFakeNavigator);
    DefaultStreetPathGroupSlot() = &group;
    AIChip_AimAtPos* chip = Aim(0, 9);
    ReactFakeNavigator* nav = g_reactLastNavigator;
    Step();
    EXPECT_EQ(chip->State(), 335u);
    EXPECT_EQ(nav->plans, 1);
    nav->resumeEdge = false;
    body.conversation = true;
    body.queued.clear();
    nav->Suspend();
    EXPECT_EQ(chip->State(), 1u);
    EXPECT_EQ(chip->m_navigator, nav);  // kept, still owned
    EXPECT_EQ(chip->m_noStartEdge, 1);
    Step();
    Step();
    Step();
    ASSERT_EQ(body.queued.size(), 1u);
    EXPECT_EQ(body.queued[0].motion, 95);
    EXPECT_TRUE(body.queued[0].fromSet);  // the action set's standing entry, not motion id 95
    EXPECT_EQ(nav->plans, 1);
    body.conversation = false;
    Step();
    EXPECT_EQ(nav->plans, 2);
    EXPECT_EQ(chip->m_noStartEdge, 0);
}

TEST_F(ReactWalkPoint, ACorridorEdgePullsTheOwnerBackInside) {
    SetAimNavigatorFactory(ReactMakeFakeNavigator);
    DefaultStreetPathGroupSlot() = &group;
    owner.Place(3, 0, 5, 0);
    Aim(0, 20);
    g_reactLastNavigator->corridor = true;
    Step();
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_NEAR(p.x, 3.0f - 0.03f, 1e-5f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
}

TEST_F(ReactWalkPoint, AutoShoesRunForTheWholeWalk) {
    owner.m_placementFlags |= kPlacementAutoShoes;
    owner.m_displayOverride = 3;
    AIChip_AimAtPos* chip = Aim(0, 9);
    Step();
    Step();
    ASSERT_NE(chip->m_shoesHandle.chip, nullptr);
    EXPECT_EQ(chip->m_shoesHandle.chip->m_kind, AIChip_AutoShoes::kKind);
    EXPECT_EQ(owner.m_displayOverride, 0);
    owner.Place(0, 0, 9, 0);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(owner.m_displayOverride, 3);
}

// The point walk gives the motion module walk value B only: value A belongs to the entity walks that set it
// (a run to an entity), so an aim started with A = 1 leaves the module's value A alone.
TEST_F(ReactWalkPoint, TheWalkGivesValueBAndLeavesValueAAlone) {
    owner.Place(0, 0, 0, 0);
    AimParams params;
    params.target[2] = 9.0f;
    params.walkValueA = 1;
    params.walkValueB = 2;
    auto* chip = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    chip->Begin(params, 1, 1, nullptr);
    Start(chip);
    Step();
    Step();
    EXPECT_TRUE(body.walkValueA.empty());
    ASSERT_EQ(body.walkValueB.size(), 2u);
    EXPECT_EQ(body.walkValueB[0], 2);
    EXPECT_EQ(body.walkValueB[1], 2);
}

// Starting the shoes child does not hold the walk back: the first step already plans and steers.
TEST_F(ReactWalkPoint, StartingAutoShoesStillWalksInTheSameStep) {
    owner.m_placementFlags |= kPlacementAutoShoes;
    owner.Place(0, 0, 0, 0);
    AIChip_AimAtPos* chip = Aim(0, 9);
    Step();
    EXPECT_NE(chip->m_shoesHandle.chip, nullptr);
    ASSERT_EQ(body.steerSpeeds.size(), 1u);
    EXPECT_NEAR(body.steerPoint.z, 9.0f, 1e-6f);
}

TEST_F(ReactWalkPoint, MoveToEntityIdlesAfterArrivingAndFacesItsEntityFirst) {
    ReactTestHuman face;
    face.Place(-5, 0, 1, 0);
    for (Entity* target : {static_cast<Entity*>(nullptr), static_cast<Entity*>(&face)}) {
        body.queued.clear();
        body.facings.clear();
        owner.Place(0, 0, 0, 0);
        AimParams params;
        params.target[2] = 1;
        auto* chip = static_cast<AIChip_MoveToEntity*>(CreateAIChip(AIChip_MoveToEntity::kKind));
        chip->Begin(params, target, 1);
        Start(chip);
        body.queued.clear();
        Step();  // starts the walk
        owner.Place(0, 0, 1, 0);
        body.commandState = 1;
        for (int i = 0; i < 4; ++i) Step();
        if (target == nullptr) {
            EXPECT_EQ(Root(), nullptr);
            EXPECT_TRUE(body.facings.empty());
        } else {
            ASSERT_EQ(body.facings.size(), 1u);
            EXPECT_EQ(body.facings[0], -0x4000);  // a quarter turn to the left
            EXPECT_NE(Root(), nullptr);               // facing still runs
            body.commandState = 2;
            Step();
            EXPECT_EQ(Root(), nullptr);
        }
        ASSERT_FALSE(body.queued.empty());
        EXPECT_TRUE(body.queued.back().idle);
        EXPECT_EQ(body.queued.back().motion, 0);
    }
}

TEST_F(ReactWalkPoint, ReturnHomeWithoutAPlacementRecordFailsAtOnce) {
    auto* chip = static_cast<AIChip_ReturnHome*>(CreateAIChip(AIChip_ReturnHome::kKind));
    chip->Begin();
    Start(chip);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_FALSE(CarWatchList::Contains(&owner));  // listed at its first step, and off the list at exit
}

// A placed passer-by sent home walks to its placed point (radius 0.5, pace 1.0, the default group), turns to
// its placed heading and is handed back to the chip its placement names.
TEST_F(ReactWalkPoint, ReturnHomeWalksToThePlacedPointTurnsToItsHeadingAndStartsThePlacedChip) {
    test_support::WandererCommandRecordSpec spec;
    spec.position[0] = 3;
    spec.position[2] = 4;
    spec.heading = 0x2000;
    spec.chipName = "Idle";
    std::vector<uint8_t> data = test_support::WriteWandererPlacement(0x01000001u, spec);
    PlacementRecord record;
    record.header = data.data();
    record.extent = data.size();
    owner.SetPlacementRecord(&record);
    owner.Place(3.2f, 0, 4.2f, 0);  // already within the radius: the walk arrives at its first step
    body.commandState = 2;          // the facing command plays out at once
    auto* chip = static_cast<AIChip_ReturnHome*>(CreateAIChip(AIChip_ReturnHome::kKind));
    chip->Begin();
    Start(chip);
    std::vector<uint16_t> roots;
    AimParams walk;
    bool walked = false;
    for (int i = 0; i < 10; ++i) {
        Step();
        AIChip* root = Root();
        ASSERT_NE(root, nullptr);
        if (roots.empty() || roots.back() != root->m_kind) roots.push_back(root->m_kind);
        if (root->m_kind == AIChip_AimAtPos::kKind) {
            walk = static_cast<AIChip_AimAtPos*>(root)->m_params;
            walked = true;
            EXPECT_TRUE(CarWatchList::Contains(&owner));  // cars watch for it on its way
        }
        if (root->m_kind == 0) break;  // the placed idle
    }
    ASSERT_TRUE(walked);
    EXPECT_FLOAT_EQ(walk.target[0], 3.0f);
    EXPECT_FLOAT_EQ(walk.target[2], 4.0f);
    EXPECT_FLOAT_EQ(walk.arrivalRadius, 0.5f);
    EXPECT_FLOAT_EQ(walk.sightDistance, 10.0f);
    EXPECT_FLOAT_EQ(walk.speed, 1.0f);
    EXPECT_EQ(walk.pathGroup, kDefaultPathGroupId);
    EXPECT_EQ(walk.keepFullSpeed, 0);
    EXPECT_EQ(walk.shortcuts, 1);
    // The walk, then the turn to the placed heading, then the placed chip.
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots.back(), 0u);
    ASSERT_FALSE(body.facings.empty());
    EXPECT_EQ(body.facings.back(), 0x2000);
    EXPECT_FALSE(CarWatchList::Contains(&owner));
    owner.SetPlacementRecord(nullptr);
}

}  // namespace
