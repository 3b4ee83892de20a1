// Pose slots: blocks of bone transforms (translation, then a rotation quaternion x, y, z, w) that every
// blend, layer and solver of the motion system works on, and the arithmetic between them. A slot block
// holds `slots` poses of `stride` bones each; masks are bit arrays of 32-bit words (bit n of word n / 32 is
// bone n).
#pragma once

#include <cstdint>

#include "engine/model/motion_ctrl.h"

namespace Motion {

using BoneTransform = vqd::cgs_local_pose;

constexpr uint32_t kMaxMirrorBones = 256;

inline bool MaskHas(const uint32_t* mask, uint32_t bone) { return (mask[bone >> 5] >> (bone & 31)) & 1u; }

// Identity transform: translation 0, rotation (0, 0, 0, 1).
BoneTransform IdentityTransform();

struct PoseSlots {
    BoneTransform* base = nullptr;
    uint32_t slots = 0;
    uint32_t bones = 0;
    uint32_t stride = 0;

    BoneTransform* Slot(uint32_t s) const { return s < slots ? base + size_t(s) * stride : nullptr; }

    // Per bone, a = b + (c - b) w on the translation and a renormalised rotation blend taken in b's hemisphere.
    void LerpSlots(uint32_t a, uint32_t b, uint32_t c, float w) const;
    void LerpSlotsMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const;
    // Bone 0 as Lerp; every other bone only its rotation (its translation in a is kept).
    void LerpSlotsRootAndRotations(uint32_t a, uint32_t b, uint32_t c, float w) const;
    // Lerp of each listed bone with its own weight; the list ends at the first negative bone.
    void LerpSlotsWeighted(uint32_t a, uint32_t b, uint32_t c, const int32_t* bones, const float* weights) const;
    // Masked bones of a: Lerp from slot b toward the given transforms.
    void LerpSlotToward(uint32_t a, uint32_t b, const BoneTransform* transforms, const uint32_t* mask, float w) const;
    // a = b + c w on every component, not normalised (offsets).
    void AddSlots(uint32_t a, uint32_t b, uint32_t c, float w) const;
    void AddSlotsMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const;
    // Rotation of a = P x rotation of b, P the rotation of c scaled from the identity by |w| (its inverse
    // when w is not positive); translations untouched. Returns 1.0.
    float AddRotation(uint32_t a, uint32_t b, uint32_t c, float w) const;
    float AddRotationMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const;
    void CopyToSlotMasked(uint32_t a, const BoneTransform* transforms, const uint32_t* mask) const;
    void Copy(uint32_t a, uint32_t b) const;
    void CopyMaskedFrom(uint32_t a, uint32_t b, const uint32_t* mask) const;
    void ResetSlot(uint32_t a) const;
    void ClearSlot(uint32_t a) const;
    // Bone i of dst = bone mirror[i] of src mirrored across x (dst and src may not be the same slot).
    void MirrorPose(uint32_t dst, uint32_t src, const int32_t* mirror) const;
};

// Per bone: the matrix of bone mirror[i], mirrored across x; all written back at once. Refused (false) for
// more than 256 bones or a mirror entry outside the array.
bool MirrorMatrices(float* matrices, uint32_t count, const int32_t* mirror);

// Quaternion and matrix helpers shared by the motion code (rows of four floats, translation last).
void QuatMul(float* out, const float* a, const float* b);
void QuatNormalize(float* q);
void QuatRotate(float* out, const float* q, const float* v);
void QuatToMatrix(float* m, const float* q, const float* t);
void MatrixToQuat(float* q, const float* m);

}  // namespace Motion
