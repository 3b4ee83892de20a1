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
#include "src/motion/hand_pattern.h"
#include "src/motion/motion_collision.h"

class Human;
class MotionManager;
class CHumanMesh;
class CHumanDraw;
namespace vqd {
struct cgs_local_pose;
}

namespace Motion {

using BoneTransform = vqd::cgs_local_pose;

class ILookSolver;
class IFootSolver;
class IJumpSolver;
class ArmReachSolver;

// State flags.
constexpr uint32_t kHumanPoseReset = 0x1;
constexpr uint32_t kHumanPoseComputed = 0x2;  // set by the first full update (a pose was built); kept from then on
constexpr uint32_t kHumanPlacementSet = 0x10;
constexpr uint32_t kHumanVelocitySet = 0x20;
constexpr uint32_t kHumanRootRebase = 0x40;     // the next root extraction re-places the character at its root
constexpr uint32_t kHumanTargetSet = 0x80;
constexpr uint32_t kHumanKeepVertical = 0x100;  // a target move keeps the vertical part computed before
constexpr uint32_t kHumanEvaluated = 0x200;
constexpr uint32_t kHumanMoved = 0x400;
constexpr uint32_t kHumanWorldStale = 0x800;
constexpr uint32_t kHumanRootStale = 0x1000;

// Option flags.
constexpr uint32_t kOptionLean = 0x8000000;
constexpr uint32_t kOptionGroundAdjust = 0x20000000;
constexpr uint32_t kOptionGroundAdjustOverride = 0x2000000;
constexpr uint32_t kOptionGroundAdjustFine = 0x10000000;
constexpr uint32_t kOptionSlope = 0x40000000;
constexpr uint32_t kOptionRootScaled = 0x80000000;

// Event flags that placement reads.
constexpr uint32_t kEventNoGroundAdjust = 0x2000000;
constexpr uint32_t kEventNoArmSolvers = 0x10000000;
constexpr uint32_t kEventPartOnGround = 25;  // an active window of this part keeps the character on the ground

// Attribute byte 0 bits that placement reads.
constexpr uint8_t kAttrKeepDisplacementOnWrap = 0x02;
constexpr uint8_t kAttrRebaseOnRestart = 0x04;
constexpr uint8_t kAttrPositionMode1 = 0x08;
constexpr uint8_t kAttrPositionMode2 = 0x10;

constexpr float kPartnerDistance = 1.2f;

constexpr int32_t kDefaultActionSet = 61;

class HumanMotion : public BoneMotion {
public:
    // Reads the owner's character record through its draw: the size class gives the body scale (the base
    // matrix's) and, for a model with a separate head part, the face scale; the human kind gives the action
    // set.
    HumanMotion(Human* owner, int32_t bank);
    // The motion bank a human's motion plays on: its draw's body class, 41 without a draw or outside the banks.
    static int32_t BankOf(const Human* owner);
    void Initialize() override;
    ~HumanMotion() override;

    void UpdateMotion() override;
    void UpdateAfterPhysics() override;
    int32_t GetUpdatePass() const override { return leader != nullptr ? 1 : 0; }
    void EvaluatePose(uint32_t worker) override;
    // The job worker an evaluation runs on (0 the main thread): its own matrix stack, which the worker's thread
    // reaches as the calling thread's, builds the matrices.
    virtual void SetWorkerIndex(uint32_t n) { workerIndex = n; }
    uint32_t workerIndex = 0;
    void FinishFrame() override;
    // All of a human motion's finish is its own: the matrices and samples waited for, the world matrix and the
    // drawn root brought up to date.
    void FinishOwnFrame() override;
    void FinishFrameInOrder() override {}
    void SetPosition(const float* position) override;
    void SetSuspended(uint32_t flag) override;
    bool SetFrame(float frame) override;
    void SetMotionId(int32_t id) override;
    void CreateController() override;
    void SetupLayers() override;
    bool TakeLayerSample(uint32_t layer) override;
    void UpdateSuspended() override;

    // ---- layer samples taken ahead on the frame's job batch: layer 0 into pose slot 4 and, while the speed
    // blend runs, layer 3 into pose slot 5, from controller layers 4 and 5 set up as those layers stand
    struct LayerSample {
        uint32_t ticket = 0;  // 0: none running
        bool armed = false;
        int16_t slot = -1;
        uint16_t flags = 0;
        float time = 0.0f;
        std::atomic<int32_t> result{-1};  // the sample's result: 0 sampled, negative not
    };
    void StartLayerJobs();
    void WaitLayerJobs();
    void DropLayerSamples();
    // How many layers came from a finished sample (tests).
    uint32_t layerSamplesTaken = 0;

