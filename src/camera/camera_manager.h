// The camera manager (id 116) and the camera it hands out. Minimal for now: no camera is current.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCameraBase {
public:
    virtual ~CCameraBase() = default;
    virtual uint16_t GetFov() const { return 9102; }
    void SetRenderCamera(const float* /*view*/, const float* /*projection*/, uint16_t, float, float) {}
    float m_near = 0.1f;
    float m_far = 1000.0f;
};

class CActionCameraManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    CCameraBase* GetCurrentCamera(int32_t /*flag*/) { return nullptr; }
};
