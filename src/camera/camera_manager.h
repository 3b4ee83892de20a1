// The camera manager (id 116) and the camera it hands out. Minimal for now: no camera is current.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCameraBase {
public:
    virtual ~CCameraBase() = default;
    virtual uint16_t GetFov() const { return 9102; }
    void SetRenderCamera(const float* /*view*/, const float* /*projection*/, uint16_t, float, float) {}
    int32_t GetKind() const { return m_kind; }
    bool IsViewTestPassed() const { return false; }
    bool IsSecondViewTestPassed() const { return false; }
    int32_t m_kind = 0;
    uint32_t m_flagWord = 0;
    float m_near = 0.1f;
    float m_far = 1000.0f;
};

class CActionCameraManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    CCameraBase* GetCurrentCamera(int32_t /*flag*/) { return nullptr; }
    // The camera registered under the second camera id the manager keeps.
    CCameraBase* GetSecondCamera() { return nullptr; }
};
