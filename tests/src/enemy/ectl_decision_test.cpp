// The decision helpers: wall probes and the direction pickers, periodic chances, weighted pushes, anchors
// with the way-point finder, and the steering walk.
#include <gtest/gtest.h>

#include "engine/base/angle.h"
#include "src/wanderer/random15.h"
#include "tests/src/enemy/enemy_test_support.h"

namespace ectl_decision_test {

using enemy_test::BareControl;

// Free probe directions as a bit set of the record's directions (0 ahead, 1 the stick's 0xC000 side, 2 back,
// 3 its 0x4000 side); the scripted probe numbers its sides 0 front, 1 the 0x4000 side, 2 the 0xC000 side,
// 3 back.
uint32_t g_freeDirections = 0;
int32_t g_probes = 0;
bool ScriptedProbe(const Fighter&, int32_t side) {
    static constexpr int32_t kDirection[4] = {0, 3, 1, 2};
    ++g_probes;
    return (g_freeDirections >> kDirection[side]) & 1u;
}

struct ProbeScope {
    explicit ProbeScope(uint32_t free) {
        g_freeDirections = free;
        g_probes = 0;
        SetEnemySideProbe(&ScriptedProbe);
    }
    ~ProbeScope() {
        SetEnemySideProbe(nullptr);
        GetEnemyNeighbourView() = EnemyNeighbourView{};
    }
};

constexpr uint32_t kDir1 = 0x2, kBack = 0x4, kDir3 = 0x8;

}  // namespace ectl_decision_test

using namespace ectl_decision_test;

TEST(EctlPickers, SidestepAndGuardWalkByFreeSides) {
    struct Case {
        uint32_t free;
        uint32_t flags;
        uint32_t sidestep, guardWalk;
    } const cases[] = {
        {0, 0, 244, 138},                          // all blocked
        {0, 0x800000u, 244, 132},
        {kBack, 0, 244, 138},                      // back free: the guard walk backs away
        {kDir1, 0, 137, 137},
        {kDir1, 0x800000u, 130, 130},
        {kDir3, 0, 136, 136},
        {kDir3 | kBack, 0, 136, 138},
        {kDir1, 0x1000000u, 244, 244},             // the guard walk keeps the (empty) sidestep pick
        {kDir1 | kBack, 0x2000000u, 244, 138},     // back only is probed
    };
    for (const Case& k : cases) {
        ProbeScope probe(k.free);
        BareControl b;
        b.control.behaviourFlags = k.flags;
        EXPECT_EQ(b.control.PickSidestep(), k.sidestep) << k.free << " " << k.flags;
        EXPECT_EQ(b.control.PickGuardWalk(), k.guardWalk) << k.free << " " << k.flags;
    }
}

TEST(EctlPickers, SwaysByFreeDirectionAndFlags) {
    struct Case {
        uint32_t free;
        uint32_t flags;
        int32_t side;
        uint32_t sway, swayBack;
    } const cases[] = {
        {kDir1, 0, 0, 159, 155},
        {kDir1, 0x80000000u, 0, 155, 155},
        {kDir3, 0, 0, 158, 154},
        {kBack, 0, 0, 156, 156},
        {kBack | kDir1, 0x80000000u, 1, 0, 156},                // both free: the sway is a random one of the two
        {0, 0, 0, 244, 244},
        {kDir1, 0x80000001u, 0, 161, 161},                      // flag 0x1 doubles the sway
        {kDir1 | kDir3, 0x40000000u, 0, 244, 244},              // side 0 under 0x40000000 probes the back only
        {kBack, 0xC0000000u, 0, 244, 244},                      // ... and nothing with 0x80000000 as well
        {kDir1, 0x40000000u, 1, 159, 155},                      // a non-zero side keeps the full mask
    };
    for (const Case& k : cases) {
        ProbeScope probe(k.free);
        BareControl b;
        b.control.behaviourFlags = k.flags;
        const uint32_t sway = b.control.PickSway(k.side);
        if (k.free == (kBack | kDir1)) {
            EXPECT_TRUE(sway == 155 || sway == 156) << sway;
        } else {
            EXPECT_EQ(sway, k.sway) << k.free << " " << k.flags;
        }
        EXPECT_EQ(b.control.PickSwayBack(k.side), k.swayBack) << k.free << " " << k.flags;
    }
}

