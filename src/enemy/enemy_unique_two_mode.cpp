// Kind 37: a two-mode fighter, ranged while it carries its kind-25 weapon (keeping its distance, guarding and
// firing on a surprise roll) and close-in otherwise.
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace two_mode_impl {

// Indices into kindScratch. An even stage (0 ranged, 2 close) asks ThinkKind37 to run that mode's
// setup once; it then moves to the odd stage after it (1 or 3).
constexpr int32_t kStage = 0, kPending = 1;

// A target with a nonzero held kind gets a second roll at four times the value: with chanceNear 50
// the rolls use 50 and then 200 against 6000. Success on the first skips the second.
bool Surprise(EnemyControl& c, const EnemySituation& s) {
    if (ekinds::RollMod(c, 6000, s.chanceNear)) return true;
    return s.target != nullptr && GetFighterHeldKind(*s.target) != 0 && ekinds::RollMod(c, 6000, 4 * s.chanceNear);
}

bool Idle(const EnemyControl& c) { return c.IsIdle() && !c.IsQueueNonEmpty(); }

int32_t OpenRule(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (!c.IsQueueNonEmpty() && s.targetOpen && ekinds::Has(s, kRangeAttack)) ekinds::Pause120(c, c.difficulty > 1);
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Ranged(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, bool surprise) {
    using namespace ekinds;
    // Without kRange3_6 the later range tests are not reached: the fighter guards while idle, and
    // a surprise queues sequence 174.
    if (!Has(s, kRange3_6)) {
        if (!Idle(c)) return 2;
        if (s.targetMotionFlag17) return 1;
        in.held = kEnemyButtonGuard;
        if (surprise) {
            c.PushSequence(174);
            return 2;
        }
        return 1;
    }
    if (s.targetMotionFlag17) {
        if (c.IsQueueNonEmpty()) return EnemyControl::ThinkDefault(c, s, in);
        if (Has(s, kRange1_8)) {
            c.PushSequence(PickGuardWalk(c));
            return 2;
        }
        // Timer slot 2 belongs to sequence 67 in both modes, as Close tests and loads the same
        // slot.
        if (surprise && Stopped(c, 2)) {
            ClearSequence(c);
            c.PushSequence(67);
            c.kindTimers[2] = 300;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (!Has(s, kRange3_2)) {
        SetChoiceList(c, 53);
        if (surprise) {
            PushChoice(c, ChoiceList(53));
            return 2;
        }
        // No return here: the run button stays held while OpenRule decides the rest.
        Hold(in, kEnemyButtonRun);
    } else if (Has(s, kRange2_2)) {
        SetChoiceList(c, 54);
        c.urgeTimer = 300;
    } else if (Idle(c)) {
        c.PushSequence(61);
        c.PushSequence(PickGuardWalk(c));
        return 2;
    }
    return OpenRule(c, s, in);
}

int32_t Close(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, bool surprise) {
    using namespace ekinds;
    if (s.targetMotionFlag17) {
        if (c.IsQueueNonEmpty()) return EnemyControl::ThinkDefault(c, s, in);
        if (Has(s, kRange2_2)) {
            if (surprise && Stopped(c, 2)) {
                ClearSequence(c);
                c.PushSequence(67);
                c.kindTimers[2] = 300;
                return 2;
            }
            return EnemyControl::ThinkDefault(c, s, in);
        }
        if (!Stopped(c, 1)) return EnemyControl::ThinkDefault(c, s, in);
        ClearSequence(c);
        c.PushSequenceUnique(131);
        c.kindTimers[1] = 120;
        return 2;
    }
    // This roll is separate from the surprise passed in. When it succeeds with both ranges
    // present, nothing is queued and the sway test below still runs.
    if (RollMod(c, 6000, s.chanceNear)) {
        if (!Has(s, kRange3_6)) {
            c.PushSequence(61);
            return 2;
        }
        if (!Has(s, kRangeEngage)) {
            c.PushSequence(64);
            return 2;
        }
    }
    // Roll stands last so that it is made only for a threatened fighter whose timer slot 3 has
    // stopped.
    if (Stopped(c, 3) && IsThreatened(s) && Roll(c, s.chanceSway)) {
        ClearSequence(c);
        const uint32_t d = PickSwayAway(c, s, 1);
        // Sways 154 and 160 are followed by sequence 70, 155 and 161 by 71; another result gets no
        // follow-up.
        if (d == 154 || d == 160) c.PushSequence(70);
        if (d == 155 || d == 161) c.PushSequence(71);
        c.kindTimers[3] = 600;
        return 2;
    }
    return OpenRule(c, s, in);
}

// Loads timer slot 0 after motions 5474 and 5477, which makes ThinkKind37 hold back until Stopped
// accepts that slot. The fighter's own motion is preferred; the situation's serves when there is
// no fighter.
int32_t Class3(EnemyControl& c, const EnemySituation& s) {
    const int32_t motion = c.fighter != nullptr ? c.fighter->aiMotion.motionId : s.motion;
    if (motion == 5474 || motion == 5477) c.kindTimers[0] = c.easyMode != 0 ? 240 : 120;
    return 0;
}

}  // namespace two_mode_impl
}  // namespace

namespace ekinds {

// Chooses the starting mode from the held kind and leaves an even stage, so the first think to
// reach the switch also sets the aura and charging, which are not set here.
void InstallKind37(EnemyControl& c) {
    using namespace two_mode_impl;
    SetMotionStyle(c, 25, 269);
    SetMotionStyle(c, 23, 268);
    c.think = &ThinkKind37;
    c.postureHooks[3] = &Class3;
    c.behaviourFlags &= ~0x18000u;
    if (c.GetHeldKind() == 25) {
        ThinkInClass(c, 12, true);
        SetDistances(c, 17.0f, 18.0f, 1.8f);
        SetChoiceList(c, 53);
        c.behaviourFlags |= 0x400000u;
        c.kindScratch[kStage] = 0;
    } else {
        SetDistances(c, 2.6f, 3.6f, 1.8f);
        SetChoiceList(c, 55);
        // This mask contains the 0x400000 bit that the ranged branch sets too.
        c.behaviourFlags |= 0xF0401002u;
        c.kindScratch[kStage] = 2;
    }
}

int32_t ThinkKind37(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace two_mode_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    // Rolled ahead of the gates below, so a call that returns early has rolled as well.
    const bool surprise = Surprise(c, s);
    if (w[kPending] != 0 && !c.IsIdle()) return 2;
    w[kPending] = 0;
    if (!Stopped(c, 0)) {
        if (!c.IsIdle()) return 2;
        Hold(in, kEnemyButtonRun);
        return 1;
    }
    // While waitTimer runs, the mode code is skipped and an idle fighter with an empty queue draws
    // from the current choice list.
    if (c.waitTimer != 0) {
        if (Idle(c)) PushChoice(c);
        return 2;
    }
    switch (w[kStage]) {
    case 1:
        return Ranged(c, s, in, surprise);
    case 3:
        return Close(c, s, in, surprise);
    // One-time entry to close mode. The stage advances before Close runs, so the next think skips
    // this setup.
    case 2:
        if (c.fighter != nullptr) enemy_kinds::KindStartAura(*c.fighter, 14, 0);
        SetCharging(c, c.easyMode == 0);
        SetChoiceList(c, 55);
        SetDistances(c, 2.6f, 3.6f, 1.8f);
        w[kStage] = 3;
        return Close(c, s, in, surprise);
    // Stage 0 and unexpected values land here and enter ranged mode, undoing the aura and charging
    // of close mode.
    default:
        if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 14, 0);
        SetCharging(c, false);
        SetChoiceList(c, 53);
        SetDistances(c, 17.0f, 18.0f, 1.8f);
        w[kStage] = 1;
        return Ranged(c, s, in, surprise);
    }
}

}  // namespace ekinds
