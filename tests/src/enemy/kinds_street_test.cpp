// The street-fighter routines and installers.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "src/enemy/enemy_street_fighters.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

bool StreetIn(uint32_t id, std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

}  // namespace

TEST(KindsStreetInstall, RowsGiveMovesetsRangesBitsAndHooks) {
    struct Case {
        uint8_t kind;
        int32_t held, moveset;
        float attack, engage, close;
        uint32_t bits;
    } cases[] = {
        {6, 2, 177, 1.8f, 3.2f, 1.8f, (1u << 9) | (3u << 30)},
        {7, 0, 198, 2.2f, 6.0f, 3.2f, (1u << 23) | (7u << 29)},
        {13, 5, 225, 2.2f, 3.2f, 2.2f, 0},
        {17, 8, 202, 1.8f, 3.2f, 1.8f, (1u << 9) | (7u << 29)},
        {18, 25, 205, 1000.0f, 1000.0f, 3.6f, (1u << 10) | (1u << 17) | (1u << 26) | (1u << 30)},
        {20, 5, 156, 2.6f, 3.6f, 2.6f, (1u << 12) | (1u << 22) | (1u << 26) | (1u << 30)},
        {128, 0, 224, 2.2f, 6.0f, 6.0f, 0},
    };
    for (const Case& c : cases) {
        Enemy e(kinds_test::KindRecord(c.kind));
        e.OnSetup();
        const EnemyControl& ctl = *e.GetControl();
        EXPECT_EQ(ctl.think, &enemy_street::ThinkStreetFighter) << int(c.kind);
        EXPECT_EQ(e.GetMovesetForHeld(c.held), c.moveset) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.attackRange, c.attack) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.engageRange, c.engage) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.closeRange, c.close) << int(c.kind);
        EXPECT_EQ(ctl.behaviourFlags & c.bits, c.bits) << int(c.kind);
    }
    // Kind 121 also thinks in stance and blocks while attacking; 28 turns while attacking; 128/129 act from
    // the ground; 20 starts with its charge locked for 600 frames.
    KindBench k121(121), k28(28), k129(129), k20(20), k81(81);
    EXPECT_EQ(k121.C().thinkOffMask & (0x80000000u >> 1), 0u);
    EXPECT_EQ(k121.C().postureHooks[3], &enemy_street::HookStreetBlock);
    EXPECT_EQ(k28.C().postureHooks[3], &enemy_street::HookStreetTurn);
    EXPECT_EQ(k129.C().postureHooks[8], &enemy_street::HookStreetDown);
    EXPECT_EQ(k20.C().kindTimers[1], 600);
    EXPECT_EQ(k81.C().kindScratch[enemy_street::kListIndex], 280);
}

TEST(KindsStreetThink, ChargerHoldsGuardAndAttackOneFrameThenWaits900) {
    KindBench b(20);
    b.Hold(5);
    b.C().kindTimers[1] = -1;
    b.At(5.0f);
    EXPECT_EQ(b.Think(), 1);  // the charge starts and the default runs (group phase 0: it stands)
    EXPECT_EQ(b.C().kindScratch[enemy_street::kCharging], 1);
    EXPECT_EQ(b.C().behaviourFlags & (7u << 29), 7u << 29);
    EXPECT_EQ(b.C().kindTimers[0], 120);

    FighterInputRecord in;
    b.At(4.0f);
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(in.held, kEnemyButtonRun | kEnemyButtonGuard);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 1.0f);
    EXPECT_FLOAT_EQ(b.C().attackRange, 5.0f);  // long ranges while T0 runs

    b.At(2.0f);
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(in.held, kEnemyButtonGuard | kEnemyButtonAttack);
    EXPECT_EQ(b.C().kindScratch[enemy_street::kCharging], 0);
    EXPECT_EQ(b.C().behaviourFlags & (7u << 29), 0u);
    EXPECT_EQ(b.C().kindTimers[1], 900);

    // The next frame at the same spot is an ordinary one, and no charge starts for 900 frames, even far away.
    b.Tick();
    b.Think(&in);
    EXPECT_NE(in.held, kEnemyButtonGuard | kEnemyButtonAttack);
    b.At(5.0f);
    for (int frame = 2; frame <= 900; ++frame) {
        b.Tick();
        b.Think();
        ASSERT_EQ(b.C().kindScratch[enemy_street::kCharging], 0) << "frame " << frame;
    }
    b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_street::kCharging], 1);
}

