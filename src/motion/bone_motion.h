// Motion::BoneMotion: a skeletal motion that plays motion ids of the property file on a six-layer
// controller of its motion bank, keeps a two-space pose over its bone matrices, and carries the request,
// sub-motion request and blend records that the human motion drives.
#pragma once

#include <cstdint>

#include "src/motion/blend_state.h"
#include "src/motion/entity_motion.h"

namespace vqd {
struct cgs_model;
}  // namespace vqd

namespace Motion {

class MotionCtrl;
class Pose;
class BoneMaskSet;
struct MotionRecord;
struct ListEntry;
struct EntryList;

// Request flags (bits 0-4 belong to the pending request and are cleared when a motion starts).
constexpr uint32_t kRequestCut = 0x1;
constexpr uint32_t kRequestSubBlend = 0x2;
constexpr uint32_t kRequestWaiting = 0x4;
constexpr uint32_t kRequestRandomStart = 0x10;
constexpr uint32_t kRequestBits = 0x1F;

// Frame flags.
constexpr uint32_t kFrameRestarted = 0x1;
constexpr uint32_t kFrameEvaluated = 0x2;

constexpr uint8_t kAttrLoops = 0x20;
constexpr uint32_t kEntryMirrored = 0x100;

struct SubMotionRequest {
    int32_t id = 0;
    float frame = 0.0f;
    float previousFrame = 0.0f;
    int32_t mask = 0;
    uint32_t cancelMask = 0;
    uint32_t spare = 0;
    uint32_t status = 0;
};

class BoneMotion : public EntityMotion {
public:
    explicit BoneMotion(int32_t bank);
    void Initialize() override;
    ~BoneMotion() override;

    float GetFrame() const override { return current.frame; }
    float GetLength() const override { return GetMotionLength(); }
    void EvaluatePose(uint32_t worker) override;
    void OnMotionsReleased(const uint16_t* list, uint32_t count) override;
    uint32_t CollectUsedMotions(int32_t* out) const override;

    virtual float GetMotionLength() const;
    virtual int32_t GetMotionFrameCount() const;
    virtual const float* GetWorldMatrix();
    virtual int32_t GetMotionIndex() const;
    // Sets the frame; answers whether the motion it lands in can play (a motion of its own data always can).
    virtual bool SetFrame(float frame);
    virtual void SetMotionId(int32_t id) { pendingId = id; }
    virtual void AdvanceAndEvaluate();
    virtual uint32_t CollectBlendMotions(int32_t* out) const;
    virtual void CreateController();
    virtual void SetupLayers();
    // Fills the pose slot of `layer` from a sample taken earlier for exactly the layer as it now stands;
    // false when there is none (the caller samples the layer itself).
    virtual bool TakeLayerSample(uint32_t) { return false; }
    virtual void SetBlend(int32_t kind, float rate);
    virtual void RequestUsedMotions();
    virtual void RebuildWorldMatrix();

    void RestartMotion();
    // Samples the entry on `layer` into the layer's pose slot, mirrored when the entry asks for it; false when
    // the layer could not be sampled.
    bool SetLayerFromEntry(uint32_t layer, const ListEntry& entry, float frame, bool loop);
    void SetupPartLayers(const EntryList& list, bool loop);
    // Every part layer of the list (the entries after the first whose kind is 2) played at the frame on layer
    // 1 and copied into the pose slot for the bones of its mask.
    void ApplyPartLayers(const EntryList& list, uint32_t slot, float frame);
    float ResetPoseSlot(uint32_t slot);
    bool IsBound(int32_t index) const;
    int32_t EnsureBound(int32_t index);
    bool IsMotionRunning() const;
    // The bank skeleton's bind pose into the bone matrices (model space), the calling thread's matrix stack
    // top left at the identity.
    void SetBindPose();
    const uint8_t* GetMotionAttributes() const;
    int32_t GetMotionId() const { return pendingId != 0 ? pendingId : current.id; }
    // The model that the bank's skeleton comes from (null while the bank has none) and its bone masks.
    const vqd::cgs_model* GetBankModel() const;
    const BoneMaskSet* GetBankMasks() const;
    int32_t FindBone(const uint8_t key[32]) const;
    int32_t FindMirrorBone(uint32_t bone) const;
    // The property index a motion id plays (0x7fffffff for none or an invalid id).
    static int32_t IndexOf(int32_t id);
    static const MotionRecord* RecordOf(int32_t id);

    float worldMatrix[16];
    MotionRecordValues current;
    int32_t pendingId = 0;
    uint32_t pendingSpare = 0;
    float requestedStartFrame = 0.0f;
    uint32_t requestFlags = 0;
    SubMotionRequest subMotionRequest;
    BlendState blend;
    MotionCtrl* controller = nullptr;
    Pose* pose = nullptr;
    int32_t bank;
    uint32_t frameFlags = 0;
};

}  // namespace Motion
