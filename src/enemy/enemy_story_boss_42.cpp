// Story boss kind 42: a cycle of a calm phase and two power phases (auras 20 and 19), a heat action of its own
// at 20 % and the heat-action presses of its power phases.
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_story_bosses.h"
#include "src/fighter/enemy.h"

namespace enemy_story {

namespace {
namespace boss42_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
// Closes the weighted list below. The entry carrying it must stay last, since the list is handed
// over as a bare pointer with no length.
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first numbers add up to 100, so each can be read as a percentage: {20, 29} has 20 in 100.
// Keep that sum when changing an entry if the others are to keep their share.
constexpr EnemyWeightedEntry kFirst[] = {{5, 0},  {5, 1},  {10, 2}, {5, 15}, {5, 16},  {10, 17}, {1, 10},
                                         {2, 11}, {2, 12}, {15, 13}, {5, 28}, {20, 29}, {15, 67}, {0, E}};

// Clamps before narrowing to uint8_t. A saved chance of 60 doubled gives 120 and becomes 99.
// Without the clamp, a result above 255 would wrap around to a small chance.
uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }
bool Bit5(const EnemyControl& c) { return (c.behaviourFlags & (1u << 5)) != 0; }

// Turns the bearing step into a sequence: 154 gives 17, 155 gives 2. For other steps, urge
// decides: with it 61 is pushed, without it the queue is left empty, so a caller passing false has
// to check the queue before it ends its think.
void StepAnswer(EnemyControl& c, const EnemySituation& s, int32_t lockFrames, bool urge) {
    // The lock starts before the step is known, so an answer that finds no usable step still costs
    // the full wait.
    c.kindTimers[4] = lockFrames;
    const uint32_t step = c.PickStepByBearing(s, 0);
    c.ClearQueue();
    if (step == 154 || step == 155) {
        c.PushSequence(step == 154 ? 17 : 2);
        if (urge) c.urgeTimer = 300;
    } else if (urge) {
        c.PushSequence(61);
    }
}

}  // namespace boss42_impl
}  // namespace

// Runs the default installer first and then overwrites parts of its result, so the order matters.
// Without a fighter only the defaults remain, and ThinkKind42 is not hooked up.
void InstallKind42(EnemyControl& c) {
    using namespace boss42_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    c.think = &ThinkKind42;
    // Masks count from the top bit here: 0x80000000 >> 1 is bit 30, and clearing it leaves the
    // other bits of the mask as the default installer set them.
    c.thinkOffMask &= ~(0x80000000u >> 1);
    c.postureHooks[4] = &HookKind42Hold;
    c.postureHooks[6] = &HookKind42Hit;
    c.postureHooks[8] = &HookKind42Down;
    c.postureHooks[10] = &HookKind42Held;
    c.postureHooks[14] = &HookKind42Heat;
    c.attackRange = 2.2f;
    c.engageRange = 3.2f;
    c.closeRange = 1.8f;
    c.behaviourFlags |= (1u << 12) | (1u << 15);
    if (Enemy* e = c.GetEnemy()) {
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 6 : 12;
    }
    c.weightedList = kFirst;
    // Phase 0 has no case of its own in ThinkKind42. The first think that reaches the switch takes
    // the default branch, which sets up the calm phase and moves on to 1.
    c.kindScratch[kPhase] = 0;
    c.kindScratch[kPhaseBase42] = 100;
    c.kindScratch[kAttacks42] = 0;
    // The phases restore the chances from here, so the installer keeps them (as kinds 39 and 41 do).
    c.kindScratch[kSavedNear] = c.chances[0];
    // The saved values have to be read after InstallDefault and before a phase raises the chances,
    // because the phases compute from them and the calm phase copies them back.
    c.kindScratch[kSavedFar42] = c.chances[1];
    c.kindScratch[kSavedDefense42] = c.chances[2];
    c.kindScratch[kSavedSway42] = c.chances[3];
    enemy_kinds::ClearHeatOffers(c);
}

