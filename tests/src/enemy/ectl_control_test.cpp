// The enemy control's install step and its per-frame order: chances and cooldowns, reaction masks, the
// sequence timing of input, wait and hold steps, the event-class rules and the arena recovery.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/colosseum/arena.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/enemy/enemy_installers.h"
#include "src/fighter/npc.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "tests/src/enemy/enemy_motion_scope.h"
#include "tests/src/enemy/enemy_test_support.h"
#include "tests/support/battle_settings.h"
#include "tests/support/fighter_slots.h"

namespace ectl_control_test {

using enemy_test::BareControl;
using enemy_test::EnemyRecord;

// Plays `frames` frames of a bare control and returns the inputs.
std::vector<FighterInputRecord> Play(BareControl& b, int32_t frames) {
    std::vector<FighterInputRecord> out;
    for (int32_t i = 0; i < frames; ++i) out.push_back(b.Frame());
    return out;
}

// Restores the neighbour view and the difficulty after a test.
struct ViewScope {
    uint8_t difficulty = g_gameDifficultyStandIn;
    ~ViewScope() {
        GetEnemyNeighbourView() = EnemyNeighbourView{};
        GetEnemyHeatView() = EnemyHeatView{};
        g_gameDifficultyStandIn = difficulty;
        CScenarioState::SetNamedFlag(638, 0);
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        ArenaCurrentRules = ArenaRules{};
    }
};

}  // namespace ectl_control_test

using namespace ectl_control_test;

TEST(EctlInstall, ChanceCooldownRunsFromOneFrameAtFullChanceToAHundredAtNone) {
    struct Case {
        int32_t chance, frames;
    } const cases[] = {{100, 1}, {99, 1}, {50, 50}, {1, 99}, {0, 100}};
    for (const Case& c : cases) EXPECT_EQ(EnemyControl::ChanceCooldown(c.chance), c.frames) << c.chance;

    // Through the install: a 0 in the enemy data stays 0 (cooldown 100), a large one is capped at 99 (1).
    ViewScope scope;
    zelk_test::ScopedBattleSettings settings({0, 99, 30, 2, 3, 1, 0, 10, 10, 5, 50, 5});
    Fighter f{EnemyRecord(50)};
    EnemyControl c{&f};
    EXPECT_EQ(c.chances[0], 0);
    EXPECT_EQ(c.chances[1], 99);
    EXPECT_EQ(c.attackCooldown, 100);
    EXPECT_EQ(c.grabCooldown, 1);
    EXPECT_EQ(c.defenseCooldown, EnemyControl::ChanceCooldown(30));
}

TEST(EctlInstall, ChancesFromTheDispositionsBattleSettingsByRank) {
    // Ordinary enemies read bytes 0, 1, 2 and 10; named ones bytes 7, 8, 9 and 11 with their bonus of 15.
    ViewScope scope;
    g_gameDifficultyStandIn = 1;
    zelk_test::ScopedBattleSettings settings({12, 14, 6, 2, 3, 1, 0, 40, 30, 20, 8, 25});
    struct Case {
        uint8_t role;
        uint8_t expected[4];
    } const cases[] = {{kRoleEnemy, {12, 14, 6, 8}}, {kRoleNamedEnemy, {55, 45, 35, 40}}};
    for (const Case& k : cases) {
        Fighter f{EnemyRecord(50, k.role)};
        EnemyControl c{&f};
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(c.chances[i], k.expected[i]) << int(k.role) << " chance " << i;
    }
}

TEST(EctlInstall, ChancesFromTheDifficultyWithoutADataRecord) {
    ViewScope scope;
    struct Case {
        uint8_t difficulty;
        uint8_t role;
        uint8_t nearC, farC, defense;
    } const cases[] = {
        {0, kRoleEnemy, 10, 25, 30},      {1, kRoleEnemy, 30, 30, 30},      {3, kRoleEnemy, 70, 40, 30},
        {1, kRoleNamedEnemy, 45, 45, 45}, {3, kRoleNamedEnemy, 85, 55, 45},
    };
    for (const Case& k : cases) {
        g_gameDifficultyStandIn = k.difficulty;
        Fighter f{EnemyRecord(50, k.role)};
        EnemyControl c{&f};
        EXPECT_EQ(c.chances[0], k.nearC) << int(k.difficulty) << " " << int(k.role);
        EXPECT_EQ(c.chances[1], k.farC);
        EXPECT_EQ(c.chances[2], k.defense);
        EXPECT_EQ(c.chances[3], k.defense);
        EXPECT_EQ(c.easyMode, k.difficulty == 0 ? 1 : 0);
        EXPECT_EQ(c.cooldownCap, k.role == kRoleNamedEnemy ? 50 : 100);
        EXPECT_EQ((c.behaviourFlags & 0x400000u) != 0, k.role == kRoleNamedEnemy);
    }
    // Named flag 638 forces difficulty 1.
    g_gameDifficultyStandIn = 3;
    CScenarioState::SetNamedFlag(638, 1);
    Fighter f{EnemyRecord(50)};
    EnemyControl c{&f};
    EXPECT_EQ(c.difficulty, 1);
}

TEST(EctlInstall, ComputeChancesKeepsZeroAndClampsTheRest) {
    Fighter f{EnemyRecord(50)};
    EnemyControl c{&f};
    struct Case {
        int32_t level, n, fa, d, s;
        uint8_t out[4];
    } const cases[] = {
        {1, 0, 0, 0, 0, {0, 0, 0, 0}},
        {0, 10, 3, 1, 1, {1, 1, 1, 1}},          // near 10 - 20 and far 3 - 5 fall below 1
        {3, 90, 95, 99, 50, {99, 99, 99, 50}},   // near 130 and far 105 are capped
        {2, 40, 30, 20, 10, {60, 35, 20, 10}},
    };
    for (const Case& k : cases) {
        uint8_t out[4] = {7, 7, 7, 7};
        c.ComputeChances(out, k.level, k.n, k.fa, k.d, k.s);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], k.out[i]) << k.level << " " << k.n << " " << i;
    }
}

