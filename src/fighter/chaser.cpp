/*
 * Runs a foot-chase runner as a fighter steered by a chase controller instead of a player.
 * EnterChaseMode builds the controller after the base class has taken the path, and
 * LeaveChaseMode, ReleaseAttachments and the destructor free it, so it can be null at other times.
 * In a chase frame PushInputHistory lets the controller think and copies its wishes into the input
 * record. UpdateThink then turns that record into special states, guard or heat actions through
 * RunChaseMoves, or falls back to the base fighter's thinking. Entering a damage, jump or special
 * state reports back to the controller as a delayed reaction.
 */
#include "src/fighter/chaser.h"

#include <cmath>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/chase/chaser_manager.h"
#include "src/effect/entity_highlight.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/onigokko/chase_event.h"

namespace {
namespace chaser_impl {

// Command bits of the input record.
constexpr uint16_t kAttack = 1u << 0;
constexpr uint16_t kHeavy = 1u << 1;
constexpr uint16_t kGrab = 1u << 2;
constexpr uint16_t kQuickstep = 1u << 3;
constexpr uint16_t kButton1 = 1u << 8;
constexpr uint16_t kButton2 = 1u << 9;
constexpr uint16_t kButton3 = 1u << 10;
constexpr uint16_t kButton4 = 1u << 11;
constexpr int32_t kReactionHit = 5;
constexpr int32_t kReactionJump = 6;
constexpr int32_t kReactionAction = 4;
constexpr int32_t kReactionDelay = 6;
constexpr uint32_t kProtectUnkillable = 1u << 1;
// Another living fighter within this ground-plane distance of the target point blocks a
// reposition.
constexpr float kRepositionClearance = 0.7f;
// The slot is added to this base, so slot 3 collides as group 0x8003 and no two slots share a
// group.
constexpr uint16_t kChaserGroupBase = 0x8000;
constexpr int32_t kGuardState = 19;
constexpr uint8_t kHighlightOffForHeat = 1u << 0;
// The shared chase heat action (its starter's slot goes to the shared record) and the one used once.
constexpr int32_t kSharedHeat = 8006;
constexpr int32_t kOnceHeat = 31050;

bool HeatActiveOrReserved() {
    CActionHActManager* m = GetHActManager();
    return m != nullptr && m->IsActiveOrReserved();
}

float CollisionRadius(const Fighter* f) {
    return f->m_motion != nullptr ? f->m_motion->collision.Radius() : Motion::kDefaultRadius;
}

// The motion of an action-set key of the fighter's moveset, 0 when it has none.
int32_t KeyMotion(const Fighter* f, int32_t key) { return f->m_motion != nullptr ? f->m_motion->GetActionSetMotion(key) : 0; }
// Motion 0 stands for a missing key, so callers test this before they request a motion.
bool HasKey(const Fighter* f, int32_t key) { return KeyMotion(f, key) != 0; }

void SetMotionCollision(Fighter* f, bool on) {
    if (f->m_motion != nullptr) f->m_motion->collision.SetEnabled(on);
}

// The cast yields null when the slot is empty or holds another kind of module, and then nothing is
// cleared.
void ClearMotionCommands(Fighter* f) {
    if (auto* module = dynamic_cast<MotionModule*>(f->m_ownModules[1])) module->ClearCommands();
}

// The highlight a chaser wears while the chase runs.
constexpr int32_t kHighlightKind = 2;
constexpr int32_t kHActModelSlot = 4;
constexpr int32_t kChaseTalkEmotion = 5;

void HighlightOn(Fighter* f) {
    HighlightRequest request;
    SetHighlightPreset(&request, kHighlightKind);
    if (SetEntityHighlight(f, request)) SetEntityHighlightMode(f, 1);
}

// The removed module belongs to the caller, which is why it is deleted here.
void HighlightOff(Fighter* f) { delete f->RemoveModuleByName(kEntityHighlightModuleName); }

// Turns a ground direction into a 16-bit heading, 65536 units to the turn, with 0 along +z. For
// example (1, 0) gives 16384, and (-1, 0) gives -16384, which the mask wraps to 49152.
int32_t Heading16(float x, float z) {
    if (x == 0.0f && z == 0.0f) return 0;
    constexpr float kTurn = 65536.0f / 6.28318530718f;
    return int32_t(std::lround(std::atan2(x, z) * kTurn)) & 0xFFFF;
}

}  // namespace chaser_impl
}  // namespace

Chaser::~Chaser() { DeleteControl(); }