// Squares a lerped chance to get the roll interval, with 5 as the floor: a lerp of 3 is raised to
// 5 and gives 25, while 12 gives 144.
int32_t HookKind42Hold(EnemyControl& c, const EnemySituation& s) {
    int32_t b = EnemyControl::PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (c.RollEvery(b * b, 1, 1)) {
        c.ClearQueue();
        // 5150 is the action phase 7 offers, so 171 is chosen here only while that offer has
        // become a candidate. With behaviour bit 5 set, the answer is 168 in each case.
        c.PushSequence(!boss42_impl::Bit5(c) && c.IsHeatCandidate(5150) ? 171 : 168);
    }
    return 0;
}

// Makes the same offer below 20 % as ThinkKind42, so a hit can start it from this posture too. The
// offered mark makes the next think go on with this offer instead of opening a second one. The
// usual hit handling follows either way.
int32_t HookKind42Hit(EnemyControl& c, const EnemySituation& s) {
    int32_t* S = c.kindScratch;
    if (!boss42_impl::Bit5(c) && c.fighter != nullptr && S[kHeatPlayed42] == 0 && S[kHeatOffered42] == 0 &&
        enemy_kinds::HealthPercent(*c.fighter) < 20) {
        S[kHeatOffered42] = 1;
        enemy_kinds::OfferHeatAction(c, 6290);
    }
    return EnemyControl::HandleClass6(c, s);
}

int32_t HookKind42Down(EnemyControl& c, const EnemySituation& s) {
    int32_t& phase = c.kindScratch[kPhase];
    // Being downed breaks a running power phase. The next think that reaches the switch then stops
    // both auras and restores the chances. The short set-up phases, such as 3 and 7, are kept and
    // carry on later.
    if (phase == 4 || phase == 8) phase = 0;
    return EnemyControl::HookDownDefault(c, s);
}

int32_t HookKind42Held(EnemyControl& c, const EnemySituation& /*s*/) {
    const int32_t phase = c.kindScratch[kPhase];
    if (phase == 4 || phase == 8) {
        c.ClearQueue();
        c.PushSequence(173);
    }
    return 0;
}

// A heat action restarts the cycle from the calm phase, whichever archive is playing. Only 6290 is
// also marked as played, which stops ThinkKind42 and the hit hook from offering it again.
int32_t HookKind42Heat(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.GetPlayingHeatArchive() == 6290) {
        c.kindScratch[kHeatPlayed42] = 1;
        c.kindScratch[kHeatOffered42] = 0;
    }
    c.kindScratch[kPhase] = 0;
    return 0;
}

