// The boat chase's cameras: the chase camera behind the player's boat (the right stick turns and raises it,
// mode 1 swings it in from the bow during the intro, a blend-frames request shakes it) and the finish camera
// that sweeps slowly across the bow of the player's boat when the race is lost.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

constexpr int32_t kBcCamFollow = 0;
constexpr int32_t kBcCamIntroSwing = 1;
constexpr int32_t kBcCamShakeFrames = 15;
constexpr int32_t kBcCamMaxShake = 20;
constexpr float kBcCamSwingStep = 163.84f;
constexpr float kBcFinishSwingStart = -20.0f;
constexpr float kBcFinishSwingEnd = 20.0f;

class CMgBcCam : public CCameraBase {
public:
    CMgBcCam();
    void Update() override;
    // A shake request: 15 frames at min(n, 20).
    void SetBlendFrames(int32_t frames) override;
    void SetMode(int32_t mode);
    void ResetBehindPlayer();
    void ResetParameters();

    void UpdateFollow();
    void ComputeView();
    void UpdateShake();
    void ApplyView();

    int32_t m_mode = kBcCamFollow;
    float m_lookAtHeight = 0.0f;
    float m_defaultEyeHeight = 0.0f;
    float m_highestEyeHeight = 0.0f;
    float m_lowestEyeHeight = 0.0f;
    float m_distance = 0.0f;
    float m_distanceRate = 0.0f;
    float m_viewAngle = 0.0f;
    float m_followPoint[4] = {};
    // Direction from the look-at point to the eye; runs to ±0xFFFF before it wraps.
    int32_t m_heading = 0;
    float m_eyeHeight = 0.0f;
    float m_currentDistance = 0.0f;
    float m_currentViewAngle = 0.0f;
    float m_turnSpeed = 0.0f;
    int32_t m_shakeStrength = 0;
    int32_t m_shakeFrames = 0;
    float m_swingPhase = 0.0f;
    float m_followEye[4] = {};
    float m_followTarget[4] = {};
    float m_followViewAngle = 0.0f;
    float m_swingEye[4] = {};
    float m_swingTarget[4] = {};
    float m_swingViewAngle = 0.0f;
};

class CMgBcCamFinishLose : public CCameraBase {
public:
    void Update() override { UpdateSwing(); }
    void Start();
    void UpdateSwing();

    // Degrees, from -20 to 20.
    float m_swingAngle = 0.0f;
};
