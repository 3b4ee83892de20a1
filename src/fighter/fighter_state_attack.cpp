// The attack state (2): entry tables, the combo walk over the combo data, the hold-to-charge attack and the
// end of an attack.
#include <cmath>

#include "engine/base/angle.h"
#include "src/cse/sprite.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_combo.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_input.h"
#include "src/motion/bone_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/motion_manager.h"
#include "src/wanderer/random15.h"

namespace {
namespace attack_state {

constexpr uint32_t kStarted = 1u << 31;
constexpr uint32_t kTurnToStick = 1u << 30;
constexpr uint32_t kFinisher = 1u << 29;
constexpr uint32_t kForcedOver = 1u << 28;
constexpr uint32_t kComboRunning = 1u << 25;
constexpr uint32_t kFollowUpQueued = 1u << 24;
constexpr int32_t kComboCountMotion = 4844;
constexpr float kNoCancelFrame = 9999.9f;

Fighter* LiveTarget(int32_t s) {
    Fighter* f = s >= 0 && s < kFighterSlots ? GetFighterBySlot(s) : nullptr;
    return f != nullptr && !f->IsDead() ? f : nullptr;
}

// Signed 16-bit angle from a's heading to b.
int32_t Off(Fighter& a, Fighter& b) {
    EntityVec4 pa, pb;
    a.GetPosition(&pa);
    b.GetPosition(&pb);
    return int16_t(uint16_t(vqd::math_atan2_angle16(pb.x - pa.x, pb.z - pa.z) - a.GetAngle()));
}

float HorizontalDistanceSq(Fighter& a, Fighter& b) {
    EntityVec4 pa, pb;
    a.GetPosition(&pa);
    b.GetPosition(&pb);
    return (pb.x - pa.x) * (pb.x - pa.x) + (pb.z - pa.z) * (pb.z - pa.z);
}

bool Banned(uint32_t protect, uint32_t command, int32_t attackMode) {
    if ((protect & (1u << 31)) && ((command >= 1 && command <= 9) || (command >= 26 && command <= 29))) return true;
    if ((protect & (1u << 30)) && ((command >= 10 && command <= 18) || (command >= 30 && command <= 35))) return true;
    if ((protect & (1u << 23)) && command >= 19 && command <= 21 && attackMode != 3) return true;
    return false;
}

// A motion may open a part's window twice; true once its frame has reached the start of the part's second
// window in the motion's event list (never for a motion with only one).
bool ReachedNextWindow(int32_t motion, int32_t part, float frame) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(motion);
    if (r == nullptr || r->events.entries == nullptr) return false;
    bool first = false;
    for (uint32_t i = 0; i < r->events.count; ++i) {
        const Motion::ListEntry& e = r->events.entries[i];
        if (e.Unused() || e.kind != uint16_t(part)) continue;
        if (first) return frame >= float(e.start);
        first = true;
    }
    return false;
}

}  // namespace attack_state
}  // namespace

int32_t Fighter::GetComboWindowLevel() const {
    const int32_t level = GetSkill70Level();
    return level < 3 ? level : 3;
}

bool Fighter::IsLimbAttackMotion(int32_t motion) {
    const Motion::ListEntry* e = FighterMotion::FindPropertyRecord(motion, 5);
    if (e == nullptr) return false;
    const uint32_t parts = FighterMotion::ReadAttackRecord(*e).parts;
    const auto part = [](int32_t n) { return SlotBit(n); };
    const bool limb = (parts & (part(13) | part(14))) != 0;
    const uint32_t any = part(7) | part(9) | part(11) | part(12) | part(13) | part(14);
    return limb && (parts & any) != 0;
}

float Fighter::GetCancelFrame(int32_t motion) const {
    // The first of these windows to begin; the attack window one frame after its start.
    struct Edge {
        int32_t property;
        float after;
        bool modeThreeOnly;
    };
    static constexpr Edge kEdges[] = {{24, 0.0f, false}, {7, 0.0f, true}, {14, 0.0f, false}, {31, 0.0f, false},
                                      {5, 1.0f, false}};
    for (const Edge& e : kEdges) {
        if (e.modeThreeOnly && attackMode != 3) continue;
        const float start = FighterMotion::FindPropertyStart(motion, e.property);
        if (start >= 0.0f) return start + e.after;
    }
    return attack_state::kNoCancelFrame;
}

