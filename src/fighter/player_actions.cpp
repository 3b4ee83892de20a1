// The player's touches, off-hand and heat-action questions, its chase-mode entry and exit, and the scripted
// state's entry.
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/player.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace player_actions {


// CanStartHeatAction looks this id up twice: first only to see that the action exists, then with a
// checked cast to the manager's type.
constexpr int32_t kHActManagerActionId = 112;
// The player's body while chasing: a slim cylinder in a group of its own.
constexpr float kChaseRadius = 0.35f;
constexpr uint16_t kChaseGroup = 0xC000;

// The cast is unchecked and relies on the name belonging to this module type. Callers test the
// result for null before using it.
CHActInterfaceFighter* Interface(Player* p) {
    return static_cast<CHActInterfaceFighter*>(p->FindModuleByName(kHActInterfaceFighterName));
}

HumanTalkEmotion* TalkEmotion(Player* p) {
    return static_cast<HumanTalkEmotion*>(p->FindModuleByName(kHumanTalkEmotionName));
}

}  // namespace player_actions
}  // namespace

// A touch that arrives during a damage reaction is dropped for good; nothing is kept to be queued
// once the reaction ends.
void Player::QueueTouchHitAt(const float point[4]) {
    if (state == kStateDamage) return;
    QueueHit(nullptr, 0, 0.0f, 5, point);
}

void Player::QueueTouchHit() {
    const float point[4] = {m_position.x, m_position.y, m_position.z, 1.0f};
    QueueTouchHitAt(point);
}

// Empty hands count as ready. Otherwise the answer is bit 3 of the chosen object's state word, so
// 0x08 gives 1 and 0x07 gives 0.
int32_t Player::IsOffHandReady() const {
    if (!HoldsAnything()) return 1;
    // The object in the other hand: with both hands busy the second, else the one that holds something.
    const HeldView& other = held[0].kind != 0 && held[1].kind != 0 ? held[1] : (held[0].kind != 0 ? held[0] : held[1]);
    return (other.stateWord >> 3) & 1;
}

float Player::GetTimeScale() const {
    return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(kPlayerTimeGroup) : 1.0f;
}

void Player::WearHeldObjects(int32_t handMask) {
    // Only one hand is worn however many the mask names. A negative result means there is no hand
    // to wear.
    const int32_t hand = WornHandOf(handMask);
    if (hand >= 0) m_arms.WearHeldObject(hand, HasAbility(3) ? -5 : -10);
}

// Each test can only refuse, and the interface's own CanStart has the last word once all of them
// have passed.
int32_t Player::CanStartHeatAction() {
    if (GetActionById(player_actions::kHActManagerActionId) == nullptr) return 0;
    // With mission flag bit 30 set, the player needs ability 53 or must already be in heat mode.
    if (IsMissionFlagBit30() && !HasAbility(53) && !IsInHeatMode()) return 0;
    if (protectFlags & (1u << 21)) return 0;
    const CHActInterfaceFighter* hact = player_actions::Interface(this);
    if (hact == nullptr || !hact->IsEngaged()) return 0;
    // The manager starts nothing while a heat action runs or waits to start.
    const auto* manager = dynamic_cast<const CActionHActManager*>(GetActionById(player_actions::kHActManagerActionId));
    // The checked cast gives null for an action of another type, which is refused like a missing
    // manager.
    if (manager == nullptr || manager->IsActiveOrReserved()) return 0;
    // The chase battles of escape and pursuit missions.
    const int32_t event = this->manager != nullptr ? this->manager->battleEventIndex : 0;
    // The extra refusals apply only when the battle event, mission flag bit 31 and an active
    // escape or pursuit mission all agree. Without a fighter manager the event reads as 0, so the
    // block is skipped.
    if ((event == 6 || event == 9) && IsMissionFlagBit31() && (IsEscapeMissionActive() || IsPursuitMissionActive())) {
        if ((stateFlags & kStateFlagFrozen) || CScenarioState::TestNamedFlag(1237, 1) ||
            CScenarioState::TestNamedFlag(1238, 1) || IsChaseHeatActionForbidden())
            return 0;
    }
    return hact->CanStart() ? 1 : 0;
}

