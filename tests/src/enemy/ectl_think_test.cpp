// The default think routine and event handlers, the shared profiles and the weapon think.
#include <gtest/gtest.h>

#include "src/enemy/enemy_installers.h"
#include "tests/src/enemy/enemy_test_support.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace ectl_think_test {

using kinds_test::KindBench;

struct ThinkScope {
    ~ThinkScope() {
        SetEnemySideProbe(nullptr);
        GetEnemyNeighbourView() = EnemyNeighbourView{};
        GetEnemyHeatView() = EnemyHeatView{};
    }
};

bool AllFree(const Fighter&, int32_t) { return true; }

// A target attacking straight at the enemy from 2 m.
void Threaten(KindBench& b) {
    b.target.SetAttackOverride(1, 0, 0);
    b.s.selfBearing = 0;
    b.At(2.0f);
}

}  // namespace ectl_think_test

using namespace ectl_think_test;

TEST(EctlThinkDefault, GroupPhasesDecideTheFrame) {
    ThinkScope scope;
    SetEnemySideProbe(&AllFree);
    KindBench b(50);
    EnemyControl& c = b.C();
    c.think = &EnemyControl::ThinkDefault;
    FighterInputRecord in;
    // Phase 0: the enemy stands (an empty, decided frame).
    c.groupPhase = 0;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(in.held, 0);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 0.0f);
    // Phase 1: guard.
    c.groupPhase = 1;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(in.held, 0x20);
    // Phases 2 and 3 push a walk only when the general timer is 0.
    struct Case {
        int32_t phase, timer;
        bool pushes;
    } const cases[] = {{2, 0, true}, {2, 5, false}, {3, 0, true}, {3, 5, false}};
    for (const Case& k : cases) {
        c.ClearQueue();
        c.groupPhase = k.phase;
        c.generalTimer = k.timer;
        EXPECT_EQ(b.Think(), 2) << k.phase;
        EXPECT_EQ(c.IsQueueNonEmpty(), k.pushes) << k.phase << " " << k.timer;
    }
    // The handlers decide in classes 1, 2, 4 and 10; a busy control lets its sequences run.
    for (int32_t cls : {1, 2, 4, 10}) {
        b.enemy.posture = cls;
        EXPECT_EQ(b.Think(), 0) << cls;
    }
    b.enemy.posture = 0;
    c.busy = 1;
    EXPECT_EQ(b.Think(), 2);
}

TEST(EctlThinkDefault, TauntOncePerTwentySeconds) {
    KindBench b(50);
    EnemyControl& c = b.C();
    c.groupPhase = 10;
    c.kindTimers[15] = -1;
    FighterInputRecord in;
    EXPECT_EQ(EnemyControl::ThinkDefault(c, b.s, in), 2);
    const uint32_t id = b.Last();
    EXPECT_TRUE(id == 91 || id == 97 || id == 98) << id;
    EXPECT_EQ(c.kindTimers[15], 1200);
    c.ClearQueue();
    EnemyControl::ThinkDefault(c, b.s, in);
    EXPECT_FALSE(c.IsQueueNonEmpty());  // timer 15 still runs
    // A boss taunts only when forced.
    KindBench boss(50);
    boss.enemy.role = kRoleNamedEnemy;
    boss.C().kindTimers[15] = -1;
    boss.C().Taunt(boss.s, 0);
    EXPECT_FALSE(boss.C().IsQueueNonEmpty());
    boss.C().Taunt(boss.s, 1);
    EXPECT_TRUE(boss.C().IsQueueNonEmpty());
}

TEST(EctlThinkDefault, TargetMotion375AlwaysInterrupts) {
    ThinkScope scope;
    SetEnemySideProbe(&AllFree);
    for (int32_t phase : {0, 1, 6, 10}) {
        KindBench b(50);
        EnemyControl& c = b.C();
        c.groupPhase = phase;
        c.kindTimers[15] = -1;
        b.s.targetMotion = 375;
        FighterInputRecord in;
        EXPECT_EQ(EnemyControl::ThinkDefault(c, b.s, in), 2) << phase;
        const uint32_t id = b.Last();
        EXPECT_TRUE(id == 154 || id == 155) << phase << " " << id;
        EXPECT_EQ(c.urgeTimer, 180);
    }
    // Under flag 0x40000000 a weighted choice instead.
    KindBench b(50);
    b.C().behaviourFlags |= 0x40000000u;
    b.C().weightedList = GetEnemyChoiceList(18);
    b.s.targetMotion = 375;
    FighterInputRecord in;
    EnemyControl::ThinkDefault(b.C(), b.s, in);
    EXPECT_EQ(b.Last(), 67u);
}

