// The human entity lives below the motion system; these services give it its motion and motion module.
#include "src/motion/human_motion_services.h"

#include <cstring>
#include <new>

#include "src/entity/entity_registry.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/motion/entity_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_pose.h"

namespace {
namespace human_motion_services {

Motion::HumanMotion* NewHumanMotion(Human* human) { return Motion::CreateMotion<Motion::HumanMotion>(human, Motion::HumanMotion::BankOf(human)); }

void DeleteHumanMotion(Motion::HumanMotion* motion) { delete motion; }

void PlaceHumanMotion(Motion::HumanMotion* motion, const float position[4], int32_t heading) {
    if (motion != nullptr) motion->SetPositionAndHeading(position, heading);
}

EntityModule* NewMotionModule() { return new (std::nothrow) MotionModule(); }

void BindMotionModule(EntityModule* module, Human* human, Motion::HumanMotion* motion) {
    auto* m = dynamic_cast<MotionModule*>(module);
    if (m == nullptr || motion == nullptr) return;
    m->Attach(human, motion);
    m->SaveCollisionState();
}

int32_t IsReady(Motion::HumanMotion* motion) { return motion->IsMotionReady() ? 1 : 0; }

bool PoseComputed(Motion::HumanMotion* motion) { return (motion->stateFlags2 & Motion::kHumanPoseComputed) != 0; }

bool BoneWorldPosition(Motion::HumanMotion* motion, int32_t bone, float out[4]) {
    motion->WaitMatrixJob();
    if (bone < 0 || motion->bones == nullptr || uint32_t(bone) >= motion->boneCount) return false;
    motion->GetBoneWorldPosition(uint32_t(bone), out);
    out[3] = 1.0f;
    return true;
}

bool GroundRecord(Motion::HumanMotion* motion, uint32_t* flags, float point[4]) {
    const ct::hit_result& hit = motion->GetCollisionInfo().hit;
    *flags = hit.flags;
    point[0] = hit.point.x, point[1] = hit.point.y, point[2] = hit.point.z, point[3] = 1.0f;
    return true;
}

int32_t CurrentMotionId(Motion::HumanMotion* motion) { return motion->current.id; }

// The face entry of the motion's hand-pattern record drives the draw's expression channels: its two patterns
// are the expressions, its weight their blend. A motion whose entry names a pattern carries face data.
bool FaceState(Motion::HumanMotion* motion, HumanMotionFace* out) {
    const Motion::HandPatternEntry& e = motion->handPatterns.entries[2];
    out->flags = 0;
    out->expressionA = e.from;
    out->expressionB = e.to;
    out->blend = e.weight;
    out->hasFaceData = e.from >= 0 || e.to >= 0;
    return true;
}

void ApplyFacePattern(Motion::HumanMotion* motion, CHumanDraw* draw) { motion->ApplyFacePattern(draw); }

// The bone matrices in model space, once the frame's matrix job has built them.
const float (*BoneMatrices(Motion::HumanMotion* motion, uint32_t* count))[16] {
    motion->WaitMatrixJob();
    if (motion->bones == nullptr || motion->boneCount == 0) {
        *count = 0;
        return nullptr;
    }
    *count = motion->boneCount;
    return reinterpret_cast<const float(*)[16]>(motion->bones);
}

bool BoneLocal(Motion::HumanMotion* motion, int32_t bone, float translation[4], float rotation[4]) {
    motion->WaitMatrixJob();
    if (motion->pose == nullptr || bone < 0 || uint32_t(bone) >= motion->pose->Count()) return false;
    const Motion::BoneTransform& local = motion->pose->GetLocal(uint32_t(bone));
    std::memcpy(translation, local.translation, sizeof local.translation);
    std::memcpy(rotation, local.rotation, sizeof local.rotation);
    return true;
}

void SetSuspended(Motion::HumanMotion* motion, int32_t suspended) { motion->SetSuspended(suspended != 0 ? 1u : 0u); }

void SetScale(Motion::HumanMotion* motion, float scale) { motion->SetScale(scale); }

// The value of a kind is the head look's rate of that speed class: callers hand it over with a new look
// target, kind 3 snapping the look onto it.
void SetBlendValue(Motion::HumanMotion* motion, int32_t kind, float value) {
    if (kind < 0 || kind >= int32_t(sizeof motion->upperBlendValues / sizeof motion->upperBlendValues[0])) return;
    motion->upperBlendValues[kind] = value;
    motion->SetLookRate(kind, value);
}

bool IsPartnerLinked(Motion::HumanMotion* motion) { return motion->leader != nullptr || motion->follower != nullptr; }

bool GroundContact(Motion::HumanMotion* motion, uint8_t* material, float point[4]) {
    const ct::hit_result& hit = motion->GetCollisionInfo().hit;
    *material = uint8_t((hit.attribute >> 8) & 0xFF);  // the surface material is the attribute word's second byte
    point[0] = hit.point.x, point[1] = hit.point.y, point[2] = hit.point.z, point[3] = 1.0f;
    return motion->IsOnGround();
}

void SetDrawModel(Motion::HumanMotion* motion, CHumanMesh* model) { motion->drawModel = model; }

void WorldMatrix(Motion::HumanMotion* motion, float out[16]) { std::memcpy(out, motion->GetWorldMatrix(), sizeof(float[16])); }
void ReachArm(Motion::HumanMotion* motion, uint32_t arm, const float target[4], float weight) {
    motion->ReachArm(arm, target, weight);
}

// A model change: the new motion stands where the old one stood, facing the same way, with its collision
// settings, and plays the requested motion, else the old one while it is in memory, else the set's idle.
void ChangeMotion(Human* human, Motion::HumanMotion* oldMotion, Motion::HumanMotion* newMotion, int32_t motionId) {
    (void)human;
    if (oldMotion == nullptr || newMotion == nullptr) return;
    const Motion::Collision& c = oldMotion->collision;
    Motion::CollisionParam param;
    param.flags = c.Flags();
    param.radius = c.Radius();
    param.queryMask = c.QueryMask();
    param.kind = c.Kind();
    param.group = c.Group();
    float position[4];
    oldMotion->GetPosition(position);
    const int32_t heading = oldMotion->displayHeading;
    int32_t id = motionId;
    if (id == 0) {
        const int32_t old = oldMotion->GetMotionId();
        const MotionManager* m = MotionManager::Get();
        id = m != nullptr && m->IsMotionSetResident(old) != 0 ? old : newMotion->GetActionSetMotion(95);
    }
    newMotion->ResetPose(id);
    newMotion->SetPositionAndHeading(position, heading);
    newMotion->EvaluateNow();
    newMotion->SetCollisionParam(param);
}

}  // namespace human_motion_services
}  // namespace

