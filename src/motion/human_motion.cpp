#include "src/motion/human_motion.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_layer.h"
#include "engine/system/job.h"
#include "engine/system/time.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/jump_solver.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_motion_impl {

// The speed blend runs while its parameter is above this, and a target counts when it is: 0 (the stand) is a
// value of the blend, so a walk slowed to 0 settles on the stand; only -1 switches the blend off.
constexpr float kStillRunning = -1.1920929e-7f;

// See HumanMotion::SetMatricesBuiltInPlace.
thread_local bool t_matricesInPlace = false;

// The transition entry (kind 1) of a motion: its blend kind and frame count; kind 0 without one.
void Transition(int32_t id, int32_t* kind, float* frames) {
    *kind = 0;
    *frames = 0.0f;
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    if (r == nullptr) return;
    for (uint32_t i = 0; i < r->alternatives.count; ++i) {
        const Motion::ListEntry& e = r->alternatives.entries[i];
        if (e.Unused() || e.kind != 1) continue;
        *kind = e.value;
        *frames = float(e.end);
        return;
    }
}

// Whether a model's skeleton has exactly `bones` bones, with the nodes and flags that sampling walks.
bool SameSkeletonSize(const vqd::cgs_model* model, uint32_t bones) {
    if (model->nodes == nullptr || model->bone_flags == nullptr) return false;
    const uint32_t count = model->bone_count < model->node_count ? model->bone_count : model->node_count;
    return count == bones;
}

uint8_t Attribute(int32_t id, uint32_t byte) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    return r != nullptr && r->has_attributes && byte < 8 ? r->attributes[byte] : 0;
}

}  // namespace human_motion_impl
}  // namespace

namespace Motion {

HumanMotion::HumanMotion(Human* human, int32_t bankNumber) : BoneMotion(bankNumber), owner(human), collision(this) {
    kindFlags |= kKindHuman;
    const CHumanDraw* draw = human != nullptr ? human->m_humanDraw : nullptr;
    if (draw == nullptr) return;
    const int32_t sizeClass = draw->m_heightClass;
    if (sizeClass >= 0 && uint32_t(sizeClass) < kHumanHeightClasses) {
        const HumanHeightEntry& row = HumanHeightTable[sizeClass];
        SetScale(row.scale[0]);
        if ((draw->m_flags & CHumanDraw::kFlagSeparateHead) != 0) faceScale = row.scale[2];
    }
    SetActionSet(GetHumanKindMotionSet(draw->GetInfoClass(), 1));
}

int32_t HumanMotion::BankOf(const Human* owner) {
    const CHumanDraw* draw = owner != nullptr ? owner->m_humanDraw : nullptr;
    const int32_t c = draw != nullptr ? draw->m_bodyClass : -1;
    return c >= 0 && c < kBankCount ? c : kRootBank;
}

void HumanMotion::Initialize() {
    if (poseParam == nullptr) poseParam = new (std::nothrow) BlendPoseParam;
    actionSetKey = 95;
    windows.Clear();
    BoneMotion::Initialize();
    CreateSolvers();
}

HumanMotion::~HumanMotion() {
    WaitMatrixJob();
    WaitLayerJobs();
    // A partner link does not outlive either partner.
    if (follower != nullptr) follower->SetLeader(nullptr);
    if (leader != nullptr) SetLeader(nullptr);
    DestroySolvers();
    delete poseParam;
    poseParam = nullptr;
}

void HumanMotion::CreateController() {
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    if (controller == nullptr && b != nullptr && b->binding != nullptr)
        controller = HumanMotionCtrl::Create(bank, b->binding, kBoneMotionSlots);
    if (auto* human = dynamic_cast<HumanMotionCtrl*>(controller)) human->faceScale = faceScale;
}

// ---- requests

void HumanMotion::SetMotionId(int32_t id) {
    pendingId = id;
    actionSetKey = -1;
}

void HumanMotion::ChangeMotion(int32_t id) {
    SetMotionId(id);
    requestFlags |= kRequestCut;
    ResetBlend();
}

void HumanMotion::SetLayerMotion(int32_t id, int32_t blendFrames) {
    layerMotion = id;
    layerBlendFrames = id != 0 ? blendFrames : 0;
}

void HumanMotion::CopyMotionFrom(const HumanMotion& other) {
    if (&other == this) return;
    ChangeMotion(other.GetMotionId());
    // The pending motion starts where the other one stands, so the taken-over body does not jump back.
    requestedStartFrame = other.pendingId != 0 ? other.requestedStartFrame : other.GetFrame();
    SetLayerMotion(other.layerMotion, other.layerBlendFrames);
    moveSpeedFactor = other.moveSpeedFactor;
}

void HumanMotion::ApplyNow() {
    requestFlags |= kRequestCut;
    ResetBlend();
}

void HumanMotion::RequestMotion(int32_t id) {
    pendingId = id;
    actionSetKey = -1;
    requestFlags = (requestFlags & ~kRequestRandomStart) | kRequestWaiting;
}

bool HumanMotion::IsMotionReady() const { return !(current.id == kMotionFallback && pendingId != 0); }

void HumanMotion::ResetBlend() {
    blend.Clear();
    // A pose that jumps takes the head's look with it: the look stands on its targets at once.
    if (lookSolvers[1] != nullptr) lookSolvers[1]->Reset();
    if ((optionFlags & kOptionLean) == 0) leanValue = leanTarget = leanVelocity = 0.0f;
}

int32_t HumanMotion::GetActionSetMotion(int32_t key) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr ? sets->CollectIds(actionSet, key) : 0;
}

void HumanMotion::RequestActionSetMotion(int32_t key) {
    pendingId = GetActionSetMotion(key);
    actionSetKey = key;
    requestFlags = (requestFlags & ~kRequestRandomStart) | kRequestWaiting;
}

