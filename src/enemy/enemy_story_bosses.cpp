// The story boss routines.
#include "src/enemy/enemy_story_bosses.h"

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"
#include "src/mission/scenario_state.h"

namespace enemy_story {

namespace {
namespace story_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first numbers sum to 100 before the closing entry, so {15, 38} stands for 15 in 100.
constexpr EnemyWeightedEntry k39List[] = {{10, 67}, {2, 0},  {2, 1},   {3, 2},  {3, 3},  {10, 4},  {10, 14}, {10, 20},
                                          {2, 36},  {3, 37}, {15, 38}, {5, 28}, {5, 29}, {5, 30},  {15, 31}, {0, E}};

uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// Reads the chance in force now, not the saved one, so the cooldown follows the changes the phases
// make to chances.
uint8_t InstalledCooldown(const EnemyControl& c, int32_t which) {
    return uint8_t(EnemyControl::PercentLerp(c.chances[which], 1, c.cooldownCap));
}

// The timed dodge of kind 39 (step 4.2) and the hard variant's dodge answer: 87 for the matching class.
void PushStepAnswer(EnemyControl& c, const EnemySituation& s, uint32_t step) {
    c.ClearQueue();
    // Step 154 matches motion class 2, and step 155 matches class 1. On a match 87 takes the
    // step's place: step 155 against class 1 pushes 87, against class 2 it pushes 155 itself.
    const uint8_t matching = step == 154 ? 2 : 1;
    c.PushSequence(s.targetMotionClass == matching ? 87 : step);
}

}  // namespace story_impl
}  // namespace

// Decides once whether this is the hard variant and keeps the answer in kindScratch[kHard], which
// the think and the heat hook read from then on. A later change of the battle event has no effect
// on this boss.
void InstallKind39(EnemyControl& c) {
    using namespace story_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    const CActionFighterManager* m = GetFighterManager();
    // Without a manager the event counts as 0, so only storyFlag can still select the hard
    // variant.
    const int32_t event = m != nullptr ? m->battleEventIndex : 0;
    const int32_t hard = c.storyFlag != 0 || event == 51 || event == 52 ? 1 : 0;
    c.kindScratch[kHard] = hard;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(0, 223);
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
    c.think = &ThinkKind39;
    // The shifts bind tighter than the ors, so this clears bits 30, 29 and 28.
    c.thinkOffMask &= ~(0x80000000u >> 1 | 0x80000000u >> 2 | 0x80000000u >> 3);
    c.postureHooks[14] = &HookKind39Heat;
    // Both branches write bits 15 and 16, so the result does not depend on what the default
    // installer left there.
    if (c.difficulty > 1 || hard)
        c.behaviourFlags |= (1u << 15) | (1u << 16);
    else
        c.behaviourFlags &= ~((1u << 15) | (1u << 16));
    if (hard) {
        c.fighter->SetSpawnFlag29(1);
        c.aiFlags |= 1u << 29;
    }
    c.attackRange = 2.2f;
    c.engageRange = 3.2f;
    c.closeRange = 1.8f;
    c.behaviourFlags |= 1u << 12;
    // Starts at 1 directly, so the first phase runs with the installed chances.
    c.kindScratch[kPhase] = 1;
    c.kindScratch[kSavedNear] = c.chances[0];
    c.kindScratch[kSavedDefense] = c.chances[2];
    c.kindScratch[kSavedSway] = c.chances[3];
    // With a base of 100, the first charges come when health falls to 89.
    c.kindScratch[kDropBase] = 100;
    c.kindScratch[kDropTaken] = 0;
    c.kindScratch[kHeatFlag] = 0;
    c.kindScratch[kLowDone] = 0;
    c.kindTimers[8] = 600;
    c.weightedList = k39List;
}

// Restarts the drop count from the current health: after an action at 60 %, new charges need 49 %
// or less. Clearing kDropTaken is what allows them again.
int32_t HookKind39Heat(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter == nullptr) return 0;
    if (c.kindScratch[kHard] == 0) enemy_kinds::KindStopAura(*c.fighter, 17, 1);
    c.kindScratch[kDropBase] = enemy_kinds::HealthPercent(*c.fighter);
    c.kindScratch[kDropTaken] = 0;
    c.kindScratch[kHeatFlag] = 0;
    // In phase 5 this marks the low-health action as done, otherwise ThinkKind39 would raise the
    // heat flag again below 25 %.
    if (c.kindScratch[kPhase] == 5) c.kindScratch[kLowDone] = 1;
    return 0;
}

