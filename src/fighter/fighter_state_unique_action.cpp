// Special actions (state 23): short scripted moves such as bumping into a wall, a pose with a prop, a kick
// of an object, a played motion and a sweep with a prop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "engine/base/angle.h"
#include "src/entity/entity_registry.h"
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

constexpr uint32_t kWallBumpFlag = 1u << 20;
constexpr uint32_t kAttackPress = 1u << 0;
constexpr uint32_t kHeavyPress = 1u << 1;
constexpr int32_t kChaseTypeDash = 17;
constexpr uint32_t kItemCue = 39256077;
constexpr float kItemReachSq = 0.72f * 0.72f;
constexpr float kShoveReachSq = 2.0f * 2.0f;
constexpr float kFaceReachSq = 3.0f * 3.0f;
constexpr int32_t kShoveVariants[4] = {0, 1, 2, 4};  // by the quadrant the shove comes from
constexpr int32_t kBumpShake = 5;        // the camera shake of a bump
constexpr uint32_t kBumpCue = 4;         // the protagonist's bump cue (its sheet follows the costume)
constexpr float kKickLeadFrames = 7.0f;  // a kick aims where the chased fighter will be this many frames on

const float kIdentityTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void TransformAt(const float offset[3], float out[4][4]) {
    std::memcpy(out, kIdentityTransform, sizeof kIdentityTransform);
    out[3][0] = offset[0];
    out[3][1] = offset[1];
    out[3][2] = offset[2];
}

// Turns the fighter toward an entity and hands the entity back; without one (null) nothing turns.
template <class E>
E* FaceToward(Fighter& self, E* entity) {
    if (entity == nullptr) return nullptr;
    EntityVec4 at;
    entity->GetPosition(&at);
    self.SetAngle(self.SpecialDirectionTo(at));
    return entity;
}

}  // namespace fighter_special
}  // namespace

// The 16-bit direction from one point to another (0 along +z).
int32_t Fighter::SpecialDirectionTo(const EntityVec4& to) const {
    return vqd::math_atan2_angle16(to.x - m_position.x, to.z - m_position.z) & 0xFFFF;
}

// The lock-on target when it lies within reach (squared distance), else null.
Fighter* Fighter::SpecialTargetWithin(float reachSq) const {
    if (manager == nullptr || lockOnSlot == kNoSlot) return nullptr;
    Fighter* target = manager->GetFighter(lockOnSlot);
    return target != nullptr && manager->GetDistanceSq(slot, lockOnSlot) < reachSq ? target : nullptr;
}

// An entity of the world by id (a fighter, an object or another entity), or null.
Entity* Fighter::FindSpecialEntity(uint32_t id) const {
    if (reactive_object* o = FindWorldObject(int32_t(id))) return o;
    return g_pEntityManager != nullptr ? static_cast<Entity*>(g_pEntityManager->FindById(id)) : nullptr;
}

// A wall met during the move ends it in the bump.
bool Fighter::SpecialWallBump() {
    if (!(stateFlags & fighter_special::kWallBumpFlag)) return false;
    stateFlags &= ~fighter_special::kWallBumpFlag;
    RequestSpecialAction(0, 0, 0);
    return true;
}

// Turns by the stick: -(angle >> 4) each frame it is not 0.
void Fighter::SpecialTurnByStick() {
    const int32_t turn = -(int32_t(int16_t(inputRecord.stickAngle)) >> 4);
    if (turn != 0) SetAngle((GetAngle() + turn) & 0xFFFF);
}

