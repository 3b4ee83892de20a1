/*
 * Plays motion on one model and passes the finished bone matrices to a second model's skeleton.
 * The constructor matches the bones of both by name, Initialize makes the arrays, and EvaluatePose
 * blends local poses, turns them into matrices and copies these through the map into the buffer
 * given to AttachBoneMatrices. Initialize must run before the first evaluation; without an
 * attached buffer only the model's own matrices are produced.
 */
#include "src/motion/quelbo_motion.h"

#include <cstring>
#include <new>

#include "engine/gs/name_table.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_thread.h"
#include "src/motion/motion_ctrl.h"

namespace {
namespace quelbo_motion_impl {

uint32_t BoneCount(const vqd::cgs_model* model) { return model != nullptr ? model->bone_count : 0; }

void Identity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace quelbo_motion_impl
}  // namespace

namespace Motion {

QuelboMotion::QuelboMotion(vqd::cgs_model* model, vqd::cgs_model* secondModel, uint32_t slotCapacity)
    : SimpleMotion(model, slotCapacity), secondModel_(secondModel) {
    singleLayerBone_ = FindModelBone(model, "zpm00_aa");
    headBone_ = FindModelBone(model, "head");
    // For each bone of the model, the bone of the same name in the second skeleton.
    mapCount_ = quelbo_motion_impl::BoneCount(model);
    if (mapCount_ == 0) return;
    boneMap_ = new (std::nothrow) int32_t[mapCount_];
    if (boneMap_ == nullptr) {
        // Without the array the count drops to 0, so the copy loop in EvaluatePose finds nothing
        // to map.
        mapCount_ = 0;
        return;
    }
    const vqd::cgs_name_table* names = model->node_names;
    const vqd::cgs_name_table* second = secondModel != nullptr ? secondModel->node_names : nullptr;
    for (uint32_t i = 0; i < mapCount_; ++i) {
        int32_t at = -1;
        if (names != nullptr && second != nullptr && i < names->count) at = vqd::cgs_name_table_find(second, names->names[i]);
        // A name found beyond the second model's bone count is treated as unmatched. secondModel
        // is read only when at is not negative, which requires its name table and so the model
        // itself.
        boneMap_[i] = at >= 0 && uint32_t(at) < secondModel->bone_count ? at : -1;
    }
}

void QuelboMotion::Initialize() {
    const uint32_t n = quelbo_motion_impl::BoneCount(model_);
    // Done before the base Initialize, which allocates bone matrices only if the array is missing
    // or too small.
    AllocateBones(n > 0 ? n : 1);
    SimpleMotion::Initialize();
    delete[] locals_;
    locals_ = new (std::nothrow) vqd::cgs_local_pose[n > 0 ? n : 1];
    // The new local poses hold no result yet, so SingleLayerTranslation returns null until a blend
    // succeeds.
    evaluated_ = false;
}

QuelboMotion::~QuelboMotion() {
    delete[] locals_;
    delete[] boneMap_;
}

const float* QuelboMotion::SingleLayerTranslation() const {
    return singleLayerBone_ >= 0 && locals_ != nullptr && evaluated_ ? locals_[singleLayerBone_].translation : nullptr;
}

void QuelboMotion::AttachBoneMatrices(float* buffer, uint32_t count, uint32_t capacity) {
    targets_ = buffer;
    // A capacity of 0 means no limit: count 60 with capacity 40 keeps 40, with capacity 0 it keeps
    // 60.
    targetCount_ = capacity != 0 && capacity < count ? capacity : count;
}

// Leaves early, with the second skeleton untouched, if something needed is missing or the matrix
// stack cannot be pushed.
void QuelboMotion::EvaluatePose(uint32_t) {
    const uint32_t n = quelbo_motion_impl::BoneCount(model_);
    if (controller_ == nullptr || locals_ == nullptr || bones == nullptr || n == 0 || boneCapacity < n) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load(baseMatrix);
    if (controller_->blend_poses(locals_, model_) >= 0) {
        // The single-layer bone follows layer 0 alone, whatever the cross-fade.
        if (singleLayerBone_ >= 0)
            controller_->sample_layer_range(locals_ + singleLayerBone_, uint32_t(singleLayerBone_), 1, 0, model_);
        controller_->poses_to_matrices(stack, bones, locals_);
        evaluated_ = true;
    }
    stack->pop();
    // Reached after a failed blend too; the copy then uses the matrices already in bones.
    if (targets_ == nullptr) return;
    // Every bone of the second skeleton starts at the identity; each model bone then goes to the bone of the
    // same name there (never past the second skeleton's bones).
    const uint32_t targetBones = quelbo_motion_impl::BoneCount(secondModel_) < targetCount_ ? quelbo_motion_impl::BoneCount(secondModel_) : targetCount_;
    for (uint32_t i = 0; i < targetBones; ++i) quelbo_motion_impl::Identity(targets_ + 16 * size_t(i));
    for (uint32_t i = 0; i < mapCount_ && i < n; ++i) {
        const int32_t m = boneMap_[i];
        if (m >= 0 && uint32_t(m) < targetBones) std::memcpy(targets_ + 16 * size_t(m), bones + 16 * size_t(i), 16 * sizeof(float));
    }
}

}  // namespace Motion