TEST(EctlThinkDefault, ThreatWithMotion656GuardsOrSways) {
    ThinkScope scope;
    SetEnemySideProbe(&AllFree);
    KindBench b(50);
    EnemyControl& c = b.C();
    Threaten(b);
    b.s.targetMotion = 656;
    c.chances[2] = 100;
    b.s.chanceDefense = 100;
    FighterInputRecord in;
    EXPECT_EQ(EnemyControl::ThinkDefault(c, b.s, in), 2);
    EXPECT_EQ(b.Last(), 86u);
    EXPECT_EQ(c.defenseCooldown, EnemyControl::Lerp100(100, 1, c.cooldownCap));
    // With the cooldown running, a target within 2.6 m is swayed away from.
    c.ClearQueue();
    EXPECT_EQ(EnemyControl::ThinkDefault(c, b.s, in), 2);
    EXPECT_TRUE(b.Last() == 154 || b.Last() == 155);
}

TEST(EctlHandlers, FullDefenseGuardsEveryThreatenedFrame) {
    KindBench b(50);
    EnemyControl& c = b.C();
    Threaten(b);
    b.s.chanceDefense = 100;
    c.behaviourFlags = 0;
    for (int32_t frame = 0; frame < 300; ++frame) {
        c.ClearQueue();
        EnemyControl::HandleClass0(c, b.s);
        ASSERT_EQ(b.Last(), 87u) << frame;
    }
    // At 50 the guard comes with probability 1/4.
    b.s.chanceDefense = 50;
    int32_t guards = 0;
    for (int32_t frame = 0; frame < 800; ++frame) {
        c.ClearQueue();
        EnemyControl::HandleClass0(c, b.s);
        guards += b.Last() == 87 ? 1 : 0;
    }
    EXPECT_GT(guards, 120);
    EXPECT_LT(guards, 280);
    // While the enemy turns on the spot (neutral modes 2 and 3) the handler does nothing.
    b.s.chanceDefense = 100;
    b.enemy.state = kStateNeutral;
    for (int32_t mode : {2, 3, 1}) {
        b.enemy.neutralMode = mode;
        c.ClearQueue();
        EnemyControl::HandleClass0(c, b.s);
        EXPECT_EQ(c.IsQueueNonEmpty(), mode == 1) << mode;
    }
    // A target that does not attack is no threat.
    b.target.SetAttackOverride(0, 0, 0);
    b.s.chanceDefense = 100;
    c.ClearQueue();
    EnemyControl::HandleClass0(c, b.s);
    EXPECT_NE(b.Last(), 87u);
}

TEST(EctlHandlers, NearAttackPushesAWeightedChoiceWhenItsChanceComesDue) {
    KindBench b(50);
    EnemyControl& c = b.C();
    c.behaviourFlags = 0x2000000u;  // no idle sidesteps
    c.weightedList = GetEnemyChoiceList(18);
    b.At(1.5f);
    b.s.chanceNear = 100;
    // Delay Lerp100(100, 1, 60) = 1: one quiet call; then 1 in 30, 1 in 29, ... so at most 31 more calls.
    int32_t frames = 0;
    while (!c.IsQueueNonEmpty() && frames < 40) {
        EnemyControl::HandleClass0(c, b.s);
        ++frames;
    }
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(b.Last(), 67u);
    EXPECT_EQ(c.chanceDelay[0], 0);  // the slot is cleared after the push
    // A guarding target (guard part) is not attacked.
    c.ClearQueue();
    b.s.targetMotionFlag17 = 1;
    for (int32_t i = 0; i < 20; ++i) EnemyControl::HandleClass0(c, b.s);
    EXPECT_FALSE(c.IsQueueNonEmpty());
}

TEST(EctlHandlers, GettingUpAndHeldReactions) {
    ThinkScope scope;
    KindBench b(50);
    EnemyControl& c = b.C();
    // Class 10 with the recover timer running gets up at once, once.
    c.recoverTimer = 30;
    EnemyControl::HandleClass10(c, b.s);
    EXPECT_EQ(b.Last(), 172u);
    EXPECT_EQ(c.urgeTimer, 120);
    EnemyControl::HandleClass10(c, b.s);
    int32_t count = 0;
    for (uint8_t i = c.queueRead; i != c.queueWrite; i = uint8_t((i + 1) % 16)) count += 1;
    EXPECT_EQ(count, 1);
    // In the hold sub-state 1 nothing happens.
    c.ClearQueue();
    GetEnemyNeighbourView().holdSubState = [](const Fighter&) { return 1; };
    EnemyControl::HandleClass10(c, b.s);
    EXPECT_FALSE(c.IsQueueNonEmpty());
    GetEnemyNeighbourView().holdSubState = nullptr;
    // Class 6 at full defense: 90 after motion 3, else 87; class 12 guards a threat.
    Threaten(b);
    b.s.chanceDefense = 100;
    c.ClearQueue();
    b.s.motion = 3;
    EnemyControl::HandleClass6(c, b.s);
    EXPECT_EQ(b.Last(), 90u);
    b.s.motion = 0;
    EnemyControl::HandleClass6(c, b.s);
    EXPECT_EQ(b.Last(), 87u);
    c.ClearQueue();
    EnemyControl::HandleClass12(c, b.s);
    EXPECT_EQ(b.Last(), 87u);
}

