// Duel kind 158, the IF7 gunman: it waits for its target to go down, then (once the side mode allows it) starts
// its armed phase with the gun or its second weapon.
#include "src/enemy/enemy_duels.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"
#include "src/minigame/if7_mode.h"

namespace enemy_duel {

namespace {
namespace gunman_impl {

using enemy_kinds::InRange;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// Each entry is a weight and a sequence id, closed by the zero-weight entry. The weights add up to
// 100 in all three lists, here 40 + 60, so they read as percentages.
constexpr EnemyWeightedEntry kGun[] = {{40, 78}, {60, 79}, {0, E}};
constexpr EnemyWeightedEntry kArmed[] = {{5, 0},  {5, 1},  {10, 2},  {20, 3}, {5, 10},
                                         {10, 11}, {25, 12}, {10, 61}, {10, 64}, {0, E}};
constexpr EnemyWeightedEntry kClose[] = {{5, 0}, {5, 1}, {30, 2}, {30, 71}, {30, 78}, {0, E}};

constexpr int32_t kArmedPhase = 2;  // S2: 0 waiting, 1 the target went down, 2 armed

}  // namespace gunman_impl
}  // namespace

void InstallDuel158(EnemyControl& c) {
    // Has to come first, since the settings below replace its defaults. Without a fighter only
    // those defaults remain.
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(25, 269);
        e->SetMovesetForHeld(23, 268);
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 5 : 10;
    }
    c.think = &ThinkDuel158;
    c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 2));
    c.attackRange = 2.6f;
    c.engageRange = 3.6f;
    c.closeRange = 1.8f;
    c.postureHooks[3] = &HookDuel158Attack;
    c.kindScratch[kPhase] = 0;
    c.kindScratch[gunman_impl::kArmedPhase] = 0;
}

int32_t HookDuel158Attack(EnemyControl& c, const EnemySituation& s) {
    // The byte lengthens the wait in steps of 120: 0 gives 120, 2 gives 360.
    if (s.motion == 5474 || s.motion == 5477) c.kindTimers[0] = 120 * (1 + c.kindScratch[kPostureByte158]);
    return 0;
}

int32_t ThinkDuel158(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace gunman_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    IF7Mode* mode = GetLiveIF7Mode();
    // Acts once per fight, because the phase leaves 0 here. If permission is already given, the
    // next test arms the enemy in the same call.
    if (S[kArmedPhase] == 0 && s.targetPosture == 8) {
        IF7PlayDownEffect(mode);
        S[kArmedPhase] = 1;
    }
    if (S[kArmedPhase] == 1 && IF7GetPermission(mode) != 0) {
        IF7ReportSlot(mode, c.fighter->GetSlot());
        S[kArmedPhase] = 2;
        c.kindTimers[4] = 600;
        if (c.GetHeldKind() == 25) {
            c.attackRange = 17.0f;
            c.engageRange = 18.0f;
            c.closeRange = 1.8f;
            c.weightedList = kGun;
            // The gun only adds bit 22 to the flags already set, whereas the other weapon replaces
            // the whole word.
            c.behaviourFlags |= 1u << 22;
            c.thinkOffMask &= ~(0x80000000u >> 12);
        } else {
            c.attackRange = 2.6f;
            c.engageRange = 3.6f;
            c.closeRange = 1.8f;
            c.weightedList = kArmed;
            // Contains bit 22 as well. Bits 0x80000000 and 0x40000000 together make SwayMask(0)
            // empty, and 0x1000 makes Steer use state 1 in place of 2 outside mode 2.
            c.behaviourFlags = 0xF0401002u;
            S[kPhase] = 2;
        }
    }
    // The eager flag: the near chance against 6,000, four times as likely when the target holds something.
    const int32_t near = GetFighterHeldKind(*s.target) != 0 ? 4 * int32_t(s.chanceNear) : int32_t(s.chanceNear);
    // Rolled once per call and shared by the tests below, in every phase. A near chance of 500
    // gives 1 in 12, or 2000 in 6000, 1 in 3, against a target holding something.
    const bool eager = int32_t(c.randomA.Next() % 6000) < near;
    if (s.targetMotionFlag17) {
        if (InRange(s, kRange2_2)) {
            if (eager) {
                c.PushSequence(67);
                c.kindTimers[2] = 300;
                return 2;
            }
        } else {
            c.PushSequenceUnique(131);
            c.kindTimers[1] = 120;
            return 2;
        }
    }
    if (eager && InRange(s, kRangeAttack)) {
        c.PushSequence((c.randomA.Next() & 1) ? 64 : 61);
        return 2;
    }
    // The sway chance is rolled last, so no roll is made while timer 3 runs or the target is not
    // open.
    if (c.IsTargetOpenAhead(s) && TimerStopped(c, 3) && c.RollChance(s.chanceSway)) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        // Only the two side steps are turned into sequences; any other answer falls through to the
        // range tests without starting the timer.
        if (step == 154 || step == 155) {
            c.PushSequence(step == 154 ? 70 : 71);
            c.kindTimers[3] = 600;
            return 2;
        }
    }
    if (InRange(s, kRange3_6)) {
        if (s.targetPosture == 3) {
            const uint32_t step = c.PickStepDirection();
            // 67 stands in when no step direction is found, so a target in posture 3 at this range
            // always gets an answer.
            c.PushSequence(step != kEnemySequenceNone ? step : 67);
            return 2;
        }
        if (InRange(s, kRange3_2)) {
            c.weightedList = kClose;
            c.urgeTimer = 300;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Beyond that range an idle enemy holds guard and waits for the eager roll; a busy one is left
    // to the default think.
    if (c.IsIdle()) {
        in.held |= kEnemyButtonGuard;
        if (eager) c.PushSequence(174);
        return 1;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_duel