    // ---- the pose-matrix job: the evaluated pose (slot 0) becomes the bone matrices on the frame's job
    // batch; whoever reads the bone matrices or the pose waits for it first.
    // The evaluation with its matrices queued as a job (built at once when no job can be had).
    virtual void EvaluateAsync();
    // Brings the local pose up to date and queues the matrix job without preparing the evaluation.
    void QueueMatrixJob();
    // While on for the calling thread, its evaluations build their matrices at once in place of queueing the
    // job (the same matrices): a thread that runs a share of the frame's evaluations gains nothing by handing
    // the build on, and the frame's finish then finds every build done.
    static void SetMatricesBuiltInPlace(bool on);
    static bool MatricesBuiltInPlace();
    // Waits for a queued matrix job; afterwards the pose reads its locals back from the built matrices.
    void WaitMatrixJob();
    bool MatrixJobQueued() const { return matrixTicket_ != 0 || matrixPending_; }
    const float* GetWorldMatrix() override;
    void RebuildWorldMatrix() override;

    // ---- requests
    // Plays id at the next update without a transition.
    void ChangeMotion(int32_t id);
    // Requests the layered motion over the main one; motion 0 clears the layer.
    void SetLayerMotion(int32_t id, int32_t blendFrames);
    int32_t layerMotion = 0;
    int32_t layerBlendFrames = 0;
    // Takes over another human's motion as it stands: its motion, which goes on from the same time, its
    // layer and its speed scale.
    void CopyMotionFrom(const HumanMotion& other);
    // The pending id set earlier starts without a transition.
    void ApplyNow();
    // Asks for id; it starts once its motion is in memory, the current one playing meanwhile.
    void RequestMotion(int32_t id);
    // A caller's own cross-fade for the next motion that starts: while above 0 it is the blend's step in place
    // of the rate of the motion's transition entry (and a motion without one blends normally). Starting a
    // motion clears it, whether it blended or was cut.
    float requestBlendStep = 0.0f;
    // False while the fallback motion stands in for a pending motion that is being loaded.
    virtual bool IsMotionReady() const;
    virtual void ResetBlend();
    // An additive effect blend (kind 8) of a resident motion: its change since its first frame is added with
    // the ratio, which falls by the parameter each frame. False when the motion is not in memory.
    virtual bool PlayEffectBlend(int32_t id, float parameter, float ratio);
    // Blends from the other motion's pose (a Normal blend at 0.03 per frame).
    virtual void TakePoseFrom(const HumanMotion& other);
    // Clears the blend record when it keeps the pose (kind 6).
    virtual void CancelPoseBlend();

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
    // The base's binding of what the motion uses, then the draw model's skeleton for the controller.
    void RequestUsedMotions() override;
    void OnMotionsReleased(const uint16_t* list, uint32_t count) override;

    // ---- hand patterns: read from the playing motions' "pattern_n" tracks unless an entry is overridden
    void SetHandPattern(uint32_t entry, int16_t pattern);
    void ClearHandPatternOverride(uint32_t entry);
    // Clears the overrides of entries 0, 1 and 2 (entry 3 keeps its flag).
    void ClearHandPatternOverrides();
    bool IsFacePatternNone() const { return handPatterns.entries[2].from < 0; }
    // Gives the face entry (its two patterns and their weight) to the draw's expression channels, the idle
    // channel allowed unless both patterns are none or a heat action runs.
    void ApplyFacePattern(CHumanDraw* draw) const;
    // Puts the hands of the motion's hand-pattern record on a pose slot.
    void ApplyHandPatternsToSlot(uint32_t slot);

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
    // Adds the difference of motion `add` from motion `base`, both at the current frame's fraction of their
    // lengths, to the evaluated pose with the weight (clamped to 1); false when either is not bound.
    bool ApplyAdditivePair(int32_t base, int32_t add, float weight);

