// BoneMaskSet: per motion bank, the eleven bone masks (body parts that partial layers, hand patterns and
// look blending act on) and the left/right mirror table, built once from the bank's skeleton.
#pragma once

#include <cstdint>
#include <vector>

#include "src/motion/motion_pose.h"

namespace Motion {

constexpr uint32_t kBoneMaskCount = 11;
constexpr uint32_t kMaskLowerBody = 1;
constexpr uint32_t kMaskLeftHand = 3;
constexpr uint32_t kMaskRightHand = 4;
constexpr uint32_t kMaskLeftArm = 5;
constexpr uint32_t kMaskRightArm = 6;
constexpr uint32_t kMaskNeck = 7;
constexpr uint32_t kMaskFace = 8;

class BoneMaskSet {
public:
    // Builds the mirror table and the eleven masks; false without a skeleton with names.
    bool Build(const Skeleton* skeleton);
    void Free();

    uint32_t Words() const { return words_; }
    const uint32_t* GetMask(uint32_t n) const { return n < kBoneMaskCount && words_ ? &masks_[size_t(n) * words_] : nullptr; }
    const int32_t* MirrorTable() const { return mirror_.empty() ? nullptr : mirror_.data(); }
    bool Has(uint32_t mask, uint32_t bone) const;

    bool AddBone(uint32_t mask, const char* name);
    bool AddBone(uint32_t mask, uint32_t bone);
    // Sets the bone and every bone below it; returns how many bones it set.
    uint32_t AddBranch(uint32_t mask, const char* name);
    uint32_t AddBranch(uint32_t mask, uint32_t bone);
    bool RemoveBone(uint32_t mask, const char* name);
    bool RemoveBone(uint32_t mask, uint32_t bone);

    // The bone with that name key, or -1.
    int32_t FindBone(const uint8_t key[32]) const;
    int32_t FindBoneByName(const char* name) const;
    // The bone on the other side of the body, from the names ("_l" and "_r" swapped), or the bone itself.
    int32_t FindMirrorBone(uint32_t bone) const;

private:
    const Skeleton* skeleton_ = nullptr;
    uint32_t words_ = 0;
    std::vector<uint32_t> masks_;
    std::vector<int32_t> mirror_;
};

}  // namespace Motion
