// The two pieces that make motion changes look continuous: BlendState, the record of a running transition
// between the previous pose and a new motion (its kind, second motion, ratio and rate, and their steps), and
// the blend-pose parameters that pull a human's drawn placement from an old position and heading to a new
// one over a few frames (Motion::IBlendPoseParam is also the stand-by object that does nothing).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Motion {

enum BlendKind : int32_t {
    kBlendNone = 0,
    kBlendNormal = 1,
    kBlendLite = 2,
    kBlendDual = 3,
    kBlendDualSwitch = 4,
    kBlendRun = 5,
    kBlendKeep = 6,     // keeps its kind when its ratio runs out
    kBlendCustom = 7,   // its ratio never decays
    kBlendEffect = 8,
    kBlendDualPlain = 9,
    kBlendDualCurve = 10,  // eased ratio
};

// A motion record: the four values a blend copies as its second motion.
struct MotionRecordValues {
    int32_t id = 0;
    float frame = 0.0f;
    float previousFrame = 0.0f;
    uint32_t spare = 0;
};

struct BlendState {
    int32_t kind = kBlendNone;
    MotionRecordValues second;
    float ratio = 0.0f;
    float rate = 0.0f;

    bool IsRunning() const { return kind != kBlendNone; }
    // With rate > 0: the kind, ratio 1 and the second motion; otherwise no blend.
    void Start(int32_t kind, float rate, const MotionRecordValues& second);
    void Clear();
    void Step(float x);
    float GetEffectiveRatio() const;
    // The property index of the second motion (0x7fffffff without one).
    int32_t GetSecondMotionIndex() const;
    // Appends the debug description to text (room bytes, always terminated); nothing for unnamed kinds.
    void Describe(char* text, size_t room) const;
};

// The rate of a transition that lasts `frames` frames: 0.5 / frames, or 0 (no blend) for 0 frames or fewer.
float BlendRateForFrames(float frames);

// A human motion's placement: a position and a 16-bit heading (in 32 bits).
struct Transform {
    float position[4] = {};
    int32_t heading = 0;
};

class IBlendPoseParam {
public:
    virtual ~IBlendPoseParam() = default;
    virtual bool IsActive() const { return false; }
    virtual float Step(float x) {
        (void)x;
        return 0.0f;
    }
    virtual void Start(const float* position, int32_t heading, float rate) {
        (void)position;
        (void)heading;
        (void)rate;
    }
    virtual void StartFrom(const Transform& transform, float rate) {
        (void)transform;
        (void)rate;
    }
    virtual void Cancel() {}
    virtual Transform* Apply(Transform* transform) const { return transform; }
};

class BlendPoseParam : public IBlendPoseParam {
public:
    bool IsActive() const override { return ratio > 0.0f; }
    // Returns the ratio before the step.
    float Step(float x) override;
    void Start(const float* position, int32_t heading, float rate) override;
    void StartFrom(const Transform& transform, float rate) override;
    void Cancel() override { ratio = -1.0f; }
    // Pulls the transform toward the saved one by the ratio; the heading turns the short way.
    Transform* Apply(Transform* transform) const override;

    float savedPosition[4] = {};
    int32_t savedHeading = 0;
    float ratio = -1.0f;
    float rate = 1.0f;
};

}  // namespace Motion