TEST(EctlPickers, SwayAwayAndAroundFollowTheFacingDirection) {
    struct Case {
        uint32_t free;
        int32_t facing;
        uint32_t away, around;
    } const cases[] = {
        {kDir1 | kDir3 | kBack, -0x1000, 155, 244},
        {kDir3 | kBack * 0, -0x1000, 154, 244},   // direction 1 blocked: a random free one (only 3)
        {kDir1 | kDir3, 0x1000, 154, 244},
        {kDir1, 0x1000, 155, 244},
        {0, 0x1000, 244, 244},
        {kDir1 | kDir3, -0x6000, 244, 154},
        {kBack, -0x6000, 244, 156},
        {kDir1 | kDir3, 0x6000, 244, 155},
        // The boundaries: straight ahead counts as the 0x4000 side's half; at a quarter turn either way there is
        // no sway around, just past it there is.
        {kDir1 | kDir3, 0, 154, 244},
        {kDir1 | kDir3, -0x3FFF, 155, 244},
        {kDir1 | kDir3, 0x4000, 244, 244},
        {kDir1 | kDir3, -0x4000, 244, 244},
        {kDir1 | kDir3, -0x4001, 244, 154},
        {kDir1 | kDir3, 0x4001, 244, 155},
    };
    for (const Case& k : cases) {
        ProbeScope probe(k.free);
        BareControl b;
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        EnemySituation s;
        s.target = &target;
        s.selfBearing = k.facing;
        EXPECT_EQ(b.control.PickSwayAway(s, 0), k.away) << k.free << " " << k.facing;
        EXPECT_EQ(b.control.PickSwayAround(s, 0), k.around) << k.free << " " << k.facing;
    }
    // Without a target PickSwayAround takes the 0xC000 side first.
    ProbeScope probe(kDir1 | kDir3);
    BareControl b;
    EnemySituation none;
    EXPECT_EQ(b.control.PickSwayAround(none, 0), 155u);
    const uint32_t walks[][2] = {{154, 129}, {155, 130}, {156, 132}, {157, 131}, {158, 134}, {159, 135}, {160, 160}};
    for (const auto& w : walks) EXPECT_EQ(EnemyControl::SwayToGuardWalk(w[0]), w[1]) << w[0];
}

TEST(EctlPickers, FreeDirectionDrawsTheSharedGenerator) {
    const uint32_t saved = g_Random15State;
    EXPECT_EQ(EnemyControl::PickFreeDirection(0, false), 4);
    g_Random15State = 5;
    EXPECT_EQ(EnemyControl::PickFreeDirection(0, true), (5 - 1) & 3);
    EXPECT_EQ(g_Random15State, (5u * 85u + 127u) & 0x7FFFu);
    // Two free directions: the draw mod 2 picks the first or the second set bit.
    g_Random15State = 5;
    const uint32_t draw = (5u * 85u + 127u) & 0x7FFFu;
    EXPECT_EQ(EnemyControl::PickFreeDirection(0xA, false), draw % 2 == 0 ? 1 : 3);
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t d = EnemyControl::PickFreeDirection(0x6, false);
        EXPECT_TRUE(d == 1 || d == 2) << d;
    }
    g_Random15State = saved;
}

TEST(EctlRolls, PeriodicChanceIsQuietThenFiresUntilCleared) {
    for (int32_t a : {1, 2, 5, 30}) {
        BareControl b;
        EnemyControl& c = b.control;
        for (int32_t i = 0; i < 2 * a - 1; ++i) ASSERT_EQ(c.PeriodicChance(a, 30000, 0), 0) << a << " " << i;
        c.ClearChanceSlot(0);
        // A divisor argument of 1: 1 in 2, then certain; once fired, every call fires.
        int32_t calls = 0;
        while (c.PeriodicChance(a, 1, 0) == 0) ASSERT_LT(++calls, 2 * a + 2);
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(c.PeriodicChance(a, 1, 0), 1);
        c.ClearChanceSlots();
        EXPECT_EQ(c.PeriodicChance(a, 1, 0), 0);  // quiet again after the clear
    }
}

TEST(EctlRolls, PeriodicChanceWithADivisorOfZeroCountsItAsOne) {
    BareControl b;
    EnemyControl& c = b.control;
    int32_t calls = 0;
    while (c.PeriodicChance(1, 0, 1) == 0) ASSERT_LT(++calls, 8);
    EXPECT_EQ(c.PeriodicChance(1, 0, 1), 1);
    EXPECT_EQ(c.PeriodicChance(1, 0, 5), 0);  // no such slot
    // The older name is the same roll.
    c.ClearChanceSlot(1);
    EXPECT_EQ(c.RollEvery(3, 1, 1), 0);
    EXPECT_EQ(c.chanceDelay[1], 5);
}

