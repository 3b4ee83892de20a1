// The smaller per-kind routines: kinds that add a few pushes to the default routine (15, 21, 27, 32, 33, 54,
// 100), kinds that only set values and run a shared routine (30, 56, 57, 58, 59), the point walker (78) and the
// kinds that cannot run at full stick at 4 health or less (86, 87, 88).
#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_mirror_hunter.h"
#include "src/fighter/enemy.h"

namespace {
namespace members_impl {

int32_t Weapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return EnemyControl::ThinkWeapon(c, s, in);
}

// The closing pause of most of these kinds: an open target within the far distance sets the pause timer, and
// short timer 1 is cleared above difficulty level `level`.
int32_t OpenThenDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, int32_t level) {
    // The pause is only a side effect: the default routine still gives the answer. With level 2,
    // difficulty 3 passes true to Pause120 and difficulty 2 passes false.
    if (s.targetOpen && ekinds::Has(s, kRangeAttack)) ekinds::Pause120(c, c.difficulty > level);
    return EnemyControl::ThinkDefault(c, s, in);
}

// Without a manager this gives 0, which ThinkKind78 treats like any battle other than 3 and 5.
int32_t BattleKind() {
    const CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->battleEventIndex : 0;
}

// Hook for kinds 56 and 57: it raises the charging state and answers 0, while the kind 78 hook
// below answers 1 after its push.
int32_t Class3SetsCharge(EnemyControl& c, const EnemySituation& /*s*/) {
    ekinds::SetCharging(c, true);
    return 0;
}

int32_t Class3Kind78(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter != nullptr) c.fighter->attributeFlags &= ~(1u << 18);
    c.PushSequenceUnique(61);
    return 1;
}

// Kinds 86-88: extra flag 0x400000 mirrors behaviour flag 0x400 of the target's control.
void MirrorTargetGate(EnemyControl& c, const EnemySituation& s) {
    // A missing target or a target without a control counts as flag not set, so the mirrored flag
    // is cleared and does not linger after the target is lost.
    const EnemyControl* other = s.target != nullptr ? s.target->GetControl() : nullptr;
    if (other != nullptr && (other->behaviourFlags & 0x400u) != 0)
        c.aiFlags |= 0x400000u;
    else
        c.aiFlags &= ~0x400000u;
}

// Kinds 87 and 88 at 4 health or less: a stick below `walkLimit` becomes a held guard (answer 1 unless
// `keepAnswer`), any other stick is cut to half.
int32_t WeakStick(EnemyControl& c, FighterInputRecord& in, int32_t answer, float walkLimit, bool keepAnswer) {
    // At 5 health or more neither the input nor the answer changes.
    if (c.fighter == nullptr || c.fighter->GetHealth() > 4) return answer;
    c.behaviourFlags |= 0x8000000u;
    // Kind 87 passes 1.0, so every stick short of full becomes a guard. Kind 88 passes 0.2500001,
    // so 0.25 still guards while 0.3 goes on to the cap below.
    if (in.stickMagnitude < walkLimit || (walkLimit > 0.5f && in.stickMagnitude < 1.0f)) {
        in.held = uint16_t(in.held | kEnemyButtonGuard);
        return keepAnswer ? answer : 1;
    }
    // This is a cap rather than a halving: 0.8 becomes 0.5, but 0.3 stays 0.3.
    if (in.stickMagnitude > 0.5f) in.stickMagnitude = 0.5f;
    return answer;
}

}  // namespace members_impl
}  // namespace

namespace ekinds {

// ---- 15 ----
int32_t ThinkKind15(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 3) return Weapon(c, s, in);
    ChargeRule rule;
    rule.from = 60;
    rule.upTo = 90;
    rule.setsFlag = false;
    const int32_t r = ChargeStep(c, s, in, rule);
    // A negative result means the step left the frame undecided. Zero or more is already the
    // answer, and nothing later may run. The other step calls in these routines follow the same
    // rule.
    if (r >= 0) return r;
    return OpenThenDefault(c, s, in, 2);
}
void InstallKind15(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1000.0f);
    SetMotionStyle(c, 3, 319);
    SetChoiceList(c, 47);
    ThinkInClass(c, 1, true);
    c.think = &ThinkKind15;
}