// Works from the most urgent matter down: own heat action, stance, neutral mode, waits, pick gate,
// attacking target, phase, urge. An early return hides what follows, so moving a block changes
// which behaviour wins. Cases that break out of the switch still get the urge test and the default
// think.
int32_t ThinkKind42(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace boss42_impl;
    // The code below reads s.target and the fighter without further checks, so this test has to
    // stay first.
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    const int32_t h = enemy_kinds::HealthPercent(self);
    const bool bit5 = Bit5(c);

    // 1. Its own heat action below 20 %.
    if (!bit5) {
        if (S[kHeatPlayed42] == 0 && S[kHeatOffered42] == 0 && h < 20) {
            S[kHeatOffered42] = 1;
            enemy_kinds::OfferHeatAction(c, 6290);
        }
        // While the offer stands, both ways out return, so none of the stance, phase or counter
        // code runs until HookKind42Heat clears the mark. The offer is renewed on each think until
        // it becomes a candidate.
        if (S[kHeatOffered42] == 1) {
            if (c.IsHeatCandidate(6290)) {
                c.PushSequenceUnique(171);
                return 2;
            }
            enemy_kinds::OfferHeatAction(c, 6290);
            return 1;
        }
    }
    // 2. Stance, running, waits.
    if (s.posture == 1) {
        if (enemy_kinds::StanceCounter(c, s, 83, 30, 60, false, 11) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Leaving the stance clears the slot whose number goes to StanceCounter above, so the next
    // stance counts from zero.
    S[11] = 0;
    if (self.IsNeutralMode5() != 0) {
        if (InRange(s, kRange3_6) && !s.targetMotionFlag17 && TimerStopped(c, 5)) {
            if (c.RollChance(s.chanceNear)) {
                c.keepFrames = 0;
                c.PushSequence(124);
            } else {
                c.ClearQueue();
                c.PushSequenceUnique(157);
            }
            S[kPickPending] = 1;
            // Set for both outcomes of the roll, so a failed roll also waits 300 before the next
            // try.
            c.kindTimers[5] = 300;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // A waiting, idle boss closes in when out of attack range and otherwise rolls for a pick. A
    // failed roll also returns, so the phases do not advance during the wait.
    if (c.waitTimer != 0 && c.IsIdle()) {
        if (!InRange(s, kRangeAttack))
            c.PushSequence(131);
        else if (c.RollChance(s.chanceNear))
            enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    // A reference into the scratch array: assigning to phase in the switch is what stores the new
    // phase for the next think.
    int32_t& phase = S[kPhase];

    // 3. An attacking target.
    if (s.targetMotionFlag17) {
        // Counts one attack per power phase: 0 becomes 1 under aura 20, and 2 becomes 3 under aura
        // 19. The odd values stay put, so a long attack seen over many thinks is counted once.
        if (S[kAttacks42] == 0 || S[kAttacks42] == 2) S[kAttacks42] += 1;
        int32_t& t3 = c.kindTimers[3];
        // Counters need timer 3 below zero. While it is not, an attacking target sets it back to
        // 300, so steady attacks hold the counters off.
        if (t3 < 0) {
            if (phase == 1 && TimerStopped(c, 7)) {
                c.PushSequence(97);
                t3 = 300;
                c.kindTimers[7] = 1200;
                return 2;
            }
            if (InRange(s, kRange2_2)) {
                c.ClearQueue();
                // The roll decides only whether something is pushed. The queue is already cleared,
                // and timer 3 restarts even when the roll fails. 171 answers with the 6130 offer
                // made in phase 3.
                if (c.RollChance(s.chanceNear)) c.PushSequence(!bit5 && c.IsHeatCandidate(6130) ? 171 : 67);
                t3 = 300;
                return 2;
            }
            if (InRange(s, kRange2_6)) {
                c.PushSequenceUnique(131);
                return 2;
            }
        } else {
            t3 = 300;
        }
    }

    // 4. Phases.
    const bool p0 = s.posture == 0;
    // The path is 1, 2, then 3 and 4 under aura 20, 6, 7 and 8 under aura 19, 10, and back to 3.
    // Phase 2 may jump straight to 7. Phase 0 returns to the calm phase.
    switch (phase) {
        case 1:
            // With a base of 80 and a drop of 10, health 70 stays in the calm phase and 69 ends
            // it.
            if (h < S[kPhaseBase42] - S[kPhaseDrop42]) {
                phase = 2;
                return 1;
            }
            if (c.IsTargetOpenAhead(s) && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
                StepAnswer(c, s, 900, false);
                if (c.IsQueueNonEmpty()) return 2;
            }
            break;
        case 2:
            // Health picks the entry point: 50 starts with aura 20, 49 goes directly to aura 19.
            // This test is made only here. Later changes between the auras follow the target's
            // attacks.
            if (h > 49) {
                enemy_kinds::KindStartAura(self, 20, 0);
                c.aiFlags |= 1u << 29;
                phase = 3;
            } else {
                enemy_kinds::KindStartAura(self, 19, 0);
                self.SetSpawnFlag29(1);
                phase = 7;
            }
            break;
        case 3:
            if (!p0) break;
            // Doubles the saved chance, not the current one, so repeated rounds do not build up: a
            // saved 40 gives 80 each time.
            c.chances[0] = Cap99(2 * S[kSavedNear]);
            c.chances[3] = Cap99(2 * S[kSavedSway42]);
            if (!bit5) enemy_kinds::OfferHeatAction(c, 6130);
            S[kAttacks42] = 0;
            c.kindTimers[2] = 1200;
            c.kindTimers[8] = 300;
            phase = 4;
            return 1;
        case 4:
            // Until timer 8 has stopped, the count is put back to 0, so early attacks do not end
            // the phase. Afterwards one counted attack is enough, and the phase ends on a think
            // where the target is no longer attacking.
            if ((!TimerStopped(c, 8) || S[kAttacks42] != 1) && !s.targetMotionFlag17) {
                S[kAttacks42] = 0;
                if (c.IsTargetOpenAhead(s) && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
                    StepAnswer(c, s, 60, true);
                    return 2;
                }
                if (c.IsIdle() && !c.IsInFrontOfTarget(s)) {
                    if (InRange(s, kRangeAttack)) {
                        enemy_kinds::PushPick(c, nullptr);
                        return 2;
                    }
                    if (InRange(s, kRangeEngage)) {
                        c.PushSequence(157);
                        enemy_kinds::PushPick(c, nullptr);
                        return 2;
                    }
                }
            } else if (TimerStopped(c, 8) && S[kAttacks42] == 1 && !s.targetMotionFlag17) {
                c.ClearQueue();
                enemy_kinds::KindStopAura(self, 20, 0);
                phase = 6;
                return 2;
            }
            break;
        case 5:
        case 9:
            if (p0) {
                phase = 0;
                return 1;
            }
            break;
        case 6:
            if (!p0) break;
            enemy_kinds::KindStartAura(self, 19, 0);
            c.aiFlags |= 1u << 29;
            enemy_kinds::ClearHeatOffers(c);
            phase = 7;
            return 1;
        case 7:
            if (!p0) break;
            c.chances[0] = Cap99(2 * S[kSavedNear]);
            c.chances[2] = Cap99(2 * S[kSavedDefense42]);
            // Integer arithmetic, so 45 gives 67. chances[3] is not touched here and keeps its
            // doubled value when the boss comes from phase 3.
            c.chances[1] = Cap99(S[kSavedFar42] * 3 / 2);
            if (!bit5) enemy_kinds::OfferHeatAction(c, 5150);
            // Starting at 2 lets the shared attack count above reach 3, the value phase 8 waits
            // for.
            S[kAttacks42] = 2;
            c.kindTimers[2] = 1200;
            c.kindTimers[8] = 300;
            phase = 8;
            return 1;
        case 8:
            if (TimerStopped(c, 6) && c.IsInFrontOfTarget(s) && EnemyControl::IsTargetClose(s) &&
                c.RollChance(s.chanceDefense)) {
                c.PushSequence(92);
                c.kindTimers[6] = 600;
                return 2;
            }
            if (s.targetPosture == 1 && InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0 &&
                c.RollChance(s.chanceFar)) {
                c.PushSequence(168);
                return 2;
            }
            // Unlike phase 4, nothing resets the count while timer 8 runs. An attack in the first
            // 300 therefore counts, and the phase can end as soon as the timer stops.
            if (TimerStopped(c, 8) && S[kAttacks42] == 3 && !s.targetMotionFlag17) {
                enemy_kinds::KindStopAura(self, 19, 0);
                phase = 10;
                return 1;
            }
            break;
        case 10:
            if (!p0) break;
            self.attributeFlags &= ~(1u << 18);
            enemy_kinds::KindStartAura(self, 20, 0);
            enemy_kinds::ClearHeatOffers(c);
            c.aiFlags |= 1u << 29;
            phase = 3;
            return 1;
        default:
            // Phase 0 (or a value outside the cycle): the calm phase starts again from the installed chances.
            S[kPhaseBase42] = h;
            // The base was just set to the current health, so the calm phase lasts for a further
            // loss of more than ten points: starting at 75, it ends at 64.
            S[kPhaseDrop42] = 10;
            c.kindTimers[2] = -1;
            c.chances[0] = uint8_t(S[kSavedNear]);
            c.chances[1] = uint8_t(S[kSavedFar42]);
            c.chances[2] = uint8_t(S[kSavedDefense42]);
            c.chances[3] = uint8_t(S[kSavedSway42]);
            c.weightedList = kFirst;
            // Both auras are stopped because phase 0 can follow either power phase.
            enemy_kinds::KindStopAura(self, 19, 0);
            enemy_kinds::KindStopAura(self, 20, 0);
            self.SetSpawnFlag29(0);
            c.aiFlags &= ~(1u << 29);
            self.attributeFlags &= ~(1u << 18);
            enemy_kinds::ClearHeatOffers(c);
            phase = 1;
            return 1;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        // Higher difficulty shortens the repeat: 1 gives 30, 3 gives 0, and 4 would give -15,
        // which is held at 0 before the narrowing cast.
        const int32_t r = 45 - 15 * int32_t(s.difficulty);
        c.urgeRepeat = uint8_t(r < 0 ? 0 : r);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_story