TEST(EctlInstall, ReactionMasksByKind) {
    ViewScope scope;
    struct Case {
        uint8_t kind;
        uint32_t m0, m1, m2;
    } const cases[] = {{4, 0x1014049u, 0xD36u, 0}, {16, 0x1014049u, 0xD36u, 0}, {7, 0, 0, 0x2003500u},
                       {22, 0, 0, 0x2003500u},     {50, 0, 0, 0}};
    for (const Case& k : cases) {
        Enemy e{EnemyRecord(k.kind)};
        e.OnSetup();
        const EnemyControl& c = *e.GetControl();
        EXPECT_EQ(c.reactionMasks[0], k.m0) << int(k.kind);
        EXPECT_EQ(c.reactionMasks[1], k.m1) << int(k.kind);
        EXPECT_EQ(c.reactionMasks[2], k.m2) << int(k.kind);
    }
    CScenarioState::SetNamedFlag(638, 1);
    Enemy e{EnemyRecord(7)};
    e.OnSetup();
    EXPECT_EQ(e.GetControl()->reactionMasks[2], 0u);
    CScenarioState::SetNamedFlag(638, 0);
    Enemy boss{EnemyRecord(4, kRoleNamedEnemy)};
    boss.OnSetup();
    const EnemyControl& bc = *boss.GetControl();
    EXPECT_EQ(bc.reactionMasks[0] | bc.reactionMasks[1] | bc.reactionMasks[2], 0u);
}

TEST(EctlInstall, DefaultsAndTheKindFourInstaller) {
    ViewScope scope;
    Fighter f{EnemyRecord(50)};
    EnemyControl c{&f};
    EXPECT_EQ(c.think, &EnemyControl::ThinkDefault);
    EXPECT_EQ(c.weightedList, GetEnemyChoiceList(0));
    EXPECT_EQ(c.thinkOffMask, 0x7FAF0000u);     // thinks in classes 0, 9, 11 and 16
    EXPECT_EQ(c.clearOnEnterMask, 0xA00000u);   // entering 8 or 10 drops the queue
    EXPECT_EQ(c.postureHooks[0], &EnemyControl::HandleClass0);
    EXPECT_EQ(c.postureHooks[5], nullptr);
    EXPECT_EQ(c.postureHooks[12], &EnemyControl::HandleClass12);
    EXPECT_FLOAT_EQ(c.closeRange, 1.8f);
    EXPECT_FLOAT_EQ(c.engageRange, 3.2f);
    EXPECT_FLOAT_EQ(c.attackRange, 2.2f);
    EXPECT_EQ(c.aiFlags, 0x80000000u);
    EXPECT_EQ(c.currentSequence, kEnemySequenceNone);
    EXPECT_EQ(c.groupRole, 1);
    EXPECT_TRUE(c.generalTimer >= 0 && c.generalTimer <= 62 && c.generalTimer % 2 == 0);
    EXPECT_TRUE(c.idleTimer >= 300 && c.idleTimer <= 720 && c.idleTimer % 60 == 0);
    EXPECT_NE(c.behaviourFlags & 0x80u, 0u);  // an ordinary fighter at difficulty 1

    Enemy e{EnemyRecord(4)};
    e.OnSetup();
    EnemyControl& k4 = *e.GetControl();
    EXPECT_EQ(k4.think, &EnemyControl::ThinkKind4);
    EXPECT_EQ(k4.weightedList, GetEnemyChoiceList(2));
    EXPECT_EQ(k4.behaviourFlags & 0xC0000200u, 0xC0000200u);
    EXPECT_EQ(e.GetMovesetForHeld(1), 165);
    EXPECT_EQ(e.GetMovesetForHeld(25), 191);
    // In battle event 35 the kind-4 fighter keeps closer distances; in event 47 every control gets bit 0x20.
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* m = slots.Manager();
    ASSERT_EQ(GetFighterManager(), m);
    m->battleEventIndex = 35;
    k4.InstallByKind();
    EXPECT_EQ(k4.behaviourFlags & 0x20100000u, 0x20100000u);
    EXPECT_FLOAT_EQ(k4.closeRange, 2.2f);
    EXPECT_EQ(k4.behaviourFlags & 0x20u, 0u);
    m->battleEventIndex = 47;
    k4.InstallByKind();
    EXPECT_EQ(k4.behaviourFlags & 0x20u, 0x20u);
    EXPECT_EQ(k4.behaviourFlags & 0x100000u, 0u);
}

// The install runs the defaults once before the kind's installer: an installer that leaves them alone
// draws nothing more from random A, so its control comes out with the timers and the next draw of a
// kind whose installer is empty. Only kind 172's installer runs the defaults a second time.
TEST(EctlInstall, InstallersDrawTheDefaultsOnlyOnce) {
    ViewScope scope;
    Enemy plain{EnemyRecord(0)};
    plain.OnSetup();
    EnemyControl& p = *plain.GetControl();
    const uint32_t plainNext = p.randomA.Next();
    struct Case {
        uint8_t kind;
        bool again;
    } const cases[] = {{7, false}, {13, false}, {74, false}, {76, false}, {37, false}, {172, true}};
    for (const Case& k : cases) {
        Enemy e{EnemyRecord(k.kind)};
        e.OnSetup();
        EnemyControl& c = *e.GetControl();
        const bool same = c.generalTimer == p.generalTimer && c.idleTimer == p.idleTimer && c.randomA.Next() == plainNext;
        EXPECT_EQ(same, !k.again) << int(k.kind);
    }
}

TEST(EctlInstall, InstallerTableRefusesKindsOutsideItsRows) {
    // Every row of the table holds an installer; a kind outside 0..177 installs nothing beyond the defaults.
    for (int32_t kind : {-1, 178, 255, 1000}) EXPECT_NE(GetEnemyInstaller(kind), nullptr) << kind;
    EXPECT_EQ(GetEnemyInstaller(178), GetEnemyInstaller(0));
}