TEST(KindsStreetThink, GunmanAnswersOnlyWhileLockedOnAndShootsAfterTwenty) {
    KindBench b(18);
    b.Hold(25);
    b.At(2.5f);
    b.target.lockOnSlot = b.enemy.GetSlot() + 1;  // locked on to someone else
    for (int i = 0; i < 5; ++i) b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_street::kGunAnswers], 0);

    b.target.lockOnSlot = b.enemy.GetSlot();
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(b.Think(), 2);
        ASSERT_EQ(b.C().kindScratch[enemy_street::kGunAnswers], i);
        ASSERT_TRUE(StreetIn(b.Last(), {70, 71})) << b.Last();  // a step answer beyond 2.2
    }
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 64u);
    EXPECT_EQ(b.C().kindScratch[enemy_street::kGunAnswers], 0);
    b.At(2.0f);
    b.Think();
    EXPECT_EQ(b.Last(), 61u);  // inside 2.2 the answer is a strike
}

TEST(KindsStreetThink, OpenersPickOnlyInTheirWindow) {
    struct Case {
        uint8_t kind;
        float distance;
        bool opens;
    } cases[] = {{7, 2.0f, false}, {7, 4.0f, true},  {7, 5.5f, true},  {7, 6.5f, false},
                 {8, 2.4f, false}, {8, 3.0f, true},  {9, 4.0f, true},  {9, 2.5f, false},
                 {81, 4.0f, true}, {81, 5.5f, false}, {81, 2.0f, false}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        b.Chances(100);
        b.At(c.distance);
        b.Think();
        const bool opened = c.kind == 7 ? StreetIn(b.Last(), {61, 71}) : StreetIn(b.Last(), {61, 70, 71});
        EXPECT_EQ(opened, c.opens) << int(c.kind) << " at " << c.distance;
    }
    // A target lying down is left to the default routine.
    KindBench down(8);
    down.Chances(100);
    down.At(4.0f);
    down.s.targetPosture = 8;
    down.Think();
    EXPECT_FALSE(StreetIn(down.Last(), {61, 70, 71}));
    // Kind 81 turns group mode 1 into 6.
    KindBench k81(81);
    k81.C().groupMode = 1;
    k81.Think();
    EXPECT_EQ(k81.C().groupMode, 6);
}

TEST(KindsStreetThink, OpenerListIndexOutsideTheTablePicksNothing) {
    for (int32_t index : {-1, 0, 29, 281, 1 << 20}) {
        KindBench b(7);
        b.Chances(100);
        b.At(4.0f);
        b.C().kindScratch[enemy_street::kListIndex] = index;
        b.Think();
        EXPECT_FALSE(StreetIn(b.Last(), {61, 70, 71})) << index;
    }
    EXPECT_EQ(enemy_street::GetStreetList(12345), nullptr);
}

TEST(KindsStreetThink, CounterOfKindSixLocksFor480WhileAttacked) {
    KindBench b(6);
    b.s.targetMotionFlag17 = 1;
    b.At(1.5f);
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 67u);
    EXPECT_EQ(b.C().kindTimers[0], 480);
    b.C().ClearQueue();
    for (int i = 0; i < 100; ++i) b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindTimers[0], 480);  // attacked again: the lock starts over
    EXPECT_NE(b.Last(), 67u);
    // Between 1.8 and 2.6 with the lock stopped: run in (131), once.
    KindBench mid(6);
    mid.s.targetMotionFlag17 = 1;
    mid.At(2.3f);
    mid.Think();
    mid.Think();
    EXPECT_EQ(mid.Last(), 131u);
    EXPECT_EQ(mid.C().queueWrite - mid.C().queueRead, 1);
}

