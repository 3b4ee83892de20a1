// Kind 40: a phased fight that raises its chances, aura and attack hold once its health has fallen five points
// since the phase began, and drops back when a heat action or a knock-down ends the raised phase.
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace staged40_impl {

// Steps a phase counter in c.kindScratch through 0 to 5 and back to 0, as part of a think function
// that first handles the more urgent reactions. RunPhase may pass through several phases in one
// call, while the hooks for postures 14 and 15 jump straight to phase 5 from outside. Phase 5
// tidies up and phase 0 starts over. InstallKind40 must have stored the base chances before the
// first think call, since the raised values are computed from them.
constexpr int32_t kPhase = 0, kPending = 1, kNear = 2, kDefense = 3, kSway = 4, kFar = 5, kStartHealth = 6;
constexpr int32_t kMaxPhasePasses = 8;

// 40 becomes 60; 70 becomes 105 and is capped at 99, so the result fits the byte.
uint8_t RaiseHalf(int32_t x) {
    const int32_t v = x + x / 2;
    return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v));
}

void AttackHold(EnemyControl& c, bool on) {
    if (c.fighter != nullptr) c.fighter->SetAttackHold(on ? 1 : 0);
}

bool Held(const EnemyControl& c) { return c.fighter != nullptr && ekinds::FighterHoldSubState(*c.fighter) == 1; }

int32_t Class4(EnemyControl& c, const EnemySituation& s) {
    using namespace ekinds;
    if (s.target == nullptr || Held(c)) return 0;
    int32_t b = Lerp100(s.chanceFar, 1, 12);
    // Keeps the period passed on below at 5 * 5 = 25 or more, however low the far chance is.
    if (b < 5) b = 5;
    if (PeriodicChance(c, b * b, 1, 1)) {
        ClearSequence(c);
        const int32_t motion = c.fighter != nullptr ? c.fighter->aiMotion.motionId : s.motion;
        // Uses the heat-action sequence 171 in the raised phase, when motion 443 and a pending
        // heat action coincide; in the other cases the grab press 168 is queued.
        if (c.kindScratch[kPhase] == 4 && motion == 443 && HasPendingHAct(c)) {
            c.PushSequenceUnique(171);
            c.kindTimers[3] = 60;
        } else {
            c.PushSequence(168);
        }
    }
    return 0;
}

// kindState is 1 from phase 3 until phase 5 has run, so outside the raised phase this hook does
// nothing.
int32_t Class10(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.kindState == 1) {
        ekinds::ClearSequence(c);
        c.PushSequence(173);
    }
    return 0;
}

// Stops the aura right away and leaves the rest of the clean-up to phase 5, which runs on the next
// think call that reaches the phases.
int32_t Class14And15(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 21, 0);
    c.kindScratch[kPhase] = 5;
    return 0;
}

// Next runs the new phase in the same call, Stop ends the loop and goes on to the default
// thinking, and Answer returns the stored value.
enum class Step { Next, Stop, Answer };

Step RunPhase(EnemyControl& c, const EnemySituation& s, int32_t a, int32_t* answer) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    switch (w[kPhase]) {
    default:  // 0 and any value outside 1-5
        if (s.posture != 0) return Step::Stop;
        // The base values were read from c.chances at install, so they need no clamping here.
        c.chances[0] = uint8_t(w[kNear]);
        c.chances[2] = uint8_t(w[kDefense]);
        c.chances[3] = uint8_t(w[kSway]);
        SetChoiceList(c, 78);
        AttackHold(c, false);
        w[kPhase] = 1;
        w[kStartHealth] = a;
        return Step::Next;
    case 1:
        // With a start health of 80 the phase still holds at 75 and moves on at 74.
        if (a >= w[kStartHealth] - 5) return Step::Stop;
        w[kPhase] = 2;
        return Step::Next;
    case 2:
        // Phase 3 may have to wait for posture 0 over several calls, so the queue is emptied here
        // once, before that wait.
        ClearSequence(c);
        w[kPhase] = 3;
        return Step::Next;
    case 3:
        if (s.posture != 0) return Step::Stop;
        ClearSequence(c);
        if (c.fighter != nullptr) enemy_kinds::KindStartAura(*c.fighter, 21, 0);
        c.chances[0] = RaiseHalf(w[kNear]);
        c.chances[2] = RaiseHalf(w[kDefense]);
        c.chances[3] = RaiseHalf(w[kSway]);
        c.chances[1] = RaiseHalf(w[kFar]);
        SetChoiceList(c, 79);
        AttackHold(c, true);
        c.kindState = 1;
        w[kPhase] = 4;
        // Holds back the grab in phase 4, and sequence 171 in ThinkKind40, until 600 has run out.
        c.kindTimers[6] = 600;
        return Step::Next;
    case 4:
        if (s.targetPosture == 1) {
            if (!Has(s, kRange2_0)) {
                c.PushSequenceUnique(157);
                *answer = 2;
                return Step::Answer;
            }
            // The cheap timer test comes first, so no roll is made while it runs. The target can
            // be dereferenced because ThinkKind40 has already turned away a null one.
            if (Stopped(c, 6) && FarRoll(c, s) && c.fighter != nullptr && ekinds::TargetGrabTest(*s.target, *c.fighter)) {
                c.PushSequence(168);
                *answer = 2;
                return Step::Answer;
            }
        }
        return Step::Stop;
    case 5:
        ClearSequence(c);
        if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 21, 0);
        c.kindState = 0;
        w[kPhase] = 0;
        *answer = 1;
        // Ends the call with phase 0 set; its set-up waits for a later call in posture 0.
        return Step::Answer;
    }
}

}  // namespace staged40_impl
}  // namespace

