// The brawler template routines and the installers of kinds 132 and 139.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "src/enemy/enemy_brawler.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kinds_132_139.h"
#include "tests/src/enemy/enemy_test_support.h"

namespace {

using enemy_test::EnemyRecord;

// An enemy of a kind with its installed AI, a target fighter, and a situation the test shapes.
struct BrawlerBench {
    Enemy enemy;
    Fighter target{EnemyRecord(0, kRolePlayer)};
    EnemySituation s;
    WeaponParamRecord weapon{};
    explicit BrawlerBench(uint8_t kind) : enemy(EnemyRecord(kind)) {
        enemy.OnSetup();
        // A member that fights with a weapon holds one of its kind.
        if (const enemy_brawler::BrawlerProfile* p = enemy_brawler::FindBrawlerProfile(kind); p && p->heldKind != 0) {
            weapon.kind = uint8_t(p->heldKind);
            enemy.m_arms.m_held[1] = &weapon;
        }
        for (int32_t& t : C().kindTimers) t = -1;
        C().attackCooldown = C().grabCooldown = C().defenseCooldown = C().swayCooldown = 0;
        s.kind = kind;
        s.target = &target;
        s.chanceNear = s.chanceFar = s.chanceDefense = s.chanceSway = 0;
    }
    EnemyControl& C() { return *enemy.GetControl(); }
    int32_t Think() {
        FighterInputRecord in;
        s.posture = enemy.GetPosture();
        return C().think(C(), s, in);
    }
};

bool EnemyBrawlerAllBlocked(const Fighter&, int32_t) { return false; }

}  // namespace

TEST(EnemyBrawlerInstall, MembersGetTheirMovesetRangesPosturesAndGrabValues) {
    struct Case {
        uint8_t kind;
        int32_t held, moveset;
        float attack, engage, close;
        uint32_t thinkOn;  // posture bits cleared in thinkOffMask
    } cases[] = {{169, 0, 215, 1.8f, 3.2f, 1.8f, 0x60000000u}, {112, 0, 161, 1.8f, 3.6f, 1.8f, 0x60000000u},
                 {91, 9, 142, 2.2f, 3.6f, 1.8f, 0x60000000u},  {52, 0, 230, 1.8f, 3.2f, 2.2f, 0x40000000u},
                 {135, 13, 158, 1.8f, 2.8f, 1.8f, 0x70000000u}, {139, 0, 109, 1.8f, 3.2f, 1.8f, 0x60000000u}};
    for (const Case& c : cases) {
        Enemy e(EnemyRecord(c.kind));
        e.OnSetup();
        EnemyControl& ctl = *e.GetControl();
        EXPECT_EQ(ctl.think, &enemy_brawler::ThinkBrawler) << int(c.kind);
        EXPECT_EQ(e.GetMovesetForHeld(c.held), c.moveset) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.attackRange, c.attack) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.engageRange, c.engage) << int(c.kind);
        EXPECT_FLOAT_EQ(ctl.closeRange, c.close) << int(c.kind);
        // The defaults think in classes 0, 9, 11 and 16 only; the member opens its own classes.
        EXPECT_EQ(ctl.thinkOffMask, 0x7FAF0000u & ~c.thinkOn) << int(c.kind);
        EXPECT_EQ(ctl.behaviourFlags & 0x41D000u, 0x41D000u) << int(c.kind);
        EXPECT_EQ(e.GetGrabHoldTime(), 120);
        EXPECT_EQ(e.GetGrabEscapeCount(), 8);
        EXPECT_EQ(e.GetGrabGripCount(), 8);
    }
    const uint8_t saved = g_gameDifficultyStandIn;
    g_gameDifficultyStandIn = 0;
    Enemy easy(EnemyRecord(169));
    easy.OnSetup();
    g_gameDifficultyStandIn = saved;
    EXPECT_EQ(easy.GetGrabEscapeCount(), 4);
    // Kind 172 runs the default installer first: its default hooks stay, hook 10 is its own.
    Enemy k172(EnemyRecord(172));
    k172.OnSetup();
    EXPECT_EQ(k172.GetControl()->postureHooks[4], &EnemyControl::HandleClass4);
    EXPECT_EQ(k172.GetControl()->postureHooks[10], &enemy_brawler::HookHeldBreakFree);
}