    // ---- action sets
    // Stores the set, gives the head look the set's yaw limits and takes the set's stand, walk, run and dash
    // motions as the speed-blend motions.
    void SetActionSet(int32_t set);
    // How far the head may turn (radians, to each side) in an action set.
    struct HeadYawLimits {
        float minimum;
        float maximum;
    };
    static HeadYawLimits HeadYawLimitsOf(int32_t set);
    // One motion id of the human's action set for the key (chosen among up to 16), 0 when the set has none.
    int32_t GetActionSetMotion(int32_t key) const;
    void RequestActionSetMotion(int32_t key);
    // The same, and the key is kept as the last locomotion key.
    void RequestActionSetMotion(int32_t key, bool locomotion);
    void RequestMotionByName(const char* name);
    int32_t GetActionSetMotionByName(const char* keyName) const;
    // Every candidate of the key in the human's action set (at most capacity).
    uint32_t CollectActionSetMotions(int32_t* out, uint32_t capacity, int32_t key) const;
    void ClearSubMotionRequestAndSet(int32_t id);
    // The first of the speed blend's second, third, fourth and first motions that is set, else 1136.
    int32_t FirstLocomotionMotion() const;
    // The speed-blend parameter whose blend travels `travel` forward per cycle (0-3).
    float SpeedBlendParameterFor(float travel) const;
    // The forward root travel of the running speed blend over one frame of its cycle.
    float GetSpeedBlendTravel() const;
    // The start frame of the window of a part in motion id's events that holds the frame, or else the next
    // one; 10000 without one.
    float GetEventWindowStart(uint32_t part, int32_t id, float frame) const;
    uint32_t FindMotionListIndex() const;
    void GetBoneWorldPosition(uint32_t n, float* out);
    // The same after bringing the pose up to date.
    void GetBonePosition(uint32_t n, float* out);
    BoneTransform* GetPoseSlotBone(uint32_t n) const;
    // Loads bone n's world matrix (the bone's matrix, then the world matrix) on the calling thread's matrix
    // stack; the second form first brings the pose up to date (for n > 0).
    void LoadBoneMatrix(uint32_t n);
    void LoadBoneMatrixUpdated(uint32_t n);
    // Loads bone 0's world matrix moved by the named node of the current motion (or of sub-motion 0 when asked
    // and playing) at its frame; 0 (the stack untouched) when the node is missing.
    int32_t AttachToNode(const uint8_t key[32], bool useSubMotion);
    int32_t AttachToNode(const char* name, bool useSubMotion);
    // Writes bone n's model matrix through the pose; the bones below follow.
    void SetBoneMatrix(uint32_t n, const float* matrix);
    // Where an attachment sits: bone -1 the world matrix, -2 bone 4 moved halfway toward bone 8, any other the
    // bone's matrix under the world matrix (or alone with direct). Flag kAttachKeepHeight keeps the world
    // matrix's height; mode 1 takes the world matrix's rotation, mode 2 the bone's. Loaded on the calling
    // thread's matrix stack; returns its top (null without a stack).
    struct AttachPoint {
        int32_t bone = -1;
        uint32_t flags = 0;
        int32_t mode = 0;
    };
    static constexpr uint32_t kAttachKeepHeight = 0x2;
    static const float* ComputeAttachMatrix(const AttachPoint& a, const float* world, const float* boneMatrices, uint32_t boneCount,
                                            bool direct);
    void SetupCollision(uint32_t kind, float radius, uint16_t group, bool cylinderFlag);
    // Both look solvers keep (or drop) their target when it is not renewed.
    void SetLookSolvers(bool keepTarget);
    // The head look's speed: class 0 rate / 32, class 1 rate / 8, class 2 rate / 2, class 3 snaps to its
    // targets, any other class rate / 8.
    void SetLookRate(int32_t speedClass, float rate);
    // The look parameter a chip sets as it starts watching: mode is the speed class above.
    void SetLookParam(int32_t mode, float value) { SetLookRate(mode, value); }
    // A one-evaluation reach of arm 0 (right) or 1 (left) toward a world position.
    void SetArmTarget(uint32_t arm, const float* position, float weight);
    // A reach outside the evaluation: the arm's target, the arm solvers on the pose, then its matrices again.
    void ReachArm(uint32_t arm, const float* position, float weight);
    // Both feet take part (at the given reach height) or not (height 0: no foot is considered).
    void SetFootSolving(bool on, float height);
    // LoadBoneMatrix for the foot solver's bone of that foot (0 the right, 1 the left); nothing without one.
    void LoadBoneMatrixOfFootBone(uint32_t foot);
    int32_t BindMotion(int32_t id);
    // Shows motion id (12 when it is not in memory) at its first frame at once.
    void ResetPose(int32_t id);
    virtual const ListEntry* ReservedQuery() const { return nullptr; }
    virtual void ReservedHook(float x) { (void)x; }
    // Replaces one speed-blend motion: key 62 the fourth, 95 the first, 184 the third, 341 the second.
    void SetActionSetOverride(int32_t key, int32_t id);

