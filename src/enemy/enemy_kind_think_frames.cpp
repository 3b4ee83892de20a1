// The kinds whose routines are variations of the shared profile frame: 60, 64, 95, 136, 137 and 138 through
// one parameterised frame, and 36, 120, 130, 131 and 134 with frames of their own.
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace frames_impl {

using ekinds::Has;
using ekinds::Stopped;
using StepFn = int32_t (*)(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);

// The variable parts of the profile frame. A step function answers -1 when the frame goes on.
struct FrameShape {
    // With a number here, other kinds send the routine to the weapon routine, and so does 0: a
    // kind that names 2 runs its own frame only while its held kind is 2.
    int32_t heldKind = -1;         // -1: any held object sends the routine to the weapon routine
    bool charge = true;
    // Read only while `charge` is on.
    ekinds::ChargeRule rule;
    bool class2 = true;
    StepFn afterGate = nullptr;    // runs after the work-1 / timer-1 gate
    StepFn idleTurn = nullptr;     // null: the frame's own (near roll, 122, hold frames 0)
    StepFn state20 = nullptr;      // null: the frame's own with list state20List
    int32_t state20List = -1;      // -1: the installed list
    bool state20AnyDistance = false;
    // Used while waitTimer runs and the queue is empty.
    int32_t quietList = -1;        // -1: the installed list
    bool quietKeepsPending = false;  // the quiet step answers 2 and sets no pending pick
    bool quietNeedsTargetUp = false; // the quiet step is skipped while the target is down
    StepFn opener = nullptr;       // step 8.1 (null: none)
    bool sway = true;
    StepFn swayFallback = nullptr;  // after a sway roll that found no direction
    StepFn guard = nullptr;        // step 8.3
    StepFn open = nullptr;         // step 8.4 (null: pause 120 with the target open within the far distance)
};

int32_t RunFrame(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, const FrameShape& f) {
    using namespace ekinds;
    // Comes before the other steps because some of them dereference the target without a test of
    // their own.
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const int32_t held = c.GetHeldKind();
    if (f.heldKind < 0 ? held != 0 : held != f.heldKind) return EnemyControl::ThinkWeapon(c, s, in);
    int32_t r;
    // Here and below, the first step that answers 0 or more ends the frame, so the order is the
    // priority: charge and gate come before reactions to the target, and those before sway and
    // guard. A step that is switched off leaves `r` unread.
    if (f.charge && (r = ChargeStep(c, s, in, f.rule)) >= 0) return r;
    if (f.class2 && (r = Class2Step(c, s, in)) >= 0) return r;
    if ((r = PickGateStep(c, in, 1)) >= 0) return r;
    if (f.afterGate != nullptr && (r = f.afterGate(c, s, in)) >= 0) return r;
    if (f.idleTurn != nullptr) {
        if ((r = f.idleTurn(c, s, in)) >= 0) return r;
    } else if (IdleTurnStep(c, s, 2, 122, false, true)) {
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (f.state20 != nullptr) {
        if ((r = f.state20(c, s, in)) >= 0) return r;
    } else {
        // A null list makes the step use the control's installed one.
        const EnemyWeightedEntry* l = f.state20List >= 0 ? ChoiceList(f.state20List) : nullptr;
        if ((r = State20Step(c, s, l, f.state20AnyDistance)) >= 0) return r;
    }
    // While waitTimer runs, an empty queue gets one weighted pick. If the queue already holds
    // something, kinds with quietKeepsPending stop here and wait, and the others go on to opener,
    // sway and guard.
    if (c.waitTimer != 0 && !(f.quietNeedsTargetUp && s.targetHelpless)) {
        if (!c.IsQueueNonEmpty()) {
            PushChoice(c, f.quietList >= 0 ? ChoiceList(f.quietList) : nullptr);
            if (!f.quietKeepsPending) c.kindScratch[1] = 1;
            return 2;
        }
        if (f.quietKeepsPending) return 2;
    }
    if (f.opener != nullptr && (r = f.opener(c, s, in)) >= 0) return r;
    if (f.sway) {
        // Saved because SwayStep changes it. A cooldown that goes from 0 to non-zero without an
        // answer is how the frame knows that the sway was tried and led nowhere, which is the case
        // the fallback is for.
        const uint8_t before = c.swayCooldown;
        if ((r = SwayStep(c, s)) >= 0) return r;
        if (f.swayFallback != nullptr && before == 0 && c.swayCooldown != 0 && (r = f.swayFallback(c, s, in)) >= 0)
            return r;
    }
    if (f.guard != nullptr && (r = f.guard(c, s, in)) >= 0) return r;
    if (f.open != nullptr) {
        if ((r = f.open(c, s, in)) >= 0) return r;
    } else if (!c.IsQueueNonEmpty() && s.targetOpen && Has(s, kRangeAttack)) {
        Pause120(c, false);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- Guard answers ----
int32_t Guard60(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (!s.targetMotionFlag17) return -1;
    // A running timer is put back to 480 whenever this step sees the flag, so it runs out only
    // after the target has gone without the flag long enough. Guard95 lets its timer run down
    // regardless.
    if (!Stopped(c, 3)) {
        c.kindTimers[3] = 480;
        return -1;
    }
    // A won near roll queues 80 and waits 480; a lost one queues 91 and waits 900. The old queue
    // is cleared so the answer is not stuck behind earlier picks.
    if (Has(s, kRange1_8)) {
        ekinds::ClearSequence(c);
        if (ekinds::NearRoll(c, s)) {
            c.PushSequence(80);
            c.kindTimers[3] = 480;
        } else {
            c.PushSequence(91);
            c.kindTimers[3] = 900;
        }
        return 2;
    }
    // Timer 3 stays stopped here, so the step can answer again on the next frame; the unique push
    // suits that repetition.
    if (Has(s, kRange2_6)) {
        c.PushSequenceUnique(133);
        return 2;
    }
    return -1;
}

int32_t Guard95(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    // Unlike Guard60, a running timer is left alone, so it expires even while the flag stays set.
    if (!s.targetMotionFlag17 || !Stopped(c, 3)) return -1;
    if (Has(s, kRange2_2)) {
        ekinds::ClearSequence(c);
        if (ekinds::NearRoll(c, s)) {
            c.PushSequenceUnique(61);
            c.kindTimers[3] = 480;
        } else {
            c.PushSequence(97);
            c.kindTimers[3] = 900;
        }
        return 2;
    }
    if (Has(s, kRange2_6)) {
        c.PushSequenceUnique(133);
        return 2;
    }
    // Out of both ranges: the step rests for 300 before it looks again, and the frame goes on.
    c.kindTimers[3] = 300;
    return -1;
}

int32_t Guard136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (!s.targetMotionFlag17 || !Stopped(c, 3)) return -1;
    // Outside kRange1_8 the timer is not set, so 132 is asked for again each time the step is
    // reached, until the range closes.
    if (!Has(s, kRange1_8)) {
        c.PushSequenceUnique(132);
        return 2;
    }
    ekinds::ClearSequence(c);
    // The far chance is weighed against 6000, not 100: a chance of 60 picks 132 once in 100 times
    // and 61 otherwise.
    c.PushSequence(ekinds::RollMod(c, 6000, s.chanceFar) ? 132 : 61);
    c.kindTimers[3] = 300;
    // Answers -1 although a sequence was pushed, so the default think still runs this frame. The
    // open step tests for an empty queue, so the pushed sequence holds its pause back.
    return -1;
}

int32_t Guard137(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (!s.targetMotionFlag17 || !Stopped(c, 3)) return -1;
    if (!Has(s, kRange1_8)) {
        c.PushSequenceUnique(132);
        return 2;
    }
    ekinds::ClearSequence(c);
    // The same shape as Guard136, but the close answer is fixed and takes no draw.
    c.PushSequence(67);
    c.kindTimers[3] = 300;
    return -1;
}

int32_t Guard138(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (!s.targetMotionFlag17 || !Stopped(c, 3)) return -1;
    if (Has(s, kRange2_2) && ekinds::NearRoll(c, s)) {
        c.PushSequence(67);
    } else if (Has(s, kRange2_2) || !Has(s, kRange2_6)) {
        if ((c.randomA.Next() & 1u) != 0) {
            c.PushSequence(91);
            c.kindTimers[3] = 900;
        } else {
            c.PushSequence(132);
        }
    } else {
        c.PushSequence(157);
        return 2;
    }
    // Raises the timer to at least 300 without cutting short the 900 set along with 91.
    if (c.kindTimers[3] < 300) c.kindTimers[3] = 300;
    return 2;
}

// ---- Openers (step 8.1) ----
int32_t Opener64(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    // Acts only in the band outside kRange2_2 but inside kRange3_6.
    if (s.targetMotionFlag17 || Has(s, kRange2_2) || !Has(s, kRange3_6) || c.attackCooldown != 0) return -1;
    // Set before the roll, so a lost roll also costs a full cooldown; otherwise the step would
    // roll again on the next frame and win almost at once.
    ekinds::SetNearCooldown(c);
    if (!ekinds::NearRoll(c, s)) return -1;
    c.PushSequence(70);
    return 2;
}

int32_t Opener138(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (s.targetPosture == 8 || s.targetMotionFlag17 || Has(s, kRange2_6) || c.attackCooldown != 0) return -1;
    ekinds::SetNearCooldown(c);
    if (!ekinds::NearRoll(c, s)) return -1;
    // Kind 138 drops what is queued so 121 starts the queue, where Opener64 adds its sequence
    // behind it.
    ekinds::ClearSequence(c);
    c.PushSequenceUnique(121);
    return 2;
}

// Queues 156 but answers -1, so guard and open steps still get their turn in the same frame.
int32_t SwayFallback64(EnemyControl& c, const EnemySituation& /*s*/, FighterInputRecord& /*in*/) {
    c.PushSequence(156);
    return -1;
}

// ---- Open-target pauses ----
int32_t OpenClearsShort(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    // The frame's own pause with one difference: urgeRepeat is zeroed as well.
    if (!c.IsQueueNonEmpty() && s.targetOpen && Has(s, kRangeAttack)) ekinds::Pause120(c, true);
    return -1;
}

int32_t Open137(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    // No range test here. The pause is certain once the target is open, but urgeRepeat is cleared
    // only on a roll out of 6000, so a near chance of 60 clears it once in 100 times.
    if (!c.IsQueueNonEmpty() && s.targetOpen) ekinds::Pause120(c, ekinds::RollMod(c, 6000, s.chanceNear));
    return -1;
}

int32_t OpenAnywhereClearsShort(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    if (!c.IsQueueNonEmpty() && s.targetOpen) ekinds::Pause120(c, true);
    return -1;
}

// ---- Idle turns ----
int32_t IdleTurnNoRoll(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, bool either) {
    // Only an idle turn makes this step answer; otherwise the rest of the frame runs.
    if (c.fighter == nullptr || !ekinds::FighterIdleTurning(*c.fighter)) return -1;
    if (Has(s, kRange2_6) && s.posture != 8 && Stopped(c, 2)) {
        c.keepFrames = 0;
        // `either` is tested first, so kind 137 takes no draw from random A here.
        c.PushSequence(either && (c.randomA.Next() & 1u) != 0 ? 125 : 122);
        // Keeps the next turn sequence at least 60 away while the fighter goes on turning.
        c.kindTimers[2] = 60;
    } else if (Has(s, kRange1_4)) {
        ekinds::ClearSequence(c);
    }
    // Ends the frame even if nothing was pushed, so a turning fighter skips the state 20, sway and
    // guard steps.
    return EnemyControl::ThinkDefault(c, s, in);
}
int32_t IdleTurn136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return IdleTurnNoRoll(c, s, in, true);
}
int32_t IdleTurn137(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return IdleTurnNoRoll(c, s, in, false);
}

// ---- State 20 of kind 136 and the step after its gate ----
int32_t State20Kind136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace ekinds;
    if (s.targetState20) {
        // Timer 6 doubles as the memory of the decision: once the far roll below has started it,
        // later frames back off without rolling again.
        if (!Stopped(c, 6)) {
            // Backs off for as long as the target stays in state 20, and the walk back in (below) keeps its
            // full 300 frames from the moment the target leaves it.
            Stick(in, 1.0f, 0x8000);
            Hold(in, kEnemyButtonRun);
            c.kindTimers[6] = 300;
            return 1;
        }
        // Rolled on each frame until it wins; a loss leaves the grab and the weighted pick to be
        // tried in the same frame.
        if (FarRoll(c, s)) {
            c.kindTimers[6] = 300;
            return 1;
        }
        if (Has(s, kRange2_0) && (c.fighter != nullptr && ekinds::TargetGrabTest(*s.target, *c.fighter)) && c.grabCooldown == 0) {
            // Paid before the second far roll, so a lost grab roll is not repeated until
            // grabCooldown is back at 0.
            SetFarCooldown(c);
            if (FarRoll(c, s)) {
                ClearSequence(c);
                c.PushSequenceUnique(168);
                return 2;
            }
        }
        if (Has(s, kRangeAttack)) {
            ClearSequence(c);
            PushChoice(c, ChoiceList(177));
            // Marks a pending pick, as the frame's quiet step does.
            c.kindScratch[1] = 1;
            return 2;
        }
    }
    // In state 20 a running timer has already returned above, so this is the walk back in after
    // the target has left the state. It stops once kRange2_2 is reached or the timer runs out.
    if (c.kindTimers[6] > 0 && !Has(s, kRange2_2)) {
        ClearSequence(c);
        c.PushSequenceUnique(121);
        // Holds off the idle-turn step, which needs timer 2 stopped, so a turn does not break into
        // the approach.
        c.kindTimers[2] = 10;
        return 2;
    }
    return -1;
}

int32_t AfterGate136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/) {
    // Sits before the idle-turn and state 20 steps, so this one target motion takes precedence
    // over both.
    if (c.modeFlag != 0 && s.targetPosture == 10 && s.targetMotion == 121) {
        c.PushSequenceUnique(133);
        return 2;
    }
    return -1;
}