void Fighter::SpecialFaceStick() {
    if (inputRecord.stickMagnitude > 0.0f) SetAngle(inputRecord.stickHeading);
}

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
            if (IsProtagonist()) SpecialBumpFeedback(v);
            break;
        }
        case 1: PlayBodyMotion(fighter_special::kPoseMotion); break;
        case 9:
            PlayBodyMotion(fighter_special::kKickMotion);
            if (reactive_object* o = FindWorldObject(int32_t(specialEntity))) {
                o->SetHolderSlot(uint32_t(slot));
                o->Stop();
            }
            break;
        case 2:
            SpecialFaceStick();
            PlayBodyMotion(IsChasing() && GetChaserType() == fighter_special::kChaseTypeDash ? 7213 : 6298);
            break;
        case 3:
            SpecialFaceStick();
            PlayBodyMotion(414);
            break;
        case 4: {
            // A shove: the target close by is faced and bumps with the variant of the side it was shoved from.
            Fighter* target = fighter_special::FaceToward(*this, SpecialTargetWithin(fighter_special::kShoveReachSq));
            if (target == nullptr) break;
            EntityVec4 self;
            GetPosition(&self);
            const int32_t from = int16_t(target->SpecialDirectionTo(self) - target->GetAngle());
            target->RequestSpecialAction(0, fighter_special::kShoveVariants[((from + 8192) >> 14) & 3], 0);
            break;
        }
        case 5:
            if (IsChasing() && GetChaserType() == fighter_special::kChaseTypeDash)
                PlayBodyMotion(7214);
            else
                PlayBodyMotion(neutralMode == 5 || neutralMode == 7 ? 4979 : 5456);
            break;
        case 6: {
            reactive_object* item = FindWorldObject(int32_t(specialEntity));
            bool far = false;
            if (item != nullptr && (neutralMode == 5 || neutralMode == 7)) {
                EntityVec4 a, b;
                GetPosition(&a);
                item->GetPosition(&b);
                const float dx = b.x - a.x, dz = b.z - a.z;
                far = dx * dx + dz * dz > fighter_special::kItemReachSq;
            }
            int32_t motion = 4978;
            if (!far) {
                const int32_t set = GetMovesetForHeld(item != nullptr ? item->params.kind : 0);
                motion = CollectMovesetMotion(set, 144);
                if (motion == 0) motion = 424;
            }
            PlayBodyMotion(motion);
            phaseB = 1;
            break;
        }
        case 7: PlayBodyMotion(int16_t(specialValue) < 0 ? 5228 : 5229); break;
        case 10:
        case 11:
            if (FindSpecialEntity(specialEntity) != nullptr && FindSpecialEntity(specialValue) != nullptr)
                // The vaults are the action set's (the moveset's) codes 96 and 97.
                PlayBodyMotion(CollectMovesetMotion(moveset, specialKind == 10 ? 96 : 97));
            break;
        case 12: PlayBodyMotion(int32_t(specialValue)); break;
        case 13: PlayBodyMotion(6275); break;
        case 14: PlayBodyMotion(1275); break;
        default: break;
    }
}