    // ---- placement (human_placement.cpp)
    virtual void SetHeading(int32_t heading);
    virtual void Turn(int32_t delta);
    virtual void TurnTo(int32_t heading) { Turn(heading - displayHeading); }
    void TurnWithBank(int32_t delta);
    // Turns about a pivot: the pivot stays where it was.
    void TurnAbout(int32_t delta, const float* pivot);
    void SetTransformPosition(const float* p);
    void SetTransform(const Transform& t) { transform = t; }
    void SetPositionDirect(const float* p);
    // Moves toward p as the collision's sphere allows: pushed out when it already overlaps, else stopped at
    // the first hit of its sweep; a move shorter than 2^-23 changes nothing.
    void SetPositionWithCollision(const float* p);
    // Where the sphere at the probe offset ends up moving toward target; false for a move too short to count.
    bool MoveThroughCollision(const float* target, float* out) const;
    void SetPositionAndHeading(const float* p, int32_t heading);
    void SetPositionAndHeading(const Transform& t) { SetPositionAndHeading(t.position, t.heading); }
    virtual void Warp(const float* p);
    virtual void SetTargetPosition(const float* p);
    virtual void AddLocalDisplacement(const float* v);
    virtual void AddWorldDisplacement(const float* v);
    virtual void AddDisplacementTo(const float* p);
    void SetVelocity(const float* v);
    void SetVelocityLocal(const float* v);
    void SetMoveVector(const float* v);
    const float* GetMoveVector() const { return velocity; }
    void SetScale(float s);
    void SnapTransformToPosition();
    virtual void SetWarpHeight(float y) { warpHeight = y; }
    // The world position of bone 0, recomputed when stale.
    const float* GetRootPosition();
    void RefreshRootPosition();
    void GetRotatedRootOffset(float* out) const;
    void GetDisplacement(float* out) const;
    static int32_t GetMatrixHeading(const float* matrix);
    int32_t GetPositionMode() const;
    void SetPositionMode(int32_t mode) { positionMode = mode; }
    bool IsFixedMode() const { return collision.IsBoxMode(); }
    void SetFixedMode(bool on);
    void SetCollisionParam(const CollisionParam& param);
    void SetCollisionKind(uint32_t kind) { collision.SetKind(kind); }
    void SetRootMotionScaled(bool on);
    virtual bool IsOnSurfaceKind4();
    bool IsOnGround();
    // The root heading of the current motion at a frame.
    int32_t GetRootHeadingAt(float frame) const;

    // ---- partner links: a follower plays its leader's frame at the leader's anchor
    void SetLeader(HumanMotion* leader);
    void LinkTo(HumanMotion* leader);
    virtual void GetPartnerAnchor(Transform* out) const;
    float GetLeaderFrame() const;
    uint32_t PartnerGroupWord() const { return partnerGroupWord; }

    // ---- movement, each update
    void ExtractRootMotion();
    void UpdateMovement();
    void Move();
    virtual void MoveBy(const float* velocity, const float* displacement);
    void SnapToGround();
    virtual void FinishPlacement();
    virtual void ApplyGroundAdjust();
    // Start alignment of a new motion: the old motion's heading and position modes and a heading offset.
    void AlignStart(uint8_t headingMode, uint8_t positionMode, int32_t headingOffset);
    void RebaseTransform();
    // Where the character itself travels by the root motion (not in fixed mode, nor in position mode 2), the
    // evaluated pose keeps only the root's height: its horizontal travel and turn are taken out, and the drawn
    // model stands where the character does instead of running ahead of it by the cycle's travel.
    void TakeRootTravelOutOfPose(uint32_t slot);
    // The ground under the character, probed from the position (from the transform's position for motions
    // whose attribute byte 4 is 1 while ground adjustment is on) plus the probe offset.
    virtual const GroundInfo& GetCollisionInfo();
    // The probe offset of the ground queries: the collision's, but while a jump is under way the height of
    // the root above the character's position.
    void GetGroundProbeOffset(float* out);

