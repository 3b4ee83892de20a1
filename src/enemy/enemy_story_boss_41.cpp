// Story boss kind 41: a guard-and-charge fighter whose guard stands (its hooks) lead to two heat actions.
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_story_bosses.h"
#include "src/fighter/enemy.h"

namespace enemy_story {

namespace {
namespace boss41_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
// End marker that closes both weighted lists below.
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first number is the weight, the second the sequence. The weights add up to 100, so 39 comes
// up in 30 of 100 picks; keep the sum in mind when changing an entry.
constexpr EnemyWeightedEntry kFirst[] = {{5, 0},  {5, 1},  {25, 2}, {15, 12}, {5, 36},
                                         {5, 37}, {5, 38}, {30, 39}, {5, 64}, {0, E}};
constexpr EnemyWeightedEntry kWait[] = {{50, 39}, {30, 30}, {20, 64}, {0, E}};

uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// Clears the three power marks but neither stops the aura nor restores the chances: phase 5 stops
// the aura and phase 0 brings the chances back. It needs a fighter.
void PowerOff(EnemyControl& c) {
    c.fighter->attributeFlags &= ~(1u << 18);
    c.fighter->SetSpawnFlag29(0);
    c.aiFlags &= ~(1u << 29);
}

}  // namespace boss41_impl
}  // namespace

void InstallKind41(EnemyControl& c) {
    using namespace boss41_impl;
    EnemyControl::InstallDefault(c);
    // Without a fighter the control keeps the default think and hooks, since everything below
    // works on the fighter.
    if (c.fighter == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(0, 231);
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 6 : 12;
    }
    c.think = &ThinkKind41;
    // Class n has the bit 0x80000000 >> n, so this clears the bits of classes 1, 2 and 13.
    c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 2) | (0x80000000u >> 13));
    c.postureHooks[3] = &HookKind41Attack;
    c.postureHooks[5] = &HookKind41Grabbed;
    c.postureHooks[12] = &HookKind41Guard;
    c.postureHooks[14] = &HookKind41Heat;
    c.attackRange = 1.8f;
    c.engageRange = 2.8f;
    c.closeRange = 1.8f;
    c.behaviourFlags |= 1u << 12;
    c.weightedList = kFirst;
    c.kindScratch[kPhase] = 0;
    c.kindScratch[5] = 100;
    c.kindScratch[7] = 0;
    c.fighter->attributeFlags |= 1u << 9;
    // Phases 0 and 3 calculate from these copies, so the doubling does not build up from one power
    // phase to the next.
    c.kindScratch[kSavedNear] = c.chances[0];
    c.kindScratch[kSavedDefense] = c.chances[2];
    c.kindScratch[kSavedSway] = c.chances[3];
    enemy_kinds::OfferHeatAction(c, 5160);
    c.kindTimers[6] = 600;
}

int32_t HookKind41Attack(EnemyControl& c, const EnemySituation& s) {
    if (c.fighter == nullptr) return 0;
    // This is the normal way out of phase 4: past time 80 of motion 6148 the aura stops, and phase
    // 5 does the remaining cleanup.
    if (s.motion == 6148 && c.fighter->aiMotion.motionTime > 80.0f) {
        c.fighter->attributeFlags &= ~(1u << 18);
        enemy_kinds::KindStopAura(*c.fighter, 22, 0);
        // The hook writes the phase directly, and ThinkKind41 picks it up when it next reaches its
        // switch.
        c.kindScratch[kPhase] = 5;
    } else if (s.motion >= 6139 && s.motion <= 6148 && !enemy_kinds::TimerStopped(c, 2) && !enemy_kinds::InRange(s, kRangeAttack) &&
               s.targetPosture != 6) {
        c.fighter->attributeFlags &= ~(1u << 18);
        c.ClearQueue();
    }
    return 0;
}

int32_t HookKind41Grabbed(EnemyControl& c, const EnemySituation& s) {
    if (s.motion == 6425 && s.targetMotion == 6428 && c.IsHeatCandidate(5160)) c.PushSequence(171);
    return 0;
}

