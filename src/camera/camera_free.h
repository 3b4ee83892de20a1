// The free camera (kind 4): the third-person camera that orbits the player in the open world. The player
// turns it with the camera stick or the mouse; it swings back behind a running player, keeps its eye out of
// walls and the ground, turns away from close walls, widens its field of view while the player runs and
// leans toward one engaged opponent. It owns the registration of its companion first-person camera, and the
// manager keeps updating it while that camera is current so the orbit is ready when the view returns.
// Angles are 16-bit (0x10000 a turn); a yaw a puts the eye at look-at + (sin a, height, cos a) x distance.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

class CCameraDefault;

// State flag bits.
constexpr uint32_t kFreePlacementHold = 1u << 30;
constexpr uint32_t kFreePlayerMoving = 1u << 28;
constexpr uint32_t kFreeReaim = 1u << 27;
constexpr uint32_t kFreeTurnFromFreeSide = 1u << 26;
constexpr uint32_t kFreeSlideNegative = 1u << 25;
constexpr uint32_t kFreeSlidePositive = 1u << 24;
constexpr uint32_t kFreeCloseWallNegative = 1u << 23;
constexpr uint32_t kFreeCloseWallPositive = 1u << 22;
constexpr uint32_t kFreeSqueezedNegative = 1u << 21;
constexpr uint32_t kFreeSqueezedPositive = 1u << 20;
constexpr uint32_t kFreeHeightLimitedAbove = 1u << 19;
constexpr uint32_t kFreeHeightLimitedBelow = 1u << 18;
constexpr uint32_t kFreeSlideSweepHit = 1u << 16;
constexpr uint32_t kFreeWallTurnNegative = 1u << 15;
constexpr uint32_t kFreeWallTurnPositive = 1u << 14;
constexpr uint32_t kFreeWallLockPositive = 1u << 13;
constexpr uint32_t kFreeWallLockNegative = 1u << 12;

constexpr float kFreeCollisionRadius = 0.575f;
constexpr float kFreeNoClearance = 10.0f;
constexpr int16_t kFreeTurnAssistSpeed = 512;
constexpr float kFreeMinDistance = 0.01f;
constexpr float kFreeMaxDistance = 6.0f;
constexpr float kFreeMaxTargetDistance = 8.0f;

class CCameraFree : public CCameraStage {
public:
    CCameraFree();
    ~CCameraFree() override;

    void SetDefaults(int32_t argument) override;
    void Enter() override;
    void EnterBlended() override;
    void EnterCut() override {}
    void Update() override;
    void ApplyToRender() override {}
    void OnNotify() override {}
    void SetEye(const float* position) override;
    void SetTarget(const float* position) override;
    int32_t AcceptsCameraInput() override { return m_inRestrictedRange == 0 ? 1 : 0; }

    // Places the look-at on the follow point and the eye at the yaw (relative to behind the player unless
    // absolute), at the base height and distance, kept out of walls. Nothing while the placement hold is set;
    // the hold is cleared either way.
    void PlaceAtHeading(int32_t yaw, int32_t absolute);
    // Sets yaw, height and distance from the stage values and returns the orbit eye around the point.
    void EyeFromHeading(float* out, const float* point, int32_t yaw);
    void RemoveFirstPersonCamera();
    int32_t IsSteerable() const;
    // The outside heading lock (rolling and battle framing cameras).
    void SetHeadingLock(int32_t on, int32_t heading, int32_t speed) {
        m_headingLock = on != 0 ? 1 : 0;
        m_lockedHeading = static_cast<uint16_t>(heading);
        m_headingLockSpeed = speed;
    }

    // ---- the steps of the update, reachable for tests
    void ApplyWallTurn();
    void TurnFromCloseWall();
    void ApplyHeadingLock();
    void AutoTurnAroundObstacles();
    void SweepEyeMove(const float* from, const float* to, float* correction);
    void ProbeGround();
    // Keeps the eye off a wall it is turning into, and remembers which way it slid.
    void SlideAlongWall();
    // Keeps the height below an overhang near the eye and above an obstacle over it.
    void LimitHeightByGeometry();
    // Turns toward the side that keeps the one engaged opponent in the picture.
    void FrameLockOnTarget();
    // Moves the look-at away from the opponents crowding the player (in place).
    void AvoidCrowd(float* lookAt);
    // True when nothing lies within 3.0 of the pivot along either horizontal axis.
    bool IsOpenAroundPivot() const;
    void SyncOrbitFromEye();
    // The eye at the current yaw, height and distance around the look-at.
    void OrbitEye(float* out) const;

