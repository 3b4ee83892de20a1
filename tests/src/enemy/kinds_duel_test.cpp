// The duel routines.
#include <gtest/gtest.h>

#include "src/enemy/enemy_duels.h"
#include "src/minigame/if7_mode.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
using kinds_test::KindBench;
}  // namespace

// Right after the bench is built, the phase is 0 and the saved near chance equals the live one.
// The later boosts are worked out from that saved value, so a kind that changed its chance after
// saving it would boost from the wrong base.
TEST(KindsDuelInstall, DuelistsKeepTheirChancesAndOwnSkill63) {
    struct Case {
        uint8_t kind;
        int32_t moveset;
        int8_t grab;
        int16_t hold;
    } cases[] = {{154, 209, 12, 120}, {156, 213, 12, 120}, {157, 210, 10, 120}, {50, 195, 8, 120},
                 {84, 195, 8, 120},   {35, 214, 5, 120},   {159, 297, 20, 240}, {160, 211, 10, 120}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.enemy.HasSkill(63), 1) << int(c.kind);
        // Kind 159 is asked for its moveset under held value 1, the other kinds under 0, so its
        // 297 says nothing about what it uses for value 0.
        EXPECT_EQ(b.enemy.GetMovesetForHeld(c.kind == 159 ? 1 : 0), c.moveset) << int(c.kind);
        EXPECT_EQ(b.enemy.GetGrabEscapeCount(), c.grab) << int(c.kind);
        EXPECT_EQ(b.enemy.GetGrabHoldTime(), c.hold) << int(c.kind);
        EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 0);
        EXPECT_EQ(b.C().kindScratch[enemy_duel::kSavedNear], b.C().chances[0]) << int(c.kind);
    }
}

// The same setup runs twice and differs only in the current sequence. Having 61 under way is
// enough to keep 131 out of the queue, although the wait timer and the distance would both call
// for it.
TEST(KindsDuelThink, WaitPickNeedsAnIdleEnemy) {
    for (bool idle : {true, false}) {
        KindBench b(154);
        b.C().waitTimer = 10;
        if (!idle) b.C().currentSequence = 61;
        b.At(3.0f);  // outside the attack range: an idle duelist runs in
        b.Think();
        EXPECT_EQ(b.C().IsSequencePending(131), idle) << idle;
    }
}

// The boost is one and a half times the saved chance, capped at 99: 50 gives 75, and 80 gives 120,
// which becomes 99. It comes with phase 1 and a close range of 3.2, and it is held back until a
// frame gets past the counter branch.
TEST(KindsDuelThink, BoostWaitsForTheFirstFrameThatReachesIt) {
    KindBench b(154);
    b.C().kindScratch[enemy_duel::kSavedNear] = 50;
    b.C().kindScratch[enemy_duel::kSavedSway] = 80;
    b.C().chances[0] = 50;
    b.C().chances[3] = 80;
    // An attacking target keeps the duelist in its counter: no boost yet.
    b.s.targetMotionFlag17 = 1;
    b.At(2.0f);
    for (int i = 0; i < 5; ++i) {
        // The queue is emptied before each frame so that a sequence left over from the frame
        // before cannot be what holds the boost back.
        b.C().ClearQueue();
        b.Think();
        ASSERT_EQ(b.C().kindScratch[enemy_duel::kPhase], 0);
        ASSERT_EQ(b.C().chances[0], 50);
    }
    b.s.targetMotionFlag17 = 0;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], 75);
    EXPECT_EQ(b.C().chances[3], 99);  // 120 capped
    EXPECT_FLOAT_EQ(b.C().closeRange, 3.2f);
    // Overwriting the boosted chance by hand makes a second boost visible: it would start from the
    // saved 50 again and put 75 back.
    b.C().chances[0] = 10;
    b.Think();
    EXPECT_EQ(b.C().chances[0], 10);  // once only
}