TEST(EnemyBrawlerThink, StanceCounterOnlyBetweenFrameThirtyOneAndSixty) {
    BrawlerBench b(169);
    b.enemy.posture = 1;
    b.enemy.aiMotion.stancePhase = 3;
    b.s.targetPosture = 3;
    b.C().chances[0] = 100;
    b.s.chanceNear = 100;
    for (int i = 1; i <= 30; ++i) {
        b.Think();
        ASSERT_FALSE(b.C().IsSequencePending(83)) << "frame " << i;
    }
    EXPECT_EQ(b.Think(), 2);  // frame 31
    EXPECT_TRUE(b.C().IsSequencePending(83));
    EXPECT_TRUE(b.enemy.attributeFlags & (1u << 18));
    EXPECT_EQ(b.C().kindScratch[enemy_brawler::kStanceFrames], 0);

    // Past 60 frames in stance the counter stops rolling until the stance is left.
    BrawlerBench late(169);
    late.enemy.posture = 1;
    late.enemy.aiMotion.stancePhase = 3;
    late.s.targetPosture = 3;
    late.s.chanceNear = 100;
    for (int i = 0; i < 60; ++i) {
        late.C().attackCooldown = 5;  // a running cooldown blocks every roll
        late.Think();
    }
    late.C().attackCooldown = 0;
    late.Think();
    EXPECT_FALSE(late.C().IsSequencePending(83));
    // Leaving the stance restarts the count.
    late.enemy.posture = 0;
    late.Think();
    EXPECT_EQ(late.C().kindScratch[enemy_brawler::kStanceFrames], 0);
}

TEST(EnemyBrawlerThink, DodgeWithoutAFreeSideKeepsItsCooldownAndCounters) {
    BrawlerBench b(169);
    SetEnemySideProbe(&EnemyBrawlerAllBlocked);
    b.C().chances[3] = 50;
    b.s.chanceSway = 100;
    b.s.targetMotionClass = 1;         // an answerable motion: a dodge is wanted
    b.s.targetMotionFlag17 = 1;        // and the target attacks: the counter comes next
    b.s.targetPosture = 8;             // no opener
    b.s.rangeFlags = kRange2_2 | kRange2_6 | kRangeAttack;
    const int32_t code = b.Think();
    SetEnemySideProbe(nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(b.C().swayCooldown, EnemyControl::PercentLerp(50, 1, 100));
    EXPECT_FALSE(b.C().IsSequencePending(154));
    EXPECT_FALSE(b.C().IsSequencePending(155));
    // The counter inside 2.2 with a failed near roll guards (97) or runs (132), and locks itself.
    EXPECT_TRUE(b.C().IsSequencePending(97) || b.C().IsSequencePending(132));
    EXPECT_GE(b.C().kindTimers[enemy_brawler::kCounterLock], 300);
}

TEST(EnemyBrawlerThink, DodgeStepsAwayWhenASideIsFree) {
    BrawlerBench b(169);
    b.s.chanceSway = 100;
    b.s.targetMotionClass = 2;
    b.s.targetPosture = 8;
    b.s.targetBearing = 0x1000;  // target on the 0x4000 side: step to the other side (155)
    EXPECT_EQ(b.Think(), 2);
    EXPECT_TRUE(b.C().IsSequencePending(155));
    b.C().ClearQueue();
    b.C().swayCooldown = 0;
    b.s.targetBearing = -0x1000;  // other side: 154, replaced by 87 against motion class 2
    b.Think();
    EXPECT_TRUE(b.C().IsSequencePending(87));
}

TEST(EnemyBrawlerThink, APlayingPickIsLeftAlone) {
    BrawlerBench b(169);
    b.C().PushSequence(2);
    b.C().groupPhase = 2;        // a group phase that lets the queue run (phase 0 stands still)
    b.C().generalTimer = 100;
    FighterInputRecord in;
    b.C().Update(in, nullptr);  // 2 becomes current
    b.C().kindScratch[enemy_brawler::kPickPending] = 1;
    b.s.targetState20 = 1;
    b.s.rangeFlags = kRangeAttack;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.C().currentSequence, 2u);
    EXPECT_FALSE(b.C().IsQueueNonEmpty());  // the stun answer did not run
}

