// Motion::HumanMotion: the motion object of every humanoid. It turns requests for motion ids into a
// playing pose (starting motions with the transition their property records ask for, waiting for motions
// that are not in memory yet), blends transitions, tracks the event windows of the playing motion, and
// keeps the placement (position, headings, world matrix) and the collision that everybody queries.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/motion/blend_state.h"
#include "src/motion/bone_motion.h"
#include "src/motion/event_windows.h"
#include "src/motion/motion_collision.h"

class Human;

namespace Motion {

// State flags.
constexpr uint32_t kHumanPoseReset = 0x1;
constexpr uint32_t kHumanPlacementSet = 0x10;
constexpr uint32_t kHumanVelocitySet = 0x20;
constexpr uint32_t kHumanTargetSet = 0x80;
constexpr uint32_t kHumanEvaluated = 0x200;
constexpr uint32_t kHumanMoved = 0x400;
constexpr uint32_t kHumanWorldStale = 0x800;
constexpr uint32_t kHumanRootStale = 0x1000;

// Option flags.
constexpr uint32_t kOptionLean = 0x8000000;
constexpr uint32_t kOptionGroundAdjust = 0x20000000;

constexpr int32_t kDefaultActionSet = 61;

class HumanMotion : public BoneMotion {
public:
    HumanMotion(Human* owner, int32_t bank);
    void Initialize() override;
    ~HumanMotion() override;

    void UpdateMotion() override;
    void UpdateAfterPhysics() override {}
    void EvaluatePose(uint32_t worker) override;
    void FinishFrame() override;
    void SetPosition(const float* position) override;
    void SetSuspended(uint32_t flag) override;
    void SetFrame(float frame) override;
    void SetMotionId(int32_t id) override;
    void CreateController() override;
    void SetupLayers() override;
    const float* GetWorldMatrix() override;
    void RebuildWorldMatrix() override;

    // ---- requests
    // Plays id at the next update without a transition.
    void ChangeMotion(int32_t id);
    // The pending id set earlier starts without a transition.
    void ApplyNow();
    // Asks for id; it starts once its motion is in memory, the current one playing meanwhile.
    void RequestMotion(int32_t id);
    // False while the fallback motion stands in for a pending motion that is being loaded.
    bool IsMotionReady() const;
    void ResetBlend();

    // ---- partial-body sub-motions (two records, filled from one queued request)
    struct SubMotion {
        int32_t id = 0;
        float frame = 0.0f;
        float previousFrame = 0.0f;
        int32_t mask = 0;
        uint32_t cancelMask = 0;
        uint32_t started = 0;
        uint32_t status = 0;
    };
    static constexpr uint32_t kCancelOnEnd = 0x40000000;       // dropped when it ends
    static constexpr uint32_t kCancelOnRestart = 0x20000000;   // dropped when the main motion restarts
    static constexpr uint32_t kCancelAlways = 0x80000000;
    // Queues id on the mask (the motion's own first-entry mask wins when it has one).
    void QueueSubMotion(int32_t id, int32_t mask);
    void ClearSubMotionRequest(bool normalBlend);
    bool HasSubMotion(int32_t id) const { return FindSubMotion(id) >= 0; }
    int32_t FindSubMotion(int32_t id) const;
    bool IsSubMotionRequested(int32_t id) const { return id != 0 && subMotionRequest.id == id; }
    void SetSubMotionFrame(float frame) { subMotions[0].frame = frame; }
    void ClearSubMotion(uint32_t index, bool noBlend);
    void CancelSubMotions();
    void TakeSubMotionRequest();
    void ApplySubMotions(uint32_t slot);
    uint32_t CollectUsedMotions(int32_t* out) const override;
    void OnMotionsReleased(const uint16_t* list, uint32_t count) override;

    // ---- the speed blend (locomotion as a continuous blend of the set's stand, walk, run and dash)
    // A target of -1 stops it; a target while it is off starts it.
    void SetSpeedBlendTarget(float target, float rate, float startPhase);
    bool IsSpeedBlendRunning() const;
    // Chooses the segment (stand-walk, walk-run or run-dash), its motions, weight and lengths.
    void ComputeSpeedBlendSegment();

    // ---- the lean: an additive sway of the upper body that follows its target as a damped spring
    static constexpr int32_t kLeanBaseMotion = 1136;
    static constexpr int32_t kLeanRightMotion = 5666;
    static constexpr int32_t kLeanLeftMotion = 5667;
    // The target; with snap the value jumps there and stops.
    void SetLeanTarget(float x, bool snap);
    // One spring step (the target counts only while option 0x8000000 is on) and the lean layer record.
    void StepLean();
    void ApplyLean();

    // ---- action sets
    // Stores the set and takes its stand, walk, run and dash motions as the speed-blend motions.
    void SetActionSet(int32_t set);
    // One motion id of the human's action set for the key (chosen among up to 16), 0 when the set has none.
    int32_t GetActionSetMotion(int32_t key) const;
    void RequestActionSetMotion(int32_t key);
    // Replaces one speed-blend motion: key 62 the fourth, 95 the first, 184 the third, 341 the second.
    void SetActionSetOverride(int32_t key, int32_t id);

    // ---- placement
    void SetHeading(int32_t heading);
    void Turn(int32_t delta);
    void SetTransformPosition(const float* p);
    // The ground under the character, probed from the position (from the transform's position for motions
    // whose attribute byte 4 is 1 while ground adjustment is on) plus the probe offset.
    const GroundInfo& GetCollisionInfo();

    // ---- the frame's steps
    void BeginFrame();
    void ProcessRequests();
    void StartMotion();
    void AdvanceFrames();
    void StepPoseBlend();
    void ApplyBlend();
    void ProcessMotionEvents();
    bool PrepareEvaluation();
    void EvaluateNow();

    Human* owner;
    int32_t actionSet = kDefaultActionSet;
    int32_t actionSetKey = 95;
    uint32_t mainStatus = 0;
    uint32_t stateFlags2 = kHumanPlacementSet | kHumanWorldStale | kHumanRootStale;
    uint32_t optionFlags = 0;
    uint32_t eventFlags = 0;
    float speedBlendParameter = -1.0f;
    float speedBlendTarget = -1.0f;
    int32_t speedBlendMotions[4] = {};
    float speedBlendStartPhase = 0.0f;
    float speedBlendRate = 0.0f;
    int32_t speedBlendSegment = 0;
    int32_t speedBlendFrom = 0, speedBlendTo = 0;
    float speedBlendWeight = 0.0f;
    float speedBlendLengthFrom = 1.0f, speedBlendLengthTo = 1.0f, speedBlendLength = 1.0f;
    float leanValue = 0.0f, leanTarget = 0.0f, leanVelocity = 0.0f;
    float leanStiffness = 0.125f, leanDamping = 0.5f, leanLimit = 1.0f;
    struct LeanLayer {
        int32_t baseMotion = kLeanBaseMotion;
        int32_t leanMotion = kLeanLeftMotion;
        float weight = 0.0f;
    } leanLayer;
    Transform transform;
    int32_t displayHeading = 0;
    float storedPosition[4] = {};
    int32_t storedHeading = 0;
    float gravity[4] = {0.0f, -9.8f, 0.0f, 0.0f};
    IBlendPoseParam* poseParam = nullptr;
    SubMotion subMotions[2];
    EventWindows windows;
    Collision collision;
    uint32_t worldRebuilds = 0;  // how often the world matrix was rebuilt (read by diagnostics)

private:
    void DualBlend(bool rootReset, bool withSubMotions);
    std::atomic<uint32_t> worldLock_{0};
};

}  // namespace Motion