// Here 99 is a floor and not a cap, the reverse of the phase 1 boost. One and a half times the
// saved value is taken with the fraction dropped, then raised to 99 if it is lower: 80 gives 120,
// 67 gives 100 from 100.5, 66 gives exactly 99, while 40 would give 60 and 0 would give 0, so both
// end at 99.
TEST(KindsDuelThink, KindOneSixtyPhaseThreeRaisesChancesToAtLeast99) {
    struct Case {
        int32_t saved;
        uint8_t chance;
    } cases[] = {{80, 120}, {40, 99}, {66, 99}, {67, 100}, {0, 99}};
    for (const Case& c : cases) {
        KindBench b(160);
        b.C().kindScratch[enemy_duel::kSavedNear] = c.saved;
        // Kind 160 reads its sway and defense values from scratch entries of its own, and all
        // three saved values are the same here so that one expected number serves for chances 0, 3
        // and 2.
        b.C().kindScratch[enemy_duel::k160SavedSway] = c.saved;
        b.C().kindScratch[enemy_duel::k160SavedDefense] = c.saved;
        b.C().kindScratch[enemy_duel::kPhase] = 3;
        b.Think();
        EXPECT_EQ(b.C().chances[0], c.chance) << c.saved;
        EXPECT_EQ(b.C().chances[3], c.chance) << c.saved;
        EXPECT_EQ(b.C().chances[2], c.chance) << c.saved;
        EXPECT_FLOAT_EQ(b.C().attackRange, 2.6f);
    }
}

// Follows kind 160 through its phases. The first frame doubles the saved chances with a cap of 99
// (30 gives 60, 60 gives 120 and so 99) and starts two timers. The phase is then set to 4 by hand
// to reach the charge without waiting for those timers.
TEST(KindsDuelThink, KindOneSixtyFirstFrameDoublesAndStartsItsTimers) {
    KindBench b(160);
    b.C().kindScratch[enemy_duel::kSavedNear] = 30;
    b.C().kindScratch[enemy_duel::k160SavedSway] = 60;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], 60);
    EXPECT_EQ(b.C().chances[3], 99);
    EXPECT_EQ(b.C().kindTimers[0], 1200);
    EXPECT_EQ(b.C().kindTimers[6], 1800);
    // Phase 4 to 6: the posture-3 charge and its end.
    b.C().kindScratch[enemy_duel::kPhase] = 4;
    b.Think();
    EXPECT_TRUE(b.C().IsSequencePending(61));
    // The mask counts postures from the top bit down, so shifting by 3 picks posture 3. It is a
    // mask of postures that do not think: a clear bit means thinking is switched on there for the
    // length of the charge.
    EXPECT_EQ(b.C().thinkOffMask & (0x80000000u >> 3), 0u);
    EXPECT_TRUE(b.enemy.attributeFlags & (1u << 18));
    // Phase 5 lasts as long as the enemy is in posture 3. Putting it in posture 0 is what lets the
    // next frame move on to phase 6.
    b.enemy.posture = 0;
    b.Think();  // phase 5 outside posture 3
    EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 6);
    // Phase 6 undoes what phase 4 set up: the attribute flag goes and the posture 3 bit returns to
    // the mask. If either stayed, the charge would leak into the next round of phases.
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 0);  // 6 ends at 0, which doubles again next frame
    EXPECT_FALSE(b.enemy.attributeFlags & (1u << 18));
    EXPECT_NE(b.C().thinkOffMask & (0x80000000u >> 3), 0u);
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 1);
}

namespace {
struct DuelIF7Scope {
    IF7ModeStandIn saved = GetIF7ModeStandIn();
    DuelIF7Scope() {
        GetIF7ModeStandIn() = IF7ModeStandIn{};
        GetIF7ModeStandIn().live = true;
    }
    ~DuelIF7Scope() { GetIF7ModeStandIn() = saved; }
};
}  // namespace

// The reaction comes on the thirty-first frame in stance against a target in posture 3: thirty
// frames leave the count at 0, and the next one returns 2 and raises it to 1.
TEST(KindsDuelIF7, Kind161ReactsThroughTheSideModeFromStance) {
    DuelIF7Scope scope;
    KindBench b(161);
    b.enemy.posture = 1;
    b.s.targetPosture = 3;
    for (int i = 0; i < 30; ++i) b.Think();
    EXPECT_EQ(GetIF7ModeStandIn().mode.reactions, 0);
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(GetIF7ModeStandIn().mode.reactions, 1);
    // Without a live mode the reaction goes nowhere and nothing breaks.
    GetIF7ModeStandIn().live = false;
    // As many frames as the first reaction took are run with the mode switched off, so a reaction
    // that still got through would raise the count to 2.
    for (int i = 0; i < 31; ++i) b.Think();
    EXPECT_EQ(GetIF7ModeStandIn().mode.reactions, 1);
}