void HumanMotion::SetActionSet(int32_t set) {
    actionSet = set;
    // Some stances turn the head further to one side than to the other.
    if (lookSolvers[1] != nullptr) {
        const HeadYawLimits limits = HeadYawLimitsOf(set);
        lookSolvers[1]->SetYawLimits(limits.minimum, limits.maximum);
    }
    int32_t stand = GetActionSetMotion(kKeyStand);
    if (stand == 0) stand = GetActionSetMotion(kKeyIdle);
    speedBlendMotions[0] = stand;
    speedBlendMotions[1] = GetActionSetMotion(kKeyWalk);
    speedBlendMotions[2] = GetActionSetMotion(kKeyRun);
    speedBlendMotions[3] = GetActionSetMotion(kKeyDash);
}

HumanMotion::HeadYawLimits HumanMotion::HeadYawLimitsOf(int32_t set) {
    struct SetLimits {
        int32_t set;
        HeadYawLimits limits;
    };
    // The stances whose head turns further to one side; every other set turns it alike to both.
    static constexpr SetLimits kLopsided[] = {{20, {-1.2863077f, 0.81855947f}}, {74, {-1.2863077f, 0.70162243f}}};
    static constexpr HeadYawLimits kEven = {-1.1693707f, 1.1693707f};
    for (const SetLimits& s : kLopsided)
        if (s.set == set) return s.limits;
    return kEven;
}

void HumanMotion::SetActionSetOverride(int32_t key, int32_t id) {
    switch (key) {
        case kKeyDash: speedBlendMotions[3] = id; break;
        case kKeyIdle: speedBlendMotions[0] = id; break;
        case kKeyRun: speedBlendMotions[2] = id; break;
        case kKeyWalk: speedBlendMotions[1] = id; break;
        default: break;
    }
}

bool HumanMotion::SetFrame(float frame) {
    current.frame = frame;
    return BoneMotion::SetFrame(frame);
}

// ---- the lean

void HumanMotion::SetLeanTarget(float x, bool snap) {
    leanTarget = x;
    if (snap) {
        leanValue = x;
        leanVelocity = 0.0f;
    }
}

void HumanMotion::StepLean() {
    if ((optionFlags & kOptionLean) != 0)
        leanTarget = leanTarget < -leanLimit ? -leanLimit : leanTarget > leanLimit ? leanLimit : leanTarget;
    else
        leanTarget = 0.0f;
    leanVelocity = ((leanTarget - leanValue) * leanStiffness + leanVelocity) * (1.0f - leanDamping);
    if (std::fabs(leanVelocity) < 0x1p-121f) leanVelocity = 0.0f;
    leanValue += leanVelocity;
    if (std::fabs(leanValue - leanTarget) < 0x1p-16f) leanValue = leanTarget;
    const float clamped = leanValue < -1.0f ? -1.0f : leanValue > 1.0f ? 1.0f : leanValue;
    leanLayer.baseMotion = kLeanBaseMotion;
    leanLayer.leanMotion = leanValue > 0.0f ? kLeanRightMotion : kLeanLeftMotion;
    leanLayer.weight = std::fabs(clamped);
}

void HumanMotion::ApplyLean() {
    if (leanLayer.weight < 0x1p-23f) return;
    ApplyAdditivePair(leanLayer.baseMotion, leanLayer.leanMotion, leanLayer.weight);
}

bool HumanMotion::ApplyAdditivePair(int32_t baseMotion, int32_t addMotion, float weight) {
    if (controller == nullptr) return false;
    const int32_t base = IndexOf(baseMotion), lean = IndexOf(addMotion);
    if (base == kNoData || lean == kNoData || !IsBound(base) || !IsBound(lean)) return false;
    const float length = GetMotionLength();
    const float fraction = length > 0.0f ? current.frame / length : 0.0f;
    const MotionManager* m = MotionManager::Get();
    controller->set_layer(lean, 0, kSlotSecond);
    controller->layers[kSlotSecond].time = fraction * (m != nullptr ? m->GetMotionLength(lean) : 1.0f);
    controller->set_layer(base, 0, kSlotScratch);
    controller->layers[kSlotScratch].time = fraction * (m != nullptr ? m->GetMotionLength(base) : 1.0f);
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0 || controller->SampleLayerToSlot(kSlotScratch, kSlotScratch) < 0)
        return false;
    // The added motion's difference from the base motion, added with the weight.
    const PoseSlots s = controller->Slots();
    s.AddRotation(kSlotSecond, kSlotSecond, kSlotScratch, -1.0f);
    s.AddRotation(kSlotEvaluated, kSlotEvaluated, kSlotSecond, weight > 1.0f ? 1.0f : weight);
    return true;
}

// ---- sub-motions

void HumanMotion::QueueSubMotion(int32_t id, int32_t mask) {
    subMotionRequest = SubMotionRequest{};
    subMotionRequest.id = id;
    subMotionRequest.mask = mask;
    const MotionRecord* r = RecordOf(id);
    if (r != nullptr && r->alternatives.count > 0 && (r->alternatives.entries[0].flags & 0xFF) != 0)
        subMotionRequest.mask = int32_t(r->alternatives.entries[0].flags & 0xFF);
    subMotionRequest.cancelMask = kCancelOnRestart;
    requestFlags &= ~kRequestSubBlend;
}

void HumanMotion::ClearSubMotionRequest(bool normalBlend) {
    subMotionRequest = SubMotionRequest{};
    requestFlags = normalBlend ? requestFlags | kRequestSubBlend : requestFlags & ~kRequestSubBlend;
}

int32_t HumanMotion::FindSubMotion(int32_t id) const {
    for (int32_t i = 0; i < 2; ++i)
        if (id != 0 && subMotions[i].id == id) return i;
    return -1;
}

void HumanMotion::ClearSubMotion(uint32_t index, bool noBlend) {
    if (index >= 2) return;
    if (!noBlend) SetBlend(kBlendNormal, 0.2f);
    subMotions[index] = SubMotion{};
}

void HumanMotion::CancelSubMotions() {
    for (SubMotion& sub : subMotions) {
        if (sub.id == 0) continue;
        const bool restarted = (frameFlags & kFrameRestarted) != 0;
        bool drop = (sub.cancelMask & kCancelAlways) != 0 || ((sub.cancelMask & kCancelOnRestart) != 0 && restarted);
        if ((sub.cancelMask & kCancelAlways) != 0 && subMotionRequest.id == sub.id && (subMotionRequest.cancelMask & kCancelAlways) != 0)
            drop = false;
        if (drop) sub = SubMotion{};
    }
}

