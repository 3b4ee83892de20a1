// Special actions (state 23): short scripted moves such as bumping into a wall, a pose with a prop, a kick
// of an object, a played motion and a sweep with a prop.
#include <cmath>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace fighter_special {

constexpr int32_t kBumpMotions[7] = {3157, 3158, 3159, 3157, 4004, 3288, 3966};  // by variant (others 3157)
constexpr int32_t kKickMotion = 4180;
constexpr float kKickFrame = 15.0f;
constexpr float kKickVelocity[3] = {0.0f, -0.28284273f, 0.28284273f};
constexpr int32_t kSweepStartCounter = 30;
constexpr int32_t kSweepEndCounter = -30;
constexpr uint32_t kPropFlag12 = 1u << 12;
constexpr int32_t kPoseMotion = 4439;

const float kIdentityTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void TransformAt(const float offset[3], float out[4][4]) {
    std::memcpy(out, kIdentityTransform, sizeof kIdentityTransform);
    out[3][0] = offset[0];
    out[3][1] = offset[1];
    out[3][2] = offset[2];
}

}  // namespace fighter_special
}  // namespace

void Fighter::RequestSpecialAction(int32_t specialKindValue, int32_t entityOrVariant, int32_t value) {
    specialKind = uint32_t(specialKindValue);
    specialEntity = uint32_t(entityOrVariant);
    specialValue = uint32_t(value);
    requestedState = kStateSpecial;
    RequestReenter();
}

void Fighter::SpecialThink() {}

void Fighter::SpecialEnter() {
    phase = 0;
    phaseB = 0;
    specialSweepStarted = 0;
    switch (specialKind) {
        case 0: {
            const uint32_t v = specialEntity;
            PlayBodyMotion(v < 7 ? fighter_special::kBumpMotions[v] : fighter_special::kBumpMotions[0]);
            break;
        }
        case 1: PlayBodyMotion(fighter_special::kPoseMotion); break;
        case 9:
            PlayBodyMotion(fighter_special::kKickMotion);
            if (reactive_object* o = FindWorldObject(int32_t(specialEntity))) o->ownerSlot = slot;
            break;
        case 12: PlayBodyMotion(int32_t(specialValue)); break;
        case 14: PlayBodyMotion(1275); break;
        default: break;
    }
}

void Fighter::SpecialUpdate() {
    switch (specialKind) {
        case 1: {
            // The pose: the prop comes into the hand at time 6 and moves to the other bone at time 14.
            static constexpr float kHandOffset[3] = {0.01059f, 0.07411f, 0.08573f};
            static constexpr float kSecondOffset[3] = {0.013f, 0.004f, 0.12f};
            float t[4][4];
            if (phase == 0 && bodyMotion.frame >= 6.0f) {
                fighter_special::TransformAt(kHandOffset, t);
                SpawnCarriedObject("ACQEB0001", 45, t);
                stateFlags |= fighter_special::kPropFlag12;
                phase = 1;
            } else if (phase == 1 && bodyMotion.frame >= 14.0f) {
                stateFlags &= ~fighter_special::kPropFlag12;
                fighter_special::TransformAt(kSecondOffset, t);
                carriedBone = 13;
                std::memcpy(carriedTransform, t, sizeof t);
                stateFlags |= kStateFlagCarriedRelease;
                phase = 2;
            }
            break;
        }
        case 8:
            if (bodyMotion.part[27] != 0 && GetCarriedObject() == nullptr && phase == 0) {
                SpawnCarriedObject(bodyMotion.code == 5649 ? "ACQAZ0000" : "ACQEB0612", 45,
                                   fighter_special::kIdentityTransform);
                stateFlags |= fighter_special::kPropFlag12;
                phase = 1;
            } else if (bodyMotion.part[15] != 0 && phase == 1) {
                stateFlags &= ~fighter_special::kPropFlag12;
                ReleaseCarriedObject(bodyMotion.code == 5338 ? 1 : 0, 0, 0);
                phase = 2;
            }
            break;
        case 9:
            if (phase == 0 && std::floor(bodyMotion.frame) == fighter_special::kKickFrame) {
                phase = 1;
                reactive_object* o = FindWorldObject(int32_t(specialEntity));
                if (o == nullptr) break;
                int32_t direction = (GetAngle() + 0x8000) & 0xFFFF;
                Fighter* chased = manager != nullptr ? manager->GetFighter(GetChaseTargetSlot()) : nullptr;
                if (chased != nullptr && HasClearLineTo(chased)) direction = manager->GetDirection(slot, chased->slot);
                const Vec4f v = RotateVectorY16(Vec4f{fighter_special::kKickVelocity[0], fighter_special::kKickVelocity[1],
                                                      fighter_special::kKickVelocity[2], 0},
                                                direction);
                const float velocity[3] = {v.x, v.y, v.z};
                o->Kick(velocity);
                o->ownerSlot = slot;
            }
            break;
        case 14: {
            SweepControl* control = GetSweepControl();
            if (bodyMotion.code == 1275 && (bodyMotion.part[6] != 0 || bodyMotion.done)) {
                if (bodyMotion.part[6] != 0) {
                    SpawnCarriedObject("ACQEB0101", 68, fighter_special::kIdentityTransform);
                    stateFlags |= fighter_special::kPropFlag12;
                }
                PlayBodyMotion(1274);
                // Only enemies have a control that sweeps; without one the sweep is left out.
                if (control != nullptr) control->StartSweep(fighter_special::kSweepStartCounter);
                specialSweepStarted = control != nullptr;
            } else if (bodyMotion.code == 1274) {
                const int32_t counter = control != nullptr ? control->SweepStep() : fighter_special::kSweepEndCounter - 1;
                if (counter < fighter_special::kSweepEndCounter || (inputRecord.held & 1u)) PlayBodyMotion(1273);
            }
            break;
        }
        default: break;
    }
}

void Fighter::SpecialLateUpdate() {
    if (specialKind == 14) {
        if (bodyMotion.code == 1273 && (bodyMotion.part[15] != 0 || bodyMotion.done)) {
            stateFlags &= ~fighter_special::kPropFlag12;
            ReleaseCarriedObject(1, 0, 0);
            ReturnToNeutral(0);
        }
        return;
    }
    if (specialKind == 12) {
        if (bodyMotion.done) ReturnToNeutral(3);
        return;
    }
    if (bodyMotion.done) ReturnToNeutral(specialKind == 0 ? 3 : 0);
}