uint16_t Fighter::GetCancelTurn(int32_t motion, float frame) const {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr || frame >= attack_state::kNoCancelFrame) return 0;
    MotionManager::RootPose start, at;
    if (!m->SampleRootPose(&start, motion, 0.0f) || !m->SampleRootPose(&at, motion, frame)) return 0;
    return uint16_t((at.heading - start.heading) & 0xFFFF);
}

float Fighter::ChargeTargetOf(int32_t motion) const {
    // The charge byte of the motion's attack record, in tenths; without one (or below 0.001) 1.0.
    uint8_t charge = fightMotion.motionId == motion ? fightMotion.chargeByte : 0;
    if (charge == 0)
        if (const Motion::ListEntry* e = FighterMotion::FindPropertyRecord(motion, 5))
            charge = FighterMotion::ReadAttackRecord(*e).charge;
    const float t = charge != 0 ? 0.1f * float(charge) : 1.0f;
    return (t < 0.001f ? 1.0f : t) * 1000.0f / 120.0f;
}

int32_t Fighter::GetEntryComboTable(int32_t mode) const {
    if (mode == 4) return 225;
    if (mode == 5) return 227;
    if (mode == 8) return 223;
    const int32_t held = GetHeldKind();
    return held == 20 ? 78 : (held == 22 ? 83 : 180);
}

void Fighter::RequestAttack(int32_t mode) {
    if (mode == 9) {
        chargeValue = 0.0f;
        chargeTarget = 0.0f;
    } else if (mode != 10) {
        comboTable = GetEntryComboTable(mode);
        // The combo data holds the shared trees only: an entry table it has no rows for (the protagonists'
        // own trees) starts from the shared tree of the mode and of what the hands hold, so that the
        // attack buttons attack.
        if (!ComboTableHasEntries(comboTable)) comboTable = Fighter::GetEntryComboTable(mode);
    }
    attackMode = mode;
    requestedState = kStateAttack;
}

void Fighter::ShowPrompt(int32_t index, int32_t value) {
    if (inputMode != 2 || IsFighterManagerLocked()) return;
    CSpriteCommand prompt;
    prompt.SetParam(index, value);
    prompt.Submit();
}

int32_t Fighter::TestComboCondition(int32_t n, int32_t entryMotion) {
    Fighter* target = attack_state::LiveTarget(lockOnSlot);
    switch (n) {
    case 5: return (attributeFlags >> 5) & 1;
    case 6: return fightMotion.IsInterruptible() ? 1 : 0;
    case 7:
        return target != nullptr && attack_state::HorizontalDistanceSq(*this, *target) <= 2.25f &&
               target->fightMotion.IsPartOn(17);
    case 8: return attackMode == 1;
    case 9: return attackMode == 2;
    case 10: return attackMode == 3;
    case 23: return attackMode == 6;
    case 24: return attackMode == 7;
    case 11: return fightMotion.dealtDamage != 0;
    case 12: return attackMode != 1;
    case 13: return IsOffHandReady() ? 0 : 1;
    case 14: {
        if (target == nullptr) return 0;
        const int32_t off = attack_state::Off(*this, *target);
        if (!(off > -8192 && off < 8192 && attack_state::HorizontalDistanceSq(*this, *target) <= 4.0f &&
              !target->IsImmortalNow() && target->GetAttackPhase() == 1))
            return 0;
        // The target's swing is about to land: its frame is at most 5 before its attack window opens.
        const float strike = FighterMotion::FindPropertyStart(target->fightMotion.motionId, 5);
        return strike >= 0.0f && target->fightMotion.frame >= strike - 5.0f;
    }
    case 15:
    case 16: {
        if (target == nullptr) return 0;
        const int32_t off = attack_state::Off(*target, *this);
        const bool front = off >= -16384 && off <= 16384;
        return n == 15 ? front : !front;
    }
    case 17: {
        Fighter* t = target;
        if (t == nullptr) {
            conditionTarget = ChooseTarget();
            t = attack_state::LiveTarget(conditionTarget);
        }
        if (t == nullptr) return 0;
        const int32_t off = attack_state::Off(*this, *t);
        return off >= -16384 && off <= 16384;
    }
    case 18:
    case 19: {
        HitObjectView v;
        if (!(GetHeldObjectView(0, &v) || GetHeldObjectView(1, &v))) return 0;
        return v.grip == n - 17;
    }
    case 20:
        conditionTarget = ChooseTarget();
        return conditionTarget == lockOnSlot;
    case 21: return IsEnemy();
    case 22: return entryMotion != lastAttackMotion;
    case 25: return target != nullptr && TestGrab(0, 1);
    case 26: return IsInHeatMode() ? 1 : 0;
    case 27: return target != nullptr && target->state == kStateDown && (target->downKind == 23 || target->downKind == 24);
    case 28: return chargeFlag == 0;
    case 29:
        return fightMotion.HasProperty(32) && fightMotion.HasProperty(3) &&
               attack_state::ReachedNextWindow(fightMotion.motionId, 3, fightMotion.frame);
    case 30: return (HasSkill(37) && comboCount < 2) || (HasSkill(38) && comboCount == 2);
    case 31: return IsOffHandReady() ? 1 : 0;
    default: return 1;
    }
}