// Phase 1 gives skill 57 and the boost (60 gives 90) and marks itself in the kind state. Phase 2
// must take both the mark and the skill back, or the enemy would keep the skill for the rest of
// the fight.
TEST(KindsDuelIF7, Kind161FirstPhaseGivesSkill57UntilPhaseTwo) {
    KindBench b(161);
    b.C().kindScratch[enemy_duel::kSavedNear] = 60;
    b.At(4.0f);
    b.Think();
    EXPECT_EQ(b.C().kindState, 1);
    EXPECT_EQ(b.enemy.HasSkill(57), 1);
    EXPECT_EQ(b.C().chances[0], 90);
    b.C().kindScratch[enemy_duel::kPhase] = 2;
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindState, 0);
    EXPECT_EQ(b.enemy.HasSkill(57), 0);
}

// The display goes on when the routine thinks in posture 2 and has two ways off: the hook for
// posture 6, and a think in another posture such as 0. Both are tried, each after the display was
// switched on afresh.
TEST(KindsDuelIF7, Kind152SwitchesTheDisplayByPosture) {
    DuelIF7Scope scope;
    KindBench b(152);
    b.enemy.posture = 2;
    b.Think();
    EXPECT_TRUE(GetIF7ModeStandIn().mode.displayOn);
    EXPECT_FLOAT_EQ(GetIF7ModeStandIn().mode.displayValue, 0.0f);
    b.C().postureHooks[6](b.C(), b.s);
    EXPECT_FALSE(GetIF7ModeStandIn().mode.displayOn);
    b.enemy.posture = 2;
    b.Think();
    b.enemy.posture = 0;
    b.Think();
    EXPECT_FALSE(GetIF7ModeStandIn().mode.displayOn);
}

// Scratch entry 2 holds the arming step: 0 until the target is down, 1 while waiting for
// permission, 2 once armed. The steps are the same for both held values; only the result of arming
// differs.
TEST(KindsDuelIF7, GunmanArmsOnceTheTargetWentDownAndTheModeAllowsIt) {
    for (uint8_t held : {uint8_t(25), uint8_t(23)}) {
        DuelIF7Scope scope;
        KindBench b(158);
        b.Hold(held);
        b.At(6.0f);
        b.Think();
        EXPECT_EQ(b.C().kindScratch[2], 0);
        // Posture 8 moves the arming from 0 to 1. The down effect is counted once and the mode's
        // counter is set to 10 on that same frame.
        b.s.targetPosture = 8;
        b.Think();
        EXPECT_EQ(b.C().kindScratch[2], 1);
        EXPECT_EQ(GetIF7ModeStandIn().mode.downEffects, 1);
        EXPECT_EQ(GetIF7ModeStandIn().mode.counter, 10);
        b.Think();  // no permission yet: still waiting
        EXPECT_EQ(b.C().kindScratch[2], 1);
        GetIF7ModeStandIn().mode.permission = 1;
        b.Think();
        EXPECT_EQ(b.C().kindScratch[2], 2);
        EXPECT_EQ(GetIF7ModeStandIn().mode.reportedSlot, b.enemy.GetSlot());
        EXPECT_EQ(b.C().kindTimers[4], 600);
        // Held value 25 gives a reach of 17.0 and a list that starts with 78. With 23 the gunman
        // falls back to the close reach of 2.6 and goes to phase 2. Bit 22 is set in both cases,
        // as 0xF0401002 contains it too, so that flag alone does not tell them apart.
        if (held == 25) {
            EXPECT_FLOAT_EQ(b.C().attackRange, 17.0f);
            EXPECT_EQ(b.C().weightedList[0].sequence, 78u);
            EXPECT_TRUE(b.C().behaviourFlags & (1u << 22));
        } else {
            EXPECT_FLOAT_EQ(b.C().attackRange, 2.6f);
            EXPECT_EQ(b.C().behaviourFlags, 0xF0401002u);
            EXPECT_EQ(b.C().kindScratch[enemy_duel::kPhase], 2);
        }
    }
}

