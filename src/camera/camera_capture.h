// The capture camera: a hand-driven orbit around the player for taking pictures. The pad's sticks turn it
// around the player and raise or lower it; with the modifier held its buttons zoom, roll and change the
// distance, and the values show on screen for a second after each change. The manager keeps it registered
// for the whole game; it shows only when something switches to it.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"
#include "src/sixaxis_listener.h"

class CCameraCapturePadListener : public CSIXAXISListener {
public:
    void SetupMasks() override;
    uint32_t m_enabled = 0;
};

class CCameraCapture : public CCameraStage {
public:
    CCameraCapture();
    ~CCameraCapture() override;

    void SetDefaults(int32_t argument) override;
    void EnterBlended() override;
    void Update() override;
    void ApplyToRender() override;
    void SetEye(const float* position) override;
    void SetTarget(const float* position) override;
    int32_t AcceptsCameraInput() override { return 1; }

    CCameraCapturePadListener* m_listener = nullptr;
    float m_orbitDistance = 10.0f;
    float m_savedDistance = 10.0f;
    int32_t m_orbitYaw = -0x4000;
    int32_t m_savedYaw = -0x4000;
    int32_t m_reserved = 0;
    float m_orbitHeight = 0.0f;
    int32_t m_roll = 0;
    int32_t m_printFrames = 0;

private:
    void ApplyCaptureParameters();
    void DeriveOrbit();
};