TEST(EctlHandlers, AnEnemyHeldInAGrabNeitherGetsUpNorReachesForAWeapon) {
    // The get-up (class 10) and the weapon reach (class 4) wait while the enemy is the held partner of a
    // pair action; as the one who holds, or once released, it acts.
    enum class Grab { None, Held, Holding, Released };
    struct Case {
        Grab grab;
        bool acts;
    } const cases[] = {{Grab::None, true}, {Grab::Held, false}, {Grab::Holding, true}, {Grab::Released, true}};
    for (const Case& k : cases) {
        ThinkScope scope;
        KindBench b(50);
        EnemyControl& c = b.C();
        if (k.grab != Grab::None) b.enemy.StartPairAction(k.grab == Grab::Holding ? 1 : 0, 1, 6, 1);
        if (k.grab == Grab::Released) b.enemy.RunGrabRelease(0);
        c.recoverTimer = 30;
        EnemyControl::HandleClass10(c, b.s);
        EXPECT_EQ(c.IsQueueNonEmpty(), k.acts) << int(k.grab);
        c.ClearQueue();
        b.s.chanceFar = 100;  // a periodic chance due within 144 calls
        int32_t pushed = 0;
        for (int32_t i = 0; i < 400 && pushed == 0; ++i) {
            EnemyControl::HandleClass4(c, b.s);
            pushed = c.IsQueueNonEmpty() ? 1 : 0;
        }
        EXPECT_EQ(pushed == 1, k.acts) << int(k.grab);
    }
}

TEST(EctlReactions, NewRolesPushTheirIds) {
    // ReactToNewRoleC: by slot, a still frame count then a guard id.
    struct Case {
        uint8_t slot;
        uint32_t still, guard;
    } const cases[] = {{0, 114, 111}, {1, 119, 112}, {2, 118, 113}, {3, 117, 111}, {4, 114, 112}, {5, 119, 113}};
    for (const Case& k : cases) {
        KindBench b(50);
        EnemyControl& c = b.C();
        b.enemy.slot = k.slot;
        c.groupRole = 2;
        c.previousGroupRole = 1;
        EXPECT_EQ(c.ReactToNewRoleC(b.s), 1);
        EXPECT_EQ(c.sequenceQueue[c.queueRead], k.still) << int(k.slot);
        EXPECT_EQ(b.Last(), k.guard) << int(k.slot);
    }
    KindBench b(5);
    EnemyControl& c = b.C();
    c.groupRole = c.previousGroupRole = 1;
    EXPECT_EQ(c.ReactToNewRoleA(), 0);
    b.At(5.0f);
    EXPECT_EQ(c.ReactToNewRoleC(b.s), 0);  // unchanged and out of reach
    c.groupRole = 3;
    c.behaviourFlags &= ~0x200000u;
    EXPECT_EQ(c.ReactToNewRoleA(), 1);
    EXPECT_TRUE(b.Last() >= 101 && b.Last() <= 105) << b.Last();
    EXPECT_NE(c.behaviourFlags & 0x200000u, 0u);  // kinds 5 and 6
    b.Hold(3);
    EXPECT_EQ(c.ReactToNewRoleB(b.s), 1);
    EXPECT_EQ(b.Last(), 138u);
}