// Clearing the pointer lets this run repeatedly, as when ReleaseAttachments is followed by the
// destructor.
void Chaser::DeleteControl() {
    delete control;
    control = nullptr;
}

void Chaser::OnSetup() {
    Fighter::OnSetup();
    if (status != nullptr) {
        status->maxHp = spawnRecord.baseValueA;
        const uint16_t start = spawnRecord.startHp;
        // A start value of 0 or above the maximum means full health: with a maximum of 500, both 0
        // and 600 give 500, while 200 stays 200.
        status->hp = start == 0 || start > status->maxHp ? status->maxHp : start;
    }
    SetInputMode(1);
    requestedState = kStateNeutral;
    kind = spawnRecord.kind >= kFighterKindCount ? 4 : spawnRecord.kind;
    // Heat actions that show the chaser take its model from name slot 4.
    if (CActionHActManager* hact = GetHActManager()) {
        // The name starts after the key's first two bytes. The extra zeroed byte keeps it
        // terminated even when the name fills its whole field.
        char model[kNameKeyNameBytes + 1] = {};
        std::memcpy(model, spawnRecord.modelKey + 2, kNameKeyNameBytes);
        hact->SetNameSlot(model, chaser_impl::kHActModelSlot);
    }
    chaser_impl::HighlightOn(this);
    if (GetChaserType() != kChaserTutorialType) projectRecord = ChaseFindChaserRecord(entityNumber);
    // In the chase scenes of battle events 12 and 13 the chaser wears its chase face.
    if (manager != nullptr && (manager->battleEventIndex == 12 || manager->battleEventIndex == 13))
        if (auto* talk = dynamic_cast<HumanTalkEmotion*>(FindModuleByName(kHumanTalkEmotionName)))
            talk->Play(chaser_impl::kChaseTalkEmotion, 0, 0, 0);
}

void Chaser::ReleaseAttachments() {
    chaser_impl::HighlightOff(this);
    DeleteControl();
    Fighter::ReleaseAttachments();
}

int32_t Chaser::GetMapIconKind() const { return control != nullptr ? control->GetReactionKind() : 0; }

int32_t Chaser::UseHurtMoveset() {
    if (!IsChasing() || IsInChaseIntro()) return 0;
    if (control != nullptr) return control->IsInRange() != 0 ? 1 : 0;
    return GetChaseStamina() < 2 ? 1 : 0;
}

// Without a living target, or without the distance flag on the chase, the distance test is skipped
// and the heat-action module alone decides.
int32_t Chaser::CanStartHeatAction() {
    CHActInterfaceFighter* hact = GetHActInterfaceFighter(this);
    if (GetHActManager() == nullptr || hact == nullptr) return 0;
    CActionChase* chase = GetChaseAction();
    Fighter* target = manager != nullptr && chaseTarget != kNoSlot ? manager->GetFighter(chaseTarget) : nullptr;
    if (chase != nullptr && (chase->flags & kChaseFlagHeatDistance) && target != nullptr && !target->IsDead()) {
        // Too close to the target to play it: the two bodies touch in the ground plane.
        const float dx = target->m_position.x - m_position.x, dz = target->m_position.z - m_position.z;
        const float reach = chaser_impl::CollisionRadius(this) + chaser_impl::CollisionRadius(target);
        if (std::sqrt(dx * dx + dz * dz) <= reach) return 0;
    }
    return hact->CanStart() ? 1 : 0;
}

// Moves the chaser to a point on its path the given distance ahead of its target. All checks come
// before the first change, so a refused move leaves the chaser as it was.
void Chaser::RepositionOnPath(float distance) {
    Fighter* target = manager != nullptr && chaseTarget != kNoSlot ? manager->GetFighter(chaseTarget) : nullptr;
    if (target == nullptr) return;
    const float tp[4] = {target->m_position.x, target->m_position.y, target->m_position.z, 0.0f};
    float point[4] = {};
    float direction[2] = {};
    bool onEdge = false;
    if (!ChaseGroupPointAhead(pathEntityId, tp, distance, point, direction, &onEdge)) return;
    for (int32_t s = 0; s < 32; ++s) {
        Fighter* f = manager->GetFighter(s);
        // The target is not exempt, so a point too close to the target itself is refused as well.
        if (f == nullptr || f == this || f->IsDead()) continue;
        const float dx = f->m_position.x - point[0], dz = f->m_position.z - point[2];
        if (std::sqrt(dx * dx + dz * dz) <= chaser_impl::kRepositionClearance) return;
    }
    const int32_t heading = onEdge ? chaser_impl::Heading16(direction[0], direction[1]) : 0;
    // The current state and queued motion commands are dropped before the jump, so that they do
    // not act on the new position.
    ReturnToNeutral(3);
    chaser_impl::ClearMotionCommands(this);
    SetPosition(EntityVec4{point[0], point[1], point[2], 0.0f});
    if (m_motion != nullptr) {
        // The motion keeps its own position beside the entity's, so both are set, and the move
        // vector is zeroed to stop old movement from carrying on.
        m_motion->Warp(point);
        const float zero[4] = {};
        m_motion->SetMoveVector(zero);
    }
    // Only a point on an edge comes with a direction; elsewhere the chaser keeps the heading it
    // had.
    if (onEdge) {
        SetAngle(heading);
        if (m_motion != nullptr) m_motion->SetPositionAndHeading(point, heading);
    }
    if (control != nullptr) control->Update(1);
}