TEST(EnemyBrawlerThink, StunnedTargetGetsAPickFromTheStunList) {
    BrawlerBench b(169);
    b.s.targetState20 = 1;
    b.s.rangeFlags = kRangeAttack;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.C().kindScratch[enemy_brawler::kPickPending], 1);
    const uint32_t picked = b.C().sequenceQueue[b.C().queueRead];
    const uint32_t stunList[] = {71, 64, 17, 39, 31};
    EXPECT_NE(std::find(std::begin(stunList), std::end(stunList), picked), std::end(stunList)) << picked;
}

TEST(EnemyBrawlerThink, RunningInsideOnePointFourDropsTheQueueEveryFrame) {
    BrawlerBench b(169);
    b.enemy.state = 0;
    b.enemy.neutralMode = 5;
    b.C().kindTimers[enemy_brawler::kRunAttackLock] = 40;  // running attack locked out
    b.s.rangeFlags = kRange1_4 | kRange2_6;
    for (int i = 0; i < 3; ++i) {
        b.C().PushSequence(61);
        b.Think();
        EXPECT_FALSE(b.C().IsQueueNonEmpty()) << i;
    }
    // With the lockout over, a running attack (122) on a near roll, and the lockout again.
    b.C().kindTimers[enemy_brawler::kRunAttackLock] = -1;
    b.s.chanceNear = 100;
    b.Think();
    EXPECT_TRUE(b.C().IsSequencePending(122));
    EXPECT_EQ(b.C().kindTimers[enemy_brawler::kRunAttackLock], 60);
}

TEST(EnemyKind132, InstallerAndSpeed) {
    Enemy e(EnemyRecord(132));
    e.OnSetup();
    EnemyControl& c = *e.GetControl();
    EXPECT_EQ(c.think, &EnemyControl::ThinkKind132);
    EXPECT_EQ(c.postureHooks[4], &EnemyControl::HoldHookKind132);
    EXPECT_EQ(c.arenaStyle, 1);
    EXPECT_EQ(c.thinkOffMask & (1u << 28), 0u);
    EXPECT_EQ(c.behaviourFlags & 0x18000u, 0x18000u);
    EXPECT_TRUE(c.aiFlags & (1u << 29));
    EXPECT_TRUE(e.attributeFlags & (1u << 29));
    struct Case {
        int32_t posture, motion;
        float speed;
    } cases[] = {{2, 100, 1.25f}, {3, 100, 1.25f}, {3, 244, 1.0f}, {2, 245, 1.0f}, {0, 100, 1.0f}, {1, 100, 1.0f}};
    for (const Case& k : cases) {
        EnemySituation s;
        s.posture = k.posture;
        s.motion = k.motion;
        FighterInputRecord in;
        EnemyControl::ThinkKind132(c, s, in);
        EXPECT_FLOAT_EQ(e.aiMotion.speedFactor, k.speed) << k.posture << " " << k.motion;
    }
}

