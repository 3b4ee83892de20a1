// The stage cameras that a stage's camera files describe (camera kinds 15-26): alley, pan, fixed, rail,
// path, chase, both, straight, quad, square, default and off-street. A camera file hands every value over
// through the point operations and the fields below, then calls ApplyFileSettings once.
// Minimal for now: the cameras keep what they are given; they do not move between their points.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"

constexpr uint32_t kCameraStagePoints = 16;

class CCameraStage : public CCameraBase {
public:
    // Called once after a camera file's values were handed over.
    virtual void ApplyFileSettings() {}
    // The field of view (degrees), eye and look-at point of key point `index`; the plain stage camera sets
    // its own and ignores the index.
    virtual void SetPointFov(uint32_t /*index*/, float degrees) { SetFovDegrees(degrees); }
    virtual void SetPointEye(uint32_t /*index*/, const float* eye) { SetEye(eye); }
    virtual void SetPointTarget(uint32_t /*index*/, const float* target) { SetTarget(target); }

    uint32_t m_pointCount = 0;
    float m_minH = 0.0f, m_maxH = 0.0f, m_iniH = 0.0f, m_iniD = 0.0f, m_minT = 0.0f, m_maxT = 0.0f;
    float m_offsetY[4] = {};
    float m_follow = 0.0f;
    float m_initDeg = -1000.0f;
    uint32_t m_rangeIn = 0;
    uint32_t m_chain = 1;
    int32_t m_moveMode = 4;
    float m_moveValue = 0.0f;
    float m_moveSpeed = 0.0f;
    uint32_t m_given = 0;
    int32_t m_fileId = -1;
};

// Kinds that keep a field of view and an eye per point; with KeepTargets also a look-at point per point.
template <int32_t Kind, bool KeepTargets>
class CCameraStagePoints : public CCameraStage {
public:
    CCameraStagePoints() { m_kind = Kind; }
    void SetPointFov(uint32_t index, float degrees) override {
        if (index < kCameraStagePoints) m_pointFov[index] = degrees;
    }
    void SetPointEye(uint32_t index, const float* eye) override {
        if (index >= kCameraStagePoints) return;
        for (int i = 0; i < 4; ++i) m_pointEye[index][i] = eye[i];
    }
    void SetPointTarget(uint32_t index, const float* target) override {
        if (!KeepTargets) {
            SetTarget(target);
            return;
        }
        if (index >= kCameraStagePoints) return;
        for (int i = 0; i < 4; ++i) m_pointTarget[index][i] = target[i];
    }
    float m_pointFov[kCameraStagePoints] = {};
    float m_pointEye[kCameraStagePoints][4] = {};
    float m_pointTarget[kCameraStagePoints][4] = {};
};

class CCameraAlley : public CCameraStage {
public:
    CCameraAlley() { m_kind = 15; }
    void SetPointFov(uint32_t, float degrees) override { m_pointFov = degrees; }
    void SetPointEye(uint32_t, const float* eye) override {
        for (int i = 0; i < 4; ++i) m_pointEye[i] = eye[i];
    }
    float m_pointFov = 0.0f;
    float m_pointEye[4] = {};
};
class CCameraPan : public CCameraStagePoints<16, false> {};
class CCameraFixed : public CCameraStagePoints<17, true> {};
class CCameraRail : public CCameraStagePoints<18, false> {};
class CCameraPath : public CCameraStagePoints<19, true> {};
class CCameraChase : public CCameraStagePoints<20, true> {};
class CCameraBoth : public CCameraStagePoints<21, false> {};
class CCameraStraight : public CCameraStagePoints<22, true> {};
class CCameraQuad : public CCameraStagePoints<23, true> {};
class CCameraSquare : public CCameraStagePoints<24, true> {};
class CCameraDefault : public CCameraStage {
public:
    CCameraDefault() { m_kind = 25; }
    // Records itself as the camera manager's default stage camera.
    void ApplyFileSettings() override {
        if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
            cameras->m_defaultStageCamera = this;
    }
};
class CCameraOffStreet : public CCameraStage {
public:
    CCameraOffStreet() { m_kind = 26; }
};
