// Kinds 36, 46 and 47 (the last two fight as partners and watch each other), 120 and 134: routines with frames
// of their own around the shared steps.
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"
#include "src/mission/scenario_state.h"

namespace {
namespace partners_impl {

using ekinds::Has;
using ekinds::Stopped;

// The fighter of `kind` among the fighter manager's 32 slots (not `self`), or null.
Fighter* FindPartner(const EnemyControl& c, int32_t kind) {
    // Slots are scanned from 0 upward, so with several fighters of the kind the lowest slot wins.
    // The self test matters if a kind ever looks for its own number.
    const CActionFighterManager* m = GetFighterManager();
    if (m == nullptr) return nullptr;
    for (int32_t slot = 0; slot < 32; ++slot) {
        Fighter* f = m->GetFighter(slot);
        if (f != nullptr && f != c.fighter && f->GetFighterKind() == kind) return f;
    }
    return nullptr;
}

// Returns -1 when there is no partner, so the tests for postures 3 and 6 in ThinkKind46 and
// ThinkKind47 fail without a null check of their own.
int32_t PartnerClass(const Fighter* partner) { return partner != nullptr ? partner->GetPosture() : -1; }

// Without a manager the result is 0, which matches neither battle 50 nor battle 54, so
// InstallKind36 goes on to its flag tests.
int32_t BattleKind() {
    const CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->battleEventIndex : 0;
}

// Posture hook 14 of kinds 36 and 46. Setting kindScratch[0] closes the branch in both think
// routines that can queue sequence 171, because that branch asks for 0; the two installers put it
// back to 0.
int32_t Class14SetsWork0(EnemyControl& c, const EnemySituation& /*s*/) {
    c.kindScratch[0] = 1;
    return 0;
}

bool IdleTurn(const EnemyControl& c) { return c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter); }

}  // namespace partners_impl
}  // namespace

namespace ekinds {

// ---- 36 ----
void InstallKind36(EnemyControl& c) {
    using namespace partners_impl;
    // The default install comes first so that the settings below land on top of it.
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 1, 297);
    SetChoiceList(c, c.easyMode != 0 ? 65 : 62);
    c.behaviourFlags |= 0x402000u;
    SetAbility63(c);
    SetGrab(c, 240, 10, 20);
    c.kindScratch[0] = 0;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    c.postureHooks[14] = &Class14SetsWork0;
    // This chain decides two things: bits 15 and 16 of behaviourFlags (0x18000), and
    // kindScratch[3], which ThinkKind36 reads to choose its charge window. Battles 50 and 54 take
    // precedence over the scenario flags.
    const int32_t battle = BattleKind();
    if (battle == 50 || battle == 54) {
        c.behaviourFlags &= ~0x18000u;
        c.kindScratch[3] = 0;
    } else if (CScenarioState::TestNamedFlag(28, 0) || CScenarioState::TestNamedFlag(29, 1)) {
        if (c.easyMode != 0)
            c.behaviourFlags &= ~0x18000u;
        else
            c.behaviourFlags |= 0x18000u;
        c.kindScratch[3] = 1;
    } else {
        // Here the bits are set but not cleared: at difficulty 1 or lower they stay as the default
        // install left them.
        if (c.difficulty > 1) c.behaviourFlags |= 0x18000u;
        c.kindScratch[3] = 0;
    }
    c.think = &ThinkKind36;
}

