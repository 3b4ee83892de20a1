// Motion::SimpleMotion: the motion of props, stage gimmicks, held objects and minigame figures that play
// motion data without the human machinery: an engine controller with two layers over a binding of the
// model, a ten-update cross-fade between them, and evaluation straight into the bone matrices under the
// object's own world matrix (the base matrix, which the owner sets).
#pragma once

#include <cstdint>

#include "src/motion/entity_motion.h"

namespace vqd {
struct cgs_model;
struct cgs_motion_bind;
struct cgs_gmt_resource;
class cgs_motion_ctrl;
}  // namespace vqd

namespace Motion {

constexpr float kCrossFadeStep = 0.1f;

class SimpleMotion : public EntityMotion {
public:
    SimpleMotion(vqd::cgs_model* model, uint32_t slotCapacity);
    void Initialize() override;
    ~SimpleMotion() override;

    float GetFrame() const override;
    float GetLength() const override;
    void UpdateMotion() override;
    void UpdateAfterPhysics() override {}
    void EvaluatePose(uint32_t worker) override;
    void FinishFrame() override {}
    virtual int32_t GetFrameCount() const;

    // Places every motion of a loaded motion file into the slots from the next free one on; false (nothing
    // placed) when they do not all fit.
    bool AddMotions(const vqd::cgs_gmt_resource* file);
    void PlayMotion(uint32_t slot);
    // Layer 1 takes layer 0's motion and frame at full weight; layer 0's weight becomes 0.
    void StartCrossFade();
    void SetFrame(float frame);
    // Plays layer 0's motion looping or once from where it stands.
    void SetPlayMode(bool loop);
    bool IsLooping() const;
    int32_t GetLayerMotion() const;
    float GetSlotLength(uint32_t slot) const;
    int32_t GetSlotFrameCount(uint32_t slot) const;
    vqd::cgs_motion_ctrl* GetController() const { return controller_; }
    uint32_t GetNextSlot() const { return nextSlot_; }

protected:
    vqd::cgs_model* model_;
    uint32_t slotCapacity_;
    uint32_t nextSlot_ = 0;
    vqd::cgs_motion_bind* binding_ = nullptr;
    vqd::cgs_motion_ctrl* controller_ = nullptr;
};

}  // namespace Motion
