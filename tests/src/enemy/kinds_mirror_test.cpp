// The companion hunter and the mirror fighter.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_mirror_hunter.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// A true answer from a probe means the side is open. With no side open the counter phase test
// expects the plain press 0, and with only side 3 open it expects the step 154.
bool MirrorAllBlocked(const Fighter&, int32_t) { return false; }
bool MirrorOnlyBack(const Fighter&, int32_t side) { return side == 3; }

// The probe is one global setting. The destructor puts back null and not the earlier probe, so
// these scopes must not be nested: the end of an inner one would leave the outer one without its
// probe.
struct MirrorProbeScope {
    explicit MirrorProbeScope(EnemySideProbeFn fn) { SetEnemySideProbe(fn); }
    ~MirrorProbeScope() { SetEnemySideProbe(nullptr); }
};

}  // namespace

TEST(KindsMirrorInstall, HunterAndMirrorFighter) {
    KindBench k79(79);
    EXPECT_EQ(k79.C().think, &enemy_mirror::ThinkKind79);
    EXPECT_EQ(k79.enemy.GetMovesetForHeld(10), 304);
    EXPECT_FLOAT_EQ(k79.C().attackRange, 7.0f);
    EXPECT_EQ(k79.C().thinkOffMask & ((1u << 30) | (1u << 25)), 0u);
    EXPECT_TRUE(k79.enemy.attributeFlags & (1u << 29));
    KindBench k58(58);
    EXPECT_EQ(k58.C().think, &enemy_mirror::ThinkKind79);
    // The expected count follows the bench's own easyMode, so the check holds in either mode: 5
    // when it is set, 10 when it is not.
    EXPECT_EQ(k58.enemy.GetGrabEscapeCount(), k58.C().easyMode ? 5 : 10);
    EXPECT_EQ(k58.enemy.GetGrabHoldTime(), 120);
    EXPECT_EQ(k58.enemy.HasSkill(63), 1);
    EXPECT_EQ(k58.C().behaviourFlags & (1u << 11), 0u);

    KindBench k90(90);
    EXPECT_EQ(k90.C().kindScratch[enemy_mirror::kPhase], 0);
    EXPECT_EQ(k90.C().kindTimers[0], 240);
    EXPECT_EQ(k90.enemy.GetMovesetForHeld(0), 257);
    EXPECT_EQ(k90.enemy.GetStepSpeedPercent(), 550);
    EXPECT_EQ(k90.C().postureHooks[3], &enemy_mirror::MirrorMatchTiming);
    EXPECT_EQ(k90.C().postureHooks[4], &enemy_mirror::MirrorHoldGrab);
}

// The hunter thinks for 20 frames within close distance, so a target picked late, after some
// timer, would be noticed as well as one picked on the first frame.
TEST(KindsMirrorThink, HunterWithoutCompanionNeverRetargets) {
    KindBench b(79);
    b.At(2.0f);
    for (int i = 0; i < 20; ++i) {
        b.Think();
        b.Tick();
    }
    EXPECT_EQ(b.enemy.chosenTarget, -1);
}

TEST(KindsMirrorThink, PhasesAlternateWhenTheTimerRunsOut) {
    KindBench b(90);
    // Needed for the long first phase: without it the phase would already change at the first
    // Think, as the last part of this test shows.
    b.target.protagonist = true;
    b.At(3.0f);
    // The installer leaves 240 on the timer. After 239 ticks one frame is left and the phase must
    // still be 0; the tick after the loop brings it to zero and the next Think switches.
    for (int i = 0; i < 239; ++i) {
        b.Tick();
        b.Think();
        ASSERT_EQ(b.C().kindScratch[enemy_mirror::kPhase], 0) << i;
    }
    b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_mirror::kPhase], 1);
    EXPECT_EQ(b.C().kindTimers[0], 300);
    EXPECT_EQ(b.enemy.GetStepSpeedPercent(), 1100);
    EXPECT_EQ(b.enemy.GetMovesetForHeld(0), 256);
    // The 300 ticks use up the second phase's timer exactly. The return to phase 0 loads 120, so
    // later mirror phases last half as long as the 240 frames set at install.
    for (int i = 0; i < 300; ++i) {
        b.Tick();
        b.Think();
    }
    EXPECT_EQ(b.C().kindScratch[enemy_mirror::kPhase], 0);
    EXPECT_EQ(b.C().kindTimers[0], 120);
    EXPECT_EQ(b.enemy.GetMovesetForHeld(0), 257);
    EXPECT_EQ(b.enemy.GetStepSpeedPercent(), 550);
    // Against a target that is not the protagonist the mirror phase gives way to watching at once.
    KindBench other(90);
    other.At(3.0f);
    other.Think();
    EXPECT_EQ(other.C().kindScratch[enemy_mirror::kPhase], 1);
}

TEST(KindsMirrorThink, PunishPhaseQueuesAnswerToReelingTargetAndDecidesTheFrame) {
    KindBench b(90);
    b.target.protagonist = true;
    b.s.targetPosture = 6;
    b.s.targetMotion = 734;
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_mirror::kPhase], 3);
    // Either of two answers is accepted, so the test does not depend on which one the fighter
    // picks.
    EXPECT_TRUE(b.Last() == 10u || b.Last() == 13u) << b.Last();
    // Once the target stands again the fighter watches.
    b.s.targetPosture = 0;
    b.s.targetMotion = 1;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_mirror::kPhase], 1);
}

