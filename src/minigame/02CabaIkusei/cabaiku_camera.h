// The camera of the club-training office and of the dress-up editor: no control of its own, it is put on one
// of 27 fixed presets at once, by an exponential blend or by a straight move over a number of frames, and can
// be tilted about its look-at point.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

constexpr int32_t kCabaikuCameraPresets = 27;
constexpr float kCabaikuCameraFov = 0.43633232f;  // 25 degrees
constexpr float kCabaikuCameraBlendRate = 0.2f;
constexpr uint32_t kCabaikuCameraMoveMode = 0x1u;

struct CabaikuCameraPresetEntry {
    float eye[4];
    float target[4];
};
extern const CabaikuCameraPresetEntry CabaikuCameraPreset[kCabaikuCameraPresets];

class CCameraCabaiku : public CCameraBase {
public:
    CCameraCabaiku();
    ~CCameraCabaiku() override;
    void Update() override;
    void ApplyToRender() override {}

    void SnapToPreset(int32_t n);
    // The lesson and result screens' name for the snap.
    void SetPreset(int32_t n) { SnapToPreset(n); }
    void BlendToPreset(int32_t n, float rate);
    void MoveToPreset(int32_t from, int32_t to, int32_t frames);
    // Tilts the eye about the look-at point by a 16-bit angle; never over the vertical through the point.
    void Follow(int32_t angle);

    float m_goalEye[4] = {};
    float m_goalTarget[4] = {};
    uint32_t m_modeFlags = 0;
    int32_t m_remainingFrames = 0;
    float m_blendRate = kCabaikuCameraBlendRate;
};
