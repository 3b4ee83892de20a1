// The game's motion controllers over the engine controller: MotionCtrl adds a block of pose slots (six for
// every bone motion) that layers are sampled into and blended in; HumanMotionCtrl knows four reference
// bones of the human skeleton and builds the face bone's matrix with the face scale.
#pragma once

#include <cstdint>

#include "engine/model/motion_ctrl.h"
#include "src/motion/hand_pattern.h"
#include "src/motion/pose_slots.h"

namespace Motion {

constexpr uint32_t kPoseSlotAlignment = 128;
constexpr uint32_t kBoneMotionSlots = 6;

// Pose slots of a bone motion by number.
constexpr uint32_t kSlotEvaluated = 0;
constexpr uint32_t kSlotScratch = 1;
constexpr uint32_t kSlotFrom = 2;
constexpr uint32_t kSlotSecond = 3;
constexpr uint32_t kSlotAsync0 = 4;
constexpr uint32_t kSlotAsync1 = 5;


class MotionCtrl : public ::cgs_motion_ctrl {
public:
    // A controller of `slots` layers over the binding with `slots` identity pose slots; null when the engine
    // refuses the binding (the half-built controller is deleted).
    static MotionCtrl* Create(vqd::cgs_motion_bind* binding, uint32_t slots);
    ~MotionCtrl() override;

    // Walks the skeleton from the stack's top; the scaled bone's matrix gets its scale.
    virtual float* BuildMatrices(float* out, const BoneTransform* locals, vqd::cmm_matrix_stack* stack);
    // Model-space matrices whatever the calling thread's matrix stack holds: built on a pushed identity.
    float* BuildModelMatrices(float* out, const BoneTransform* locals);
    // The same build as a job of the frame's job batch; the owner waits for the ticket before it reads the
    // matrices. Built here at once when no job can be had (ticket 0).
    uint32_t SubmitMatrixJob(float* matrices, const BoneTransform* locals);
    // The one bone whose matrix carries a scale (-1 for none), and that scale.
    virtual int32_t ScaledBone() const { return -1; }
    virtual float ScaledBoneScale() const { return 1.0f; }
    // Samples and blends every layer into slot 0, then builds the matrices.
    virtual float* Evaluate(float* out);
    virtual void ApplyHandPatterns(uint32_t slot) { (void)slot; }

    // Samples one layer into a pose slot: 0, or negative (slot untouched) when the layer plays nothing.
    int32_t SampleLayerToSlot(uint32_t layer, uint32_t slot);
    // For hand entries 0 and 1 (masks 3 and 4): copies pattern `from` into the slot on the mask's bones, then
    // blends toward pattern `to`. Entries with a negative pattern or one not below patternCount are skipped.
    void ApplyHandPatternRecord(uint32_t slot, const HandPatternRecord& record, const BoneTransform* patterns,
                                uint32_t patternCount, const uint32_t* leftMask, const uint32_t* rightMask) const;

    // Track sampling of the motion that a layer plays, at the layer's frame: the node of that name key in the
    // motion's node table, or a known row of that table. Null, with the record zeroed, when the layer plays
    // nothing or its motion lacks the node.
    const vqd::cgs_channel_record* SampleLayerNode(vqd::cgs_channel_record* out, const uint8_t key[32],
                                                   uint32_t layer) const;
    const vqd::cgs_channel_record* SampleNodeRow(vqd::cgs_channel_record* out, uint32_t row, uint32_t layer) const;

    PoseSlots Slots() const { return PoseSlots{poseSlots, slotCount, boneCount, stride}; }

    BoneTransform* poseSlots = nullptr;
    uint32_t slotCount = 0;
    uint32_t boneCount = 0;
    uint32_t stride = 0;

protected:
    MotionCtrl() = default;
    bool Setup(vqd::cgs_motion_bind* binding, uint32_t slots);
};

class HumanMotionCtrl : public MotionCtrl {
public:
    enum ReferenceBone { kRightWeapon = 0, kLeftWeapon = 1, kPattern = 2, kFace = 3 };
    static HumanMotionCtrl* Create(int32_t bank, vqd::cgs_motion_bind* binding, uint32_t slots);

    // The face bone's three axis rows are scaled by the face scale when the matrices are built.
    int32_t ScaledBone() const override { return referenceBones[kFace]; }
    float ScaledBoneScale() const override { return faceScale; }
    // Samples and blends every layer into slot 0, puts the hands of layer 0's "pattern_n" track on it (when
    // the skeleton has that bone), then builds the matrices.
    float* Evaluate(float* out) override;
    // Reads the hand patterns of the layer's "pattern_n" track at its frame and puts both hands' patterns on
    // the slot.
    void ApplyHandPatterns(uint32_t slot) override;
    // Reads the entries whose bit (1 << entry) is in `entries` from the "pattern_n" track of the layer's motion;
    // false (the record untouched) when the layer plays nothing or its motion has no such node.
    bool ReadHandPatterns(uint32_t layer, HandPatternRecord* out, uint32_t entries);
    // Puts both hands of the record on the slot with the bank's pattern poses.
    void ApplyHandPatternsOfBank(uint32_t slot, const HandPatternRecord& record) const;

    int32_t bank = 41;
    int32_t referenceBones[4] = {-1, -1, -1, -1};
    float faceScale = 1.0f;
};

// The bone of that name in the model's node-name table, or -1.
int32_t FindModelBone(const vqd::cgs_model* model, const char* name);

}  // namespace Motion