// Hook for posture 10. The answer is 0 whether or not the roll wins, and the roll is out of 6000:
// a far chance of 60 replaces the queue with 173 once in 100 calls.
int32_t Class10PushesRecovery(EnemyControl& c, const EnemySituation& s) {
    if (ekinds::RollMod(c, 6000, s.chanceFar)) {
        ekinds::ClearSequence(c);
        c.PushSequence(173);
    }
    return 0;
}

int32_t Class4GrabChance(EnemyControl& c, const EnemySituation& s, uint32_t alternative) {
    using namespace ekinds;
    // A fighter that is itself being held does not try to grab.
    if (s.target == nullptr || (c.fighter != nullptr && ekinds::FighterHoldSubState(*c.fighter) == 1)) return 0;
    int32_t b = Lerp100(s.chanceFar, 1, 12);
    // The floor limits how eager a good chance can get. The delay passed on is the square: far
    // chance 100 gives 1, raised to 5, so 25; chance 50 gives 6, so 36; chance 0 gives 12, so 144.
    if (b < 5) b = 5;
    if (PeriodicChance(c, b * b, 1, 1)) {
        ClearSequence(c);
        // kNone means there is no alternative and no coin is drawn; otherwise the two sequences
        // are equally likely.
        c.PushSequence(alternative != kNone && (c.randomA.Next() & 1u) != 0 ? alternative : 168);
    }
    return 0;
}
int32_t Class4Kind130(EnemyControl& c, const EnemySituation& s) { return Class4GrabChance(c, s, ekinds::kNone); }
int32_t Class4Kind131(EnemyControl& c, const EnemySituation& s) { return Class4GrabChance(c, s, 169); }

