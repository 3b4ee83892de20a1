// The bending card of the squeeze: a stage mesh driven by a skeletal motion, with an enlarged bounding box
// for culling.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_object.h"

class IStagePartMesh;
class CFileBase;
namespace Motion {
class SimpleMotion;
}
namespace vqd {
struct cgs_gmt_resource;
}

namespace mng_bakara {

constexpr float kAnimationBoundsScale = 1.6f;

class CBakaraAnimation {
public:
    // motionFile: the loaded motion file (its motions are bound when it delivered a readable file).
    CBakaraAnimation(IStagePartMesh* model, const CFileBase* motionFile);
    virtual ~CBakaraAnimation();
    CBakaraAnimation(const CBakaraAnimation&) = delete;
    CBakaraAnimation& operator=(const CBakaraAnimation&) = delete;

    // Whether the enlarged box, placed by `world`, lies (partly) in the view; kept in `visible`.
    virtual int32_t UpdateVisibility();
    // Puts the motion on a frame, evaluates it at once and computes the node matrices.
    void SetFrame(float frame);
    // The factor on the frame time by which each motion update advances the card's motion by itself: 0
    // holds the bend on the frame last set.
    void SetTimeScale(float factor);
    // The node matrices against a base (world) matrix, row vectors.
    void CalcMatrices(const float* base);
    float GetFrame() const;

    BkVec4 bounds;  // centre; w: the length of the scaled half extents
    BkVec4 halfExtents;
    IStagePartMesh* model = nullptr;
    Motion::SimpleMotion* motion = nullptr;
    vqd::cgs_gmt_resource* motions = nullptr;
    uint32_t boneCount = 0;
    float (*firstMatrices)[16] = nullptr;  // the motion's output
    float (*secondMatrices)[16] = nullptr;  // the node matrices computed from it
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t visible = 1;
};

}  // namespace mng_bakara
