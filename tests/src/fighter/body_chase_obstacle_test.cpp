// While chasing, a fighter's body bumps into the obstacles other fighters put in its way: the step after the
// motion pass notes the contact, and a running fighter's late update turns it into the bump action.
#include <gtest/gtest.h>

#include <map>

#include "src/fighter/fighter.h"
#include "src/fighter/fighter_body.h"
#include "src/fighter/fighter_hits.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// Stands in for the game's hit objects by installing its own callbacks in the global service
// table. The lambdas capture nothing, so the objects and counters they reach live in
// function-local statics shared by every instance. The constructor therefore resets all three, and
// the destructor puts back a default-constructed table so that later tests do not see these
// callbacks.
struct ObstacleWorld {
    static std::map<uint32_t, HitObjectView>& Objects() {
        static std::map<uint32_t, HitObjectView> objects;
        return objects;
    }
    static int32_t& Bounces() {
        static int32_t n = 0;
        return n;
    }
    static uint32_t& Touched() {
        static uint32_t mask = 0;
        return mask;
    }
    ObstacleWorld() {
        Objects().clear();
        Bounces() = 0;
        Touched() = 0;
        HitObjectServices s;
        // An unknown id returns 0 and leaves the output view untouched.
        s.find = [](uint32_t id, HitObjectView* out) -> int32_t {
            auto it = Objects().find(id);
            if (it == Objects().end()) return 0;
            *out = it->second;
            return 1;
        };
        // Returns how many ids were written, not how many objects exist, so a short buffer cuts
        // the list without overrunning.
        s.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
            int32_t n = 0;
            for (const auto& [id, view] : Objects())
                if (n < capacity) ids[n++] = id;
            return n;
        };
        // The object id is ignored and the slot becomes a bit: a contact reported for slot 1 gives
        // mask 2. Repeated reports leave the mask unchanged, whereas bounces are counted one by
        // one.
        s.struck = [](uint32_t, int32_t slot) { Touched() |= 1u << slot; };
        s.bounce = [](uint32_t) { ++Bounces(); };
        SetHitObjectServices(s);
    }
    ~ObstacleWorld() {
        SetHitObjectServices(HitObjectServices{});
        Objects().clear();
    }
};

// An object lying across body point `point` of the fighter (a short segment through its centre).
HitObjectView AcrossPoint(const Fighter& f, int32_t point, int32_t owner, bool obstacle) {
    HitObjectView o;
    float at[4];
    f.GetBodyPoint(point, at, nullptr);
    // The segment first collapses onto the point's centre, then its ends move 0.01 apart along x,
    // giving a length of 0.02, small against the unit spacing of the points.
    for (int32_t k = 0; k < 3; ++k) o.segmentStart[k] = o.segmentEnd[k] = o.point[k] = at[k];
    o.segmentStart[0] -= 0.01f;
    o.segmentEnd[0] += 0.01f;
    o.radius = 0.001f;
    o.ownerSlot = owner;
    o.chaseObstacle = obstacle ? 1 : 0;
    return o;
}

// Body points a unit apart along x, so that an object across one meets no other.
void SpreadOffsets(const char*, float out[kBodyPointCount][4]) {
    for (int32_t i = 0; i < kBodyPointCount; ++i) {
        out[i][0] = float(i);
        out[i][1] = 1.0f;
        out[i][2] = 0.0f;
        out[i][3] = 0.1f;
    }
}

// The offsets source is global, so it is cleared after each test to keep the spread layout out of
// other tests.
class BodyChaseObstacle : public ::testing::Test {
protected:
    void SetUp() override { SetBodyPointOffsetsSource(&SpreadOffsets); }
    void TearDown() override { SetBodyPointOffsetsSource(nullptr); }
};

constexpr int32_t kChest = 6, kHand = 8;  // a point of group B and one of group A