// ---- 21 ----
int32_t ThinkKind21(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 0) return Weapon(c, s, in);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (s.targetState20) {
        // The queue is emptied before the range and the roll are looked at. Outside kRange2_2
        // sequence 157 always follows; inside it a failed roll leaves the queue empty, and the
        // answer is still 2.
        ClearSequence(c);
        if (!Has(s, kRange2_2))
            c.PushSequence(157);
        else if (RollMod(c, 6000, s.chanceNear))
            c.PushSequence(13);
        return 2;
    }
    // Unlike the branches around it, this one adds to the queue without clearing it, and a failed
    // roll falls through to the tests below.
    if (s.targetOpen && RollMod(c, 6000, s.chanceNear)) {
        c.PushSequence(61);
        return 2;
    }
    // Bearings are 16-bit angles with 65536 to a full turn, so 2047 allows about 11 degrees to
    // either side. Timer 3 must also have stopped.
    if (s.targetHelpless && s.easyCoin == 0 && Abs16(s.targetBearing) <= 2047 && Stopped(c, 3)) {
        ClearSequence(c);
        if (Has(s, kRange2_8)) {
            c.PushSequence(67);
            // Only sequence 67 starts timer 3, which then closes this whole branch, including the
            // 152 case, until it has run down.
            c.kindTimers[3] = 240;
        } else {
            c.PushSequence(152);
        }
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}
void InstallKind21(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 3.6f, 1.8f);
    SetMotionStyle(c, 0, 285);
    SetChoiceList(c, 43);
    c.think = &ThinkKind21;
}

// ---- 27 ----
int32_t ThinkKind27(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 0) return Weapon(c, s, in);
    // This must stay ahead of the grab test, which dereferences the target.
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t r = SwayStep(c, s);
    if (r >= 0) return r;
    // The roll stands last, so it is made only when range, grab test and cooldown already allow
    // the grab. The far cooldown starts only after a successful roll.
    if (Has(s, kRange2_0) && (c.fighter != nullptr && ekinds::TargetGrabTest(*s.target, *c.fighter)) && c.grabCooldown == 0 && FarRoll(c, s)) {
        SetFarCooldown(c);
        c.PushSequence(168);
        return 2;
    }
    return OpenThenDefault(c, s, in, 2);
}
void InstallKind27(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 3.6f, 1.8f);
    SetMotionStyle(c, 0, 320);
    SetChoiceList(c, 26);
    c.think = &ThinkKind27;
}

// ---- 30 ----
int32_t ThinkKind30(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return members_impl::Weapon(c, s, in);
}
void InstallKind30(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    // The flag tested here is set right after this block. Setting it first would skip all three
    // writes.
    if ((c.behaviourFlags & kKeepDistances) == 0) {
        c.engageRange = 1.2f;
        c.attackRange = 0.0f;
        c.closeRange = 0.0f;
    }
    c.behaviourFlags |= 0xF4500000u | kKeepDistances;  // the distances stay fixed from here on
    SetMotionStyle(c, 0, 324);
    SetGrab(c, 120, 50, 100);
    SetCharging(c, true);
    c.think = &ThinkKind30;
}

// ---- 32 ----
int32_t ThinkKind32(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 0) return Weapon(c, s, in);
    return OpenThenDefault(c, s, in, 2);
}
void InstallKind32(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 2.2f);
    SetMotionStyle(c, 0, 286);
    SetChoiceList(c, 4);
    c.behaviourFlags |= 0xE0000200u;
    c.think = &ThinkKind32;
}

// ---- 33 ----
int32_t ThinkKind33(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // No held kind is tested here, unlike in the neighbouring kinds. SwayStep runs only with a
    // target; otherwise the default routine decides alone.
    if (s.target != nullptr) {
        const int32_t r = SwayStep(c, s);
        if (r >= 0) return r;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}
void InstallKind33(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetMotionStyle(c, 0, 298);
    SetMotionStyle(c, 2, 299);
    const int32_t slot = c.fighter != nullptr ? c.fighter->GetSlot() : 0;
    // Spreads enemies over three rings by slot. Slot 4 gives 1, so x is 0.75 and the distances
    // become 2.55, 3.95 and 2.55. Adding 3 before the second remainder keeps a negative slot in
    // range: -1 gives 2, where a plain remainder would pull the enemy closer.
    const float x = 0.75f * float(((slot % 3) + 3) % 3);
    SetDistances(c, 1.8f + x, 3.2f + x, 1.8f + x);
    // The list is picked from the weapon held at install time; ThinkKind33 itself does not pick
    // again.
    SetChoiceList(c, c.GetHeldKind() == 2 ? 98 : 97);
    c.behaviourFlags = (c.behaviourFlags & ~0x8000u) | 0x415000u;
    c.think = &ThinkKind33;
}

// ---- 54 ----
int32_t ThinkKind54(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 13) return Weapon(c, s, in);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    ChargeRule rule;
    int32_t r = ChargeStep(c, s, in, rule);
    if (r >= 0) return r;
    // A true result does not end the frame with an answer of its own: the default routine still
    // runs, but the pushes below are skipped.
    if (IdleTurnStep(c, s, 2, 122, false, true)) return EnemyControl::ThinkDefault(c, s, in);
    if (s.targetState20 && Has(s, kRangeAttack)) {
        ClearSequence(c);
        c.PushSequence(70);
        return 2;
    }
    // The empty-queue test keeps sequence 70 from being stacked up on every frame of the wait.
    if (c.waitTimer != 0 && !c.IsQueueNonEmpty()) {
        c.PushSequence(70);
        return 2;
    }
    r = SwayStep(c, s);
    if (r >= 0) {
        // queueWrite is the next slot to fill, so the newest entry lies one before it. Adding the
        // slot count before taking 1 away handles the wrap: with queueWrite at 0 this reads the
        // last slot.
        const uint32_t last = c.sequenceQueue[(c.queueWrite + kEnemyQueueSlots - 1) % kEnemyQueueSlots];
        if ((last == 154 || last == 155) && c.attackCooldown == 0) {
            // The cooldown starts before the roll, so a failed roll uses up the chance too.
            // Sequence 70 is queued behind the sway, and the sway's own answer is returned either
            // way.
            SetNearCooldown(c);
            if (NearRoll(c, s)) c.PushSequence(70);
        }
        return r;
    }
    return OpenThenDefault(c, s, in, 2);
}
void InstallKind54(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 2.8f, 1.8f);
    SetMotionStyle(c, 13, 158);
    SetChoiceList(c, 42);
    c.think = &ThinkKind54;
}

