/*
 * Plays the motions of one bank on a controller's layers and turns the result into bone matrices.
 * A motion id is looked up in the property file for an index, which is bound to the bank and set
 * on layer 0; part entries are sampled on layer 1 and copied in through bone masks. Initialize has
 * to run first, and it makes the controller before the pose because the pose works on the
 * controller's slots. Code that writes slots or matrices tells the pose which of its two spaces is
 * out of date. The manager, bank, controller and pose can each be null, and the methods check for
 * that.
 */
#include "src/motion/bone_motion.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_thread.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"

namespace {
namespace bone_motion_impl {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const Motion::BankRecord* Bank(int32_t bank) {
    const MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->GetBank(bank) : nullptr;
}

}  // namespace bone_motion_impl
}  // namespace

namespace Motion {

// Only the bank number and the identity matrix are set here; controller and pose stay null until
// Initialize.
BoneMotion::BoneMotion(int32_t bankNumber) : bank(bankNumber) {
    std::memcpy(worldMatrix, bone_motion_impl::kIdentity, sizeof worldMatrix);
}

void BoneMotion::Initialize() {
    CreateController();
    const BankRecord* b = bone_motion_impl::Bank(bank);
    const Skeleton* skeleton = b != nullptr && b->skeleton != nullptr ? b->skeleton->Get() : nullptr;
    // The pose writes one matrix per bone: the array holds them all.
    const uint32_t needed = skeleton != nullptr ? skeleton->count : 1;
    // An array that is already large enough is kept. Without a skeleton one matrix is still asked
    // for.
    if (bones == nullptr || boneCapacity < needed) AllocateBones(needed);
    if (controller != nullptr && skeleton != nullptr && bones != nullptr) {
        // The controller's scaled bone (a human's "face") carries a scale in its matrix; the pose takes the
        // scale out of its axes before it reads a rotation from them.
        pose = new (std::nothrow) Pose(skeleton, controller->poseSlots, bones, controller->ScaledBone());
        // A failed allocation leaves pose null, which is why the other methods test it before use.
        if (pose != nullptr) pose->SetBindPose();
    }
}

BoneMotion::~BoneMotion() {
    delete controller;
    controller = nullptr;
    delete pose;
    pose = nullptr;
}

int32_t BoneMotion::IndexOf(int32_t id) {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionProperty* p = m != nullptr ? m->GetPropertyFile() : nullptr;
    if (p == nullptr) return kNoData;
    const uint32_t v = p->GetValue(id);
    // kNoData is a large positive number, so callers have to compare with it; a test for a
    // negative index would let it through.
    return v == kInvalidMotionValue ? kNoData : int32_t(v);
}

const MotionRecord* BoneMotion::RecordOf(int32_t id) {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionProperty* p = m != nullptr ? m->GetPropertyFile() : nullptr;
    return p != nullptr ? p->GetEntry(id) : nullptr;
}

float BoneMotion::GetMotionLength() const {
    const MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->GetMotionLength(IndexOf(current.id)) : 1.0f;
}

int32_t BoneMotion::GetMotionFrameCount() const {
    const MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->GetMotionFrameCount(IndexOf(current.id)) : 1;
}

const float* BoneMotion::GetWorldMatrix() {
    RebuildWorldMatrix();
    return worldMatrix;
}

void BoneMotion::RebuildWorldMatrix() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    // This replaces the top of the calling thread's stack without a push, so a caller that still
    // needs the old top has to push first.
    stack->load(bone_motion_impl::kIdentity);
    stack->translate(position[0], position[1], position[2]);
}

int32_t BoneMotion::GetMotionIndex() const { return IndexOf(current.id); }

bool BoneMotion::SetFrame(float frame) {
    // Only the time of layer 0 moves; current.frame, which GetFrame reports, is not changed.
    if (controller != nullptr) controller->layers[0].time = frame;
    return true;
}

