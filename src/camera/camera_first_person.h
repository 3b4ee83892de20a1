// The first-person camera (kind 5): looks out of the player's head. The free camera creates and registers
// it and switches to it on the player's first-person request; the player turns the view with the camera
// stick or the mouse and leaves with the first-person or return button or by pushing the movement stick.
// Two look-back modes look over a shoulder while the player runs. A mission can make it aim at a target
// entity: the view zooms in by 10 degrees and reports whether the target is centred.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

constexpr float kFirstPersonEyeHeight = 1.72f;
constexpr int32_t kFirstPersonPitchLimit = 0x3000;
constexpr int32_t kFirstPersonLookBackYaw = 26396;
constexpr int32_t kFirstPersonSpeedStep = 96;

class CCameraFirstPerson : public CCameraStage {
public:
    CCameraFirstPerson() { m_kind = kCameraKindFirstPerson; }

    void Enter() override;
    void EnterBlended() override;
    void Leave() override;
    void Update() override;
    void SetTarget(const float* position) override;
    int32_t AcceptsCameraInput() override { return 1; }
    // While it is current the objects near the eye stay hidden.
    int32_t CanHandOver(CCameraBase*, int32_t) override { return 0; }

    int32_t IsShoulderLineBlocked(int32_t side);
    // The camera-stick axes with the inversion options applied (0 without a player fighter).
    float GetStickX();
    float GetStickY();

    int32_t m_lookMode = 0;  // 0 free look, 1 and 2 look-back views
    int16_t m_baseHeading = 0;
    int32_t m_yawOffset = 0;
    int32_t m_pitchSpeed = 0;
    int32_t m_yawSpeed = 0;
    float m_zoomBaseFov = 0.0f;
    float m_zoomTargetFov = 0.0f;
    float m_zoomBaseRadians = 0.0f;  // the field of view the zoom restores exactly
    uint8_t m_eyeAtRoot = 0;
    uint8_t m_frozen = 0;

    // The point the mission's aim turns the view to: the "face" bone of a passer-by, else (or without the
    // bone) the entity's reference position.
    static void GetAimPoint(Entity* target, float out[4]);

private:
    void AimZoom();
};