TEST(KindsMirrorThink, CounterPhaseStepsToAFreeSideOrPressesOnce) {
    {
        MirrorProbeScope probe(&MirrorAllBlocked);
        KindBench b(90);
        EnemyControl::SetMirrorPhase(b.C(), 2);
        b.At(2.0f);
        EXPECT_EQ(b.Think(), 2);
        EXPECT_EQ(b.Last(), 0u);
    }
    {
        MirrorProbeScope probe(&MirrorOnlyBack);
        KindBench b(90);
        EnemyControl::SetMirrorPhase(b.C(), 2);
        b.At(2.0f);
        b.Think();
        EXPECT_EQ(b.Last(), 154u);
    }
    // Off the target's facing it steps forward.
    KindBench off(90);
    // Both probe scopes have ended by now, so this step is expected with the probe set back to
    // null.
    EnemyControl::SetMirrorPhase(off.C(), 2);
    off.At(2.0f);
    off.s.selfBearing = 0x8000;
    off.Think();
    EXPECT_EQ(off.Last(), 157u);
}

// The bearing decides as well as the motion: state 0 with motion 381 gives 121 at bearing 0 but
// 244 at 0x6000. The result cannot be told from the sequence, since 244 comes with 0 in some rows
// and with 2 for state 1.
TEST(KindsMirrorAnswer, StateAndMotionTable) {
    struct Case {
        int32_t state, motion, selfBearing;
        uint32_t pushed;
        int32_t result;
    } cases[] = {
        {0, 381, 0, 121, 2},      {0, 474, 0, 127, 2},   {0, 381, 0x6000, 244, 0}, {0, 5, 0, 244, 0},
        {1, 458, 0, 128, 2},      {1, 478, 0, 146, 2},   {1, 484, 0, 143, 2},      {1, 9, 0, 244, 2},
        {2, 656, 0, 64, 2},       {2, 2783, 0, 67, 2},   {2, 656, 0x5000, 244, 0}, {5, 466, 0, 154, 2},
        {5, 463, 0, 156, 2},      {5, 464, 0, 157, 2},   {5, 465, 0, 155, 2},
        {7, 1, 0x8000, 87, 2},    {19, 428, 0, 91, 2},   {19, 1, 0, 244, 0},       {4, 1, 0, 244, 0},
    };
    for (const Case& c : cases) {
        KindBench b(90);
        // The state is set on the target fighter itself, while motion and bearing come from the
        // situation passed in, so a row has to fill both places.
        b.target.state = c.state;
        b.s.targetMotion = c.motion;
        b.s.selfBearing = c.selfBearing;
        EXPECT_EQ(EnemyControl::MirrorAnswer(b.C(), b.s), c.result) << c.state << "/" << c.motion;
        EXPECT_EQ(b.Last(), c.pushed) << c.state << "/" << c.motion;
    }
}

TEST(KindsMirrorAnswer, TheStepHookMirrorsAQuickstepAndKeepsPaceWithASwing) {
    // Phase 0's posture-2 hook: a quickstepping target's step gets the matching sway, its quickstep attacks 61.
    struct Case {
        int32_t state, motion;
        uint32_t pushed;
    } const cases[] = {{5, 413, 156}, {5, 414, 157}, {5, 415, 155}, {5, 416, 154}, {5, 662, 61},
                       {5, 665, 61},  {5, 661, 244}, {5, 666, 244}, {0, 413, 244}};
    for (const Case& k : cases) {
        KindBench b(90);
        EnemyControl& c = b.C();
        EnemyControl::SetMirrorPhase(c, 0);
        ASSERT_NE(c.postureHooks[2], nullptr);
        c.PushSequence(91);  // the hook starts from an empty queue
        b.target.state = k.state;
        b.s.targetMotion = k.motion;
        // Differs from every target motion in the table, so the pace rule for equal motions stays
        // out of these rows.
        b.s.motion = 1;
        EXPECT_EQ(c.postureHooks[2](c, b.s), 0);
        EXPECT_EQ(b.Last(), k.pushed) << k.state << "/" << k.motion;
    }
    // The same swing one frame ahead of the enemy's: the enemy's motion runs faster to catch up.
    struct Pace {
        int32_t motion;
        float speed;
    } const paces[] = {{656, 1.99f}, {663, 1.99f}, {662, 2.0f}, {2783, 2.0f}};
    for (const Pace& k : paces) {
        KindBench b(90);
        EnemyControl& c = b.C();
        EnemyControl::SetMirrorPhase(c, 0);
        // Both motions must be the same for the pace rule. The times 10 and 11 then give a gap of
        // one frame, and the motion number decides between 1.99 and 2.0.
        b.s.motion = b.s.targetMotion = k.motion;
        b.enemy.aiMotion.motionTime = 10.0f;
        b.target.aiMotion.motionTime = 11.0f;
        c.postureHooks[2](c, b.s);
        EXPECT_FLOAT_EQ(b.enemy.aiMotion.speedFactor, k.speed) << k.motion;
    }
}
