// The control's queue, picks, rolls and its per-frame step around the think routine.
#include <gtest/gtest.h>

#include "tests/src/enemy/enemy_test_support.h"

using enemy_test::BareControl;

TEST(EnemyControlQueue, PushUniqueAndFullRing) {
    BareControl b;
    EnemyControl& c = b.control;
    EXPECT_EQ(c.PushSequence(244), 244u);
    EXPECT_FALSE(c.IsQueueNonEmpty());
    c.PushSequence(5);
    EXPECT_EQ(c.PushSequenceUnique(5), 244u);
    b.Frame();  // 5 becomes current
    EXPECT_EQ(c.currentSequence, 5u);
    EXPECT_EQ(c.PushSequenceUnique(5), 244u);
    EXPECT_FALSE(c.IsQueueNonEmpty());
    // A full ring keeps 15 waiting ids; the newest gives way.
    for (uint32_t id = 100; id < 120; ++id) c.PushSequence(id);
    int waiting = 0;
    for (uint8_t i = c.queueRead; i != c.queueWrite; i = uint8_t((i + 1) % 16)) ++waiting;
    EXPECT_EQ(waiting, 15);
    EXPECT_TRUE(c.IsSequencePending(100));
    EXPECT_TRUE(c.IsSequencePending(119));
    EXPECT_FALSE(c.IsSequencePending(118));
    c.ClearQueue();
    EXPECT_TRUE(c.IsIdle());
    EXPECT_FALSE(c.IsQueueNonEmpty());
}

TEST(EnemyControlRolls, PercentLerpAndCooldownGatedRoll) {
    EXPECT_EQ(EnemyControl::PercentLerp(100, 1, 100), 1);
    EXPECT_EQ(EnemyControl::PercentLerp(0, 1, 100), 100);
    EXPECT_EQ(EnemyControl::PercentLerp(60, 1, 100), 40);
    EXPECT_EQ(EnemyControl::PercentLerp(60, 1, 50), 20);

    BareControl b;
    EnemyControl& c = b.control;
    c.chances[0] = 60;
    c.cooldownCap = 100;
    c.attackCooldown = 0;
    EnemySituation s;
    s.chanceNear = 100;
    EXPECT_TRUE(c.CooldownGatedRoll(0, s));
    EXPECT_EQ(c.attackCooldown, 40);
    EXPECT_FALSE(c.CooldownGatedRoll(0, s));  // the cooldown runs
    // A failed roll sets the cooldown too.
    c.swayCooldown = 0;
    c.chances[3] = 0;
    s.chanceSway = 0;
    EXPECT_FALSE(c.CooldownGatedRoll(3, s));
    EXPECT_EQ(c.swayCooldown, 100);
}

TEST(EnemyControlRolls, PickWeightedTakesTheFirstEntryForTheRemainder) {
    BareControl b;
    EnemyControl& c = b.control;
    const EnemyWeightedEntry empty[] = {{0, 244}};
    EXPECT_EQ(c.PickWeighted(empty), 244u);
    EXPECT_EQ(c.PickWeighted(nullptr), 244u);
    // Weights sum to 60: the first entry takes 40 % on its own and the 40 % remainder.
    const EnemyWeightedEntry list[] = {{40, 7}, {20, 9}, {0, 244}};
    int first = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) first += c.PickWeighted(list) == 7u ? 1 : 0;
    EXPECT_NEAR(double(first) / draws, 0.80, 0.02);
    // Only the low byte of a weight counts: 0x164 weighs 100.
    const EnemyWeightedEntry wide[] = {{0x164, 3}, {0, 244}};
    EXPECT_EQ(c.PickWeighted(wide), 3u);
}

