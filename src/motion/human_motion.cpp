#include "src/motion/human_motion.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_motion_impl {

constexpr float kStillRunning = 1.1920929e-7f;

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

uint8_t Attribute(int32_t id, uint32_t byte) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    return r != nullptr && r->has_attributes && byte < 8 ? r->attributes[byte] : 0;
}

}  // namespace human_motion_impl
}  // namespace

namespace Motion {

HumanMotion::HumanMotion(Human* human, int32_t bankNumber) : BoneMotion(bankNumber), owner(human), collision(this) {
    kindFlags |= kKindHuman;
}

void HumanMotion::Initialize() {
    if (poseParam == nullptr) poseParam = new (std::nothrow) BlendPoseParam;
    actionSetKey = 95;
    windows.Clear();
    BoneMotion::Initialize();
}

HumanMotion::~HumanMotion() {
    delete poseParam;
    poseParam = nullptr;
}

void HumanMotion::CreateController() {
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    if (controller == nullptr && b != nullptr && b->binding != nullptr)
        controller = HumanMotionCtrl::Create(bank, b->binding, kBoneMotionSlots);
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
    int32_t stand = GetActionSetMotion(kKeyStand);
    if (stand == 0) stand = GetActionSetMotion(kKeyIdle);
    speedBlendMotions[0] = stand;
    speedBlendMotions[1] = GetActionSetMotion(kKeyWalk);
    speedBlendMotions[2] = GetActionSetMotion(kKeyRun);
    speedBlendMotions[3] = GetActionSetMotion(kKeyDash);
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

void HumanMotion::SetFrame(float frame) {
    current.frame = frame;
    BoneMotion::SetFrame(frame);
}

void HumanMotion::ProcessRequests() {
    MotionManager* m = MotionManager::Get();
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

void HumanMotion::StartMotion() {
    if (blend.kind == kBlendKeep) blend.Clear();
    int32_t oldKind = 0, kind = 0;
    float oldFrames = 0.0f, frames = 0.0f;
    human_motion_impl::Transition(current.id, &oldKind, &oldFrames);
    human_motion_impl::Transition(pendingId, &kind, &frames);
    // The cut flag, or a transition of kind 0, starts the motion without a blend.
    const bool cut = (requestFlags & kRequestCut) != 0;
    if (current.id != 0 && !cut && kind != kBlendNone) {
        if (kind == kBlendDualSwitch && oldKind != kBlendDualSwitch) kind = kBlendNormal;
        if (kind == kBlendRun && oldKind != kBlendRun) kind = kBlendNormal;
        const float rate = BlendRateForFrames(frames);
        if (IsMotionRunning()) SetBlend(kind, rate);
        if (human_motion_impl::Attribute(current.id, 4) == 1 && human_motion_impl::Attribute(pendingId, 4) == 1 &&
            kind == kBlendNormal && (stateFlags2 & kHumanPlacementSet) == 0 && poseParam != nullptr && rate > 0.0f)
            poseParam->Start(position, displayHeading, rate);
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
    RestartMotion();
    current.frame = start;
    if (controller != nullptr) controller->layers[0].time = start;
}

void HumanMotion::AdvanceFrames() {
    if (controller == nullptr || current.id == 0) return;
    const MotionManager* m = MotionManager::Get();
    const float scale = m != nullptr ? m->GetTimeScale() : 1.0f;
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
    current.previousFrame = current.frame;
    frameFlags &= ~kFrameRestarted;
    collision.SetContactFlags(false, false);
}

void HumanMotion::ProcessMotionEvents() {
    const MotionRecord* r = RecordOf(current.id);
    windows.Update(r != nullptr ? &r->events : nullptr, current.frame, current.previousFrame);
    eventFlags = windows.ControlFlags(kControlFlagPart);
}

void HumanMotion::UpdateMotion() {
    BeginFrame();
    ProcessRequests();
    RequestUsedMotions();
    AdvanceFrames();
    StepPoseBlend();
    ProcessMotionEvents();
    stateFlags2 &= ~(kHumanPlacementSet | kHumanVelocitySet | kHumanTargetSet);
    stateFlags2 |= kHumanWorldStale | kHumanRootStale;
}

// ---- pose

void HumanMotion::SetupLayers() {
    BoneMotion::SetupLayers();
    ResetPoseSlot(kSlotEvaluated);
}

void HumanMotion::DualBlend(bool rootReset) {
    if (controller == nullptr) return;
    const int32_t index = IndexOf(blend.second.id);
    controller->set_layer(index == kNoData ? -1 : index, 0, kSlotSecond);
    controller->layers[kSlotSecond].time = blend.second.frame;
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0) return;
    if (rootReset) ResetPoseSlot(kSlotSecond);
    controller->Slots().Lerp(kSlotEvaluated, kSlotEvaluated, kSlotSecond, blend.GetEffectiveRatio());
}

void HumanMotion::ApplyBlend() {
    if (!blend.IsRunning() || controller == nullptr || pose == nullptr) return;
    pose->GetLocals();
    pose->InvalidateMatrices();
    const PoseSlots s = controller->Slots();
    switch (blend.kind) {
        case kBlendNormal:
        case kBlendLite:
            s.Lerp(kSlotEvaluated, kSlotEvaluated, kSlotFrom, blend.ratio);
            break;
        case kBlendKeep:
            s.Lerp(kSlotEvaluated, kSlotEvaluated, kSlotFrom, 1.0f - blend.ratio);
            break;
        case kBlendDual:
        case kBlendDualCurve:
        case kBlendDualSwitch:
        case kBlendRun:
        case kBlendDualPlain:
            DualBlend(true);
            break;
        default:
            break;
    }
    blend.Step(GetFrameStep());
}

bool HumanMotion::PrepareEvaluation() {
    if ((stateFlags2 & kHumanEvaluated) != 0) return false;
    SetupLayers();
    ApplyBlend();
    return true;
}

void HumanMotion::EvaluateNow() {
    if (PrepareEvaluation() && controller != nullptr && bones != nullptr && boneCapacity >= controller->boneCount) {
        controller->BuildMatrices(bones, controller->poseSlots, nullptr);
        if (pose != nullptr) pose->InvalidateLocals();
    }
    stateFlags2 |= kHumanEvaluated;
}

void HumanMotion::EvaluatePose(uint32_t) {
    if ((frameFlags & kFrameEvaluated) == 0) ResetBlend();
    EvaluateNow();
    frameFlags |= kFrameEvaluated;
}

void HumanMotion::FinishFrame() { stateFlags2 |= kHumanWorldStale; }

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
    collision.GetProbeOffset(offset);
    for (int k = 0; k < 4; ++k) top[k] += offset[k];
    return collision.GetGround(top);
}

void HumanMotion::RebuildWorldMatrix() {
    Transform t;
    std::memcpy(t.position, position, sizeof t.position);
    t.heading = displayHeading;
    if (poseParam != nullptr && poseParam->IsActive()) poseParam->Apply(&t);
    const float s = vqd::angle16_sin(t.heading), c = vqd::angle16_cos(t.heading);
    const float r[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, t.position[0], t.position[1], t.position[2], 1};
    // world = base (body scale) x heading and position, as an affine product of rows.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) v += baseMatrix[4 * row + k] * r[4 * k + col];
            worldMatrix[4 * row + col] = v;
        }
}

const float* HumanMotion::GetWorldMatrix() {
    // The rebuild runs once however many threads ask: the lock is taken by exchange, and the stale flag is
    // tested again under it.
    while (worldLock_.exchange(1, std::memory_order_acquire) != 0) vqd::yield();
    std::atomic_ref<uint32_t> flags(stateFlags2);
    if ((flags.load(std::memory_order_relaxed) & kHumanWorldStale) != 0) {
        RebuildWorldMatrix();
        ++worldRebuilds;
        flags.fetch_and(~kHumanWorldStale, std::memory_order_relaxed);
    }
    worldLock_.store(0, std::memory_order_release);
    return worldMatrix;
}

}  // namespace Motion