void Chaser::EnterChaseMode(uint32_t pathId, bool pursuer) {
    // A second entry keeps the running chase (its controller and gauge) as the fighter keeps its path.
    if (IsChasing()) return;
    // A chaser whose project record names a path group of its own runs on that graph, not the one handed
    // to every runner.
    if (const uint32_t own = ChaseChaserGraphId(slot); own != 0) pathId = own;
    // The base call takes the chosen graph first, because the controller below is built from
    // pathEntityId and not from the argument.
    Fighter::EnterChaseMode(pathId, pursuer);
    heatDelay = kChaserHeatDelay;
    CActionChase* chase = GetChaseAction();
    if (chase != nullptr) sharedRecord = &chase->sharedRecord;
    if (status != nullptr) {
        // With the carry flag the gauge resumes from the values saved in the chase action;
        // otherwise it starts full.
        if (chase != nullptr && (chase->flags & kChaseFlagCarryGauge)) {
            status->chaseStaminaMax = chase->savedGaugeMax;
            status->chaseStamina = chase->savedGauge;
        } else {
            status->chaseStaminaMax = chaseParams.GetMaxGauge();
            status->chaseStamina = status->chaseStaminaMax;
        }
    }
    DeleteControl();
    control = CreateChaserControl(GetChaserType(), this, pathEntityId, sharedRecord);
    if (m_motion != nullptr) {
        // Starts from the saved collision, forces it enabled and clears the cylinder flag while
        // leaving the other flags alone. The radius is what the controller's GetSpeedScale
        // returns, or the motion default when no controller was made.
        Motion::CollisionParam p = savedCollision;
        p.radius = control != nullptr ? control->GetSpeedScale() : Motion::kDefaultRadius;
        p.group = uint16_t(chaser_impl::kChaserGroupBase + slot);
        p.kind = 0;
        p.flags = (p.flags | Motion::kCollisionEnabled) & ~Motion::kCollisionCylinderFlag;
        m_motion->SetCollisionParam(p);
    }
}

void Chaser::LeaveChaseMode() {
    DeleteControl();
    Fighter::LeaveChaseMode();
}

void Chaser::SetChaseTarget(uint8_t targetSlot) {
    Fighter::SetChaseTarget(targetSlot);
    if (control != nullptr) control->Update(0);
}

void Chaser::PredictPosition(float* out, float frames) {
    if (control != nullptr)
        control->GetPathPointAhead(out, frames);
    else
        Fighter::PredictPosition(out, frames);
}

void Chaser::UpdatePathNode(bool force) {
    // The node the chaser is at: the nearer end of its navigator's edge.
    if (control != nullptr) {
        // An id of 0 means no node was found, and the last known one is kept.
        if (const uint32_t id = ChaseNodeEntityId(control->GetPathEdgeInfo()); id != 0) pathNodeId = id;
    }
    // The base search, and with it the force argument, is used only while no node is known at all.
    if (pathNodeId == 0) Fighter::UpdatePathNode(force);
}

void Chaser::SetMovesetForKind(int32_t heldKind, int32_t movesetId) {
    Fighter::SetMovesetForKind(heldKind, movesetId);
    // Remembered because RestoreMoveset and GetIdleMoveset return to this value.
    ownMoveset = movesetId;
}

int32_t Chaser::IsChaseOpen() const { return control != nullptr ? control->HasClearShot() : 0; }

void Chaser::DamageEnter() {
    Fighter::DamageEnter();
    if (control != nullptr) control->ScheduleReaction(chaser_impl::kReactionHit, chaser_impl::kReactionDelay);
}

void Chaser::JumpEnter() {
    Fighter::JumpEnter();
    if (control != nullptr) control->ScheduleReaction(chaser_impl::kReactionJump, chaser_impl::kReactionDelay);
}