TEST(EctlSequence, InputThenWaitGivesNPlusTwoEmptyFrames) {
    // id, wait count n of its first wait step.
    struct Case {
        uint32_t id, n, buttons;
    } const cases[] = {{57, 20, 0x1}, {58, 20, 0x201}, {65, 15, 0x102}, {199, 35, 0x1}, {204, 1, 0x1}};
    for (const Case& k : cases) {
        BareControl b;
        b.control.PushSequence(k.id);
        const auto in = Play(b, int32_t(k.n) + 4);
        EXPECT_EQ(in[0].held, k.buttons) << k.id;
        for (uint32_t i = 1; i <= k.n + 2; ++i) EXPECT_EQ(in[i].held, 0) << k.id << " frame " << i;
        EXPECT_NE(in[k.n + 3].held, 0) << k.id;  // the next input step
    }
}

TEST(EctlSequence, InputThenHoldGivesNPlusThreeFramesOfTheSameInput) {
    struct Case {
        uint32_t id, n, buttons;
    } const cases[] = {{44, 120, 0x1}, {73, 60, 0x2}, {89, 3, 0x10}, {95, 1, 0x40}, {114, 60, 0}};
    for (const Case& k : cases) {
        BareControl b;
        b.control.PushSequence(k.id);
        b.control.PushSequence(153);  // a marker after the hold
        const auto in = Play(b, int32_t(k.n) + 4);
        for (uint32_t i = 0; i < k.n + 3; ++i) EXPECT_EQ(in[i].held, k.buttons) << k.id << " frame " << i;
        for (uint32_t i = 1; i < k.n + 3; ++i) EXPECT_EQ(in[i].pressed, 0) << k.id << " frame " << i;
        EXPECT_EQ(in[k.n + 3].held, 0x8) << k.id;  // the marker plays right after
    }
}

TEST(EctlSequence, SequenceNinetyGivesFourStickOnlyFramesBeforeTheStance) {
    BareControl b;
    b.control.PushSequence(90);
    const auto in = Play(b, 6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(in[i].held, 0) << i;
        EXPECT_FLOAT_EQ(in[i].stickMagnitude, 1.0f) << i;
    }
    EXPECT_EQ(in[4].held, 0x10);
    EXPECT_EQ(in[4].pressed, 0x10);
}

TEST(EctlSequence, SwaysGiveTheirTwoInputsOnSuccessiveFrames) {
    for (uint32_t id = 154; id <= 167; ++id) {
        BareControl b;
        b.control.PushSequence(id);
        const FighterInputRecord first = b.Frame();
        const FighterInputRecord second = b.Frame();
        EXPECT_EQ(first.held, 0x28) << id;
        EXPECT_EQ(first.pressed, 0x28) << id;
        EXPECT_EQ(second.held, 0x20) << id;
        EXPECT_EQ(second.stickAngle, first.stickAngle) << id;
        EXPECT_FLOAT_EQ(second.stickMagnitude, first.stickMagnitude) << id;
    }
}

TEST(EctlSequence, ChoiceListTableHoldsTheNamedRows) {
    struct Case {
        int32_t index;
        std::vector<EnemyWeightedEntry> pairs;
    } const cases[] = {
        {0, {{20, 4}, {20, 17}, {20, 12}, {20, 62}, {20, 64}}},
        {2, {{20, 61}, {20, 70}, {20, 64}, {20, 0}, {20, 17}}},
        {5, {{50, 78}, {50, 79}}},
        {18, {{100, 67}}},
        {80, {{20, 221}, {20, 222}, {15, 216}, {5, 217}}},
    };
    for (const Case& k : cases) {
        const EnemyWeightedEntry* list = GetEnemyChoiceList(k.index);
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i < k.pairs.size(); ++i) {
            EXPECT_EQ(list[i].weight, k.pairs[i].weight) << k.index << " " << i;
            EXPECT_EQ(list[i].sequence, k.pairs[i].sequence) << k.index << " " << i;
        }
        EXPECT_EQ(list[k.pairs.size()].sequence, kEnemySequenceNone);
    }
    // Every list of the table ends and names only real sequences; indices outside it give null.
    for (int32_t i = 0; i < kEnemyChoiceListCount; ++i) {
        const EnemyWeightedEntry* list = GetEnemyChoiceList(i);
        int32_t n = 0;
        while (list[n].sequence != kEnemySequenceNone) {
            EXPECT_LT(list[n].sequence, 244u);
            ASSERT_LT(++n, 16);
        }
    }
    EXPECT_EQ(GetEnemyChoiceList(-1), nullptr);
    EXPECT_EQ(GetEnemyChoiceList(356), nullptr);
}

TEST(EctlUpdate, HandlersNeedANearChanceButThinkAndQueueDoNot) {
    BareControl b;
    EnemyControl& c = b.control;
    static int32_t handled = 0;
    static int32_t thought = 0;
    handled = thought = 0;
    c.think = [](EnemyControl&, const EnemySituation&, FighterInputRecord&) -> int32_t {
        ++thought;
        return 0;
    };
    c.postureHooks[0] = [](EnemyControl&, const EnemySituation&) -> int32_t {
        ++handled;
        return 0;
    };
    c.chances[0] = 0;
    c.PushSequence(91);
    EXPECT_EQ(b.Frame().held, 0x40);
    EXPECT_EQ(thought, 1);
    EXPECT_EQ(handled, 0);
    c.chances[0] = 1;
    b.Frame();
    EXPECT_EQ(handled, 1);
    // With wait or hold frames left the handler is not asked either.
    c.keepFrames = 3;
    b.Frame();
    EXPECT_EQ(handled, 1);
}

