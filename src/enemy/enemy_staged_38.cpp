// Kind 38: a staged fight whose script of 12 stages repeats (stages 0-11 in its first arena, 12-23 elsewhere),
// raising its chances, tuning and auras as its health falls, and a closing stage pair (24-27) that requests its
// own heat action once its health is below 40 %.
#include "engine/system/debug_output.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace staged38_impl {

// Runs a small state machine in c.kindScratch: ThinkKind38 deals with movement and immediate
// reactions, then calls RunStage until a stage answers or leaves. The posture hooks run apart from
// that and just set the flags kStepDone and kHeatDone, which the stages poll to see that a motion
// or heat action has happened. InstallKind38 has to run first, because it stores the base chances
// from which the stages compute their raised ones. Stages 12 to 23 share the code of 0 to 11, and
// health below 40 leads from them into the closing stages.
constexpr int32_t kStage = 0, kPending = 1, kNear = 2, kDefense = 3, kSway = 4, kStartHealth = 5;
// kMoving counts think calls spent in posture 1, kCharge says whether the current stage permits
// the moving charge, kElsewhere is 1 outside the first arena, and kToggle alternates the two
// closing attacks.
constexpr int32_t kHeatDone = 6, kMoving = 7, kCharge = 8, kElsewhere = 9, kStepDone = 10, kToggle = 11;
constexpr int32_t kHActFirstArena = 6150, kHActElsewhere = 6155, kHActClosing = 6160;
constexpr int32_t kStageFirstArena = 2;
// Bounds the stage loop within one think call, in case stages keep passing control on to each
// other.
constexpr int32_t kMaxStagePasses = 32;

// Clamps before narrowing, because a doubled chance can exceed a byte: 2 * 130 = 260 would
// otherwise wrap to 4.
uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// Returns to the base chances, takes the health a as the new reference for Waiting and switches
// off both stage auras. chances[2] is left as it is.
void SetUp(EnemyControl& c, int32_t a) {
    c.chances[0] = Cap99(c.kindScratch[kNear]);
    c.chances[3] = Cap99(c.kindScratch[kSway]);
    c.kindScratch[kStartHealth] = a;
    if (c.fighter != nullptr) {
        enemy_kinds::KindStopAura(*c.fighter, 15, 0);
        enemy_kinds::KindStopAura(*c.fighter, 16, 0);
    }
}

void TuningWords(EnemyControl& c, int32_t x, int32_t y) {
    if (c.fighter == nullptr) return;
    ekinds::KindFighterExtras& e = ekinds::Extras(*c.fighter);
    e.tuningA = x;
    e.tuningB = y;
}

// Also advances the stage, so a set-up stage that calls this must not add to kStage itself. It
// restarts timer 0 at 2400, the longest that the following waiting stage lasts while the enemy is
// in posture 0, and stores value as the permission for the moving charge.
void Tuning(EnemyControl& c, int32_t style, int32_t x, int32_t y, int32_t value) {
    ekinds::SetMotionStyle(c, 0, style);
    TuningWords(c, x, y);
    ekinds::SetDistances(c, 2.2f, 3.2f, 1.8f);
    ++c.kindScratch[kStage];
    c.kindScratch[kCharge] = value;
    c.kindTimers[0] = 2400;
}

// Sets the charging state and its behaviour bit together and moves on one stage. Lower undoes the
// first two but leaves the stage to its caller, which adds 1 in UntilDone and goes back 11 at the
// end of the script.
void Raise(EnemyControl& c) {
    ekinds::SetCharging(c, true);
    c.behaviourFlags |= 0x8000000u;
    ++c.kindScratch[kStage];
}

void Lower(EnemyControl& c) {
    ekinds::SetCharging(c, false);
    c.behaviourFlags &= ~0x8000000u;
}

// Next runs the new stage within the same think call, Leave ends the loop and goes on with the
// rest of ThinkKind38, and Answer makes ThinkKind38 return the stored value at once.
enum class Flow { Next, Leave, Answer };