void Chaser::SpecialEnter() {
    Fighter::SpecialEnter();
    // The reaction follows the special action being entered, whoever asked for it (the chaser's own chase
    // inputs, a shove from another fighter, a scripted request).
    if (control == nullptr) return;
    // Specials not listed here, such as the moveset motions requested as 12, schedule no reaction.
    const int32_t special = int32_t(specialKind);
    if (special == 2 || special == 4 || special == 5 || special == 9)
        control->ScheduleReaction(chaser_impl::kReactionAction, chaser_impl::kReactionDelay);
    else if (special == 11)
        control->ScheduleReaction(chaser_impl::kReactionJump, chaser_impl::kReactionDelay);
}

// Damage cannot count while the chaser is frozen, while part 11 is on in either motion set, or
// while the controller is giving up.
int32_t Chaser::IsImmortalNow() const {
    if (stateFlags & kStateFlagFrozen) return 1;
    if (fightMotion.IsPartOn(11) || bodyMotion.part[11] != 0) return 1;
    return control != nullptr && control->IsGivingUp() != 0 ? 1 : 0;
}

void Chaser::BeginFrame() {
    Fighter::BeginFrame();
    CActionChase* chase = GetChaseAction();
    // Set after the base call, so nothing the base does to the flags at the start of the frame can
    // undo it.
    if (IsChasing() && chase != nullptr && chase->IsHoldMode()) protectFlags |= chaser_impl::kProtectUnkillable;
}

// The controller runs before the base call so that the history receives this frame's input. It
// pauses while a heat action is active or reserved. The record is cleared before it is filled, so
// no command is left from the frame before, and only input mode 1, set in OnSetup, takes the
// controller's input.
void Chaser::PushInputHistory() {
    if (IsChasing() && !chaser_impl::HeatActiveOrReserved() && control != nullptr) {
        control->Think();
        control->UpdateMove();
        if (inputMode == 1) {
            inputRecord = FighterInputRecord{};
            control->GetMoveInput(&inputRecord);
        }
    }
    Fighter::PushInputHistory();
}

