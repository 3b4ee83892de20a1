// CCameraChase: a stage-data camera that slides its eye along one Bezier curve through up to 16 control
// points while it follows the player, choosing each frame the point of the curve whose distance from its
// target equals the camera's distance.
#pragma once

#include <cstdint>

#include "src/camera/camera_guide_line.h"

class CCameraChase : public CCameraGuideLine {
public:
    CCameraChase();
    void Enter() override;
    void Update() override;
    // De Casteljau over the first point-count control points; outputs may be null; zeros with no points.
    void EvaluateCurve(float t, float* fov, float* eye, float* target) const;

    float m_curve = 0.0f;  // where the eye is on the curve, 0 to 1
};