// ---- Kind 130's frame (also kind 131's in its stages 0 and 1) ----
int32_t Frame130(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, bool kind131) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (s.posture == 1) {
        // Counts the frames spent in posture 1. The cap only stops the growth, since any value
        // above 30 serves the test below.
        if (w[7] < 60) ++w[7];
        // Open from the 31st frame in the posture. Kind 131 must be in its sub-state 3 as well.
        if (w[7] > 30 && s.targetPosture == 3 && (!kind131 || IsSelfSubState3(c, s)) && c.attackCooldown == 0) {
            SetNearCooldown(c);
            if (NearRoll(c, s)) {
                ClearSequence(c);
                if (!kind131) SetCharging(c, true);
                c.PushSequence(83);
                // Starts the count afresh, so the next 83 needs another 31 frames in posture 1.
                w[7] = 0;
                return 2;
            }
        }
        // Posture 1 ends here, so none of the steps below run in it.
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Outside posture 1 the charge mark and the frame count are dropped on each pass, so neither
    // survives a change of posture.
    SetCharging(c, false);
    w[7] = 0;
    int32_t r;
    if ((r = Class2Step(c, s, in)) >= 0) return r;
    if ((r = PickGateStep(c, in, 1)) >= 0) return r;
    // Stricter than the shared frame: while waitTimer runs, nothing below is reached even with a
    // full queue, and no pending pick is marked.
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) PushChoice(c);
        return 2;
    }
    if (c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter)) {
        if (Has(s, kRange2_6) && s.targetMotionFlag17 == 0 && Stopped(c, 2)) {
            if (NearRoll(c, s)) {
                c.keepFrames = 0;
                c.PushSequence(122);
            }
            // Set whether the near roll won or lost, so the roll comes up once per 60 and not on
            // each frame of the turn.
            c.kindTimers[2] = 60;
        } else if (Has(s, kRange1_4)) {
            ClearSequence(c);
        }
        return 2;
    }
    if (s.targetState20) {
        ClearSequence(c);
        // Both chances at 0 leave nothing to divide by: the weighted choice serves.
        const uint32_t sum = uint32_t(s.chanceFar) + uint32_t(s.chanceNear);
        // Splits the two chances by weight: near 60 and far 20 give 60 in 80, or 75 %, for the
        // weighted choice and the rest for 168.
        if (sum == 0 || c.randomA.Next() % sum < s.chanceNear)
            PushChoice(c);
        else
            c.PushSequenceUnique(168);
        w[1] = 1;
        return 2;
    }
    if (s.targetMotionFlag17) {
        if (Stopped(c, 3)) {
            if (Has(s, kRange2_2)) {
                ClearSequence(c);
                c.PushSequenceUnique(67);
                c.kindTimers[3] = 300;
            } else {
                // Timer 3 is left stopped, so this is asked for again until the target is within
                // kRange2_2.
                c.PushSequenceUnique(kind131 ? 132 : 145);
            }
            return 2;
        }
        // As in Guard60, the flag keeps pushing the timer back, here to 300, and the frame goes
        // on.
        c.kindTimers[3] = 300;
    }
    // 20480 of the 65536 units in a full turn is 112.5 degrees, so the target has to be well
    // behind the fighter on either side.
    if (kind131 && s.motion != 2975 && Abs16(s.targetBearing) > 20480 && c.attackCooldown == 0) {
        SetNearCooldown(c);
        if (NearRoll(c, s)) {
            ClearSequence(c);
            c.PushSequence(70);
            return 2;
        }
    }
    if ((r = SwayStep(c, s)) >= 0) return r;
    if (!c.IsQueueNonEmpty() && s.targetOpen) Pause120(c, true);
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace frames_impl
}  // namespace