void HumanMotion::TakeSubMotionRequest() {
    subMotions[0].started = 0;
    MotionManager* m = MotionManager::Get();
    if (subMotionRequest.id != 0 && m != nullptr) {
        if (m->IsMotionSetResident(subMotionRequest.id)) {
            SubMotion& sub = subMotions[0];
            sub.id = subMotionRequest.id;
            sub.frame = subMotionRequest.frame;
            sub.previousFrame = subMotionRequest.previousFrame;
            sub.mask = subMotionRequest.mask;
            sub.cancelMask = subMotionRequest.cancelMask;
            sub.status = subMotionRequest.status;
            sub.started = 1;
        } else {
            m->RequestMotionSet(subMotionRequest.id);
        }
    }
    if ((requestFlags & kRequestSubBlend) != 0) {
        SetBlend(kBlendNormal, 0.2f);
        requestFlags &= ~kRequestSubBlend;
    }
    subMotionRequest = SubMotionRequest{};
}

void HumanMotion::ApplySubMotions(uint32_t slot) {
    const BoneMaskSet* masks = GetBankMasks();
    if (controller == nullptr || masks == nullptr) return;
    for (const SubMotion& sub : subMotions) {
        if (sub.id == 0) continue;
        const int32_t index = IndexOf(sub.id);
        const uint32_t* mask = masks->GetMask(uint32_t(sub.mask));
        if (index == kNoData || mask == nullptr) continue;
        controller->set_layer(index, vqd::kMotionModeLoop, kSlotScratch);
        controller->layers[kSlotScratch].time = sub.frame;
        if (controller->SampleLayerToSlot(kSlotScratch, kSlotScratch) < 0) continue;
        controller->Slots().CopyMaskedFrom(slot, kSlotScratch, mask);
        const uint32_t claims = sub.mask == 1 ? 0x7u : sub.mask == int32_t(kMaskLeftArm) ? 0x1u : sub.mask == int32_t(kMaskRightArm) ? 0x2u : 0u;
        uint32_t overridden = 0;
        for (uint32_t i = 0; i < 4; ++i) overridden |= handOverride[i] ? 1u << i : 0u;
        if (claims != 0) static_cast<HumanMotionCtrl*>(controller)->ReadHandPatterns(kSlotScratch, &handPatterns, claims & ~overridden);
    }
}

uint32_t HumanMotion::CollectUsedMotions(int32_t* out) const {
    // Room is kept for the two sub-motions and the blend's second motion.
    constexpr uint32_t kEntryRoom = kMaxUsedMotions - 3;
    uint32_t n = 0;
    // Every data entry of a motion (its main layer and its part layers; transitions carry no data).
    auto entriesOf = [&](int32_t id) {
        const MotionRecord* r = id != 0 ? RecordOf(id) : nullptr;
        if (r == nullptr) return;
        for (uint32_t i = 0; i < r->alternatives.count && n < kEntryRoom; ++i) {
            const ListEntry& e = r->alternatives.entries[i];
            if (!e.Unused() && e.kind != 1) out[n++] = e.value == kFileNoData ? kNoData : int32_t(e.value);
        }
    };
    entriesOf(current.id);
    entriesOf(speedBlendMotions[0]);
    if (IsSpeedBlendRunning()) {
        entriesOf(speedBlendFrom);
        entriesOf(speedBlendTo);
    }
    for (const SubMotion& sub : subMotions)
        if (sub.id != 0 && n < kMaxUsedMotions - 1) out[n++] = IndexOf(sub.id);
    return n + CollectBlendMotions(out + n);
}

void HumanMotion::RequestUsedMotions() {
    BoneMotion::RequestUsedMotions();
    if (controller == nullptr) return;
    // The motions play on the skeleton of the human's own draw (its rest pose gives the bones that a
    // motion leaves alone), none while it has no draw. A model of another skeleton is not used: the pose
    // slots hold the bank's bones, and the bank's node maps number them.
    vqd::cgs_model* model = drawModel != nullptr ? drawModel->model : nullptr;
    if (model != nullptr && !human_motion_impl::SameSkeletonSize(model, controller->boneCount)) model = nullptr;
    // Changed only when it changes: a change queues the old model's release.
    if (controller->model != model) controller->set_model(model);
}

void HumanMotion::OnMotionsReleased(const uint16_t* list, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const int32_t index = list[k];
        if (current.id != 0 && IndexOf(current.id) == index) {
            // A layer sample or the matrix job may still be reading the data that goes.
            WaitMatrixJob();
            WaitLayerJobs();
            DropLayerSamples();
            SetMotionId(kMotionFallback);
            requestFlags |= kRequestCut;
            ResetBlend();
            StartMotion();
        }
        for (uint32_t i = 0; i < 2; ++i)
            if (subMotions[i].id != 0 && IndexOf(subMotions[i].id) == index) ClearSubMotion(i, false);
    }
}

bool HumanMotion::IsSpeedBlendRunning() const { return speedBlendParameter > human_motion_impl::kStillRunning; }

void HumanMotion::SetSpeedBlendTarget(float target, float rate, float startPhase) {
    speedBlendTarget = target;
    speedBlendRate = rate;
    speedBlendStartPhase = startPhase;
}