TEST(EctlRolls, WeightedPushSkipsAStunnedTargetAndMayFallBackTo84) {
    BareControl b;
    EnemyControl& c = b.control;
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    EnemySituation s;
    s.target = &target;
    c.weightedList = GetEnemyChoiceList(18);  // always 67
    int32_t falls = 0;
    c.behaviourFlags = 0x200000u;
    for (int32_t i = 0; i < 64; ++i) {
        c.ClearQueue();
        EXPECT_EQ(c.PushWeightedChoice(s), 0);
        ASSERT_TRUE(c.IsQueueNonEmpty());
        falls += c.sequenceQueue[c.queueRead] == 84 ? 1 : 0;
    }
    EXPECT_GT(falls, 10);
    EXPECT_LT(falls, 54);
    c.behaviourFlags = 0;
    c.ClearQueue();
    c.PushWeightedChoice(s);
    EXPECT_EQ(c.sequenceQueue[c.queueRead], 67u);
    // An empty list pushes nothing.
    static const EnemyWeightedEntry kEmpty[] = {{0, kEnemySequenceNone}};
    c.weightedList = kEmpty;
    c.ClearQueue();
    c.PushWeightedChoice(s);
    EXPECT_FALSE(c.IsQueueNonEmpty());
}

TEST(EctlTargets, FacingThreatAndReach) {
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    EnemySituation s;
    EXPECT_FALSE(EnemyControl::IsThreatened(s));
    EXPECT_FALSE(EnemyControl::IsWithinReach(s));
    s.target = &target;
    s.distanceSq = 6.0f;
    s.selfBearing = 0x1FFF;
    EXPECT_TRUE(EnemyControl::IsTargetFacing(s));
    EXPECT_FALSE(EnemyControl::IsThreatened(s));  // not attacking
    target.SetAttackOverride(1, 0, 0);
    EXPECT_TRUE(EnemyControl::IsThreatened(s));
    s.distanceSq = 6.25f;
    EXPECT_FALSE(EnemyControl::IsThreatened(s));
    s.distanceSq = 1.0f;
    s.selfBearing = 0x2000;
    EXPECT_FALSE(EnemyControl::IsTargetFacing(s));
    // A guarding target turns by its guard turn.
    s.targetPosture = 3;
    target.cancelTurn = uint16_t(0xF000);
    EXPECT_TRUE(EnemyControl::IsTargetFacing(s));
}

TEST(EctlAnchors, WayPointAnswersAnchorTheRightPoint) {
    ProbeScope probe(0xF);
    EnemyNeighbourView& v = GetEnemyNeighbourView();
    BareControl b;
    EnemyControl& c = b.control;
    b.fighter.m_position.x = 0.0f;
    b.fighter.m_position.z = 0.0f;
    const float point[4] = {3.0f, 0.0f, 4.0f, 0.0f};
    // "Go direct": the anchor is the given point raised by 1.0, not the enemy's own position.
    c.SetAnchorVia(point);
    EXPECT_FLOAT_EQ(c.anchor[0], 3.0f);
    EXPECT_FLOAT_EQ(c.anchor[1], 1.0f);
    EXPECT_FLOAT_EQ(c.anchorRadius, 5.0f);
    // A written way point is anchored, the point stays the final goal.
    v.findWayPoint = [](const Fighter&, const float*, const float*, int32_t, float, float out[4]) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 2.0f;
        out[3] = 0.0f;
        return false;
    };
    c.SetAnchorVia(point);
    EXPECT_FLOAT_EQ(c.anchor[2], 2.0f);
    EXPECT_FLOAT_EQ(c.anchor2[0], 3.0f);
    EXPECT_FLOAT_EQ(c.anchorRadius, 2.0f);

    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    target.m_position.x = 6.0f;
    target.m_position.z = 8.0f;
    // Clear line: direct.
    EXPECT_EQ(c.SetAnchorTowards(&target, 0, 0), 1);
    EXPECT_FLOAT_EQ(c.anchor[0], 6.0f);
    EXPECT_FLOAT_EQ(c.anchorRadius, 10.0f);
    // Blocked line, way point written: walk to it (answer 0).
    v.segmentHit = [](const float*, const float*, float hit[4]) {
        hit[0] = hit[1] = hit[2] = hit[3] = 0.0f;
        return true;
    };
    EXPECT_EQ(c.SetAnchorTowards(&target, 0, 0), 0);
    EXPECT_FLOAT_EQ(c.anchor[2], 2.0f);
    EXPECT_FLOAT_EQ(c.anchor[1], 1.0f);
    EXPECT_FLOAT_EQ(c.anchor2[0], 6.0f);
    // Blocked line, the finder answers "go direct": the fighter itself is anchored.
    v.findWayPoint = [](const Fighter&, const float*, const float*, int32_t, float, float*) { return true; };
    EXPECT_EQ(c.SetAnchorTowards(&target, 0, 1), 1);
    EXPECT_FLOAT_EQ(c.anchor[0], 6.0f);
    EXPECT_FLOAT_EQ(c.anchor[2], 8.0f);
}