void Fighter::SpecialUpdate() {
    switch (specialKind) {
        case 0: SpecialTurnByStick(); break;
        case 2:
            if (SpecialWallBump()) break;
            if (bodyMotion.part[5] != 0)
                fighter_special::FaceToward(*this, SpecialTargetWithin(fighter_special::kFaceReachSq));
            SpecialPart0Cue();
            break;
        case 3:
            if (SpecialWallBump()) break;
            SpecialTurnByStick();
            break;
        case 4: fighter_special::FaceToward(*this, SpecialTargetWithin(fighter_special::kShoveReachSq)); break;
        case 5:
            if (SpecialWallBump()) break;
            if (bodyMotion.code == 5456) fighter_special::FaceToward(*this, SpecialTargetWithin(1.0e30f));
            SpecialPart0Cue();
            break;
        case 6:
            if (SpecialWallBump()) break;
            if (phaseB == 1 && bodyMotion.part[6] != 0) {
                phaseB = 2;  // the cue and the take happen once
                PlayFighterSound(fighter_special::kItemCue, 18, nullptr);
                reactive_object* item = FindWorldObject(int32_t(specialEntity));
                if (item != nullptr && item->params.kind != 9 && (IsEscapeMissionActive() || IsPursuitMissionActive()))
                    HoldObject(item, 3, 1);
            }
            SpecialTurnByStick();
            break;
        case 7:
            if (SpecialWallBump()) break;
            if (bodyMotion.part[0] != 0) SetAngle(uint16_t(specialValue));
            if (bodyMotion.part[4] != 0 && (inputRecord.pressed & fighter_special::kAttackPress)) {
                if (IsChasing() && !(protectFlags & (1u << 16)))
                    RequestSpecialAction(2, 0, 0);
                else if (!(protectFlags & (1u << 15)))
                    RequestSpecialAction(3, 0, 0);
            }
            break;
        case 10:
        case 11: SpecialVault(FindSpecialEntity(specialEntity), FindSpecialEntity(specialValue)); break;
        case 13: {
            const bool moving = (bodyMotion.properties & (1u << 4)) != 0;
            if (moving && inputRecord.stickMagnitude > 0.0f) {
                const float step = 0.5f * inputRecord.stickMagnitude;
                const float a = float(inputRecord.stickHeading) * (6.2831853f / 65536.0f);
                EntityVec4 p;
                GetPosition(&p);
                p.x += std::sin(a) * step;
                p.z += std::cos(a) * step;
                SetPosition(p);
            }
            if (moving) fighter_special::FaceToward(*this, SpecialTargetWithin(1.0e30f));
            if (!bodyMotion.done) break;
            // The guard chain: each motion leads to the next at its end; the held buttons pick the finish.
            const uint32_t held = inputRecord.held;
            switch (bodyMotion.code) {
                case 6275: PlayBodyMotion(kind == 72 || kind == 73 ? 7321 : 6274); break;
                case 6274:
                case 7321:
                    PlayBodyMotion((held & fighter_special::kHeavyPress) ? 2972
                                   : (held & fighter_special::kAttackPress) ? 6276
                                                                            : 2971);
                    break;
                case 6276: PlayBodyMotion(2971); break;
                case 2971: PlayBodyMotion(2972); break;
                default: break;
            }
            break;
        }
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
                // Toward where the chased fighter will be, when the line to it is clear; else straight back.
                int32_t direction = (GetAngle() + 0x8000) & 0xFFFF;
                Fighter* chased = manager != nullptr ? manager->GetFighter(GetChaseTargetSlot()) : nullptr;
                if (chased != nullptr && HasClearLineTo(chased)) {
                    float ahead[4] = {};
                    chased->PredictPosition(ahead, fighter_special::kKickLeadFrames);
                    direction = SpecialDirectionTo(EntityVec4{ahead[0], ahead[1], ahead[2], 0.0f});
                }
                const Vec4f v = RotateVectorY16(Vec4f{fighter_special::kKickVelocity[0], fighter_special::kKickVelocity[1],
                                                      fighter_special::kKickVelocity[2], 0},
                                                direction);
                const float velocity[3] = {v.x, v.y, v.z};
                o->Kick(velocity);
                o->SetHolderSlot(uint32_t(slot));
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
    if (specialKind == 13) {
        if (bodyMotion.done && bodyMotion.code == 2972) ReturnToNeutral(0);
        return;
    }
    if (specialKind == 12) {
        // One frame before the motion's end, so that neutral blends in before the pose holds.
        const bool last = bodyMotion.length > 0.0f && bodyMotion.frame >= bodyMotion.length - 1.0f;
        if (bodyMotion.done || last) ReturnToNeutral(3);
        return;
    }
    if (specialKind == 0) {
        if (!bodyMotion.done) return;
        // A bump that knocks loose objects about bumps again; one that meets nothing ends (mode 3 keeps a
        // chase running, else neutral is entered with mode 1).
        if (KickObjectsOnLanding())
            RequestSpecialAction(0, int32_t(specialEntity), 1);
        else
            ReturnToNeutral(3);
        return;
    }
    if (bodyMotion.done) ReturnToNeutral(0);
}

// The protagonist's bump: the camera shakes (not for the light variants 1 and 2); in a chase the bump cue
// sounds and, unless the request gave a value, the chase gauge loses the stumble loss (never its last point).
void Fighter::SpecialBumpFeedback(uint32_t variant) {
    if (variant != 1 && variant != 2) {
        const auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
        if (CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr)
            camera->StartShake(fighter_special::kBumpShake);
    }
    if (!IsChasing()) return;
    const uint32_t sheet = IsProtagonistInCostume(0, GetCurrentProtagonist()) ? 1u : 0u;
    PlaySound(sheet << 16 | fighter_special::kBumpCue);
    if (specialValue != 0) return;
    const int32_t loss = std::min(int32_t(chaseParams.GetStumbleLoss(false)) * 60, GetChaseStamina() - 1);
    if (loss > 0) AddChaseStamina(-loss);
}

// The protagonist's cue of the motion's part 0, once a special action.
void Fighter::SpecialPart0Cue() {
    if (phase != 0 || bodyMotion.part[0] == 0) return;
    phase = 1;
    if (IsProtagonist() && bodyMotion.part0Value != 0) PlaySound(bodyMotion.part0Value);
}

// The vault carries the fighter from the first entity to the second along the path its motion's root
// takes: the root's travel from the motion's start to its end is turned and scaled onto the line between
// the two entities, so the curve of the jump is kept while it lands on the second entity at the motion's end.
// The fighter faces the second entity from each point of the path. A motion whose root cannot be read (not in memory) or does
// not travel gives no path to follow: the fighter then slides straight toward the second entity.
void Fighter::SpecialVault(Entity* from, Entity* to) {
    if (from == nullptr || to == nullptr) {
        SpecialSlideToward(to);
        return;
    }
    MotionManager* motions = MotionManager::Get();
    const float length = bodyMotion.length;
    const float frame = std::clamp(bodyMotion.frame, 0.0f, length);
    MotionManager::RootPose start, end, now;
    const bool sampled = motions != nullptr && length > 0.0f && motions->SampleRootPose(&start, bodyMotion.code, 0.0f) &&
                         motions->SampleRootPose(&end, bodyMotion.code, length) &&
                         motions->SampleRootPose(&now, bodyMotion.code, frame);
    const float runX = sampled ? end.translation[0] - start.translation[0] : 0.0f;
    const float runZ = sampled ? end.translation[2] - start.translation[2] : 0.0f;
    const float run = runX * runX + runZ * runZ;
    if (run < 1.0e-8f) {
        SpecialSlideToward(to);
        return;
    }
    EntityVec4 a, b, p;
    from->GetPosition(&a);
    to->GetPosition(&b);
    GetPosition(&p);
    // The turn and scale that carry the root's run onto the line a -> b, as one complex factor (x real, z
    // imaginary): k = (b - a) / run.
    const float lineX = b.x - a.x, lineZ = b.z - a.z;
    const float kRe = (lineX * runX + lineZ * runZ) / run;
    const float kIm = (lineZ * runX - lineX * runZ) / run;
    const float vX = now.translation[0] - start.translation[0];
    const float vZ = now.translation[2] - start.translation[2];
    p.x = a.x + kRe * vX - kIm * vZ;
    p.z = a.z + kRe * vZ + kIm * vX;
    SetPosition(p);
    // Turned from where it now stands; once on the second entity there is no direction left to take.
    const float leftX = b.x - p.x, leftZ = b.z - p.z;
    if (leftX * leftX + leftZ * leftZ > 1.0e-6f) fighter_special::FaceToward(*this, to);
}

// The vault without a root path: the fighter slides toward the second entity over what is left of the
// motion, facing it.
void Fighter::SpecialSlideToward(Entity* to) {
    if (fighter_special::FaceToward(*this, to) == nullptr) return;
    const float left = bodyMotion.length - bodyMotion.frame;
    if (bodyMotion.length <= 0.0f || left <= 0.0f) return;
    EntityVec4 at, p;
    to->GetPosition(&at);
    GetPosition(&p);
    const float share = left < 1.0f ? 1.0f : 1.0f / left;
    p.x += (at.x - p.x) * share;
    p.z += (at.z - p.z) * share;
    SetPosition(p);
}
