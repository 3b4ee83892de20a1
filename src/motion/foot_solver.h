// Foot solver: plants the two feet of a walking human on uneven ground after the motion has been sampled.
// It finds the ground under each foot (heel and toe probes, or one segment against the stage's collision),
// tells how far the body may be lowered toward a foot that would hang in the air, pins the foot with a
// two-bone reach, tilts it to the slope (at most 45 degrees) and tracks which feet stand still on the ground.
// Motion::IFootSolver is the interface and the stand-by solver of skeletons without feet. The arm reach
// solvers (a two-bone reach of each arm toward a target) live here too.
#pragma once

#include <cstdint>

namespace Motion {

class Pose;
struct Skeleton;

struct FootRecord {
    uint8_t active = 0;       // pinned by the reach this frame
    uint8_t headingOnly = 0;  // the pinned foot keeps a pure yaw
    uint8_t grounded = 1;     // stands still on the ground
    uint8_t landed = 0;       // grounded this frame and not in the previous one
    uint8_t inReach = 0;      // hysteresis of the body-lowering test
    uint8_t directQuery = 0;  // one segment against the stage's collision instead of heel and toe
    int32_t mode = 0;         // 0 follow the ground, 1 keep x/z at the fixed point's height, 2 the fixed point
    int32_t surfaceAttribute = 0;
    uint16_t bone = 0xffff;
    float adjust = 0.0f;
    float reachHeight = 0.44f;
    float tolerance = 0.001f;
    float restOffset[4] = {};
    float lastPosition[4] = {};
    float solePoint[4] = {};
    float fixedPoint[4] = {};
    float groundPoint[4] = {};
    float groundNormal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float toePoint[4] = {};
    float toeOffset[4] = {0.0f, 0.0f, 0.2f, 0.0f};
};

class IFootSolver {
public:
    // The stand-by solver answers with a record of its own, every field at its default.
    virtual FootRecord& GetFoot(uint32_t index) {
        (void)index;
        return standBy_;
    }
    virtual void Shift(const float* offset) { (void)offset; }
    virtual void Solve(Pose& pose, const float* world) {
        (void)pose;
        (void)world;
    }
    virtual void GetBodyOffset(float* out, Pose& pose, const float* world) {
        (void)pose;
        (void)world;
        out[0] = out[1] = out[2] = out[3] = 0.0f;
    }
    virtual float GetLowestAdjust() const { return 0.0f; }
    virtual ~IFootSolver() = default;

protected:
    FootRecord standBy_;
};

class FootSolver : public IFootSolver {
public:
    static constexpr uint32_t kMaxFeet = 4;
    static constexpr float kReachHeight = 0.44f;
    static constexpr float kMaxTilt = 0.7853982f;
    static constexpr float kMovedEnough = 0.01f;
    // One record per foot bone the skeleton has ("asi3_r_n" first, then "asi3_l_n").
    explicit FootSolver(const Skeleton* skeleton);

    FootRecord& GetFoot(uint32_t index) override { return index < count_ ? feet_[index] : standBy_; }
    void Shift(const float* offset) override;
    void Solve(Pose& pose, const float* world) override;
    void GetBodyOffset(float* out, Pose& pose, const float* world) override;
    float GetLowestAdjust() const override;
    uint32_t FootCount() const { return count_; }

private:
    struct Ground {
        bool hit = false;
        float point[4] = {};
        float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        uint32_t attribute = 0;
    };
    Ground ProbeHeelAndToe(FootRecord& foot, Pose& pose, const float* world, bool store);
    void Orient(FootRecord& foot, Pose& pose, const float* world);

    FootRecord feet_[kMaxFeet];
    uint32_t count_ = 0;
};

// A two-bone reach of one arm toward a target (world), for one frame at a time.
class ArmReachSolver {
public:
    // right: "buki_r_n", "ude2_r_n", "ude1_r_n", "ude3_r_n" with pole (0, 1, 0); else the left bones, pole
    // (0, -1, 0). Missing bones leave the solver unable to reach (Solve does nothing).
    ArmReachSolver(const Skeleton* skeleton, bool right);
    void SetTarget(const float* target, float weight);
    void Solve(Pose& pose, const float* world);
    bool HasBones() const { return endBone != 0xffff && middleBone != 0xffff && rootBone != 0xffff; }

    int32_t active = 0;
    float weight = 0.0f;
    float target[4] = {};
    float pole[4] = {};
    float extraRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t endBone = 0xffff, middleBone = 0xffff, rootBone = 0xffff, handBone = 0xffff;
};

// The bone of that name (compared by name key) in the skeleton, or 0xffff.
uint16_t FindSkeletonBone(const Skeleton* skeleton, const char* name);

}  // namespace Motion