void BoneMotion::AdvanceAndEvaluate() {
    if (controller == nullptr) return;
    // The layers advance before the matrix stack is checked, so time runs on even when no matrices
    // can be built.
    for (uint32_t layer = 0; layer < controller->layer_count; ++layer) controller->advance_layer(playSpeed, layer);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // A failed push returns here, before the pop at the end, which must match a successful push
    // only.
    if (stack == nullptr || !stack->push()) return;
    stack->load(bone_motion_impl::kIdentity);
    // A negative result from blend_poses leaves the bone matrices as they were.
    if (pose != nullptr && controller->blend_poses(controller->poseSlots) >= 0) {
        // The slots now hold a new pose, so the old matrices are out of date. Once BuildMatrices
        // has written new ones, the locals are marked in their turn.
        pose->InvalidateMatrices();
        controller->BuildMatrices(bones, controller->poseSlots, stack);
        pose->InvalidateLocals();
    }
    stack->pop();
}

uint32_t BoneMotion::CollectBlendMotions(int32_t* out) const {
    switch (blend.kind) {
        case kBlendDual: case kBlendDualSwitch: case kBlendKeep: case kBlendEffect: case kBlendDualPlain: case kBlendDualCurve:
            // This can store kNoData and still count as one entry, so readers of the list have to
            // expect that value. The kinds not named here, such as kBlendNormal and kBlendCustom,
            // add nothing.
            out[0] = blend.GetSecondMotionIndex();
            return 1;
        default:
            return 0;
    }
}

void BoneMotion::CreateController() {
    const BankRecord* b = bone_motion_impl::Bank(bank);
    // An existing controller is kept, and without a binding nothing is made, so a later call can
    // still create it once the bank has one.
    if (controller == nullptr && b != nullptr && b->binding != nullptr)
        controller = MotionCtrl::Create(b->binding, kBoneMotionSlots);
}

const uint8_t* BoneMotion::GetMotionAttributes() const {
    const MotionRecord* r = RecordOf(current.id);
    // Null covers both a missing record and one without attributes, so callers need a single test.
    return r != nullptr && r->has_attributes ? r->attributes : nullptr;
}

void BoneMotion::SetupLayers() {
    if (pose == nullptr || controller == nullptr) return;
    pose->InvalidateMatrices();
    const MotionRecord* r = RecordOf(current.id);
    if (r == nullptr || r->alternatives.count == 0) return;
    const bool loop = r->has_attributes && (r->attributes[0] & kAttrLoops) != 0;
    // Entry 0 is the base motion and goes on layer 0; the part entries follow because they replace
    // some bones of a finished pose. A record without attributes does not loop.
    SetLayerFromEntry(0, r->alternatives.entries[0], current.frame, loop);
    SetupPartLayers(r->alternatives, loop);
}

bool BoneMotion::SetLayerFromEntry(uint32_t layer, const ListEntry& entry, float frame, bool loop) {
    if (controller == nullptr || layer >= controller->layer_count) return false;
    // An entry with no motion becomes -1, the value RestartMotion also passes for no motion. The
    // layer is still set, so the previous motion does not stay on it.
    const int32_t index = entry.Unused() || entry.value == kFileNoData ? -1 : int32_t(entry.value);
    controller->set_layer(index, loop ? vqd::kMotionModeLoop : vqd::kMotionModeNoLoop, layer);
    // The layer's time counts from the entry's start: at frame 30 an entry that starts at 12 plays
    // at 18, and at frame 5 it gets -7.
    controller->layers[layer].time = frame - float(entry.start);
    // Motion, mode and time have to be set before this line, since a sample taken earlier is valid
    // only for the layer exactly as it stands. Here TakeLayerSample returns false, so the
    // controller does the sampling unless a derived class has one ready.
    if (!TakeLayerSample(layer) && controller->SampleLayerToSlot(layer, layer) < 0) return false;
    if ((entry.flags & kEntryMirrored) != 0 && GetBankMasks() != nullptr) {
        // Mirrored in place through a copy of the thread's own, so that no other pose slot is touched
        // (callers keep samples of other layers in them) and evaluations on the workers stay apart.
        const PoseSlots s = controller->Slots();
        BoneTransform* own = s.Slot(layer);
        if (own == nullptr) return false;
        thread_local std::vector<BoneTransform> copy;
        // Room for two poses: the second half takes the original and the first half receives the
        // mirrored result. With 60 bones that is 120 entries, the original starting at entry 60.
        // The vector keeps its capacity between calls, so it allocates again only for a larger
        // skeleton.
        copy.resize(size_t(s.bones) * 2);
        std::memcpy(copy.data() + s.bones, own, sizeof(BoneTransform) * s.bones);
        const PoseSlots pair{copy.data(), 2, s.bones, s.bones};
        pair.MirrorPose(0, 1, GetBankMasks()->MirrorTable());
        std::memcpy(own, copy.data(), sizeof(BoneTransform) * s.bones);
    }
    return true;
}

