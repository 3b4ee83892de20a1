// The fishing game's camera: eye, look-at point and field of view set by the fishing manager from two fixed
// presets per stage, a side view for long casts, a damped spring for the eye and an eased look-at point.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

constexpr int32_t kFishingStageKind = 34;
constexpr int32_t kFishingPierStageKind = 5;

struct FishingVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct FishingCameraPreset {
    FishingVec4 eye;
    FishingVec4 lookAt;
};

// The two presets of a stage kind (the pier for any kind but 34) and its two side eye positions.
const FishingCameraPreset* FishingCameraPresets(int32_t stageKind);
const FishingVec4* FishingCameraSideEyes(int32_t stageKind);

class CFishingCamera : public CCameraBase {
public:
    CFishingCamera() = default;
    ~CFishingCamera() override = default;

    // Chooses the preset table by the stage kind of the running fishing game (the pier without one); eye
    // and look-at become preset 0.
    void SetDefaults(int32_t argument) override;
    void Update() override;

    void SetDefaultsForStage(int32_t stageKind);
    void SnapToPreset(int32_t n);
    void BlendToPreset(int32_t n, float t);
    void FollowPoint(const FishingVec4& v);
    void StartEyeSpring(int32_t n, float stiffness, float damping);
    void StepEyeSpring();
    void TrackTarget(const FishingVec4& point, int32_t usePreset, const FishingVec4& offset);
    void ResetTarget(const FishingVec4& point) { smoothedLookAt = point; }
    void SetRollReference(const FishingVec4&) {}
    void ZoomIn() { fieldOfView += (40.0f - fieldOfView) * 0.05f; }
    void ZoomOut() { fieldOfView += (50.0f - fieldOfView) * 0.05f; }
    void LookFromSide(int32_t side, const FishingVec4& point);

    FishingVec4 eye;
    FishingVec4 lookAt;
    FishingVec4 smoothedLookAt;
    FishingVec4 springCurrent;
    FishingVec4 springTarget;
    FishingVec4 springVelocity;
    FishingVec4 springParams{0.03125f, 0.5f, 0.9375f, 0.0f};
    float fieldOfView = 50.0f;
    const FishingCameraPreset* presets = nullptr;
    int32_t stageKind = kFishingPierStageKind;

private:
    const FishingCameraPreset& Preset(int32_t n) const;
};
