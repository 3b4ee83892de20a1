#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/sense_chips.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/idle_pose_fixture.h"

namespace {

class SenseChips : public IdleChipTest {
protected:
    void SetUp() override {
        IdleChipTest::SetUp();
        ct::reset_world(0);
        SetProbeHeightOffset(0);
        target = new ReactTestHuman;
    }
    void TearDown() override {
        for (uint32_t h : m_walls) ct::remove_primitive(h);
        delete target;
        IdleChipTest::TearDown();
    }
    // A ball of the sight category: r 1.0 at (x, 0.5, z) blocks every probe line through it.
    void AddWall(float x, float y, float z, float r) {
        m_walls.push_back(ct::add_sphere(ct::vec4{x, y, z, r}, 0, 1u << kSightCategory));
    }
    // Steps until the chip ends (or the limit); the number of steps taken.
    int32_t StepsUntilEnd(int32_t limit) {
        int32_t n = 0;
        while (Root() != nullptr && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    ReactTestHuman* target = nullptr;
    std::vector<uint32_t> m_walls;
};

TEST_F(SenseChips, RangeWatchesEndOnTheirSideOfTheDistance) {
    struct Case {
        bool inRange;  // AIChip_InRange, else AIChip_OutOfRange on the target
        EntityVec4 at;
        bool ends;
    };
    const Case kCases[] = {
        {true, {0, 0, 2.1f, 1}, false}, {true, {0, 0, 1.9f, 1}, true},
        {true, {0, 2.1f, 0, 1}, false},  // three-dimensional
        {true, {0, 0, 2.0f, 1}, false},  // "below" the distance
        {false, {0, 0, 2.0f, 1}, false}, {false, {0, 0, 2.1f, 1}, true}, {false, {0, 2.1f, 0, 1}, true},
    };
    for (const Case& c : kCases) {
        target->Place(c.at.x, c.at.y, c.at.z);
        AIChip* chip;
        if (c.inRange) {
            chip = CreateInRangeChild(target, 2.0f);
        } else {
            chip = CreateAIChipOutOfRange();
            static_cast<AIChip_OutOfRange*>(chip)->BeginTarget(target, 2.0f);
        }
        Start(chip);
        Step();
        EXPECT_EQ(Root() == nullptr, c.ends) << c.inRange << " " << c.at.y << " " << c.at.z;
        ReleaseTree();
    }
}

TEST_F(SenseChips, AnOutOfRangeWatchWithoutTargetWatchesItsPoint) {
    auto* range = static_cast<AIChip_OutOfRange*>(CreateAIChipOutOfRange());
    range->BeginPoint(EntityVec4{10, 0, 0, 1}, 1.0f);
    owner.Place(10, 0, 0.5f);
    Start(range);
    Step();
    EXPECT_EQ(Root(), range);
    owner.Place(10, 0, 1.5f);
    Step();
    EXPECT_EQ(Root(), nullptr);
}

// A parent that starts one watch of each kind on the target, each with its handle.
class SenseParent : public AIChip {
public:
    int32_t Update() override {
        if (State() == kAIChipStateBegin) {
            ReactStartChild(CreateInRangeChild(target, 2.0f), &handles[0]);
            auto* away = static_cast<AIChip_OutOfRange*>(CreateAIChipOutOfRange());
            away->BeginTarget(target, 100.0f);
            ReactStartChild(away, &handles[1]);
            auto* sight = static_cast<AIChip_InSight*>(CreateAIChipInSight());
            sight->Begin(target, 1.0f, 0, 0, 0);
            ReactStartChild(sight, &handles[2]);
            ReactStartChild(CreateOutOfSightChild(target), &handles[3]);
            SetState(2);
        }
        return kAIChipRunning;
    }
    Entity* target = nullptr;
    AIChipHandle handles[4];
};

TEST_F(SenseChips, WatchesWhoseTargetIsGoneFail) {
    target->Place(0, 0, 2.4f);  // near enough to stay in sight, too far for the others to end
    auto* parent = CreateAIChipOfKind<SenseParent>(999);
    parent->target = target;
    Start(parent);
    Step();
    Step();
    for (const AIChipHandle& h : parent->handles) EXPECT_EQ(h.result, kAIChipBegun);
    delete target;
    target = nullptr;
    Step();
    for (const AIChipHandle& h : parent->handles) EXPECT_EQ(h.result, kAIChipFailed);
}

TEST_F(SenseChips, InSightNeedsMoreSightingsInARowThanItsCount) {
    target->Place(0, 0, 5);
    struct Case {
        int32_t seenCount;
        int32_t delay;
        int32_t steps;  // steps until it ends with nothing in the way
    };
    const Case kCases[] = {{0, 0, 1}, {3, 0, 4}, {3, 2, 10}, {0, 5, 1}};
    for (const Case& c : kCases) {
        auto* sight = static_cast<AIChip_InSight*>(CreateAIChipInSight());
        sight->Begin(target, 10.0f, 0, c.delay, c.seenCount);
        Start(sight);
        EXPECT_EQ(StepsUntilEnd(100), c.steps) << c.seenCount << " " << c.delay;
        EXPECT_EQ(Root(), nullptr);
    }
}

TEST_F(SenseChips, AnUnseenCheckStartsTheSightingsOver) {
    target->Place(0, 0, 5);
    auto* sight = static_cast<AIChip_InSight*>(CreateAIChipInSight());
    sight->Begin(target, 10.0f, 0, 0, 3);
    Start(sight);
    Step();
    Step();
    EXPECT_EQ(sight->m_seenSoFar, 2);
    AddWall(0, 0.5f, 2.5f, 1.0f);
    Step();
    EXPECT_EQ(sight->m_seenSoFar, 0);
    ct::remove_primitive(m_walls.back());
    m_walls.pop_back();
    // Out of range counts neither way.
    target->Place(0, 0, 20);
    Step();
    Step();
    EXPECT_EQ(sight->m_seenSoFar, 0);
    target->Place(0, 0, 5);
    EXPECT_EQ(StepsUntilEnd(100), 4);
}

TEST_F(SenseChips, OutsideTheViewConeInSightChecksAgainEveryStep) {
    owner.Place(0, 0, 0, 0);  // facing +z
    auto* sight = static_cast<AIChip_InSight*>(CreateAIChipInSight());
    sight->Begin(target, 10.0f, 0x2000, 5, 0);
    target->Place(5, 0, 0.5f);  // about 84 degrees off
    Start(sight);
    Step();
    EXPECT_EQ(sight->m_delay, 0);
    EXPECT_EQ(sight->State(), 57u);
    target->Place(5, 0, 20);  // out of range: a delayed check
    Step();
    EXPECT_EQ(sight->m_delay, 5);
    EXPECT_EQ(sight->State(), 78u);
    target->Place(0.5f, 0, 5);  // within the cone and in range
    EXPECT_EQ(StepsUntilEnd(100), 6);  // five delayed steps, then the check that sees it
}

TEST_F(SenseChips, OutOfSightEndsAtAWallOrBeyondItsDistance) {
    struct Case {
        float targetZ;
        bool wall;
        bool ends;
    };
    const Case kCases[] = {{2.0f, false, false}, {2.6f, false, true}, {1.0f, true, true}};
    for (const Case& c : kCases) {
        target->Place(0, 0, c.targetZ);
        if (c.wall) AddWall(0, 0.5f, 0.5f, 0.2f);  // knee high, right in front of the owner
        Start(CreateOutOfSightChild(target));
        Step();
        EXPECT_EQ(Root() == nullptr, c.ends) << c.targetZ << " " << c.wall;
        ReleaseTree();
    }
}

TEST_F(SenseChips, HighProbesLookOverALowWallAndResetTheProbesAfterwards) {
    AddWall(0, 0.5f, 1.5f, 0.4f);
    target->Place(0, 0, 3);
    for (bool high : {false, true}) {
        owner.m_statusWord = high ? kWalkerHighProbes : 0;
        auto* sight = static_cast<AIChip_OutOfSight*>(CreateAIChipOutOfSight());
        sight->Begin(target, 10.0f, 0);
        Start(sight);
        Step();
        EXPECT_EQ(Root() == nullptr, !high) << high;
        EXPECT_EQ(GetProbeHeightOffset(), 0.0f);
        ReleaseTree();

        auto* seen = static_cast<AIChip_InSight*>(CreateAIChipInSight());
        seen->Begin(target, 10.0f, 0, 0, 0);
        Start(seen);
        Step();
        EXPECT_EQ(Root() == nullptr, high) << high;
        EXPECT_EQ(GetProbeHeightOffset(), 0.0f);
        ReleaseTree();
    }
}

TEST_F(SenseChips, IsStuckCountsStepsNearWhereTheOwnerWasUnlessItStandsStill) {
    struct Case {
        float swing;     // the owner moves back and forth this far from its start
        int32_t steps;   // stuck steps
        int32_t endsAt;  // 0: never within 60 steps
    };
    const Case kCases[] = {
        {0.6f, 5, 6},    // busy on the spot: more than five steps within 3.5
        {0.0f, 5, 6},    // standing still ends too, before the still count passes 10
        {0.0f, 15, 0},   // standing still restarts the count after 11 steps
        {0.6f, 15, 16},  // moving never restarts it
    };
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0);
        auto* stuck = static_cast<AIChip_IsStuck*>(CreateAIChipIsStuck());
        stuck->BeginSelf(3.5f, c.steps);
        Start(stuck);
        int32_t n = 0;
        while (Root() != nullptr && n < 60) {
            owner.Place(n % 2 == 0 ? c.swing : -c.swing, 0, 0);
            Step();
            ++n;
            if (c.endsAt == 0 && n == 11) {
                EXPECT_EQ(stuck->m_stepsInRange, 1);  // just restarted
            }
        }
        EXPECT_EQ(Root() == nullptr ? n : 0, c.endsAt) << c.swing << " " << c.steps;
        ReleaseTree();
    }
}

TEST_F(SenseChips, IsStuckStartsOverWhenTheOwnerGetsAway) {
    owner.Place(0, 0, 0);
    auto* stuck = static_cast<AIChip_IsStuck*>(CreateAIChipIsStuck());
    stuck->BeginSelf(3.5f, 5);
    Start(stuck);
    for (int i = 0; i < 4; ++i) {
        owner.Place(i % 2 == 0 ? 0.6f : -0.6f, 0, 0);
        Step();
    }
    EXPECT_EQ(stuck->m_stepsInRange, 4);
    owner.Place(5, 0, 0);  // 4.4 from where it was: start over from here
    Step();
    EXPECT_EQ(stuck->State(), 69u);
    Step();
    EXPECT_EQ(stuck->m_stepsInRange, 1);
    EXPECT_FLOAT_EQ(stuck->m_referencePoint.x, 5.0f);
}

}  // namespace