TEST(EnemyKind132, HoldHookWaitsForItsRollThenFinishesOrGrabs) {
    // The far chance decides the roll's quiet calls: 100 -> b = 5 (49 quiet calls), 0 -> b = 12 (287).
    struct Case {
        uint8_t far;
        int32_t quiet;
    } cases[] = {{100, 49}, {0, 287}};
    Fighter target(EnemyRecord(0, kRolePlayer));
    for (const Case& k : cases) {
        Enemy e(EnemyRecord(132));
        e.OnSetup();
        EnemyControl& c = *e.GetControl();
        c.kindTimers[8] = -1;
        EnemySituation s;
        s.target = &target;
        s.chanceFar = k.far;
        for (int32_t i = 0; i < k.quiet; ++i) {
            EXPECT_EQ(EnemyControl::HoldHookKind132(c, s), 0);
            ASSERT_FALSE(c.IsQueueNonEmpty()) << int(k.far) << " call " << i;
        }
        int32_t calls = 0;
        while (!c.IsQueueNonEmpty() && calls < 10) {
            EnemyControl::HoldHookKind132(c, s);
            ++calls;
        }
        EXPECT_LE(calls, 2);
        EXPECT_TRUE(c.IsSequencePending(168));  // no heat candidate: a grab
    }
    // With a heat candidate the finisher plays once; while T8 runs only grabs follow.
    Enemy e(EnemyRecord(132));
    e.OnSetup();
    EnemyControl& c = *e.GetControl();
    c.kindTimers[8] = -1;
    c.chanceDelay[1] = 1;  // the periodic chance of slot 1 has fired: it fires on every call
    c.chanceDivisor[1] = 1;
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 7;
    EnemySituation s;
    s.target = &target;
    EnemyControl::HoldHookKind132(c, s);
    EXPECT_TRUE(c.IsSequencePending(171));
    EXPECT_EQ(c.kindTimers[8], 1800);
    c.ClearQueue();
    EnemyControl::HoldHookKind132(c, s);
    GetEnemyHeatView() = EnemyHeatView{};
    EXPECT_TRUE(c.IsSequencePending(168));
    EXPECT_FALSE(c.IsSequencePending(171));
    // Nothing without a target or in grab phase 1.
    c.ClearQueue();
    e.aiMotion.grabPhase = 1;
    EnemyControl::HoldHookKind132(c, s);
    EXPECT_FALSE(c.IsQueueNonEmpty());
}

TEST(EnemyKind139, BlocksOnlyInFramesItsAttackHookRan) {
    Enemy e(EnemyRecord(139));
    e.OnSetup();
    EnemyControl& c = *e.GetControl();
    EXPECT_EQ(c.postureHooks[3], &EnemyControl::AttackHookKind139);
    Fighter target(EnemyRecord(0, kRolePlayer));
    c.chances[0] = 50;
    FighterInputRecord in;
    e.posture = 3;  // attacking: the routine is off, the hook runs
    c.Update(in, &target);
    EXPECT_TRUE(e.attributeFlags & (1u << 18));
    EXPECT_FLOAT_EQ(e.aiMotion.speedFactor, 1.2f);
    e.posture = 0;  // the routine puts both back first
    c.Update(in, &target);
    EXPECT_FALSE(e.attributeFlags & (1u << 18));
    EXPECT_FLOAT_EQ(e.aiMotion.speedFactor, 1.0f);
    // With a near chance of 0 the hook is not called.
    c.chances[0] = 0;
    e.posture = 3;
    c.Update(in, &target);
    EXPECT_FALSE(e.attributeFlags & (1u << 18));
}