TEST(EctlProfiles, InstallersSetListStyleDistancesAndFlags) {
    struct Case {
        int32_t profile, variant;
        int32_t list, style;
        float farD, midD;
        uint32_t flags;
        EnemyThinkFn think;
    } const cases[] = {
        {1, 0, 204, 134, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile1},
        {1, 3, 213, 123, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile1},
        {2, 2, 155, 145, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile2},
        {3, 1, 197, 199, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile3},
        {4, 0, 161, 147, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile4},
        {5, 2, 146, 151, 2.2f, 3.2f, 0xC1D000u, &EnemyControl::ThinkProfile5},
        {6, 0, 182, 152, 1.8f, 3.6f, 0xE0505000u, &EnemyControl::ThinkProfile6},
        {7, 0, 173, 153, 2.2f, 3.6f, 0x41D000u, &EnemyControl::ThinkProfile7},
        {7, 1, 176, 204, 1.8f, 3.2f, 0x41D000u, &EnemyControl::ThinkProfile7},
    };
    constexpr EnemyInstallFn kInstall[8] = {nullptr,
                                            &EnemyControl::InstallProfile1,
                                            &EnemyControl::InstallProfile2,
                                            &EnemyControl::InstallProfile3,
                                            &EnemyControl::InstallProfile4,
                                            &EnemyControl::InstallProfile5,
                                            &EnemyControl::InstallProfile6,
                                            &EnemyControl::InstallProfile7};
    for (const Case& k : cases) {
        KindBench b(50);
        EnemyControl& c = b.C();
        EnemyControl::InstallDefaults(c);
        c.behaviourFlags = 0;
        c.kindScratch[12] = k.variant;
        c.kindScratch[14] = 1;
        kInstall[k.profile](c);
        EXPECT_EQ(c.weightedList, GetEnemyChoiceList(k.list)) << k.profile << "/" << k.variant;
        EXPECT_EQ(b.enemy.GetMovesetForHeld(0), k.style) << k.profile << "/" << k.variant;
        EXPECT_FLOAT_EQ(c.attackRange, k.farD) << k.profile;
        EXPECT_FLOAT_EQ(c.engageRange, k.midD) << k.profile;
        EXPECT_FLOAT_EQ(c.closeRange, 1.8f);
        EXPECT_EQ(c.behaviourFlags, k.flags) << k.profile;
        EXPECT_EQ(c.think, k.think);
        EXPECT_EQ(c.thinkOffMask & 0x40000000u, 0u);  // work 14: thinks while moving
        EXPECT_EQ((c.thinkOffMask & 0x20000000u) != 0, k.profile == 6);
        EXPECT_EQ(b.enemy.GetGrabHoldTime(), 120);
    }
    // A profile kind from the table: 125 is profile 1, variant 3.
    KindBench k125(125);
    EXPECT_EQ(k125.C().think, &EnemyControl::ThinkProfile1);
    EXPECT_EQ(k125.C().weightedList, GetEnemyChoiceList(213));
    // Without the charge option the class-1 bit is set; flag 0x4 keeps the distances.
    KindBench b(50);
    b.C().kindScratch[14] = 0;
    b.C().behaviourFlags = 0x4u;
    b.C().attackRange = 9.0f;
    EnemyControl::InstallProfile2(b.C());
    EXPECT_NE(b.C().thinkOffMask & 0x40000000u, 0u);
    EXPECT_FLOAT_EQ(b.C().attackRange, 9.0f);
}

TEST(EctlProfiles, AHeldObjectHandsTheFrameToTheWeaponThink) {
    struct Case {
        int32_t profile;
        uint8_t held;
        bool weapon;
    } const cases[] = {{1, 5, true}, {1, 13, false}, {3, 13, false}, {2, 13, true}, {4, 1, true}};
    constexpr EnemyThinkFn kThink[8] = {nullptr,
                                        &EnemyControl::ThinkProfile1,
                                        &EnemyControl::ThinkProfile2,
                                        &EnemyControl::ThinkProfile3,
                                        &EnemyControl::ThinkProfile4,
                                        &EnemyControl::ThinkProfile5,
                                        &EnemyControl::ThinkProfile6,
                                        &EnemyControl::ThinkProfile7};
    for (const Case& k : cases) {
        KindBench b(50);
        b.C().weightedList = GetEnemyChoiceList(0);
        b.Hold(k.held);
        b.At(4.0f);
        FighterInputRecord in;
        kThink[k.profile](b.C(), b.s, in);
        const int32_t list = b.C().SelectWeaponChoices(k.held, b.s, 0);
        EXPECT_EQ(b.C().weightedList == GetEnemyChoiceList(list), k.weapon) << k.profile << " " << int(k.held);
    }
}

TEST(EctlProfiles, WeaponChoicesByHeldKind) {
    struct Case {
        int32_t held, variant;
        float distance;
        int32_t list;
        float farD, midD, nearD;
    } const cases[] = {
        {0, 0, 3.0f, 2, 1.8f, 3.2f, 1.8f},    {0, 1, 3.0f, 3, 1.8f, 3.2f, 1.8f},
        {1, 0, 3.0f, 6, 2.2f, 3.2f, 2.2f},    {2, 0, 3.0f, 8, 5.0f, 6.0f, 5.0f},
        {4, 1, 3.0f, 11, 2.6f, 3.6f, 2.6f},   {10, 0, 3.0f, 16, 17.0f, 18.0f, 17.0f},
        {16, 0, 2.0f, 17, 2.2f, 3.6f, 1.8f},  {16, 0, 3.0f, 18, 2.2f, 3.6f, 1.8f},
        {18, 0, 3.0f, 20, 7.0f, 8.0f, 1.8f},  {25, 0, 4.0f, 21, 5.0f, 6.0f, 1.8f},
        {25, 0, 6.0f, 22, 5.0f, 6.0f, 1.8f},  {23, 0, 3.0f, 2, 1.8f, 3.2f, 1.8f},
    };
    for (const Case& k : cases) {
        KindBench b(50);
        b.C().behaviourFlags = 0;
        b.At(k.distance);
        EXPECT_EQ(b.C().SelectWeaponChoices(k.held, b.s, k.variant), k.list) << k.held;
        EXPECT_FLOAT_EQ(b.C().attackRange, k.farD) << k.held;
        EXPECT_FLOAT_EQ(b.C().engageRange, k.midD) << k.held;
        EXPECT_FLOAT_EQ(b.C().closeRange, k.nearD) << k.held;
    }
    KindBench b(6);
    EXPECT_EQ(b.C().SelectWeaponChoices(2, b.s, 0), 7);
    b.C().behaviourFlags = 0x4u;
    b.C().attackRange = 1.0f;
    b.C().SelectWeaponChoices(10, b.s, 0);
    EXPECT_FLOAT_EQ(b.C().attackRange, 1.0f);
    EXPECT_EQ(b.C().behaviourFlags & 0xE0001000u, 0xE0001000u);
}

