// Guard motions and the guard test, the air test, the kick of loose objects on landing and the stance state.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace fighter_guard {

// Groups 0-4 (2 x held bit 12 + held bit 7; 4 for skill 23 against a lying target) by the held direction:
// none, bit 8, bit 9, bit 10, bit 11.
constexpr int32_t kGuardCodes[5][5] = {
    {160, 174, 171, 172, 173}, {175, 179, 176, 177, 178}, {166, 170, 167, 168, 169},
    {161, 165, 162, 163, 164}, {157, 157, 157, 157, 157},
};
constexpr int32_t kGuardTypeCodes[5] = {0, 159, 158, 154, 153};
constexpr float kLandingHalf[3] = {0.2475f, 0.25f, 0.2475f};
constexpr float kLandingDrop = 0.65f;
constexpr float kKickVelocity[3] = {0.0f, -0.28284273f, 0.28284273f};  // (0, 0, 0.4) turned 0x2000 about x
constexpr float kKickedVanishFrames = 1200.0f;

// Stance motion codes by phase: start, loop, end, turn, turn; the turn by quadrant for movesets with turns.
constexpr int32_t kStanceCodes[5] = {92, 84, 83, 85, 85};
constexpr int32_t kStanceTurnCodes[4] = {85, 87, 86, 88};
constexpr uint16_t kStanceButton = 1u << 4;
constexpr uint16_t kHeavyPress = 1u << 1;
constexpr int32_t kStanceWindowFrames = 5;
constexpr float kStanceTurnFrames = 5.0f;
constexpr int32_t kStanceLaunchKind = 20;   // the held kind whose projectile the turn to a target fires
constexpr int32_t kStanceLaunchBone = 45;
constexpr float kKmhToUnitsAFrame = 1.0f / 216.0f;

}  // namespace fighter_guard
}  // namespace

int32_t Fighter::GetGuardMotion(int32_t type) {
    using namespace fighter_guard;
    guardMotionCode = 0;
    if (type != 0) {
        if (type < 0 || type >= 5) return 0;
        const int32_t motion = CollectMovesetMotion(moveset, kGuardTypeCodes[type]);
        if (motion != 0) guardMotionCode = kGuardTypeCodes[type];
        return motion;
    }
    const uint32_t held = inputRecord.held;
    int32_t group = 2 * ((held >> 12) & 1) + ((held >> 7) & 1);
    Fighter* target = manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    if (HasSkill(23) && target != nullptr && target->bodyMotion.part[17] != 0) group = 4;
    int32_t column = 0;
    for (int32_t bit = 8; bit <= 11; ++bit)
        if (held & (1u << bit)) {
            column = bit - 7;
            break;
        }
    if (group == 2) guardSpecialByte = 1;
    // A moveset without the code guards with its group's first code, then with the plain guard.
    for (const int32_t code : {kGuardCodes[group][column], kGuardCodes[group][0], kGuardCodes[0][0]})
        if (const int32_t motion = CollectMovesetMotion(moveset, code); motion != 0) {
            guardMotionCode = code;
            return motion;
        }
    return 0;
}

int32_t Fighter::CanGuard(int32_t /*any*/) const {
    if (protectFlags & (1u << 25)) return 0;
    const bool forwardOrBack = (inputRecord.held & ((1u << 8) | (1u << 9))) != 0;
    return (attributeFlags & (1u << 23)) && !forwardOrBack ? 0 : 1;
}

int32_t Fighter::IsAirborne(float height) const {
    switch (state) {
        case 4: case 12: case 13: case 15: case 16: case 21: case 22: case 23: case 24: return 0;
        default: break;
    }
    if (requestedState == kStateHeatAction || requestedState == kStateHeatPartner) return 0;
    return feetHeight > height ? 1 : 0;
}

bool Fighter::KickObjectsOnLanding() {
    std::vector<reactive_object*> found;
    if (GetArmsDispose() == nullptr) return false;
    CollectObjectsBelow(fighter_guard::kLandingDrop, fighter_guard::kLandingHalf, &found);
    const Vec4f v = RotateVectorY16(
        Vec4f{fighter_guard::kKickVelocity[0], fighter_guard::kKickVelocity[1], fighter_guard::kKickVelocity[2], 0},
        -GetAngle());
    const float velocity[3] = {v.x, v.y, v.z};
    bool kicked = false;
    for (reactive_object* o : found) {
        // An object in anyone's hand stays there; the holder slot alone only records who last touched it.
        if ((o->state & kObjHeld) || o->IsFixedInPlace() || (o->state & kObjFlying)) continue;
        bool inHand = false;
        for (int32_t h = 0; h < 2; ++h) inHand = inHand || m_arms.GetObjectInHand(h) == o;
        if (inHand) continue;
        o->Kick(velocity);
        o->SetHolderSlot(uint32_t(slot));
        o->lifetime = fighter_guard::kKickedVanishFrames;
        kicked = true;
    }
    return kicked;
}

// ---- Stance (state 7).

void Fighter::RequestStance() {
    phase = 0;
    stanceTarget = kNoSlot;
    requestedState = kStateStance;
}

void Fighter::RequestStanceToward(int32_t targetSlot) {
    Fighter* target = manager != nullptr ? manager->GetFighter(targetSlot) : nullptr;
    phase = 3;
    stanceTarget = target != nullptr ? uint8_t(targetSlot) : kNoSlot;
    stanceAngle = target != nullptr ? int16_t(manager->GetRelativeDirection(slot, targetSlot)) : 0;
    if (state != kStateStance && (IsProtagonist() || role == kRoleNamedEnemy))
        stanceWindow = fighter_guard::kStanceWindowFrames;
    ReportTutorialEvent(6);
    ReportTutorialEvent(18);
    if (target != nullptr) target->controlFlags |= 1u << 28;
    RequestReenter();
    requestedState = kStateStance;
}