// Each kind is tried far away, where it must run in with 131, and then close to a swinging target.
// Kind 156 is the exception in the second part: it still acts and returns 2, but with something
// other than 64.
TEST(KindsDuelThink, WaitingDuelistsRunInAndRushATargetSwingingAtThem) {
    struct Case {
        uint8_t kind;
        bool rush;  // a target swinging at this enemy gets 64
    } cases[] = {{154, true}, {153, true}, {50, true}, {84, true}, {156, false}};
    for (const Case& k : cases) {
        {
            KindBench b(k.kind);
            b.C().waitTimer = 10;
            b.At(12.0f);  // outside any attack range
            EXPECT_EQ(b.Think(), 2) << int(k.kind);
            EXPECT_TRUE(b.C().IsSequencePending(131)) << int(k.kind);
        }
        KindBench b(k.kind);
        b.C().waitTimer = 10;
        b.Chances(100);
        b.At(1.0f);
        b.s.targetPosture = 3;
        // The target has to be locked on to this enemy's own slot; that is what makes its swing
        // count as aimed at the duelist and opens the rush.
        b.target.lockOnSlot = uint8_t(b.enemy.GetSlot());
        EXPECT_EQ(b.Think(), 2) << int(k.kind);
        EXPECT_EQ(b.C().IsSequencePending(64), k.rush) << int(k.kind);
        EXPECT_NE(b.Last(), kEnemySequenceNone) << int(k.kind);
    }
}

TEST(KindsDuelThink, RunningAttackReachByKind) {
    // A running duelist 3.0 away is inside the reference reach of 3.6 but outside kind 159's 2.6; kinds 157 and
    // 35 have no running attack at all, however close. The running step sets T2 whichever way its roll goes.
    constexpr uint32_t kNone = kEnemySequenceNone;
    struct Case {
        uint8_t kind;
        float distance;
        uint32_t attack;  // kNone: the running step does not fire
    } cases[] = {{154, 3.0f, 123}, {155, 3.0f, 123}, {156, 3.0f, 122}, {153, 3.0f, 122}, {50, 3.0f, 122},
                 {84, 3.0f, 122},  {159, 3.0f, kNone}, {159, 2.0f, 122}, {157, 2.0f, kNone}, {35, 2.0f, kNone}};
    for (const Case& k : cases) {
        KindBench b(k.kind);
        b.C().waitTimer = 0;
        b.Chances(100);
        b.At(k.distance);
        // State 0 together with neutral mode 5 is what the routines take for running. Both are
        // needed to reach the running step.
        b.enemy.state = 0;
        b.enemy.neutralMode = 5;
        b.Think();
        const bool fired = k.attack != kNone;
        // Timer 2 tells whether the running step was entered at all: 120 when it was, -1 when it
        // was not. That separates a step that never ran from one that ran and queued nothing.
        EXPECT_EQ(b.C().kindTimers[2], fired ? 120 : -1) << int(k.kind) << " " << k.distance;
        if (fired)
            EXPECT_TRUE(b.C().IsSequencePending(k.attack)) << int(k.kind);
        else
            EXPECT_FALSE(b.C().IsSequencePending(122) || b.C().IsSequencePending(123)) << int(k.kind);
    }
}

TEST(KindsDuelThink, DodgeAtAnOpenTargetAheadByKind) {
    // A swinging target 2.0 ahead. Kind 155 steps without a roll, kind 153 at most once in 300 frames, kind 35
    // never (its routine has no dodge), the reference only on its sway roll.
    struct Case {
        uint8_t kind;
        uint8_t sway;
        bool first, second;  // a step on the first frame, and again on the next
    } cases[] = {{155, 0, true, true}, {154, 0, false, false}, {154, 100, true, true}, {153, 100, true, false},
                 {35, 100, false, false}};
    for (const Case& k : cases) {
        KindBench b(k.kind);
        b.C().waitTimer = 0;
        b.C().kindScratch[enemy_duel::kPhase] = 1;  // boosted already
        b.s.chanceSway = k.sway;
        b.target.attackOverrideActive = 1;
        b.At(2.0f);
        // Clearing the queue first means each call sees only what its own frame pushed. Either
        // step id counts, since the test does not care which of the two was chosen.
        const auto stepped = [&] {
            b.C().ClearQueue();
            b.Think();
            return b.C().IsSequencePending(154) || b.C().IsSequencePending(155);
        };
        EXPECT_EQ(stepped(), k.first) << int(k.kind) << " " << int(k.sway);
        // The timer is what blocks the second step: after one tick nearly all of the 300 frames
        // are still left, so kind 153 stays put even with its sway chance at 100.
        if (k.kind == 153) {
            EXPECT_EQ(b.C().kindTimers[5], 300);
        }
        b.Tick();
        EXPECT_EQ(stepped(), k.second) << int(k.kind) << " " << int(k.sway);
    }
}