void HumanMotion::ComputeSpeedBlendSegment() {
    MotionManager* m = MotionManager::Get();
    const float a = speedBlendParameter;
    const int32_t* mo = speedBlendMotions;
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
    if (a > 2.0f && mo[3] != 0 && mo[2] != 0) {
        speedBlendSegment = 2, speedBlendFrom = mo[2], speedBlendTo = mo[3], speedBlendWeight = clamp01(a - 2.0f);
    } else if (a > 1.0f && mo[2] != 0) {
        speedBlendSegment = 1, speedBlendFrom = mo[1], speedBlendTo = mo[2], speedBlendWeight = clamp01(a - 1.0f);
    } else {
        speedBlendSegment = 0, speedBlendFrom = mo[0], speedBlendTo = mo[1], speedBlendWeight = clamp01(a);
    }
    if (m == nullptr) return;
    if (!m->IsMotionSetResident(speedBlendFrom)) speedBlendFrom = mo[0];
    // A to-motion that is not in memory is asked for, and the from-motion stands in meanwhile.
    if (m->EnsureMotionResident(speedBlendTo) == 0) speedBlendTo = speedBlendFrom;
    speedBlendLengthFrom = m->GetMotionLength(IndexOf(speedBlendFrom));
    speedBlendLengthTo = m->GetMotionLength(IndexOf(speedBlendTo));
    if (speedBlendSegment == 0)
        speedBlendLength = speedBlendWeight < 0.01f ? speedBlendLengthFrom : speedBlendLengthTo;
    else
        speedBlendLength = speedBlendLengthFrom + (speedBlendLengthTo - speedBlendLengthFrom) * speedBlendWeight;
}

void HumanMotion::ProcessRequests() {
    MotionManager* m = MotionManager::Get();
    const bool targetCounts = speedBlendTarget > human_motion_impl::kStillRunning;
    if (IsSpeedBlendRunning() && !targetCounts) {
        speedBlendParameter = speedBlendTarget = -1.0f;
        speedBlendStartPhase = 0.0f;
        SetBlend(kBlendLite, 0.2f);
    } else if (IsSpeedBlendRunning()) {
        speedBlendParameter += (speedBlendTarget - speedBlendParameter) * speedBlendRate;
        ComputeSpeedBlendSegment();
        current.id = speedBlendTo;
    } else if (targetCounts) {
        const float parameter = speedBlendTarget * speedBlendRate;
        speedBlendParameter = parameter;
        ComputeSpeedBlendSegment();
        pendingId = m != nullptr && m->IsMotionSetResident(speedBlendTo) ? speedBlendTo : kMotionFallback;
        const float target = speedBlendTarget, rate = speedBlendRate, phase = speedBlendStartPhase;
        StartMotion();
        speedBlendParameter = parameter;
        speedBlendTarget = target;
        speedBlendRate = rate;
        current.previousFrame = current.frame = phase;
    }
    if (pendingId != 0 && m != nullptr) {
        if (m->IsMotionSetResident(pendingId)) {
            StartMotion();
        } else if ((requestFlags & kRequestWaiting) == 0) {
            // Asked for once; the request then waits for its data.
            m->RequestMotionSet(pendingId);
            requestFlags |= kRequestWaiting;
        } else if (m->IsIdle()) {
            m->RequestMotionSet(pendingId);
        }
    }
    if (current.id == 0) {
        SetMotionId(kMotionFallback);
        requestFlags |= kRequestCut;
        ResetBlend();
        StartMotion();
        pendingId = 0;
    }
}

void HumanMotion::CancelPoseBlend() {
    if (blend.kind == kBlendKeep) blend.Clear();
}

void HumanMotion::StartMotion() {
    CancelPoseBlend();
    int32_t oldKind = 0, kind = 0;
    float oldFrames = 0.0f, frames = 0.0f;
    human_motion_impl::Transition(current.id, &oldKind, &oldFrames);
    human_motion_impl::Transition(pendingId, &kind, &frames);
    // The caller's cross-fade is for this start only.
    const float askedStep = requestBlendStep;
    requestBlendStep = 0.0f;
    if (askedStep > 0.0f && kind == kBlendNone) kind = kBlendNormal;
    const int32_t newKind = kind;
    // The cut flag, or a transition of kind 0, starts the motion without a blend.
    const bool cut = (requestFlags & kRequestCut) != 0;
    if (current.id != 0 && !cut && kind != kBlendNone) {
        if (kind == kBlendDualSwitch && oldKind != kBlendDualSwitch) kind = kBlendNormal;
        if (kind == kBlendRun && oldKind != kBlendRun) kind = kBlendNormal;
        const float rate = askedStep > 0.0f ? askedStep : BlendRateForFrames(frames);
        if (IsMotionRunning()) SetBlend(kind, rate);
        if (human_motion_impl::Attribute(current.id, 4) == 1 && human_motion_impl::Attribute(pendingId, 4) == 1 &&
            kind == kBlendNormal && (stateFlags2 & kHumanPlacementSet) == 0 && leader == nullptr && follower == nullptr &&
            poseParam != nullptr && rate > 0.0f)
            poseParam->Start(position, displayHeading, rate);
    }
    // Where the new motion starts: in fixed mode back at the stored placement, else aligned to the old one.
    MotionManager* mm = MotionManager::Get();
    MotionManager::RootPose startRoot;
    const int32_t startHeading = mm != nullptr && mm->SampleRootPose(&startRoot, pendingId, 0.0f) ? startRoot.heading : 0;
    const uint8_t oldHeadingMode = human_motion_impl::Attribute(current.id, 5);
    const uint8_t oldPositionMode = human_motion_impl::Attribute(current.id, 4);
    if (IsFixedMode()) {
        if (oldHeadingMode == 0) SetHeading(storedHeading);
        if (oldPositionMode == 0) {
            std::memcpy(transform.position, storedPosition, sizeof transform.position);
            std::memset(rootOffset, 0, sizeof rootOffset);
        }
    } else {
        const int32_t offset = (int32_t(human_motion_impl::Attribute(pendingId, 6)) + human_motion_impl::Attribute(current.id, 7)) * 256;
        AlignStart(oldHeadingMode, oldPositionMode, offset - startHeading);
    }
    // The start frame.
    const MotionManager* m = MotionManager::Get();
    const float newLength = m != nullptr ? m->GetMotionLength(IndexOf(pendingId)) : 1.0f;
    float start = requestedStartFrame;
    if (!cut && kind == kBlendDualSwitch) {
        start = current.frame;
    } else if (!cut && kind == kBlendRun) {
        const float oldLength = GetMotionLength();
        start = oldLength > 0.0f ? newLength * current.frame / oldLength : 0.0f;
    } else if ((requestFlags & kRequestRandomStart) != 0) {
        start = float(Random15()) * (1.0f / 32767.0f) * newLength;
    }
    speedBlendParameter = speedBlendTarget = -1.0f;
    speedBlendStartPhase = 0.0f;
    if (kind != kBlendDualSwitch && kind != kBlendRun && newKind != kBlendRun) std::memset(rootDisplacement, 0, sizeof rootDisplacement);
    RestartMotion();
    current.frame = start;
    if (controller != nullptr) controller->layers[0].time = start;
    // The root transform at the last frame: a looping motion's next cycle starts there.
    endRoot = Transform{};
    MotionManager::RootPose endPose;
    if (mm != nullptr && mm->SampleRootPose(&endPose, current.id, newLength)) {
        std::memcpy(endRoot.position, endPose.translation, sizeof endRoot.position);
        endRoot.position[3] = 0.0f;
        endRoot.heading = endPose.heading;
    }
    // The jump solver follows the new motion's jump events from its start.
    if (jumpSolver != nullptr) jumpSolver->Start(current.id);
}