TEST(EctlSteer, RunsTowardsAnAnchorWithTheTargetInLine) {
    ProbeScope probe(0xF);
    BareControl b;
    EnemyControl& c = b.control;
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    b.fighter.m_angle = 0;
    const float far[4] = {10.0f, 0.0f, 0.0f, 0.0f};
    c.SetAnchorPoint(far);
    const int32_t world = vqd::math_atan2_angle16(10.0f, 0.0f);
    const int32_t m = int16_t(uint16_t(uint32_t(-world) & 0xFFFF));
    EnemySituation s;
    s.target = &target;
    s.targetBearing = world;  // the target stands where the anchor is (world minus facing)
    s.distanceSq = 100.0f;
    FighterInputRecord in;
    EXPECT_EQ(c.Steer(s, in, 1, 0.0f, -1, 0), 1);
    EXPECT_EQ(c.steerState, 3);  // in line: run, not a guarded walk
    EXPECT_FLOAT_EQ(in.stickMagnitude, 1.0f);
    EXPECT_EQ(in.held & 0x20, 0);
    const int32_t clamped = m < -0x2000 ? -0x2000 : (m > 0x2000 ? 0x2000 : m);
    EXPECT_EQ(in.stickAngle, uint16_t(uint32_t(clamped) & 0xFFFF));
    // The target off to the other side: a guarded walk.
    BareControl b2;
    b2.control.SetAnchorPoint(far);
    s.targetBearing = -world;
    FighterInputRecord in2;
    b2.control.Steer(s, in2, 1, 0.0f, -1, 0);
    EXPECT_EQ(b2.control.steerState, 1);
    EXPECT_NE(in2.held & 0x20, 0);
}

