// Two stage-data cameras of the guide-line family, each with two control points (field of view, eye,
// target) and a guide line A-B: CCameraFixed picks one control point when it becomes current, by the half
// of the guide line the player stands next to, and holds that view (aiming toward the player during the
// entry blend); CCameraStraight blends between its two control points by how far the player has come
// along the guide line.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

// The sphere swept from the fixed camera's eye toward its target on the last blend frame.
constexpr uint32_t kFixedCameraSweepMask = 32;
constexpr float kFixedCameraSweepRadius = 0.2f;

// The two control points and the guide line both classes share.
class CCameraTwoPoint : public CCameraStage {
public:
    static constexpr uint32_t kPoints = 2;
    CCameraTwoPoint();
    void OnNotify() override;
    void SetPointFov(uint32_t index, float degrees) override;
    void SetPointEye(uint32_t index, const float* position) override;
    void SetPointTarget(uint32_t index, const float* position) override;
    void SetLinePoint(uint32_t index, const float* point) override;
    void EnterBlended() override;

    float m_pointFov[kPoints];
    float m_pointEye[kPoints][4];
    float m_pointTarget[kPoints][4];
    float m_lineA[4] = {};
    float m_lineB[4] = {};
};

class CCameraFixed : public CCameraTwoPoint {
public:
    CCameraFixed() { m_kind = kCameraKindFixed; }
    void Enter() override;
    void Update() override;
    uint32_t m_chosen = 0;
};

class CCameraStraight : public CCameraTwoPoint {
public:
    CCameraStraight() { m_kind = kCameraKindStraight; }
    void Enter() override;
    void Update() override;
    float m_smoothed[4] = {};
};