TEST(EctlUpdate, EnteringAResetClassDropsTheComboAndTheQueue) {
    struct Case {
        int32_t eventClass;
        bool drops;
    } const cases[] = {{8, true}, {10, true}, {3, false}, {6, false}};
    enemy_test::MotionFlagsScope flags;
    ASSERT_TRUE(flags.Ready());
    for (const Case& k : cases) {
        BareControl b;
        EnemyControl& c = b.control;
        c.clearOnEnterMask = 0xA00000u;
        c.PushSequence(3);
        c.PushSequence(91);
        b.Frame();
        // The first swing of the combo plays, window closed: the next press waits for it.
        b.fighter.aiMotion.motionId = enemy_test::MotionFlagsScope::kSwing;
        b.fighter.RequestAttack(0);
        b.Frame();
        ASSERT_EQ(c.currentSequence, 3u);
        b.fighter.posture = k.eventClass;
        b.Frame();
        EXPECT_EQ(c.currentSequence == kEnemySequenceNone && !c.IsQueueNonEmpty(), k.drops) << k.eventClass;
    }
}

TEST(EctlUpdate, ClassChangesClearTheChanceSlots) {
    // previous class, new class, slot 0 kept, slot 1 kept.
    struct Case {
        int32_t from, to;
        bool keeps0, keeps1;
    } const cases[] = {{4, 0, true, false}, {1, 0, true, true},  {0, 5, true, false}, {0, 3, false, true},
                       {0, 4, false, false}, {10, 4, true, true}, {4, 10, true, true}, {0, 10, false, false},
                       {0, 14, false, false}};
    for (const Case& k : cases) {
        BareControl b;
        EnemyControl& c = b.control;
        b.fighter.posture = k.from;
        b.Frame();
        c.chanceDelay[0] = c.chanceDelay[1] = 7;
        c.chanceDivisor[0] = c.chanceDivisor[1] = 3;
        b.fighter.posture = k.to;
        b.Frame();
        EXPECT_EQ(c.chanceDelay[0] == 7, k.keeps0) << k.from << "->" << k.to;
        EXPECT_EQ(c.chanceDelay[1] == 7, k.keeps1) << k.from << "->" << k.to;
    }
}

TEST(EctlUpdate, NoTimerOrCooldownMovesDuringAHeatAction) {
    ViewScope scope;
    BareControl b;
    EnemyControl& c = b.control;
    c.generalTimer = 10;
    c.steerTimer = 10;
    c.kindTimers[5] = 10;
    c.urgeTimer = 10;
    c.urgeRepeat = 10;
    c.waitTimer = 10;
    c.idleTimer = 10;
    c.recoverTimer = 10;
    c.attackCooldown = c.grabCooldown = c.defenseCooldown = c.swayCooldown = 10;
    GetEnemyHeatView().activeOrReserved = true;
    b.Frame();
    const int32_t frozen[] = {c.generalTimer, c.steerTimer, c.kindTimers[5], c.urgeTimer, c.urgeRepeat,
                              c.waitTimer,    c.idleTimer,  c.recoverTimer, c.attackCooldown, c.swayCooldown};
    for (int32_t v : frozen) EXPECT_EQ(v, 10);
    GetEnemyHeatView().activeOrReserved = false;
    b.Frame();
    const int32_t moved[] = {c.generalTimer, c.steerTimer, c.kindTimers[5], c.urgeTimer, c.urgeRepeat,
                             c.waitTimer,    c.idleTimer,  c.recoverTimer, c.attackCooldown, c.swayCooldown};
    for (int32_t v : moved) EXPECT_EQ(v, 9);
    // The class-3 timer moves only in class 3.
    c.class3Timer = 5;
    b.Frame();
    EXPECT_EQ(c.class3Timer, 5);
    b.fighter.posture = 3;
    b.Frame();
    EXPECT_EQ(c.class3Timer, 4);
}

TEST(EctlUpdate, PlayerModesRewriteTheChancesOfTheTrainingKinds) {
    ViewScope scope;
    Enemy f{EnemyRecord(163)};
    f.OnSetup();
    EnemyControl& c = *f.GetControl();
    for (auto& h : c.postureHooks) h = nullptr;
    c.think = [](EnemyControl&, const EnemySituation& s, FighterInputRecord& in) -> int32_t {
        // Report the situation's chances through the input record.
        in.held = uint16_t(s.chanceNear | (s.chanceSway << 8));
        in.stickAngle = uint16_t(s.chanceFar);
        return 1;
    };
    c.thinkOffMask = 0;
    c.modeFlag = 1;
    c.chances[0] = c.chances[1] = c.chances[2] = c.chances[3] = 40;
    FighterInputRecord in;
    GetEnemyNeighbourView().playerMode = 1;
    c.Update(in, nullptr);
    EXPECT_EQ(in.held & 0xFF, 100);
    EXPECT_EQ(in.held >> 8, 0);
    EXPECT_EQ(c.urgeTimer, 119);  // set to 120, then counted down in the same frame
    EXPECT_EQ(c.behaviourFlags & 0x10000100u, 0x10000100u);
    GetEnemyNeighbourView().playerMode = 2;
    c.Update(in, nullptr);
    EXPECT_EQ(in.held & 0xFF, 0);
    EXPECT_EQ(in.held >> 8, 100);
    EXPECT_EQ(c.behaviourFlags & 0x10000900u, 0x800u);
    GetEnemyNeighbourView().playerMode = 3;
    GetEnemyNeighbourView().playerTargetSlot = 5;
    c.Update(in, nullptr);
    EXPECT_EQ(in.stickAngle, 100);
    EXPECT_EQ(c.targetSlot, 5);
    EXPECT_EQ(f.GetTargetSlot(), 5);
    EXPECT_EQ(c.behaviourFlags & 0x8u, 0x8u);
    GetEnemyNeighbourView().playerMode = 0;
    c.Update(in, nullptr);
    EXPECT_EQ(c.behaviourFlags & 0x10000908u, 0u);
    // Another kind ignores the player's mode.
    Enemy other{EnemyRecord(50)};
    other.OnSetup();
    EnemyControl& oc = *other.GetControl();
    oc.behaviourFlags = 0;
    oc.modeFlag = 1;
    GetEnemyNeighbourView().playerMode = 1;
    oc.Update(in, nullptr);
    EXPECT_EQ(oc.behaviourFlags & 0x10000100u, 0u);
}

