// Stage-data cameras that keep their target on the player and take their eye and field of view from
// control points, interpolated by where the player's projection lies on a guide line or in a rectangle:
// alley, both, pan, rail, path, quad and square cameras.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

// Control points (field of view, eye and, for some classes, target) and guide points of one class. Indices
// beyond the class's capacity are ignored.
class CCameraGuideLine : public CCameraStage {
public:
    static constexpr uint32_t kMaxPoints = 16;
    CCameraGuideLine(int32_t kind, uint32_t pointCapacity, bool keepsTargets, uint32_t lineCount);
    void OnNotify() override;
    void EnterBlended() override;
    void SetPointFov(uint32_t index, float degrees) override;
    void SetPointEye(uint32_t index, const float* position) override;
    void SetPointTarget(uint32_t index, const float* position) override;
    void SetLinePoint(uint32_t index, const float* point) override;

    float m_pointFov[kMaxPoints];
    float m_pointEye[kMaxPoints][4];
    float m_pointTarget[kMaxPoints][4];
    float m_line[4][4] = {};
    uint32_t m_pointCapacity;
    uint32_t m_lineCount;
    bool m_keepsTargets;

protected:
    // The start of every Enter: no blend, the heading taken over, the guide points from the camera area.
    void BeginEnter();
    // Field of view and eye set at once, or stepped toward the goals while a blend runs.
    void SetOrStep(float fov, const float* eye);
    // Bilinear weights over control points 0 (u 0, v 0), 1 (u 0, v 1), 2 (u 1, v 0), 3 (u 1, v 1).
    void Bilinear(float u, float v, float* fov, float* eye, float* target) const;
};

class CCameraAlley : public CCameraGuideLine {
public:
    CCameraAlley();
    void Enter() override;
    void Update() override;
    // One control point whatever the index: the eye offset from the target and the field of view.
    void SetPointFov(uint32_t index, float degrees) override;
    void SetPointEye(uint32_t index, const float* position) override;
};

class CCameraBoth : public CCameraGuideLine {
public:
    CCameraBoth();
    void Enter() override;
    void Update() override;
    uint32_t m_side = 0;
};

class CCameraPan : public CCameraGuideLine {
public:
    CCameraPan();
    void Enter() override;
    void EnterBlended() override;
    void Update() override;
    uint32_t m_side = 0;
    float m_smoothed[4] = {};
    bool m_fromTalk = false;
};

class CCameraRail : public CCameraGuideLine {
public:
    CCameraRail();
    void Enter() override;
    void Update() override;
};

class CCameraPath : public CCameraGuideLine {
public:
    CCameraPath();
    void Enter() override;
    void Update() override;
    // De Casteljau over the first point-count control points at t; with no points, zeros.
    void Evaluate(float t, float* fov, float* eye, float* target) const;

private:
    void Step();
};

class CCameraQuad : public CCameraGuideLine {
public:
    CCameraQuad();
    void Enter() override;
    void Update() override;
};

class CCameraSquare : public CCameraGuideLine {
public:
    CCameraSquare();
    void Enter() override;
    void Update() override;
    float m_smoothed[4] = {};
};
