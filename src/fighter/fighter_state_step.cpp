// The quickstep (state 5): a dodge in one of four directions that can chain into a second step.
#include <cstdint>
#include <cstdlib>

#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/motion/fighter_motion.h"

namespace {
namespace fighter_step_state {

constexpr int32_t kStepCodes[4][4] = {
    {238, 242, 236, 240},  // kind 0
    {181, 183, 180, 182},  // kind 1
    {0, 0, 0, 0},          // kind 2: the step attack plays its own motion
    {229, 231, 228, 230},  // kind 3
};
// The step attack of each side; a kind-24 weapon strikes out of a side step with its own two.
constexpr int32_t kStepAttackCodes[4] = {239, 243, 237, 241};
constexpr int32_t kWeaponStepAttackRight = 609, kWeaponStepAttackLeft = 608;
constexpr int32_t kStepAttackWeaponKind = 24;
constexpr int32_t kOffCentreLimit = 3072;
constexpr float kSideStepRangeSq = 2.25f;
constexpr uint8_t kProtagonistStepLock = 30;
constexpr uint32_t kDirectionalBit8 = 1u << 8;
constexpr uint16_t kPressHeavy = 1u << 1;  // heavy attack, pressed this frame

int32_t SideOf(int32_t relative) { return ((relative + 8192) >> 14) & 3; }

constexpr int32_t kMainCameraId = 1;

CCameraBase* MainCamera() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(kMainCameraId) : nullptr;
}

// The turn the playing step motion's root has still to make before its end (0 without a motion).
int32_t RemainingRootTurn(const Fighter& f) {
    const FighterMotion* m = f.GetFighterMotion();
    if (m == nullptr || m->current.id == 0) return 0;
    return int16_t(uint16_t(m->GetRootHeadingAt(m->GetLength()) - m->rootHeading));
}

}  // namespace fighter_step_state
}  // namespace

float Fighter::DirectionalRunSpeed(int32_t relative) const {
    // The same run the run state picks for that angle.
    const int32_t motion = CollectMovesetMotion(moveset, DirectionalRunCode(relative));
    return motion != 0 ? FighterMotion::GetMoveSpeedProperty(motion) : 0.0f;
}

int32_t Fighter::GetStepMotion(int32_t stepKindValue, int32_t side) const {
    if (side < 0 || side > 3) return 0;
    if (stepKindValue != 0 && stepKindValue != 1 && stepKindValue != 3) return 0;
    // The table holds moveset codes: a moveset without the code has no such step.
    return CollectMovesetMotion(moveset, fighter_step_state::kStepCodes[stepKindValue][side]);
}

int32_t Fighter::StepReference() const {
    Fighter* target = manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    const bool byTarget = target != nullptr && (stepKind == 0 || stepKind == 3);
    if (!byTarget) return const_cast<Fighter*>(this)->GetAngle();
    return manager->GetDirection(slot, lockOnSlot);
}

int32_t Fighter::MatchStepCommand() { return TestCommand(22, inputWindow); }

int32_t Fighter::TryNeutralStep() { return RequestStep() ? 1 : 0; }

bool Fighter::RequestStep() {
    if (!MatchStepCommand()) return false;
    if ((protectFlags & (1u << 27)) || noStep) return false;
    if (stepLock != 0) {
        // A press during the lock is swallowed.
        ClearInputHistory();
        return true;
    }
    int32_t kindValue = kind == 2 ? 1 : 0;
    if ((inputRecord.held & fighter_step_state::kDirectionalBit8) && GetStepMotion(3, 0) != 0) kindValue = 3;
    // The stick's direction; without a tilt, while dashing, the way the main camera looks; else straight back.
    int32_t direction = (GetAngle() + 0x8000) & 0xFFFF;
    CCameraBase* camera = fighter_step_state::MainCamera();
    if (inputRecord.stickMagnitude > 0.25f)
        direction = inputRecord.stickHeading;
    else if (dashCounter != 0 && camera != nullptr)
        direction = camera->GetViewHeading() & 0xFFFF;
    stepKind = uint32_t(kindValue);
    const int32_t relative = int16_t(StepReference() - direction);
    if (GetStepMotion(kindValue, fighter_step_state::SideOf(relative)) != 0) RequestStepDirect(kindValue, direction);
    return true;
}

void Fighter::RequestStepDirect(int32_t stepKindValue, int32_t direction) {
    stepKind = uint32_t(stepKindValue);
    stepAngle = int16_t(direction);
    untouchableFlag = 0;
    requestedState = kStateStep;
}

void Fighter::StepThink() {
    // A heat action may start out of a dodge.
    if (!CanStartHeatAction()) return;
    ShowPrompt(3, 35);
    if (inputRecord.pressed & fighter_step_state::kPressHeavy) StartHeatAction();
}