void BoneMotion::SetupPartLayers(const EntryList& list, bool) { ApplyPartLayers(list, kSlotEvaluated, current.frame); }

void BoneMotion::ApplyPartLayers(const EntryList& list, uint32_t slot, float frame) {
    if (controller == nullptr) return;
    const BoneMaskSet* masks = GetBankMasks();
    for (uint32_t i = 1; i < list.count; ++i) {
        const ListEntry& e = list.entries[i];
        if (e.Unused() || e.kind != 2) continue;
        // Each part entry reuses layer 1, so its bones have to be copied out before the next entry
        // is sampled. Part layers are set not to loop, whatever the base motion does.
        SetLayerFromEntry(1, e, frame, false);
        // The low byte of the flags picks the mask and bit 8 asks for mirroring: 0x103 is mask 3,
        // mirrored. A number past the last mask gives null, and nothing is copied.
        const uint32_t* mask = masks != nullptr ? masks->GetMask(e.flags & 0xFF) : nullptr;
        if (mask != nullptr) controller->Slots().CopyMaskedFrom(slot, kSlotScratch, mask);
    }
}

float BoneMotion::ResetPoseSlot(uint32_t slot) {
    BoneTransform* p = controller != nullptr ? controller->Slots().Slot(slot) : nullptr;
    if (p != nullptr) {
        // Only bone 0 is changed: its rotation becomes the identity quaternion and its first
        // translation component 0, while the other components are kept.
        p[0].rotation[0] = p[0].rotation[1] = p[0].rotation[2] = 0.0f;
        p[0].rotation[3] = 1.0f;
        p[0].translation[0] = 0.0f;
    }
    return 1.0f;
}

void BoneMotion::SetBlend(int32_t kind, float rate) {
    if ((kind == kBlendNormal || kind == kBlendLite) && pose != nullptr && controller != nullptr) {
        // These two kinds blend from a still pose, so the locals are brought up to date before
        // they are copied; otherwise kSlotFrom could receive an old pose.
        pose->GetLocals();
        controller->Slots().Copy(kSlotFrom, kSlotEvaluated);
    }
    // The running motion is saved as the second one, so this has to be called before RestartMotion
    // replaces current.id.
    blend.Start(kind, rate, current);
}

bool BoneMotion::IsBound(int32_t index) const {
    if (index == kNoData || index < 0 || controller == nullptr || controller->binding == nullptr) return false;
    const vqd::cgs_motion_entry* e = controller->binding->slot(index);
    return e != nullptr && e->motion != nullptr;
}

int32_t BoneMotion::EnsureBound(int32_t index) {
    if (IsBound(index)) return 1;
    MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->BindDataToBank(index, bank) : 0;
}

void BoneMotion::RequestUsedMotions() {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr) return;
    // CollectUsedMotions stops one short of kMaxUsedMotions and then adds at most one blend
    // motion, so its output fits.
    int32_t used[kMaxUsedMotions + 1];
    const uint32_t n = CollectUsedMotions(used);
    // Motions whose data is not resident are passed over, and a later call can bind them.
    for (uint32_t i = 0; i < n; ++i)
        if (m->IsDataResident(used[i]) && !IsBound(used[i])) m->BindDataToBank(used[i], bank);
}

