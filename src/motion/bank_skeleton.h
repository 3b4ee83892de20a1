// The skeleton of a loaded model as the motion code walks it: its bone nodes' parents, children and
// siblings, rest poses and name keys, copied out of the engine model and checked (links outside the bone
// range read as none).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/motion/motion_pose.h"

namespace vqd {
struct cgs_model;
}

namespace Motion {

class BankSkeleton {
public:
    // False for a model without bones or without a node-name table.
    bool Build(const vqd::cgs_model* model);
    const Skeleton* Get() const { return skeleton_.count != 0 ? &skeleton_ : nullptr; }
    int32_t FindBone(const char* name) const;
    // True when the skeleton has the foot bones and both arms' bones that the solvers need.
    bool SupportsSolving() const;

private:
    std::vector<uint16_t> parent_, firstChild_, nextSibling_;
    std::vector<BoneTransform> bind_;
    std::vector<std::array<uint8_t, 32>> names_;
    Skeleton skeleton_;
};

}  // namespace Motion