// A waiting stage (1, 4, 7 and their +12 twins): in class 0 with the health 10 points below the stage's start,
// or timer 0 run out, the enemy rises (answer 2).
Flow Waiting(EnemyControl& c, const EnemySituation& s, int32_t a, bool clearFirst, int32_t* answer) {
    // With a start health of 80 the enemy rises at 69 but not yet at 70.
    if (s.posture == 0 && (a < c.kindScratch[kStartHealth] - 10 || ekinds::Stopped(c, 0))) {
        if (clearFirst) ekinds::ClearSequence(c);
        Raise(c);
        // Cleared before the following stage begins to poll it; a flag left over from an earlier
        // stage would end that one at once.
        c.kindScratch[kStepDone] = 0;
        *answer = 2;
        return Flow::Answer;
    }
    return Flow::Leave;
}

// A stage that plays `sequence` until the step-done flag is set, then lowers and moves on.
Flow UntilDone(EnemyControl& c, uint32_t sequence, bool unique, int32_t* answer) {
    // While the flag is unset, each call empties the queue and pushes the sequence again. One of
    // the hooks Class12And13 and Class14 has to set the flag, as there is no timeout here.
    if (c.kindScratch[kStepDone] == 0) {
        ekinds::ClearSequence(c);
        if (unique)
            c.PushSequenceUnique(sequence);
        else
            c.PushSequence(sequence);
        *answer = 2;
        return Flow::Answer;
    }
    Lower(c);
    ++c.kindScratch[kStage];
    // Next lets the set-up stage that follows run in the same call, so the enemy does not spend a
    // frame with the old tuning.
    return Flow::Next;
}