TEST(KindsStreetThink, KickerCountersOnlyStraightAhead) {
    struct Case {
        int32_t bearing;
        uint8_t coin;
        bool counters;
    } cases[] = {{0, 0, true}, {2047, 0, true}, {-2047, 0, true}, {2048, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        KindBench b(22);
        b.s.targetPosture = 3;
        b.s.targetBearing = c.bearing & 0xFFFF;
        b.s.easyCoin = c.coin;
        b.At(1.5f);
        b.Think();
        EXPECT_EQ(b.Last() == 67u, c.counters) << c.bearing;
    }
}

TEST(KindsStreetThink, KickerAnswersAnOpenAttackingTargetThatItsStrikeLeftAlone) {
    // An open target that is also attacking and inside 2.2: when the strike does not come (its timer runs or
    // the roll fails) the counter rules of an attacking target follow.
    struct Case {
        float distance;
        int32_t strikeTimer;
        uint32_t pushed;
    } const cases[] = {{1.5f, 300, 67}, {1.5f, -1, 67}, {2.0f, 300, 131}};
    for (const Case& c : cases) {
        KindBench b(22);
        b.s.targetPosture = 3;
        b.s.targetOpen = 1;
        b.s.targetBearing = 0;
        b.C().kindTimers[0] = c.strikeTimer;
        b.At(c.distance);
        EXPECT_EQ(b.Think(), 2) << c.distance << " " << c.strikeTimer;
        EXPECT_EQ(b.Last(), c.pushed) << c.distance << " " << c.strikeTimer;
    }
}

TEST(KindsStreetHook, DownHookPressesHeatActionWhenTimerRunsOut) {
    EnemyHeatView& heat = GetEnemyHeatView();
    const EnemyHeatView saved = heat;
    heat.candidatesEnabled = true;
    heat.candidateId = 7;
    KindBench b(129);
    b.enemy.posture = 8;
    EnemyPostureHook hook = b.C().postureHooks[8];
    hook(b.C(), b.s);
    EXPECT_EQ(b.C().kindTimers[0], 60);  // a stopped timer starts at 60
    for (int i = 0; i < 60; ++i) {
        b.Tick();
        if (b.C().kindTimers[0] != 0) {
            hook(b.C(), b.s);
            ASSERT_NE(b.Last(), 171u);
        }
    }
    ASSERT_EQ(b.C().kindTimers[0], 0);
    hook(b.C(), b.s);
    EXPECT_EQ(b.Last(), 171u);
    // With aiFlags bit 26 the press is not made.
    KindBench held(129);
    held.C().aiFlags |= 1u << 26;
    held.C().kindTimers[0] = 0;
    held.C().postureHooks[8](held.C(), held.s);
    EXPECT_NE(held.Last(), 171u);
    heat = saved;
}

// Kind 121 (holding its kind-4 weapon) counters from its stance after 30 frames with 83, marking the attack
// with attribute bit 18 as the brawlers do; the next frame's think clears the mark again.
TEST(KindsStreetThink, Kind121StanceCounterMarksTheAttack) {
    KindBench b(121);
    b.Hold(4);
    b.enemy.posture = 1;
    b.enemy.aiMotion.stancePhase = 3;
    b.At(2.0f);
    b.s.targetPosture = 3;
    b.Chances(100);
    for (int i = 1; i <= 30; ++i) {
        b.Think();
        ASSERT_FALSE(b.C().IsSequencePending(83)) << "frame " << i;
    }
    EXPECT_EQ(b.Think(), 2);  // frame 31
    EXPECT_TRUE(b.C().IsSequencePending(83));
    EXPECT_NE(b.enemy.attributeFlags & (1u << 18), 0u);
}

TEST(KindsStreetThink, Kind19UrgesAnOpenTargetOnlyAboveDifficultyTwo) {
    for (uint8_t level : {1, 2, 3}) {
        KindBench b(19);
        EnemyControl& c = b.C();
        b.Hold(13);
        c.kindTimers[0] = 100;  // the close answers wait
        c.urgeTimer = 0;
        c.urgeRepeat = 50;
        b.s.difficulty = level;
        b.s.targetOpen = 1;
        b.At(1.0f);
        b.Think();
        EXPECT_EQ(c.urgeTimer, level > 2 ? 120 : 0) << int(level);
        EXPECT_EQ(c.urgeRepeat, level > 2 ? 0 : 50) << int(level);
    }
}