float HumanMotion::LayerTimeScale() const {
    const MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->GetTimeScale() : 1.0f;
}

void HumanMotion::AdvanceFrames() {
    if (controller == nullptr || current.id == 0) return;
    const float subStep = GetFrameStep() * LayerTimeScale();
    for (SubMotion& sub : subMotions) {
        if (sub.id != 0 && (sub.status & 0xC000) != 0 && (sub.cancelMask & kCancelOnEnd) != 0) sub = SubMotion{};
        if (sub.id == 0) continue;
        const int32_t index = IndexOf(sub.id);
        controller->set_layer(index == kNoData ? -1 : index, 0, kSlotScratch);
        controller->layers[kSlotScratch].time = sub.frame;
        sub.status = controller->advance_layer(subStep, kSlotScratch);
        sub.frame = controller->layers[kSlotScratch].time;
        if ((sub.status & 0xC000) != 0 && (human_motion_impl::Attribute(sub.id, 0) & kAttrLoops) != 0) sub.frame = 0.0f;
    }
    // A follower plays its leader's frame at its leader's anchor.
    const float speed = playSpeed;
    if (leader != nullptr) {
        if (!linkSettingUp) {
            playSpeed = 0.0f;
            SetFrame(GetLeaderFrame());
        }
        Transform anchor;
        leader->GetPartnerAnchor(&anchor);
        std::memcpy(transform.position, anchor.position, sizeof transform.position);
        SetHeading(anchor.heading);
    }
    linkSettingUp = false;
    AdvanceMainLayer();
    playSpeed = speed;
}

void HumanMotion::AdvanceMainLayer() {
    const MotionManager* m = MotionManager::Get();
    if (IsSpeedBlendRunning()) {
        mainStatus = 0;
        const float extra = speedBlendParameter - 3.0f > 0.0f ? speedBlendParameter - 3.0f : 0.0f;
        // A negative speed scale would run the cycle backwards past its wrap: it stops the cycle instead.
        const float paced = moveSpeedFactor > 0.0f ? moveSpeedFactor : 0.0f;
        // The cycle covers every frame of the update (the action manager's frame multiplier).
        const float frames = float(m != nullptr ? m->GetFrameCount() : 1);
        if (speedBlendLength > 0.0f)
            current.frame += GetFrameStep() * frames * paced * 0.5f * (extra + 1.0f) / speedBlendLength;
        if (current.frame > 1.0f) {
            current.frame -= 1.0f;
            mainStatus = vqd::kMotionLayerWrapped;
        }
        const int32_t from = IndexOf(speedBlendFrom), to = IndexOf(speedBlendTo);
        controller->set_layer(from == kNoData ? -1 : from, vqd::kMotionModeLoop, 0);
        controller->layers[0].time = current.frame * speedBlendLengthFrom;
        controller->set_layer(to == kNoData ? -1 : to, vqd::kMotionModeLoop, kSlotSecond);
        controller->layers[kSlotSecond].time = current.frame * speedBlendLengthTo;
        return;
    }
    const float scale = LayerTimeScale();
    const bool twice = m != nullptr && m->IsDoubleStep();
    const uint8_t attr0 = human_motion_impl::Attribute(current.id, 0);
    const int32_t index = IndexOf(current.id);
    controller->set_layer(index == kNoData ? -1 : index, (attr0 & kAttrLoops) ? vqd::kMotionModeLoop : vqd::kMotionModeNoLoop, 0);
    controller->layers[0].time = current.frame;
    mainStatus = controller->advance_layer(GetFrameStep() * scale * (twice ? 0.5f : 1.0f), 0);
    current.frame = controller->layers[0].time;
}

void HumanMotion::StepPoseBlend() {
    if (poseParam != nullptr && poseParam->IsActive()) {
        poseParam->Step(1.0f);
        stateFlags2 |= kHumanWorldStale;
    }
}

void HumanMotion::BeginFrame() {
    frameFlags = (frameFlags & ~kFrameEvaluated) | ((stateFlags2 & kHumanEvaluated) ? kFrameEvaluated : 0u);
    stateFlags2 &= ~kHumanEvaluated;
    std::memcpy(previousRootPosition, rootPosition, sizeof previousRootPosition);
    std::memcpy(previousPosition, position, sizeof previousPosition);
    current.previousFrame = current.frame;
    for (SubMotion& sub : subMotions) sub.previousFrame = sub.frame;
    frameFlags &= ~kFrameRestarted;
    const bool onGround = IsOnGround();
    collision.SetContactFlags(onGround, IsOnSurfaceKind4());
}

void HumanMotion::ProcessMotionEvents() {
    const MotionRecord* r = RecordOf(current.id);
    windows.Update(r != nullptr ? &r->events : nullptr, current.frame, current.previousFrame);
    UpdateControlFlags();
}

void HumanMotion::UpdateControlFlags() { eventFlags = windows.ControlFlags(kControlFlagPart); }