// A player whose mode and busy bit a test sets.
struct EctlModePlayer : Fighter {
    int32_t mode = 0;
    int32_t busy = 0;
    int32_t GetPlayerMode() const override { return mode; }
    int32_t IsBusyForMode() const override { return busy; }
};

TEST(EctlUpdate, PlayerModeThreeTakesThePlayersTargetByteOrItsTargetQuery) {
    ViewScope scope;  // nothing scripted: the player fighter answers its mode and busy queries
    zelk_test::TestFighterSlots slots;
    EctlModePlayer player;
    player.mode = 3;
    slots.SetPlayer(&player);
    // Target byte set: it is taken. Byte empty: the player's target query answers (a hit player keeps its
    // lock-on while the stick rests). A busy player hands nothing on.
    struct Case {
        uint8_t targetByte;
        uint8_t lockOn;
        int32_t busy;
        int32_t expected;
    } const cases[] = {{4, 9, 0, 4}, {kNoSlot, 7, 0, 7}, {4, 9, 1, 2}};
    for (const Case& k : cases) {
        Enemy f{EnemyRecord(163)};
        f.OnSetup();
        EnemyControl& c = *f.GetControl();
        for (auto& h : c.postureHooks) h = nullptr;
        c.think = [](EnemyControl&, const EnemySituation&, FighterInputRecord&) -> int32_t { return 1; };
        c.thinkOffMask = 0;
        c.modeFlag = 1;
        c.targetSlot = 2;
        player.targetSlot = k.targetByte;
        player.lockOnSlot = k.lockOn;
        player.state = kStateDamage;
        player.busy = k.busy;
        FighterInputRecord in;
        c.Update(in, nullptr);
        EXPECT_EQ(c.targetSlot, k.expected) << int(k.targetByte) << " " << k.busy;
        EXPECT_EQ(c.playerMode, 3);
        EXPECT_EQ(c.behaviourFlags & 0x8u, 0x8u);
    }
    slots.Reset();
}

TEST(EctlUpdate, ArenaRecoveryGivesBackAFifthOfTheHealthOverSixtyFrames) {
    ViewScope scope;
    ArenaModeFlag = 1;
    ArenaTournamentKind = 14;
    ArenaCurrentRules.ruleNumbers[0] = 0;
    Npc npc{EnemyRecord(50, kRoleNpc, 600)};
    npc.OnSetup();
    EnemyControl& c = *npc.GetControl();
    ASSERT_EQ(c.arenaRules & 0x80, 0x80);
    const int32_t maxHp = npc.GetMaxHealth();
    ASSERT_GT(maxHp, 0);
    // A friendly fighter that may be killed is held at 1 health by the rule when a hit would finish it.
    npc.attributeFlags |= 1u << 3;
    npc.pendingDamage = uint16_t(maxHp + 50);
    npc.ApplyDamage();
    ASSERT_FALSE(npc.IsDead());
    ASSERT_EQ(npc.GetHealth(), 1);
    c.kindTimers[14] = -1;
    npc.posture = 0;
    FighterInputRecord in;
    c.Update(in, nullptr);  // starts the recovery
    ASSERT_EQ(c.kindTimers[14], 60);
    for (int i = 0; i < 60; ++i) {
        c.Update(in, nullptr);
        EXPECT_NE(in.held & 0x40, 0) << i;
        EXPECT_LE(npc.GetHealth(), 1 + maxHp * 20 / 100) << i;
    }
    EXPECT_EQ(npc.GetHealth(), 1 + maxHp * 20 / 100);
    EXPECT_EQ(npc.attributeFlags & 0x40200u, 0u);
    c.Update(in, nullptr);  // over: the rule is spent
    EXPECT_EQ(in.held & 0x40, 0);
    npc.pendingDamage = uint16_t(maxHp + 50);
    npc.ApplyDamage();
    EXPECT_TRUE(npc.IsDead());
}

TEST(EctlUpdate, EncirclingPhasesAndItem891RaiseTheNearChance) {
    ViewScope scope;
    // group phase, easy, near chance in, near chance the think routine sees.
    struct Case {
        int32_t phase;
        uint8_t easy, chance, seen;
    } const cases[] = {{9, 1, 50, 60}, {11, 1, 89, 99}, {9, 1, 90, 100}, {11, 0, 50, 100},
                       {9, 0, 0, 0},   {6, 1, 50, 50}};
    for (const Case& k : cases) {
        BareControl b;
        EnemyControl& c = b.control;
        c.think = [](EnemyControl&, const EnemySituation& s, FighterInputRecord& in) -> int32_t {
            in.held = s.chanceNear;
            return 1;
        };
        c.groupPhase = k.phase;
        c.easyMode = k.easy;
        c.chances[0] = k.chance;
        EXPECT_EQ(b.Frame().held, k.seen) << k.phase << " " << int(k.easy) << " " << int(k.chance);
    }
}

namespace {
namespace ectl_control_look {

// A head look solver that keeps the last point it was given.
class RecordingLook : public Motion::ILookSolver {
public:
    void SetTarget(const float* point) override {
        std::memcpy(target, point, sizeof target);
        ++targets;
    }
    float target[4] = {};
    int32_t targets = 0;
};

}  // namespace ectl_control_look
}  // namespace