int32_t Fighter::GetStanceMotion(int32_t stancePhaseValue) const {
    if (stancePhaseValue < 0 || stancePhaseValue > 4) return 0;
    int32_t code = fighter_guard::kStanceCodes[stancePhaseValue];
    // A moveset with turn motions (its stance byte) turns by the quadrant of the stance angle.
    if (stancePhaseValue == 3 && stanceByte != 0) {
        const int32_t turn = fighter_guard::kStanceTurnCodes[((stanceAngle + 8192) >> 14) & 3];
        if (CollectMovesetMotion(moveset, turn) != 0) code = turn;
    }
    return CollectMovesetMotion(moveset, code);
}

void Fighter::SetStancePhase(int32_t stancePhaseValue) {
    phase = uint8_t(stancePhaseValue);
    aiMotion.stancePhase = uint8_t(stancePhaseValue);
    if (const int32_t motion = GetStanceMotion(stancePhaseValue)) PlayBodyMotion(motion);
}

void Fighter::StanceThink() {}

void Fighter::TakeAttackTurnFromMotion(int32_t motion) {
    cancelFrame = GetCancelFrame(motion);
    cancelTurn = GetCancelTurn(motion, cancelFrame);
}

void Fighter::StanceEnter() {
    using namespace fighter_guard;
    SetComboTable(GetEntryComboTable(8));
    SetStancePhase(phase);
    if (phase == 3) {
        // The turn toward the stance target is a quarter turn per side, made within the first frames.
        cancelFrame = kStanceTurnFrames;
        cancelTurn = uint16_t((((stanceAngle + 8192) >> 14) & 3) << 14);
        controlFlags |= 1u << 27;
        stateFlags &= ~(1u << 9);
        // The cut is kept by the motion until the stance motion starts.
        if (m_motion != nullptr) m_motion->ApplyNow();
        LaunchStanceProjectile();
    } else if (phase == 4) {
        TakeAttackTurnFromMotion(bodyMotion.code);
    }
}

void Fighter::LaunchStanceProjectile() {
    using namespace fighter_guard;
    const int32_t hand = HumanArmsSlots::GetHeldParam(&m_arms, 1) != nullptr ? 1 : 0;
    const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&m_arms, hand);
    const reactive_object* held = m_arms.GetObjectInHand(hand);
    // Only a kind-20 object whose parameters name a projectile fires one.
    if (p == nullptr || held == nullptr || p->kind != kStanceLaunchKind || held->params.projectileModel[0] == '\0')
        return;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    char model[sizeof held->params.projectileModel + 1] = {};
    std::memcpy(model, held->params.projectileModel, sizeof held->params.projectileModel);
    uint32_t id = kEntityNoId;
    reactive_object* shot = arms->SpawnObjectByName(model, 0, 1, 1, &id);
    if (shot == nullptr) return;
    float bone[4][4];
    GetBodyBoneMatrix(kStanceLaunchBone, bone);
    shot->SetPosition(EntityVec4{bone[3][0], bone[3][1], bone[3][2], 0.0f});
    const float speed = float(held->params.throwSpeed) * kKmhToUnitsAFrame;
    const Vec4f ahead = RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, GetAngle());
    const float velocity[3] = {ahead.x * speed, 0.0f, ahead.z * speed};
    shot->Throw(velocity, GetAttackPower(held->params.power));
    shot->SetHolderSlot(uint32_t(slot));
}

bool Fighter::HasPendingMotion() const {
    if (m_motion == nullptr) return false;
    const bool notHandedOn = (bodyMotion.plays != forwardedBodyPlays && bodyMotion.code > 0) ||
                             (fightMotion.playCount != forwardedFightPlays && fightMotion.motionId > 0);
    return notHandedOn || m_motion->pendingId != 0;
}

void Fighter::StanceUpdate() {
    using namespace fighter_guard;
    if (stanceWindow > 0) --stanceWindow;
    const bool held = (inputRecord.held & kStanceButton) != 0;
    if (!held && phase != 3 && phase != 4) {
        SetStancePhase(2);
        ReturnToNeutral(5);
        return;
    }
    Fighter* target = manager != nullptr && stanceTarget != kNoSlot ? manager->GetFighter(stanceTarget) : nullptr;
    // The turn toward the target waits for the stance motion to start: it turns with the motion's own turn.
    if (target != nullptr && (phase == 3 || phase == 4) && !HasPendingMotion()) TurnTowardAttacker(target, 0, 0);
    if (phase == 3 && HasSkill(1) && !(protectFlags & (1u << 18)) && (inputRecord.pressed & kHeavyPress) && held &&
        CollectMovesetMotion(moveset, 89) != 0) {
        stateFlags &= ~(1u << 9);
        attackFlags |= 1u << 28;
        RequestAttack(8);
    }
}

void Fighter::StanceLateUpdate() {
    if (stanceTimer > 0) --stanceTimer;
    const bool held = (inputRecord.held & fighter_guard::kStanceButton) != 0;
    if (phase == 0) {
        if (bodyMotion.done) SetStancePhase(1);
        return;
    }
    if (phase == 4 && !IsProtagonist() && manager != nullptr && stanceTarget != kNoSlot)
        if (Fighter* target = manager->GetFighter(stanceTarget)) TurnTowardAttacker(target, 0, 0);
    if ((phase == 3 || phase == 4) && bodyMotion.done) {
        if (held) {
            SetStancePhase(1);
        } else {
            SetStancePhase(2);
            ReturnToNeutral(5);
        }
    }
}
