/*
 * Turns the animation layers of a bound skeleton into bone matrices. Create allocates a controller
 * with a block of pose slots; Evaluate blends the layers into the start of that block and builds
 * the matrices from the result. The human variant overlays hand poses between those two steps,
 * chosen by a pattern track in the motion and limited by a mask for the left or right hand.
 * Lookups and sampling report failure through -1, null or false, and Create returns null when
 * setup fails.
 */
#include "src/motion/motion_ctrl.h"

#include <cstring>
#include <new>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_object.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_sample.h"
#include "engine/model/motion_thread.h"
#include "src/fighter/name_key.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_resource_manager.h"
#include "src/scene/visibility_jobs.h"

namespace Motion {

// A name found at an index outside the bone range counts as not found, so a result of 0 or more
// can index the model's bones.
int32_t FindModelBone(const vqd::cgs_model* model, const char* name) {
    if (model == nullptr || model->node_names == nullptr || name == nullptr) return -1;
    vqd::gs_name_key key{};
    MakeNameKey(key.bytes, name);
    const int32_t at = vqd::cgs_name_table_find(model->node_names, key);
    return at >= 0 && uint32_t(at) < model->bone_count ? at : -1;
}

bool MotionCtrl::Setup(vqd::cgs_motion_bind* binding, uint32_t slots) {
    if (binding == nullptr || binding->model == nullptr || slots == 0 || init(binding, slots) < 0) return false;
    slotCount = slots;
    boneCount = binding->model->bone_count;
    // Rounded up to a multiple of four: 53 bones take 56 entries, and three slots take 168. The
    // loop below fills the padding entries with identity as well.
    stride = (boneCount + 3) & ~3u;
    const size_t bytes = sizeof(BoneTransform) * size_t(stride ? stride : 4) * slots;
    // The nothrow form gives null instead of an exception, and Create then deletes the half-built
    // controller.
    poseSlots = static_cast<BoneTransform*>(::operator new(bytes, std::align_val_t(kPoseSlotAlignment), std::nothrow));
    if (poseSlots == nullptr) return false;
    for (size_t i = 0; i < size_t(stride) * slots; ++i) poseSlots[i] = IdentityTransform();
    return true;
}

MotionCtrl* MotionCtrl::Create(vqd::cgs_motion_bind* binding, uint32_t slots) {
    auto* c = new MotionCtrl();
    if (c == nullptr) return nullptr;
    if (!c->Setup(binding, slots)) {
        delete c;
        return nullptr;
    }
    return c;
}

// The alignment has to match the aligned allocation in Setup; a null block, left by a failed
// Setup, is ignored by the delete.
MotionCtrl::~MotionCtrl() {
    ::operator delete(poseSlots, std::align_val_t(kPoseSlotAlignment), std::nothrow);
    poseSlots = nullptr;
}

float* MotionCtrl::BuildMatrices(float* out, const BoneTransform* locals, vqd::cmm_matrix_stack* stack) {
    return poses_to_matrices_on(out, locals, stack, ScaledBone(), ScaledBoneScale());
}

uint32_t MotionCtrl::SubmitMatrixJob(float* matrices, const BoneTransform* locals) {
    return SubmitPoseMatrixJob(matrices, locals, binding != nullptr ? binding->model : nullptr, ScaledBone(),
                               ScaledBoneScale());
}

// Identity is loaded on a pushed level of the thread's stack, so a transform the caller has there
// does not enter the result, and the pop brings it back. When no push is possible the matrices are
// built without a stack.
float* MotionCtrl::BuildModelMatrices(float* out, const BoneTransform* locals) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    const bool pushed = stack != nullptr && stack->push();
    if (pushed) stack->load(identity);
    float* m = BuildMatrices(out, locals, pushed ? stack : nullptr);
    if (pushed) stack->pop();
    return m;
}

// When there are no slots or blending fails, out comes back without matrices having been built.
float* MotionCtrl::Evaluate(float* out) {
    if (poseSlots == nullptr || blend_poses(poseSlots) < 0) return out;
    return BuildMatrices(out, poseSlots, nullptr);
}

namespace {
namespace motion_ctrl_impl {

const vqd::cgs_motion* LayerMotion(const MotionCtrl& c, uint32_t layer) {
    if (c.binding == nullptr || c.layers == nullptr || layer >= c.layer_count || c.layers[layer].slot < 0) return nullptr;
    const vqd::cgs_motion_entry* e = c.binding->slot(c.layers[layer].slot);
    return e != nullptr ? e->motion : nullptr;
}

}  // namespace motion_ctrl_impl
}  // namespace

// The row counts the motion's own nodes, not the model's bones. The record is zeroed before the
// checks, so a null return for a bad layer or row leaves zeros rather than old samples.
const vqd::cgs_channel_record* MotionCtrl::SampleNodeRow(vqd::cgs_channel_record* out, uint32_t row, uint32_t layer) const {
    if (out == nullptr) return nullptr;
    std::memset(out, 0, sizeof *out);
    const vqd::cgs_motion* motion = motion_ctrl_impl::LayerMotion(*this, layer);
    if (motion == nullptr || row >= motion->node_count) return nullptr;
    vqd::cgs_anim_track_sample(motion, row, layers[layer].time, vqd::kChannelMaskAll, out, 0);
    return out;
}