TEST(EctlUpdate, APendingScriptKeepsTheEnemyBusyUnlessItStandsInNeutral) {
    // Only standing neutral (state 0, mode 4) leaves a fighter with a pending hold free for a new decision;
    // walking, turning or any other state keeps it busy, as does a queued id in any case.
    struct Case {
        uint8_t state;
        uint8_t mode;
        bool queued;
        uint8_t busy;
    } const cases[] = {
        {0, 4, false, 0}, {0, 5, false, 1}, {0, 7, false, 1}, {0, 1, false, 1},
        {3, 4, false, 1}, {0, 4, true, 1},
    };
    for (const Case& k : cases) {
        enemy_test::BareControl b;
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        target.m_position.x = 3.0f;
        b.fighter.state = k.state;
        b.fighter.neutralMode = k.mode;
        b.control.keepFrames = 5;
        if (k.queued) b.control.PushSequence(91);
        FighterInputRecord in;
        b.control.Update(in, &target);
        EXPECT_EQ(b.control.busy, k.busy) << int(k.state) << " mode " << int(k.mode) << " " << k.queued;
    }
}

TEST(EctlUpdate, AFreeOrHeldEnemyLooksAtItsTargetWhenNothingStandsBetween) {
    struct Case {
        bool blocked;
        int32_t looks;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.blocked);
        enemy_test::BareControl b;
        Motion::HumanMotion motion(nullptr, -1);
        ectl_control_look::RecordingLook head;
        motion.lookSolvers[1] = &head;
        b.fighter.m_motion = &motion;
        Fighter target{enemy_test::EnemyRecord(0, kRolePlayer)};
        target.m_position.x = 3.0f;
        EnemyNeighbourView& v = GetEnemyNeighbourView();
        auto saved = v.segmentHit;
        if (c.blocked)
            v.segmentHit = [](const float*, const float*, float hit[4]) {
                hit[0] = hit[1] = hit[2] = hit[3] = 0.0f;
                return true;
            };
        else
            v.segmentHit = [](const float*, const float*, float*) { return false; };
        FighterInputRecord in;
        b.control.Update(in, &target);
        v.segmentHit = saved;
        motion.lookSolvers[1] = nullptr;
        b.fighter.m_motion = nullptr;
        EXPECT_EQ(head.targets, c.looks);
        if (c.looks != 0) {
            EXPECT_FLOAT_EQ(head.target[0], 3.0f);
        }
    }
}