Flow RunStage(EnemyControl& c, const EnemySituation& s, int32_t a, int32_t* answer) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    int32_t& stage = w[kStage];
    if (stage < 0 || stage > 27) {
        // An unknown stage restarts the script of the arena the fight is in (running "stage + 1" from here
        // would never reach a known stage).
        stage = w[kElsewhere] != 0 ? 12 : 0;
    }
    // Stage 16 runs the code of stage 4, while 24 to 27 keep their own numbers. The variable stage
    // is a reference to the stored value, so the cases below still change the real stage.
    const int32_t n = stage < 24 ? stage % 12 : stage;
    switch (n) {
    case 0:
        SetUp(c, a);
        Tuning(c, 274, 550, 40, 0);
        SetChoiceList(c, 56);
        return Flow::Next;
    case 1:
    case 4:
        return Waiting(c, s, a, false, answer);
    case 2:
    case 5:
        return UntilDone(c, 98, true, answer);
    case 3:
        SetUp(c, a);
        Tuning(c, 270, 550, 40, 1);
        SetChoiceList(c, 57);
        return Flow::Next;
    case 6:
        // Half as much again on the stored base: 40 becomes 60, and 70 becomes 105 and is capped
        // at 99.
        c.chances[0] = Cap99(w[kNear] + w[kNear] / 2);
        c.chances[3] = Cap99(w[kSway] + w[kSway] / 2);
        w[kStartHealth] = a;
        if (c.fighter != nullptr) enemy_kinds::KindStartAura(*c.fighter, 15, 0);
        Tuning(c, 270, 550, 40, 1);
        SetChoiceList(c, 58);
        return Flow::Next;
    case 7:
        return Waiting(c, s, a, true, answer);
    case 8:
        return UntilDone(c, 171, true, answer);
    case 9:
        // Doubles the stored base and not the current chance, so 40 goes to 80 even though stage 6
        // had already made it 60.
        c.chances[0] = Cap99(2 * w[kNear]);
        c.chances[3] = Cap99(2 * w[kSway]);
        if (c.fighter != nullptr) {
            enemy_kinds::KindStopAura(*c.fighter, 15, 0);
            enemy_kinds::KindStartAura(*c.fighter, 16, 0);
        }
        Tuning(c, 273, 1100, 20, 1);
        // Stage 8 ended with this flag set, and stage 10 does not clear it on its way to stage 11,
        // which would then finish without playing its sequence.
        w[kStepDone] = 0;
        SetChoiceList(c, 59);
        return Flow::Next;
    case 10: {
        // Keeps attacking until timer 0 has run out and the enemy is in posture 0. Health plays no
        // part here, which is why stage 9 does not renew the start health.
        if (!Stopped(c, 0) || s.posture != 0) {
            const uint32_t d = PickSwayAway(c, s, 0);
            const bool roll = RollMod(c, 6000, s.chanceNear);
            const bool far = !Has(s, kRangeAttack);
            // Outside attack range the enemy steps in with 157, or sways in direction d if one was
            // found and kRange3_6 holds. Inside attack range a won roll picks from the choice
            // list; a lost one sways if it can and otherwise leaves the frame to the default
            // thinking.
            if (d == kNone) {
                if (far) {
                    ClearSequence(c);
                    c.PushSequence(157);
                } else {
                    if (!roll) return Flow::Leave;
                    ClearSequence(c);
                    PushChoice(c);
                }
            } else if (far || !roll) {
                ClearSequence(c);
                c.PushSequence(Has(s, kRange3_6) ? d : 157);
            } else {
                ClearSequence(c);
                PushChoice(c);
            }
            *answer = 2;
            return Flow::Answer;
        }
        ClearSequence(c);
        SetCharging(c, true);
        c.behaviourFlags |= 0x8000000u;
        if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 16, 0);
        // Takes back the 1100 and 20 that stage 9 had set, so they apply to stage 10 alone.
        TuningWords(c, 550, 40);
        ++stage;
        *answer = 2;
        return Flow::Answer;
    }
    case 11:
        if (w[kStepDone] == 0) {
            ClearSequence(c);
            c.PushSequence(91);
            *answer = 2;
            return Flow::Answer;
        }
        Lower(c);
        // Subtracts from the real stage, so 11 goes to 0 and 23 to 12 and the fight stays in its
        // own half of the script.
        stage -= 11;  // the script repeats from its set-up stage
        return Flow::Leave;
    case 24:
        ClearSequence(c);
        // Holds here until Class14 has seen heat action 6160 playing. As long as that action is
        // not pending it is requested again on each call; once it is, sequence 171 is pushed.
        if (w[kHeatDone] == 0) {
            if (HasPendingHActNumbered(c, kHActClosing))
                c.PushSequence(171);
            else
                RestrictHAct(c, kHActClosing);
            *answer = 2;
            return Flow::Answer;
        }
        for (int32_t i : {0, 2, 3}) {
            const int32_t base = w[i == 0 ? kNear : (i == 2 ? kDefense : kSway)];
            int32_t v = base + base / 2;
            // With the upper limit below, the result is 99 or 100 whatever the base: 40 gives 60
            // and is lifted to 99, 80 gives 120 and is cut to 100.
            if (v < 99) v = 99;
            // A chance above 100 would turn the cooldown formula negative and wrap the 16-bit cooldowns.
            if (v > 100) v = 100;
            c.chances[i] = uint8_t(v);
        }
        SetMotionStyle(c, 0, 271);
        TuningWords(c, 550, 40);
        SetDistances(c, 2.6f, 3.6f, 1.8f);
        SetChoiceList(c, 61);
        stage = 25;
        return Flow::Next;
    case 25:
        // A target in state 20 is enough by itself; otherwise timer 0, the random roll and the
        // range all have to agree.
        if (s.targetState20 || (Stopped(c, 0) && RollMod(c, 6000, s.chanceNear) && Has(s, kRange5_0))) {
            ClearSequence(c);
            c.PushSequence(w[kToggle] != 0 ? 64 : 61);
            w[kToggle] = w[kToggle] != 0 ? 0 : 1;
            // Class 3 thinking is off from the install on, and stage 26 has to run while the enemy
            // is in posture 3, so it is enabled before Raise moves on to that stage. Stage 27
            // disables it again.
            ThinkInClass(c, 3, true);
            Raise(c);
            *answer = 2;
            return Flow::Answer;
        }
        return Flow::Leave;
    case 26:
        if (s.posture == 3) {
            if (c.fighter != nullptr) c.fighter->TurnTo(S16(s.targetBearing), 8192);
            *answer = 2;
            return Flow::Answer;
        }
        // Once posture 3 is over, this spaces out the attacks that stage 25 starts by itself.
        c.kindTimers[0] = 300;
        stage = 27;
        return Flow::Leave;
    case 27:
        SetCharging(c, false);
        c.behaviourFlags &= ~0x8000000u;
        ThinkInClass(c, 3, false);
        stage = 25;
        return Flow::Leave;
    default:
        return Flow::Leave;
    }
}