// ---- 56, 57 ----
void InstallKind56(EnemyControl& c) {
    // Runs first so that the flags, grab values, distances, hook and think routine set below have
    // the last word.
    EnemyControl::InstallKind5(c);
    c.behaviourFlags = (c.behaviourFlags & ~0x280u) | 0xE041D100u;
    SetAbility63(c);
    SetGrab(c, 120, 5, 10);
    SetDistances(c, 1.8f, 2.8f, 1.8f);
    c.postureHooks[3] = &members_impl::Class3SetsCharge;
    c.think = &EnemyControl::ThinkDefault;
}
// Differs from kind 56 in three ways: the 0xE0000000 flags are not added, the distances from
// InstallKind5 are left alone, and the weapon routine runs instead of the default one.
void InstallKind57(EnemyControl& c) {
    EnemyControl::InstallKind5(c);
    c.behaviourFlags = (c.behaviourFlags & ~0x280u) | 0x41D100u;
    SetAbility63(c);
    SetGrab(c, 120, 5, 10);
    c.postureHooks[3] = &members_impl::Class3SetsCharge;
    c.think = &EnemyControl::ThinkWeapon;
}

// ---- 58, 59 ----
void InstallKind58(EnemyControl& c) {
    // No think routine is assigned in this function, so the one in place after InstallKind79
    // stays. The flag is cleared at the end so that this install cannot bring it back.
    enemy_mirror::InstallKind79(c);
    SetAbility63(c);
    SetGrab(c, 120, 5, 10);
    c.behaviourFlags &= ~0x800u;
}
void InstallKind59(EnemyControl& c) {
    InstallKind137(c);
    if (c.fighter != nullptr) c.fighter->SetAttackHold(1);
    SetAbility63(c);
    SetGrab(c, 120, 6, 12);
}

// ---- 78 ----
int32_t ThinkKind78(EnemyControl& c, const EnemySituation& /*s*/, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.fighter == nullptr) return 1;
    const int32_t battle = BattleKind();
    // The goal depends on the battle: x -31, z -73 for 3; x -74, z -90 for 5; x -16, z -74 for all
    // others.
    const float point[3] = {battle == 3 ? -31.0f : (battle == 5 ? -74.0f : -16.0f), 1.0f,
                            battle == 3 ? -73.0f : (battle == 5 ? -90.0f : -74.0f)};
    const float dx = point[0] - c.fighter->m_position.x, dz = point[2] - c.fighter->m_position.z;
    // The stick angle is the facing minus the world direction, so it also tells how far the
    // fighter is turned away from the point. S16 wraps it to the short way round: 60000 becomes
    // -5536.
    const int32_t m = S16(c.fighter->m_angle - vqd::math_atan2_angle16(dx, dz));
    Stick(in, 1.0f, m);
    c.controlActive = 0;
    in.held = 0;
    c.ClearHeldInputs();
    // The squared distance must be below 25, so the fighter has to be less than 5 units from the
    // point, roughly facing it and holding a target slot. The stick set above stays at full even
    // then.
    if (Abs16(m) <= 2047 && dx * dx + dz * dz < 25.0f && c.fighter->GetTargetSlot() != kNoSlot) {
        c.PushSequenceUnique(61);
        return 2;
    }
    return 1;
}
void InstallKind78(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 1.8f, 2.8f, 1.8f);
    SetMotionStyle(c, 0, 300);
    SetMotionStyle(c, 4, 301);
    c.postureHooks[3] = &members_impl::Class3Kind78;
    c.think = &ThinkKind78;
}

