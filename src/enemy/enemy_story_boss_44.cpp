// Story boss kind 44: a phase cycle by health with two heat actions of its own, offered at 70 % and 19 %.
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_story_bosses.h"
#include "src/fighter/enemy.h"
#include "src/mission/scenario_state.h"

namespace enemy_story {

namespace {
namespace boss44_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// Each of the four lists in this block sums to 100 before its closing entry, so the first numbers
// read as percentages and swapping lists between phases keeps that scale.
constexpr EnemyWeightedEntry kFirst[] = {{5, 0}, {5, 1}, {30, 2}, {30, 12}, {30, 18}, {0, E}};
constexpr EnemyWeightedEntry kPhase3[] = {{15, 64}, {2, 0},   {2, 1},   {3, 2},  {3, 3},
                                          {20, 4},  {25, 12}, {10, 18}, {20, 19}, {0, E}};
// Serves two places: the answer to targetState20, and the close-range pick of phase 4, which uses
// it in place of the phase's own list.
constexpr EnemyWeightedEntry kStun[] = {{20, 61}, {20, 64}, {20, 4}, {20, 12}, {20, 19}, {0, E}};
constexpr EnemyWeightedEntry kPhase6[] = {{20, 64}, {30, 4}, {25, 12}, {25, 19}, {0, E}};

uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// chances[1] is left out because no phase of this kind changes it. The slots must have been filled
// by the installer first.
void RestoreChances(EnemyControl& c) {
    c.chances[0] = uint8_t(c.kindScratch[kSavedNear]);
    c.chances[2] = uint8_t(c.kindScratch[kSavedDefense]);
    c.chances[3] = uint8_t(c.kindScratch[kSavedSway]);
}

// Difficulty 0 gives 45, 2 gives 15, and anything from 3 up gives 0, so the caller's cast to
// uint8_t cannot wrap a negative value.
int32_t UrgeRepeatByDifficulty(const EnemySituation& s) {
    const int32_t v = 45 - 15 * int32_t(s.difficulty);
    return v < 0 ? 0 : v;
}

}  // namespace boss44_impl
}  // namespace

// Like the other installers, it builds on InstallDefault and stops there without a fighter. The
// chances are saved last, after the defaults are in place, for RestoreChances and the phases to
// work from.
void InstallKind44(EnemyControl& c) {
    using namespace boss44_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 154);
    c.think = &ThinkKind44;
    // Clears bits 30 and 19, since the shifts count down from the top bit.
    c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 12));
    c.postureHooks[6] = &HookKind44Hit;
    c.postureHooks[14] = &HookKind44Heat;
    c.weightedList = kFirst;
    // The phases restore the chances from here, so the installer keeps them (as kinds 39 and 41 do).
    c.kindScratch[kSavedNear] = c.chances[0];
    c.kindScratch[kSavedDefense] = c.chances[2];
    c.kindScratch[kSavedSway] = c.chances[3];
    c.kindScratch[kPhase] = 0;
    enemy_kinds::ClearHeatOffers(c);
}

// In the two powered phases, a successful roll during motion 62 or 82 replaces the queue with a
// single sequence 1, provided one was pending already. That path skips HandleClass6, which handles
// the remaining cases.
int32_t HookKind44Hit(EnemyControl& c, const EnemySituation& s) {
    const int32_t phase = c.kindScratch[kPhase];
    if ((phase == 4 || phase == 7) && (s.motion == 62 || s.motion == 82) && c.IsSequencePending(1) &&
        c.RollChance(s.chanceNear)) {
        c.ClearQueue();
        c.PushSequence(1);
        return 0;
    }
    return EnemyControl::HandleClass6(c, s);
}

int32_t HookKind44Heat(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.GetPlayingHeatArchive() == 6370) {
        c.kindScratch[kFinalPlayed44] = 1;
    } else if (c.kindScratch[kMidOffered44] != 0) {
        c.kindScratch[kMidPlayed44] = 1;
        c.kindScratch[kMidOffered44] = 0;
    }
    return 0;
}