// In the first arena the default handler does the work; elsewhere sequence 173 replaces it.
int32_t Class10(EnemyControl& c, const EnemySituation& s) {
    if (c.kindScratch[kElsewhere] != 0) {
        ekinds::ClearSequence(c);
        c.PushSequence(173);
        return 0;
    }
    EnemyControl::HandleClass10(c, s);
    return 0;
}

// Either the situation's motion or the fighter's own may match, so a motion visible in just one of
// them still completes the step.
int32_t Class12And13(EnemyControl& c, const EnemySituation& s) {
    if (s.motion == 5649 || s.motion == 5653 ||
        (c.fighter != nullptr && (c.fighter->aiMotion.motionId == 5649 || c.fighter->aiMotion.motionId == 5653)))
        c.kindScratch[kStepDone] = 1;
    return 0;
}

// The closing action releases stage 24, while any other one playing counts as the finished step of
// stages such as 2, 8 and 11. A negative number changes neither flag.
int32_t Class14(EnemyControl& c, const EnemySituation& /*s*/) {
    const int32_t playing = ekinds::GetHActArchiveNo(c);
    if (playing == kHActClosing)
        c.kindScratch[kHeatDone] = 1;
    else if (playing >= 0)
        c.kindScratch[kStepDone] = 1;
    return 0;
}

}  // namespace staged38_impl
}  // namespace