TEST(EctlProfiles, HeatActionSequenceOnlyWhilePendingAndOncePerTimer) {
    ThinkScope scope;
    KindBench b(94);  // profile 7 with the class-4 heat handler
    EnemyControl& c = b.C();
    EnemyPostureHook hook = c.postureHooks[4];
    ASSERT_NE(hook, nullptr);
    c.kindTimers[8] = -1;
    auto runUntilPush = [&]() {
        c.ClearQueue();
        for (int32_t i = 0; i < 400 && !c.IsQueueNonEmpty(); ++i) hook(c, b.s);
        return b.Last();
    };
    EXPECT_EQ(runUntilPush(), 168u);  // no pending heat action
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 3;
    EXPECT_EQ(runUntilPush(), 171u);
    EXPECT_EQ(c.kindTimers[8], 1800);
    EXPECT_EQ(runUntilPush(), 168u);  // timer 8 runs
    c.kindTimers[8] = -1;
    c.modeFlag = 1;  // kind 94 plays it only with the mode flag clear
    EXPECT_EQ(runUntilPush(), 168u);
}

TEST(EctlProfiles, ProfileFrameStunnedTargetQuietListAndRunningAttack) {
    KindBench b(148);  // profile 1, variant 0 (lists 204, 205, 206)
    EnemyControl& c = b.C();
    ASSERT_EQ(c.think, &EnemyControl::ThinkProfile1);
    c.kindTimers[1] = c.kindTimers[2] = c.kindTimers[3] = -1;
    // A target in fighter state 20 within the far distance: a choice from the stun list.
    b.At(1.0f);
    b.s.targetState20 = 1;
    EXPECT_EQ(b.Think(), 2);
    const EnemyWeightedEntry* stun = GetEnemyChoiceList(205);
    bool fromList = false;
    for (int32_t i = 0; stun[i].sequence != kEnemySequenceNone; ++i) fromList |= stun[i].sequence == b.Last();
    EXPECT_TRUE(fromList) << b.Last();
    EXPECT_EQ(c.kindScratch[1], 1);
    // While that choice is pending and the control busy, the frame is left to it.
    b.s.targetState20 = 0;
    c.groupPhase = 2;  // a phase that lets the queue run
    c.generalTimer = 100;
    FighterInputRecord in;
    c.Update(in, nullptr);  // the choice starts playing: the control is not idle
    EXPECT_EQ(b.Think(), 2);
    // Short timer 2 running and an empty queue: a choice from the quiet list.
    c.ClearQueue();
    c.kindScratch[1] = 0;
    c.waitTimer = 30;
    b.At(4.0f);
    EXPECT_EQ(b.Think(), 2);
    const EnemyWeightedEntry* quiet = GetEnemyChoiceList(206);
    fromList = false;
    for (int32_t i = 0; quiet[i].sequence != kEnemySequenceNone; ++i) fromList |= quiet[i].sequence == b.Last();
    EXPECT_TRUE(fromList) << b.Last();
    // Running (class 2) at a target within reach with a certain near roll: the heavy button for one frame.
    c.ClearQueue();
    c.kindScratch[1] = 0;
    b.enemy.posture = 2;
    b.At(1.0f);
    b.s.chanceNear = 100;
    c.attackCooldown = 0;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(in.held, 0x2);
    EXPECT_GT(c.attackCooldown, 0);
    EXPECT_EQ(b.Think(&in), 2);  // the cooldown runs
}