namespace ekinds {

// ---- 60 ----
int32_t ThinkKind60(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    // Held kind 2 is this kind's normal state; without it the weapon routine runs instead.
    f.heldKind = 2;
    f.rule.sequence = 82;
    f.rule.setsFlag = false;
    // Goes with the installer, which switches the think on for class 1 and says nothing of class
    // 2.
    f.class2 = false;
    f.state20List = 119;
    f.state20AnyDistance = true;
    f.quietKeepsPending = true;
    f.guard = &frames_impl::Guard60;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind60(EnemyControl& c) {
    // The default install runs first so that the settings below are the ones that remain; the
    // behaviour flags are added to it, not assigned.
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 2, 283);
    SetChoiceList(c, 119);
    c.behaviourFlags |= 0x19000u;
    ThinkInClass(c, 1, true);
    SetEscapePresses(c, 3, 7);
    c.think = &ThinkKind60;
}

// ---- 64 ----
int32_t ThinkKind64(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    f.heldKind = -1;
    f.rule.sequence = 82;
    f.rule.setsFlag = false;
    // State 20 draws from 127, while the quiet step uses the installed list, 126.
    f.state20List = 127;
    f.state20AnyDistance = true;
    f.quietKeepsPending = true;
    f.opener = &frames_impl::Opener64;
    f.swayFallback = &frames_impl::SwayFallback64;
    f.guard = &frames_impl::Guard60;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind64(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 1, 277);
    SetChoiceList(c, 126);
    c.behaviourFlags |= 0x19000u;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    SetEscapePresses(c, 4, 9);
    c.think = &ThinkKind64;
}

// ---- 95 ----
int32_t ThinkKind95(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    f.heldKind = 22;
    f.rule.setsFlag = false;
    f.state20List = 171;
    // The installer names no list of its own, so the state 20 and quiet picks are given theirs
    // here.
    f.quietList = 172;
    f.guard = &frames_impl::Guard95;
    f.open = &frames_impl::OpenClearsShort;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind95(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 3.6f, 1.8f);
    c.behaviourFlags |= 0x41D001u;  // bit 0: the double sways
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    SetEscapePresses(c, 4, 8);
    c.think = &ThinkKind95;
}

// ---- 136 ----
int32_t ThinkKind136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    f.rule.from = 60;
    f.rule.upTo = 90;
    f.rule.setsFlag = false;
    f.afterGate = &frames_impl::AfterGate136;
    f.idleTurn = &frames_impl::IdleTurn136;
    // Replaces the built-in state 20 step altogether, so `state20List` is not read for this kind.
    f.state20 = &frames_impl::State20Kind136;
    f.quietList = 178;
    f.guard = &frames_impl::Guard136;
    f.open = &frames_impl::OpenAnywhereClearsShort;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind136(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 222);
    SetChoiceList(c, 232);
    c.postureHooks[10] = &frames_impl::Class10PushesRecovery;
    c.think = &ThinkKind136;
}