// Runs a ladder of steps from most to least urgent. A step result of zero or more ends the call
// with that value, and a negative one lets the next step try, so moving a step changes which
// reaction wins.
int32_t ThinkKind36(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace partners_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    ChargeRule rule;
    rule.sequence = 82;
    // A nonzero w[3], set by the installer when one of its scenario flag tests passes, moves the
    // window from 60-90 down to 45-75, so the charge can come 15 counts sooner.
    rule.from = w[3] != 0 ? 45 : 60;
    rule.upTo = w[3] != 0 ? 75 : 90;
    int32_t r = ChargeStep(c, s, in, rule);
    if (r >= 0) return r;
    if ((r = Class2Step(c, s, in)) >= 0) return r;
    const bool lastStand = CScenarioState::TestNamedFlag(850, 1) && CScenarioState::TestNamedFlag(851, 0) &&
                           CScenarioState::TestNamedFlag(1120, 0);
    // Needs health below 25 (24 passes, 25 does not) and all three flag tests. It returns 2 even
    // when 171 cannot be queued, so the steps below stay blocked, with the queue emptied on each
    // call, until hook 14 sets w[0] or a condition lapses.
    if (w[0] == 0 && HealthA(c) < 25 && lastStand) {
        ClearSequence(c);
        if (s.posture == 0 && HasPendingHAct(c)) c.PushSequence(171);
        return 2;
    }
    // During the wait a new choice is pushed only into an empty queue, so choices do not pile up
    // call after call.
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) PushChoice(c);
        return 2;
    }
    if ((r = PickGateStep(c, in, 0)) >= 0) return r;
    if (IdleTurnStep(c, s, 1, 122, false, true)) return EnemyControl::ThinkDefault(c, s, in);
    if (s.targetState20) {
        ClearSequence(c);
        // Draws from list 63 for this one push instead of the list set at install.
        PushChoice(c, ChoiceList(63));
        w[1] = 1;
        return 2;
    }
    if ((r = SwayStep(c, s)) >= 0) return r;
    if (s.targetMotionFlag17) {
        // Seeing the flag while timer 2 still runs puts it back to 480. A flag that stays up
        // therefore gets one answer, and the next needs a stretch without the flag long enough for
        // the timer to run out.
        if (!Stopped(c, 2)) {
            c.kindTimers[2] = 480;
        } else {
            bool pushed = false;
            if (Has(s, kRange2_6) && c.attackCooldown == 0) {
                // The cooldown is set before the roll, so a failed roll pays for it too and cannot
                // simply be repeated on the next call.
                SetNearCooldown(c);
                if (NearRoll(c, s)) {
                    ClearSequence(c);
                    c.PushSequence(80);
                    c.kindTimers[2] = 480;
                    pushed = true;
                }
            }
            // Fallback when the close answer was out of range, on cooldown or lost its roll. Timer
            // 3 spaces these out by 900. If it still runs, timer 2 is left alone, so the answer is
            // tried again on the next call. After a pushed 80, control goes on to the default
            // think instead.
            if (!pushed && Stopped(c, 3)) {
                ClearSequence(c);
                c.PushSequence(91);
                c.kindTimers[2] = 480;
                c.kindTimers[3] = 900;
                return 2;
            }
        }
    }
    if (s.targetOpen && Has(s, kRangeAttack)) Pause120(c, c.difficulty > 1);
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- 46 ----
void InstallKind46(EnemyControl& c) {
    using namespace partners_impl;
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 2.6f, 1.8f);
    SetMotionStyle(c, 5, 303);
    SetChoiceList(c, 74);
    // Drops bit 15 and sets bit 22, leaving the other bits as the default install left them.
    c.behaviourFlags = (c.behaviourFlags & ~0x8000u) | 0x400000u;
    ThinkInClass(c, 1, true);
    SetGrab(c, 120, 2, 5);
    c.kindScratch[0] = 0;
    c.postureHooks[14] = &Class14SetsWork0;
    c.think = &ThinkKind46;
}