    // ---- the frame's steps
    virtual void BeginFrame();
    void ProcessRequests();
    virtual void StartMotion();
    virtual void AdvanceFrames();
    void AdvanceMainLayer();
    // The time scale the layers advance by on top of the frame step: the frame's, from the motion manager.
    virtual float LayerTimeScale() const;
    // Sets the root bone's rotation in a pose slot to the identity, turning its translation back by it.
    void RemoveRootRotation(uint32_t slot);
    void StepPoseBlend();
    // Applies the running blend (ApplyBlendState); nothing while none runs.
    virtual void ApplyBlend();
    // The pose work of the blend record's kind, then the record's step.
    void ApplyBlendState();
    virtual void ProcessMotionEvents();
    // The event flags: bit (31 - value) for every active window of event part 29.
    void UpdateControlFlags();
    // The pose work of an evaluation (once a frame): layers, blends, ground adjustment, solvers, hand patterns.
    virtual bool PrepareEvaluation();
    void EvaluateNow();

    Human* owner;
    int32_t actionSet = kDefaultActionSet;
    int32_t actionSetKey = 95;
    int32_t locomotionKey = 95;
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
    // The last travel GetSpeedBlendTravel sampled and what it was sampled for: the walkers around a human ask
    // for it once per neighbour each frame, and each answer samples four root poses.
    struct SpeedBlendTravelMemo {
        const MotionManager* manager = nullptr;
        uint32_t frame = 0;
        int32_t from = 0, to = 0;
        float weight = 0.0f, length = 0.0f, travel = 0.0f;
    };
    mutable SpeedBlendTravelMemo speedBlendTravelMemo;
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
    HandPatternRecord handPatterns;
    bool handOverride[4] = {};
    EventWindows windows;
    // The part's window is active this frame (state 2) in the current motion's event list.
    bool IsPartState2(uint32_t part) const { return windows.IsActive(part); }
    Collision collision;
    // Placement state.
    float rootPosition[4] = {};
    float previousRootPosition[4] = {};
    float previousPosition[4] = {};
    float rootOffset[4] = {};
    float rootDisplacement[4] = {};
    int32_t rootHeading = 0;
    Transform endRoot;
    float localDisplacement[4] = {};
    float worldDisplacement[4] = {};
    float targetPosition[4] = {};
    float velocity[4] = {};
    float desiredPosition[4] = {};
    float heightOffset = 0.0f, heightOffsetTarget = 0.0f;
    int32_t bankAngle = 0, turnInput = 0;
    float bodyScale = 1.0f;
    float faceScale = 1.0f;  // the "face" bone's scale, handed to the controller
    // The last blend value given for each kind (Human::SetMotionBlendValue), applied as the head look's rate.
    float upperBlendValues[4] = {};
    float warpHeight = 0.0f;
    int32_t positionMode = 0;
    HumanMotion* leader = nullptr;
    HumanMotion* follower = nullptr;
    bool linkSettingUp = false;
    uint32_t partnerGroupWord = 0;
    // ---- what the street chips tell the motion
    // Bit 31: the human wanders; 0x10: the idle chip's motion-property request. Kept apart from mainStatus,
    // which every step of the main layer rewrites.
    static constexpr uint32_t kChipWandering = 0x80000000;
    uint32_t chipFlags = 0;
    void SetWanderingFlag(bool on) { chipFlags = on ? (chipFlags | kChipWandering) : (chipFlags & ~kChipWandering); }
    void SetChipFlag(uint32_t flag) { chipFlags |= flag; }
    // While set a chip writes the bone matrices itself (a fish posed bone by bone): the motion evaluates no
    // pose of its own over them.
    bool chipWritesPose = false;
    // The move-speed factor some street chips write (a couple member's pace); 1.0 plain.
    float moveSpeedFactor = 1.0f;
    // ---- the speed scale: the move-speed factor as the motion applies it. It scales how fast the locomotion
    // blend runs through its cycle, and with it the walking pace (the group and couple members keep up with
    // their leader through it); other motions play at their own speed. It stays until it is written again.
    void SetSpeedScale(float scale) { moveSpeedFactor = scale; }
    float GetSpeedScale() const { return moveSpeedFactor; }
    // The ground-collision switch the street chips and the wanderer manager turn on and off.
    bool groundCollision = false;
    void SetGroundCollision(bool on) { groundCollision = on; }
    // The playing motion may be left: its main layer wrapped (0x4000) or stands at its end (0x8000).
    bool MayBeLeft() const { return (mainStatus & 0xC000u) != 0; }
    // ---- what the street chips and the wanderer manager set on the motion (human_motion_street.cpp)
    // The playback speed of the current motion; placement puts it back to 1.0 after every frame, so a caller
    // that wants another rate sets it each step.
    void SetPlaySpeed(float speed) { playSpeed = speed; }
    // The motion plays in one of the two partial-body slots.
    bool IsPartsMotionPlaying(int32_t id) const { return id != 0 && HasSubMotion(id); }
    // The second controller layer runs: locomotion plays as the speed blend.
    bool IsSecondLayerActive() const { return IsSpeedBlendRunning(); }
    // The ground the motion stands on until it is probed again: the ground record at the position's x and z
    // with height y (a placed human with nothing under it keeps its record's height).
    void SetGroundHeight(float y);
    // Both feet keep their own x and z at a height (a seated walker, a placed one that keeps its feet at the
    // motion's height); ReleaseHeight gives them back to the ground.
    void SetFootHeight(float height);
    void ReleaseHeight();
    // ---- pose solvers (human_motion_solvers.cpp): two look solvers (chest, head), two arm reaches (right,
    // left), the feet and the jump; once initialised only the arm reaches may be null (a skeleton without
    // the limbs for solving has none), stand-by solvers doing nothing.
    virtual void CreateLookSolvers();
    // The two arm reach solvers, only for a bank whose skeleton supports solving.
    virtual void CreateArmSolvers();
    // A foot solver for a bank that supports solving, else the stand-by one.
    virtual void CreateFootSolver();
    virtual void CreateJumpSolver();
    virtual void ApplyArmSolvers();
    void CreateSolvers();
    void DestroySolvers();
    // The bank's skeleton has the foot and arm bones that the solvers work on.
    bool SupportsSolving() const;
    void ApplyLookSolvers(bool final);
    // The neck sub-motion's own movement (its pose now against its first frame) added on the neck mask.
    void ApplyNeckSubMotion();
    // The head look computed as if the chain stood as in the motion's first frame, the motion's own turn since
    // then added back (event flag 0x40000000).
    void ApplyHeadKeepingMotion(ILookSolver& s);
    // Each update: the look solvers' springs and the jump's state.
    void UpdateSolvers();
    // The world position of a bone of the pose as it now stands (the pose's own matrices under the world
    // matrix); false for a bone the pose lacks.
    bool GetPoseBoneWorldPosition(uint32_t bone, float* out);
    // Which hands reach on their own (0 left, 1 right): a passer-by's hand follows its foot, a held fighter's
    // hand stays where the holder's size puts it.
    uint8_t handFlags[2] = {};
    ILookSolver* lookSolvers[2] = {};
    ArmReachSolver* armSolvers[2] = {};
    IFootSolver* footSolver = nullptr;
    IJumpSolver* jumpSolver = nullptr;
    LayerSample layerSamples[2];

