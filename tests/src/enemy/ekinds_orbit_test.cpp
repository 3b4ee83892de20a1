// The orbiting kinds: side choice, the orbit direction, the blocked way ahead, the class-6 gate of kind 16 and
// the side-0 answers of kinds 14 and 177.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

bool g_orbitFrontBlocked = false;
bool OrbitProbe(const Fighter& /*f*/, int32_t side) { return !(side == 0 && g_orbitFrontBlocked); }

struct OrbitProbeScope {
    OrbitProbeScope() {
        g_orbitFrontBlocked = false;
        SetEnemySideProbe(&OrbitProbe);
        ekinds::ResetKindFighterExtras();
    }
    ~OrbitProbeScope() { SetEnemySideProbe(nullptr); }
};

}  // namespace

TEST(EkindsOrbitInstall, KindsGetTheirRoutinesDistancesListsAndFlags) {
    struct Case {
        uint8_t kind;
        EnemyThinkFn think;
        float far, mid, near;
        int32_t list;
        uint32_t flags;
    } const cases[] = {
        {16, &ekinds::ThinkKind16, -1, -1, -1, 44, 0x44440400u},
        {23, &ekinds::ThinkKind16, -1, -1, -1, 44, 0x44440400u},
        {26, &ekinds::ThinkKind16, -1, -1, -1, 44, 0x44440400u},
        {14, &ekinds::ThinkKind14, 2.6f, 3.6f, 2.6f, 5, 0},
        {177, &ekinds::ThinkKind177, 5.0f, 6.0f, 5.0f, 5, 0},
        {80, &ekinds::ThinkKind80, 7.0f, 8.0f, 7.0f, 288, 0x19800u},
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, c.think) << int(c.kind);
        EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << int(c.kind);
        EXPECT_EQ(b.C().behaviourFlags & c.flags, c.flags) << int(c.kind);
        if (c.far > 0) {
            EXPECT_FLOAT_EQ(b.C().attackRange, c.far) << int(c.kind);
            EXPECT_FLOAT_EQ(b.C().engageRange, c.mid) << int(c.kind);
            EXPECT_FLOAT_EQ(b.C().closeRange, c.near) << int(c.kind);
        }
    }
    KindBench k16(16), k80(80);
    EXPECT_EQ(k16.enemy.GetMovesetForHeld(19), 258);
    EXPECT_EQ(k16.enemy.GetMovesetForHeld(18), 259);
    EXPECT_EQ(k16.enemy.GetMovesetForHeld(25), 260);
    EXPECT_EQ(k16.C().postureHooks[6], &ekinds::HandleKind16Class6);
    EXPECT_EQ(k80.C().postureHooks[3], &ekinds::HandleKind80Class3);
}

TEST(EkindsOrbit, DirectionCirclesFarAndBacksOffClose) {
    KindBench b(14);  // mid distance 3.6
    struct Case {
        int32_t side, bearing;
        float distance;
        int32_t want;
    } const cases[] = {
        {1, 0, 4.0f, -0x4000},   // beyond the mid distance: a quarter turn off the target line
        {-1, 0, 4.0f, 0x4000},
        {1, 0, 0.0f, -0x8000},   // on top of the target: straight away from it
        {1, 0x1000, 4.0f, -0x5000},
        {1, 0, 3.0f, -29360},  // 0x4000 - trunc(0.792 x 0x4000) - 0x8000
    };
    for (const Case& c : cases) {
        b.At(c.distance);
        b.s.targetBearing = c.bearing;
        const int32_t got = ekinds::OrbitDirection(b.C(), b.s, c.side);
        EXPECT_NEAR(got, ekinds::S16(c.want), 2) << c.side << " " << c.bearing << " " << c.distance;
    }
}

TEST(EkindsOrbit, BlockedWayEndsTheOrbitAndTheSideIsChosenAgainOnlyAfter60Frames) {
    OrbitProbeScope probe;
    KindBench b(16);
    b.At(2.0f);
    b.C().kindTimers[0] = -1;
    FighterInputRecord in;
    ASSERT_EQ(b.Think(&in), 1);
    const int32_t side = b.C().kindScratch[0];
    ASSERT_TRUE(side == 1 || side == -1);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 1.0f);
    EXPECT_EQ(b.C().kindTimers[0], 60);

    g_orbitFrontBlocked = true;
    EXPECT_EQ(b.Think(&in), 1);  // the blocked frame still answers as an orbit frame
    EXPECT_EQ(b.C().kindScratch[0], 0);
    EXPECT_EQ(b.C().kindTimers[0], 60);

    g_orbitFrontBlocked = false;
    for (int32_t frame = 0; frame <= 60; ++frame) {
        b.Tick();
        b.Think(&in);
        if (b.C().kindTimers[0] >= 0 && frame < 60) {
            EXPECT_EQ(b.C().kindScratch[0], 0) << frame;
        }
    }
    // Timer 0 ran out on the 61st tick: the side was chosen again and the orbit resumed.
    EXPECT_NE(b.C().kindScratch[0], 0);
    EXPECT_EQ(b.C().kindTimers[0], 60);
}

TEST(EkindsOrbit, Kind16NeverOrbitsAgainOnceItWasInClass6) {
    OrbitProbeScope probe;
    KindBench b(16);
    b.At(2.0f);
    EXPECT_EQ(b.C().postureHooks[6](b.C(), b.s), 0);
    for (int32_t frame = 0; frame < 200; ++frame) {
        b.C().kindTimers[0] = -1;
        FighterInputRecord in;
        b.Think(&in);
        EXPECT_EQ(b.C().kindScratch[0], 0) << frame;
        EXPECT_EQ(b.C().kindTimers[0], -1) << frame;  // the side is never even chosen
    }
}

