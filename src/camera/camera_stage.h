// CCameraStage: the base of the cameras that follow the player through the world. It adds a framing
// profile (distance, height, target offset, follow rate, dead zone), the rule that keeps the look-at point
// on the player, the blended entry from the previous camera, the heading control that keeps the player's
// stick direction stable across cuts, a camera shake, and the indexed interface through which the stage
// camera data feed control points. Its own update is empty: each class decides how eye and target move.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

class Fighter;

// Bits of the stage data record's flag word: which optional parameters the record gives.
constexpr uint32_t kCameraDataFov = 0x80000000u;
constexpr uint32_t kCameraDataMinHeight = 0x40000000u;
constexpr uint32_t kCameraDataMaxHeight = 0x20000000u;
constexpr uint32_t kCameraDataHeight = 0x04000000u;
constexpr uint32_t kCameraDataDistance = 0x02000000u;
constexpr uint32_t kCameraDataDeadZone = 0x01000000u;
constexpr uint32_t kCameraDataUnread = 0x00800000u;
constexpr uint32_t kCameraDataTargetOffset = 0x00400000u;
constexpr uint32_t kCameraDataFollowRate = 0x00200000u;
constexpr uint32_t kCameraDataHandOverYaw = 0x00100000u;
constexpr uint32_t kCameraDataSideRule = 0x00080000u;
constexpr uint32_t kCameraDataLeaveTransition = 0x00040000u;

constexpr int32_t kCameraBlendNone = 4;  // blend curves: 0/2 linear, 1/3 smoothstep, other values no blend
constexpr int32_t kCameraGameModeFrozen = 19;  // no camera moves in this game mode

class CCameraStage : public CCameraBase {
public:
    CCameraStage();
    ~CCameraStage() override;

    void SetDefaults(int32_t argument) override;
    void Enter() override;
    void Update() override;
    void UpdateView() override;
    void ApplyToRender() override;
    void OnNotify() override;
    void StartShake(int32_t intensity) override;
    int32_t GetViewHeading() override;
    void TurnToHeading(int32_t inputHeading) override;
    void SetHeadingControl(int32_t on) override;
    int32_t IsStageCamera() const override;
    int32_t GetLeaveTransition() override;
    int32_t GetInputHeading() override;

    virtual void OnDataLoaded();
    virtual void ApplyShake();
    virtual Fighter* GetSubject();
    virtual void GetFollowPoint(float* out);
    virtual void FollowTarget(float* out, const float* point, const float* target, float rate);
    virtual void SetPointFov(uint32_t index, float degrees);
    virtual void SetPointEye(uint32_t index, const float* position);
    virtual void SetPointTarget(uint32_t index, const float* position);
    virtual int32_t IsBlending() const;
    // A point of the camera's guide line; cameras without a guide line ignore it.
    virtual void SetLinePoint(uint32_t index, const float* point);

    void SyncHeadingFromPrevious();
    int32_t StartBlendFromPrevious();
    float StepBlend(float current, float goal, int32_t framesLeft) const;
    void StepBlendVec(float* current, const float* goal, int32_t framesLeft) const;
    float BlendAt(float start, float goal, int32_t framesLeft) const;
    int32_t ComputeOwnHeading();
    float GetYawInput();
    float GetPitchInput();
    // Runs Update once with the follow rate set to 1 (the target jumps to where it follows).
    void UpdateWithFullFollow();
    // 1 when blended entries may start a blend: a mission exists and is not finishing.
    static int32_t MayBlend();
    // 1 while the action manager's game mode freezes the cameras.
    static int32_t IsFrozen();

    int32_t m_shakeFrames = 0;
    int32_t m_shakeIntensity = 0;
    uint8_t m_headingControl = 0;
    int16_t m_controlledHeading = 0;
    uint16_t m_inputHeading = 0;
    int16_t m_controlFrames = 0;
    int32_t m_group = -1;
    int32_t m_areaId = 0;
    uint32_t m_pointCount = 0;
    float m_distance = 4.1f;
    float m_height = 0.6f;
    float m_targetOffset[4] = {0.0f, 1.4f, 0.0f, 0.0f};
    float m_minDistance = 2.0f;
    float m_maxDistance = 6.0f;
    float m_minHeight = -0.1f;
    float m_maxHeight = 1.8f;
    float m_followRate = 0.25f;
    float m_deadZone = 0.25f;
    float m_unread = 0.2f;
    float m_handOverYaw = -1000.0f;
    int32_t m_sideRule = 0;
    int32_t m_leaveTransition = 1;
    int32_t m_blendCurve = kCameraBlendNone;
    float m_blendTime = 0.0f;
    float m_blendSpeed = 0.0f;
    int32_t m_blendFrames = 0;
    uint32_t m_dataFlags = 0;
};

// The accumulator of the vertical camera-stick value, shared by every camera.
extern float g_CameraPitchAccumulator;