TEST(EctlProfiles, GuardingTargetOpenerAndOpenTargetByProfile) {
    // Against a guarding target profile 1 breaks the guard from afar and backs off close; profile 6 sways in
    // (157) or walks in on guard (131), profile 7 steps in (133) or backs off on guard (132), each pushed only
    // once. Profile 7 has no mid-range opener (61), and neither 6 nor 7 answers an open target with 67.
    struct Case {
        uint8_t kind;  // 148: profile 1, 105: profile 6, 94 and 110: profile 7 (variants 0 and 2)
        float distance;
        uint32_t far, close;  // the guard answers beyond 2.6 m and within it
        bool opener;          // 61 against an unguarded target at 3 m
        bool openAnswer;      // 67 against an open target within reach
    } const cases[] = {
        {148, 3.0f, 97, 132, true, true},
        {105, 3.0f, 157, 131, true, false},
        {94, 3.0f, 133, 132, false, false},
        {110, 3.0f, 133, 132, false, false},
    };
    const EnemyWeightedEntry* plain = GetEnemyChoiceList(5);  // 78 / 79 only: nothing below comes from a list
    for (const Case& k : cases) {
        const bool unique = k.kind != 148;
        for (const float d : {3.0f, 2.0f}) {
            for (const bool queued : {false, true}) {
                if (queued && !unique) continue;
                KindBench b(k.kind);
                EnemyControl& c = b.C();
                c.weightedList = plain;
                b.At(d);
                b.s.targetMotionFlag17 = 1;
                b.s.chanceNear = 100;
                const uint32_t want = d > 2.6f ? k.far : k.close;
                if (queued) c.PushSequence(want);
                const uint32_t before = c.queueWrite;
                b.Think();
                EXPECT_EQ(b.Head(), want) << int(k.kind) << " at " << d;
                if (queued) {
                    EXPECT_EQ(c.queueWrite, before) << int(k.kind) << " pushed twice at " << d;
                } else {
                    EXPECT_NE(c.queueWrite, before) << int(k.kind) << " at " << d;
                }
                EXPECT_EQ(c.kindTimers[3], d > 2.6f ? 900 : 300) << int(k.kind) << " at " << d;
            }
        }
        KindBench o(k.kind);
        o.C().weightedList = plain;
        o.At(3.0f);
        o.s.chanceNear = 100;
        o.Think();
        EXPECT_EQ(o.Head() == 61, k.opener) << int(k.kind) << " opener";
        KindBench t(k.kind);
        t.C().weightedList = plain;
        t.At(1.0f);
        t.s.targetOpen = 1;
        t.s.chanceNear = 100;
        t.Think();
        EXPECT_EQ(t.Head() == 67, k.openAnswer) << int(k.kind) << " open target";
        EXPECT_EQ(t.C().urgeTimer, 120) << int(k.kind);
    }
}

TEST(EctlProfiles, ChargeWhileMovingAfterThirtyFrames) {
    ThinkScope scope;
    GetEnemyNeighbourView().subState = [](const Fighter&) { return 3; };
    for (uint8_t kind : {148, 55}) {  // profile 1, and profile 3 which leads in with 118
        KindBench b(kind);
        EnemyControl& c = b.C();
        b.enemy.posture = 1;
        b.s.targetPosture = 3;
        b.s.chanceNear = 100;
        b.At(3.0f);
        int32_t frames = 0;
        while (!c.IsSequenceQueued(83) && frames < 40) {
            c.attackCooldown = 0;
            b.Think();
            ++frames;
        }
        EXPECT_EQ(frames, 31) << int(kind);
        EXPECT_NE(b.enemy.attributeFlags & 0x40000u, 0u);
        EXPECT_EQ(b.enemy.IsBlockingHit(), 1);  // the charge flag is the one the hit test reads
        EXPECT_EQ(c.sequenceQueue[c.queueRead], kind == 55 ? 118u : 83u);
        EXPECT_EQ(b.Think(), 2);  // 83 queued: wait for it
        // Leaving class 1 drops the charge flag and the count.
        b.enemy.posture = 0;
        b.Think();
        EXPECT_EQ(b.enemy.attributeFlags & 0x40000u, 0u);
        EXPECT_EQ(c.kindScratch[2], 0);
    }
}

TEST(EctlHandlers, TheDownHandlerReadsTheFightersOwnSubByte) {
    ThinkScope scope;  // nothing scripted: the fighter answers
    struct Case {
        uint8_t subByte;
        uint32_t flags;
        uint8_t sway;
        uint32_t pushed;
    } const cases[] = {{3, 0x4000u, 0, 0}, {3, 0x10000u, 100, kEnemySequenceNone}, {0, 0x10000u, 100, 157}};
    for (const Case& k : cases) {
        KindBench b(50);
        EnemyControl& c = b.C();
        b.enemy.state = 4;
        b.enemy.phase = k.subByte;
        c.behaviourFlags = k.flags;
        b.s.chanceNear = 100;
        b.s.chanceSway = k.sway;
        for (int32_t i = 0; i < 6 && !c.IsQueueNonEmpty(); ++i) EnemyControl::HandleClass8(c, b.s);
        EXPECT_EQ(b.Last(), k.pushed) << int(k.subByte) << " " << k.flags;
    }
    // The self query: event class 1 and sub-byte 3.
    KindBench b(50);
    b.enemy.posture = 1;
    b.enemy.phase = 3;
    EXPECT_TRUE(b.C().IsSelfSubState3());
    b.enemy.phase = 2;
    EXPECT_FALSE(b.C().IsSelfSubState3());
}