void BoneMotion::RestartMotion() {
    frameFlags |= kFrameRestarted;
    // The frame itself is kept and becomes the time of layer 0 below, so a new start frame has to
    // be in current.frame before the call.
    current.previousFrame = current.frame;
    current.id = pendingId;
    // Only bits 0 to 4 are cleared; higher bits outlast the start of a motion.
    requestFlags &= ~kRequestBits;
    // Zero means that nothing is pending, and GetMotionId then reports current.id.
    pendingId = 0;
    pendingSpare = 0;
    requestedStartFrame = 0.0f;
    const int32_t index = IndexOf(current.id);
    // The data is bound before the index goes on the layer, so that the layer can find its motion
    // there.
    EnsureBound(index);
    if (controller == nullptr) return;
    controller->set_layer(index == kNoData ? -1 : index, 0, 0);
    controller->layers[0].time = current.frame;
}

void BoneMotion::SetBindPose() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack != nullptr && stack->top != nullptr) stack->load(bone_motion_impl::kIdentity);
    if (pose == nullptr) return;
    pose->SetBindPose();
    // The result is not used; the call is there so that the bone matrices hold the bind pose on
    // return.
    pose->GetMatrices();
}

// The fallback motion does not count as running, even when it has been evaluated.
bool BoneMotion::IsMotionRunning() const { return (frameFlags & kFrameEvaluated) != 0 && current.id != kMotionFallback; }

const vqd::cgs_model* BoneMotion::GetBankModel() const {
    const BankRecord* b = bone_motion_impl::Bank(bank);
    return b != nullptr ? b->model : nullptr;
}

const BoneMaskSet* BoneMotion::GetBankMasks() const {
    const BankRecord* b = bone_motion_impl::Bank(bank);
    return b != nullptr ? b->masks : nullptr;
}

int32_t BoneMotion::FindBone(const uint8_t key[32]) const {
    const BoneMaskSet* masks = GetBankMasks();
    return masks != nullptr ? masks->FindBone(key) : -1;
}

int32_t BoneMotion::FindMirrorBone(uint32_t bone) const {
    const BoneMaskSet* masks = GetBankMasks();
    // Without masks a bone is its own mirror, the same answer a bone with no counterpart gets.
    return masks != nullptr ? masks->FindMirrorBone(bone) : int32_t(bone);
}

void BoneMotion::EvaluatePose(uint32_t) {
    // Evaluate writes one matrix per controller bone, so a smaller array has to be refused or the
    // write would run past its end.
    if (controller == nullptr || bones == nullptr || boneCapacity < controller->boneCount) return;
    controller->Evaluate(bones);
    if (pose != nullptr) pose->InvalidateLocals();
}

uint32_t BoneMotion::CollectUsedMotions(int32_t* out) const {
    uint32_t n = 0;
    if (const MotionRecord* r = RecordOf(current.id)) {
        // The limit keeps one place free for the blend's second motion, which is added after the
        // loop.
        for (uint32_t i = 0; i < r->alternatives.count && n < kMaxUsedMotions - 1; ++i) {
            const ListEntry& e = r->alternatives.entries[i];
            if (e.Unused() || e.kind == 1) continue;
            out[n++] = e.value == kFileNoData ? kNoData : int32_t(e.value);
        }
    }
    return n + CollectBlendMotions(out + n);
}

void BoneMotion::OnMotionsReleased(const uint16_t* list, uint32_t count) {
    int32_t used[kMaxUsedMotions + 1];
    const uint32_t n = CollectUsedMotions(used);
    // kNoData cannot equal a 16-bit list value, so a missing pending motion never matches. The
    // same holds for kNoData entries among the used motions.
    const int32_t pendingIndex = pendingId != 0 ? IndexOf(pendingId) : kNoData;
    for (uint32_t k = 0; k < count; ++k) {
        for (uint32_t i = 0; i < n; ++i)
            if (used[i] == int32_t(list[k]) && controller != nullptr) {
                // Losing any used motion, a part or blend motion included, puts the fallback on
                // layer 0; current.id is not changed.
                const int32_t fallback = IndexOf(kMotionFallback);
                controller->set_layer(fallback == kNoData ? -1 : fallback, 0, 0);
            }
        // A waiting request is turned to the fallback so that RestartMotion does not start a
        // motion that has just been released.
        if (pendingIndex == int32_t(list[k])) pendingId = kMotionFallback;
    }
}

}  // namespace Motion