// Commands are tried in a fixed order: heavy, grab, attack, quickstep. Returning true hands the
// step to the base fighter's thinking; false ends it, whether a move was requested or refused.
bool Chaser::RunChaseMoves() {
    using namespace chaser_impl;
    const uint16_t pressed = inputRecord.pressed;
    // Buttons count when held as well as when newly pressed, so a direction held for some frames
    // combines with a command pressed now.
    const uint16_t buttons = (inputRecord.pressed | inputRecord.held) & (kButton1 | kButton2 | kButton3 | kButton4);
    const bool b1 = buttons & kButton1, b2 = buttons & kButton2, b3 = buttons & kButton3, b4 = buttons & kButton4;
    const bool locked = IsFighterManagerLocked();
    // Heavy attack: a moveset motion by the first directional button, or a heat action without one.
    if (pressed & kHeavy) {
        // Motion keys for buttons 1 to 4. The lowest held button wins, so buttons 1 and 3 together
        // pick key 6.
        constexpr int32_t kKeys[4] = {6, 3, 4, 5};
        const bool held[4] = {b1, b2, b3, b4};
        int32_t button = -1;
        for (int32_t i = 0; i < 4 && button < 0; ++i)
            if (held[i]) button = i;
        if (button >= 0) {
            if (CanAct() && HasKey(this, kKeys[button])) {
                RequestChaseSpecial(12, uint32_t(kKeys[button]), uint32_t(KeyMotion(this, kKeys[button])));
                return false;
            }
        } else if (!IsInChaseIntro() && !IsChaseInputBlocked() && !locked && heatDelay == 0) {
            // This comes before the CanAct test below, so a heat action does not depend on the
            // chaser being free to act.
            if (!CanStartHeatAction()) return false;
            // Read before the start, since starting the action may change what the module offers.
            const int32_t offered = ChaseOfferedHeatArchive(*this);
            StartChaseHeatAction(*this);
            if (offered == kSharedHeat) {
                if (sharedRecord != nullptr) sharedRecord->heatSlot = slot;
                ChaseSetKnockedDownSlot(slot);
            }
            if (offered == kOnceHeat) RemoveChaseHeatArchive(*this, kOnceHeat);
            return false;
        }
    }
    if (!CanAct()) return true;
    if (pressed & kGrab) {
        if (b1 || b4) {
            // Claim the edge ahead unless another control holds it.
            const uint32_t id = ChaseControlEdgeId(control);
            if (id == 0 || IsPathEdgeBusy(id)) return false;
            // Collision goes off and the edge is claimed for the length of the path action; a
            // nonzero mode marks it as running. UpdateThink undoes both once the state is no
            // longer special, which also covers the case where neither motion key exists and
            // nothing is requested.
            SetMotionCollision(this, false);
            control->SetMode(id);
            const uint32_t a = ChaseNodeEntityId(control->GetCurrentPathNode());
            const uint32_t b = ChaseNodeEntityId(control->GetNextPathNode());
            if (b1 && HasKey(this, 96))
                RequestChaseSpecial(10, a, b);
            else if (b4 && HasKey(this, 97))
                RequestChaseSpecial(11, a, b);
            return false;
        }
        if (b2) {
            if (control != nullptr) RequestChaseSpecial(9, uint32_t(control->GetStateValue()));
            return false;
        }
        // Button 3: the guard, when the moveset has its loop; otherwise the fighter thinks normally.
        if (b3 && GetGuardMotion(1) != 0) {
            RequestChaseState(kGuardState, 0);
            return false;
        }
        return true;
    }
    if (pressed & kAttack) {
        // In special, -1 means no pair was held and -2 means the pair of buttons 2 and 3 was held
        // but the moveset lacks key 145. Pairs are tested before single buttons; buttons 1 and 2
        // together form no pair and use key 14.
        int32_t special = -1, key = -1;
        if (b1 && b3)
            special = 2;
        else if (b1 && b4)
            special = 3;
        else if (b2 && b3)
            special = HasKey(this, 145) ? 4 : -2;
        else if (b1 && !b2 && !b3 && !b4)
            key = 35;
        else if (b2)
            key = 14;
        else if (b3)
            key = 27;
        else if (b4)
            key = 31;
        if (special >= 0) {
            RequestChaseSpecial(special, 0);
            return false;
        }
        if (key >= 0 && HasKey(this, key)) {
            RequestChaseSpecial(12, uint32_t(key), uint32_t(KeyMotion(this, key)));
            return false;
        }
        // A move was wanted but the moveset lacks its motion, so the base fighter thinks instead.
        // An attack with no button held goes on to the quickstep test.
        if (special == -2 || key >= 0) return true;
    }
    if ((pressed & kQuickstep) && b1) {
        // The angle goes in the upper 16 bits and the heading in the lower: 0x4000 and 0x0100
        // become 0x40000100.
        RequestChaseSpecial(7, uint32_t(inputRecord.stickAngle) << 16 | inputRecord.stickHeading);
        return false;
    }
    return true;
}

void Chaser::UpdateThink() {
    // A path action ends with its special state: the edge is released and the body collides again.
    if (control != nullptr && control->GetMode() != 0) {
        if (state == kStateSpecial) {
            // The input is wiped so that no other command can interrupt the vault or climb while
            // the edge is claimed.
            inputRecord = FighterInputRecord{};
            return;
        }
        control->SetMode(0);
        chaser_impl::SetMotionCollision(this, true);
        control->Update(1);
    }
    // The highlight goes off while a heat action with this chaser as its partner is on, and back after it.
    if (chaser_impl::HeatActiveOrReserved()) {
        const CActionHActManager* hm = GetHActManager();
        // The flag makes the removal happen once, and remembers to restore the highlight when no
        // heat action is active or reserved any more.
        if (hm->m_targetSlot == int32_t(slot) && !(chaserFlags & chaser_impl::kHighlightOffForHeat)) {
            chaserFlags |= chaser_impl::kHighlightOffForHeat;
            chaser_impl::HighlightOff(this);
        }
    } else if (chaserFlags & chaser_impl::kHighlightOffForHeat) {
        chaserFlags &= ~chaser_impl::kHighlightOffForHeat;
        chaser_impl::HighlightOn(this);
    }
    // The tutorial chaser stops here and never reaches the chase moves; it only replays its motion
    // when neutral.
    if (GetChaserType() == kChaserTutorialType) {
        if (state == kStateNeutral) RequestChaseReplay(*this);
        return;
    }
    if (!IsChasing()) return;
    const bool locked = IsFighterManagerLocked();
    if ((locked || IsChaseInputBlocked()) && !IsInChaseIntro()) return;
    // The delay counts down before the moves are tried, so from 10 the tenth counted step is the
    // first that may start a heat action. Steps with the fighter manager locked do not count.
    if (!locked && heatDelay > 0) --heatDelay;
    if (state != kStateNeutral) chaser_impl::ClearMotionCommands(this);
    if (!RunChaseMoves()) return;
    Fighter::UpdateThink();
}