// ---- 137 ----
int32_t ThinkKind137(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    f.rule.setsFlag = false;
    f.idleTurn = &frames_impl::IdleTurn137;
    // While the target is helpless the quiet step is passed over even if waitTimer runs, so sway,
    // guard and the default think carry on.
    f.quietNeedsTargetUp = true;
    f.guard = &frames_impl::Guard137;
    f.open = &frames_impl::Open137;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind137(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 285);
    SetChoiceList(c, 235);
    c.think = &ThinkKind137;
}

// ---- 138 ----
int32_t ThinkKind138(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    frames_impl::FrameShape f;
    // The charge rule is left at its defaults, unlike in the other kinds on this frame.
    f.state20List = 271;
    f.quietList = 272;
    f.opener = &frames_impl::Opener138;
    f.guard = &frames_impl::Guard138;
    f.open = &frames_impl::OpenClearsShort;
    return frames_impl::RunFrame(c, s, in, f);
}
void InstallKind138(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 219);
    SetChoiceList(c, 236);
    c.postureHooks[10] = &frames_impl::Class10PushesRecovery;
    c.think = &ThinkKind138;
}

// ---- 130 ----
int32_t ThinkKind130(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    const int32_t h = HealthA(c);
    // The lists alternate by quarter of health: 75 and up takes 242, 50..74 takes 243, 25..49
    // takes 242 again and 24 or less takes 243. It is set on each frame, so a list installed from
    // elsewhere does not last.
    SetChoiceList(c, h > 24 && (h < 50 || h > 74) ? 242 : 243);
    return frames_impl::Frame130(c, s, in, false);
}
void InstallKind130(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 306);
    SetChoiceList(c, 242);
    c.behaviourFlags |= 0x419000u;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    if (c.fighter != nullptr) c.fighter->SetAttackHold(1);
    SetAbility63(c);
    SetGrab(c, 120, 4, 8);
    c.kindScratch[0] = 0;
    c.kindState = 0;
    c.kindScratch[6] = 100;
    // The hooks for postures 4 and 10 add the timed grab and the rare 173 to what the frame itself
    // decides.
    c.postureHooks[4] = &frames_impl::Class4Kind130;
    c.postureHooks[10] = &frames_impl::Class10PushesRecovery;
    c.think = &ThinkKind130;
}