TEST(EkindsOrbit, Kinds14And80And177OrbitWithoutTheGateFlag) {
    OrbitProbeScope probe;
    for (uint8_t kind : {14, 80, 177}) {
        KindBench b(kind);
        b.C().behaviourFlags &= ~0x400u;
        b.At(2.0f);
        b.s.targetHelpless = 1;  // kind 80's near-roll step stays out of the way
        b.C().kindTimers[0] = -1;
        FighterInputRecord in;
        EXPECT_EQ(b.Think(&in), 1) << int(kind);
        EXPECT_NE(b.C().kindScratch[0], 0) << int(kind);
    }
}

TEST(EkindsOrbit, SideZeroAnswersOfKinds14And177) {
    OrbitProbeScope probe;
    struct Case {
        uint8_t kind;
        float distance;
        int32_t answer;
        uint32_t pushed;
    } const cases[] = {
        {14, 3.0f, 0, 244},   // side 0 inside 3.6 m: nothing pushed
        {14, 4.0f, 0, 131},   // beyond 3.6 m: walk in
        {177, 5.5f, 2, 244},  // beyond 5 m but within 6 m: a range bit from 7 up is set, no sidestep
        {177, 9.0f, 2, 136},  // beyond every band: a sidestep (direction 3 drawn first or 1 -> 137)
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        b.At(c.distance);
        b.C().kindTimers[0] = -1;
        enemy_kinds::SeedShared15(0);
        FighterInputRecord in;
        EXPECT_EQ(b.Think(&in), c.answer) << int(c.kind) << " " << c.distance;
        EXPECT_EQ(b.C().kindScratch[0], 0);
        if (c.pushed == 244) {
            EXPECT_EQ(b.Last(), 244u) << int(c.kind) << " " << c.distance;
        } else {
            EXPECT_TRUE(b.Last() == c.pushed || (c.pushed == 136 && b.Last() == 137)) << b.Last();
        }
    }
    // With no range bits at all (the height difference hides the target) kind 177 sidesteps too.
    KindBench b(177);
    b.s.rangeFlags = 0;
    b.s.distanceSq = 1.0f;
    b.C().kindTimers[0] = -1;
    FighterInputRecord in;
    b.Think(&in);
    EXPECT_TRUE(b.Last() == 136 || b.Last() == 137);
}

TEST(EkindsOrbit, Kind16TakesDistancesAndListsFromTheHeldObject) {
    struct Case {
        uint8_t held;
        float far, mid, near;
        int32_t list;
    } const cases[] = {
        {0, 17.0f, 1000.0f, 1.8f, 44}, {2, 17.0f, 1000.0f, 1.8f, 44}, {1, 1.8f, 2.8f, 1.8f, 44},
        {18, 17.0f, 1000.0f, 1.8f, 45}, {25, 17.0f, 1000.0f, 1.8f, 46},
    };
    for (const Case& c : cases) {
        KindBench b(16);
        b.Hold(c.held);
        b.s.target = nullptr;
        b.Think();
        EXPECT_FLOAT_EQ(b.C().attackRange, c.far) << int(c.held);
        EXPECT_FLOAT_EQ(b.C().engageRange, c.mid) << int(c.held);
        EXPECT_FLOAT_EQ(b.C().closeRange, c.near) << int(c.held);
        EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << int(c.held);
    }
    // Behaviour flag 0x4 keeps the distances.
    KindBench keep(16);
    keep.C().behaviourFlags |= 0x4;
    keep.C().attackRange = 9.0f;
    keep.Hold(1);
    keep.Think();
    EXPECT_FLOAT_EQ(keep.C().attackRange, 9.0f);
}

TEST(EkindsOrbit, Kind80RunsItsLungeFastAndTurnsItsMotionWhileHeld) {
    struct Case {
        int32_t motion;
        float frame;
        float rate;
    } const cases[] = {{4120, 39.0f, 2.0f}, {4120, 40.0f, 1.0f}, {4119, 29.0f, 2.0f}, {4119, 30.0f, 1.0f}, {50, 0.0f, 1.0f}};
    for (const Case& k : cases) {
        KindBench b(80);
        kinds_test::KindRecordingMotion* m = b.AttachMotion();
        b.enemy.aiMotion.motionId = k.motion;
        b.enemy.aiMotion.motionTime = k.frame;
        ekinds::HandleKind80Class3(b.C(), b.s);
        EXPECT_FLOAT_EQ(m->playSpeed, k.rate) << k.motion << " " << k.frame;
        EXPECT_EQ(ekinds::IsCharging(b.C()), k.rate > 1.0f) << k.motion << " " << k.frame;
        // The think step of the next frame puts the normal rate back.
        b.Think();
        EXPECT_FLOAT_EQ(m->playSpeed, 1.0f);
    }
}

TEST(EkindsOrbit, TurningAKindTurnsItsMotionWithIt) {
    KindBench b(80);
    kinds_test::KindRecordingMotion* m = b.AttachMotion();
    m->SetHeading(0x1000);
    b.enemy.m_angle = 0x1000;
    enemy_kinds::KindTurnBy(b.enemy, -0x300);
    EXPECT_EQ(b.enemy.m_angle, 0x0D00);
    EXPECT_EQ(m->transform.heading, 0x0D00);
}
