// Kinds 76 and 77: a guard-stance fighter whose strength the story sets. The starting stage comes from named
// scenario flags; each stage raises the chances once and picks the choice list.
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/mission/scenario_state.h"

namespace {
namespace guard_impl {

// Keeps a stage number and a copy of the unraised chances in kindScratch, and lets both steer the
// choices made on each think call. The install picks an even stage and saves the chances. The
// first think call with a target turns that stage odd, applying its flags, choice list and raises.
// After that the think function works down an ordered list of situations, and a step that returns
// hides those below it. The two posture hooks use the same control and stage flags.
constexpr int32_t kStage = 0;
constexpr int32_t kPending = 1;
constexpr int32_t kNear = 2, kFar = 3, kDefense = 4, kSway = 5;
constexpr int32_t kMoving = 7;

// The sum is clamped to 0..99 before it is narrowed to a byte: 85 + 20 gives 99, not 105.
uint8_t Up(int32_t base, int32_t add) {
    const int32_t v = base + add;
    return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v));
}

bool Friendly(const EnemyControl& c) { return c.fighter != nullptr && c.fighter->GetRole() == kRoleNpc; }

// Adds to the values saved at install rather than to the current chances, so raises do not pile
// up.
void RaiseAll(EnemyControl& c, int32_t add) {
    c.chances[0] = Up(c.kindScratch[kNear], add);
    c.chances[1] = Up(c.kindScratch[kFar], add);
    c.chances[2] = Up(c.kindScratch[kDefense], add);
    c.chances[3] = Up(c.kindScratch[kSway], add);
}

// Each even stage sets itself up once and becomes odd.
void SetUpStage(EnemyControl& c) {
    using namespace ekinds;
    // A reference, so each assignment below writes the new stage straight back to kindScratch. The
    // odd values match no case, which is what makes the setup run once.
    int32_t& stage = c.kindScratch[kStage];
    switch (stage) {
    case 0:
        c.behaviourFlags |= 0x4000080u;
        SetChoiceList(c, 283);
        stage = 1;
        break;
    case 2:
        c.behaviourFlags |= 0x4000080u;
        SetChoiceList(c, 284);
        c.chances[0] = Up(c.kindScratch[kNear], 20);
        c.chances[2] = Up(c.kindScratch[kDefense], 30);
        stage = 3;
        break;
    case 4:
        c.behaviourFlags |= 0x880u;
        SetChoiceList(c, 284);
        RaiseAll(c, 20);
        stage = 5;
        break;
    case 6:
    case 8:
        c.behaviourFlags |= 0x800u;
        SetChoiceList(c, 284);
        RaiseAll(c, 30);
        ++stage;
        break;
    case 10:
        SetChoiceList(c, 284);
        stage = 11;
        break;
    default:
        break;
    }
    // Outside the switch, so it is tested on every call while the stage stays 11, not just on the
    // call that set it up.
    if (stage == 11 && c.groupPhase == 1) c.groupPhase = 6;
}

// Leaves out 1 and 11, the stages reached from 0 and 10, so the moving counter does not run in
// those two.
bool OddFightingStage(int32_t stage) { return stage == 3 || stage == 5 || stage == 7 || stage == 9; }

}  // namespace guard_impl
}  // namespace