// Handles the heat offers, guard and shared answers before the phase switch, and the counters
// after it. A case that breaks lets the counters, the urge and the default think run in the same
// call, while one that returns skips them.
int32_t ThinkKind44(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace boss44_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    const int32_t h = enemy_kinds::HealthPercent(self);

    // 1. The heat actions of its own.
    if (!(c.behaviourFlags & (1u << 5))) {
        // The final offer is tested first, so a boss that falls from 75 to 15 at one blow gets
        // 6370 before 6320. Health 19 is enough for the final one, while 70 is still too high for
        // the middle one.
        if (S[kFinalPlayed44] == 0 && S[kFinalOffered44] == 0 && h <= 19) {
            S[kFinalOffered44] = 1;
            CScenarioState::SetNamedFlag(kStoryFlag44, 1);
            enemy_kinds::OfferHeatAction(c, 6370);
        } else if (S[kMidPlayed44] == 0 && S[kMidOffered44] == 0 && h < 70) {
            S[kMidOffered44] = 1;
            CScenarioState::SetNamedFlag(kStoryFlag44, 0);
            enemy_kinds::OfferHeatAction(c, 6320);
        }
        const bool final = S[kFinalOffered44] == 1;
        if (final || S[kMidOffered44] == 1) {
            const int32_t id = final ? 6370 : 6320;
            if (c.IsHeatCandidate(id)) {
                c.PushSequenceUnique(171);
                return 2;
            }
            // The story flag is written again with each renewed offer so that it matches the
            // chosen action. The 6320 branch above may have set it to 0 while 6370 has priority.
            CScenarioState::SetNamedFlag(kStoryFlag44, final ? 1 : 0);
            enemy_kinds::OfferHeatAction(c, id);
            return 1;
        }
    }
    // 2. Guard.
    if (s.posture == 12) {
        // Phases 4 and 7 set bit 29 again on each think that reaches them, so dropping it here
        // lasts only until the guard is over.
        if (s.motion == 6910 || s.motion == 6912) c.aiFlags &= ~(1u << 29);
        return 0;
    }
    int32_t& phase = S[kPhase];
    // 3. Stance, waits and the answers every phase shares.
    if (s.posture == 1) {
        if ((phase == 4 || phase == 7) && enemy_kinds::StanceCounter(c, s, 83, 30, 60, false, 12) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    S[12] = 0;
    // The gate comes before the wait handling, so a result of zero or more also skips the approach
    // and the pick below.
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (c.waitTimer != 0 && c.IsIdle()) {
        if (!InRange(s, kRangeAttack)) {
            c.PushSequence(131);
        } else if (c.RollChance(s.chanceNear)) {
            enemy_kinds::PushPick(c, nullptr);
        }
        return 2;
    }
    if (c.fighter->IsNeutralMode5() != 0) {
        if (InRange(s, kRange2_6) && !s.targetMotionFlag17 && TimerStopped(c, 5)) {
            if (c.RollChance(s.chanceNear)) {
                c.PushSequence(122);
            } else {
                c.PushSequenceUnique(157);
            }
            c.kindTimers[5] = 120;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (s.targetPosture == 1 && InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0) {
        c.PushSequenceUnique(168);
        return 2;
    }
    // Drops whatever was queued so that the pick from kStun comes next.
    if (s.targetState20) {
        c.ClearQueue();
        enemy_kinds::PushPick(c, kStun);
        S[kPickPending] = 1;
        c.kindTimers[1] = 60;
        return 2;
    }
    // Comes before the switch, and so takes an open target first. The sway answers in phases 1, 4
    // and 7 make the same test and get their turn only while timer 6 is still running.
    if (c.IsTargetOpenAhead(s) && TimerStopped(c, 6)) {
        c.PushSequence(67);
        c.kindTimers[6] = 300;
        return 2;
    }

    // 4. Phases.
    switch (phase) {
        case 1:
            // After the first fall below 85, a restarted cycle passes phase 1 on its next visit
            // and goes on to the stronger phases.
            if (h < 85) {
                phase = 2;
                return 1;
            }
            if (c.IsTargetOpenAhead(s) && c.swayCooldown == 0 && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
                c.PushSequence((c.randomA.Next() & 1) ? 70 : 71);
                c.kindTimers[4] = 600;
                return 2;
            }
            break;
        case 2:
            phase = 3;
            break;
        case 3:
            c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
            self.SetSpawnFlag29(1);
            c.weightedList = kPhase3;
            phase = 4;
            // Sets the length of phase 4, which leaves for phase 5 once timer 2 has stopped.
            c.kindTimers[2] = 1200;
            break;
        case 4:
            // Repeated on each visit, because the guard branch may have cleared the bit in the
            // meantime.
            c.aiFlags |= 1u << 29;
            if (c.IsTargetOpenAhead(s) && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
                c.ClearQueue();
                c.PushSequence(156);
                c.PushSequence(132);
                c.kindTimers[4] = 180;
                return 2;
            }
            if (!InRange(s, kRangeEngage)) {
                // Does not return, so the test of timer 2 below still runs while the boss is
                // approaching and the phase can end out of range.
                c.PushSequenceUnique(157);
            } else if (c.IsIdle() && !c.IsQueueNonEmpty() && InRange(s, kRangeAttack) && c.CooldownGatedRoll(0, s)) {
                enemy_kinds::PushPick(c, kStun);
                return 2;
            }
            if (TimerStopped(c, 2)) phase = 5;
            break;
        case 5:
            phase = 6;
            break;
        case 6:
            // Computed from the saved value again, so the raise from phase 3 is not multiplied
            // twice: a saved 50 gives 75 in both phases.
            c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
            c.chances[3] = Cap99(S[kSavedSway] * 3 / 2);
            enemy_kinds::KindStartAura(self, 24, 0);
            self.SetSpawnFlag29(1);
            c.weightedList = kPhase6;
            c.kindTimers[2] = 1200;
            phase = 7;
            break;
        case 7:
            c.aiFlags |= 1u << 29;
            if (s.targetPosture == 3 && TimerStopped(c, 8)) {
                c.PushSequence(92);
                c.kindTimers[8] = 600;
                return 2;
            }
            if (c.IsTargetOpenAhead(s) && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
                c.PushSequence((c.randomA.Next() & 1) ? 70 : 71);
                c.kindTimers[4] = 180;
                return 2;
            }
            if (TimerStopped(c, 2)) {
                RestoreChances(c);
                c.weightedList = kFirst;
                // Phase 8 has no case, so the next visit takes the default branch and goes on to
                // phase 1.
                phase += 1;
                return 1;
            }
            break;
        default:
            // The cycle (re)starts with the installed chances.
            RestoreChances(c);
            c.weightedList = kFirst;
            phase = 1;
            return 1;
    }

    // 5. Counters and the urge.
    if (s.targetMotionFlag17) {
        int32_t& t3 = c.kindTimers[3];
        if (t3 < 0) {
            if (phase == 1 && TimerStopped(c, 7)) {
                c.PushSequence(97);
                t3 = 300;
                c.kindTimers[7] = 1200;
                return 2;
            }
            if (InRange(s, kRange2_2)) {
                // A failed roll still ends the think but leaves timer 3 alone, so the next think
                // may roll again while the target is attacking within 2.2.
                if (c.RollChance(s.chanceNear)) {
                    c.ClearQueue();
                    c.PushSequence(80);
                    t3 = 300;
                }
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
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        c.urgeRepeat = uint8_t(UrgeRepeatByDifficulty(s));
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_story