    uint32_t worldRebuilds = 0;  // how often the world matrix was rebuilt (read by diagnostics)
    // The model of the human's draw (not owned): the human stores it each frame once its draw is loaded;
    // null before.
    CHumanMesh* drawModel = nullptr;

protected:
    // The solvers as placement sees them (the look, foot and jump solvers replace these answers); the
    // stand-by answers move nothing.
    // A jump under way keeps the character in the air over a ground more than a step above its feet.
    virtual bool JumpKeepsInAir(float groundHeight);
    virtual bool JumpTakesOverMove() { return false; }
    virtual void JumpTakeVelocity(const float* v, float vertical) {
        (void)v;
        (void)vertical;
    }
    // The foot solver's answers (human_motion_solvers.cpp): the smallest lift of a pinned foot, how far the
    // body may be lowered toward a foot that would hang in the air, the feet planted on the raised world
    // matrix, and the feet's remembered points moved along when the character is moved without walking.
    virtual float FootLowestAdjust();
    virtual float FootBodyOffset(const float* world);
    virtual void SolveFeet(const float* world);
    virtual void ShiftFeet(float dx, float dz);

private:
    void DualBlend(bool rootReset, bool withSubMotions);
    // Builds the matrices of pose slot 0 at once on the calling thread's matrix stack (identity top).
    void BuildMatricesNow();
    uint32_t matrixTicket_ = 0;
    bool matrixPending_ = false;  // a job was queued and its result not yet taken into the pose
    void ApplyEffectBlend(int32_t index, float length);
    void ReleasePartnerBit();
    bool warping_ = false;
    std::atomic<uint32_t> worldLock_{0};
};

}  // namespace Motion
