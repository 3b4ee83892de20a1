// Motion::Pose: the local transforms and model matrices of one skeleton, each side recomputed from the
// other only when it is read after the other was written, and the two inverse-kinematics helpers.
#pragma once

#include <cstdint>

#include "src/motion/pose_slots.h"

namespace Motion {

constexpr uint16_t kNoBone = 0xffff;

// The skeleton a pose walks: per bone its parent, first child and next sibling (0xffff none) and its bind
// local transform.
struct Skeleton {
    uint32_t count = 0;
    const uint16_t* parent = nullptr;
    const uint16_t* firstChild = nullptr;
    const uint16_t* nextSibling = nullptr;
    const BoneTransform* bind = nullptr;
    const uint8_t (*names)[32] = nullptr;  // per bone its 32-byte name key (MakeNameKey)
};

constexpr uint8_t kLocalStale = 0x1;
constexpr uint8_t kMatrixStale = 0x2;

class Pose {
public:
    // Owns its buffers: identity locals and matrices, every bone stale on both sides (state 3).
    explicit Pose(const Skeleton* skeleton);
    // Borrows both buffers; the owner declares one side stale before the first read.
    Pose(const Skeleton* skeleton, BoneTransform* locals, float* matrices, int32_t scaledBone);
    virtual ~Pose();
    Pose(const Pose&) = delete;
    Pose& operator=(const Pose&) = delete;

    const BoneTransform& GetLocal(uint32_t i);
    const float* GetMatrix(uint32_t i);
    BoneTransform& EditLocal(uint32_t i);
    // mode 1: the bones below follow the edited matrix; otherwise they keep their model matrices.
    float* EditMatrix(uint32_t i, int32_t mode);
    void SetLocal(uint32_t i, const BoneTransform& t);
    BoneTransform* GetLocals();
    float* GetMatrices();
    BoneTransform* EditLocals();
    float* EditMatrices();
    BoneTransform* InvalidateMatrices();
    float* InvalidateLocals();
    void SetBindPose();

    // Bends middle so that end reaches target (in model space) with root, blended by w.
    void SolveTwoBone(uint32_t end, uint32_t middle, uint32_t root, const float* target, const float* pole, float w);
    void SolveTwoBoneAt(uint32_t end, const float* target, const float* pole, float w);
    // Turns the bone's parent, then its grandparent, so that the chain points at the target.
    void AimChain(uint32_t bone, const float* target, uint32_t iterations);

    uint32_t Count() const { return count_; }
    // The skeleton the pose walks (null for a pose without one).
    const Skeleton* GetSkeleton() const { return skeleton_; }
    uint8_t State(uint32_t i) const { return i < count_ ? state_[i] : 0; }

private:
    void ComputeMatrix(uint32_t i);
    void ComputeLocal(uint32_t i);
    // Calls f(bone) for every bone below i (not i itself).
    template <class F>
    void ForDescendants(uint32_t i, F f);
    void TurnParentToward(uint32_t joint, uint32_t end, const float* target, float w);
    uint16_t Parent(uint32_t i) const;

    const Skeleton* skeleton_;
    BoneTransform* locals_;
    float* matrices_;
    uint8_t* state_;
    int32_t scaledBone_;
    uint32_t count_;
    bool owns_;
};

}  // namespace Motion