void Fighter::StepEnter() {
    ClearInputHistory();
    if (stepKind == 2 || stepKind > 3) return;
    Fighter* target = manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    const int32_t relative = int16_t(StepReference() - stepAngle);
    int32_t side = fighter_step_state::SideOf(relative);
    if (target != nullptr && (stepKind == 0 || stepKind == 3) && side == 0 &&
        std::abs(relative) > fighter_step_state::kOffCentreLimit &&
        manager->GetDistanceSq(slot, lockOnSlot) < fighter_step_state::kSideStepRangeSq) {
        // Aimed a little past a close target: the step goes round it instead.
        side = relative < 0 ? 3 : 1;
    }
    if (side == 0) SetAngle(uint16_t(stepAngle));  // a forward step first turns to the stick direction
    stepHeading = uint16_t(stepAngle);
    stepAngle = int16_t(relative);
    stepSide = uint8_t(side);
    const int32_t motion = GetStepMotion(int32_t(stepKind), side);
    PlayBodyMotion(motion);
    // The step motion's own data says whether it slides: the read-back view still holds the motion that was
    // playing before it.
    slideSpeed = FighterMotion::FindPropertyRecord(motion, 4) != nullptr
                     ? GetTimeScale() * float(GetStepSpeedPercent()) / 100.0f * DirectionalRunSpeed(stepAngle)
                     : 0.0f;
    stepLock = IsProtagonist() ? fighter_step_state::kProtagonistStepLock : 0;
    if (stepKind != 1) SetLayerMotion(2);
    ReportTutorialEvent(7);
}

void Fighter::StartStepAttack(int32_t motion) {
    PlayBodyMotion(motion);
    slideSpeed = 0.0f;
    stepKind = 2;
}

void Fighter::StepUpdate() {
    using namespace fighter_step_state;
    Fighter* target = manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    if (stepKind == 2) {
        // The step attack faces its target.
        if (target != nullptr) TurnTowardAttacker(target, 0, 0);
        return;
    }
    if (target != nullptr) {
        // A dodge keeps facing its target: all of the angle the motion's own turn leaves, at once.
        const int32_t toTarget = int16_t(uint16_t(manager->GetDirection(slot, lockOnSlot) - GetAngle()));
        const int32_t turn = toTarget - RemainingRootTurn(*this);
        if (turn != 0) SetAngle(uint16_t((GetAngle() + turn) & 0xFFFF));
    }
    const bool window = bodyMotion.part[3] != 0;
    // A kind-24 weapon strikes out of a chained side step.
    if (stepKind == 1 && window && (stepSide == 1 || stepSide == 3) && GetHeldKind() == kStepAttackWeaponKind &&
        (inputRecord.pressed & kPressHeavy)) {
        StartStepAttack(stepSide == 1 ? kWeaponStepAttackRight : kWeaponStepAttackLeft);
        TakeAttackTurnFromMotion(bodyMotion.code);
        return;
    }
    if (stepKind == 1 && !(IsProtagonist() && manager != nullptr && manager->GetModeValue() == 1)) return;
    // The slide carries the fighter the way the step was aimed by half its speed, and eases
    // toward its target speed by the blend percentage of the difference each frame.
    if (slideSpeed > 0.0f) SlideAlongStep(slideSpeed * 0.5f);
    // Held on by the run button with a pushed stick, or by a full stick on a forward step, the slide eases
    // into the run instead of stopping.
    const bool forwardRun = stepSide == 0 && inputRecord.stickMagnitude > 0.9f &&
                            (stepKind == 0 || (stepKind == 1 && IsProtagonist() && manager != nullptr &&
                                               manager->GetModeValue() == 1));
    const bool runHeld = (inputRecord.held & kCmdBitRun) && inputRecord.stickMagnitude > 0.25f;
    const float targetSpeed = runHeld || forwardRun ? DirectionalRunSpeed(stepAngle) * GetTimeScale() : 0.0f;
    slideSpeed += (targetSpeed - slideSpeed) * float(GetStepBlendPercent()) / 100.0f;
    if (!window) return;
    if (IsMotionFlagPlus()) {
        RequestTrip();
        return;
    }
    if (HasSkill(6) && stepSide < 4 && (inputRecord.pressed & kPressHeavy)) {
        const int32_t attack = CollectMovesetMotion(moveset, kStepAttackCodes[stepSide]);
        // A fighter kept to limb attacks takes the step attack only when it strikes with a limb.
        const bool refused = (attributeFlags & (1u << 5)) && !IsLimbAttackMotion(attack);
        if (attack != 0 && !refused) {
            StartStepAttack(attack);
            return;
        }
    }
    // A quickstep press during the step's window chains a second step, which is always of kind 1; a kind-1
    // step never chains again.
    if (HasSkill(5) && !noStep && stepKind != 1 && MatchStepCommand()) {
        const int32_t direction =
            inputRecord.stickMagnitude > 0.25f ? inputRecord.stickHeading : (GetAngle() + 0x8000) & 0xFFFF;
        if (GetStepMotion(1, 0) != 0) {
            stepKind = 1;
            stepAngle = int16_t(direction);
            RequestReenter();
            requestedState = kStateStep;
        }
    }
}

void Fighter::SlideAlongStep(float speed) {
    const Vec4f d = RotateVectorY16(Vec4f{0, 0, 1, 0}, stepHeading);
    stepSlide[0] = d.x * speed;
    stepSlide[1] = 0.0f;
    stepSlide[2] = d.z * speed;
    stepSlide[3] = 0.0f;
    // On the ground the motion's move is built from its displacements alone (its move vector only carries a
    // body through the air), so the slide joins this frame's world displacement.
    if (m_motion != nullptr) m_motion->AddWorldDisplacement(stepSlide);
}

void Fighter::StepLateUpdate() {
    if (!bodyMotion.done) return;
    const bool runOn = stepKind == 0 && stepSide == 0 && inputRecord.stickMagnitude > 0.9f;
    ReturnToNeutral(runOn ? 3 : 5);
}
