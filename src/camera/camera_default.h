// Stage cameras that are not views of their own. CCameraDefault and CCameraOffStreet are parameter sets
// the manager applies to the free camera when the player enters their area (the default camera also gives
// the free camera its framing for the whole stage). CCameraDead is the orbit camera shown when a street
// fight ends: it circles a chosen fighter, closes in and keeps clear of walls and the other fighters.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

class CCameraFree;

class CCameraDefault : public CCameraStage {
public:
    CCameraDefault();
    ~CCameraDefault() override;
    // Makes this camera the manager's default camera.
    void OnDataLoaded() override;

    // Saves the free camera's framing and puts this camera's flagged values on it; refused while the free
    // camera carries an override.
    void ApplyToFreeCamera();
    // Puts the saved framing back when this camera is the free camera's override.
    void RestoreFreeCamera();

    uint32_t m_reserved = 0;
    int32_t m_savedFov = 0;
    float m_savedMinHeight = 0.0f;
    float m_savedMaxHeight = 0.0f;
    float m_savedHeight = 0.0f;
    float m_savedDistance = 0.0f;
    float m_savedDeadZone = 0.0f;
    float m_savedUnread = 0.0f;
    float m_savedTargetOffset[4] = {};
};

class CCameraOffStreet : public CCameraDefault {
public:
    // An off-street camera is never the stage's default.
    void OnDataLoaded() override;
};

class CCameraDead : public CCameraStage {
public:
    CCameraDead();
    ~CCameraDead() override;
    void SetDefaults(int32_t argument) override;
    void EnterBlended() override;
    void Update() override;
    void ApplyToRender() override;
    void OnNotify() override;
    void SetEye(const float* position) override;
    void SetTarget(const float* position) override;
    void ApplyShake() override;
    void GetFollowPoint(float* out) override;

    int32_t StoreOrbit();
    void OrbitTo(int32_t angle);
    void SetTimer(int32_t frames) { m_timer = frames; }
    void SetMode(int32_t mode) { m_mode = mode; }
    // The fighter the camera circles; with framing also its goal distance and height.
    Fighter* ChooseSubject(int32_t withFraming);

    int32_t m_mode = 0;
    float m_storedEye[4] = {};
    float m_orbitEye[4] = {};
    float m_storedTarget[4] = {};
    int32_t m_yaw = 0;
    int32_t m_storedYaw = 0;
    int32_t m_timer = 0;
    int32_t m_pendingTurn = 0;
    int32_t m_stopped = 0;
    float m_goalDistance = 0.0f;
    float m_goalHeight = 0.0f;
};

// The collision mask of the dead camera's line of sight from the target to its eye.
constexpr uint32_t kDeadCameraLineMask = 4;