namespace ekinds {

void InstallKind76(EnemyControl& c) {
    using namespace guard_impl;
    SetMotionStyle(c, 0, 279);
    c.think = &ThinkKind76;
    // ThinkKind76 has branches for postures 1 and 2, hence the two classes enabled here.
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    c.postureHooks[1] = &HandleKind76Class1;
    c.postureHooks[4] = &HandleKind76Class4;
    c.behaviourFlags |= 0x11000u;
    SetDistances(c, 1.8f, 3.2f, 1.8f);
    SetAbility63(c);
    SetGrab(c, 60, 4, 8);
    ClearHActRestriction(c);
    c.kindScratch[kPending] = 0;
    // Copies chances 0..3 to words 2..5. This has to come before SetUpStage runs, because its
    // raises start from these copies.
    for (int32_t i = 0; i < 4; ++i) c.kindScratch[kNear + i] = c.chances[i];
    // The first test that passes wins: with flags 1134 and 1140 both matching, the stage is 0.
    // Stage 8 remains when none match, and an NPC gets 10 whatever the flags say.
    int32_t stage = 8;
    if (Friendly(c))
        stage = 10;
    else if (CScenarioState::TestNamedFlag(1134, 1))
        stage = 0;
    else if (CScenarioState::TestNamedFlag(1137, 1))
        stage = 2;
    else if (CScenarioState::TestNamedFlag(1140, 1))
        stage = 4;
    else if (CScenarioState::TestNamedFlag(1143, 1))
        stage = 6;
    c.kindScratch[kStage] = stage;
}

// Kind 77 gets the same think function, hooks and stage selection as kind 76.
void InstallKind77(EnemyControl& c) { InstallKind76(c); }

int32_t ThinkKind76(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace guard_impl;
    int32_t* w = c.kindScratch;
    // Mirrors bit 0x400 of the target's behaviour flags into this fighter's AI flags, clearing it
    // again when the target lacks it. Without a target the old value stays.
    if (Friendly(c) && s.target != nullptr) {
        const EnemyControl* other = s.target->GetControl();
        if (other != nullptr && (other->behaviourFlags & 0x400u) != 0)
            c.aiFlags |= 0x400000u;
        else
            c.aiFlags &= ~0x400000u;
    }
    // Returns before SetUpStage, so an even stage waits for the first call that has a target.
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    Hold(in, kEnemyButtonRun);
    SetUpStage(c);

    // 4. Moving.
    if (s.posture == 1) {
        if (OddFightingStage(w[kStage])) {
            if (c.IsSequencePending(83) || c.currentSequence == 83) return 2;
            // Counts moving calls up to 60. The test below needs more than 30, so counting from
            // zero it can first pass on the 31st call.
            if (w[kMoving] < 60) ++w[kMoving];
            if (w[kMoving] > 30 && s.targetPosture == 3 && IsSelfSubState3(c, s)) {
                ClearSequence(c);
                c.PushSequence(83);
                PushChoice(c);
                w[kMoving] = 0;
                Pause120(c, true);
                return 2;
            }
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    w[kMoving] = 0;

    // 5.1 Target down.
    if (s.targetHelpless) {
        // Timer 3 spaces these pushes 480 apart. While it runs, an idle fighter in engage range
        // gets a guard walk instead.
        if (Has(s, kRangeAttack) && Stopped(c, 3)) {
            c.PushSequence(w[kStage] == 1 ? PickGuardWalk(c) : 67);
            c.kindTimers[3] = 480;
        } else if (Has(s, kRangeEngage) && c.IsIdle()) {
            c.PushSequence(PickGuardWalk(c));
        }
        return 2;
    }
    // 5.2 Threatened.
    if (IsThreatened(s)) {
        c.PushSequenceUnique(87);
        return 2;
    }
    // 5.3 Behind the target.
    if (Abs16(s.selfBearing) > 0x6000 && c.IsIdle()) {
        // A bearing above 0x6000 is more than 135 degrees off, as 0x10000 is a full turn. In
        // attack range nothing is pushed: the wait timer set here satisfies the first half of the
        // next block's test on this same call.
        ClearSequence(c);
        if (Has(s, kRangeEngage)) {
            if (Has(s, kRangeAttack)) {
                c.waitTimer = 120;
            } else {
                c.PushSequence(157);
                return 2;
            }
        } else {
            c.PushSequence(121);
            return 2;
        }
    }
    // 5.4 Quiet, or the target in class 10.
    if ((c.waitTimer != 0 || s.targetPosture == 10) && c.IsIdle()) {
        if (!Has(s, kRangeAttack)) {
            c.PushSequence(131);
            return 2;
        }
        if (NearRoll(c, s)) {
            PushChoice(c);
            return 2;
        }
    }
    // 5.5 Class 2.
    if (s.posture == 2) {
        if (s.targetHelpless || !Has(s, kRange1_8)) return 2;
        if (NearRoll(c, s)) {
            Hold(in, kEnemyButtonHeavy);
            return 1;
        }
        return 2;
    }
    // 5.6 Idle turn.
    if (c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter)) {
        // Timer 2 restarts whether or not the roll succeeds, so a failed roll is not repeated on
        // the next frame.
        if (Has(s, kRange3_6) && s.targetMotionFlag17 == 0 && Stopped(c, 2)) {
            if (NearRoll(c, s)) {
                c.keepFrames = 0;
                c.PushSequence(122);
                w[kPending] = 1;
            }
            c.kindTimers[2] = 120;
            return 2;
        }
        if (Has(s, kRange1_4) && !c.IsSequencePending(122) && c.currentSequence != 122) {
            ClearSequence(c);
            c.PushSequenceUnique(151);
            c.kindTimers[2] = 120;
            return 2;
        }
    }
    // 5.7 The pick gate, state 20 and the open target.
    int32_t r = PickGateStep(c, in, 1);
    if (r >= 0) return r;
    if (s.targetState20 && Has(s, kRange2_2)) {
        ClearSequence(c);
        PushChoice(c);
        w[kPending] = 1;
        return 2;
    }
    // Does not return: the default think still runs after the pause. Stage 3 passes false here,
    // unlike 5, 7 and 9.
    if (!c.IsQueueNonEmpty() && s.targetOpen && Has(s, kRangeAttack)) {
        const int32_t st = w[kStage];
        Pause120(c, st == 5 || st == 7 || st == 9);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// Setup of stages 4, 6 and 8 sets bit 0x800, which skips the roll and makes the push certain.
int32_t HandleKind76Class1(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr) return 0;
    const bool flagged = (c.behaviourFlags & 0x800u) != 0;
    if (flagged || Roll(c, s.chanceDefense)) c.PushSequenceUnique(87);
    return 0;
}

int32_t HandleKind76Class4(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr) return 0;
    if (c.fighter != nullptr && ekinds::FighterHoldSubState(*c.fighter) == 1) return 0;
    // b is at least 5 and is squared below, so the value passed on is at least 25; a b of 12 would
    // give 144.
    int32_t b = Lerp100(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (PeriodicChance(c, b * b, 1, 1) && c.IsIdle()) {
        ClearSequence(c);
        PushChoice(c, ChoiceList(285));
    }
    return 0;
}

}  // namespace ekinds