TEST(EnemyControlRolls, RollEveryQuietThenRisingThenStaysFired) {
    struct Case {
        int32_t a, b;
    } cases[] = {{25, 1}, {144, 1}, {3, 2}};
    for (const Case& k : cases) {
        BareControl b;
        EnemyControl& c = b.control;
        for (int32_t i = 0; i < 2 * k.a - 1; ++i) ASSERT_EQ(c.RollEvery(k.a, k.b, 1), 0) << k.a << " call " << i;
        int32_t calls = 0;
        while (c.RollEvery(k.a, k.b, 1) == 0) ASSERT_LT(++calls, 2 * k.b) << k.a;  // certain within 2b calls
        EXPECT_EQ(c.RollEvery(k.a, k.b, 1), 1);
        EXPECT_EQ(c.RollEvery(k.a, k.b, 0), 0);  // the other counter is untouched
        c.ResetRoll(1);
        EXPECT_EQ(c.RollEvery(k.a, k.b, 1), k.a == 1 ? 1 : 0);
    }
}

static int32_t EnemyCtlTestThinkCount = 0;
static int32_t EnemyCtlCountingThink(EnemyControl& c, const EnemySituation&, FighterInputRecord& in) {
    ++EnemyCtlTestThinkCount;
    in.held = 0x40;
    return c.kindScratch[0];
}

TEST(EnemyControlUpdate, ThinkCooldownInPostureZeroDropsByThree) {
    BareControl b;
    b.control.think = &EnemyCtlCountingThink;
    b.control.kindScratch[0] = 1;
    b.control.thinkCooldown = 2;
    EnemyCtlTestThinkCount = 0;
    b.Frame();
    EXPECT_EQ(b.control.thinkCooldown, 0);
    EXPECT_EQ(EnemyCtlTestThinkCount, 0);
    b.Frame();
    EXPECT_EQ(EnemyCtlTestThinkCount, 1);
    // Outside posture 0 it drops by one.
    b.fighter.posture = 3;
    b.control.thinkCooldown = 2;
    b.Frame();
    EXPECT_EQ(b.control.thinkCooldown, 1);
}

TEST(EnemyControlUpdate, ReturnCodesAndPostureBits) {
    BareControl b;
    EnemyControl& c = b.control;
    c.think = &EnemyCtlCountingThink;
    c.PushSequence(91);  // guard press
    // 1: the routine's input stands and the queue does not move.
    c.kindScratch[0] = 1;
    FighterInputRecord in = b.Frame();
    EXPECT_EQ(in.held, 0x40);
    EXPECT_TRUE(c.IsQueueNonEmpty());
    // 2: the sequence player runs (and writes over the routine's input).
    c.kindScratch[0] = 2;
    c.PushSequence(61);
    in = b.Frame();
    EXPECT_EQ(in.held, 0x40);  // 91 plays
    EXPECT_EQ(c.currentSequence, 91u);
    // A posture whose bit is in thinkOffMask skips the routine.
    EnemyCtlTestThinkCount = 0;
    c.thinkOffMask = 0x80000000u >> 0;
    b.Frame();
    EXPECT_EQ(EnemyCtlTestThinkCount, 0);
    // aiFlags bit 30 runs the shared default in place of the routine.
    c.thinkOffMask = 0;
    c.aiFlags = 1u << 30;
    b.Frame();
    EXPECT_EQ(EnemyCtlTestThinkCount, 0);
}

TEST(EnemyControlUpdate, TimersStandStillDuringAHeatAction) {
    BareControl b;
    EnemyControl& c = b.control;
    c.kindTimers[3] = 5;
    c.attackCooldown = 4;
    c.orderTimer = 2;
    GetEnemyHeatView().activeOrReserved = true;
    b.Frame();
    GetEnemyHeatView().activeOrReserved = false;
    EXPECT_EQ(c.kindTimers[3], 5);
    EXPECT_EQ(c.attackCooldown, 4);
    b.Frame();
    EXPECT_EQ(c.kindTimers[3], 4);
    EXPECT_EQ(c.attackCooldown, 3);
    EXPECT_EQ(c.kindTimers[4], -1);  // stopped timers stay stopped
}