namespace Motion {

void HumanMotion::ApplyFacePattern(CHumanDraw* draw) const {
    const HandPatternEntry& face = handPatterns.entries[2];
    const bool any = !(face.from < 0 && face.to < 0);
    CrossFadeExpressionChannels(face.from, face.to, face.weight, draw, any && !IsHActActive() ? 1 : 0);
}

}  // namespace Motion

void InstallHumanMotionServices() {
    using namespace human_motion_services;
    g_HumanMotionServices.createMotion = NewHumanMotion;
    g_HumanMotionServices.destroyMotion = DeleteHumanMotion;
    g_HumanMotionServices.placeMotion = PlaceHumanMotion;
    g_HumanMotionServices.createMotionModule = NewMotionModule;
    g_HumanMotionServices.bindMotionModule = BindMotionModule;
    g_HumanMotionServices.isMotionReady = IsReady;
    g_HumanMotionServices.poseComputed = PoseComputed;
    g_HumanMotionServices.boneWorldPosition = BoneWorldPosition;
    g_HumanMotionServices.groundRecord = GroundRecord;
    g_HumanMotionServices.changeMotion = ChangeMotion;
    g_HumanMotionServices.currentMotionId = CurrentMotionId;
    g_HumanMotionServices.faceState = FaceState;
    g_HumanMotionServices.applyFacePattern = ApplyFacePattern;
    g_HumanMotionServices.boneMatrices = BoneMatrices;
    g_HumanMotionServices.boneLocal = BoneLocal;
    g_HumanMotionServices.setSuspended = SetSuspended;
    g_HumanMotionServices.setScale = SetScale;
    g_HumanMotionServices.setBlendValue = SetBlendValue;
    g_HumanMotionServices.isPartnerLinked = IsPartnerLinked;
    g_HumanMotionServices.groundContact = GroundContact;
    g_HumanMotionServices.worldMatrix = WorldMatrix;
    g_HumanMotionServices.reachArm = ReachArm;
    g_HumanMotionServices.setDrawModel = SetDrawModel;
}