int32_t HookKind41Guard(EnemyControl& c, const EnemySituation& s) {
    if (s.target != nullptr && (s.motion == 6429 || s.motion == 6431)) {
        // The flag is a mark, not a count: however often the hook sets it before the next think,
        // that think adds one guard.
        c.kindScratch[kHookFlag41] = 1;
        // Sequence 95 is queued again whenever the queue is empty, which holds the guard until
        // timer 7 stops.
        if (!enemy_kinds::TimerStopped(c, 7) && !c.IsQueueNonEmpty()) c.PushSequence(95);
    }
    return 0;
}

int32_t HookKind41Heat(EnemyControl& c, const EnemySituation& /*s*/) {
    // Value 2 tells ThinkKind41 that 6260 has played; it then ends the power state and offers 5160
    // again.
    if (c.GetPlayingHeatArchive() == 6260) {
        c.kindScratch[kLowDone] = 1;
        c.kindScratch[kHookFlag41] = 2;
    }
    return 0;
}

int32_t ThinkKind41(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace boss41_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    // 1. The flag its hooks set.
    if (S[kHookFlag41] == 1) {
        S[kHookFlag41] = 0;
        S[kGuards41] += 1;
        // The first guard only switches the power off; the second opens the heat phase with 6260.
        if (S[kGuards41] == 1) {
            PowerOff(c);
        } else {
            S[kHeatPhase41] = 1;
            enemy_kinds::OfferHeatAction(c, 6260);
        }
    } else if (S[kHookFlag41] == 2) {
        PowerOff(c);
        self.attributeFlags &= ~(1u << 9);
        enemy_kinds::OfferHeatAction(c, 5160);
    }
    // 2. Low on health: stand guarding.
    if (self.GetHealth() < 50 && S[kGuards41] <= 1) {
        self.attributeFlags |= 1u << 18;
        self.SetSpawnFlag29(1);
        c.aiFlags |= 1u << 29;
        if (s.posture != 0) return 1;
        enemy_kinds::KindStopAura(self, 22, 0);
        c.ClearQueue();
        c.PushSequence(95);
        S[kPhase] = 0;
        c.kindTimers[7] = S[kGuards41] != 0 ? 180 : 300;
        return 2;
    }
    // 3, 4.
    if (s.posture == 12) return 0;
    // Once this is set, no later step is reached: each think offers 6260 and waits for motion 5757
    // before it queues 171.
    if (S[kHeatPhase41] == 1) {
        enemy_kinds::OfferHeatAction(c, 6260);
        if (s.motion == 5757 && c.IsHeatCandidate(6260)) {
            c.PushSequenceUnique(171);
            return 2;
        }
        return 1;
    }
    // 5. The brawler steps.
    if (s.posture == 1) {
        if (c.IsSequencePending(39) || c.IsSequencePending(30)) return 2;
        int32_t& frames = S[12];
        if (frames < 60) {
            ++frames;
            // The attack can start at counts 31 to 60. After that the counter rests at 60, and it
            // returns to 0 when the posture is left or the attack is made.
            if (frames > 30 && s.targetPosture == 3 && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
                c.ClearQueue();
                self.attributeFlags |= 1u << 18;
                c.PushSequence(118);
                c.PushSequence(39);
                frames = 0;
                return 2;
            }
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Each think that gets this far drops bit 18, so phase 4 has to set it again with every attack
    // it queues.
    self.attributeFlags &= ~(1u << 18);
    S[12] = 0;
    if (s.posture == 2) return enemy_kinds::QuickstepFollowUp(c, s, in);
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (self.IsNeutralMode5() != 0) {
        if (InRange(s, kRange2_6) && TimerStopped(c, 4)) {
            if (c.RollChance(s.chanceNear)) {
                c.keepFrames = 0;
                c.PushSequence(122);
            }
            // The timer starts whether or not the roll succeeds, so a lost roll is not repeated on
            // the next think.
            c.kindTimers[4] = 60;
        } else if (InRange(s, kRange1_4)) {
            c.ClearQueue();
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (c.waitTimer != 0 && c.IsIdle()) {
        if (!InRange(s, kRangeAttack)) {
            c.PushSequence(131);
        } else if (c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
            enemy_kinds::PushPick(c, kWait);
        }
        return 2;
    }
    if (enemy_kinds::DodgeByBearing(c, s) == 2) return 2;
    if (!s.targetHelpless && !InRange(s, kRange3_2) && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
        c.ClearQueue();
        c.PushSequenceUnique(121);
        return 2;
    }
    // A reference into the work values: assigning phase below changes what the next think and the
    // hooks see.
    int32_t& phase = S[kPhase];
    if (s.targetMotionFlag17) {
        int32_t& t3 = c.kindTimers[3];
        // This timer counts as stopped only below 0. While it is not, a raised flag winds it up to
        // 300 again, so one long stretch of the flag gets a single answer. The 131 branch leaves
        // the timer alone and may repeat until the target is within 2.2.
        if (t3 < 0) {
            if (InRange(s, kRange2_2)) {
                c.ClearQueue();
                if (c.RollChance(s.chanceNear))
                    c.PushSequence(67);
                else if (phase == 1)
                    c.PushSequence(97);
                t3 = 300;
                return 2;
            }
            if (InRange(s, kRange2_6)) {
                c.PushSequence(131);
                return 2;
            }
        } else {
            t3 = 300;
        }
    }
    // 6. Phases.
    const int32_t h = enemy_kinds::HealthPercent(self);
    switch (phase) {
        case 0:
            S[5] = h;
            // The allowed loss is an eighth of the health at entry, rounded down: from 100 it is
            // 12, so phase 3 starts at 87; from 50 it is 6, and it starts at 43.
            S[6] = S[5] / 8;
            c.chances[0] = uint8_t(S[kSavedNear]);
            c.chances[2] = uint8_t(S[kSavedDefense]);
            c.chances[3] = uint8_t(S[kSavedSway]);
            phase = 1;
            break;
        case 1:
            if (s.targetState20 && InRange(s, kRangeAttack)) {
                enemy_kinds::PushPick(c, nullptr);
                S[kPickPending] = 1;
                return 2;
            }
            if (h < S[5] - S[6]) phase = 3;
            break;
        case 3:
            if (s.posture != 0) break;
            c.chances[0] = Cap99(2 * S[kSavedNear]);
            c.chances[2] = Cap99(2 * S[kSavedDefense]);
            c.chances[3] = Cap99(2 * S[kSavedSway]);
            enemy_kinds::KindStartAura(self, 22, 0);
            self.SetSpawnFlag29(1);
            c.aiFlags |= 1u << 29;
            phase = 4;
            c.kindTimers[2] = 1200;
            break;
        case 4:
            // S[7] splits the phase in two. At 0 it waits for an opening or the end of timer 2 and
            // queues 73; at 1 it closes in until sequence 27 can be queued within attack range,
            // then goes back to 0.
            if (S[7] == 1) {
                if (!InRange(s, kRangeAttack)) {
                    if (InRange(s, kRangeEngage)) {
                        c.PushSequenceUnique(131);
                    } else {
                        c.PushSequence(120);
                        c.PushSequenceUnique(157);
                    }
                    return 2;
                }
                if (c.IsIdle() && !s.targetMotionFlag17) {
                    S[7] = 0;
                    self.attributeFlags |= 1u << 18;
                    c.PushSequence(27);
                }
                return 2;
            }
            if (s.targetState20 || s.targetMotionFlag17 || TimerStopped(c, 2)) {
                c.ClearQueue();
                c.PushSequence(73);
                self.attributeFlags |= 1u << 18;
                S[7] = 1;
                return 2;
            }
            break;
        case 5:
            if (s.posture != 0) break;
            enemy_kinds::KindStopAura(self, 22, 0);
            PowerOff(c);
            phase = 0;
            break;
        default:
            phase = 0;
            break;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeEngage)) {
        c.urgeTimer = 120;
        // Difficulty 0 gives 45, 1 gives 30, 2 gives 15 and 3 gives 0. From 4 on the result is
        // negative, and without the clamp -15 would become 241 in the 8-bit field.
        const int32_t r = 45 - 15 * int32_t(s.difficulty);
        c.urgeRepeat = uint8_t(r < 0 ? 0 : r);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_story