namespace ekinds {

// The default install goes first, because the lines after it replace its think function and hooks
// and read the chances. The start stage depends on the arena, and only the 12 to 23 half can lead
// to the closing stages.
void InstallKind38(EnemyControl& c) {
    using namespace staged38_impl;
    EnemyControl::InstallDefault(c);
    SetMotionStyle(c, 0, 274);
    c.think = &ThinkKind38;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    ThinkInClass(c, 3, false);
    c.postureHooks[10] = &Class10;
    c.postureHooks[12] = &Class12And13;
    c.postureHooks[13] = &Class12And13;
    c.postureHooks[14] = &Class14;
    SetChoiceList(c, 56);
    if (c.difficulty >= 1)
        c.behaviourFlags |= 0x18000u;
    else
        c.behaviourFlags &= ~0x18000u;
    c.behaviourFlags |= 0x400000u;
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    c.kindScratch[kHeatDone] = 0;
    SetAbility63(c);
    SetGrab(c, 120, 4, 9);
    // The defense chance is kept for both starts: the closing stage reads it.
    c.kindScratch[kNear] = c.chances[0];
    // The stages scale these stored values and not c.chances, so repeated passes through the
    // script do not pile up their raises.
    c.kindScratch[kDefense] = c.chances[2];
    c.kindScratch[kSway] = c.chances[3];
    if (CurrentStageId() == kStageFirstArena) {
        c.kindScratch[kStage] = 0;
        SetEscapePresses(c, 3, 7);
        RestrictHAct(c, kHActFirstArena);
        c.kindScratch[kElsewhere] = 0;
    } else {
        c.kindScratch[kStage] = 12;
        SetEscapePresses(c, 4, 9);
        RestrictHAct(c, kHActElsewhere);
        c.kindScratch[kElsewhere] = 1;
    }
}

// Works from the most urgent case down: movement, the shared steps, a target in state 20, the
// stages, then the reactions that apply when no stage has answered.
int32_t ThinkKind38(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace staged38_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const int32_t a = HealthA(c);

    // 2. Moving: the charge, while the stage's tuning allows it.
    if (s.posture == 1) {
        if (w[kCharge] == 0) return EnemyControl::ThinkDefault(c, s, in);
        // Answers early while the charge is queued or playing, so it is not pushed twice.
        if (c.IsSequencePending(83) || c.currentSequence == 83) return 2;
        const int32_t t = w[kElsewhere] != 0 ? 45 : 60;
        // Counts calls and stops at t + 30. The charge needs more than t, so the 61st counted call
        // in the first arena, or the 46th elsewhere, is the first that can start it. A lost roll
        // keeps the count, so later calls roll again.
        if (w[kMoving] < t + 30) ++w[kMoving];
        if (s.targetPosture == 3 && w[kMoving] > t && IsSelfSubState3(c, s) && NearRoll(c, s)) {
            ClearSequence(c);
            c.PushSequence(83);
            w[kMoving] = 0;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Leaving posture 1 restarts the count, so the charge needs one unbroken spell of movement.
    w[kMoving] = 0;
    int32_t r = Class2Step(c, s, in);
    // A negative result means that the step had nothing to do; 0 and above is a final answer.
    if (r >= 0) return r;
    if ((r = PickGateStep(c, in, 1)) >= 0) return r;
    if (IdleTurnStep(c, s, 2, 122, false, false)) return EnemyControl::ThinkDefault(c, s, in);
    // Stage 25 is left out because it has its own attack for this state, with the alternation and
    // the move to stage 26.
    if (Has(s, kRange2_2) && s.targetState20 && w[kStage] != 25) {
        ClearSequence(c);
        c.PushSequence(70);
        c.kindTimers[1] = 60;
        return 2;
    }

    // 7. The stages.
    int32_t pass = 0;
    for (; pass < kMaxStagePasses; ++pass) {
        int32_t answer = 0;
        const Flow f = RunStage(c, s, a, &answer);
        if (f == Flow::Answer) return answer;
        if (f == Flow::Leave) break;
    }
    if (pass == kMaxStagePasses) vqd::debug_print("kind 38: stage %d did not settle in one frame\n", w[kStage]);

    // 8. After the stages.
    if (w[kStage] >= 12 && w[kStage] <= 23 && a < 40) {
        RestrictHAct(c, kHActClosing);
        w[kStage] = 24;
    }
    if (s.targetMotionFlag17) {
        // While the flag stays up, each call that gets here sets the timer back to 480, so the
        // enemy reacts again only after the timer has been able to run out.
        if (!Stopped(c, 3)) {
            c.kindTimers[3] = 480;
        } else if (Has(s, kRange1_8)) {
            ClearSequence(c);
            // Without the charge permission 67 is certain; with it a lost roll leads to 97, at
            // most once per 900 of timer 4. If that timer is still running the queue is just
            // emptied, and timer 3 stays stopped, so the next call tries again.
            if (NearRoll(c, s) || w[kCharge] == 0) {
                c.PushSequence(67);
                c.kindTimers[3] = 480;
            } else if (Stopped(c, 4)) {
                c.PushSequence(97);
                c.kindTimers[4] = 900;
                c.kindTimers[3] = 480;
            }
            return 2;
        } else if (Has(s, kRange2_6)) {
            c.PushSequenceUnique(131);
            return 2;
        }
    }
    if (s.targetOpen && Has(s, kRangeAttack)) Pause120(c, c.difficulty > 1);
    // Leaves running or queued sequences alone; the default thinking gets its turn once there is
    // nothing left to play.
    if (!c.IsIdle() || c.IsQueueNonEmpty()) return 2;
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace ekinds