// The fighter's own entry runs first and the player's parts are laid on top. LeaveChaseMode goes
// the other way round and calls the fighter's exit last.
void Player::EnterChaseMode(uint32_t pathId, bool pursuer) {
    Fighter::EnterChaseMode(pathId, pursuer);
    // The player owns the control, so one left from an earlier entry is freed before the pointer
    // is overwritten. Deleting null does nothing.
    delete chaseControl;
    chaseControl = CreateChaserControlOnPath(this, pathId);
    const CActionChase* chase = GetChaseAction();
    if (CHActInterfaceFighter* hact = player_actions::Interface(this)) {
        // List 1 is selected before the entries are added; LeaveChaseMode goes back to list 0.
        hact->SetEntryList(1, 0);
        // Bit 28 of chaseFlags takes precedence over the finisher option. With the bit set,
        // entries 8000 and 8001 are added and the chase's flags are not looked at; otherwise a
        // finisher chase adds exactly one entry.
        if (chaseFlags & (1u << 28)) {
            hact->AddEntry(8000);
            hact->AddEntry(8001);
        } else if (chase != nullptr && (chase->flags & kChaseOptionFinisher)) {
            hact->AddEntry((chase->flags & kChaseFlagHeatDistance) ? 31080 : 31070);
        }
    }
    // A chase that carries the gauge over keeps what the player has left, on its first lap; a retried chase
    // starts him full all the same.
    const bool carried = chase != nullptr && (chase->flags & kChaseFlagCarryGauge) && !chase->extraMode &&
                         chase->laps == 0 && GetChaseStamina() != 0;
    // Otherwise the gauge starts full at the maximum of the player's chaser-type row, taken on entry.
    if (status != nullptr && !carried) {
        // A gauge of 0 does not count as carried, so the player then enters with a full one. The
        // cast keeps 16 bits, so the maximum has to stay at or below 65535.
        status->chaseStaminaMax = chaseParams.GetMaxGauge();
        status->chaseStamina = uint16_t(GetMaxChaseStamina());
    }
    if (m_motion != nullptr) {
        Motion::CollisionParam c;
        c.flags = Motion::kCollisionEnabled;
        c.radius = player_actions::kChaseRadius;
        c.kind = 0;
        c.group = player_actions::kChaseGroup;
        c.maskWord = 0;
        m_motion->SetCollisionParam(c);
    }
    m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    // The views are emptied by hand along with the drop, so HoldsAnything and HeldObject report
    // empty hands straight away.
    held[0] = HeldView{};
    held[1] = HeldView{};
    if (manager != nullptr && manager->battleEventIndex == 14) {
        PlayTalkEmotion(4, 0, 0, 0);
        // LeaveChaseMode plays emotion 5 again with other arguments under the same event test, so
        // the two calls form a pair.
        PlayTalkEmotion(5, 1, 0, 0);
    }
    // ApplyMoveset reads the moveset field, so the choice has to come before it.
    ChooseProtagonistMoveset();
    ApplyMoveset();
}

// Changing the moveset field alone does not reach the motion. Callers set the field first and then
// call this.
void Player::ApplyMoveset() {
    SetMovesetHook(moveset);
    RefreshNeutralMotions(true);
}

void Player::PlayTalkEmotion(int32_t emotion, int32_t a, int32_t b, int32_t c) {
    if (HumanTalkEmotion* talk = player_actions::TalkEmotion(this)) talk->Play(emotion, a, b, c);
}

void Player::LeaveChaseMode() {
    if (manager != nullptr && manager->battleEventIndex == 14) PlayTalkEmotion(5, 0, 0, 1);
    const int32_t idle = GetIdleMoveset(0);
    // The motion is left alone when the idle moveset is already in place.
    if (moveset != idle) {
        moveset = idle;
        ApplyMoveset();
    }
    if (CHActInterfaceFighter* hact = player_actions::Interface(this)) hact->SetEntryList(0, 0);
    delete chaseControl;
    // The pointer must be cleared because GetChaseControl hands it out and the next EnterChaseMode
    // deletes it again.
    chaseControl = nullptr;
    Fighter::LeaveChaseMode();
}

// Bit 31 of the mission flags decides the case. With it set in a plain mission, any held object
// leads to DropHeldObjects unless a talk emotion is playing. With it clear, only kinds 3 and 6 do.
// In escape and pursuit missions with the bit set nothing changes.
void Player::ScriptedEnter() {
    if (!HoldsAnything()) return;
    const bool plainMission =
        GetCurrentMission() != nullptr && IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive();
    if (plainMission) {
        const HumanTalkEmotion* talk = player_actions::TalkEmotion(this);
        if (talk == nullptr || !talk->IsPlaying()) DropHeldObjects();
        return;
    }
    if (!IsMissionFlagBit31()) {
        // Hand 0 decides when both hands are busy; the kind in hand 1 is then not looked at.
        const HeldView& h = held[0].kind != 0 ? held[0] : held[1];
        if (h.kind == 3 || h.kind == 6) DropHeldObjects();
    }
}

// Works across frames through bit 26 of attackFlags. A call that sees the command requests the
// attack and sets the bit; later calls only wait for the attack state to end, then wear the
// object.
void Player::UpdateHeldWeaponAttack() {
    const HeldView* h = HeldObject();
    if (h == nullptr || (CScenarioState::TestNamedFlag(307, 1) && CScenarioState::TestNamedFlag(1230, 1))) return;
    const int32_t k = h->kind;
    // Two kinds count only conditionally: kind 4 in grip state 2, and kind 5 for protagonist index
    // 2.
    const bool weapon = k == 2 || k == 9 || k == 13 || k == 20 || k == 22 || k == 24 || (k == 4 && h->gripState == 2) ||
                        (k == 5 && GetProtagonistIndex() == 2);
    if (!weapon || CanBeGrabbed()) return;
    if (attackFlags & (1u << 26)) {
        if (state != kStateAttack) {
            // Clearing the bit here makes the wear happen once per swing and lets a new swing
            // begin on a later call.
            attackFlags &= ~(1u << 26);
            // The swing is over: it wears the object of one hand, hand 1 first.
            const int32_t hand = WornHandOf(3);
            // A finished swing costs ten times what a contact costs in WearHeldObjects, with the
            // same halving by ability 3.
            if (hand >= 0) m_arms.WearHeldObject(hand, HasAbility(3) ? -50 : -100);
        }
        return;
    }
    // A new swing can begin only from states 0 to 3, 5, 7, 9, 10 and 17 to 19.
    if (state >= 20 || state == 4 || state == 6 || state == 8 || (state >= 11 && state <= 16)) return;
    // Bit 29 is up only while the command is tested and the attack requested. It is cleared below
    // whether or not the command was given.
    stateFlags |= 1u << 29;
    if (TestCommand(19, inputWindow)) {
        // The grab is released before the attack is requested.
        ReleaseGrab(2);
        RequestAttack(6);
        stateFlags |= 1u << 28;
        attackFlags |= (1u << 26) | (1u << 28);
    }
    stateFlags &= ~(1u << 29);
}