namespace ekinds {

void InstallKind40(EnemyControl& c) {
    using namespace staged40_impl;
    EnemyControl::InstallDefault(c);
    SetMotionStyle(c, 0, 306);
    c.think = &ThinkKind40;
    ThinkInClass(c, 2, true);
    c.postureHooks[4] = &Class4;
    c.postureHooks[10] = &Class10;
    c.postureHooks[14] = &Class14And15;
    c.postureHooks[15] = &Class14And15;
    c.behaviourFlags |= 0x1000u;
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetAbility63(c);
    SetGrab(c, 120, 4, 9);
    SetChoiceList(c, 78);
    c.kindScratch[kPhase] = 0;
    c.kindState = 0;
    // Just a starting value: phase 0 stores the real health before phase 1 compares against it.
    c.kindScratch[kStartHealth] = 100;
    c.kindScratch[kNear] = c.chances[0];
    c.kindScratch[kDefense] = c.chances[2];
    c.kindScratch[kSway] = c.chances[3];
    c.kindScratch[kFar] = c.chances[1];
}

// The checks run in order of urgency and most of them return, so the phases advance just on calls
// where none of them has acted.
int32_t ThinkKind40(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace staged40_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t r = Class2Step(c, s, in);
    if (r >= 0) return r;
    if ((r = PickGateStep(c, in, 1)) >= 0) return r;
    if (c.waitTimer != 0 && !s.targetHelpless && !c.IsQueueNonEmpty()) {
        PushChoice(c);
        w[kPending] = 1;
        return 2;
    }
    if (c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter)) {
        if (Has(s, kRange2_6) && s.targetMotionFlag17 == 0 && Stopped(c, 2)) {
            if (NearRoll(c, s)) {
                c.keepFrames = 0;
                c.PushSequence(122);
            }
            // Set whether or not the roll succeeded, so the enemy gets one try per 60 and not one
            // on each call.
            c.kindTimers[2] = 60;
            return 2;
        }
        if (Has(s, kRange1_4)) {
            ClearSequence(c);
            return 2;
        }
    }
    if (s.targetState20) {
        ClearSequence(c);
        // With both chances at 0 there is nothing to divide by: the weighted choice serves.
        const uint32_t sum = uint32_t(s.chanceFar) + uint32_t(s.chanceNear);
        // With far 30 and near 60 the remainder runs from 0 to 89; 60 and above, a third of the
        // values, gives the grab press, and the rest use the choice list.
        if (sum != 0 && c.randomA.Next() % sum >= s.chanceNear)
            c.PushSequenceUnique(168);
        else
            PushChoice(c);
        w[kPending] = 1;
        return 2;
    }
    if (s.targetMotionFlag17) {
        // A running timer is set back to 300 below, so a flag that stays up does not trigger the
        // reaction again and again. The branches for 151, 67 and 145 differ here: just 67 and 171
        // start the timer, so the approach can repeat.
        if (Stopped(c, 3)) {
            if (w[kPhase] == 4) {
                if (Stopped(c, 6) && HasPendingHAct(c)) {
                    ClearSequence(c);
                    c.PushSequence(171);
                    c.kindTimers[3] = 60;
                } else {
                    c.PushSequenceUnique(151);
                }
            } else if (Has(s, kRange2_2)) {
                ClearSequence(c);
                c.PushSequenceUnique(67);
                c.kindTimers[3] = 300;
            } else {
                c.PushSequenceUnique(145);
            }
            return 2;
        }
        c.kindTimers[3] = 300;
    }
    if ((r = SwayStep(c, s)) >= 0) return r;

    const int32_t a = HealthA(c);
    // Phases 4 and 5 never return Next, and phase 1 cannot pass in the call that set its start
    // health. The longest run is therefore 1, 2, 3, 4, well within the limit.
    for (int32_t pass = 0; pass < kMaxPhasePasses; ++pass) {
        int32_t answer = 0;
        const Step st = RunPhase(c, s, a, &answer);
        if (st == Step::Answer) return answer;
        if (st == Step::Stop) break;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen) Pause120(c, c.difficulty > 1);
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace ekinds
