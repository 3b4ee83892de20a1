// The test camera (kind 2), a permanent camera of the manager for looking around freely. Minimal for now:
// it holds its view and the two pad-state bytes the manager's reset hook clears.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

class CCameraTest : public CCameraBase {
public:
    CCameraTest() { m_kind = kCameraKindTest; }
    void Update() override {}
    void ResetPadState() { m_padState[0] = m_padState[1] = 0; }
    uint8_t m_padState[2] = {};
};