int32_t ThinkKind39(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace story_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    const bool hard = S[kHard] != 0;
    const int32_t h = enemy_kinds::HealthPercent(*c.fighter);

    // 1. Motion speed.
    float speed = 1.0f;
    // The normal variant slows as it loses health: 1.25 at 100 %, 1.0 at 50 %, close to 0.75 near
    // zero. The hard variant stays at 1.25. Other postures keep 1.0.
    if (s.posture == 2 || s.posture == 3) speed = hard ? 1.25f : 0.75f + 0.005f * float(h);
    c.fighter->aiMotion.speedFactor = speed;
    // The speed must be written before this return, since posture 3 uses it too.
    if (s.posture == 3) return 0;

    // 2. The heat press.
    if (hard) {
        // For the hard variant the flag is good only while the target remains in state 20. The
        // normal variant keeps it until the heat hook clears it.
        if (!s.targetState20) S[kHeatFlag] = 0;
        if (S[kHeatFlag] != 0 && TimerStopped(c, 7) && c.HasHeatCandidate()) {
            c.ClearQueue();
            if (c.randomA.Next() & 1) {
                c.PushSequence(171);
                // Adds to what is left on timer 8 instead of replacing it, so the next 64 from the
                // stance is put off by a further 600.
                c.kindTimers[8] += 600;
            } else {
                enemy_kinds::PushPick(c, nullptr);
            }
            return 2;
        }
    } else if (S[kHeatFlag] != 0 && c.HasHeatCandidate()) {
        c.ClearQueue();
        c.PushSequence(171);
        return 2;
    }

    // 3. Stance.
    if (s.posture == 1) {
        if (hard) {
            if (c.IsSequencePending(64) || c.IsSequencePending(157)) return 2;
            // The count stops at 60, and the press needs at least 31, so there is a window of 30
            // thinks in each stance. A press or a change of posture resets the count.
            if (S[kStance] < 60) {
                ++S[kStance];
                if (s.targetPosture == 3 && S[kStance] >= 31 && c.attackCooldown == 0 && c.RollChance(s.chanceNear)) {
                    c.attackCooldown = InstalledCooldown(c, 0);
                    c.ClearQueue();
                    c.fighter->attributeFlags |= 1u << 18;
                    c.PushSequence(118);
                    // 64 has its own long lock of 1200. While that runs, 157 follows the 118
                    // instead.
                    if (!TimerStopped(c, 8)) {
                        c.PushSequence(157);
                    } else {
                        c.PushSequence(64);
                        c.kindTimers[8] = 1200;
                    }
                    S[kStance] = 0;
                    S[kPickPending] = 1;
                    return 2;
                }
            }
        } else if (s.targetMotionClass != 0 && TimerStopped(c, 5)) {
            c.ClearQueue();
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }

    // 4. Any other posture.
    S[kStance] = 0;
    // Bit 18 is set with the stance press above and must survive while that pick is still being
    // played. It is dropped once nothing is pending or the boss is idle.
    if (!(S[kPickPending] != 0 && !c.IsIdle())) c.fighter->attributeFlags &= ~(1u << 18);
    if (s.posture == 2) {
        if (s.motion == 5747 && !s.targetHelpless && InRange(s, kRangeAttack) && c.attackCooldown == 0 &&
            c.RollChance(s.chanceNear)) {
            c.attackCooldown = InstalledCooldown(c, 0);
            // Writes the button straight into the input record, bypassing the sequence queue.
            in.held = kEnemyButtonHeavy;
            return 1;
        }
        c.urgeTimer = 120;
        return 2;
    }
    if (s.targetMotionClass != 0 && TimerStopped(c, 5) && c.IsInFrontOfTarget(s) && EnemyControl::IsTargetClose(s)) {
        // If neither 154 nor 155 comes back, timer 5 is left as it was and the think goes on, so
        // the dodge can be tried again on the next one.
        const uint32_t step = c.PickStepByBearing(s, 1);
        if (step == 154 || step == 155) {
            PushStepAnswer(c, s, step);
            c.kindTimers[5] = 30;
            return 2;
        }
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    if (c.fighter->IsNeutralMode5() != 0 && InRange(s, kRange1_4)) {
        c.ClearQueue();
        return 2;
    }
    if (s.targetState20 && S[kHeatFlag] == 0) {
        c.ClearQueue();
        S[kHeatFlag] = 1;
        c.kindTimers[1] = 120;
        // Delays the hard variant's press by 90. The normal variant does not look at this timer
        // and may press on the next think.
        c.kindTimers[7] = 90;
        return 2;
    }

    // 6. Phases.
    int32_t& phase = S[kPhase];
    if (phase == 1 && h < 70 && S[kHeatFlag] == 0) {
        phase = 2;
        return 1;
    }
    if (phase == 2) {
        if (!hard) {
            c.chances[0] = uint8_t(S[kSavedNear]);
            c.chances[2] = uint8_t(S[kSavedDefense]);
            c.chances[3] = uint8_t(S[kSavedSway]);
        }
        // There is no return here, so the following test already sees phase 3: at 45 % health,
        // phases 2, 3 and 4 are passed in a single think.
        phase = 3;
    }
    if (phase == 3 && h < 50 && S[kHeatFlag] == 0) {
        phase = 4;
        return 1;
    }
    if (phase == 4) {
        if (!hard) {
            // Integer halves of the saved chances: 35 becomes 17. The hard variant skips this and
            // keeps its chances.
            c.chances[0] = uint8_t(S[kSavedNear] / 2);
            c.chances[2] = uint8_t(S[kSavedDefense] / 2);
            c.chances[3] = uint8_t(S[kSavedSway] / 2);
        }
        CScenarioState::SetNamedFlag(kStoryFlag39, 1);
        phase = 5;
    }
    if (phase == 5) {
        // Raised again on each visit below 25 % until the heat hook has set kLowDone.
        if (h < 25 && S[kLowDone] == 0) S[kHeatFlag] = 1;
    } else if (phase != 1 && phase != 3) {
        c.chances[0] = Cap99(4 * S[kSavedNear]);
        c.chances[2] = Cap99(S[kSavedDefense] * 3 / 2);
        c.chances[3] = Cap99(S[kSavedSway] * 3 / 2);
        CScenarioState::SetNamedFlag(kStoryFlag39, 0);
        phase = 1;
    }

    // 7. Charges, once per drop of ten points below the base.
    if (S[kDropTaken] == 0 && h < S[kDropBase] - 10) {
        // Stays set until a heat action plays, so losing more health does not refill the charges
        // before then.
        S[kDropTaken] = 1;
        if (phase == 1 || phase == 3) {
            S[kCharges] = phase == 1 ? 3 : 2;
            if (!hard) enemy_kinds::KindStartAura(*c.fighter, 17, 1);
        } else {
            S[kCharges] = 0;
        }
    }

    // 8. Normal variant: spend the charges.
    bool skipToCounters = false;
    if (!hard && !s.targetState20 && !s.targetMotionFlag17 && s.targetPosture != 1 && S[kCharges] > 0 &&
        s.posture == 0) {
        if (InRange(s, kRangeAttack)) {
            c.ClearQueue();
            c.PushSequence(64);
            // Spending the last charge raises the heat flag, which lets the press near the top of
            // this function follow on a later think. Phase 1 thus gives three 64s before it, phase
            // 3 two.
            if (--S[kCharges] == 0) S[kHeatFlag] = 1;
            c.kindTimers[1] = 60;
            return 2;
        }
        // Out of range, the boss queues an approach and keeps the charge. With the queue filled,
        // the counters and the urge below are passed over.
        c.PushSequence(121);
        skipToCounters = true;
    }
    // 9. Hard variant: the dodge.
    if (!skipToCounters && hard && (c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) && c.swayCooldown == 0 &&
        c.RollChance(s.chanceSway)) {
        // The cooldown is charged before the step is known, so a dodge that finds no step still
        // uses it up.
        c.swayCooldown = InstalledCooldown(c, 3);
        const uint32_t step = c.PickStepByBearing(s, 1);
        if (step == 154 || step == 155) {
            PushStepAnswer(c, s, step);
            return 2;
        }
    }
    // 10. Counters.
    if (!c.IsQueueNonEmpty() && s.targetMotionFlag17) {
        int32_t& t3 = c.kindTimers[3];
        int32_t& t6 = c.kindTimers[6];
        // In phase 5 the normal variant counters only with 97. While timer 6 runs there is no
        // falling back to 67 or 131.
        if (!hard && phase == 5) {
            if (s.posture == 0 && t6 < 0) {
                c.PushSequence(97);
                t6 = 600;
                return 2;
            }
        } else if (t3 < 0) {
            c.ClearQueue();
            if (InRange(s, kRange3_2)) {
                c.PushSequence(67);
                t3 = 600;
            } else {
                c.PushSequence(131);
                // An approach locks the counter for only 60 against 600 for the 67, so the boss
                // can strike soon after closing the distance.
                t3 = 60;
            }
            return 2;
        } else if (hard && s.posture == 0 && t6 < 0) {
            // Reached only while timer 3 is still running, as a second answer of the hard variant
            // with its own lock of 1800.
            c.PushSequence(91);
            t6 = 1800;
            return 2;
        }
    }
    // 11. Urge.
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        // At difficulty 0 the normal variant leaves urgeRepeat at the value it already had.
        if (s.difficulty >= 1 || hard) c.urgeRepeat = 0;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// Uses the kind number as the index, so the table needs at least 45 entries. There is no bounds
// check, and the other slots are left alone.
void RegisterStoryBossInstallers(EnemyInstallFn* table) {
    table[39] = &InstallKind39;
    table[41] = &InstallKind41;
    table[42] = &InstallKind42;
    table[44] = &InstallKind44;
}

}  // namespace enemy_story
