// The darts camera: registered with the camera manager for the whole visit; the flow only changes its mode,
// and each frame it places its eye and look-at point for the mode, mostly in the manager's board frame.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace MGDarts {

class DartsManager;

constexpr int32_t kDartsCameraModeStack = 10;
// Camera modes.
constexpr int32_t kCameraMenu = 0;
constexpr int32_t kCameraOverview = 1;
constexpr int32_t kCameraAiming = 2;
constexpr int32_t kCameraMovieTest = 3;
constexpr int32_t kCameraAward = 4;
constexpr int32_t kCameraMotionTest = 5;
constexpr int32_t kCameraPlayAgain = 6;

// The two points (board frame) and direction the award camera gives the frame's view focus.
constexpr float kAwardFocusPoints[2][3] = {{-0.383f, -0.256f, 1.94f}, {0.053f, -0.31f, 2.439f}};

class MGDartsCamera : public CCameraBase {
public:
    MGDartsCamera() = default;
    ~MGDartsCamera() override = default;
    void Enter() override {}
    void Update() override;

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    // The award cut-in enters its mode with a push and leaves it with a pop; a full stack keeps the mode
    // (reported) and an empty one pops nothing.
    void PushMode(int32_t mode);
    void PopMode();
    // The eye, look-at point and field of view (degrees) of the current mode, without applying them.
    void Compute(float eye[4], float target[4], float* fovDegrees) const;

    int32_t m_cameraId = -1;  // the camera manager's id, -1 before registration
    DartsManager* m_owner = nullptr;
    int32_t m_mode = 0;
    int32_t m_modeStack[kDartsCameraModeStack] = {};
    int32_t m_modeDepth = 0;
    float m_blend = 0.0f;
};

}  // namespace MGDarts