TEST(EctlHandlers, HeldAndDownHandlersPushTheirAnswers) {
    ThinkScope scope;
    // Class 4: far chance 100 gives a = 5, so 49 quiet calls, then a grab-like 168.
    {
        KindBench b(50);
        EnemyControl& c = b.C();
        c.behaviourFlags = 0;
        b.s.chanceFar = 100;
        int32_t calls = 0;
        while (!c.IsQueueNonEmpty() && calls < 80) {
            EnemyControl::HandleClass4(c, b.s);
            ++calls;
        }
        EXPECT_GE(calls, 50);
        EXPECT_LE(calls, 51);
        EXPECT_EQ(b.Last(), 168u);
        // Flag 0x8 (or 0x80000) keeps the enemy from answering a hold.
        c.ClearQueue();
        c.ClearChanceSlots();
        c.behaviourFlags = 0x8u;
        for (int32_t i = 0; i < 80; ++i) EnemyControl::HandleClass4(c, b.s);
        EXPECT_FALSE(c.IsQueueNonEmpty());
    }
    // Class 8 (down, fighter state 4): by sub-state and flags.
    struct Case {
        int32_t subState;
        uint32_t flags;
        uint8_t sway;
        uint32_t pushed;
    } const cases[] = {{3, 0x4000u, 0, 0},     {3, 0, 0, kEnemySequenceNone}, {0, 0x10000u, 100, 157},
                       {0, 0x8000u, 0, 61},    {0, 0, 100, kEnemySequenceNone}};
    for (const Case& k : cases) {
        static int32_t s_subState = 0;
        s_subState = k.subState;
        GetEnemyNeighbourView().subState = [](const Fighter&) { return s_subState; };
        KindBench b(50);
        EnemyControl& c = b.C();
        b.enemy.state = 4;
        c.behaviourFlags = k.flags;
        b.s.chanceNear = 100;
        b.s.chanceSway = k.sway;
        // Near 100: b = 1, so a delay of 2 (three calls) and a divisor of 1.
        for (int32_t i = 0; i < 6 && !c.IsQueueNonEmpty(); ++i) EnemyControl::HandleClass8(c, b.s);
        EXPECT_EQ(b.Last(), k.pushed) << k.subState << " " << k.flags;
    }
}

TEST(EctlHandlers, FarAttackAndGetUpDelaysFollowTheirChances) {
    ThinkScope scope;
    // Class 0's far attack waits Lerp100(far, 20, 140) calls, or 5 against a moving target or under flag
    // 0x80000; the slot holds twice that less the call that set it.
    struct Far {
        uint8_t chance;
        int32_t targetClass;
        uint32_t flags;
        uint16_t delay;
    } const fars[] = {{1, 0, 0, 275}, {50, 0, 0, 159}, {100, 0, 0, 39}, {50, 1, 0, 9}, {50, 0, 0x80000u, 9}};
    for (const Far& k : fars) {
        KindBench b(50);
        EnemyControl& c = b.C();
        c.behaviourFlags = k.flags | 0x2000000u;
        b.At(3.0f);
        b.s.chanceFar = k.chance;
        b.s.targetPosture = k.targetClass;
        EnemyControl::HandleClass0(c, b.s);
        EXPECT_EQ(c.chanceDelay[1], k.delay) << int(k.chance) << " " << k.targetClass << " " << k.flags;
    }
    // Class 10 waits c x c x e calls (c = Lerp100(defense, 1, 16)); e is 1 when the two fighters face more
    // than 4095 apart, else 2.
    struct Up {
        uint8_t defense;
        uint16_t targetAngle;
        uint16_t delay;
    } const ups[] = {{0, 0, 1023}, {0, 0x0FFF, 1023}, {0, 0x1000, 511}, {0, 0xF000, 511}, {50, 0, 255}};
    for (const Up& k : ups) {
        KindBench b(50);
        EnemyControl& c = b.C();
        c.recoverTimer = 0;
        b.enemy.m_angle = 0;
        b.target.m_angle = k.targetAngle;
        b.s.chanceDefense = k.defense;
        EnemyControl::HandleClass10(c, b.s);
        EXPECT_EQ(c.chanceDelay[1], k.delay) << int(k.defense) << " " << k.targetAngle;
        EXPECT_FALSE(c.IsQueueNonEmpty());
    }
    // Class 1 against a target that does not attack: the pause timer and short timer 2 run for a second.
    KindBench b(50);
    EnemyControl& c = b.C();
    c.behaviourFlags = 0;
    EnemyControl::HandleClass1(c, b.s);
    EXPECT_EQ(c.urgeTimer, 60);
    EXPECT_EQ(c.waitTimer, 60);
}

TEST(EctlHandlers, ClassSixGuardsWithTheSquareOfItsDefenseChance) {
    KindBench b(50);
    EnemyControl& c = b.C();
    Threaten(b);
    c.behaviourFlags = 0;
    b.s.chanceDefense = 50;  // (50 / 100)^2: a quarter of the threatened frames
    int32_t guards = 0;
    for (int32_t frame = 0; frame < 4000; ++frame) {
        c.ClearQueue();
        EnemyControl::HandleClass6(c, b.s);
        guards += b.Last() == 88 ? 1 : 0;
    }
    EXPECT_GT(guards, 880);
    EXPECT_LT(guards, 1120);
}