const vqd::cgs_channel_record* MotionCtrl::SampleLayerNode(vqd::cgs_channel_record* out, const uint8_t key[32],
                                                           uint32_t layer) const {
    if (out == nullptr) return nullptr;
    std::memset(out, 0, sizeof *out);
    const vqd::cgs_motion* motion = motion_ctrl_impl::LayerMotion(*this, layer);
    if (motion == nullptr || motion->node_names == nullptr || key == nullptr) return nullptr;
    vqd::gs_name_key name{};
    std::memcpy(name.bytes, key, sizeof name.bytes);
    const int32_t row = vqd::cgs_name_table_find(motion->node_names, name);
    return row >= 0 ? SampleNodeRow(out, uint32_t(row), layer) : nullptr;
}

int32_t MotionCtrl::SampleLayerToSlot(uint32_t layer, uint32_t slot) {
    BoneTransform* p = Slots().Slot(slot);
    if (p == nullptr) return -1;
    return sample_layer(p, layer);
}

// Patterns lie one after another, stride entries each: with stride 56 pattern 3 starts at entry
// 168. A negative from skips the hand; a negative to leaves from unblended. An entry with from 2,
// to 5 and weight 0.25 copies pattern 2 and then blends toward 5 with that weight, within the
// hand's mask.
void MotionCtrl::ApplyHandPatternRecord(uint32_t slot, const HandPatternRecord& record, const BoneTransform* patterns,
                                        uint32_t patternCount, const uint32_t* leftMask, const uint32_t* rightMask) const {
    const PoseSlots s = Slots();
    if (patterns == nullptr || s.Slot(slot) == nullptr) return;
    const uint32_t* masks[2] = {leftMask, rightMask};
    for (int hand = 0; hand < 2; ++hand) {
        const HandPatternEntry& e = record.entries[hand];
        if (masks[hand] == nullptr || e.from < 0 || uint32_t(e.from) >= patternCount ||
            (e.to >= 0 && uint32_t(e.to) >= patternCount))
            continue;
        s.CopyToSlotMasked(slot, patterns + size_t(e.from) * stride, masks[hand]);
        if (e.to != e.from && e.to >= 0) s.LerpSlotToward(slot, slot, patterns + size_t(e.to) * stride, masks[hand], e.weight);
    }
}

bool HumanMotionCtrl::ReadHandPatterns(uint32_t layer, HandPatternRecord* out, uint32_t entries) {
    // The pattern track belongs to the motion: it is found by name in the layer's motion, whether or not the
    // bank's skeleton carries a bone of that name.
    static const vqd::gs_name_key kPatternKey = [] {
        vqd::gs_name_key key{};
        MakeNameKey(key.bytes, "pattern_n");
        return key;
    }();
    vqd::cgs_channel_record r;
    // A missing track or a record without channel bit 4 returns false and leaves the caller's
    // record untouched.
    if (SampleLayerNode(&r, kPatternKey.bytes, layer) == nullptr || (r.channels & (1u << 4)) == 0) return false;
    // The entries argument selects by bit, so 0x3 fills entries 0 and 1 and leaves 2 and 3 as the
    // caller had them.
    for (uint32_t i = 0; i < 4; ++i)
        if ((entries & (1u << i)) != 0)
            out->entries[i] = HandPatternEntry{int16_t(r.pattern[i].p), int16_t(r.pattern[i].q), r.pattern[i].weight};
    return true;
}

// Without a manager, bank, hand poses or masks the slot keeps the pose it had.
void HumanMotionCtrl::ApplyHandPatternsOfBank(uint32_t slot, const HandPatternRecord& record) const {
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    if (b == nullptr || b->handPoses == nullptr || b->masks == nullptr) return;
    ApplyHandPatternRecord(slot, record, static_cast<const BoneTransform*>(b->handPoses), kHandPatternCount, b->masks->GetMask(kMaskLeftHand),
                           b->masks->GetMask(kMaskRightHand));
}

float* HumanMotionCtrl::Evaluate(float* out) {
    if (poseSlots == nullptr || blend_poses(poseSlots) < 0) return out;
    // The overlay has to come after the blend, which writes the pose, and before the matrices are
    // built from it.
    if (referenceBones[kPattern] >= 0) ApplyHandPatterns(kSlotEvaluated);
    return BuildMatrices(out, poseSlots, nullptr);
}

// The number serves both as the layer whose pattern track is read and as the slot the hands are
// written to.
void HumanMotionCtrl::ApplyHandPatterns(uint32_t slot) {
    HandPatternRecord record;
    if (ReadHandPatterns(slot, &record, 0x3)) ApplyHandPatternsOfBank(slot, record);
}

HumanMotionCtrl* HumanMotionCtrl::Create(int32_t bankNumber, vqd::cgs_motion_bind* binding, uint32_t slots) {
    auto* c = new HumanMotionCtrl();
    if (c == nullptr) return nullptr;
    if (!c->Setup(binding, slots)) {
        delete c;
        return nullptr;
    }
    static const char* const kNames[4] = {"buki_r_n", "buki_l_n", "pattern_n", "face"};
    // A bone the model lacks gets -1, which Evaluate tests before applying hand patterns. The
    // model can be read without a check because Setup has already refused a null binding or model.
    for (int i = 0; i < 4; ++i) c->referenceBones[i] = FindModelBone(binding->model, kNames[i]);
    c->faceScale = 1.0f;
    c->bank = bankNumber;
    return c;
}

}  // namespace Motion
