// Kind 37: the mode chosen by the held weapon, the ranged keep-away, the close guard answer and the class-3
// pause after its two finishers.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
using kinds_test::KindBench;
}  // namespace

// Runs kind 37 through its installed control: each case builds an enemy, shapes the situation,
// calls the think function or the class-3 hook, then reads scratch, timers, queue and held
// buttons. kindScratch[0] carries the mode: install leaves 0 with the gun held and 2 without, and
// the first close think turns 2 into 3. Later tests write 1 (ranged) or 3 (close) directly to
// start past that step. Timers and queue outlast a think, so cases get a fresh bench unless the
// repeat itself is tested.
TEST(EkindsTwoMode, HeldWeaponChoosesTheRangedModeAtInstall) {
    Enemy ranged(kinds_test::KindRecord(37));
    WeaponParamRecord gun{25, 0};
    ranged.m_arms.m_held[1] = &gun;
    ranged.OnSetup();
    const EnemyControl& r = *ranged.GetControl();
    EXPECT_EQ(r.kindScratch[0], 0);
    EXPECT_FLOAT_EQ(r.attackRange, 17.0f);
    EXPECT_EQ(ekinds::ChoiceListIndex(r), 53);
    // Classes count down from the top bit, so this is class 12 (0x00080000); a clear bit lets it
    // think.
    EXPECT_EQ(r.thinkOffMask & (0x80000000u >> 12), 0u);
    // gun is destroyed before ranged, being declared later, so the slot must not keep pointing at
    // it.
    ranged.m_arms.m_held[1] = nullptr;

    KindBench close(37);
    EXPECT_EQ(close.C().kindScratch[0], 2);
    EXPECT_FLOAT_EQ(close.C().attackRange, 2.6f);
    EXPECT_EQ(close.C().behaviourFlags & 0xF0401002u, 0xF0401002u);
    close.At(4.0f);
    close.Think();
    EXPECT_EQ(close.C().kindScratch[0], 3);
    EXPECT_TRUE(ekinds::IsCharging(close.C()));
}

TEST(EkindsTwoMode, RangedModeGuardsAloneBeyondItsRangeAndWithdrawsWhenClose) {
    struct Case {
        float distance;
        bool guarded;
        int32_t answer;
        uint16_t held;
        // Expected head of the queue; 244 stands for nothing queued.
        uint32_t pushed;
    } const cases[] = {
        {5.0f, false, 1, kEnemyButtonGuard, 244},  // beyond 3.6 m: guard held alone
        {5.0f, true, 1, 0, 244},                   // a guarding target: nothing
        {3.4f, false, 0, kEnemyButtonRun, 244},    // beyond 3.2 m: run held, then the default routine
        {2.8f, false, 2, 0, 61},                   // between 2.2 m and 3.2 m: 61 and a guard walk
    };
    for (const Case& c : cases) {
        KindBench b(37);
        b.C().kindScratch[0] = 1;
        b.At(c.distance);
        b.s.targetMotionFlag17 = c.guarded ? 1 : 0;
        FighterInputRecord in;
        const int32_t answer = b.Think(&in);
        // An answer of 0 in the table means unchecked: the 3.4 m row ends in the default routine,
        // whose answer is not fixed here.
        if (c.answer != 0) {
            EXPECT_EQ(answer, c.answer) << c.distance;
        }
        EXPECT_EQ(in.held & c.held, c.held) << c.distance;
        // The guard row must hold no other button, while the run row tolerates extra ones.
        if (c.held == kEnemyButtonGuard) {
            EXPECT_EQ(in.held, kEnemyButtonGuard) << c.distance;
        }
        EXPECT_EQ(b.Head(), c.pushed) << c.distance;
    }
    KindBench near(37);
    near.C().kindScratch[0] = 1;
    near.At(2.0f);
    near.Think();
    EXPECT_EQ(ekinds::ChoiceListIndex(near.C()), 54);
    EXPECT_EQ(near.C().urgeTimer, 300);
}

TEST(EkindsTwoMode, CloseModeWalksInOnAGuardOutsideReachOnceEvery120Frames) {
    KindBench b(37);
    b.C().kindScratch[0] = 3;
    b.At(3.0f);
    b.s.targetMotionFlag17 = 1;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Head(), 131u);
    EXPECT_EQ(b.C().kindTimers[1], 120);
    // Empties the queue so that a 131 at the head could only come from the second think.
    ekinds::ClearSequence(b.C());
    b.Think();
    EXPECT_NE(b.Head(), 131u);  // timer 1 runs: the default routine instead
}

TEST(EkindsTwoMode, Class3HandlerPausesAfterItsFinishers) {
    // Motion 100 is neither finisher, so its timer stays at the stopped value -1.
    struct Case {
        int32_t motion;
        uint8_t easy;
        int32_t timer;
    } const cases[] = {{5474, 0, 120}, {5477, 1, 240}, {100, 0, -1}};
    for (const Case& c : cases) {
        KindBench b(37);
        b.C().easyMode = c.easy;
        b.enemy.aiMotion.motionId = c.motion;
        b.C().postureHooks[3](b.C(), b.s);
        EXPECT_EQ(b.C().kindTimers[0], c.timer) << c.motion;
    }
}

namespace {
uint32_t g_twoModeFree = 0;  // bit n: side n of the side probe is free (1 the 0x4000 side, 2 the 0xC000 side)
// With free = 0x2, side 1 gives (2 >> 1) & 1 = 1 and side 2 gives 0, so only one side is open.
bool TwoModeProbe(const Fighter&, int32_t side) { return (g_twoModeFree >> side) & 1u; }
}  // namespace

TEST(EkindsTwoMode, CloseModeSwaysFromAThreatIntoItsSideAttackOncePerTenSeconds) {
    struct Case {
        uint32_t free;
        uint32_t pushed;
    } const cases[] = {{0x2, 70}, {0x4, 71}};
    for (const Case& k : cases) {
        g_twoModeFree = k.free;
        SetEnemySideProbe(&TwoModeProbe);
        KindBench b(37);
        EnemyControl& c = b.C();
        c.kindScratch[0] = 3;
        b.Chances(0);
        b.s.chanceSway = 100;
        b.target.SetAttackOverride(1, 0, 0);
        b.s.selfBearing = 0;
        b.At(2.0f);
        EXPECT_EQ(b.Think(), 2) << k.free;
        EXPECT_EQ(b.Last(), k.pushed) << k.free;
        // 600 frames are ten seconds at 60 per second.
        EXPECT_EQ(c.kindTimers[3], 600) << k.free;
        // Timer 3 runs: no second sway.
        c.ClearQueue();
        b.Think();
        EXPECT_NE(b.Last(), k.pushed) << k.free;
        // The probe is shared by all enemies, so it is removed before other tests run.
        SetEnemySideProbe(nullptr);
    }
}
