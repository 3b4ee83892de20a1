// The cameras that play a camera track of another subsystem: the cut-scene camera copies the running
// cut-scene's camera sample each frame; the heat-action camera (kind 10) evaluates a camera motion at the
// heat action's time and places it in the world through the heat action's anchor matrix.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace vqd {
struct cgs_camera_path;
}

class CCameraAuth : public CCameraBase {
public:
    CCameraAuth() = default;
    void SetDefaults(int32_t) override {}
    void Update() override;
    // The draw pass hands this camera's view and projection to the renderer again: what was drawn since the
    // frame's update may have set others.
    void ApplyToRender() override;
    int32_t AcceptsCameraInput() override { return 1; }
};

class CCameraHAct : public CCameraBase {
public:
    CCameraHAct() { m_kind = kCameraKindHeatAction; }
    ~CCameraHAct() override;
    // Every switch to this camera counts as a cut: the switched flag is not cleared.
    void EnterBlended() override {}
    void Update() override;
    void ApplyToRender() override {}
    void OnNotify() override {}
    int32_t AcceptsCameraInput() override { return 1; }
    void OnViewSet(const float* view) override;
    virtual void Reserved() {}
    virtual void SetSource(const vqd::cgs_camera_path* source) { m_source = source; }
    // The motion time in seconds.
    virtual void SetTime(float seconds) { m_time = seconds; }
    // The placement at a motion time in seconds, without the update's conditions.
    virtual void EvaluateAt(float seconds);
    // Rows 0-2 the axes, row 3 the translation.
    void SetBaseMatrix(const float* matrix);

    const vqd::cgs_camera_path* m_source = nullptr;
    float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_time = 0.0f;  // seconds
    const void* m_record = nullptr;
};

// The heat-action camera the heat-action player reads while it plays.
extern CCameraHAct* g_pHeatActionCamera;