TEST(EnemyBrawlerThink, CounterRulesOfTheMembers) {
    // A target whose motion has attribute 17 (attacking) and a stopped counter lockout; near rolls fail (0).
    struct Case {
        uint8_t kind;
        uint32_t range;
        uint32_t expected;     // a sequence that must be pending afterwards (244: none)
        int32_t lockAtLeast;   // T3 afterwards
    } cases[] = {
        {169, kRange2_2 | kRange2_6, 244, 300},          // guard or run by a coin (checked below)
        {169, kRange2_6, 157, -1},                       // between 2.2 and 2.6: step in, no lockout
        {91, kRange2_6, 133, -1},                        // 91 inside 2.6 runs in
        {91, kRange2_2 | kRange2_6, 97, 900},            // 91 inside 2.2 with a failed roll guards
        {109, kRange1_8 | kRange2_2 | kRange2_6, 97, 900},
        {109, kRange2_2 | kRange2_6, 131, -1},
        {123, kRange2_2 | kRange2_6, 156, 480},
        {142, kRange2_2 | kRange2_6, 132, -1},
        {142, 0, 244, 300},
        {112, kRange2_6, 97, 900},
        {53, kRange2_2 | kRange2_6, 244, -1},            // no counter step at all
    };
    for (const Case& k : cases) {
        BrawlerBench b(k.kind);
        b.s.targetMotionFlag17 = 1;
        b.s.targetPosture = 8;  // no opener
        b.s.rangeFlags = k.range;
        b.Think();
        const int32_t lock = b.C().kindTimers[enemy_brawler::kCounterLock];
        if (k.expected != 244) {
            EXPECT_TRUE(b.C().IsSequencePending(k.expected)) << int(k.kind) << " " << k.range;
        }
        if (k.kind == 169 && k.expected == 244) {
            EXPECT_TRUE(b.C().IsSequencePending(97) || b.C().IsSequencePending(132));
        }
        if (k.kind == 53) {
            EXPECT_FALSE(b.C().IsSequencePending(97));
            EXPECT_FALSE(b.C().IsSequencePending(132));
            EXPECT_FALSE(b.C().IsSequencePending(67));
        }
        if (k.lockAtLeast < 0) {
            EXPECT_EQ(lock, -1) << int(k.kind);
        } else {
            EXPECT_GE(lock, k.lockAtLeast) << int(k.kind);
        }
    }
}

TEST(EnemyBrawlerThink, QuickstepFollowUpHoldsTheHeavyAttackOnce) {
    BrawlerBench b(169);
    b.enemy.posture = 2;
    b.s.chanceNear = 100;
    b.C().chances[0] = 100;
    b.s.rangeFlags = kRangeAttack;
    FighterInputRecord in;
    b.s.posture = 2;
    EXPECT_EQ(b.C().think(b.C(), b.s, in), 1);
    EXPECT_EQ(in.held, kEnemyButtonHeavy);
    EXPECT_EQ(b.C().attackCooldown, 1);
    // The cooldown runs: no follow-up; a member without the step (109) goes on to its other rules.
    FighterInputRecord again;
    EXPECT_EQ(b.C().think(b.C(), b.s, again), 2);
    EXPECT_EQ(again.held, 0);
    BrawlerBench k109(109);
    k109.enemy.posture = 2;
    k109.s.chanceNear = 100;
    k109.s.rangeFlags = kRangeAttack;
    FighterInputRecord none;
    k109.s.posture = 2;
    k109.C().think(k109.C(), k109.s, none);
    EXPECT_NE(none.held, kEnemyButtonHeavy);
}

TEST(EnemyBrawlerThink, Kind141FollowsItsHeldKindAndRange) {
    struct Case {
        uint8_t held;
        uint32_t range;
        float engage;
        uint32_t firstOfList;
    } cases[] = {{5, 0, 3.2f, 2}, {0, kRange3_2, 6.0f, 67}, {0, 0, 6.0f, 61}};
    for (const Case& k : cases) {
        BrawlerBench b(141);
        WeaponParamRecord pipe{k.held, 0};
        b.enemy.m_arms.m_held[1] = k.held != 0 ? &pipe : nullptr;
        b.s.rangeFlags = k.range;
        b.s.targetPosture = 8;
        b.Think();
        EXPECT_FLOAT_EQ(b.C().engageRange, k.engage) << int(k.held);
        ASSERT_NE(b.C().weightedList, nullptr);
        EXPECT_EQ(b.C().weightedList[0].sequence, k.firstOfList) << int(k.held) << " " << k.range;
        b.enemy.m_arms.m_held[1] = nullptr;
    }
}