    uint32_t m_stateFlags = 0;
    int32_t m_firstPersonId = -1;
    float m_frameStartEye[4] = {};
    float m_firstPersonEye[4] = {};
    float m_carriedLookAt[4] = {};
    float m_frameStartLookAt[4] = {};
    float m_desiredLookAt[4] = {};
    float m_pivot[4] = {};
    float m_nextLookAt[4] = {};
    float m_lastClearPivot[4] = {};
    float m_eyeProbe[4] = {};
    float m_leftWall[4] = {};
    float m_rightWall[4] = {};
    float m_lowerPoint[4] = {};
    float m_upperPoint[4] = {};
    int32_t m_targetFov = 0;
    int32_t m_baseFov = 0;
    int32_t m_yawSpeed = 0;
    int32_t m_prevYawSpeed = 0;
    int32_t m_assistSpeed = 0;
    int32_t m_prevAssistSpeed = 0;
    float m_orbitDistance = 0.0f;
    float m_prevDistance = 0.0f;
    float m_targetDistance = 0.0f;
    int32_t m_pitch = 0;
    int32_t m_prevPitch = 0;
    int32_t m_yaw = 0;
    int32_t m_prevYaw = 0;
    float m_orbitHeight = 0.0f;
    float m_prevHeight = 0.0f;
    float m_targetHeight = 0.0f;
    float m_freeMinHeight = 0.0f;
    float m_freeMaxHeight = 0.0f;
    float m_baseHeight = 0.0f;
    float m_baseDistance = 0.0f;
    float m_collisionRadius = kFreeCollisionRadius;
    float m_lowerClearance = kFreeNoClearance;
    float m_upperClearance = kFreeNoClearance;
    float m_leftClearance = kFreeNoClearance;
    float m_rightClearance = kFreeNoClearance;
    int16_t m_turnAssistSpeed = kFreeTurnAssistSpeed;
    uint8_t m_manualControl = 0;
    uint8_t m_lineBlocked = 0;
    uint8_t m_inRestrictedRange = 0;
    uint8_t m_backFromFirstPerson = 0;
    uint8_t m_noWidening = 0;
    uint16_t m_blockedFrames = 0;
    uint16_t m_wallTurnFrames = 0;
    uint16_t m_settleFrames = 0;
    uint16_t m_runFrames = 0;
    uint16_t m_pullInFrames = 0;
    uint16_t m_framesSinceReset = 30;
    uint8_t m_centreRequest = 0;
    int32_t m_centreRemainder = 0;
    float m_returnWeight = 0.0f;
    uint8_t m_lockOnCounter = 0;
    float m_crowdOffset[4] = {};
    float m_crowdPush[4] = {};
    float m_crowdGoal[4] = {};
    uint8_t m_framingSide = 0;
    uint8_t m_framingRamp = 0;
    float m_lockHeightOffset[4] = {};
    uint8_t m_headingLock = 0;
    uint16_t m_lockedHeading = 0;
    int32_t m_headingLockSpeed = 0;
    // Written every frame by a running chase (1 while the chase asks the camera for its chase framing).
    uint8_t m_chaseFlag = 0;

    // The stage camera whose parameters override this camera's framing, and its counter (the default and
    // off-street cameras set them).
    CCameraDefault* m_override = nullptr;
    int32_t m_overrideCounter = 0;

private:
    void StepFieldOfView(class Fighter* fighter, float& m);
    void ManualControl(class Fighter* fighter, float m);
    // The hit fractions of the centring probes toward -90 and +90 degrees from the view (10 without a hit).
    void CentringSideFractions(float* minus, float* plus) const;
};