int32_t ThinkKind46(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace partners_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const Fighter* partner = FindPartner(c, 47);
    const int32_t partnerClass = PartnerClass(partner);
    // Posture 1 is handled wholly by the charge step, so none of the partner rules below apply
    // during it.
    if (s.posture == 1) {
        ChargeRule rule;
        rule.setsFlag = false;
        return ChargeStep(c, s, in, rule);
    }
    w[2] = 0;
    const EnemyControl* partnerControl = partner != nullptr ? partner->GetControl() : nullptr;
    // Either fighter being worn down is enough: ThinkKind47 raises its kindState at 30 health or
    // less. With this fighter at 80 and the partner at 30 the test passes; without a partner only
    // this fighter's own health counts.
    if (w[0] == 0 && ((partnerControl != nullptr && partnerControl->kindState != 0) || HealthA(c) <= 30) &&
        HasPendingHAct(c)) {
        ClearSequence(c);
        c.PushSequence(171);
        return 2;
    }
    // Below difficulty 2, bit 27 of behaviourFlags is held while the partner is in posture 3, and
    // the partner logic is skipped. Kind 47 applies the same rule in return. The clear further
    // down must run on other calls, or the bit would outlast the partner's posture.
    if (partnerClass == 3 && c.difficulty < 2) {
        c.behaviourFlags |= 0x8000000u;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    c.behaviourFlags &= ~0x8000000u;
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) PushChoice(c);
        return 2;
    }
    if (partnerClass == 6) {
        if (!Has(s, kRangeAttack)) {
            c.PushSequenceUnique(131);
            return 2;
        }
        // In attack range this does not end the call; the steps below still run.
        Pause120(c, c.easyMode == 0);
    }
    int32_t r = PickGateStep(c, in, 0);
    if (r >= 0) return r;
    // The list is chosen anew from the current distance, so later pushes suit it. The wait branch
    // above returns earlier and so uses the list left by a previous call.
    SetChoiceList(c, Has(s, kRange3_6) ? 74 : 75);
    if (!s.targetMotionFlag17) {
        if (!Has(s, kRange3_6) && Has(s, kRange5_0) && RollMod(c, 6000, s.chanceNear)) {
            PushChoice(c);
            w[1] = 1;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Timer 1 works like timer 2 of kind 36: a flag seen too soon starts the 300 over.
    if (!Stopped(c, 1)) {
        c.kindTimers[1] = 300;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // The three bands are tried from near to far, so each later one implies the target is outside
    // those before it. In this nearest band a lost roll still empties the queue and returns 2, but
    // leaves timer 1 stopped, so the next call may roll again.
    if (Has(s, kRange1_8)) {
        ClearSequence(c);
        if (RollMod(c, 6000, s.chanceNear)) {
            c.PushSequence(67);
            c.kindTimers[1] = 300;
        }
        return 2;
    }
    if (Has(s, kRange3_2)) {
        c.PushSequence((c.randomA.Next() & 1u) != 0 ? 131 : PickGuardWalk(c));
        w[1] = 1;
        return 2;
    }
    if (Has(s, kRange5_0)) {
        c.PushSequence(91);
        w[1] = 1;
        return 2;
    }
    c.kindTimers[1] = 300;
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- 47 ----
void InstallKind47(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 7.0f, 8.0f, 1.8f);
    SetMotionStyle(c, 25, 302);
    SetChoiceList(c, 77);
    c.think = &ThinkKind47;
}

int32_t ThinkKind47(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace partners_impl;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const int32_t partnerClass = PartnerClass(FindPartner(c, 46));
    // A target this near during an idle turn cancels whatever was queued.
    if (IdleTurn(c) && Has(s, kRange1_4)) {
        ClearSequence(c);
        return 2;
    }
    // ThinkKind46 reads this flag through the partner's control. It is raised before the posture 3
    // return below, so that return cannot hold back the news, and nothing in this routine lowers
    // it again.
    if (HealthA(c) <= 30) c.kindState = 1;
    if (partnerClass == 3 && c.difficulty < 2) {
        c.behaviourFlags |= 0x8000000u;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    c.behaviourFlags &= ~0x8000000u;
    SetChoiceList(c, Has(s, kRange3_6) ? 76 : 77);
    if (s.targetState20) {
        c.PushSequenceUnique(132);
        return 2;
    }
    if (s.targetMotionFlag17 && Has(s, kRange2_2) && Stopped(c, 3)) {
        ClearSequence(c);
        c.PushSequence(67);
        c.kindTimers[3] = 300;
        return 2;
    }
    if (!Has(s, kRangeAttack)) {
        c.PushSequenceUnique(121);
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- 120 ----
void InstallKind120(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 2.8f, 1.8f);
    SetMotionStyle(c, 0, 276);
    SetChoiceList(c, 220);
    c.behaviourFlags |= 0x1000u;
    ThinkInClass(c, 1, true);
    SetEscapePresses(c, 4, 8);
    c.think = &ThinkKind120;
}

int32_t ThinkKind120(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace partners_impl;
    // A held weapon takes over before anything else, even the check for a target.
    if (c.GetHeldKind() != 0) return EnemyControl::ThinkWeapon(c, s, in);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    ChargeRule rule;
    rule.sequence = 1;
    rule.counter = 0;
    int32_t r = ChargeStep(c, s, in, rule);
    if (r >= 0) return r;
    if (IdleTurn(c)) {
        // Timer 0 keeps the turning fighter from queueing 122 again for 60. If this test fails, a
        // target within the nearer range just empties the queue. The default think follows in both
        // cases.
        if (Has(s, kRange2_6) && s.targetMotionFlag17 == 0 && Stopped(c, 0)) {
            c.keepFrames = 0;
            c.PushSequence(122);
            c.kindTimers[0] = 60;
        } else if (Has(s, kRange1_4)) {
            ClearSequence(c);
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (s.targetState20) {
        if (Has(s, kRange2_6)) {
            c.PushSequenceUnique(156);
            c.PushSequenceUnique(132);
        } else {
            c.PushSequenceUnique(121);
            // A short hold of 10 on the same timer, which delays the 122 of the idle turn branch.
            c.kindTimers[0] = 10;
        }
        return 2;
    }
    if ((r = SwayStep(c, s)) >= 0) return r;
    if (s.targetMotionFlag17) {
        // Unlike kind 36, a running timer is waited out here and not started over, so a flag that
        // stays up is answered again once it stops.
        if (!Stopped(c, 1)) return 2;
        if (Has(s, kRange2_6) && NearRoll(c, s)) {
            c.PushSequence(156);
            c.PushSequence(PickSwayAway(c, s, 0));
            c.PushSequence(156);
        } else {
            c.PushSequence(97);
            c.kindTimers[1] = 900;
        }
        // Raises the timer to at least 300. After the 97 branch it is 900 and stays so; after the
        // step branch, reached with the timer stopped, it becomes 300.
        if (c.kindTimers[1] < 300) c.kindTimers[1] = 300;
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- 134 ----
void InstallKind134(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 214);
    SetChoiceList(c, 230);
    c.behaviourFlags |= 0x41C000u;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 2, true);
    SetGrab(c, 120, 4, 8);
    c.kindScratch[1] = 0;
    c.think = &ThinkKind134;
}

int32_t ThinkKind134(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace partners_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) PushChoice(c);
        return 2;
    }
    if (s.posture == 1) {
        // While 70 is waiting or running, nothing more is counted or pushed, so the attack cannot
        // be queued on top of itself.
        if (c.IsSequencePending(70) || c.currentSequence == 70) return 2;
        // Counts calls spent in posture 1 and stops at 45. The attack needs more than 15, so from
        // zero it can first come on the 16th counted call.
        if (w[2] < 45) ++w[2];
        if (w[2] > 15 && s.targetPosture == 3 && c.attackCooldown == 0 && NearRoll(c, s)) {
            // NearRoll is part of the condition, so here, unlike in kind 36, a lost roll does not
            // reach the cooldown.
            SetNearCooldown(c);
            ClearSequence(c);
            SetCharging(c, true);
            c.PushSequence(117);
            c.PushSequence(70);
            w[2] = 0;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (s.posture == 2) {
        // The fighter's own motion id is preferred; the one in the situation serves when there is
        // no fighter.
        const int32_t motion = c.fighter != nullptr ? c.fighter->aiMotion.motionId : s.motion;
        if (motion == 4920 && !s.targetHelpless && Has(s, kRangeAttack) && c.attackCooldown == 0 && NearRoll(c, s)) {
            SetNearCooldown(c);
            // The press goes straight into the input record instead of through the sequence queue.
            Hold(in, kEnemyButtonHeavy);
            return 1;
        }
        return 2;
    }
    // Reached outside postures 1 and 2, so a charge that was broken off leaves neither its flag
    // nor its count behind.
    SetCharging(c, false);
    w[2] = 0;
    int32_t r = PickGateStep(c, in, 0);
    if (r >= 0) return r;
    if (Has(s, kRange2_2) && s.targetState20) {
        ClearSequence(c);
        PushChoice(c);
        w[1] = 1;
        return 2;
    }
    if (s.targetMotionFlag17) {
        if (!Stopped(c, 2)) {
            c.kindTimers[2] = 480;
        } else if (Has(s, kRange1_8) && NearRoll(c, s)) {
            ClearSequence(c);
            c.PushSequence(67);
            c.kindTimers[2] = 480;
            return 2;
        }
    }
    if ((r = SwayStep(c, s)) >= 0) {
        // Looks back at the entry written last. Adding the slot count before taking 1 away keeps
        // the index valid at the wrap: with queueWrite at 0 it gives the last slot. A step of 154
        // or 155 is followed up with 157.
        const uint32_t last = c.sequenceQueue[(c.queueWrite + kEnemyQueueSlots - 1) % kEnemyQueueSlots];
        if (last == 154 || last == 155) c.PushSequence(157);
        return r;
    }
    if (s.targetOpen && Has(s, kRangeEngage)) {
        ClearSequence(c);
        Pause120(c, true);
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace ekinds
