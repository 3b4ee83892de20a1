// A human's motion controller: the engine controller over a motion binding of the character's skeleton,
// with one pose per bone for each layer. Layers are sampled into their poses, blended from pose layer to
// pose layer, and the bone matrices are built from pose layer 0.
#pragma once

#include <cstdint>

#include "engine/model/motion_ctrl.h"

namespace vqd {
class cmm_matrix_stack;
}

class CHumanMotionController : public cgs_motion_ctrl {
public:
    ~CHumanMotionController() override;

    // Samples the binding's slot at the time (frames) on the layer into its pose layer; false when the
    // layer or slot plays nothing.
    bool SampleLayer(uint32_t layer, int32_t slot, float time);
    // The pose layer's poses (PoseCount of them), or null for a layer outside the controller.
    vqd::cgs_local_pose* Poses(uint32_t layer) const {
        return layer < layer_count && poses != nullptr ? poses + layer * poseCount : nullptr;
    }
    // One matrix per bone from pose layer 0, walked from the stack's top; returns out.
    virtual float* BuildBoneMatrices(float* out, vqd::cmm_matrix_stack* stack);

    int32_t characterNumber = 0;
    uint32_t poseCount = 0;
    vqd::cgs_local_pose* poses = nullptr;  // poseCount per layer, every layer from the skeleton's rest pose
};

// A human's controller over the binding (its model's skeleton) with that many layers; null on failure.
CHumanMotionController* CreateHumanMotionController(int32_t characterNumber, vqd::cgs_motion_bind* binding,
                                                    uint32_t layers);

// Blends between pose layers of one controller (each layer poseCount poses).
namespace PoseLayerBlend {
// a = b + weight x c: translations added, c's rotation applied on top of b's by the weight.
void Additive(CHumanMotionController* c, uint32_t a, uint32_t b, uint32_t layerC, float weight);
// a = b towards c by the weight: translations linear, rotations normalised-linear on the shorter arc.
void Interpolate(CHumanMotionController* c, uint32_t a, uint32_t b, uint32_t layerC, float weight);
// b copied into a for the poses whose bit (n mod 32 of word n / 32) is set, for the first maskBits poses.
void MaskedCopy(CHumanMotionController* c, uint32_t a, uint32_t b, const uint32_t* mask, uint32_t maskBits);
}  // namespace PoseLayerBlend