void HumanMotion::UpdateMotion() {
    BeginFrame();
    ProcessRequests();
    CancelSubMotions();
    TakeSubMotionRequest();
    RequestUsedMotions();
    AdvanceFrames();
    StepLean();
    // The main layers stand where the evaluation will sample them: their samples run on the workers while
    // the rest of the update goes on.
    if (const MotionManager* m = MotionManager::Get(); m != nullptr && m->SamplesLayersAhead()) StartLayerJobs();
    ApplyLookSolvers(false);
    StepPoseBlend();
    ExtractRootMotion();
    UpdateMovement();
    UpdateSolvers();
}

// ---- pose

void HumanMotion::SetupLayers() {
    if (controller == nullptr || pose == nullptr) return;
    const bool speedBlend = IsSpeedBlendRunning();
    if (speedBlend) {
        // Locomotion: the from-motion and the to-motion, each with its own hands, mixed by the weight.
        pose->InvalidateMatrices();
        if (!TakeLayerSample(0)) controller->SampleLayerToSlot(0, kSlotEvaluated);
        controller->ApplyHandPatterns(0);
        if (!TakeLayerSample(kSlotSecond)) controller->SampleLayerToSlot(kSlotSecond, kSlotSecond);
        controller->ApplyHandPatterns(kSlotSecond);
        controller->Slots().LerpSlotsRootAndRotations(kSlotEvaluated, kSlotEvaluated, kSlotSecond, speedBlendWeight);
        for (uint32_t hand = 0; hand < 2; ++hand)
            if (!handOverride[hand]) handPatterns.entries[hand] = HandPatternEntry{};
    } else {
        BoneMotion::SetupLayers();
    }
    if (IsFixedMode() && positionMode != 2)
        RemoveRootRotation(kSlotEvaluated);
    else
        ResetPoseSlot(kSlotEvaluated);
    // Before the blends, the ground adjustment and the solvers, which place the feet and hands from it.
    TakeRootTravelOutOfPose(kSlotEvaluated);
    // Partial-body sub-motions overlay their masks, over locomotion as over any other motion.
    const BoneMaskSet* masks = GetBankMasks();
    HumanMotionCtrl* human = static_cast<HumanMotionCtrl*>(controller);
    uint32_t overridden = 0, claimed = 0;
    for (uint32_t i = 0; i < 4; ++i) overridden |= handOverride[i] ? 1u << i : 0u;
    for (const SubMotion& sub : subMotions) {
        if (sub.id == 0 || sub.mask == int32_t(kMaskNeck) || masks == nullptr) continue;
        const int32_t index = IndexOf(sub.id);
        const uint32_t* mask = masks->GetMask(uint32_t(sub.mask));
        if (index == kNoData || mask == nullptr) continue;
        controller->set_layer(index, vqd::kMotionModeNoLoop, kSlotScratch);
        controller->layers[kSlotScratch].time = sub.frame;
        if (controller->SampleLayerToSlot(kSlotScratch, kSlotScratch) < 0) continue;
        ResetPoseSlot(kSlotScratch);
        controller->Slots().CopyMaskedFrom(kSlotEvaluated, kSlotScratch, mask);
        // Whole-body and arm sub-motions bring their own hands.
        const uint32_t claims = sub.mask == 1 ? 0x7u : sub.mask == int32_t(kMaskLeftArm) ? 0x1u : sub.mask == int32_t(kMaskRightArm) ? 0x2u : 0u;
        if (claims != 0) human->ReadHandPatterns(kSlotScratch, &handPatterns, claims & ~overridden);
        claimed |= claims;
    }
    if (!speedBlend) human->ReadHandPatterns(0, &handPatterns, 0x7u & ~claimed & ~overridden);
    // The lean sways the upper body over everything above.
    ApplyLean();
}

// ---- hand patterns

void HumanMotion::SetHandPattern(uint32_t entry, int16_t pattern) {
    if (entry >= 4) return;
    handPatterns.entries[entry] = HandPatternEntry{pattern, pattern, 0.0f};
    handOverride[entry] = true;
}

void HumanMotion::ClearHandPatternOverride(uint32_t entry) {
    if (entry < 4) handOverride[entry] = false;
}

void HumanMotion::ClearHandPatternOverrides() {
    for (uint32_t i = 0; i < 3; ++i) handOverride[i] = false;
}

void HumanMotion::ApplyHandPatternsToSlot(uint32_t slot) {
    if (controller != nullptr) static_cast<HumanMotionCtrl*>(controller)->ApplyHandPatternsOfBank(slot, handPatterns);
}

void HumanMotion::DualBlend(bool rootReset, bool withSubMotions) {
    if (controller == nullptr) return;
    const int32_t index = IndexOf(blend.second.id);
    controller->set_layer(index == kNoData ? -1 : index, 0, kSlotSecond);
    controller->layers[kSlotSecond].time = blend.second.frame;
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0) return;
    if (withSubMotions) ApplySubMotions(kSlotSecond);
    if (rootReset) ResetPoseSlot(kSlotSecond);
    controller->ApplyHandPatterns(kSlotSecond);
    controller->Slots().LerpSlots(kSlotEvaluated, kSlotEvaluated, kSlotSecond, blend.GetEffectiveRatio());
    // The second motion's root travel does not come back in through the mix.
    if (rootReset) TakeRootTravelOutOfPose(kSlotEvaluated);
}

void HumanMotion::ApplyBlend() {
    if (blend.IsRunning()) ApplyBlendState();
}

