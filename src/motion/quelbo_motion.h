// Motion::QuelboMotion: the quiz host's motion. It plays on one model like a simple motion and copies the
// resulting bone matrices, bone by bone and by name, onto a second model's skeleton, whose draw reads them.
// Its "zpm00_aa" bone never cross-fades: it always follows layer 0's motion.
#pragma once

#include <cstdint>

#include "src/motion/simple_motion.h"

namespace vqd {
struct cgs_local_pose;
}

namespace Motion {

class QuelboMotion : public SimpleMotion {
public:
    QuelboMotion(vqd::cgs_model* model, vqd::cgs_model* secondModel, uint32_t slotCapacity);
    void Initialize() override;
    ~QuelboMotion() override;

    // Only remembers the array as the second model's matrices (count of them, capacity).
    void AttachBoneMatrices(float* buffer, uint32_t count, uint32_t capacity) override;
    void EvaluatePose(uint32_t worker) override;

    int32_t SingleLayerBone() const { return singleLayerBone_; }
    int32_t HeadBone() const { return headBone_; }
    // The single-layer bone's local translation as the last evaluation left it (the quiz reads its face
    // channel from it); null without the bone or before an evaluation.
    const float* SingleLayerTranslation() const;
    // The second model's bone of the same name as the model's bone i, or -1.
    int32_t MapOf(uint32_t i) const { return boneMap_ != nullptr && i < mapCount_ ? boneMap_[i] : -1; }

private:
    vqd::cgs_model* secondModel_;
    int32_t singleLayerBone_ = -1;
    int32_t headBone_ = -1;
    vqd::cgs_local_pose* locals_ = nullptr;
    bool evaluated_ = false;
    float* targets_ = nullptr;
    uint32_t targetCount_ = 0;
    int32_t* boneMap_ = nullptr;
    uint32_t mapCount_ = 0;
};

}  // namespace Motion