TEST(EctlReactions, HeavyWeaponsKindsFiveAndSixAndTheHeldClass) {
    // Kinds 5 and 6 may fall back to the stance after a role reaction; others not.
    for (uint8_t kind : {5, 6, 7, 50}) {
        KindBench b(kind);
        EnemyControl& c = b.C();
        c.groupRole = 3;
        c.previousGroupRole = 1;
        c.behaviourFlags &= ~0x200000u;
        EXPECT_EQ(c.ReactToNewRoleA(), 1);
        EXPECT_EQ((c.behaviourFlags & 0x200000u) != 0, kind == 5 || kind == 6) << int(kind);
    }
    // A heavy weapon backs away and takes ten frames off the general timer.
    KindBench b(50);
    EnemyControl& c = b.C();
    b.Hold(3);
    c.groupRole = 3;
    c.previousGroupRole = 1;
    c.generalTimer = 50;
    EXPECT_EQ(c.ReactToNewRoleA(), 1);
    EXPECT_EQ(b.Last(), 138u);
    EXPECT_EQ(c.generalTimer, 40);
    // Role B stays quiet only when the role is unchanged and the enemy is held (class 12).
    b.Hold(0);
    struct Case {
        int32_t role, previous, posture;
        int32_t answer;
    } const cases[] = {{1, 1, 12, 0}, {2, 1, 12, 1}, {1, 1, 0, 1}};
    for (const Case& k : cases) {
        c.ClearQueue();
        c.groupRole = k.role;
        c.previousGroupRole = k.previous;
        b.s.posture = k.posture;
        EXPECT_EQ(c.ReactToNewRoleB(b.s), k.answer) << k.role << " " << k.previous << " " << k.posture;
        EXPECT_EQ(c.IsQueueNonEmpty(), k.answer == 1);
    }
}

TEST(EctlProfiles, GrabValuesAndTheFirstProfilesSecondStyleByVariant) {
    for (int32_t profile = 1; profile <= 7; ++profile)
        for (uint8_t easy : {0, 1}) {
            KindBench b(50);
            EnemyControl& c = b.C();
            c.easyMode = easy;
            c.kindScratch[12] = 0;
            constexpr EnemyInstallFn kInstall[8] = {nullptr,
                                                    &EnemyControl::InstallProfile1,
                                                    &EnemyControl::InstallProfile2,
                                                    &EnemyControl::InstallProfile3,
                                                    &EnemyControl::InstallProfile4,
                                                    &EnemyControl::InstallProfile5,
                                                    &EnemyControl::InstallProfile6,
                                                    &EnemyControl::InstallProfile7};
            kInstall[profile](c);
            EXPECT_EQ(b.enemy.GetGrabHoldTime(), 120) << profile;
            EXPECT_EQ(b.enemy.GetGrabEscapeCount(), easy ? 4 : 8) << profile << " " << int(easy);
            EXPECT_EQ(b.enemy.GetGrabGripCount(), easy ? 4 : 8) << profile << " " << int(easy);
        }
    const int32_t entry13[4] = {135, 135, 136, 123};
    for (int32_t v = 0; v < 4; ++v) {
        KindBench b(50);
        b.C().kindScratch[12] = v;
        EnemyControl::InstallProfile1(b.C());
        EXPECT_EQ(b.enemy.GetMovesetForHeld(13), entry13[v]) << v;
    }
}

TEST(EctlProfiles, ProfileTwoTriggersItsHeatActionOnAGuardingTargetOncePerHalfMinute) {
    ThinkScope scope;
    KindBench b(50);
    EnemyControl& c = b.C();
    c.kindScratch[12] = 0;
    c.kindScratch[13] = 1;
    c.kindScratch[14] = 0;
    EnemyControl::InstallProfile2(c);
    for (int32_t& t : c.kindTimers) t = -1;
    c.waitTimer = 0;
    b.Chances(100);
    b.At(1.5f);
    b.s.targetMotionFlag17 = 1;
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 3;
    FighterInputRecord first;
    EXPECT_EQ(EnemyControl::ThinkProfile2(c, b.s, first), 2);
    EXPECT_EQ(b.Last(), 171u);
    EXPECT_EQ(c.kindTimers[3], 1800);
    // No heat action pending: the guard break, for 900 frames.
    GetEnemyHeatView().candidateId = -1;
    c.ClearQueue();
    c.kindTimers[3] = -1;
    FighterInputRecord in;
    EXPECT_EQ(EnemyControl::ThinkProfile2(c, b.s, in), 2);
    EXPECT_EQ(b.Last(), 97u);
    EXPECT_EQ(c.kindTimers[3], 900);
}