// ---- 131 ----
int32_t ThinkKind131(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    int32_t* w = c.kindScratch;
    // Chosen anew on each frame, so the installer's list 314 lasts only until the first think.
    SetChoiceList(c, Has(s, kRange3_2) ? 246 : 247);
    // Stages in `w[0]`: 0 passes straight to 1, which fights normally until timer 0 stops; 2 lasts
    // one frame and raises the flags; 3 holds the guard walk until the 300 run out, then clears
    // them and starts again with 1200.
    switch (w[0]) {
    case 0:
        w[0] = 1;
        break;
    case 1:
        if (Stopped(c, 0)) {
            w[0] = 2;
            c.kindTimers[0] = 300;
        }
        break;
    case 2:
        c.behaviourFlags |= 0x1C000000u;
        w[0] = 3;
        break;
    default:
        if (Stopped(c, 0)) {
            w[0] = 0;
            c.kindTimers[0] = 1200;
            c.behaviourFlags &= ~0x1C000000u;
        }
        break;
    }
    // Tested after the switch, so the guard walk begins in the very frame that enters stage 2, and
    // the frame that leaves stage 3 already fights.
    if (w[0] == 2 || w[0] == 3) {
        const bool inFar = Has(s, kRangeAttack);
        // The walk changes sides partway: from 300 down to 180 it goes one way, from 179 on the
        // other. Outside kRangeAttack it moves straight sideways (0xC000, 0x4000); inside, the
        // direction leans 45 degrees towards the back (0xA000, 0x6000).
        const int32_t dir = c.kindTimers[0] > 179 ? (inFar ? 0xA000 : 0xC000) : (inFar ? 0x6000 : 0x4000);
        Stick(in, 0.5f, dir);
        Hold(in, kEnemyButtonGuard);
        // Frame130 is skipped, so its attacks, sway and posture count rest during the guard walk.
        return 1;
    }
    return frames_impl::Frame130(c, s, in, true);
}
void InstallKind131(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.6f, 1.8f);
    SetMotionStyle(c, 0, 206);
    SetChoiceList(c, 314);
    c.behaviourFlags |= 0x41D000u;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    SetEscapePresses(c, 4, 8);
    c.kindScratch[0] = 0;
    // Goes with stage 0 above: the fight opens with a full 1200 of the normal frame before the
    // first guard walk.
    c.kindTimers[0] = 1200;
    c.postureHooks[4] = &frames_impl::Class4Kind131;
    c.postureHooks[10] = &frames_impl::Class10PushesRecovery;
    c.think = &ThinkKind131;
}

}  // namespace ekinds