TEST(EctlSituation, RangeBitsTargetStatesAndTheOpenTarget) {
    // The enemy stands at the origin facing +z; the target stands `ahead` metres in front of it, `up` higher,
    // turned by `turn` (0x8000 faces the enemy, so the enemy is straight in front of it).
    struct Case {
        const char* what;
        float ahead, up;
        uint16_t turn;
        int32_t posture, state, motion;
        uint32_t set, clear;
        uint8_t helpless, state20, tag, open;
    } const cases[] = {
        {"just past 1.4 m", 1.45f, 0.0f, 0x8000, 0, 0, 0, kRange2_0 | kRange1_8, kRange1_4, 0, 0, 0, 0},
        {"past the far distance plus one", 3.3f, 0.0f, 0x8000, 0, 0, 0, kRange3_6, kRangeAttackPlus1, 0, 0, 0, 0},
        {"within the far distance plus one", 3.1f, 0.0f, 0x8000, 0, 0, 0, kRangeAttackPlus1, kRangeAttack, 0, 0, 0,
         0},
        {"1.7 m higher still has ranges", 1.0f, 1.7f, 0x8000, 0, 0, 0, kRange1_4, 0, 0, 0, 0, 0},
        {"1.9 m higher has none", 1.0f, 1.9f, 0x8000, 0, 0, 0, 0, ~0u, 0, 0, 0, 0},
        {"down in class 11", 2.0f, 0.0f, 0x8000, 11, 0, 0, 0, 0, 1, 0, 0, 0},
        {"down in class 9", 2.0f, 0.0f, 0x8000, 9, 0, 0, 0, 0, 1, 0, 0, 0},
        {"in state 20", 2.0f, 0.0f, 0x8000, 0, 20, 0, 0, 0, 0, 1, 0, 0},
        {"motion 6255", 2.0f, 0.0f, 0x8000, 0, 0, 6255, 0, 0, 0, 0, 2, 0},
        {"motion 4971", 2.0f, 0.0f, 0x8000, 0, 0, 4971, 0, 0, 0, 0, 1, 0},
        {"enemy 0x5800 off the target's front", 2.0f, 0.0f, 0x2800, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"enemy 0x6800 off the target's front", 2.0f, 0.0f, 0x1800, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"getting up", 2.0f, 0.0f, 0x8000, 10, 0, 0, 0, 0, 0, 0, 0, 1},
        {"class 12", 2.0f, 0.0f, 0x8000, 12, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        zelk_test::TestFighterSlots slots;
        BareControl b;
        EnemyControl& c = b.control;
        c.closeRange = 1.8f;
        c.engageRange = 3.2f;
        c.attackRange = 2.2f;
        Fighter target{EnemyRecord(0, kRolePlayer)};
        slots.SetPlayer(&target, 0);
        slots.Place(1, &b.fighter);
        b.fighter.m_angle = 0;
        target.m_position.y = k.up;
        target.m_position.z = k.ahead;
        target.m_angle = k.turn;
        target.posture = k.posture;
        target.state = k.state;
        target.aiMotion.motionId = k.motion;
        EnemySituation s;
        c.BuildSituation(s, &target);
        EXPECT_EQ(s.rangeFlags & k.set, k.set) << k.what;
        EXPECT_EQ(s.rangeFlags & k.clear, 0u) << k.what;
        EXPECT_EQ(s.targetHelpless, k.helpless) << k.what;
        EXPECT_EQ(s.targetState20, k.state20) << k.what;
        EXPECT_EQ(s.targetMotionClass, k.tag) << k.what;
        EXPECT_EQ(s.targetOpen, k.open) << k.what;
    }
}

TEST(EctlInstall, FlaggedFightersGetTheirBonusBossFactorAndKeepDistanceFlag) {
    ViewScope scope;
    g_gameDifficultyStandIn = 1;
    // placement flags, difficulty, near, far, defense, boss factor, behaviour bits set, behaviour bits clear.
    struct Case {
        uint32_t placement;
        uint8_t difficulty;
        uint8_t nearC, farC, defense, cap;
        uint32_t set, clear;
    } const cases[] = {
        {0x8000000u, 1, 37, 37, 37, 50, 0x410000u, 0x8080u},
        {0xC000000u, 1, 37, 37, 37, 50, 0x408000u, 0x10080u},   // both: only the first placement bit
        {0x4000000u, 1, 30, 30, 30, 100, 0x8080u, 0x410000u},
        {0, 2, 50, 35, 30, 100, 0, 0x400080u},                  // level 2: no longer weak
        {0, 1, 30, 30, 30, 100, 0x80u, 0x400000u},
    };
    for (const Case& k : cases) {
        g_gameDifficultyStandIn = k.difficulty;
        FighterSpawnRecord r = EnemyRecord(50);
        r.flags = k.placement;
        Fighter f{r};
        EnemyControl c{&f};
        EXPECT_EQ(c.chances[0], k.nearC) << k.placement << " " << int(k.difficulty);
        EXPECT_EQ(c.chances[1], k.farC) << k.placement;
        EXPECT_EQ(c.chances[2], k.defense) << k.placement;
        EXPECT_EQ(c.chances[3], k.defense) << k.placement;
        EXPECT_EQ(c.cooldownCap, k.cap) << k.placement;
        EXPECT_EQ(c.behaviourFlags & k.set, k.set) << k.placement << " " << int(k.difficulty);
        EXPECT_EQ(c.behaviourFlags & k.clear, 0u) << k.placement << " " << int(k.difficulty);
    }
    // The data's chances are capped at 99 for defense and sway as for the attacks.
    Fighter f{EnemyRecord(50)};
    EnemyControl c{&f};
    uint8_t out[4] = {};
    c.ComputeChances(out, 1, 0, 0, 100, 120);
    EXPECT_EQ(out[2], 99);
    EXPECT_EQ(out[3], 99);
}

TEST(EctlInstall, ArenaRuleNumbersOfAFriendlyFighter) {
    ViewScope scope;
    ArenaModeFlag = 1;
    ArenaTournamentKind = 14;
    struct Case {
        int32_t rule;
        uint8_t bits;
    } const cases[] = {{0, 0x80}, {1, 0x40}, {2, 0x20}, {3, 0}, {4, 0x10}, {5, 0}, {6, 0x08}, {7, 0}};
    for (const Case& k : cases) {
        for (int32_t& n : ArenaCurrentRules.ruleNumbers) n = k.rule;
        Npc npc{EnemyRecord(50, kRoleNpc, 600)};
        npc.OnSetup();
        const EnemyControl& c = *npc.GetControl();
        EXPECT_EQ(c.arenaRules, k.bits) << k.rule;
        EXPECT_EQ(c.kindTimers[13], k.rule == 2 ? 600 : 0) << k.rule;
        EXPECT_EQ((npc.attributeFlags & 0x200u) != 0, k.rule == 0) << k.rule;
    }
}

TEST(EctlInstall, DefaultMotionStylesAndTimersOfEveryFighter) {
    ViewScope scope;
    Enemy e{EnemyRecord(0)};
    e.OnSetup();
    const int32_t styles[][2] = {{0, 323}, {1, 176}, {2, 166},  {3, 178},  {4, 179},  {5, 180}, {7, 181},
                                 {8, 182}, {10, 183}, {16, 184}, {17, 185}, {18, 175}, {25, 191}};
    for (const auto& st : styles) EXPECT_EQ(e.GetMovesetForHeld(st[0]), st[1]) << st[0];
    // Each fighter slot seeds its own draws: the general timer is an even count up to 62, the idle timer a
    // whole number of seconds from 5 to 12.
    for (uint8_t slot = 0; slot < 16; ++slot) {
        Fighter f{EnemyRecord(50)};
        f.slot = slot;
        EnemyControl c{&f};
        EXPECT_TRUE(c.generalTimer >= 0 && c.generalTimer <= 62 && c.generalTimer % 2 == 0) << c.generalTimer;
        EXPECT_TRUE(c.idleTimer >= 300 && c.idleTimer <= 720 && c.idleTimer % 60 == 0) << c.idleTimer;
    }
}

namespace {
namespace ectl_control_update {

// A think routine that reports the situation's near chance through the input record.
int32_t ReportNear(EnemyControl&, const EnemySituation& s, FighterInputRecord& in) {
    in.held = s.chanceNear;
    return 1;
}

}  // namespace ectl_control_update
}  // namespace

TEST(EctlUpdate, ArenaRulesAgainstTheTargetsHealth) {
    ViewScope scope;
    ArenaModeFlag = 1;
    ArenaTournamentKind = 14;
    // Rule 4: the near chance follows the two fighters' maximum health, by 10 and within 1..100.
    struct Case {
        uint16_t targetHp;
        uint8_t nearC, seen;
    } const cases[] = {{1000, 89, 99}, {1000, 90, 100}, {100, 10, 1}, {100, 11, 1}, {100, 12, 2}, {600, 40, 40}};
    for (const Case& k : cases) {
        for (int32_t& n : ArenaCurrentRules.ruleNumbers) n = 4;
        Npc npc{EnemyRecord(50, kRoleNpc, 600)};
        npc.OnSetup();
        Fighter target{EnemyRecord(0, kRolePlayer, k.targetHp)};
        target.OnSetup();
        ASSERT_NE(target.GetMaxHealth(), 0);
        EnemyControl& c = *npc.GetControl();
        for (auto& h : c.postureHooks) h = nullptr;
        c.think = &ectl_control_update::ReportNear;
        c.thinkOffMask = 0;
        c.chances[0] = k.nearC;
        FighterInputRecord in;
        c.Update(in, &target);
        EXPECT_EQ(in.held, k.seen) << k.targetHp << " " << int(k.nearC);
    }
    // Rule 1: a target below a tenth of its health makes every near attack certain from then on.
    for (int32_t& n : ArenaCurrentRules.ruleNumbers) n = 1;
    Npc npc{EnemyRecord(50, kRoleNpc, 600)};
    npc.OnSetup();
    EnemyControl& c = *npc.GetControl();
    c.chances[0] = 30;
    Fighter target{EnemyRecord(0, kRolePlayer, 100)};
    target.OnSetup();
    target.status->maxHp = 100;
    target.status->hp = 10;
    FighterInputRecord in;
    c.Update(in, &target);
    EXPECT_EQ(c.chances[0], 30);  // exactly a tenth is not below it
    EXPECT_EQ(c.arenaRules & 0x40, 0x40);
    target.status->hp = 9;
    c.Update(in, &target);
    EXPECT_EQ(c.chances[0], 100);
    EXPECT_EQ(c.arenaRules & 0x40, 0);
    // Rule 6: a guard taunt in class 0 each time timer 15 has run out.
    for (int32_t& n : ArenaCurrentRules.ruleNumbers) n = 6;
    Npc taunter{EnemyRecord(50, kRoleNpc, 600)};
    taunter.OnSetup();
    EnemyControl& t = *taunter.GetControl();
    for (auto& h : t.postureHooks) h = nullptr;
    t.think = nullptr;
    taunter.posture = 0;
    t.kindTimers[15] = 1;
    t.Update(in, nullptr);
    EXPECT_FALSE(t.IsSequencePending(97));  // one frame still to run
    t.Update(in, nullptr);
    EXPECT_EQ(t.kindTimers[15], 300);
    EXPECT_TRUE(t.IsSequencePending(97));
}

TEST(EctlUpdate, TheTrainingKindsAndModeTwoFlags) {
    ViewScope scope;
    struct Case {
        uint8_t kind;
        bool obeys;
    } const cases[] = {{161, false}, {162, true}, {166, true}, {167, false}};
    for (const Case& k : cases) {
        Enemy f{EnemyRecord(k.kind)};
        f.OnSetup();
        EnemyControl& c = *f.GetControl();
        for (auto& h : c.postureHooks) h = nullptr;
        c.think = nullptr;
        c.modeFlag = 1;
        c.behaviourFlags = 0x8u;
        GetEnemyNeighbourView().playerMode = 2;
        FighterInputRecord in;
        c.Update(in, nullptr);
        EXPECT_EQ(c.behaviourFlags & 0x808u, k.obeys ? 0x800u : 0x8u) << int(k.kind);
    }
}

TEST(EctlUpdate, RoleReactionsOnlyWhenTheRoleChanges) {
    ViewScope scope;
    BareControl b;
    EnemyControl& c = b.control;
    c.think = &EnemyControl::ThinkDefault;
    c.groupPhase = 7;
    c.groupRole = 2;
    Fighter target{EnemyRecord(0, kRolePlayer)};
    target.m_position.z = 5.0f;
    FighterInputRecord in;
    c.Update(in, &target);
    ASSERT_NE(c.currentSequence, kEnemySequenceNone);  // a new role: a reaction plays at once
    for (int32_t i = 0; i < 10; ++i) c.Update(in, &target);
    EXPECT_EQ(c.currentSequence, kEnemySequenceNone);  // the same role: nothing more
    EXPECT_FALSE(c.IsQueueNonEmpty());
    c.groupRole = 3;
    c.Update(in, &target);
    EXPECT_NE(c.currentSequence, kEnemySequenceNone);
}

TEST(EctlUpdate, BusyAgainstTwoTargetMotionsAndTheBossRecoverTimer) {
    ViewScope scope;
    // Standing neutral with a pending hold is free, unless the target plays motion 158 or 144.
    for (int32_t motion : {158, 144, 157}) {
        BareControl b;
        Fighter target{EnemyRecord(0, kRolePlayer)};
        target.aiMotion.motionId = motion;
        b.fighter.state = 0;
        b.fighter.neutralMode = 4;
        b.control.keepFrames = 5;
        FighterInputRecord in;
        b.control.Update(in, &target);
        EXPECT_EQ(b.control.busy, motion != 157 ? 1 : 0) << motion;
    }
    // A boss entering class 9 gets 120 frames of recovery; an ordinary enemy none.
    for (uint8_t role : {kRoleNamedEnemy, kRoleEnemy}) {
        Fighter f{EnemyRecord(50, role)};
        EnemyControl c{&f};
        c.think = nullptr;
        for (auto& h : c.postureHooks) h = nullptr;
        FighterInputRecord in;
        c.Update(in, nullptr);
        f.posture = 9;
        c.Update(in, nullptr);
        EXPECT_EQ(c.recoverTimer, role == kRoleNamedEnemy ? 120 : 0) << int(role);
    }
    // The think cooldown drops by three a frame in class 0.
    BareControl b;
    b.control.thinkCooldown = 5;
    b.Frame();
    EXPECT_EQ(b.control.thinkCooldown, 2);
}

TEST(EctlUpdate, TheAlertFlagIsRedrawnOnEveryClassChangeAtTheEasyLevelOnly) {
    // Easy: alert on three class changes in four; otherwise never.
    for (uint8_t easy : {1, 0}) {
        BareControl b;
        b.control.easyMode = easy;
        int32_t alerts = 0;
        for (int32_t i = 0; i < 800; ++i) {
            b.fighter.posture = (i & 1) != 0 ? 3 : 0;
            b.Frame();
            alerts += b.control.easyCoin;
        }
        if (easy != 0) {
            EXPECT_GT(alerts, 540) << alerts;
            EXPECT_LT(alerts, 660) << alerts;
        } else {
            EXPECT_EQ(alerts, 0);
        }
    }
}
