// The slope stance of a golfer at the ball: on uneven ground the body drops to the lower foot and the wrists
// turn by opposite angles about the club so that the club head still meets the ball.
#pragma once

#include <cstdint>

namespace mng_golf {

struct GolfFootProbe {
    bool hit = false;
    float height = 0;  // of the ground under the foot, when hit
};

struct GolfSlopeStance {
    bool applied = false;  // false: no offset and no wrist turn
    float dx = 0;          // the body offset (dx, drop, 0)
    float drop = 0;
    float turn = 0;  // radians, the wrist turn A1 - A0
};

// rootY: the motion's height; club: the club bone's model-space translation (x, y). Nothing is applied on
// level ground or with the club bone on the body's axis (a zero length gives no angle to turn by).
GolfSlopeStance ComputeGolfSlopeStance(float rootY, const GolfFootProbe (&feet)[2], float clubX, float clubY);

// The new offset replaces the kept one unless it moved less than 0.01 and the feet were not refreshed, so
// that small changes do not jitter.
bool GolfSlopeOffsetChanged(const float kept[3], const float next[3], int32_t refreshFeet);

}  // namespace mng_golf

#include "src/human.h"
#include "src/motion/human_motion.h"

namespace mng_golf {

// The motion of every golf humanoid: a human motion that, while the round asks for the slope stance, lowers the
// body to the lower foot and turns the two wrist bones by opposite angles about the club so that the golfer
// stands on uneven ground at the ball. The round writes the three control words every frame.
class GolfMotion : public Motion::HumanMotion {
public:
    static constexpr uint32_t kNoBone = 0xFFFFFFFFu;
    explicit GolfMotion(Human* human);
    // The human motion's set-up, then feet that may stand up to 1.0 above the pose with a tolerance of 0.01.
    void Initialize() override;
    // The human motion's frame step, then its position taken as the reference the movement is measured
    // against, so that the stored foot positions follow the whole of the golfer's move in the frame.
    void UpdateMotion() override;
    // The slope stance first, while it is asked for; then the human motion's own ground step.
    void ApplyGroundAdjust() override;
    // The world matrix carries the slope offset (dx, drop, 0) in the body's own axes.
    void RebuildWorldMatrix() override;
    // After the look solvers: the wrists turned by the arm correction (the left by it, the right by its inverse).
    void ApplyArmSolvers() override;
    // Measures the ground under both feet and sets m_slopeOffset and m_armCorrection.
    void ComputeSlopeStance();

    float m_armCorrection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t m_clubBone = kNoBone;
    uint32_t m_rightArmBone = kNoBone;
    uint32_t m_leftArmBone = kNoBone;
    int32_t m_putterStance = 0;
    int32_t m_refreshFeet = 0;
    int32_t m_slopeStance = 0;
    float m_slopeOffset[3] = {};
};

// The body of a golfer: a human whose motion is a GolfMotion.
class GolfHuman : public Human {
public:
    using Human::Human;
    Motion::HumanMotion* CreateMotion() override;
    // A golfer's attachments stay as the golf code holds them: the event list only plays its effects.
    int32_t BindToSkeleton(HumanEffectList* list, float frame) override { return PlayEffectList(list, frame); }
    GolfMotion* GetGolfMotion() const { return dynamic_cast<GolfMotion*>(m_motion); }
};

}  // namespace mng_golf