TEST(EctlSteer, BacksAwayInsideTheNearDistanceAndFlag400StopsMovement) {
    ProbeScope probe(0xF);
    BareControl b;
    EnemyControl& c = b.control;
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    const float close[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    c.SetAnchorPoint(close);
    c.closeRange = 1.8f;
    EnemySituation s;
    s.target = &target;
    s.distanceSq = 1.0f;
    FighterInputRecord in;
    EXPECT_EQ(c.Steer(s, in, 1, 1.5f, -1, 0), 0);
    EXPECT_EQ(c.steerState, 5);
    EXPECT_NE(in.held & 0x20, 0);
    EXPECT_GT(in.stickMagnitude, 0.0f);
    // Flag 0x400: no movement, but the guard button still held.
    BareControl b2;
    b2.control.SetAnchorPoint(close);
    b2.control.behaviourFlags = 0x400u;
    FighterInputRecord in2;
    b2.control.Steer(s, in2, 1, 1.5f, -1, 0);
    EXPECT_FLOAT_EQ(in2.stickMagnitude, 0.0f);
    EXPECT_NE(in2.held & 0x20, 0);
    // A blocked back never backs away: the automatic mode turns to -3 and the enemy holds still.
    ProbeScope blocked(0xB);
    BareControl b3;
    b3.control.SetAnchorPoint(close);
    b3.control.closeRange = 1.8f;
    FighterInputRecord in3;
    EXPECT_EQ(b3.control.Steer(s, in3, 1, 1.5f, -1, 0), 1);
    EXPECT_EQ(b3.control.steerState, 0);
}

TEST(EctlTargets, AttackPhasesAndTheHitFrameDecideActiveAndImminent) {
    // Phase 4 (recovering) counts only while the next attack window is under 1000 frames away.
    struct Case {
        uint8_t phase;
        int32_t window5End;
        bool active;
    } const cases[] = {{0, 0, false}, {1, 1000, true}, {2, 1000, true}, {3, 0, false},
                       {4, 999, true}, {4, 1000, false}, {5, 0, false}};
    for (const Case& k : cases) {
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        target.fightMotion.phases[5] = k.phase;
        target.aiMotion.window5End = k.window5End;
        EXPECT_EQ(EnemyControl::IsTargetActive(&target), k.active) << int(k.phase) << " " << k.window5End;
    }
    EXPECT_FALSE(EnemyControl::IsTargetActive(nullptr));

    // A threatened enemy is about to be hit while the target's hit frame is under 4 frames past its motion.
    struct Late {
        float kept, now;
        bool imminent;
    } const lates[] = {{13.9f, 10.0f, true}, {14.0f, 10.0f, false}, {2.0f, 10.0f, true}, {15.0f, 10.0f, false}};
    for (const Late& k : lates) {
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        target.SetAttackOverride(1, 0, 0);
        target.aiMotion.keptTime = k.kept;
        target.aiMotion.motionTime = k.now;
        EnemySituation s;
        s.target = &target;
        s.distanceSq = 1.0f;
        BareControl b;
        EXPECT_EQ(EnemyControl::IsHitImminent(s), k.imminent) << k.kept;
        EXPECT_EQ(b.control.IsTargetOpenAheadLate(s), k.imminent) << k.kept;
    }
}

TEST(EctlTargets, OpenAheadNeedsTheEnemyWithinAQuarterTurnOfTheTargetsFront) {
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    target.SetAttackOverride(1, 0, 0);
    struct Case {
        int32_t facing;
        bool ahead;
    } const cases[] = {{0x1FFF, true}, {0x2000, false}, {0x3000, false}, {-0x1FFF, true}, {-0x2000, false}};
    for (const Case& k : cases) {
        BareControl b;
        EnemySituation s;
        s.target = &target;
        s.distanceSq = 1.0f;
        s.selfBearing = k.facing;
        EXPECT_EQ(b.control.IsInFrontOfTarget(s), k.ahead) << k.facing;
        EXPECT_EQ(b.control.IsTargetOpenAhead(s), k.ahead) << k.facing;
    }
}

TEST(EctlPickers, AnyDirectionSwayWithTheBackOnlyMask) {
    // Any-direction sway: flag 0x40000000 probes the back only, so a free side is not taken.
    struct Any {
        uint32_t free, flags, sway;
    } const anys[] = {{kDir1, 0x40000000u, 156}, {kDir1, 0, 155}, {kDir3, 0x80000000u, 154}, {kBack, 0x80000000u, 156}};
    for (const Any& k : anys) {
        ProbeScope probe(k.free);
        BareControl b;
        b.control.behaviourFlags = k.flags;
        EXPECT_EQ(b.control.PickSwayAny(), k.sway) << k.free << " " << k.flags;
    }
}

TEST(EctlRolls, AChanceRollNeverPassesAtZeroAndAlwaysAtAHundred) {
    BareControl b;
    int32_t zero = 0, full = 0, half = 0;
    for (int32_t i = 0; i < 2000; ++i) {
        zero += b.control.RollChance(0) ? 1 : 0;
        full += b.control.RollChance(100) ? 1 : 0;
        half += b.control.RollChance(50) ? 1 : 0;
    }
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(full, 2000);
    EXPECT_GT(half, 850);
    EXPECT_LT(half, 1150);
}

TEST(EctlRolls, WeightedPickTakesTheEntryWhoseRunningSumFirstExceedsTheDraw) {
    // A hundred entries of weight 1: draw r (random B mod 100) must pick entry r.
    EnemyWeightedEntry list[101];
    for (uint32_t i = 0; i < 100; ++i) list[i] = EnemyWeightedEntry{1, i + 100};
    list[100] = EnemyWeightedEntry{0, kEnemySequenceNone};
    BareControl b;
    for (int32_t n = 0; n < 300; ++n) {
        CMtRandom copy = b.control.randomB;
        const uint32_t r = copy.Next() % 100;
        ASSERT_EQ(b.control.PickWeighted(list), r + 100) << n;
    }
}

TEST(EctlRolls, WeightedPushGivesNothingAgainstATargetInState6) {
    BareControl b;
    Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
    EnemySituation s;
    s.target = &target;
    b.control.weightedList = GetEnemyChoiceList(18);  // always 67
    for (int32_t state : {6, 5, 7}) {
        target.state = state;
        b.control.ClearQueue();
        b.control.PushWeightedChoice(s);
        EXPECT_EQ(b.control.IsQueueNonEmpty(), state != 6) << state;
    }
}

TEST(EctlSteer, StatesSpeedsAndDirectionsByDistanceModeAndFlags) {
    // The anchor lies straight ahead in the world (+z), so the relative direction m is the enemy's facing.
    struct Case {
        const char* what;
        int32_t facing;
        float ahead, keep;
        int32_t approach, mode;
        uint32_t flags;
        bool target;
        int32_t targetDir;  // stick sense, like m
        float distanceSq;
        uint32_t range;
        uint8_t helpless;
        int32_t state, timer;
        float magnitude;
        uint16_t angle;
        bool guard;
        int32_t answer;
    } const cases[] = {
        {"near, target within an eighth turn: walk", 0x1800, 3.0f, 0.0f, 0, -1, 0, true, 0x1800, 100.0f, 0, 0,
         2, 30, 0.5f, 0x1800, false, 1},
        {"fixed guarded walk keeps the lowest speed", 0, 0.22f, 0.0f, 0, 1, 0, true, 0, 100.0f, 0, 0,
         1, 30, 0.26f, 0, true, 1},
        {"fixed guarded walk outside 1.4 m", 0, 2.0f, 0.0f, 0, 1, 0, true, 0, 2.5f, 0, 0, 1, 30, 1.0f, 0, true, 1},
        {"fixed guarded walk inside 1.4 m stands", 0, 2.0f, 0.0f, 0, 1, 0, true, 0, 1.5f, 0, 0, 1, 30, 0.0f, 0,
         true, 1},
        {"far without a target runs", 0, 4.0f, 0.0f, 0, -1, 0, false, 0, 0.0f, 0, 0, 3, 30, 1.0f, 0, false, 1},
        {"flag 0x100000 turns the run into a walk", 0, 4.0f, 0.0f, 0, -1, 0x100000u, false, 0, 0.0f, 0, 0,
         2, 30, 0.5f, 0, false, 1},
        {"a run's direction is clamped", 0x3000, 10.0f, 0.0f, 0, -1, 0, false, 0, 0.0f, 0, 0, 3, 30, 1.0f, 0x2000,
         false, 1},
        {"far from a downed target: a short guarded walk", 0, 6.0f, 0.0f, 0, -1, 0, true, 0, 100.0f, 0, 1,
         1, 15, 1.0f, 0, true, 1},
        {"far, target within mid: guarded walk", 0, 6.0f, 0.0f, 0, -1, 0, true, 0, 100.0f, kRangeEngage, 0,
         1, 30, 1.0f, 0, true, 1},
        {"mode -2 walks unguarded", 0, 6.0f, 0.0f, 0, -2, 0, true, 0, 100.0f, kRangeEngage, 0, 2, 30, 0.5f, 0,
         false, 1},
        {"flag 0x1000000 makes mode -1 mode -2", 0, 6.0f, 0.0f, 0, -1, 0x1000000u, true, 0, 100.0f, kRangeEngage,
         0, 2, 30, 0.5f, 0, false, 1},
        {"inside the near distance: back away", 0x1000, 1.0f, 1.5f, 1, -1, 0, true, 0, 1.0f, 0, 0, 5, 30, 0.5f,
         0x7000, true, 0},
    };
    for (const Case& k : cases) {
        ProbeScope probe(0xF);
        BareControl b;
        EnemyControl& c = b.control;
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        b.fighter.m_angle = k.facing;
        const float anchor[4] = {0.0f, 0.0f, k.ahead, 0.0f};
        c.SetAnchorPoint(anchor);
        c.closeRange = 1.8f;
        c.behaviourFlags = k.flags;
        EnemySituation s;
        s.target = k.target ? &target : nullptr;
        s.targetBearing = -k.targetDir;
        s.distanceSq = k.distanceSq;
        s.rangeFlags = k.range;
        s.targetHelpless = k.helpless;
        FighterInputRecord in;
        EXPECT_EQ(c.Steer(s, in, k.approach, k.keep, k.mode, 0), k.answer) << k.what;
        EXPECT_EQ(c.steerState, k.state) << k.what;
        EXPECT_EQ(c.steerTimer, k.timer) << k.what;
        EXPECT_NEAR(in.stickMagnitude, k.magnitude, 1e-5f) << k.what;
        EXPECT_EQ(in.stickAngle, k.angle) << k.what;
        EXPECT_EQ((in.held & 0x20) != 0, k.guard) << k.what;
    }
}