TEST(EnemyBrawlerThink, Kind135SpeedAndCloseRule) {
    WeaponParamRecord sword{13, 0};
    struct Case {
        int32_t posture, motion;
        float speed;
        int32_t code;
    } cases[] = {{2, 100, 1.25f, 0}, {3, 100, 1.25f, 0}, {3, 4780, 1.0f, 0}, {0, 100, 1.0f, 2}};
    for (const Case& k : cases) {
        BrawlerBench b(135);
        b.enemy.m_arms.m_held[1] = &sword;
        b.enemy.posture = k.posture;
        b.s.motion = k.motion;
        b.s.rangeFlags = kRange2_0 | kRange2_2 | kRange2_6;
        b.s.targetPosture = 8;
        b.s.targetMotionFlag17 = 1;
        const int32_t code = b.Think();
        EXPECT_FLOAT_EQ(b.enemy.aiMotion.speedFactor, k.speed) << k.posture << " " << k.motion;
        EXPECT_EQ(code, k.code) << k.posture;
        if (k.posture == 0) {
            EXPECT_TRUE(b.C().IsSequencePending(70));  // inside 2.0 with T0 stopped
            EXPECT_EQ(b.C().kindTimers[0], 600);
        }
        b.enemy.m_arms.m_held[1] = nullptr;
    }
}

TEST(EnemyBrawlerThink, Kind116KeepsItsOwnTimers) {
    // Stunned target: 64 inside 1.8, else 131.
    for (const bool inside : {true, false}) {
        BrawlerBench b(116);
        b.s.targetState20 = 1;
        b.s.rangeFlags = kRangeAttack | (inside ? kRange1_8 : 0u);
        b.Think();
        EXPECT_TRUE(b.C().IsSequencePending(inside ? 64 : 131)) << inside;
    }
    // Counter: a failed near roll guards with T1 900; the run-hold timer of the others is not T1 here.
    BrawlerBench k(116);
    k.s.targetMotionFlag17 = 1;
    k.s.targetPosture = 8;
    k.s.rangeFlags = kRange2_6;
    EXPECT_EQ(k.Think(), 2);
    EXPECT_TRUE(k.C().IsSequencePending(97));
    EXPECT_EQ(k.C().kindTimers[1], 900);
    FighterInputRecord in;
    k.s.targetMotionFlag17 = 0;
    k.C().ClearQueue();
    k.C().think(k.C(), k.s, in);
    EXPECT_NE(in.held, kEnemyButtonRun);
    // Running: 122 without a roll, T0 60.
    BrawlerBench r(116);
    r.enemy.state = 0;
    r.enemy.neutralMode = 5;
    r.s.rangeFlags = kRange2_6;
    r.Think();
    EXPECT_TRUE(r.C().IsSequencePending(122));
    EXPECT_EQ(r.C().kindTimers[0], 60);
}