bool Fighter::HasFollowUpInput() const {
    if (state != kStateAttack && requestedState != kStateAttack) return false;
    return ComboTableHasEntries(comboTable);
}

void Fighter::AttackEnter() {
    attackFlags &= ~(attack_state::kFollowUpQueued | attack_state::kComboRunning);
    attackFlags |= attack_state::kStarted;
    attackHeldKind = GetHeldKind();
    perAttackCounter = 0;
}

void Fighter::AttackThink() {
    targetSlot = lockOnSlot;
    if ((attackFlags & attack_state::kFollowUpQueued) && CanStartHeatAction()) StartHeatAction();
}

void Fighter::AttackUpdate() {
    using namespace attack_state;
    // 1. Run and walk attacks follow the run button.
    if (attackMode == 1 && !(inputRecord.held & kCmdBitRun)) attackMode = 0;
    else if (attackMode == 0 && (inputRecord.held & kCmdBitRun)) attackMode = 1;
    // 2. Abort.
    if ((IsEnemy() && (IsFighterManagerLocked() || IsPausedPassRunning())) || (GetHeldKind() != attackHeldKind && attackMode != 3)) {
        attackFlags &= ~(kTurnToStick | kStarted);
        stateFlags &= ~(1u << 9);
        comboTable = 0;
        if (fightMotion.IsDone()) ReturnToNeutral(5);
        return;
    }
    // 3. Hold to charge.
    if (chargeMotion != 0) {
        const bool p8 = fightMotion.HasProperty(8);
        const int32_t ph = fightMotion.GetPhase(p8 ? 8 : 32);
        const bool holds = fightMotion.motionId == chargeMotion && fightMotion.playing && !fightMotion.finished &&
                           (inputRecord.held & (1u << chargeButton)) &&
                           (p8 ? (chargeFrames <= 120 && fightMotion.dealtDamage) : chargeFrames <= 40) &&
                           (ph == 2 || ph == 3);
        if (!holds) {
            chargeMotion = 0;
        } else {
            if (chargeValue > 0.0f) chargeValue -= chargeValue * float(chargeDecayPercent) / 100.0f;
            fightMotion.speed = GetTimeScale() * chargeValue;
            if (chargeFrames == 120) ReportTutorialEvent(19);
            ++chargeFrames;
            if (p8) {
                AddHeat(int32_t(std::lround(chargeTarget)));
                RequestAura(0);
            } else if (chargeFrames == 20) {
                // A held charge shows from its twentieth frame: the burst where the body is, then the aura.
                PlayChargeEffect();
                RequestAura(1);
            }
            return;
        }
    }
    // 4.
    if (chargeFrames < 20) chargeFlag = 0;
    else fightMotion.SetFrame(std::round(fightMotion.frame * 2.0f) * 0.5f);
    // 5. The combo window and the end of the motion.
    const bool justStarted = (attackFlags & kStarted) != 0;
    const bool window = !justStarted && fightMotion.HasPropertyAtLevel(3, GetComboWindowLevel());
    bool over = fightMotion.IsDone() && !window;
    if (attackFlags & kForcedOver) {
        over = true;
        attackFlags &= ~kForcedOver;
    }
    // 6. Counter switch: inside the window a quickstep press turns the attack into a counter.
    if (window && (HasSkill(53) || (HasSkill(10) && !IsInHeatMode())) && RequestStep()) {
        counterKind = HasSkill(53) && IsInHeatMode() ? 2 : 1;
        ClearInputHistory();
        return;
    }
    // 7.
    if (!justStarted && (inputRecord.pressed & kCmdBitStep)) comboTable = 0;
    // 8. The combo walk.
    bool taken = false;
    bool ended = false;
    const ComboEntry* table = GetComboTableData(comboTable);
    // A just-started attack walks its entry table whatever motion still plays (a looping idle never ends).
    if (table != nullptr && table[0].input != 38 && (justStarted || window)) {
        for (int32_t i = 0; table[i].input != 38 && !taken; ++i) {
            const ComboEntry& e = table[i];
            if (e.skill != kComboNoSkill && !HasSkill(int32_t(e.skill))) continue;
            // The action first: condition 22 compares the entry's motion.
            int32_t motion = 0, directPhase = -1;
            const bool followUp = (e.action & 0xE0000000u) == kComboFollowUp;
            if ((e.action & kComboKindList) == kComboKindList) {
                directPhase = FindKindListPhase(int32_t(e.action & 0x3FFFFFFFu), kind, GetHeldKind());
                if (directPhase == 0) continue;
            } else if (e.action & kComboMoveset) {
                motion = CollectMovesetMotion(moveset, int32_t(e.action & 0x7FFFFFFFu));
                if (motion == 0) continue;
            } else if (e.action & kComboDirect) {
                directPhase = int32_t(e.action & 0x3FFFFFFFu);
            } else if (!followUp) {
                motion = int32_t(e.action);
                if (motion == 0) continue;
            }
            // A fighter restricted to attack motions takes only entries whose attack strikes with a limb.
            if ((attributeFlags & (1u << 5)) && !IsLimbAttackMotion(motion)) continue;
            bool ok = true;
            conditionTarget = kNoSlot;
            for (int32_t n = 0; n < 32 && ok; ++n)
                if (e.conditions & (0x80000000u >> n)) ok = TestComboCondition(n, motion) != 0;
            if (!ok || Banned(protectFlags, e.input, attackMode)) continue;
            if (followUp) {
                if (!CanStartHeatAction()) continue;
                ShowPrompt(3, 35);
            }
            if (directPhase >= 0) {
                if (attributeFlags & (1u << 7)) continue;
                ShowPrompt(0, 28);
            }
            if (!TestCommand(int32_t(e.input), inputWindow + (attackMode == 5 ? 10 : 0))) continue;
            taken = true;
            if (followUp) {
                attackFlags |= kFollowUpQueued;
                break;
            }
            if (directPhase >= 0) {
                // The grab goes against the fighter a condition of the entry chose (else the lock-on).
                if (conditionTarget >= 0 && conditionTarget < kFighterSlots) lockOnSlot = uint8_t(conditionTarget);
                RequestGrabPhase(kCounterGrabKind, directPhase, lockOnSlot);
                comboTable = int32_t(e.next);
                break;
            }
            if (e.input == 9 || e.input == 18) attackFlags |= kFinisher;
            else attackFlags &= ~kFinisher;
            // Alternatives: consecutive entries with the same command and conditions, other than the playing motion.
            int32_t candidates[kComboAlternatives];
            int32_t count = 0;
            for (int32_t j = i; table[j].input != 38 && count < kComboAlternatives; ++j) {
                if (table[j].input != e.input || table[j].conditions != e.conditions) break;
                int32_t m = j == i ? motion
                                   : ((table[j].action & kComboKindList) == kComboMoveset
                                          ? CollectMovesetMotion(moveset, int32_t(table[j].action & 0x7FFFFFFFu))
                                          : ((table[j].action & 0xE0000000u) == 0 ? int32_t(table[j].action) : 0));
                if (m != 0 && m != fightMotion.motionId) candidates[count++] = m;
            }
            int32_t chosen = motion;  // every alternative equal to the playing motion: the entry's own
            if (count == 1) chosen = candidates[0];
            else if (count > 1) chosen = candidates[(Random15() >> 7) % count];
            fightMotion.Play(chosen);
            // The first swing of an attack cuts in without a blend.
            if (justStarted) fightMotion.applyNow = 1;
            // A new swing may strike everyone again.
            hitThisSwing = 0;
            for (uint32_t& id : swingObjects) id = 0;
            if (chosen == kComboCountMotion) ++comboCount;
            stateFlags &= ~(1u << 9);
            // A throwing motion turns the attack into the weapon mode.
            if (FighterMotion::FindPropertyRecord(chosen, 7) != nullptr) attackMode = 3;
            cancelFrame = GetCancelFrame(chosen);
            cancelTurn = GetCancelTurn(chosen, cancelFrame);
            if (inputRecord.stickMagnitude >= kStickDeadZone || attackMode == 3) {
                attackHeading = inputRecord.stickHeading;
                attackFlags |= kTurnToStick;
            }
            // The fighter a condition looked at is the one the swing is for; a first swing otherwise picks one.
            if (attackMode != 5) {
                if (conditionTarget >= 0 && conditionTarget < kFighterSlots) lockOnSlot = uint8_t(conditionTarget);
                else if (comboCount == 0) lockOnSlot = uint8_t(ChooseTarget());
            }
            const int32_t button = GetChargeButtonBit(int32_t(e.input));
            attackProp32 = fightMotion.HasProperty(32) ? 1 : 0;
            if (button >= 0 && (inputRecord.held & (1u << button))) {
                chargeMotion = chosen;
                chargeStartSpeed = fightMotion.speed;
                chargeValue = fightMotion.speed;
                chargeButton = uint32_t(button);
                chargeTarget = ChargeTargetOf(chosen);
                chargeFrames = 0;
                chargeFlag = 1;
            }
            if (int32_t(e.next) == comboTable) ClearInputHistory();
            comboTable = int32_t(e.next);
            attackFlags |= kComboRunning;
        }
    }
    // 9.
    if (!taken && (over || fightMotion.IsInterruptible())) {
        comboTable = 0;
        if (fightMotion.IsInterruptible()) ended = true;
    }
    // 10. Turning: a held kind-16 swing follows the stick; otherwise until the cancel frame (or when an entry
    // was taken) the fighter faces its lock-on target, or the stick heading of the attack.
    HitObjectView heldView;
    const bool held = GetHeldObjectView(0, &heldView) || GetHeldObjectView(1, &heldView);
    if (held && heldView.kind == 16 && fightMotion.HasProperty(31) && heldView.grip != 2) {
        int32_t a = int16_t(inputRecord.stickAngle);
        a = a > 2048 ? 2048 : (a < -2048 ? -2048 : a);
        m_angle = (m_angle - a) & 0xFFFF;
    } else if (taken || fightMotion.frame < cancelFrame) {
        if (Fighter* target = LiveTarget(lockOnSlot); target != nullptr && target != this)
            TurnTowardAttacker(target, 0, 0);
        else if (attackFlags & kTurnToStick)
            m_angle = attackHeading;
    }
    // 11.
    if (justStarted) attackFlags &= ~kStarted;
    // A table without entries counts as none: the attack has nothing to walk.
    const ComboEntry* left = GetComboTableData(comboTable);
    if (!taken && (left == nullptr || left[0].input == 38) && !ended) {
        ReturnToNeutral(1);
        return;
    }
    // 12.
    if (ended) {
        if (fightMotion.IsPartOn(17)) RunAttackFollowUp();
        else ReturnToNeutral(5);
    }
}

void Fighter::AttackLateUpdate() {
    // The turn toward the stick ends at the interruptible part, without an end part, or once the combo
    // window (property 3 at the fighter's window level) is open.
    const bool window = !(attackFlags & attack_state::kStarted) && fightMotion.HasPropertyAtLevel(3, GetComboWindowLevel());
    if (fightMotion.IsInterruptible() || !fightMotion.HasProperty(4) || window)
        attackFlags &= ~attack_state::kTurnToStick;
    if (requestedState != kFighterStateNone && requestedState != kStateAttack) return;
    if ((fightMotion.IsDone() || fightMotion.HasProperty(4)) && GetComboTableData(comboTable) == nullptr) {
        afterAttackTimer = 10;
        lastAttackMotion = fightMotion.motionId;
        if (fightMotion.HasProperty(17)) RunAttackFollowUp();
        else ReturnToNeutral(IsChasing() ? 3 : 5);
    }
}