void HumanMotion::ApplyBlendState() {
    if (controller == nullptr || pose == nullptr) return;
    pose->GetLocals();
    pose->InvalidateMatrices();
    const PoseSlots s = controller->Slots();
    const MotionManager* m = MotionManager::Get();
    const int32_t secondIndex = IndexOf(blend.second.id);
    const float secondLength = m != nullptr ? m->GetMotionLength(secondIndex) : 1.0f;
    switch (blend.kind) {
        case kBlendNormal:
        case kBlendLite:
            s.LerpSlots(kSlotEvaluated, kSlotEvaluated, kSlotFrom, blend.ratio);
            break;
        case kBlendKeep:
            s.LerpSlots(kSlotEvaluated, kSlotEvaluated, kSlotFrom, 1.0f - blend.ratio);
            break;
        case kBlendDual:
        case kBlendDualCurve:
            DualBlend(!IsFixedMode(), true);
            break;
        case kBlendDualSwitch:
            blend.second.frame = current.frame;
            DualBlend(true, true);
            break;
        case kBlendRun: {
            const float length = GetMotionLength();
            blend.second.frame = length > 0.0f ? secondLength * current.frame / length : 0.0f;
            DualBlend(true, true);
            break;
        }
        case kBlendEffect:
            ApplyEffectBlend(secondIndex, secondLength);
            if (!blend.IsRunning()) return;
            break;
        case kBlendDualPlain:
            blend.second.frame += playSpeed;
            DualBlend(true, false);
            break;
        default:
            break;
    }
    blend.Step(GetFrameStep());
    // A looping second motion wraps.
    const bool wraps = blend.kind == kBlendDual || blend.kind == kBlendDualSwitch || blend.kind == kBlendDualPlain ||
                       blend.kind == kBlendDualCurve;
    if (wraps && secondLength > 0.0f && secondLength <= blend.second.frame &&
        (human_motion_impl::Attribute(blend.second.id, 0) & kAttrLoops) != 0)
        blend.second.frame = std::fmod(blend.second.frame, secondLength);
}

void HumanMotion::ApplyEffectBlend(int32_t index, float length) {
    // The effect motion's change since its first frame is added with the ratio.
    if (length <= blend.second.frame || index == kNoData) {
        blend.Clear();
        return;
    }
    controller->set_layer(index, 0, kSlotSecond);
    controller->layers[kSlotSecond].time = 0.0f;
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0) return;
    ResetPoseSlot(kSlotSecond);
    const PoseSlots s = controller->Slots();
    s.AddRotation(kSlotEvaluated, kSlotEvaluated, kSlotSecond, -blend.ratio);
    controller->layers[kSlotSecond].time = blend.second.frame;
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0) return;
    ResetPoseSlot(kSlotSecond);
    s.AddRotation(kSlotEvaluated, kSlotEvaluated, kSlotSecond, blend.ratio);
}

bool HumanMotion::PlayEffectBlend(int32_t id, float parameter, float ratio) {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr || !m->IsMotionSetResident(id)) return false;
    ResetBlend();
    // The record's frames are left as they were.
    blend.kind = kBlendEffect;
    blend.second.id = id;
    blend.ratio = ratio;
    blend.rate = parameter;
    return true;
}

void HumanMotion::TakePoseFrom(const HumanMotion& other) {
    if (controller == nullptr || other.controller == nullptr || other.controller->boneCount != controller->boneCount) return;
    if (other.pose != nullptr) other.pose->GetLocals();
    // The other pose becomes the pose this one blends from.
    const BoneTransform* from = other.controller->Slots().Slot(kSlotEvaluated);
    BoneTransform* to = controller->Slots().Slot(kSlotFrom);
    if (from == nullptr || to == nullptr) return;
    std::memcpy(to, from, sizeof(BoneTransform) * controller->boneCount);
    blend.Start(kBlendNormal, 0.03f, current);
}

bool HumanMotion::PrepareEvaluation() {
    if ((stateFlags2 & kHumanEvaluated) != 0) return false;
    if (chipWritesPose) return false;
    SetupLayers();
    // Dual blends mix whole poses before the ground adjustment; the others blend over its result.
    const bool early = blend.kind == kBlendDual || blend.kind == kBlendDualSwitch || blend.kind == kBlendDualPlain ||
                       blend.kind == kBlendDualCurve;
    if (early) ApplyBlend();
    ApplyGroundAdjust();
    // The look and arm solvers work on the pose before the remaining blends mix over their result.
    ApplyLookSolvers(true);
    ApplyArmSolvers();
    if (!early) ApplyBlend();
    ApplyHandPatternsToSlot(kSlotEvaluated);
    return true;
}

void HumanMotion::RemoveRootRotation(uint32_t slot) {
    BoneTransform* p = controller != nullptr ? controller->Slots().Slot(slot) : nullptr;
    if (p == nullptr) return;
    // t' = conjugate(q) t q: the translation turned back by the rotation that is removed.
    const float qx = -p[0].rotation[0], qy = -p[0].rotation[1], qz = -p[0].rotation[2], qw = p[0].rotation[3];
    const float* t = p[0].translation;
    const float cx = qy * t[2] - qz * t[1] + qw * t[0], cy = qz * t[0] - qx * t[2] + qw * t[1], cz = qx * t[1] - qy * t[0] + qw * t[2];
    const float r[3] = {t[0] + 2.0f * (qy * cz - qz * cy), t[1] + 2.0f * (qz * cx - qx * cz), t[2] + 2.0f * (qx * cy - qy * cx)};
    std::memcpy(p[0].translation, r, sizeof r);
    p[0].rotation[0] = p[0].rotation[1] = p[0].rotation[2] = 0.0f;
    p[0].rotation[3] = 1.0f;
}

void HumanMotion::BuildMatricesNow() {
    if (controller == nullptr || bones == nullptr || boneCapacity < controller->boneCount) return;
    if (pose != nullptr) {
        pose->GetLocals();
        pose->InvalidateMatrices();
    }
    controller->BuildModelMatrices(bones, controller->poseSlots);
    stateFlags2 |= kHumanPoseComputed;
    // The built matrices carry the face scale: they are the side to trust from now on.
    if (pose != nullptr) pose->InvalidateLocals();
}

void HumanMotion::EvaluateNow() {
    WaitMatrixJob();
    if (PrepareEvaluation()) BuildMatricesNow();
    stateFlags2 |= kHumanEvaluated;
}

void HumanMotion::EvaluateAsync() {
    WaitMatrixJob();
    if (PrepareEvaluation()) QueueMatrixJob();
    stateFlags2 |= kHumanEvaluated;
}