TEST(EnemyBrawlerThink, Kind171GrapplesAStunnedTarget) {
    // Far roll (100): backs off for 300 frames, then runs backwards while T6 runs.
    BrawlerBench b(171);
    b.s.targetState20 = 1;
    b.s.chanceFar = 100;
    b.s.rangeFlags = kRange2_0 | kRangeAttack;
    FighterInputRecord in;
    EXPECT_EQ(b.C().think(b.C(), b.s, in), 1);
    EXPECT_EQ(b.C().kindTimers[6], 300);
    FighterInputRecord back;
    EXPECT_EQ(b.C().think(b.C(), b.s, back), 1);
    EXPECT_EQ(back.held, kEnemyButtonRun);
    EXPECT_EQ(back.stickAngle, 0x8000);
    // Each frame of the back-off starts its 300 frames again while the target stays stunned.
    b.C().kindTimers[6] = 40;
    EXPECT_EQ(b.C().think(b.C(), b.s, back), 1);
    EXPECT_EQ(b.C().kindTimers[6], 300);
    // Without the far roll, inside 2.0 a grabbable target is grabbed on the gated far roll.
    BrawlerBench g(171);
    g.s.targetState20 = 1;
    g.s.rangeFlags = kRange2_0 | kRangeAttack;
    g.C().chances[1] = 100;
    g.s.chanceFar = 0;
    g.Think();
    EXPECT_FALSE(g.C().IsSequencePending(168));  // the far chance of the frame is 0
    EXPECT_EQ(g.C().kindScratch[enemy_brawler::kPickPending], 1);  // a pick from its stun list instead
    // The counter outside 1.8 runs in uniquely.
    BrawlerBench k(171);
    k.s.targetMotionFlag17 = 1;
    k.s.targetPosture = 8;
    k.s.rangeFlags = kRange2_2 | kRange2_6;
    k.Think();
    EXPECT_TRUE(k.C().IsSequencePending(132));
}

// Kind 171 grabs a stunned target only when the target can be grabbed in its present state: a stunned
// enemy can (whatever its grab motions), a dead one cannot.
TEST(EnemyBrawlerThink, Kind171GrabsWhatTheTargetsStateLetsBeGrabbed) {
    struct Case {
        bool dead;
        bool grabs;
    } const cases[] = {{false, true}, {true, false}};
    for (const Case& k : cases) {
        BrawlerBench b(171);
        Enemy stunned{EnemyRecord(0)};
        stunned.state = 20;
        if (k.dead) stunned.stateFlags |= kStateFlagDead;
        b.s.target = &stunned;
        b.s.targetState20 = 1;
        b.s.rangeFlags = kRange2_0 | kRangeAttack;
        b.s.chanceFar = 50;  // the back-off roll must fail and the gated grab roll succeed
        b.C().chances[1] = 100;
        bool grabbed = false;
        for (int i = 0; i < 200 && !grabbed; ++i) {
            b.C().ClearQueue();
            b.C().kindTimers[6] = -1;
            b.C().grabCooldown = 0;
            b.Think();
            grabbed = b.C().IsSequencePending(168);
        }
        EXPECT_EQ(grabbed, k.grabs) << k.dead;
    }
}

// Kind 167 decides its running attack before anything else: running with its run-hold timer going, it
// attacks from the run (122 on a near roll inside 2.6) where the other members keep holding the run button.
TEST(EnemyBrawlerThink, Kind167AttacksFromARunBeforeItsRunHold) {
    struct Case {
        uint8_t kind;
        bool attacks;
    } const cases[] = {{167, true}, {169, false}};
    for (const Case& k : cases) {
        BrawlerBench b(k.kind);
        b.enemy.state = 0;
        b.enemy.neutralMode = 5;  // running
        ASSERT_EQ(b.enemy.IsNeutralMode5(), 1);
        b.C().kindTimers[enemy_brawler::kRunHoldTimer] = 30;
        b.s.chanceNear = 100;
        b.s.rangeFlags = kRange2_6;
        b.Think();
        EXPECT_EQ(b.C().IsSequencePending(122), k.attacks) << int(k.kind);
        EXPECT_EQ(b.C().kindTimers[enemy_brawler::kRunAttackLock], k.attacks ? 60 : -1) << int(k.kind);
    }
}