TEST_F(BodyChaseObstacle, ARunningChaserBumpsIntoAnObstacleAnotherFighterPutInItsWay) {
    constexpr int32_t kSelf = 1, kOther = 2;
    struct Case {
        const char* what;
        bool chasing;
        bool obstacle;
        int32_t owner;
        bool atGroupA;
        bool attacking;
        bool bumps;      // bit 20 stays and the late update starts the bump
        bool groupA;     // bit 21 with it
        int32_t bounces;
    };
    const Case cases[] = {
        {"another's obstacle at the chest", true, true, kOther, false, false, true, false, 0},
        {"another's obstacle at a group-A point", true, true, kOther, true, false, true, true, 0},
        {"not chasing", false, true, kOther, false, false, false, false, 0},
        {"not an obstacle", true, false, kOther, false, false, false, false, 0},
        {"its own obstacle", true, true, kSelf, false, false, false, false, 0},
        {"ownerless", true, true, -1, false, false, false, false, 0},
        {"an attack swings through it", true, true, kOther, false, true, false, false, 1},
        {"an attack meets it with a group-A point", true, true, kOther, true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        // Declared first, so destroyed last: the fighters and then the slots go away while these
        // services are still installed.
        ObstacleWorld world;
        zelk_test::TestFighterSlots slots;
        hits_test::HitsFighter self, other;
        slots.Place(kSelf, &self);
        slots.Place(kOther, &other);
        ASSERT_EQ(self.slot, kSelf);
        if (c.chasing) self.chaseFlags |= 1u << 31;
        self.neutralMode = 4;
        if (c.attacking) self.fightMotion.phases[5] = 2;
        const int32_t point = c.atGroupA ? kHand : kChest;
        // The object is placed from the fighter's current body point, so this comes after the
        // fighter is in its slot. The key 7 is just an id for the find and list callbacks.
        ObstacleWorld::Objects()[7] = AcrossPoint(self, point, c.owner, c.obstacle);

        self.PostMotionUpdate();
        EXPECT_EQ((self.stateFlags & kStateFlagBodyTouchedChaseObject) != 0, c.bumps) << c.what;
        EXPECT_EQ((self.stateFlags & kStateFlagBodyGroupAOnly) != 0, c.groupA) << c.what;
        EXPECT_EQ(ObstacleWorld::Bounces(), c.bounces) << c.what;
        // Being reported as struck is wider than bumping. In the case where an attack swings
        // through, the mask is still 1 << 1 = 2 and one bounce is counted, yet no bump follows.
        const bool considered = c.chasing && c.obstacle && c.owner == kOther;
        EXPECT_EQ(ObstacleWorld::Touched() == (1u << kSelf), considered) << c.what;

        // Must follow the motion step, whose contact flag decides whether the special state is
        // requested here.
        self.NeutralLateUpdate();
        EXPECT_EQ(self.GetRequestedState() == kStateSpecial, c.bumps) << c.what;
        // The next frame without contact forgets it.
        ObstacleWorld::Objects().clear();
        // The chase flag is still set here, so the cleared bits come from the missing contact and
        // not from the chase ending.
        self.PostMotionUpdate();
        EXPECT_EQ(self.stateFlags & (kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly), 0u) << c.what;
    }
}

// The same chest contact that sets only the touched bit for a runner in the table above sets the
// group-A bit as well when motion phase 26 is active.
TEST_F(BodyChaseObstacle, AVaultRunningIntoAnObstacleIsStoppedWithTheWholeBody) {
    ObstacleWorld world;
    zelk_test::TestFighterSlots slots;
    hits_test::HitsFighter self, other;
    slots.Place(1, &self);
    slots.Place(2, &other);
    self.chaseFlags |= 1u << 31;
    self.fightMotion.phases[26] = 3;
    ObstacleWorld::Objects()[7] = AcrossPoint(self, kChest, 2, true);
    self.PostMotionUpdate();
    EXPECT_EQ(self.stateFlags & (kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly),
              kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly);
}

}  // namespace