// ---- 86, 87, 88 ----
int32_t ThinkKind86(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // Done before the health test so that the flag follows the target at low health as well.
    members_impl::MirrorTargetGate(c, s);
    // Here the guard replaces the shared routine altogether, whereas kinds 87 and 88 run theirs
    // first and then alter its input.
    if (c.fighter != nullptr && c.fighter->GetHealth() <= 4) {
        c.behaviourFlags |= 0x8000000u;
        in.held = uint16_t(in.held | kEnemyButtonGuard);
        return 1;
    }
    return EnemyControl::ThinkProfile5(c, s, in);
}
void InstallKind86(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    // Both scratch values must be in place before InstallProfile5 runs, and come after
    // InstallDefault so that it cannot overwrite them.
    c.kindScratch[12] = 1;  // variant: motion style 150, lists 143-145
    c.kindScratch[10] = 0;
    EnemyControl::InstallProfile5(c);
    c.behaviourFlags |= 0x100u;
    c.think = &ThinkKind86;
}
int32_t ThinkKind87(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    members_impl::MirrorTargetGate(c, s);
    // The default routine has to come first, because WeakStick works on the finished stick and
    // buttons of the frame.
    const int32_t answer = EnemyControl::ThinkDefault(c, s, in);
    return members_impl::WeakStick(c, in, answer, 1.0f, false);
}
void InstallKind87(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 281);
    ThinkInClass(c, 12, true);
    c.think = &ThinkKind87;
}
int32_t ThinkKind88(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    members_impl::MirrorTargetGate(c, s);
    // The list is chosen anew each frame, ahead of the default routine, so a change of held weapon
    // takes effect in the same frame.
    if (c.GetHeldKind() == 1) {
        SetChoiceList(c, 6);
        if (c.fighter != nullptr) c.fighter->attributeFlags |= 0x20u;
    } else {
        SetChoiceList(c, 281);
    }
    const int32_t answer = EnemyControl::ThinkDefault(c, s, in);
    // With keepAnswer set, the guard is added to the input but the default routine's answer is
    // passed on unchanged.
    return members_impl::WeakStick(c, in, answer, 0.2500001f, true);
}
void InstallKind88(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.2f, 3.2f, 1.8f);
    SetMotionStyle(c, 0, 308);
    SetChoiceList(c, 281);
    c.behaviourFlags |= 0xE0000000u;
    c.think = &ThinkKind88;
}

// ---- 100 ----
int32_t HandleKind100Class0(EnemyControl& c, const EnemySituation& s) {
    // The shared handler goes first, so a sequence 61 it has just queued is counted at once. Each
    // call that finds 61 pending adds 4 to the counter ThinkKind100 reads; three such calls give
    // 12, past its lower limit of 10.
    const int32_t answer = EnemyControl::HandleClass0(c, s);
    if (c.IsSequencePending(61)) c.kindScratch[1] += 4;
    return answer;
}
int32_t ThinkKind100(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace members_impl;
    if (c.GetHeldKind() != 25) return Weapon(c, s, in);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t& count = c.kindScratch[1];
    // The control's own busy word of this frame (a queued sequence, or one still playing while the fighter is
    // out of neutral or the target is in motion 158 or 144).
    const bool busy = c.busy != 0;
    // The counter releases sequence 64 from 10 up if the target's motion flag is set, otherwise
    // from 21 up. While the control is busy the count is kept, so the release is delayed and not
    // lost.
    if (((count >= 10 && s.targetMotionFlag17) || count > 20) && !busy) {
        ClearSequence(c);
        c.PushSequence(64);
        count = 0;
        return 2;
    }
    // Set before the busy test, so the list keeps following the range while a sequence is playing.
    SetChoiceList(c, Has(s, kRange5_0) ? 216 : 217);
    // Stops new pushes on busy frames, so the counter below rises once per sequence pushed and not
    // once per frame.
    if (busy) return 2;
    if (Has(s, kRange5_0) && IsTargetFacing(s)) {
        if (Has(s, kRange3_2))
            c.PushSequence(2);
        else
            c.PushSequence(PickSwayAny(c) == 155 ? 71 : 70);
        ++count;
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}
void InstallKind100(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 5.0f, 8.0f, 8.0f);
    // This hook and ThinkKind100 share scratch value 1, so no other use may be made of it for this
    // kind.
    c.postureHooks[0] = &HandleKind100Class0;
    c.think = &ThinkKind100;
}

}  // namespace ekinds
