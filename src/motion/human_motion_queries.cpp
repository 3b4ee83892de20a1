// The human motion's smaller services: requests by name, action-set lookups, the speed blend's root travel,
// event-window starts, bone positions, collision set-up and the immediate pose reset.
#include <cmath>
#include <cstring>

#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"

namespace {
namespace human_queries_impl {

constexpr float kNoWindow = 10000.0f;

}  // namespace human_queries_impl
}  // namespace

namespace Motion {

void HumanMotion::RequestMotionByName(const char* name) {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionProperty* p = m != nullptr ? m->GetPropertyFile() : nullptr;
    const int32_t id = p != nullptr && name != nullptr ? p->FindByName(name) : kNoData;
    RequestMotion(id == kNoData ? 0 : id);
}

void HumanMotion::RequestActionSetMotion(int32_t key, bool locomotion) {
    RequestActionSetMotion(key);
    if (locomotion) locomotionKey = key;
}

int32_t HumanMotion::GetActionSetMotionByName(const char* keyName) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    const int32_t key = sets != nullptr && keyName != nullptr ? sets->FindKey(keyName) : -1;
    return key >= 0 ? GetActionSetMotion(key) : 0;
}

uint32_t HumanMotion::CollectActionSetMotions(int32_t* out, uint32_t capacity, int32_t key) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr && out != nullptr ? sets->CollectRun(out, capacity, actionSet, key) : 0;
}

void HumanMotion::ClearSubMotionRequestAndSet(int32_t id) {
    subMotionRequest = SubMotionRequest{};
    SetMotionId(id);
}

int32_t HumanMotion::FirstLocomotionMotion() const {
    for (int32_t i : {1, 2, 3, 0})
        if (speedBlendMotions[i] != 0) return speedBlendMotions[i];
    return kLeanBaseMotion;
}

float HumanMotion::SpeedBlendParameterFor(float travel) const {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr) return 0.0f;
    for (int32_t pair = 0; pair < 2; ++pair) {
        const float r = m->GetTravelRatio(travel, speedBlendMotions[pair], speedBlendMotions[pair + 1]);
        if (r < 0.0f) return float(pair);
        if (r <= 1.0f) return float(pair) + r;
    }
    return 3.0f;
}

float HumanMotion::GetSpeedBlendTravel() const {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr || !m->IsMotionSetResident(speedBlendFrom) || !m->IsMotionSetResident(speedBlendTo) ||
        speedBlendLength < 0x1p-23f)
        return 0.0f;
    float travel[4] = {};
    m->BlendRootTravel(travel, speedBlendWeight, speedBlendFrom, speedBlendTo, 0.0f, 1.0f / speedBlendLength, false);
    return travel[2];
}

float HumanMotion::GetEventWindowStart(uint32_t part, int32_t id, float frame) const {
    const MotionRecord* r = RecordOf(id);
    if (r == nullptr) return human_queries_impl::kNoWindow;
    float next = human_queries_impl::kNoWindow;
    for (uint32_t i = 0; i < r->events.count; ++i) {
        const ListEntry& e = r->events.entries[i];
        if (e.Unused() || e.kind != part) continue;
        const float start = float(e.start), end = float(e.end);
        if (start <= frame && frame <= end) return start;
        if (start > frame && start < next) next = start;
    }
    return next;
}

uint32_t HumanMotion::FindMotionListIndex() const {
    const MotionManager* m = MotionManager::Get();
    const int32_t i = m != nullptr ? m->FindMotionIndex(this) : -1;
    return i < 0 ? 0xffffffffu : uint32_t(i);
}

void HumanMotion::GetBoneWorldPosition(uint32_t n, float* out) {
    const float* w = GetWorldMatrix();
    float local[3] = {0.0f, 0.0f, 0.0f};
    if (bones != nullptr && n < boneCount) std::memcpy(local, bones + 16 * size_t(n) + 12, sizeof local);
    for (int k = 0; k < 3; ++k) out[k] = local[0] * w[k] + local[1] * w[4 + k] + local[2] * w[8 + k] + w[12 + k];
    out[3] = 0.0f;
}

void HumanMotion::GetBonePosition(uint32_t n, float* out) {
    EvaluateNow();
    GetBoneWorldPosition(n, out);
}

BoneTransform* HumanMotion::GetPoseSlotBone(uint32_t n) const {
    if (controller == nullptr || n >= controller->boneCount) return nullptr;
    BoneTransform* slot = controller->Slots().Slot(kSlotEvaluated);
    return slot != nullptr ? slot + n : nullptr;
}

void HumanMotion::SetupCollision(uint32_t kind, float radius, uint16_t group, bool cylinderFlag) {
    collision.SetCylinderFlag(cylinderFlag);
    collision.SetRadius(radius);
    collision.SetGroup(group);
    collision.SetKind(kind);
    collision.SetEnabled(true);
}

int32_t HumanMotion::BindMotion(int32_t id) {
    MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->BindMotionToBank(id, bank) : 0;
}

void HumanMotion::ResetPose(int32_t id) {
    MotionManager* m = MotionManager::Get();
    const int32_t use = m != nullptr && m->IsMotionSetResident(id) ? id : kMotionFallback;
    SetMotionId(use);
    RestartMotion();
    stateFlags2 |= kHumanPoseReset;
    // The pose is built at once, as an update would leave it.
    SetupLayers();
    if (controller != nullptr && bones != nullptr && boneCapacity >= controller->boneCount) {
        controller->BuildMatrices(bones, controller->poseSlots, nullptr);
        if (pose != nullptr) pose->InvalidateLocals();
    }
    stateFlags2 |= kHumanEvaluated | kHumanWorldStale;
    RefreshRootPosition();
    FinishPlacement();
    stateFlags2 |= kHumanPlacementSet;
    SetMotionId(use);
}

}  // namespace Motion