void HumanMotion::SetMatricesBuiltInPlace(bool on) { human_motion_impl::t_matricesInPlace = on; }
bool HumanMotion::MatricesBuiltInPlace() { return human_motion_impl::t_matricesInPlace; }

void HumanMotion::QueueMatrixJob() {
    WaitMatrixJob();
    if (controller == nullptr || bones == nullptr || boneCapacity < controller->boneCount) return;
    if (human_motion_impl::t_matricesInPlace) {
        BuildMatricesNow();
        return;
    }
    if (pose != nullptr) {
        pose->GetLocals();
        pose->InvalidateMatrices();
    }
    const uint32_t ticket = controller->SubmitMatrixJob(bones, controller->poseSlots);
    // Readers of the matrices wait for the job, so the pose counts as computed from here.
    stateFlags2 |= kHumanPoseComputed;
    if (ticket == 0) {
        // No job could be had: the matrices were built here and are the side to trust from now on.
        if (pose != nullptr) pose->InvalidateLocals();
        return;
    }
    matrixTicket_ = ticket;
    matrixPending_ = true;
}

void HumanMotion::WaitMatrixJob() {
    if (matrixTicket_ != 0) {
        vqd::job_wait_batch(matrixTicket_);
        matrixTicket_ = 0;
    }
    if (matrixPending_) {
        matrixPending_ = false;
        if (pose != nullptr) pose->InvalidateLocals();
    }
}

void HumanMotion::EvaluatePose(uint32_t worker) {
    SetWorkerIndex(worker);
    if ((frameFlags & kFrameEvaluated) == 0) ResetBlend();
    EvaluateAsync();
    frameFlags |= kFrameEvaluated;
    SetWorkerIndex(0);
}

void HumanMotion::FinishFrame() { HumanMotion::FinishOwnFrame(); }

void HumanMotion::FinishOwnFrame() {
    WaitMatrixJob();
    WaitLayerJobs();
    DropLayerSamples();
    stateFlags2 |= kHumanWorldStale;
    // The drawn root for everybody who asks before the next update.
    RefreshRootPosition();
}

void HumanMotion::SetSuspended(uint32_t flag) {
    const bool changed = ((stateFlags >> 1) & 1u) != (flag & 1u);
    BoneMotion::SetSuspended(flag);
    if (changed) collision.ResetQuery(false);
}

// ---- placement

void HumanMotion::SetPosition(const float* p) {
    std::memcpy(transform.position, p, sizeof transform.position);
    std::memcpy(storedPosition, p, sizeof storedPosition);
    std::memcpy(position, p, sizeof position);
    collision.SetPosition(p);
    stateFlags2 = (stateFlags2 & ~kHumanTargetSet) | kHumanWorldStale | kHumanRootStale;
    // A placement set outright ends any position blend.
    if (poseParam != nullptr) poseParam->Cancel();
}

void HumanMotion::SetTransformPosition(const float* p) { std::memcpy(transform.position, p, sizeof transform.position); }

void HumanMotion::SetHeading(int32_t h) {
    stateFlags2 |= kHumanWorldStale;
    displayHeading += h - transform.heading;
    transform.heading = h;
    storedHeading = h;
    collision.SetHeading(h);
}

void HumanMotion::Turn(int32_t d) {
    stateFlags2 |= kHumanWorldStale;
    transform.heading += d;
    displayHeading += d;
    storedHeading += d;
}

const GroundInfo& HumanMotion::GetCollisionInfo() {
    float top[4], offset[4];
    const bool fromTransform = (optionFlags & kOptionGroundAdjust) != 0 && human_motion_impl::Attribute(current.id, 4) == 1;
    std::memcpy(top, fromTransform ? transform.position : position, sizeof top);
    GetGroundProbeOffset(offset);
    for (int k = 0; k < 4; ++k) top[k] += offset[k];
    return collision.GetGround(top);
}

void HumanMotion::GetGroundProbeOffset(float* out) {
    collision.GetProbeOffset(out);
    // In the air the ground is looked for from the root's height above the character, so that a ledge passed
    // over during the jump is found. The body keeps the standing offset: it is not moved when a jump begins.
    if (jumpSolver != nullptr && jumpSolver->IsJumping()) out[1] = GetRootPosition()[1] - position[1];
}

void HumanMotion::RebuildWorldMatrix() {
    Transform t;
    std::memcpy(t.position, position, sizeof t.position);
    t.heading = displayHeading;
    if (poseParam != nullptr && poseParam->IsActive()) poseParam->Apply(&t);
    const float s = vqd::angle16_sin(t.heading), c = vqd::angle16_cos(t.heading);
    // The bank rolls the body about its forward axis, then the heading turns it about the vertical.
    const float bs = vqd::angle16_sin(bankAngle), bc = vqd::angle16_cos(bankAngle);
    const float r[16] = {bc * c, bs, -bc * s, 0, -bs * c, bc, bs * s, 0, s, 0, c, 0, t.position[0], t.position[1], t.position[2], 1};
    // world = base (body scale) x heading and position, as an affine product of rows.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) v += baseMatrix[4 * row + k] * r[4 * k + col];
            worldMatrix[4 * row + col] = v;
        }
}

const float* HumanMotion::GetWorldMatrix() {
    std::atomic_ref<uint32_t> flags(stateFlags2);
    // A fresh matrix is read without the lock: the flag is cleared, with release, only after the rebuild's
    // writes, so a reader that finds it clear also sees the matrix it guards.
    if ((flags.load(std::memory_order_acquire) & kHumanWorldStale) == 0) return worldMatrix;
    // The rebuild runs once however many threads ask: the lock is taken by exchange, and the stale flag is
    // tested again under it.
    while (worldLock_.exchange(1, std::memory_order_acquire) != 0) vqd::yield();
    if ((flags.load(std::memory_order_relaxed) & kHumanWorldStale) != 0) {
        RebuildWorldMatrix();
        ++worldRebuilds;
        flags.fetch_and(~kHumanWorldStale, std::memory_order_release);
    }
    worldLock_.store(0, std::memory_order_release);
    return worldMatrix;
}

}  // namespace Motion