TEST(EnemyBrawlerThink, Kind173WaitPicksOnlyAfterAFailedGatedNearRoll) {
    struct Case {
        uint8_t cooldown;  // a running near cooldown fails the gated roll without rolling
        uint8_t chanceNear;
        bool waitPick;
        uint8_t cooldownAfter;  // 255: set from the installed chance
    } const cases[] = {
        {5, 100, true, 5},     // the gate is closed: the roll fails, the wait pick goes ahead
        {0, 0, true, 255},     // the roll is made (and spends the cooldown) but fails
        {0, 100, false, 255},  // a successful roll keeps the wait pick back
    };
    for (const Case& k : cases) {
        BrawlerBench b(173);
        b.enemy.posture = 0;
        b.C().waitTimer = 30;
        b.C().chances[0] = 50;
        b.C().attackCooldown = k.cooldown;
        b.s.chanceNear = k.chanceNear;
        b.s.targetPosture = 8;  // no opener
        b.Think();
        EXPECT_EQ(b.C().kindScratch[enemy_brawler::kPickPending] == 1, k.waitPick) << int(k.cooldown) << " " << int(k.chanceNear);
        if (k.cooldownAfter == 255) {
            EXPECT_NE(b.C().attackCooldown, 0) << int(k.chanceNear);
        } else {
            EXPECT_EQ(b.C().attackCooldown, k.cooldownAfter);
        }
    }
}

TEST(EnemyBrawlerThink, Kind135StanceCounterSpendsItsCooldownOnlyOnASuccessfulRoll) {
    WeaponParamRecord sword{13, 0};
    for (const bool succeed : {false, true}) {
        BrawlerBench b(135);
        b.enemy.m_arms.m_held[1] = &sword;
        b.enemy.posture = 1;
        b.enemy.aiMotion.stancePhase = 3;
        b.s.targetPosture = 3;
        b.C().chances[0] = 50;
        b.s.chanceNear = succeed ? 100 : 0;
        for (int i = 0; i < 31; ++i) b.Think();
        EXPECT_EQ(b.C().IsSequencePending(83), succeed);
        if (succeed) {
            EXPECT_NE(b.C().attackCooldown, 0);
        } else {
            EXPECT_EQ(b.C().attackCooldown, 0);  // a failed roll leaves the next frame free to try again
        }
        b.enemy.m_arms.m_held[1] = nullptr;
    }
    // The reference member spends the cooldown on the failed roll.
    BrawlerBench ref(169);
    ref.enemy.posture = 1;
    ref.enemy.aiMotion.stancePhase = 3;
    ref.s.targetPosture = 3;
    ref.C().chances[0] = 50;
    for (int i = 0; i < 31; ++i) ref.Think();
    EXPECT_NE(ref.C().attackCooldown, 0);
}

TEST(EnemyBrawlerThink, AFailedQuickstepRollStillDecidesTheFrameAndSpendsTheCooldown) {
    BrawlerBench b(169);
    b.enemy.posture = 2;
    b.s.posture = 2;
    b.s.chanceNear = 0;  // the roll fails
    b.C().chances[0] = 50;
    b.s.rangeFlags = kRangeAttack;
    FighterInputRecord in;
    EXPECT_EQ(b.C().think(b.C(), b.s, in), 2);
    EXPECT_EQ(in.held, 0);
    EXPECT_FALSE(b.C().IsQueueNonEmpty());
    EXPECT_EQ(b.C().attackCooldown, EnemyControl::PercentLerp(50, 1, b.C().cooldownCap));
}

TEST(EnemyBrawlerThink, Kinds52And53ResetTheUrgeRepeatOnlyAboveDifficultyTwo) {
    for (uint8_t kind : {52, 53})
        for (uint8_t level : {2, 3}) {
            BrawlerBench b(kind);
            EnemyControl& c = b.C();
            c.difficulty = level;
            c.attackCooldown = 10;  // no attack roll: the urge alone
            c.urgeRepeat = 50;
            b.s.targetOpen = 1;
            b.s.rangeFlags = kRangeAttack;
            b.Think();
            EXPECT_EQ(c.urgeRepeat, level > 2 ? 0 : 50) << int(kind) << " " << int(level);
        }
}
