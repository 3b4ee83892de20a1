// Look solvers: turn a short chain of bones (chest or head) toward a point in the world after the motion has
// been sampled. The target point is smoothed by damped springs, the turn is limited in yaw and pitch, the
// weight fades in when targets arrive and out when they stop or get behind the character.
// Motion::ILookSolver is both the interface and the stand-by solver of skeletons without the bones.
#pragma once

#include <cstdint>

#include "src/fighter/spring_float.h"

namespace Motion {

class Pose;
struct Skeleton;

class ILookSolver {
public:
    virtual void SetTarget(const float* point) { (void)point; }
    virtual void ClearTargetFlag() {}
    virtual void Release() {}
    virtual void SetKeepTarget(bool on) { (void)on; }
    virtual void Freeze() {}
    virtual void Suppress() {}
    virtual void SetBoneRelative(bool on) { (void)on; }
    virtual bool IsActive() const { return false; }
    virtual void GetCurrent(float* out) const { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    virtual void GetTarget(float* out) const { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    virtual float GetWeight() const { return 0.0f; }
    virtual float GetYaw() const { return 0.0f; }
    virtual void SetStiffness(float x) { (void)x; }
    virtual void SetDamping(float x) { (void)x; }
    virtual void Reset() {}
    virtual void SetMaxWeight(float x) { (void)x; }
    virtual int32_t GetBone() const { return 0; }
    virtual float GetPitchFadeStart() const { return 0.5f; }
    virtual void SetPitchFadeStart(float x) { (void)x; }
    virtual void SetYawLimits(float minimum, float maximum) {
        (void)minimum;
        (void)maximum;
    }
    virtual float GetMinYaw() const { return -1.0f; }
    virtual float GetMaxYaw() const { return 1.0f; }
    virtual uint32_t GetChainLength() const { return 1; }
    // Turns the chain of the pose (model space) toward the aim; world maps model space to the world.
    virtual void Apply(Pose& pose, const float* world) {
        (void)pose;
        (void)world;
    }
    // The once-a-frame step of the springs and the weight.
    virtual void Update() {}
    virtual ~ILookSolver() = default;

    static constexpr uint32_t kRestoreDefaults = 0x1;
    uint32_t restoreFlags = kRestoreDefaults;
};

// Flags of Motion::LookSolver.
constexpr uint32_t kLookActive = 0x1;
constexpr uint32_t kLookTargetSet = 0x2;
constexpr uint32_t kLookKeepTarget = 0x4;
constexpr uint32_t kLookFreeze = 0x8;
constexpr uint32_t kLookSuppress = 0x10;
constexpr uint32_t kLookKeepWeightTarget = 0x20;
constexpr uint32_t kLookReleased = 0x40;
constexpr uint32_t kLookBoneRelative = 0x80;
constexpr uint32_t kLookOneFrameRequests = kLookFreeze | kLookSuppress | kLookKeepWeightTarget;

class LookSolver : public ILookSolver {
public:
    static constexpr uint32_t kMaxChain = 16;
    // The chain is the bone and its ancestors, chainLength bones at most (fewer when the skeleton's root is
    // reached first, never more than capacity).
    LookSolver(const Skeleton* skeleton, int32_t bone, uint16_t chainLength, uint32_t capacity, int32_t mode,
               bool keepTarget);
    ~LookSolver() override;
    LookSolver(const LookSolver&) = delete;
    LookSolver& operator=(const LookSolver&) = delete;

    void SetTarget(const float* point) override;
    void ClearTargetFlag() override { flags &= ~kLookTargetSet; }
    void Release() override;
    void SetKeepTarget(bool on) override;
    void Freeze() override { flags |= kLookFreeze; }
    void Suppress() override { flags |= kLookSuppress; }
    void SetBoneRelative(bool on) override;
    bool IsActive() const override { return (flags & kLookActive) != 0; }
    void GetCurrent(float* out) const override;
    void GetTarget(float* out) const override;
    float GetWeight() const override { return weight.current; }
    float GetYaw() const override { return yaw.current; }
    void SetStiffness(float x) override;
    void SetDamping(float x) override;
    void Reset() override;
    void SetMaxWeight(float x) override { maxWeight = x; }
    int32_t GetBone() const override { return bone; }
    float GetPitchFadeStart() const override { return pitchFadeStart; }
    void SetPitchFadeStart(float x) override { pitchFadeStart = x; }
    void SetYawLimits(float minimum, float maximum) override {
        minYaw = minimum;
        maxYaw = maximum;
    }
    float GetMinYaw() const override { return minYaw; }
    float GetMaxYaw() const override { return maxYaw; }
    uint32_t GetChainLength() const override { return chainLength; }
    void Apply(Pose& pose, const float* world) override;
    void Update() override;

    float ClampYaw(float x) const;
    bool IsYawInRange(float x) const { return x >= minYaw && x <= maxYaw; }
    void Deactivate();
    // The point (world) clamped in yaw and pitch and brought back to model space; may lower the weight when
    // the point is behind.
    void ComputeAim(float* out, Pose& pose, const float* world, const float* point, float& w);
    const float* PerBoneRotation(uint32_t i) const { return i < chainLength ? rotations_ + 4 * i : nullptr; }

    float current[4] = {};
    float target[4] = {};
    float velocity[4] = {};
    float stiffness = 0.125f;
    float damping = 0.5f;
    SpringFloat weight;
    float requested[4] = {};
    float activation[4] = {};
    float boneFrame[16];
    SpringFloat distance, height, yaw;
    int32_t bone;
    uint16_t chainLength;
    float minYaw = -1.2217305f;
    float maxYaw = 1.2217305f;
    float behindAngle = 2.6179941f;
    float maxWeight = 1.0f;
    float pitchFadeStart = 0.5f;
    int32_t mode;
    uint32_t flags = 0;

private:
    float* rotations_ = nullptr;
    uint16_t chain_[kMaxChain] = {};  // topmost ancestor first, the solver's bone last
};

}  // namespace Motion
